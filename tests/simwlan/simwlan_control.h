/* Control interface of the simulated Native Wifi service.
 *
 * The service is a shared object that exports the nine Native Wifi entry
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
 *                  "times": 1 }]         // absent: every matching call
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
 *   top level: "adhocNeverForms": true (a driver without ad hoc support:
 *              WlanConnect with an IBSS profile succeeds, leaves the current
 *              network and forms none).
 *              An IBSS profile stored by WlanSetProfile gets "-adhoc" after
 *              its name when negotiatedVersion is 1 (the oldest platform
 *              knows the ad hoc profile "qevadhoc" as "qevadhoc-adhoc").
 *   interface: "state" absent: connected / ad_hoc_network_formed
 *              when "connectedProfile" names an infrastructure / IBSS profile,
 *              else disconnected.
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
 *   state:     "failures" with the "times" still left.
 * Call log members added: "handle" (1.. in order of opening; 0 null, -1 not
 *   open), "negotiatedVersion" (WlanOpenHandle), "blockId" and "items" (a
 *   list handed out), "interfaceGuidNull", "parametersNull",
 *   "profileNameNull", "profileXmlNull", "securityNull", "reasonCodeNull",
 *   "reasonCode", "reasonText" and "storedAs" (the name the profile is
 *   stored under) for WlanSetProfile, and for WlanFreeMemory
 *   "blockNull", "blockId", "blockKind" ("interfaceList"/"networkList") and
 *   "fault" ("null", "unknown", "double") when the release is a fault.
 *   WlanFreeMemory is logged with result 0.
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

#ifdef __cplusplus
}
#endif

#endif
