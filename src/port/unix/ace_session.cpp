// ACE's static object manager set everything up when the library was loaded.
#include "ace_session.h"

AceSession::AceSession() = default;
AceSession::~AceSession() = default;
