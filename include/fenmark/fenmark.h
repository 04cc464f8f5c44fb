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

/* Results: Windows error numbers, unsigned 32-bit. 0 is success and nothing
 * else is: every refusal and every failure is a nonzero number.
 *
 * A start that refuses changes nothing: the interface stays on its network.
 * A start whose connection request is refused after it left the user's
 * network asks for that network again before it returns the refusal. */
#define FENMARK_OK 0u                    /* an agent answered, or the switch/restore was accepted */
#define FENMARK_NOT_ENOUGH_MEMORY 8u     /* out of memory (start: with no context returned, or with one) */
#define FENMARK_INVALID_PARAMETER 87u    /* stop: called with null; nothing was done */
#define FENMARK_INVALID_NAME 123u        /* a profile name that cannot be saved or read back exactly
                                          * (a line break, or a name that fills its whole field);
                                          * start: nothing was changed */
#define FENMARK_API_NOT_AVAILABLE 126u   /* a needed Native Wifi function is missing (or the whole API);
                                          * start: found out before anything was changed */
#define FENMARK_NO_WIRELESS_INTERFACE 632u /* no wireless interface */
#define FENMARK_NOT_FOUND 1168u          /* start: the interface is on a network that no listed profile
                                          * shows as connected, so its name cannot be saved; nothing
                                          * was changed. Also the service's "no such profile". */
#define FENMARK_NO_NETWORK 1222u         /* stop: the ad hoc network is not listed, or the interface is not on it */
#define FENMARK_CONNECTION_ACTIVE 1230u  /* start: the ad hoc network is already connected */
#define FENMARK_INTERNAL_ERROR 1359u     /* an unexpected failure inside the library */
/* The settings file (qevadhoc.ini in the directory that USERPROFILE names)
 * adds its own numbers. The start saves the displaced network's name before
 * it changes anything; when it cannot, it changes nothing and returns why:
 *   2 file not found, 3 path not found (also: USERPROFILE empty or relative),
 *   5 access denied (also: qevadhoc.ini is a directory), 112 disk full,
 *   203 USERPROFILE not set, 206 USERPROFILE too long for a path.
 * The stop returns them when it cannot read the saved name back. A number
 * such as 5 can therefore come from the file as well as from the service.
 *
 * The stop's result says whether the way back was accepted: when the
 * request to reconnect the saved network is refused (the saved profile was
 * deleted meanwhile, say), that error number; otherwise the result of taking
 * the interface off the ad hoc network. The reconnect itself completes
 * later, in the service.
 *
 * Any other value is a Native Wifi error number, passed through unchanged. */

/* Probes the LAN for agents and, when none answers, moves a wireless
 * interface onto the ad hoc network. *result always receives the result, so
 * result must be valid (with null, nothing is done and null is returned).
 * Returns a context whatever the result, except when the context itself
 * cannot be allocated: then *result is FENMARK_NOT_ENOUGH_MEMORY and the
 * return is null.
 *
 * The wait for the agents' replies ends once they stop coming, and after
 * at most about 10 seconds however many keep coming. */
FENMARK_API FenmarkContext *FENMARK_CALL WlanAdhocStart_(uint32_t *result);

/* Undoes the switch where it finds it, closes the handle to the wireless
 * service and frees the context. Call it exactly once for every context that
 * the start returned, also when the start's result was not 0. With null it
 * does nothing and returns FENMARK_INVALID_PARAMETER. The context is gone
 * afterwards. */
FENMARK_API uint32_t FENMARK_CALL WlanAdhocStop_(FenmarkContext *context);

#ifdef __cplusplus
}
#endif

#endif
