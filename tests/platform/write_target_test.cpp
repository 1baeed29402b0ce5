// What every kind of target becomes when we write it, through the function the
// editor's Write uses and through pgdlist -o: what exists afterwards, and what
// the user was told.

#include "platform/whole_file.h"
#include "tests/support/file_system.h"
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#include <unistd.h>

namespace rivure {
namespace {

namespace fs = std::filesystem;

// The number serves as user id and as group id, both for the writer that gives up root and for the
// files handed over with chown. The calls take plain numbers, so no account of that name has to
// exist.
constexpr unsigned Nobody = 65534;
const std::string OldBytes = "the old content\r\n";

// Asks for the effective user, since that is the one the system's permission checks go by. The
// answer decides whether a writer must change user and which targets can be made at all.
bool isRoot() {
    return ::geteuid() == 0;
}

// What the user was told.
struct Told {
    bool succeeded = false;
    std::string message; // the one line of the error, without program name
};

// A row of plain function pointers, so the same target cases run against either way of writing.
// The bytes come from a function and not from a stored string, so that the generated game behind
// pgdlistBytes is built at its first use and not while the program's constants are set up.
struct Writer {
    const char* name;
    // Writes target, as the user asUser when given; returns what was told.
    Told (*write)(const std::string& target, std::optional<unsigned> asUser);
    const std::string& (*bytes)(); // what a written target holds
    // Why the writer cannot run as user on this machine; empty when it can.
    std::string (*cannotRunAs)(unsigned user);
};

void PrintTo(const Writer& writer, std::ostream* out) {
    *out << writer.name;
}

// The editor's Write: the function, called in a child process so that it can
// run as another user.
const std::string& editorBytes() {
    // The spaces and CRLF line ends are there to be kept: the checks compare byte for byte, so a
    // writer that trimmed or translated lines would fail.
    static const std::string bytes = "Norway\r\n  Infantry \r\nEND\r\n";
    return bytes;
}

// The child does the write and sends its result through a pipe: one digit for success, then the
// error text. A refusal arrives as "0cannot write ..." and becomes {false, "cannot write ..."}.
// The child leaves through _exit on each path, so neither the test framework's exit handlers nor
// output buffered before the fork run a second time.
Told editorWrite(const std::string& target, std::optional<unsigned> asUser) {
    int channel[2];
    if (::pipe(channel) != 0)
        return {false, "no pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. The supplementary groups are cleared because root's would otherwise still open
        // files to the writer. A failure ends the child before it has touched the target.
        if (asUser &&
            (::setgroups(0, nullptr) != 0 || ::setgid(*asUser) != 0 || ::setuid(*asUser) != 0))
            ::_exit(2);
        std::string error;
        const bool written = writeFileWhole(target, editorBytes(), error);
        const std::string report = (written ? "1" : "0") + error;
        const bool sent = ::write(channel[1], report.data(), report.size()) ==
                          static_cast<ssize_t>(report.size());
        ::_exit(sent ? 0 : 3);
    }
    ::close(channel[1]);
    // Reading ends when no write end of the pipe is open, which is why the parent has closed its
    // own before this loop. The child is waited for only afterwards; the other way round, a report
    // larger than the pipe holds would leave both processes waiting.
    std::string report;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A finished write reports at least its digit, so nothing at all means that the child ended
    // earlier, for example because it could not change user.
    if (report.empty())
        return {false, "the writer did not report"};
    return {report[0] == '1', report.substr(1)};
}

// pgdlist -o, run on a generated game.
struct ListingGame {
    // What -o must write is taken from the same program's standard output on the same game. The
    // comparison therefore shows that the two ways of output agree, not that the listing itself is
    // right.
    ListingGame() {
        const demo::DemoGame demoGame = demo::makeDemoGame();
        demo::writeInstallation(dir.path(), demo::executableBytes(demoGame.raw()),
                                demo::equipmentBytes(demoGame.equipment));
        listing = test::runProgram(PGDLIST_PATH, {"--game", dir.path().string()}).out;
    }
    test::TempDir dir;
    std::string listing;
};

// Built at the first call and shared by the tests after it, so its directory has to last until the
// program ends. Forked children leave through _exit and so do not run its destructor.
const ListingGame& listingGame() {
    static const ListingGame game;
    return game;
}

const std::string& pgdlistBytes() {
    return listingGame().listing;
}

std::string editorCannotRunAs(unsigned) {
    return "";
}

// pgdlist as another user: a copy where that user can reach it when the build
// lies where only its owner can, and the game readable to that user.
std::string pgdlistCannotRunAs(unsigned user) {
    // An empty answer means that the writer can run, so the reason must have been filled in
    // whenever programForUser gives no program.
    std::string why;
    if (!test::programForUser(PGDLIST_PATH, user, why))
        return why;
    const fs::path& game = listingGame().dir.path();
    // Both rights are needed on a directory: execute to reach the files in it, read to list them.
    if (!test::userCanAccess(game, user, R_OK | X_OK))
        return "user " + std::to_string(user) + " cannot read the generated game in " +
               game.string();
    return "";
}

// Turns the outcome of a separate process into the same Told that editorWrite gives, so one check
// serves both writers.
Told pgdlistWrite(const std::string& target, std::optional<unsigned> asUser) {
    std::string why;
    const std::optional<std::string> program =
        asUser ? test::programForUser(PGDLIST_PATH, *asUser, why) : PGDLIST_PATH;
    if (!program)
        return {false, why};
    const test::Outcome outcome =
        test::runProgram(*program, {"--game", listingGame().dir.path().string(), "-o", target},
                         std::nullopt, std::nullopt, asUser);
    // Success needs silence as well as status 0. A run that writes the file but prints "pgdlist:
    // x" with a line end counts as failed, with the message "x (exit status 0, not 3)".
    if (outcome.status == 0 && outcome.err.empty())
        return {true, ""};
    std::string message = outcome.err;
    // Cuts the nine characters of the prefix and the final line end, ten in all: "pgdlist: no
    // room" with its line end has 17 characters, and the 7 from position 9 are "no room". Output
    // of another form is kept whole, so that it fails the comparison and can be seen in the
    // report.
    if (message.rfind("pgdlist: ", 0) == 0 && !message.empty() && message.back() == '\n')
        message = message.substr(9, message.size() - 10);
    // A wrong status goes into the text, so the checks, which compare only the message, notice it
    // too.
    if (outcome.status != 3)
        message += " (exit status " + std::to_string(outcome.status) + ", not 3)";
    return {false, message};
}

const Writer Writers[] = {{"EditorWrite", editorWrite, editorBytes, editorCannotRunAs},
                          {"PgdlistOutput", pgdlistWrite, pgdlistBytes, pgdlistCannotRunAs}};

// One target: how it is made and what must hold afterwards.
struct Place {
    // Two directories, so that a link and the file behind it can lie apart and a stray file beside
    // either one shows up.
    test::TempDir dir;
    test::TempDir elsewhere;
};

// make and check run in the test's own process, and only the write between them may run as another
// user. check can therefore read a target that the writer could not.
struct TargetCase {
    const char* name;
    bool asOrdinaryUser; // when root, the writer runs as the user nobody
    // Makes the target in place; returns the path to write, or nothing when
    // this machine cannot have the target (skipped with the reason).
    std::function<std::optional<std::string>(Place&, std::string& skip)> make;
    std::function<void(Place&, const std::string& target, const Told&, const std::string& bytes)>
        check;
};

void PrintTo(const TargetCase& target, std::ostream* out) {
    *out << target.name;
}

// Looks at the name itself and does not follow a link, so a link put in place of a device or a
// pipe would be noticed. If the call fails, the failure is recorded and the caller gets a zeroed
// structure.
struct stat lstatOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

void expectWritten(const Told& told) {
    EXPECT_TRUE(told.succeeded) << told.message;
    EXPECT_EQ(told.message, "");
}

// The whole line is compared, so a changed wording in the writer needs the same change in the
// cases below.
void expectRefused(const Told& told, const std::string& message) {
    EXPECT_FALSE(told.succeeded);
    EXPECT_EQ(told.message, message);
}

std::string cannotWrite(const std::string& target, const std::string& reason) {
    return "cannot write " + target + ": " + reason;
}

// Takes the reason from the system's own text, so the cases do not depend on its wording. With
// EISDIR on Linux the line ends in ": Is a directory".
std::string cannotWrite(const std::string& target, int errorNumber) {
    return cannotWrite(target, std::strerror(errorNumber));
}

std::optional<std::string> characterDevice(const char* path, std::string& skip) {
    struct stat info {};
    // Not every system has /dev/full, and a restricted environment may have an ordinary file under
    // such a name, which the test must not write to.
    if (::stat(path, &info) != 0 || !S_ISCHR(info.st_mode)) {
        skip = std::string(path) + " is missing or not a character device on this machine";
        return std::nullopt;
    }
    return path;
}

#ifdef __linux__
// The system's form of an access control list (version 2, then entries of
// tag, permissions and id): the owner rw, the user nobody rw, the group r,
// the mask rw, others r.
std::string accessControlList() {
    std::string acl;
    // Appends the lowest byte first, whatever the machine's own byte order: put(2, 4) gives 02 00
    // 00 00.
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    // The system expects the entries in this order, and a list that names a user must have a mask.
    // Only the second entry names one; the others carry the id that means none. With 4 bytes of
    // version and five entries of 8 bytes the list is 44 bytes long.
    const std::uint32_t entries[][3] = {{0x01, 6, 0xFFFFFFFF},
                                        {0x02, 6, Nobody},
                                        {0x04, 4, 0xFFFFFFFF},
                                        {0x10, 6, 0xFFFFFFFF},
                                        {0x20, 4, 0xFFFFFFFF}};
    for (const auto& entry : entries) {
        put(entry[0], 2);
        put(entry[1], 2);
        put(entry[2], 4);
    }
    return acl;
}
#endif

// Where a check compares the directory's entries with an exact set, a temporary file left behind
// fails it, even if the target itself is right.
const TargetCase TargetCases[] = {
    {"Missing", false, [](Place& place, std::string&) { return (place.dir / "drav.txt").string(); },
     [](Place& place, const std::string& target, const Told& told, const std::string& bytes) {
         expectWritten(told);
         EXPECT_EQ(demo::readBytes(target), bytes);
         EXPECT_EQ(test::entriesOf(place.dir.path()), std::set<std::string>{"drav.txt"});
     }},
    {"RegularFile", false,
     [](Place& place, std::string&) {
         demo::writeBytes(place.dir / "drav.txt", OldBytes);
         ::chmod((place.dir / "drav.txt").c_str(), 0640);
         return (place.dir / "drav.txt").string();
     },
     [](Place& place, const std::string& target, const Told& told, const std::string& bytes) {
         expectWritten(told);
         EXPECT_EQ(demo::readBytes(target), bytes);
         // The mask takes in the set-id and sticky bits as well as the nine permission bits. 0640
         // is not what a new file gets under the common umask of 022, so a replacement with
         // default permissions would show.
         EXPECT_EQ(lstatOf(target).st_mode & 07777, 0640u) << "the permissions were not kept";
         EXPECT_EQ(test::entriesOf(place.dir.path()), std::set<std::string>{"drav.txt"});
     }},
    {"ReadOnlyFile", true,
     [](Place& place, std::string&) {
         const fs::path target = place.dir / "drav.txt";
         demo::writeBytes(target, OldBytes);
         ::chmod(target.c_str(), 0444);
         // Run by root, the file is handed to the user who will write it. Otherwise the refusal
         // could come from the foreign owner and not from the missing write permission.
         if (isRoot() && ::chown(target.c_str(), Nobody, Nobody) != 0)
             return std::optional<std::string>();
         return std::optional(target.string());
     },
     [](Place& place, const std::string& target, const Told& told, const std::string&) {
         // The writer may create and rename files in this directory, so a rename over the target
         // would succeed despite mode 0444. The refusal has to come from looking at the file's own
         // permissions.
         expectRefused(told, cannotWrite(target, "Permission denied"));
         EXPECT_EQ(demo::readBytes(target), OldBytes);
         EXPECT_EQ(lstatOf(target).st_mode & 07777, 0444u);
         EXPECT_EQ(test::entriesOf(place.dir.path()), std::set<std::string>{"drav.txt"});
     }},
    {"SymbolicLink", false,
     [](Place& place, std::string&) {
         demo::writeBytes(place.elsewhere / "real.txt", OldBytes);
         fs::create_symlink(place.elsewhere / "real.txt", place.dir / "drav.txt");
         return (place.dir / "drav.txt").string();
     },
     [](Place& place, const std::string& target, const Told& told, const std::string& bytes) {
         expectWritten(told);
         EXPECT_TRUE(fs::is_symlink(target)) << "the link was replaced";
         EXPECT_EQ(demo::readBytes(place.elsewhere / "real.txt"), bytes);
         EXPECT_EQ(test::entriesOf(place.dir.path()), std::set<std::string>{"drav.txt"});
         EXPECT_EQ(test::entriesOf(place.elsewhere.path()), std::set<std::string>{"real.txt"});
     }},
    {"SymbolicLinkChain", false,
     [](Place& place, std::string&) {
         // Absolute and relative links, one through a linked directory.
         fs::create_directory(place.elsewhere / "deep");
         demo::writeBytes(place.elsewhere / "deep" / "real.txt", OldBytes);
         fs::create_directory_symlink(place.elsewhere / "deep", place.dir / "linked-dir");
         fs::create_symlink("real.txt", place.elsewhere / "deep" / "second");
         fs::create_symlink("linked-dir/second", place.dir / "first");
         // The way is drav.txt, then first, then linked-dir/second, then real.txt. The relative
         // steps count from the directory that holds the link: "real.txt" means the one in deep.
         // Resolved against the wrong directory, the write would end up in a new file elsewhere.
         fs::create_symlink(place.dir / "first", place.dir / "drav.txt");
         return (place.dir / "drav.txt").string();
     },
     [](Place& place, const std::string& target, const Told& told, const std::string& bytes) {
         expectWritten(told);
         EXPECT_TRUE(fs::is_symlink(target));
         EXPECT_TRUE(fs::is_symlink(place.dir / "first"));
         EXPECT_TRUE(fs::is_symlink(place.elsewhere / "deep" / "second"));
         EXPECT_EQ(demo::readBytes(place.elsewhere / "deep" / "real.txt"), bytes);
         EXPECT_EQ(test::entriesOf(place.elsewhere / "deep"),
                   (std::set<std::string>{"real.txt", "second"}));
     }},
    {"DanglingSymbolicLink", false,
     [](Place& place, std::string&) {
         fs::create_symlink(place.elsewhere / "new.txt", place.dir / "drav.txt");
         return (place.dir / "drav.txt").string();
     },
     [](Place& place, const std::string& target, const Told& told, const std::string& bytes) {
         expectWritten(told);
         EXPECT_TRUE(fs::is_symlink(target));
         // A link to nothing is no error: the file is created where the link points, and the link
         // stays.
         EXPECT_EQ(demo::readBytes(place.elsewhere / "new.txt"), bytes);
         EXPECT_EQ(test::entriesOf(place.elsewhere.path()), std::set<std::string>{"new.txt"});
     }},
    {"SymbolicLinkLoop", false,
     [](Place& place, std::string&) {
         fs::create_symlink(place.dir / "other", place.dir / "drav.txt");
         // Neither name ever leads to a file, so resolving them must end with the system's ELOOP
         // and not run on.
         fs::create_symlink(place.dir / "drav.txt", place.dir / "other");
         return (place.dir / "drav.txt").string();
     },
     [](Place& place, const std::string& target, const Told& told, const std::string&) {
         expectRefused(told, cannotWrite(target, ELOOP));
         EXPECT_EQ(test::entriesOf(place.dir.path()), (std::set<std::string>{"drav.txt", "other"}));
     }},
    {"HardLinkedFile", false,
     [](Place& place, std::string&) {
         demo::writeBytes(place.elsewhere / "other-name.txt", OldBytes);
         // A hard link cannot cross file systems, and this call throws if asked to. Both temporary
         // directories must therefore lie on the same one.
         fs::create_hard_link(place.elsewhere / "other-name.txt", place.dir / "drav.txt");
         return (place.dir / "drav.txt").string();
     },
     [](Place& place, const std::string& target, const Told& told, const std::string&) {
         expectRefused(told, cannotWrite(target, "it has 2 hard links, and replacing it would "
                                                 "leave the others with the old content"));
         EXPECT_EQ(demo::readBytes(target), OldBytes);
         // Equal contents would also hold for two separate copies; the same inode shows that both
         // names still belong to one file.
         EXPECT_EQ(lstatOf(target).st_ino, lstatOf(place.elsewhere / "other-name.txt").st_ino);
         EXPECT_EQ(test::entriesOf(place.dir.path()), std::set<std::string>{"drav.txt"});
     }},
    {"PipeWithoutReader", false,
     [](Place& place, std::string&) {
         ::mkfifo((place.dir / "drav.txt").c_str(), 0666);
         return (place.dir / "drav.txt").string();
     },
     [](Place& place, const std::string& target, const Told& told, const std::string&) {
         // An ordinary open for writing waits until someone reads the pipe. A writer that opened
         // it that way would hang the test instead of failing it.
         expectRefused(told, cannotWrite(target, "it is a pipe that no program reads"));
         EXPECT_TRUE(S_ISFIFO(lstatOf(target).st_mode));
         EXPECT_EQ(test::entriesOf(place.dir.path()), std::set<std::string>{"drav.txt"});
     }},
    {"DevNull", false, [](Place&, std::string& skip) { return characterDevice("/dev/null", skip); },
     [](Place&, const std::string& target, const Told& told, const std::string&) {
         // Nothing can be read back from this device, so success and its type are all there is to
         // check. The type matters when root runs the tests: a rename over the name would replace
         // the device for the whole machine.
         expectWritten(told);
         EXPECT_TRUE(S_ISCHR(lstatOf(target).st_mode)) << "the device was replaced";
     }},
    {"DevFull", false, [](Place&, std::string& skip) { return characterDevice("/dev/full", skip); },
     [](Place&, const std::string& target, const Told& told, const std::string&) {
         // The device opens normally and fails each write for lack of space, so this case reaches
         // the error of the write itself, not one from opening.
         expectRefused(told, cannotWrite(target, ENOSPC));
         EXPECT_TRUE(S_ISCHR(lstatOf(target).st_mode)) << "the device was replaced";
     }},
    {"Directory", false,
     [](Place& place, std::string&) {
         fs::create_directory(place.dir / "drav.txt");
         return (place.dir / "drav.txt").string();
     },
     [](Place& place, const std::string& target, const Told& told, const std::string&) {
         expectRefused(told, cannotWrite(target, EISDIR));
         EXPECT_TRUE(fs::is_directory(target));
         EXPECT_EQ(test::entriesOf(place.dir.path()), std::set<std::string>{"drav.txt"});
     }},
    {"Socket", false,
     [](Place& place, std::string& skip) -> std::optional<std::string> {
         const std::string path = (place.dir / "drav.txt").string();
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // The path needs room for its final zero too, hence >=. On Linux the field has 108 bytes,
         // so a path of 107 characters still fits.
         if (path.size() >= sizeof address.sun_path) {
             skip = "the temporary directory's path is too long for a socket";
             return std::nullopt;
         }
         std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
         // It is bind that creates the name in the directory. The name stays after the descriptor
         // is closed, which leaves a socket that no program serves.
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         const bool bound =
             ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         ::close(fd);
         if (!bound)
             skip = std::string("cannot make a socket: ") + std::strerror(errno);
         return bound ? std::optional(path) : std::nullopt;
     },
     [](Place&, const std::string& target, const Told& told, const std::string&) {
         expectRefused(told, cannotWrite(target, "it is a socket, not a file"));
         EXPECT_TRUE(S_ISSOCK(lstatOf(target).st_mode));
     }},
#ifdef __linux__
    // An access control list that gives the user nobody write access too.
    {"FileWithAnAccessControlList", false,
     [](Place& place, std::string& skip) -> std::optional<std::string> {
         const fs::path target = place.dir / "drav.txt";
         demo::writeBytes(target, OldBytes);
         const std::string acl = accessControlList();
         // File systems without access control lists refuse this call, and the case is then
         // skipped with the system's reason.
         if (::setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) !=
             0) {
             skip = std::string("no access control lists here: ") + std::strerror(errno);
             return std::nullopt;
         }
         return target.string();
     },
     [](Place& place, const std::string& target, const Told& told, const std::string& bytes) {
         expectWritten(told);
         EXPECT_EQ(demo::readBytes(target), bytes);
         char kept[256];
         const ssize_t size =
             ::getxattr(target.c_str(), "system.posix_acl_access", kept, sizeof kept);
         // A failed read gives -1, which would be a huge length once converted. It is turned into
         // an empty string instead, so the comparison fails in the ordinary way.
         EXPECT_EQ(size > 0 ? std::string(kept, static_cast<std::size_t>(size)) : std::string(),
                   accessControlList())
             << "the access control list was not kept";
         EXPECT_EQ(test::entriesOf(place.dir.path()), std::set<std::string>{"drav.txt"});
     }},
#endif
    // Root writes another user's file: it stays theirs, with its mode.
    {"OtherOwnersFileWrittenByRoot", false,
     [](Place& place, std::string& skip) -> std::optional<std::string> {
         if (!isRoot()) {
             skip = "only root can write a file of another user";
             return std::nullopt;
         }
         const fs::path target = place.dir / "drav.txt";
         demo::writeBytes(target, OldBytes);
         // The mode comes after the owner because a change of owner may clear the set-id bits. The
         // set-group-id bit in 02640 is there to show that the writer keeps more than the nine
         // permission bits.
         if (::chown(target.c_str(), Nobody, Nobody) != 0 || ::chmod(target.c_str(), 02640) != 0)
             return std::nullopt;
         return target.string();
     },
     [](Place& place, const std::string& target, const Told& told, const std::string& bytes) {
         expectWritten(told);
         EXPECT_EQ(demo::readBytes(target), bytes);
         const struct stat info = lstatOf(target);
         EXPECT_EQ(info.st_uid, Nobody);
         EXPECT_EQ(info.st_gid, Nobody);
         EXPECT_EQ(info.st_mode & 07777, 02640u);
         EXPECT_EQ(test::entriesOf(place.dir.path()), std::set<std::string>{"drav.txt"});
     }},
    // An ordinary user may write into another user's file, but replacing it
    // would make it theirs.
    {"OtherOwnersWritableFile", true,
     [](Place& place, std::string& skip) -> std::optional<std::string> {
         if (!isRoot()) {
             skip = "needs root, to make a file of another user";
             return std::nullopt;
         }
         const fs::path target = place.dir / "drav.txt";
         demo::writeBytes(target, OldBytes);
         ::chmod(target.c_str(), 0666);
         // The file stays with root, which made it, while mode 0666 and the open directory allow
         // both writing into it and renaming over it. Ownership is thus the only ground left for a
         // refusal.
         return target.string();
     },
     [](Place& place, const std::string& target, const Told& told, const std::string&) {
         expectRefused(told, cannotWrite(target, "it belongs to another user, and replacing it "
                                                 "would make it yours"));
         EXPECT_EQ(demo::readBytes(target), OldBytes);
         EXPECT_EQ(lstatOf(target).st_uid, 0u);
         EXPECT_EQ(test::entriesOf(place.dir.path()), std::set<std::string>{"drav.txt"});
     }},
};

class WriteTarget : public ::testing::TestWithParam<std::tuple<TargetCase, Writer>> {};

TEST_P(WriteTarget, GetsTheBytesOrIsRefusedAndKeptAsItWas) {
    const auto& [target, writer] = GetParam();
    Place place;
    std::optional<unsigned> asUser;
    // Only root can change user; started by anyone else, the writer simply runs as that user. The
    // directory is opened to everyone so that a refusal comes from the target and not from its
    // surroundings.
    if (target.asOrdinaryUser && isRoot()) {
        asUser = Nobody;
        ::chmod(place.dir.path().c_str(), 0777);
    }
    std::string skip;
    const std::optional<std::string> path = target.make(place, skip);
    if (!path)
        GTEST_SKIP() << skip;
    // Asked only when the writer changes user. The variable is used again for the answer, and an
    // empty one lets the test go on.
    if (asUser && !(skip = writer.cannotRunAs(*asUser)).empty())
        GTEST_SKIP() << skip;
    const std::string& bytes = writer.bytes();
    // With nothing expected, a target that was merely emptied would pass. A pgdlist run that
    // produced no listing also stops here.
    ASSERT_FALSE(bytes.empty());
    const Told told = writer.write(*path, asUser);
    target.check(place, *path, told, bytes);
}

INSTANTIATE_TEST_SUITE_P(Targets, WriteTarget,
                         ::testing::Combine(::testing::ValuesIn(TargetCases),
                                            ::testing::ValuesIn(Writers)),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ, which the names in both tables have to respect. The result
                             // reads like DevFull_EditorWrite.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// A pipe with a reader gets the bytes and stays a pipe.
TEST(WriteTargetPipe, AReaderGetsEveryByte) {
    for (const Writer& writer : Writers) {
        SCOPED_TRACE(writer.name);
        test::TempDir dir;
        const fs::path fifo = dir / "drav.txt";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
        // The reader has to be there before the writer starts. Without O_NONBLOCK this open would
        // itself wait for a writer, and the test would never get as far as starting one.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        const std::string& bytes = writer.bytes();
        // The writer is waited for before anything is read, so all its bytes must fit into the
        // pipe at once. If they did not, the writer would block and the test with it.
        ASSERT_LT(bytes.size(), 60000u) << "more than a pipe holds without a reader reading";
        expectWritten(writer.write(fifo.string(), std::nullopt));
        std::string got;
        char buffer[4096];
        // The writer has ended by now, so read returns 0 once the pipe is empty, and that ends the
        // loop.
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
            got.append(buffer, static_cast<std::size_t>(n));
        ::close(reader);
        EXPECT_EQ(got, bytes);
        EXPECT_TRUE(S_ISFIFO(lstatOf(fifo).st_mode));
    }
}

// /dev/stdout and its kin name a file the caller opened: the bytes go where
// that descriptor writes, appended after >>, and the file stays the same file.
TEST(WriteTargetOwnDescriptor, WritesThroughTheDescriptorAsTheShellOpenedIt) {
    test::TempDir dir;
    const fs::path file = dir / "out.txt";
    demo::writeBytes(file, OldBytes);
    const ino_t inode = lstatOf(file).st_ino;
    const pid_t child = ::fork();
    if (child == 0) {
        // Opened as the shell does for >>, then put in place of standard output in the child
        // alone. Leaving through _exit also keeps output that the parent had buffered before the
        // fork from being flushed into this file.
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
        std::string error;
        ::_exit(fd >= 0 && ::dup2(fd, 1) == 1 && writeFileWhole("/dev/stdout", "new", error) ? 0
                                                                                             : 1);
    }
    // Starts at a value that does not count as a normal exit, so a failed wait cannot pass for
    // success.
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(demo::readBytes(file), OldBytes + "new");
    EXPECT_EQ(lstatOf(file).st_ino, inode) << "the file was replaced";

    // As another user than the file's owner, who could not open it by name.
    if (isRoot()) {
        ::chmod(file.c_str(), 0600);
        const pid_t other = ::fork();
        if (other == 0) {
            // The file is opened while the child is still root, and only then is root given up. On
            // Linux, opening /dev/stdout anew checks the file's permissions again and would fail
            // here, so the bytes have to go through the descriptor already open.
            const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
            std::string error;
            const bool dropped = fd >= 0 && ::dup2(fd, 1) == 1 && ::setgroups(0, nullptr) == 0 &&
                                 ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0;
            ::_exit(dropped && writeFileWhole("/dev/stdout", "more", error) ? 0 : 1);
        }
        ::waitpid(other, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(demo::readBytes(file), OldBytes + "newmore");
    }

    // pgdlist -o /dev/stdout > file
    const test::Outcome listed = test::runProgram(
        PGDLIST_PATH, {"--game", listingGame().dir.path().string(), "-o", "/dev/stdout"},
        file.string());
    EXPECT_EQ(listed.status, 0) << listed.err;
    // Equality with the listing alone means that the earlier contents are gone: the file was
    // emptied when it was opened for the program, as > does, and the writer added nothing of its
    // own.
    EXPECT_EQ(demo::readBytes(file), pgdlistBytes());
    EXPECT_EQ(lstatOf(file).st_ino, inode) << "the file was replaced";
    EXPECT_EQ(test::entriesOf(dir.path()), std::set<std::string>{"out.txt"});
}

} // namespace
} // namespace rivure
