// Connections under way in the simulated service: a connection request (or a
// scenario's busy interface) settles after its delay, counted in looks at the
// interface or in time, as its outcome says. The service has no thread of its
// own: a deadline is noticed at the first call after it.
#include <chrono>

#include "sim_service.h"

namespace simwlan {

void Service::Observe(Interface &itf) {
  if (!itf.pending || itf.pending->kind != Delay::kPolls)
    return;
  dirty_ = true;
  if (itf.pending->pollsLeft == 0) {
    SettleInterface(itf);
    return;
  }
  --itf.pending->pollsLeft;
}

void Service::SettleDue() {
  auto now = std::chrono::steady_clock::now();
  for (Interface &itf : state_.interfaces)
    if (itf.pending && itf.pending->kind == Delay::kMilliseconds && now >= itf.pending->deadline)
      SettleInterface(itf);
}

bool Service::SettleInterface(Interface &itf) {
  dirty_ = true;
  itf.pending.reset();
  const Profile *profile =
      itf.connectedProfile.empty() ? nullptr : itf.FindProfile(itf.connectedProfile);
  // Nothing to join, or leaving: the interface ends up on nothing.
  if (!profile || itf.state == wlan_interface_state_disconnecting) {
    bool changed = itf.state != wlan_interface_state_disconnected || !itf.connectedProfile.empty();
    itf.Leave();
    return changed;
  }
  switch (state_.OutcomeOf(itf, profile->bssType)) {
  case Outcome::kNever:
    return false; // joining for ever
  case Outcome::kFails:
    itf.Leave();
    return true;
  case Outcome::kSucceeds:
    Join(itf, Profile(*profile)); // Join may change the store's neighbours
    return true;
  }
  return false;
}

void Service::Join(Interface &itf, const Profile &profile) {
  bool ibss = profile.bssType == dot11_BSS_type_independent;
  // A driver that lacks the profile's ad hoc pair cannot form the network.
  if (ibss && !itf.SupportsAdhoc(profile)) {
    itf.Leave();
    return;
  }
  const Network *network = itf.FindNetwork(profile.ssid, profile.bssType);
  if (!network && ibss) {
    // The station forms the ad hoc network: it comes into range here.
    Network formed;
    formed.ssid = profile.ssid;
    formed.bssType = dot11_BSS_type_independent;
    formed.security = profile.security;
    formed.signal = 100;
    formed.formedHere = true;
    itf.networks.push_back(formed);
    network = &itf.networks.back();
  }
  // An infrastructure network out of range, or a network that cannot be
  // connected to: the attempt fails and the interface stays disconnected.
  if (!network || !network->connectable) {
    itf.Leave();
    return;
  }
  itf.state = ibss ? wlan_interface_state_ad_hoc_network_formed : wlan_interface_state_connected;
  itf.connectedProfile = profile.name;
}

} // namespace simwlan
