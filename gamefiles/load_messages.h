#pragma once

#include "gamefiles/equipment.h"
#include "gamefiles/game_locations.h"

#include <string>

namespace rivure {

// One line for the user on what went wrong reading a game file, naming it.
// errorNumber is the errno of a failed open.
std::string listLoadMessage(ListLoad outcome, const std::string& path, int errorNumber);
std::string equipmentLoadMessage(const EquipmentLoadResult& result, const std::string& path,
                                 int errorNumber);

} // namespace rivure
