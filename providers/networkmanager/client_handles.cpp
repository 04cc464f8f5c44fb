#include "client_handles.h"

#include <map>

namespace wlanapi {

namespace {

// The handle is the client's address: unique while the client lives, and
// never dereferenced before it is found in this table, so a stale or
// made-up handle is refused rather than followed.
struct ClientTable {
  std::mutex lock;
  std::map<HANDLE, std::shared_ptr<WlanClient>> clients;
};

ClientTable &Clients() {
  static ClientTable table;
  return table;
}

} // namespace

HANDLE OpenClient() {
  auto client = std::make_shared<WlanClient>();
  HANDLE handle = client.get();
  ClientTable &table = Clients();
  std::lock_guard<std::mutex> guard(table.lock);
  table.clients.emplace(handle, std::move(client));
  return handle;
}

std::shared_ptr<WlanClient> FindClient(HANDLE handle) {
  ClientTable &table = Clients();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.clients.find(handle);
  return found == table.clients.end() ? nullptr : found->second;
}

bool CloseClient(HANDLE handle) {
  ClientTable &table = Clients();
  std::lock_guard<std::mutex> guard(table.lock);
  // A call still running on another thread keeps its client until it ends.
  return table.clients.erase(handle) == 1;
}

} // namespace wlanapi
