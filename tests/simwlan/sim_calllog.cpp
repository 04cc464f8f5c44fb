/*
 * Adds the result to an entry and appends it in commit order.
 */
#include "sim_calllog.h"

namespace simwlan {

void CallLog::Commit(nlohmann::json entry, DWORD result) {
  entry["result"] = result;
  entries_.push_back(std::move(entry));
}

} // namespace simwlan
