#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rivure::test {

struct Outcome {
    int status = -1; // exit status, or -1 when the program did not exit
    std::string out;
    std::string err;
};

struct RunOptions {
    // The working directory of the program; the test's own when not given.
    std::optional<std::filesystem::path> directory;
    // Standard output goes to this file, which must exist (it is never
    // created); captured in Outcome::out when not given.
    std::optional<std::string> stdoutPath;
    // The program may write no file larger than this: writes beyond fail with
    // EFBIG, their signal ignored. POSIX only.
    std::optional<long> fileSizeLimit;
    // The program runs as this user and group (needs root). POSIX only.
    std::optional<unsigned> asUser;
    // Standard input comes from this file; the test's own when not given.
    std::optional<std::string> stdinPath = std::nullopt;
    // Set in the program's environment, each "NAME=VALUE". POSIX only.
    std::vector<std::string> environment = {};
    // The program is killed after this many seconds (status -1): a program
    // that would wait for ever fails the test instead of hanging it. POSIX only.
    unsigned timeoutSeconds = 0;
};

// Runs program with arguments, no shell between them on POSIX (on Windows
// cmd.exe runs the line, each argument quoted), capturing standard error and,
// unless it goes to a file, standard output.
Outcome runProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const RunOptions& options = {});

inline Outcome runProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::optional<std::string>& stdoutPath,
                          std::optional<long> fileSizeLimit = std::nullopt,
                          std::optional<unsigned> asUser = std::nullopt) {
    return runProgram(program, arguments,
                      RunOptions{std::nullopt, stdoutPath, fileSizeLimit, asUser});
}

#ifndef _WIN32
// True when user (as user and group, with no other groups) may access path with
// mode (as access(2) takes it: R_OK, X_OK...), every directory on its way
// included. Needs root.
bool userCanAccess(const std::filesystem::path& path, unsigned user, int mode);

// A copy of program that user can run, for a test that runs it as that user
// while the build lies where only its owner may enter (a clone under /root).
// The copy lies in a directory of its own under the temporary directory,
// readable and executable by all, and stays for the rest of the test program.
// Nothing when no such copy can be made; why then says why.
std::optional<std::string> programForUser(const std::string& program, unsigned user,
                                          std::string& why);
#endif

} // namespace rivure::test
