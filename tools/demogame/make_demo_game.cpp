// make-demo-game DIR: writes a complete made-up installation of the game.

#include "tools/demogame/demo_game.h"

#include <cstdio>
#include <exception>
#include <string_view>

// Builds one made-up game in memory, turns its lists and records into the bytes of two files, and
// writes both under DIR. A wrong argument count or a leading - ends with status 2, an exception
// with status 1.
int main(int argc, char** argv) {
    if (argc != 2 || std::string_view(argv[1]).starts_with("-")) {
        std::fprintf(stderr,
                     "usage: make-demo-game DIR\n"
                     "Writes DIR/Exe/Panzer.exe and DIR/Dat/Panzequp.eqp of a made-up game.\n");
        return 2;
    }
    try {
        const rivure::demo::DemoGame game = rivure::demo::makeDemoGame();
        rivure::demo::writeInstallation(argv[1], rivure::demo::executableBytes(game.raw()),
                                        rivure::demo::equipmentBytes(game.equipment));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-demo-game: %s\n", error.what());
        return 1;
    }
    return 0;
}
