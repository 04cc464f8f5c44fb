#include "netns_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace fenmark::test {

namespace {

std::string DottedQuad(const in_addr &address) {
  char text[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

std::runtime_error SystemError(const std::string &what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

// The header's destination address, from the IP_PKTINFO control message.
std::string DestinationOf(msghdr &message) {
  for (cmsghdr *control = CMSG_FIRSTHDR(&message); control;
       control = CMSG_NXTHDR(&message, control)) {
    if (control->cmsg_level != IPPROTO_IP || control->cmsg_type != IP_PKTINFO)
      continue;
    in_pktinfo info;
    std::memcpy(&info, CMSG_DATA(control), sizeof info);
    return DottedQuad(info.ipi_addr);
  }
  return {};
}

} // namespace

NetnsListener::NetnsListener(const NetnsPair &pair, std::uint16_t port) {
  pair.RunInAgentSide([&] {
    socket_.Reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket_)
      throw SystemError("socket");
    const int on = 1;
    setsockopt(socket_.Get(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (bind(socket_.Get(), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
      throw SystemError("bind listener");
  });
}

std::vector<CapturedDatagram> NetnsListener::Collect(std::chrono::milliseconds quiet) {
  std::vector<CapturedDatagram> captured;
  for (;;) {
    pollfd waiting{socket_.Get(), POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(quiet.count())) <= 0)
      return captured;
    char buffer[65536];
    char control[256];
    sockaddr_in source{};
    iovec data{buffer, sizeof buffer};
    msghdr message{};
    message.msg_name = &source;
    message.msg_namelen = sizeof source;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(socket_.Get(), &message, 0);
    if (got < 0)
      return captured;
    captured.push_back({std::string(buffer, static_cast<std::size_t>(got)),
                        DottedQuad(source.sin_addr), ntohs(source.sin_port),
                        DestinationOf(message)});
  }
}

} // namespace fenmark::test
