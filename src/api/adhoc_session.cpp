#include "adhoc_session.h"

#include "wlan_adhoc_context.h"
#include "agent_prober.h"
#include "adhoc_restore.h"
#include "adhoc_switch.h"
#include "wlan_service.h"

DWORD StartAdhoc(WlanAdhocContext *context, WlanService &service) {
  context->wiredReplies.store(0, std::memory_order_relaxed);
  context->wirelessReplies.store(0, std::memory_order_relaxed);
  context->adhocStarted = 0;

  // On return the receiving thread has been joined, so the counters are final.
  ProbeForAgents(context);
  if (context->wiredReplies.load(std::memory_order_relaxed) != 0 ||
      context->wirelessReplies.load(std::memory_order_relaxed) != 0)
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
