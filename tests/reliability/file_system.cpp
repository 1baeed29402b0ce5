/*
 * Gives tests a scratch mount, a full disk, a directory listing and a child process whose result
 * they can check. The child redirects its output, takes its size limit, changes user and execs, in
 * that order. The parent waits for it before reading the captured files, so they are complete.
 */
#include "tests/reliability/file_system.h"

#include "tests/core/test_files.h"
#include "tools/demogame/demo_game.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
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
    // A plain umount fails while something on the mount is still in use; MNT_DETACH takes it out
    // of the tree at once and lets the kernel finish later.
    if (mounted_ && ::umount(where_.c_str()) != 0)
        ::umount2(where_.c_str(), MNT_DETACH);
}

bool TmpfsMount::remountReadOnly() {
    // A remount sets the flags anew, so nosuid and nodev are repeated to keep them.
    return ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                   options_.c_str()) == 0;
}

void fillUp(const std::filesystem::path& directory, const std::string& name) {
    const int fd = ::open((directory / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    const std::string block(4096, 'f');
    // Sizes go 4096, 2048 and so on down to 1, each until a write fails or falls short, so a gap
    // smaller than a block is filled too.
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

Outcome runProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::optional<std::string>& stdoutPath, std::optional<long> fileSizeLimit,
                   std::optional<unsigned> asUser) {
    TempDir capture;
    const std::string out = stdoutPath ? *stdoutPath : (capture / "out").string();
    const std::string err = (capture / "err").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    Outcome outcome;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int outFd = stdoutPath ? ::open(out.c_str(), O_WRONLY | O_TRUNC)
                                     : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0)
            ::_exit(127);
        // The signal's default action would kill the program at the limit and leave status at -1.
        // The hard limit equals the soft one, so an ordinary user cannot raise it.
        if (fileSizeLimit) {
            const rlimit limit{static_cast<rlim_t>(*fileSizeLimit),
                               static_cast<rlim_t>(*fileSizeLimit)};
            ::signal(SIGXFSZ, SIG_IGN); // stays ignored in the program
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(127);
        }
        // Groups and gid go first: after setuid the process may no longer change them. The output
        // files are already open, so that user needs no access to them.
        if (asUser &&
            (::setgroups(0, nullptr) != 0 || ::setgid(*asUser) != 0 || ::setuid(*asUser) != 0))
            ::_exit(127);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    if (!stdoutPath)
        outcome.out = demo::readBytes(out);
    outcome.err = demo::readBytes(err);
    return outcome;
}

} // namespace rivure::test
