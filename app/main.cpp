// rivure: the purchase list editor. It takes no options; the game is found
// from the program's own location.

#include "app/frame.h"
#include "platform/own_path.h"

#include <string>

#ifdef RIVURE_WINDOWS_ENTRY
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace {

int runEditor() {
    const std::string own = rivure::ownProgramPath();
    rivure::TApplication application(own.empty() ? std::string("rivure") : own);
    rivure::RunEditor(application, own);
    return 0;
}

} // namespace

#ifdef RIVURE_WINDOWS_ENTRY
// The Windows GUI entry point; its arguments are not used.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return runEditor();
}
#else
int main(int, char**) {
    return runEditor();
}
#endif
