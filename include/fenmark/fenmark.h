/* Fenmark: makes sure that this computer and a peer running an agent can
 * reach each other, over the LAN when an agent answers, otherwise over a
 * private ad hoc wireless network of the library's own.
 *
 * A host calls WlanAdhocStart_ once and later WlanAdhocStop_ once with the
 * context that the start returned. Make one call at a time: the library
 * takes no lock.
 */
#ifndef FENMARK_FENMARK_H
#define FENMARK_FENMARK_H

#include <stdint.h>

#ifdef _WIN32
#define FENMARK_CALL __cdecl
#ifdef FENMARK_BUILDING_LIBRARY
#define FENMARK_API __declspec(dllexport)
#else
#define FENMARK_API __declspec(dllimport)
#endif
#else
#define FENMARK_CALL
#define FENMARK_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque: passes from the start to the stop and is freed by the stop. */
typedef struct FenmarkContext FenmarkContext;

/* Results: Windows error numbers, unsigned 32-bit. */
#define FENMARK_OK 0u                    /* an agent answered, or the switch/restore succeeded */
#define FENMARK_NOT_ENOUGH_MEMORY 8u     /* start: no memory for the context; none is returned */
#define FENMARK_API_NOT_AVAILABLE 126u   /* a needed Native Wifi function is missing (or the whole API) */
#define FENMARK_NO_WIRELESS_INTERFACE 632u /* no wireless interface */
#define FENMARK_NO_NETWORK 1222u         /* stop: the ad hoc network is not listed, or the interface is not on it */
#define FENMARK_CONNECTION_ACTIVE 1230u  /* start: the ad hoc network is already connected */
/* Any other value is a Native Wifi error number, passed through unchanged. */

/* Probes the LAN for agents and, when none answers, moves a wireless
 * interface onto the ad hoc network. *result always receives the result, so
 * result must be valid. Returns a context whatever the result, except when
 * the context itself cannot be allocated: then *result is
 * FENMARK_NOT_ENOUGH_MEMORY and the return is null (do not call the stop). */
FENMARK_API FenmarkContext *FENMARK_CALL WlanAdhocStart_(uint32_t *result);

/* Undoes the switch where it finds it, closes the handle to the wireless
 * service and frees the context. Call it exactly once for every context that
 * the start returned, also when the start's result was not 0; never with
 * null. The context is gone afterwards. */
FENMARK_API uint32_t FENMARK_CALL WlanAdhocStop_(FenmarkContext *context);

#ifdef __cplusplus
}
#endif

#endif
