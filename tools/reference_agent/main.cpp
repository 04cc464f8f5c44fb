// fenmark_agent: answers Fenmark's probes. Every sending loop is bounded by
// the number of replies, the answers per probe and the lifetime.
//
//   fenmark_agent --reply '1,1,agent'                   one wireless reply
//   fenmark_agent --reply '' --reply 'hello'            two wired ones
//   fenmark_agent --reply '1,0,x' --replies 8 --interval-ms 250   a stream
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "agent_loop.h"
#include "byte_escapes.h"

using fenmark::agent::AgentOptions;

namespace {

CLI::Validator EscapedBytes() {
  return CLI::Validator(
      [](std::string &text) -> std::string {
        return fenmark::agent::DecodeEscapes(text) ? "" : "malformed escape in: " + text;
      },
      "ESCAPED");
}

} // namespace

int main(int argc, char **argv) {
  AgentOptions options;
  std::vector<std::string> escapedReplies;
  unsigned intervalMs = 0;
  unsigned seconds = 10;

  CLI::App app{"Answers Fenmark's probes on UDP, printing each probe it receives."};
  app.add_option("--bind", options.bindAddress, "IPv4 address to listen on")
      ->capture_default_str();
  app.add_option("--port", options.port, "UDP port to listen on")->capture_default_str();
  app.add_option("--reply", escapedReplies,
                 "reply bytes, escapes \\\\ \\n \\r \\t \\0 \\xHH; repeat for several "
                 "replies per answer; none: listen only")
      ->check(EscapedBytes())
      ->allow_extra_args(false);
  app.add_option("--replies", options.rounds, "times to answer each probe (all --reply texts each time)")
      ->check(CLI::Range(1u, 100000u))
      ->capture_default_str();
  app.add_option("--interval-ms", intervalMs, "pause between answers")
      ->check(CLI::Range(0u, 60000u))
      ->capture_default_str();
  app.add_option("--seconds", seconds, "stop after this long")
      ->check(CLI::Range(1u, 3600u))
      ->capture_default_str();
  app.add_option("--count", options.probeLimit, "stop after answering this many probes; 0: no limit")
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  for (const std::string &escaped : escapedReplies)
    options.replies.push_back(*fenmark::agent::DecodeEscapes(escaped));
  options.roundInterval = std::chrono::milliseconds(intervalMs);
  options.lifetime = std::chrono::seconds(seconds);
  return fenmark::agent::RunAgent(options);
}
