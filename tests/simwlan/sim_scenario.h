// Scenario and state in JSON (format: see simwlan_control.h), and the files
// that carry them between processes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "sim_model.h"

namespace simwlan {

// Builds a state from a scenario. Throws std::runtime_error naming the member
// at fault. Members not listed in the format are ignored, so a state written
// by StateToJson reads back as the same state.
State ParseScenario(const nlohmann::json &scenario);

// The state in the scenario's shape, plus "openHandles".
nlohmann::json StateToJson(const State &state, std::size_t openHandles);

// Reads and parses a JSON file. Throws std::runtime_error.
nlohmann::json ReadJsonFile(const std::string &path);

// Writes the JSON to the file through a temporary file and a rename, so that
// a reader never sees half of it. Returns false on failure.
bool WriteJsonFile(const std::string &path, const nlohmann::json &json);

} // namespace simwlan
