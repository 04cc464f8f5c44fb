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
 * A start whose ad hoc network does not come after it left the user's
 * network (the request refused, the attempt failed, or time ran out) takes
 * the way back before it returns: the failure once the user is back on
 * their network, FENMARK_NETWORK_NOT_RESTORED when they are not. */
#define FENMARK_OK 0u                    /* an agent answered, or the switch/restore was done */
#define FENMARK_FILE_NOT_FOUND 2u        /* stop: no saved name where the start saved one (see below) */
#define FENMARK_NOT_ENOUGH_MEMORY 8u     /* out of memory (start: with no context returned, or with one) */
#define FENMARK_NOT_SUPPORTED 50u        /* start: the driver cannot form the ad hoc network (it
                                          * supports no open/WEP pair in ad hoc mode); found out
                                          * before anything was changed */
#define FENMARK_INVALID_PARAMETER 87u    /* stop: called with null; nothing was done */
#define FENMARK_INVALID_NAME 123u        /* a profile name that cannot be saved or read back exactly
                                          * (a line break, or a name that fills its whole field);
                                          * start: nothing was changed */
#define FENMARK_API_NOT_AVAILABLE 126u   /* a needed Native Wifi function is missing (or the whole API);
                                          * start: found out before anything was changed */
#define FENMARK_BUSY 170u                /* start: the interface is joining a network that no listing
                                          * names; nothing was changed (the start does not wait for it:
                                          * call again later) */
#define FENMARK_NO_WIRELESS_INTERFACE 632u /* no wireless interface */
#define FENMARK_NOT_FOUND 1168u          /* start: the interface is on a network that no listed profile
                                          * shows as connected, so its name cannot be saved; nothing
                                          * was changed. Also the service's "no such profile". */
#define FENMARK_NETWORK_NOT_RESTORED 1201u /* start: the ad hoc network did not come and the way back to
                                          * the user's network failed too; the record of the switch
                                          * stays, so that the stop (or a later start) takes the way
                                          * back again */
#define FENMARK_NO_NETWORK 1222u         /* stop: nothing to undo (the start changed nothing, its own way
                                          * back finished, or a newer start took the switch over);
                                          * without a record: the ad hoc network is not listed, or the
                                          * interface is not on it */
#define FENMARK_CONNECTION_ACTIVE 1230u  /* start: the ad hoc network is already connected */
#define FENMARK_ADHOC_NOT_FORMED 1231u   /* start: the service accepted the request, then the attempt
                                          * to form the ad hoc network failed; the user is back on their
                                          * network. stop: the attempt to reconnect the saved network
                                          * failed */
#define FENMARK_INTERNAL_ERROR 1359u     /* an unexpected failure inside the library */
#define FENMARK_TIMEOUT 1460u            /* start: the ad hoc network had not formed after
                                          * FENMARK_FORM_TIMEOUT_MS; the attempt was called off and the
                                          * user is back on their network. stop: the saved network had
                                          * not come back after FENMARK_RETURN_TIMEOUT_MS */

/* Bounds of the waits and of the retries, in milliseconds. Where the
 * Native Wifi API offers WlanQueryInterface, the start reads the interface
 * after the accepted request (at once, then 10 ms later, the interval
 * doubling) at most FENMARK_FORM_POLL_MS apart until the network has
 * formed, for at most FENMARK_FORM_TIMEOUT_MS, the reads included; a
 * "disconnected" reading in the first FENMARK_FORM_GRACE_MS counts as an
 * attempt not yet begun, unless the attempt was already seen under way. The
 * way back (the stop's, or the start's own when the network did not come)
 * reads the interface the same way after it asks for the saved network,
 * for at most FENMARK_RETURN_TIMEOUT_MS. Without WlanQueryInterface both
 * return once the request is accepted. A read, a disconnect, a profile
 * removal or a reconnect of the way back that fails is tried
 * FENMARK_STOP_TRIES times in all, FENMARK_STOP_RETRY_MS apart. So a stop
 * takes at most about 17 seconds. */
#define FENMARK_FORM_POLL_MS 100u
#define FENMARK_FORM_TIMEOUT_MS 30000u
#define FENMARK_FORM_GRACE_MS 2000u
#define FENMARK_RETURN_TIMEOUT_MS 15000u
#define FENMARK_STOP_TRIES 3u
#define FENMARK_STOP_RETRY_MS 200u

/* The settings file (qevadhoc.ini in the directory that USERPROFILE names)
 * adds its own numbers. Before it changes anything, the start records the
 * switch there: the displaced network's name (empty when the interface was
 * on no network), the interface, and how far the switch went. When it
 * cannot, it changes nothing and returns why:
 *   2 file not found, 3 path not found (also: USERPROFILE empty or relative),
 *   5 access denied (also: qevadhoc.ini is a directory), 112 disk full,
 *   203 USERPROFILE not set, 206 USERPROFILE too long for a path,
 *   13 the file holds a record that cannot be read (edited by hand).
 * A number such as 5 can therefore come from the file as well as from the
 * service.
 *
 * The record stays until the way back is confirmed, so that nothing strands
 * the user:
 * - A start that finds a record left unfinished (its host died, or its stop
 *   could not finish) takes it over: its own stop takes that way back,
 *   whether its probe found an agent (the start returns 0) or not, and a
 *   stop of the earlier context leaves it alone (1222). Without an agent, a
 *   start whose ad hoc network is already up returns 1230; otherwise it
 *   first takes the recorded way back (returning its error when that
 *   fails), then switches anew. It never writes another name over the
 *   recorded one.
 * - The stop follows the record: the recorded interface leaves the ad hoc
 *   network whatever state it is in (forming, formed, dropped, idle), the
 *   ad hoc profile is removed, and the recorded network is asked for and
 *   waited for. It returns 0 only when the interface is on that network (or
 *   idle, when it was idle before, or on a network the user chose since),
 *   no ad hoc profile is left and the record is cleared. Otherwise the
 *   record stays for the next start and the result says what kept the user
 *   from there: the refused reconnect's error, 1231 (the reconnect failed),
 *   1460 (not back within FENMARK_RETURN_TIMEOUT_MS), the error of a
 *   profile that could not be removed, 632 (the recorded interface is
 *   gone), or the file's error.
 * - Without a record (a file that an earlier version wrote), the stop reads
 *   the service as before: the first interface that lists the ad hoc
 *   network leaves it and asks for the saved name; it returns the refused
 *   reconnect's error, otherwise the result of leaving the ad hoc network,
 *   and a saved name that cannot be read back (2 when it is gone) after it
 *   still took the interface off the ad hoc network. A network list that
 *   cannot be read is reported with its read's error, never as 1222.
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
