// The library's only two exported functions.
#include <memory>
#include <new>
#include <optional>

#include "fenmark/fenmark.h"

#include "adhoc_session.h"
#include "call_boundary.h"
#include "wlan_api.h"
#include "wlan_service.h"

// The public header keeps the record opaque; this is the record: what the
// start leaves for its stop, and the Native Wifi service that the start
// opens and the stop ends.
struct FenmarkContext {
  AdhocSession session;
  std::optional<WlanService> wlan;
};

namespace {

std::unique_ptr<FenmarkContext> AllocateContext() {
  try {
    return std::make_unique<FenmarkContext>();
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

DWORD BindAndStart(FenmarkContext *context) {
  context->wlan.emplace(LoadWlanApi());
  return StartAdhoc(context->session, *context->wlan);
}

} // namespace

extern "C" FENMARK_API FenmarkContext *FENMARK_CALL WlanAdhocStart_(uint32_t *result) {
  // Nowhere to say what happened: do nothing at all.
  if (!result)
    return nullptr;
  std::unique_ptr<FenmarkContext> context = AllocateContext();
  if (!context) {
    *result = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  // Whatever failed, the host gets the context back, so that its stop can
  // undo what the start did and close the handle.
  *result = CallWithoutExceptions([&] { return BindAndStart(context.get()); });
  return context.release();
}

extern "C" FENMARK_API uint32_t FENMARK_CALL WlanAdhocStop_(FenmarkContext *context) {
  if (!context)
    return ERROR_INVALID_PARAMETER;
  // The host hands the context back exactly once; it ends here, and with it
  // the service's client handle, once the restore is done.
  std::unique_ptr<FenmarkContext> owned(context);
  if (!owned->wlan)
    return ERROR_SUCCESS;
  return CallWithoutExceptions([&] { return StopAdhoc(owned->session, *owned->wlan); });
}
