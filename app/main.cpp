// rivure: the purchase list editor. It takes no options but --version (the
// Windows program none); the game is found from the program's own location.

#include "app/frame.h"
#include "platform/own_path.h"
#include "rivure_version.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#ifdef RIVURE_WINDOWS_ENTRY
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace {

int startEditor() {
    const std::string own = rivure::ownProgramPath();
    rivure::TApplication application(rivure::TFileName(own.empty() ? std::string("rivure") : own));
    rivure::RunEditor(application, own);
    return 0;
}

} // namespace

#ifdef RIVURE_WINDOWS_ENTRY
// The Windows GUI entry point; its arguments are not used (a GUI program has
// no console to answer --version on; its version is in its resources).
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return startEditor();
}
#else
int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("rivure (RIVUre) %s\n%s\n", RIVURE_VERSION, RIVURE_LICENCE_LINE);
        return 0;
    }
#ifdef __EMSCRIPTEN__
    // In the browser main has slept in the event loop's waits, and its return
    // reaches no caller that would end the program: it ends explicitly, so
    // that the page hears of it (Module.onExit).
    std::exit(startEditor());
#else
    return startEditor();
#endif
}
#endif
