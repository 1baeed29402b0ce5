/*
 * Gives tests file systems that can be full, read-only or faulty, and helpers to fill and list a
 * directory. Both mount classes try to mount in the constructor and keep the outcome, so a test
 * has to ask mounted() before relying on the directory; the destructors unmount only what was
 * mounted. The tmpfs is mounted by this process itself, while the FUSE file system is served by a
 * Python child that has to live as long as the mount.
 */
#include "tests/support/file_system.h"

#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    // A plain umount is refused while a file in the mount is still open; MNT_DETACH takes it out
    // of the tree at once and lets the kernel finish when the last user is gone.
    if (mounted_ && ::umount(where_.c_str()) != 0)
        ::umount2(where_.c_str(), MNT_DETACH);
}

bool TmpfsMount::remountReadOnly() {
    // A remount replaces the mount's flags, so MS_NOSUID and MS_NODEV are given again or they
    // would be lost.
    return ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                   options_.c_str()) == 0;
}

#ifdef FAULT_FS_SCRIPT
namespace {

// A mounted file system has a device number of its own, so one that differs from the parent
// directory's shows that the mount is up. A failed stat counts as not mounted yet.
[[maybe_unused]] bool isMountPoint(const std::filesystem::path& where) {
    struct stat inside {};
    struct stat parent {};
    return ::stat(where.c_str(), &inside) == 0 &&
           ::stat(where.parent_path().c_str(), &parent) == 0 && inside.st_dev != parent.st_dev;
}

} // namespace
#endif

FaultFsMount::FaultFsMount(const std::filesystem::path& backing, const std::filesystem::path& where,
                           const std::vector<std::string>& options)
    : where_(where) {
#ifndef FAULT_FS_SCRIPT
    (void)backing;
    (void)options;
    reason_ = "the fault file system is used on Linux only";
#else
    // Debian's fusepy is a module of the system's own Python.
    const char* python = "/usr/bin/python3";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        reason_ = "no FUSE here: /dev/fuse cannot be opened";
        return;
    }
    if (::access(python, X_OK) != 0 ||
        std::system("/usr/bin/python3 -c 'import fusepy' 2>/dev/null") != 0) {
        reason_ = "python3-fusepy is not installed (/usr/bin/python3 cannot import fusepy)";
        toolMissing_ = true;
        return;
    }
    std::vector<std::string> arguments{python, FAULT_FS_SCRIPT, backing.string(), where.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    // argv points into the strings of arguments, which must not change or grow from here until the
    // fork.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    process_ = ::fork();
    if (process_ == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execv(python, argv.data());
        ::_exit(127);
    }
    for (int wait = 0; wait < 200 && !mounted_; ++wait) {
        int status = 0;
        // The script has to stay in the foreground: a child that ends before the mount appears is
        // taken as a refusal. It is reaped here, and process_ goes back to -1 so that the
        // destructor does not signal a process number that may belong to another program.
        if (::waitpid(process_, &status, WNOHANG) == process_) {
            process_ = -1;
            reason_ = "the fault file system did not mount (FUSE refused it)";
            return;
        }
        mounted_ = isMountPoint(where);
        if (!mounted_)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!mounted_)
        reason_ = "the fault file system did not mount within 5 seconds";
#endif
}

FaultFsMount::~FaultFsMount() {
    // Nothing is left to stop when no child was started or it was already reaped. Otherwise the
    // unmount comes first, while the child can still answer for the file system, then the signal
    // and the wait that leaves no zombie.
    if (process_ <= 0)
        return;
    if (mounted_ &&
        std::system(("fusermount -u '" + where_.string() + "' 2>/dev/null").c_str()) != 0)
        ::umount2(where_.c_str(), MNT_DETACH);
    ::kill(process_, SIGTERM);
    ::waitpid(process_, nullptr, 0);
}

void fillUp(const std::filesystem::path& directory, const std::string& name) {
    const int fd = ::open((directory / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    const std::string block(4096, 'f');
    // Blocks shrink from 4096 bytes to 1 by halves, 13 sizes in all, each written until a write
    // fails or comes up short. The smaller ones use up what is left when a larger block no longer
    // fits.
    for (std::size_t size = block.size(); size > 0; size /= 2)
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    ::close(fd);
}

std::set<std::string> entriesOf(const std::filesystem::path& directory) {
    std::set<std::string> names;
    // Subdirectories are named but not entered, and a directory that cannot be opened throws.
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace rivure::test
