// GetAdaptersInfo over the interfaces of the network namespace that the
// process runs in. The list is rebuilt on every call, so the size query and
// the fill may disagree when an interface comes or goes in between; the fill
// then reports the new size, as the platform does.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win_functions.h"

namespace {

// Interfaces are first gathered into records of their own, then measured, then laid out in the
// caller's single block. GetAdaptersInfo lists them with ListInterfaces, sizes the result with
// BlockSize, and lets FillBlock write only when the block is large enough. BlockSize and
// FillAdapter must agree on how many chained entries an interface takes, or the fill would run
// past the size that was checked.
struct Ipv4Entry {
  std::string address;
  std::string mask;
};

struct Interface {
  std::string name;
  unsigned index = 0;
  std::vector<BYTE> hardwareAddress;
  std::vector<Ipv4Entry> addresses;
};

// /sys/class/net shows the interfaces of the namespace that mounted /sys.
bool IsWireless(const std::string &name) {
  const std::string base = "/sys/class/net/" + name;
  return access((base + "/wireless").c_str(), F_OK) == 0 ||
         access((base + "/phy80211").c_str(), F_OK) == 0;
}

std::string DottedQuad(const sockaddr *address) {
  char text[INET_ADDRSTRLEN] = "0.0.0.0";
  if (address && address->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr,
              text, sizeof text);
  return text;
}

// getifaddrs gives one entry per address, so the same interface arrives here several times: IPv4
// addresses add up in order, a link-level entry sets the hardware address, and other families are
// ignored.
void AddEntry(Interface &interface, const ifaddrs &entry) {
  const sockaddr *address = entry.ifa_addr;
  if (!address)
    return;
  if (address->sa_family == AF_INET) {
    interface.addresses.push_back(
        {DottedQuad(address), DottedQuad(entry.ifa_netmask)});
    return;
  }
  if (address->sa_family == AF_PACKET) {
    const auto *link = reinterpret_cast<const sockaddr_ll *>(address);
    // sll_halen can exceed the eight bytes of sll_addr (an InfiniBand address has 20), so the copy
    // is bounded by the array.
    std::size_t length = std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr);
    interface.hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
  }
}

// False when the interfaces cannot be read (no descriptor or memory left).
bool ListInterfaces(std::vector<Interface> &interfaces) {
  ifaddrs *first = nullptr;
  if (getifaddrs(&first) != 0)
    return false;
  // Frees the list on every way out, an exception from the containers below included.
  std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(first, freeifaddrs);

  std::map<std::string, Interface> byName;
  for (const ifaddrs *entry = first; entry; entry = entry->ifa_next) {
    if (entry->ifa_flags & IFF_LOOPBACK)
      continue;
    // The record is created before the address is looked at, so an interface with no IPv4 address
    // is still listed.
    Interface &interface = byName[entry->ifa_name];
    interface.name = entry->ifa_name;
    AddEntry(interface, *entry);
  }

  for (auto &[name, interface] : byName) {
    // Index 0 means that the name no longer resolves, as when the interface went away after
    // getifaddrs; it is left out.
    interface.index = if_nametoindex(name.c_str());
    if (interface.index != 0)
      interfaces.push_back(std::move(interface));
  }
  // The map yields name order, the caller gets index order. MakeMachineId uses the first adapter
  // that is not wireless, so this order decides the machine id.
  std::sort(interfaces.begin(), interfaces.end(),
            [](const Interface &a, const Interface &b) { return a.index < b.index; });
  return true;
}

// An interface without IPv4 still gets one (0.0.0.0) entry.
std::size_t ExtraEntries(const Interface &interface) {
  // The first address sits inside IP_ADAPTER_INFO, so three addresses need two chained entries.
  // The empty case is separate because 0 - 1 would wrap.
  return interface.addresses.empty() ? 0 : interface.addresses.size() - 1;
}

// The adapters first, then every chained address entry behind them.
std::size_t BlockSize(const std::vector<Interface> &interfaces) {
  std::size_t extra = 0;
  for (const Interface &interface : interfaces)
    extra += ExtraEntries(interface);
  return interfaces.size() * sizeof(IP_ADAPTER_INFO) + extra * sizeof(IP_ADDR_STRING);
}

template <std::size_t N> void CopyText(char (&field)[N], const std::string &text) {
  std::snprintf(field, N, "%s", text.c_str());
}

void FillEntry(IP_ADDR_STRING &entry, const Ipv4Entry &address, DWORD context) {
  CopyText(entry.IpAddress.String, address.address);
  CopyText(entry.IpMask.String, address.mask);
  entry.Context = context;
}

// Returns the next free chained entry.
IP_ADDR_STRING *FillAdapter(IP_ADAPTER_INFO &adapter, const Interface &interface,
                            IP_ADDR_STRING *chained) {
  adapter.ComboIndex = interface.index;
  adapter.Index = interface.index;
  CopyText(adapter.AdapterName, interface.name);
  const bool wireless = IsWireless(interface.name);
  // IsWirelessDescription searches for "Wireless" with this exact case, so the prefix must keep
  // it.
  CopyText(adapter.Description,
           wireless ? "Wireless adapter " + interface.name : interface.name);
  adapter.Type = wireless ? IF_TYPE_IEEE80211 : MIB_IF_TYPE_ETHERNET;
  // Bytes past AddressLength stay zero from FillBlock, which matters because FormatMachineId reads
  // all eight.
  adapter.AddressLength = static_cast<UINT>(
      std::min(interface.hardwareAddress.size(), sizeof adapter.Address));
  std::copy_n(interface.hardwareAddress.begin(), adapter.AddressLength, adapter.Address);

  std::vector<Ipv4Entry> addresses = interface.addresses;
  if (addresses.empty())
    addresses.push_back({"0.0.0.0", "0.0.0.0"});
  FillEntry(adapter.IpAddressList, addresses.front(), interface.index);
  IP_ADDR_STRING *last = &adapter.IpAddressList;
  for (std::size_t i = 1; i < addresses.size(); ++i) {
    FillEntry(*chained, addresses[i], interface.index);
    last->Next = chained;
    last = chained++;
  }
  return chained;
}

void FillBlock(PIP_ADAPTER_INFO block, const std::vector<Interface> &interfaces) {
  // The zeroes also end both kinds of list: a Next that is never set below stays null.
  std::memset(static_cast<void *>(block), 0, BlockSize(interfaces));
  auto *chained = reinterpret_cast<IP_ADDR_STRING *>(block + interfaces.size());
  for (std::size_t i = 0; i < interfaces.size(); ++i) {
    chained = FillAdapter(block[i], interfaces[i], chained);
    if (i + 1 < interfaces.size())
      block[i].Next = &block[i + 1];
  }
}

} // namespace

ULONG WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO AdapterInfo, PULONG SizePointer) {
  if (!SizePointer)
    return ERROR_INVALID_PARAMETER;
  std::vector<Interface> interfaces;
  if (!ListInterfaces(interfaces))
    return ERROR_NOT_ENOUGH_MEMORY;
  if (interfaces.empty())
    return ERROR_NO_DATA;
  const std::size_t needed = BlockSize(interfaces);
  // A null or short block is left untouched and only the needed size is written back, so the
  // caller can allocate and call again.
  if (!AdapterInfo || *SizePointer < needed) {
    *SizePointer = static_cast<ULONG>(needed);
    return ERROR_BUFFER_OVERFLOW;
  }
  FillBlock(AdapterInfo, interfaces);
  return ERROR_SUCCESS;
}
