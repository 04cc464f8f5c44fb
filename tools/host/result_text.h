// Plain words for the results that the two functions return.
#pragma once

#include <cstdint>
#include <string>

std::string DescribeStartResult(std::uint32_t result);
std::string DescribeStopResult(std::uint32_t result);
