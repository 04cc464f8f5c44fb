// The first session builds ACE's object manager, which starts Winsock; the
// last one destroys it again, so that nothing of ACE's outlives the use.
#include "ace_session.h"

#include <ace/Init_ACE.h>

AceSession::AceSession() { ACE::init(); }

AceSession::~AceSession() { ACE::fini(); }
