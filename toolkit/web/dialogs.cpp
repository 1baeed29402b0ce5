#include "toolkit/dialogs.h"

#include "toolkit/web/web_support.h"

namespace rivure {

namespace {

bool hasExtension(const std::string& name) {
    const std::size_t start = name.find_last_of('/');
    return name.find('.', start == std::string::npos ? 0 : start + 1) != std::string::npos;
}

} // namespace

// The page's file names are UTF-8, as its texts are.
TFileName TFileName::FromText(const std::string& text) {
    return TFileName(text);
}

std::string TFileName::Text() const {
    return bytes_;
}

// The page's modal dialog: an open dialog takes a file of the user's into the
// page's memory and names it there; a save dialog names the download, in
// the page's memory's download folder, whose writes go to the user.
bool TFileDialog::run(bool save) {
    char* chosen = rivure_file_dialog(save ? 1 : 0, Name().c_str(), title_.c_str(), filter_.c_str(),
                                      fileName_.Bytes().c_str());
    if (chosen == nullptr)
        return false;
    std::string name = web::take(chosen);
    if (save && !defaultExt_.empty() && !hasExtension(name))
        name += "." + defaultExt_;
    fileName_ = TFileName(std::move(name));
    return true;
}

} // namespace rivure
