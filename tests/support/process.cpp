/*
 * Runs a program to its end and hands back its exit status and what it printed, and finds a form
 * of a program that another user can run. Output goes through files in a temporary directory
 * rather than pipes, so a program that prints a lot cannot block while its parent waits. On POSIX
 * systems the options are applied in the forked child between fork and execv, which leaves the
 * test process itself unchanged; their order there matters.
 */
#include "tests/support/process.h"

#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <cstdlib>
#include <map>
#include <memory>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace rivure::test {

Outcome runProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const RunOptions& options) {
    TempDir capture;
    const std::string out = options.stdoutPath ? *options.stdoutPath : (capture / "out").string();
    const std::string err = (capture / "err").string();
    Outcome outcome;
#ifdef _WIN32
    std::string command = "\"" + program + "\"";
    for (const std::string& argument : arguments)
        command += " \"" + argument + "\"";
    if (options.stdinPath)
        command += " <\"" + *options.stdinPath + "\"";
    command += " >\"" + out + "\" 2>\"" + err + "\"";
    // A line that begins with a quote loses its first and last quote to
    // cmd.exe: outer quotes keep the command's own.
    const std::string line = options.directory
                                 ? "cd /d \"" + options.directory->string() + "\" && " + command
                                 : "\"" + command + "\"";
    // Only the directory and the paths for standard input and output are honoured in this branch;
    // the other options are not read.
    outcome.status = std::system(line.c_str());
#else
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // A path given by the caller has to exist already, as it is opened without O_CREAT. Set-up
        // steps that fail end the child with 127, which a caller cannot tell from a program that
        // itself returns 127.
        const int outFd = options.stdoutPath
                              ? ::open(out.c_str(), O_WRONLY | O_TRUNC)
                              : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0)
            ::_exit(127);
        if (options.stdinPath) {
            const int inFd = ::open(options.stdinPath->c_str(), O_RDONLY);
            if (inFd < 0 || ::dup2(inFd, 0) < 0)
                ::_exit(127);
        }
        // This comes after the opens, so a relative stdinPath is resolved in the caller's
        // directory. A relative program path is looked up by execv later, in the new directory.
        if (options.directory && ::chdir(options.directory->c_str()) != 0)
            ::_exit(127);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // program. The limit holds for the captured output files too.
        if (options.fileSizeLimit) {
            const rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit),
                               static_cast<rlim_t>(*options.fileSizeLimit)};
            ::signal(SIGXFSZ, SIG_IGN); // stays ignored in the program
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(127);
        }
        // The groups and the group id go first, because after setuid the child no longer has the
        // right to change them. The output files are already open by now, so the user needs no
        // access to them. The user's number serves as the group's number too.
        if (options.asUser && (::setgroups(0, nullptr) != 0 || ::setgid(*options.asUser) != 0 ||
                               ::setuid(*options.asUser) != 0))
            ::_exit(127);
        for (const std::string& setting : options.environment) {
            // Only the first equals sign splits: ASAN_OPTIONS=a=1 sets ASAN_OPTIONS to a=1. A
            // setting without one ends the child with 127.
            const std::size_t equals = setting.find('=');
            if (equals == std::string::npos ||
                ::setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1) != 0)
                ::_exit(127);
        }
        // An ignored signal would stay ignored across execv, so the default action is restored for
        // the alarm to end the program.
        if (options.timeoutSeconds != 0) {
            ::signal(SIGALRM, SIG_DFL);
            ::alarm(options.timeoutSeconds); // kept across execv
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    // A program ended by a signal, the timeout's included, has no exit status, so outcome.status
    // keeps its initial value, as it does when fork fails.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
#endif
    if (!options.stdoutPath)
        outcome.out = demo::readBytes(out);
    outcome.err = demo::readBytes(err);
    return outcome;
}

#ifndef _WIN32
// The question is asked in a child because giving up root cannot be undone. access checks the real
// user id, which setuid changes along with the effective one when root calls it. If the switch is
// refused, the answer is false.
bool userCanAccess(const std::filesystem::path& path, unsigned user, int mode) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool dropped =
            ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0;
        ::_exit(dropped && ::access(path.c_str(), mode) == 0 ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::optional<std::string> programForUser(const std::string& program, unsigned user,
                                          std::string& why) {
    namespace fs = std::filesystem;
    if (userCanAccess(program, user, X_OK))
        return program;
    // One copy per program is kept for later calls, whichever user they ask for; being static, the
    // directories outlive the call, so the returned path stays usable.
    static std::map<std::string, std::unique_ptr<TempDir>> copies;
    std::unique_ptr<TempDir>& dir = copies[program];
    const std::string whose = "user " + std::to_string(user);
    if (!dir) {
        dir = std::make_unique<TempDir>();
        const fs::path copy = *dir / fs::path(program).filename().string();
        std::error_code error;
        // Others need search permission on the directory to reach the copy in it, and read and
        // execute permission on the copy itself.
        fs::permissions(dir->path(), fs::perms(0755), error);
        if (!error)
            fs::copy_file(program, copy, error);
        if (!error)
            fs::permissions(copy, fs::perms(0755), error);
        if (error) {
            why = "cannot copy " + program + " where " + whose + " can run it: " + error.message();
            return std::nullopt;
        }
    }
    const fs::path copy = *dir / fs::path(program).filename().string();
    // Open permissions on the copy are not enough if a directory above it is closed to the user,
    // so access is tested again.
    if (!userCanAccess(copy, user, X_OK)) {
        why = whose + " can run neither " + program + " nor its copy " + copy.string();
        return std::nullopt;
    }
    return copy.string();
}
#endif

} // namespace rivure::test
