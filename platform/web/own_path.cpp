/*
 * Gives a fixed constant as the program's path, asking the system nothing.
 */
#include "platform/own_path.h"

namespace rivure {

std::string ownProgramPath() {
    return PickedGameProgram;
}

} // namespace rivure
