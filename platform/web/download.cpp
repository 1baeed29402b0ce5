#include "platform/download.h"

#include <emscripten.h>

namespace rivure {

namespace {

// The page's offer (Module.offerDownload), given the download's name and the
// file's bytes out of the page's memory; true when it was taken. Outside a
// page (under node) the file system is the machine's own, and the file stays
// where it was written.
EM_JS(int, offerFile, (const char* path, const char* name), {
    if (typeof document == "undefined")
        return 1;
    const offer = Module["offerDownload"];
    if (typeof offer != "function")
        return 0;
    try {
        return offer(UTF8ToString(name), FS.readFile(UTF8ToString(path))) ? 1 : 0;
    } catch (error) {
        return 0;
    }
});

} // namespace

bool offerAsDownload(const std::string& path, std::string& error) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (offerFile(path.c_str(), name.c_str()))
        return true;
    error = "cannot write " + path + ": the browser did not take the download";
    return false;
}

} // namespace rivure
