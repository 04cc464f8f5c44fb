// Native Wifi records, enumerations, constants and entry points, written from
// the published field order so that any implementation built from the same
// facts exchanges memory with ours. Every size below is the 64-bit layout.
#pragma once

#include "win_types.h"

// Lays out the memory that a client and a Native Wifi implementation share, and declares the calls
// that pass it between them. A client opens a handle, enumerates interfaces, then uses an
// interface's GUID to list networks, connect, or query state. Lists and query results come back
// through pointers that the caller hands to WlanFreeMemory when done. Because the two sides may be
// built separately, field order, widths and enumerator values are a binary contract, which the
// assertions check in part at compile time.
#define WLAN_MAX_NAME_LENGTH 256
#define DOT11_SSID_MAX_LENGTH 32
#define WLAN_MAX_PHY_TYPE_NUMBER 8

// Bits reported in a network record's dwFlags. They combine, so test with & and not ==: a
// connected network that has a profile carries 0x3.
#define WLAN_AVAILABLE_NETWORK_CONNECTED 0x00000001u
#define WLAN_AVAILABLE_NETWORK_HAS_PROFILE 0x00000002u

// Bits passed to WlanGetAvailableNetworkList. They share the values 1 and 2 with the result bits
// above but mean different things, and the compiler cannot tell the two sets apart.
#define WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_ADHOC_PROFILES 0x00000001u
#define WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_MANUAL_HIDDEN_PROFILES 0x00000002u

// The top bit is set, so this value is negative in a signed 32-bit variable; keep and compare it
// as a DWORD.
#define ERROR_NDIS_DOT11_POWER_STATE_INVALID 0x80342002u

// Zero is a named state here, so a zero-filled record reads as not ready rather than as unset.
typedef enum _WLAN_INTERFACE_STATE {
  wlan_interface_state_not_ready = 0,
  wlan_interface_state_connected = 1,
  wlan_interface_state_ad_hoc_network_formed = 2,
  wlan_interface_state_disconnecting = 3,
  wlan_interface_state_disconnected = 4,
  wlan_interface_state_associating = 5,
  wlan_interface_state_discovering = 6,
  wlan_interface_state_authenticating = 7
} WLAN_INTERFACE_STATE;

// Numbering starts at 1, so a zero-filled record holds none of these values and the field must be
// set explicitly.
typedef enum _DOT11_BSS_TYPE {
  dot11_BSS_type_infrastructure = 1,
  dot11_BSS_type_independent = 2,
  dot11_BSS_type_any = 3
} DOT11_BSS_TYPE;

typedef enum _WLAN_CONNECTION_MODE {
  wlan_connection_mode_profile = 0,
  wlan_connection_mode_temporary_profile = 1,
  wlan_connection_mode_discovery_secure = 2,
  wlan_connection_mode_discovery_unsecure = 3,
  wlan_connection_mode_auto = 4,
  wlan_connection_mode_invalid = 5
} WLAN_CONNECTION_MODE;

// The records only carry this one as an opaque 32-bit value.
typedef enum _DOT11_PHY_TYPE { dot11_phy_type_unknown = 0 } DOT11_PHY_TYPE;

// The values skip 5, and an implementation may report algorithms not named here, so don't index a
// table by them without a check, and give a switch a default.
typedef enum _DOT11_AUTH_ALGORITHM {
  DOT11_AUTH_ALGO_80211_OPEN = 1,
  DOT11_AUTH_ALGO_80211_SHARED_KEY = 2,
  DOT11_AUTH_ALGO_WPA = 3,
  DOT11_AUTH_ALGO_WPA_PSK = 4,
  DOT11_AUTH_ALGO_RSNA = 6,
  DOT11_AUTH_ALGO_RSNA_PSK = 7
} DOT11_AUTH_ALGORITHM;

typedef enum _DOT11_CIPHER_ALGORITHM {
  DOT11_CIPHER_ALGO_NONE = 0,
  DOT11_CIPHER_ALGO_WEP40 = 1,
  DOT11_CIPHER_ALGO_TKIP = 2,
  DOT11_CIPHER_ALGO_CCMP = 4,
  DOT11_CIPHER_ALGO_WEP104 = 5,
  DOT11_CIPHER_ALGO_WEP = 0x101
} DOT11_CIPHER_ALGORITHM;

// What WlanQueryInterface is asked for. Only the ones the library and its
// stand-ins use are named.
typedef enum _WLAN_INTF_OPCODE {
  wlan_intf_opcode_autoconf_enabled = 1,
  wlan_intf_opcode_background_scan_enabled = 2,
  wlan_intf_opcode_media_streaming_mode = 3,
  wlan_intf_opcode_radio_state = 4,
  wlan_intf_opcode_bss_type = 5,
  wlan_intf_opcode_interface_state = 6,
  // The opcode alone decides what ppData points to. For this one it is a
  // WLAN_CONNECTION_ATTRIBUTES, 604 bytes, which a caller can check against the returned data size
  // before casting.
  wlan_intf_opcode_current_connection = 7,
  wlan_intf_opcode_channel_number = 8,
  wlan_intf_opcode_supported_infrastructure_auth_cipher_pairs = 9,
  wlan_intf_opcode_supported_adhoc_auth_cipher_pairs = 10,
  wlan_intf_opcode_supported_country_or_region_string_list = 11,
  wlan_intf_opcode_current_operation_mode = 12
} WLAN_INTF_OPCODE;

typedef enum _WLAN_OPCODE_VALUE_TYPE {
  wlan_opcode_value_type_query_only = 0,
  wlan_opcode_value_type_set_by_group_policy = 1,
  wlan_opcode_value_type_set_by_user = 2,
  wlan_opcode_value_type_invalid = 3
} WLAN_OPCODE_VALUE_TYPE, *PWLAN_OPCODE_VALUE_TYPE;

// A plain alias of DWORD: the compiler won't object if a reason code is mixed up with an error
// number.
typedef DWORD WLAN_REASON_CODE;
typedef WLAN_REASON_CODE *PWLAN_REASON_CODE;

// The SSID is counted bytes, not a string: a 32-byte one fills the array with no terminator, and
// zero bytes may occur inside it. Use uSSIDLength, never strlen, and keep it at or below 32.
typedef struct _DOT11_SSID {
  ULONG uSSIDLength;
  BYTE ucSSID[DOT11_SSID_MAX_LENGTH];
} DOT11_SSID, *PDOT11_SSID;

typedef struct _WLAN_INTERFACE_INFO {
  GUID InterfaceGuid;
  WCHAR strInterfaceDescription[WLAN_MAX_NAME_LENGTH];
  WLAN_INTERFACE_STATE isState;
} WLAN_INTERFACE_INFO, *PWLAN_INTERFACE_INFO;

// The array is declared with one element but runs on for dwNumberOfItems records, so sizeof gives
// the wrong size for a list. Three interfaces take 8 + 3 * 532 = 1604 bytes; with zero items not
// even element 0 may be read.
typedef struct _WLAN_INTERFACE_INFO_LIST {
  DWORD dwNumberOfItems;
  DWORD dwIndex;
  WLAN_INTERFACE_INFO InterfaceInfo[1];
} WLAN_INTERFACE_INFO_LIST, *PWLAN_INTERFACE_INFO_LIST;

typedef struct _WLAN_AVAILABLE_NETWORK {
  WCHAR strProfileName[WLAN_MAX_NAME_LENGTH];
  DOT11_SSID dot11Ssid;
  DOT11_BSS_TYPE dot11BssType;
  ULONG uNumberOfBssids;
  BOOL bNetworkConnectable;
  DWORD wlanNotConnectableReason;
  ULONG uNumberOfPhyTypes;
  DOT11_PHY_TYPE dot11PhyTypes[WLAN_MAX_PHY_TYPE_NUMBER];
  BOOL bMorePhyTypes;
  ULONG wlanSignalQuality;
  BOOL bSecurityEnabled;
  DOT11_AUTH_ALGORITHM dot11DefaultAuthAlgorithm;
  DOT11_CIPHER_ALGORITHM dot11DefaultCipherAlgorithm;
  DWORD dwFlags;
  DWORD dwReserved;
} WLAN_AVAILABLE_NETWORK, *PWLAN_AVAILABLE_NETWORK;

// Variable length in the same way: two networks take 8 + 2 * 628 = 1264 bytes.
typedef struct _WLAN_AVAILABLE_NETWORK_LIST {
  DWORD dwNumberOfItems;
  DWORD dwIndex;
  WLAN_AVAILABLE_NETWORK Network[1];
} WLAN_AVAILABLE_NETWORK_LIST, *PWLAN_AVAILABLE_NETWORK_LIST;

// Left incomplete, so code here can pass a pointer to it but cannot create, size or read one.
typedef struct _DOT11_BSSID_LIST DOT11_BSSID_LIST, *PDOT11_BSSID_LIST;

typedef struct _WLAN_CONNECTION_PARAMETERS {
  WLAN_CONNECTION_MODE wlanConnectionMode;
  LPCWSTR strProfile;
  PDOT11_SSID pDot11Ssid;
  PDOT11_BSSID_LIST pDesiredBssidList;
  DOT11_BSS_TYPE dot11BssType;
  DWORD dwFlags;
} WLAN_CONNECTION_PARAMETERS, *PWLAN_CONNECTION_PARAMETERS;

typedef const WLAN_CONNECTION_PARAMETERS *PCWLAN_CONNECTION_PARAMETERS;

// An array type, so it can't be assigned with = and decays to a pointer as a parameter; copy its 6
// bytes with memcpy.
typedef BYTE DOT11_MAC_ADDRESS[6];

typedef struct _WLAN_ASSOCIATION_ATTRIBUTES {
  DOT11_SSID dot11Ssid;
  DOT11_BSS_TYPE dot11BssType;
  // Ends at offset 46, so two padding bytes follow before the next 4-byte field at 48.
  DOT11_MAC_ADDRESS dot11Bssid;
  DOT11_PHY_TYPE dot11PhyType;
  ULONG uDot11PhyIndex;
  ULONG wlanSignalQuality;
  ULONG ulRxRate;
  ULONG ulTxRate;
} WLAN_ASSOCIATION_ATTRIBUTES, *PWLAN_ASSOCIATION_ATTRIBUTES;

typedef struct _WLAN_SECURITY_ATTRIBUTES {
  BOOL bSecurityEnabled;
  BOOL bOneXEnabled;
  DOT11_AUTH_ALGORITHM dot11AuthAlgorithm;
  DOT11_CIPHER_ALGORITHM dot11CipherAlgorithm;
} WLAN_SECURITY_ATTRIBUTES, *PWLAN_SECURITY_ATTRIBUTES;

// What current_connection answers.
typedef struct _WLAN_CONNECTION_ATTRIBUTES {
  WLAN_INTERFACE_STATE isState;
  WLAN_CONNECTION_MODE wlanConnectionMode;
  WCHAR strProfileName[WLAN_MAX_NAME_LENGTH];
  WLAN_ASSOCIATION_ATTRIBUTES wlanAssociationAttributes;
  WLAN_SECURITY_ATTRIBUTES wlanSecurityAttributes;
} WLAN_CONNECTION_ATTRIBUTES, *PWLAN_CONNECTION_ATTRIBUTES;

typedef struct _DOT11_AUTH_CIPHER_PAIR {
  DOT11_AUTH_ALGORITHM AuthAlgoId;
  DOT11_CIPHER_ALGORITHM CipherAlgoId;
} DOT11_AUTH_CIPHER_PAIR, *PDOT11_AUTH_CIPHER_PAIR;

// What the supported_*_auth_cipher_pairs opcodes answer.
typedef struct _WLAN_AUTH_CIPHER_PAIR_LIST {
  // The header is this one count, without an index field, so pairs start at offset 4: three of
  // them take 4 + 3 * 8 = 28 bytes.
  DWORD dwNumberOfItems;
  DOT11_AUTH_CIPHER_PAIR pAuthCipherPairList[1];
} WLAN_AUTH_CIPHER_PAIR_LIST, *PWLAN_AUTH_CIPHER_PAIR_LIST;

static_assert(sizeof(DOT11_SSID) == 36);
static_assert(sizeof(WLAN_INTERFACE_INFO) == 532);
static_assert(sizeof(WLAN_AVAILABLE_NETWORK) == 628);
// The total size alone would miss two swapped fields of equal width; this also pins where dwFlags
// lies: 512 + 36 bytes of name and SSID, then 72 bytes of 32-bit fields.
static_assert(offsetof(WLAN_AVAILABLE_NETWORK, dwFlags) == 620);
// Three pointers among 32-bit fields: 40 bytes on 64-bit builds, and by the
// same natural alignment six 4-byte fields on 32-bit ones.
static_assert(sizeof(WLAN_CONNECTION_PARAMETERS) == (sizeof(void *) == 8 ? 40 : 24));
static_assert(offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo) == 8);
static_assert(offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network) == 8);
static_assert(sizeof(WLAN_ASSOCIATION_ATTRIBUTES) == 68);
static_assert(sizeof(WLAN_SECURITY_ATTRIBUTES) == 16);
static_assert(sizeof(WLAN_CONNECTION_ATTRIBUTES) == 604);
static_assert(sizeof(DOT11_AUTH_CIPHER_PAIR) == 8);
static_assert(offsetof(WLAN_AUTH_CIPHER_PAIR_LIST, pAuthCipherPairList) == 4);

// The entry points. Fenmark never links against them: it looks them up at run
// time. A Native Wifi implementation defines them with these signatures.
extern "C" {
// C linkage keeps parameter types out of the symbol name, so neither lookup nor linker notices a
// signature that differs; caller and implementation must both match these declarations.
DWORD WINAPI WlanOpenHandle(DWORD dwClientVersion, PVOID pReserved,
                            PDWORD pdwNegotiatedVersion, PHANDLE phClientHandle);
DWORD WINAPI WlanCloseHandle(HANDLE hClientHandle, PVOID pReserved);
DWORD WINAPI WlanEnumInterfaces(HANDLE hClientHandle, PVOID pReserved,
                                PWLAN_INTERFACE_INFO_LIST *ppInterfaceList);
DWORD WINAPI WlanGetAvailableNetworkList(
    HANDLE hClientHandle, const GUID *pInterfaceGuid, DWORD dwFlags,
    PVOID pReserved, PWLAN_AVAILABLE_NETWORK_LIST *ppAvailableNetworkList);
// Success means the request was accepted, not that the link is up; the outcome has to be observed
// afterwards, for example through WlanQueryInterface.
DWORD WINAPI WlanConnect(HANDLE hClientHandle, const GUID *pInterfaceGuid,
                         PCWLAN_CONNECTION_PARAMETERS pConnectionParameters,
                         PVOID pReserved);
DWORD WINAPI WlanDisconnect(HANDLE hClientHandle, const GUID *pInterfaceGuid,
                            PVOID pReserved);
DWORD WINAPI WlanSetProfile(HANDLE hClientHandle, const GUID *pInterfaceGuid,
                            DWORD dwFlags, LPCWSTR strProfileXml,
                            LPCWSTR strAllUserProfileSecurity, BOOL bOverwrite,
                            PVOID pReserved, DWORD *pdwReasonCode);
DWORD WINAPI WlanDeleteProfile(HANDLE hClientHandle, const GUID *pInterfaceGuid,
                               LPCWSTR strProfileName, PVOID pReserved);
// Releases what the enumeration, network list and query calls return. Another allocator's free
// must not be used, since the memory belongs to the implementation's own heap.
VOID WINAPI WlanFreeMemory(PVOID pMemory);
DWORD WINAPI WlanQueryInterface(HANDLE hClientHandle, const GUID *pInterfaceGuid,
                                WLAN_INTF_OPCODE OpCode, PVOID pReserved,
                                PDWORD pdwDataSize, PVOID *ppData,
                                PWLAN_OPCODE_VALUE_TYPE pWlanOpcodeValueType);
}
