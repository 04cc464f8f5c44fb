#include "adhoc_session.h"

#include "wlan_adhoc_context.h"
#include "agent_prober.h"
#include "adhoc_restore.h"
#include "adhoc_switch.h"
#include "wlan_service.h"

DWORD StartAdhoc(WlanAdhocContext *context, WlanService &service) {
  context->adhocStarted = 0;

  const ProbeAnswer answer = ProbeForAgents();
  if (answer.AgentAnswered())
    return ERROR_SUCCESS;

  // Marked before any Native Wifi call, and kept whatever the switch returns:
  // the stop must undo whatever part of the switch took effect.
  context->adhocStarted = 1;
  return SwitchToAdhoc(service);
}

DWORD StopAdhoc(WlanAdhocContext *context, WlanService &service) {
  if (!context->adhocStarted)
    return ERROR_SUCCESS;
  return RestoreSavedNetwork(service);
}
