#include "tests/support/file_system.h"

#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace rivure::test {

TmpfsMount::TmpfsMount(const std::filesystem::path& where, const std::string& options)
    : where_(where), options_(options) {
    if (::mount("tmpfs", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
        mounted_ = true;
    else
        reason_ = std::string("cannot mount a tmpfs (needs root): ") + std::strerror(errno);
}

TmpfsMount::~TmpfsMount() {
    if (mounted_ && ::umount(where_.c_str()) != 0)
        ::umount2(where_.c_str(), MNT_DETACH);
}

bool TmpfsMount::remountReadOnly() {
    return ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                   options_.c_str()) == 0;
}

void fillUp(const std::filesystem::path& directory, const std::string& name) {
    const int fd = ::open((directory / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    const std::string block(4096, 'f');
    for (std::size_t size = block.size(); size > 0; size /= 2)
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    ::close(fd);
}

std::set<std::string> entriesOf(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace rivure::test
