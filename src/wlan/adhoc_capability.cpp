/*
 * Looks through the driver's pairs for open authentication with WEP or WEP40; only a successful
 * query without such a pair, an empty list included, counts as a refusal.
 */
#include "adhoc_capability.h"

bool CanCarryAdhocProfile(const WlanAuthCipherPairs &pairs) {
  for (const DOT11_AUTH_CIPHER_PAIR &pair : pairs) {
    if (pair.AuthAlgoId != DOT11_AUTH_ALGO_80211_OPEN)
      continue;
    // A 104-bit key cannot carry a five-character one.
    if (pair.CipherAlgoId == DOT11_CIPHER_ALGO_WEP40 ||
        pair.CipherAlgoId == DOT11_CIPHER_ALGO_WEP)
      return true;
  }
  return false;
}

bool DriverRefusesAdhoc(DWORD queryResult, const WlanAuthCipherPairs &pairs) {
  return queryResult == ERROR_SUCCESS && !CanCarryAdhocProfile(pairs);
}
