#pragma once

#include "gamefiles/equipment.h"
#include "gamefiles/game_locations.h"
#include "model/purchase_table.h"

#include <array>
#include <cstdint>

namespace rivure {

class THelpForm;

// Everything the editor holds for a run: the game's paths, the list as read
// and as edited, the equipment catalogue, the units behind the rows of the
// available list, and the help window once it exists.
struct ProgramState {
    GamePaths Paths;
    RawList RawPurchaseList{};
    PurchaseList Purchases;
    EquipmentCatalogue Catalogue;
    std::array<std::int32_t, AvailUnitEntries> AvailUnit{};
    THelpForm* HelpForm = nullptr;
};

} // namespace rivure
