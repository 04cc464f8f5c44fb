#include "displaced_connections.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace wlanapi {

namespace {

struct GuidOrder {
  bool operator()(const GUID &a, const GUID &b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
};

// Shared by every client handle: the start and the stop of a host may use
// different ones.
struct DisplacedTable {
  std::mutex lock;
  std::map<GUID, std::pair<std::string, std::string>, GuidOrder> byInterface;
};

DisplacedTable &Table() {
  static DisplacedTable table;
  return table;
}

} // namespace

void RememberDisplaced(const GUID &interfaceGuid, const std::string &id, const std::string &uuid) {
  DisplacedTable &table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  table.byInterface[interfaceGuid] = {id, uuid};
}

std::string DisplacedUuid(const GUID &interfaceGuid, const std::string &id) {
  DisplacedTable &table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.byInterface.find(interfaceGuid);
  if (found == table.byInterface.end() || found->second.first != id)
    return "";
  return found->second.second;
}

} // namespace wlanapi
