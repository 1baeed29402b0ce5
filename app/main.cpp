// rivure: the purchase list editor. It takes no options but --version; the
// game is found from the program's own location.

#include "app/frame.h"
#include "platform/own_path.h"
#include "rivure_version.h"

#include <cstdio>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("rivure (RIVUre) %s\n", RIVURE_VERSION);
        return 0;
    }
    const std::string own = rivure::ownProgramPath();
    rivure::TApplication application(own.empty() ? std::string("rivure") : own);
    rivure::RunEditor(application, own);
    return 0;
}
