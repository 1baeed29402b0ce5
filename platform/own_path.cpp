/*
 * Cuts the bundle's directories out of a program path by matching text alone, without asking the
 * file system.
 */
#include "platform/own_path.h"

namespace rivure {

std::string withoutAppBundle(std::string_view path) {
    constexpr std::string_view Inside = ".app/Contents/MacOS/";
    const std::size_t name = path.rfind('/');
    // The length check also keeps the subtraction below from wrapping round zero.
    if (name == std::string_view::npos || name + 1 < Inside.size() || name + 1 == path.size())
        return std::string(path);
    // For /g/X.app/Contents/MacOS/p, name is 23 and inside 4; bundleStart becomes 3, and the
    // result is /g/p.
    const std::size_t inside = name + 1 - Inside.size();
    if (path.substr(inside, Inside.size()) != Inside)
        return std::string(path);
    // The bundle's own name, X of X.app, is not empty and is one component.
    const std::size_t bundle = inside == 0 ? std::string_view::npos : path.rfind('/', inside - 1);
    const std::size_t bundleStart = bundle == std::string_view::npos ? 0 : bundle + 1;
    if (bundleStart == inside)
        return std::string(path);
    std::string outside(path.substr(0, bundleStart));
    outside += path.substr(name + 1);
    return outside;
}

} // namespace rivure
