// Bytes on a command line and on a terminal: the escapes \\ \n \r \t \0 and
// \xHH stand for bytes that a shell argument or a log line cannot carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fenmark::agent {

// The bytes that an escaped text stands for, or nothing when an escape is
// malformed.
std::optional<std::string> DecodeEscapes(std::string_view text);

// One printable line for any bytes; DecodeEscapes gives the bytes back.
std::string EscapeBytes(std::string_view bytes);

} // namespace fenmark::agent
