// rivure: the purchase list editor. It takes no options; the game is found
// from the program's own location.

#include "app/frame.h"
#include "platform/own_path.h"

#include <string>

int main(int, char**) {
    const std::string own = rivure::ownProgramPath();
    rivure::TApplication application(own.empty() ? std::string("rivure") : own);
    rivure::RunEditor(application, own);
    return 0;
}
