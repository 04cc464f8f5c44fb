/* Control interface of the simulated Native Wifi service.
 *
 * The service is a shared object that exports the ten Native Wifi entry
 * points with the platform's signatures, plus the functions below, which
 * tests (through dlopen/dlsym on the same object that the library loaded) and
 * the demo use to set a scenario and to read what happened.
 *
 * Scenario (JSON), every member optional:
 * {
 *   "negotiatedVersion": 2,             // 1 as on the oldest platform
 *   "interfaces": [{
 *     "guid": "8f6c2b1e-0000-4000-8000-000000000001",  // default: from index
 *     "description": "Simulated wireless 1",
 *     "state": "connected",              // not_ready, connected,
 *                                        // ad_hoc_network_formed, disconnecting,
 *                                        // disconnected, associating,
 *                                        // discovering, authenticating
 *     "connectedProfile": "home",        // profile the interface is on
 *     "networks": [{ "ssid": "home", "bssType": "infrastructure",
 *                    "connectable": true, "security": true, "signal": 80 }],
 *     "profiles": [{ "name": "home", "ssid": "home",
 *                    "bssType": "infrastructure", "xml": "..." }],
 *     "availableNetworks": [{            // when present: returned verbatim
 *        "profileName": "qevadhoc", "ssid": "qevadhoc",
 *        "bssType": "independent", "connectable": true, "flags": 3 }]
 *   }],
 *   "failures": [{ "call": "WlanGetAvailableNetworkList",
 *                  "interface": 1,       // index; absent: any interface
 *                  "error": 1062,
 *                  "times": 1,           // absent: every matching call
 *                  "skip": 2 }]          // matching calls let through first (0)
 * }
 *
 * Call log (JSON array, in call order), one object per Native Wifi call:
 *   { "call": "WlanConnect", "result": 0, "interface": 0,
 *     "interfaceGuid": "...", "flags": 0, "profileName": "qevadhoc",
 *     "overwrite": false, "connectionMode": 0, "bssType": 3,
 *     "connectionFlags": 0, "ssidNull": true, "bssidListNull": true,
 *     "reservedNull": true, "clientVersion": 2, "profileXml": "..." }
 * Only the members that the call has are present; "interface" is the index
 * of the interface whose GUID was passed, -1 for an unknown GUID.
 *
 * State (JSON): the scenario's shape, as it stands now, with "interfaces"
 * carrying "state", "connectedProfile" and "profiles" (name, ssid, bssType)
 * and "openHandles": the number of client handles open.
 *
 * Members added by the service (all optional in a scenario):
 *   top level: "adhocNeverForms": true, the older name of "adhocOutcome":
 *              "fails" (refused together with another adhocOutcome).
 *              "connectDelay", "adhocOutcome", "connectOutcome": as on an
 *              interface, for every interface that names none.
 *              An IBSS profile stored by WlanSetProfile gets "-adhoc" after
 *              its name when negotiatedVersion is 1 (the oldest platform
 *              knows the ad hoc profile "qevadhoc" as "qevadhoc-adhoc").
 *   interface: "state" absent: connected / ad_hoc_network_formed
 *              when "connectedProfile" names an infrastructure / IBSS profile,
 *              else disconnected.
 *              "adhocPairs": the driver's ad hoc [authentication, cipher]
 *              pairs, names or numbers, answered by
 *              supported_adhoc_auth_cipher_pairs; default
 *              [["open","WEP40"],["open","WEP104"],["open","WEP"]]; [] is a
 *              driver without ad hoc support. Names: open, shared_key, WPA,
 *              WPA_PSK, RSNA, RSNA_PSK; none, WEP40, TKIP, CCMP, WEP104, WEP.
 *              An ad hoc connection forms only when the driver lists the
 *              profile's pair: a WEP profile with a clear 5-character (or
 *              10 hex digit) key needs WEP40 or WEP, with 13 (26) WEP104 or
 *              WEP, with a protected key any WEP cipher; a profile without
 *              security needs any pair at all (the sim's own reading).
 *              "connectDelay": {"polls": N} or {"ms": M}, default
 *              {"polls": 0}: how long a connection request takes to settle.
 *              "adhocOutcome": "forms" (default), "fails" or "never": how
 *              a connection with an IBSS profile ends; "connectOutcome":
 *              "connects" (default), "fails" or "never", the same for an
 *              infrastructure profile. Either name of success is taken.
 *              "settleIn": {"polls": N} or {"ms": M}, only on a busy
 *              interface: what is left of its delay (written in the state).
 *   network:   "formedHere": true (an IBSS network this station formed by
 *              connecting; it leaves range when the station leaves it).
 *   profile:   "security" (bool); with a valid "xml", name, ssid, bssType and
 *              security default to what the document says; "ssid" defaults
 *              to the name.
 *   availableNetworks entry: "security", "signal",
 *              "notConnectableReason" (defaults false, 80, 0). A
 *              "profileName" of exactly 256 UTF-16 units fills the field
 *              without a terminator.
 *   bssType:   "infrastructure", "independent", "any" or 1..3; state: a name
 *              or 0..7. Comments are allowed in scenario files.
 *   failure:   "call" is one of the ten entry points but WlanFreeMemory,
 *              which has no result and is never failed (else the scenario
 *              is refused); "times": 1 fails the first matching call only.
 *   state:     "failures" with the "times" still left; "settleIn" on each
 *              interface with a connection under way; "adhocPairs" when not
 *              the default; the connection members where a scenario set
 *              them (top level: when not the default; "adhocNeverForms"
 *              comes back as "adhocOutcome": "fails").
 * Call log members added: "handle" (1.. in order of opening; 0 null, -1 not
 *   open), "negotiatedVersion" (WlanOpenHandle), "blockId" and "items" (a
 *   list handed out), "interfaceGuidNull", "parametersNull",
 *   "profileNameNull", "profileXmlNull", "securityNull", "reasonCodeNull",
 *   "reasonCode", "reasonText" and "storedAs" (the name the profile is
 *   stored under) for WlanSetProfile; for WlanQueryInterface "opcode",
 *   "opcodeName" (for the three answered), "dataSizeNull", "dataNull",
 *   "valueTypeNull", and on success "dataSize", "blockId" and "state"
 *   (interface_state, current_connection), "profileName"
 *   (current_connection), "items" (the pairs); and for WlanFreeMemory
 *   "blockNull", "blockId", "blockKind" ("interfaceList", "networkList",
 *   "interfaceState", "connectionAttributes", "authCipherPairList") and
 *   "fault" ("null", "unknown", "double") when the release is a fault.
 *   WlanFreeMemory is logged with result 0.
 *
 * Connections. WlanConnect checks its arguments and the profile (1168 none
 *   of that name, 87 another BSS type) and returns 0; the interface leaves
 *   what it was on (a pending connection is cancelled, a network that it
 *   formed leaves range) and is "associating" on the profile
 *   ("connectedProfile" names it). With a delay of 0 it settles before
 *   WlanConnect returns. Settling, by the outcome: success joins the
 *   profile's network, state connected / ad_hoc_network_formed (an IBSS
 *   network not in range is formed: it comes into range, "formedHere");
 *   it fails all the same, to disconnected, when an infrastructure network
 *   is out of range, a network is not connectable, the profile has been
 *   deleted, or the driver lacks the ad hoc pair; "fails" goes back to
 *   disconnected, on no profile; "never" stays associating for ever.
 *   WlanDisconnect, a new WlanConnect and the deletion of the profile cancel
 *   a pending connection. Network lists mark an entry connected only once the
 *   interface is connected or formed, never while it joins.
 * Polls. {"polls": N}: the first N observations of the interface still see
 *   it joining; the connection settles at the next observation, before that
 *   call answers (N = 0 on a busy scenario interface: at its first
 *   observation). One observation is: a WlanQueryInterface or
 *   WlanGetAvailableNetworkList naming the interface, or a
 *   WlanEnumInterfaces (one for every interface), each once it has passed
 *   its argument, handle and interface checks, also when an injected
 *   failure then answers it. No other call and no control function counts.
 * Time. {"ms": M}: the connection settles at the first call into the
 *   service, or SimWlan_StateJson / SimWlan_Settle, after M milliseconds;
 *   the service has no thread of its own.
 * Busy interfaces. A scenario interface in associating, authenticating,
 *   discovering or disconnecting settles after its "settleIn", else after
 *   "connectDelay" when the scenario gives one (the interface's or the top
 *   level's), counted from the load; without either it stays busy until a
 *   connection request, a disconnection or SimWlan_Settle. It settles as a
 *   connection request would, onto its "connectedProfile" (the profile it is
 *   joining); to disconnected when it names none, or names one not stored,
 *   and always from disconnecting (the profile named there is the one it
 *   is leaving; the sim's own reading).
 *
 * WlanQueryInterface: 87 for a null handle, interface GUID, data size or data
 *   pointer, a non-null reserved, an opcode outside 1..12, or an unknown
 *   interface GUID (the sim's choice, as for the other calls); 6 for a handle
 *   not open. Answers, with the value type query_only where its pointer is
 *   not null:
 *   interface_state (6): the state, 4 bytes.
 *   current_connection (7): WLAN_CONNECTION_ATTRIBUTES of the profile the
 *     interface is on or joining: isState, mode profile, the profile's name,
 *     SSID and BSS type, security enabled and the profile's authentication
 *     and cipher (WEP40 / WEP104 by a clear key's length, else WEP; a
 *     profile without document: open/none, or with "security" open/WEP for
 *     IBSS, RSNA_PSK/CCMP else), 802.1X off. Once on the network: BSSID
 *     02:51:57:00:00:<index + 1>, the network's signal, rates 54000 kbit/s
 *     (the sim's own); while joining these are zero. 5023 (ERROR_INVALID_STATE)
 *     on no profile: disconnected, not_ready, or no "connectedProfile".
 *   supported_adhoc_auth_cipher_pairs (10): WLAN_AUTH_CIPHER_PAIR_LIST of
 *     "adhocPairs" (room for one pair when there are none).
 *   Any other opcode of 1..12: 50 (ERROR_NOT_SUPPORTED), the sim's own.
 *
 * Environment: FENMARK_SIMWLAN_SCENARIO names a scenario file loaded at the
 * first use; FENMARK_SIMWLAN_STATE_FILE names a state file read at the first
 * use when it exists (else the scenario is loaded) and written, in the
 * scenario's shape, at the first use and after every call that changes the
 * state. SimWlan_Reset and SimWlan_LoadScenario* take precedence over the
 * environment (no lazy load after them).
 */
#ifndef FENMARK_SIMWLAN_CONTROL_H
#define FENMARK_SIMWLAN_CONTROL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets everything: state, call log, blocks, handles and faults. */
void SimWlan_Reset(void);

/* As SimWlan_Reset, then loads from the environment again at the next use. */
void SimWlan_ReloadFromEnvironment(void);

/* Replaces the state with a scenario. 0 on success, else a nonzero number
 * with a message available from SimWlan_LastError. */
int SimWlan_LoadScenarioJson(const char *json);
int SimWlan_LoadScenarioFile(const char *path);
const char *SimWlan_LastError(void);

/* Snapshots, valid until the next control call. */
const char *SimWlan_StateJson(void);
const char *SimWlan_CallLogJson(void);
void SimWlan_ClearCallLog(void);

/* Block accounting: blocks handed out and not yet released, and the number
 * of releases of an unknown or already released block (each is a fault). */
size_t SimWlan_OutstandingBlocks(void);
size_t SimWlan_ReleaseFaults(void);

/* Settles every connection under way and every busy interface at once, as
 * its outcome says (an outcome "never" stays joining). Returns the number of
 * interfaces that changed. */
size_t SimWlan_Settle(void);

#ifdef __cplusplus
}
#endif

#endif
