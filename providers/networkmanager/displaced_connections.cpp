#include "displaced_connections.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace wlanapi {

namespace {

using Key = std::pair<GUID, std::string>;

struct KeyOrder {
  bool operator()(const Key &a, const Key &b) const {
    const int order = std::memcmp(&a.first, &b.first, sizeof a.first);
    return order != 0 ? order < 0 : a.second < b.second;
  }
};

// Shared by every client handle: the start and the stop of a host may use
// different ones. Kept per id too, so that taking the interface off the ad
// hoc network does not forget the network it left for it.
struct DisplacedTable {
  std::mutex lock;
  std::map<Key, std::string, KeyOrder> uuids;
};

DisplacedTable &Table() {
  static DisplacedTable table;
  return table;
}

} // namespace

void RememberDisplaced(const GUID &interfaceGuid, const std::string &id, const std::string &uuid) {
  DisplacedTable &table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  table.uuids[Key(interfaceGuid, id)] = uuid;
}

std::string DisplacedUuid(const GUID &interfaceGuid, const std::string &id) {
  DisplacedTable &table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.uuids.find(Key(interfaceGuid, id));
  return found == table.uuids.end() ? "" : found->second;
}

} // namespace wlanapi
