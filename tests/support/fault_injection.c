// A fault-injection layer for the programs under test, loaded with LD_PRELOAD.
// It stands between the program and the C library for the calls that read,
// write, sync, rename, link, remove and open files, and fails the Nth of them
// the way a failing disk or a full one would. Environment:
//
//   RIVURE_FAULT_CALLS  the calls counted: a comma-separated list of names
//                       (open, close, read, write, fsync, rename, link, unlink,
//                       fchmod, fchown, ftruncate, fread; fopen counts as
//                       open, fwrite as write, pread as read, remove as
//                       unlink), or "any"
//   RIVURE_FAULT_NTH    the number of the counted call that fails (from 1);
//                       0 or unset: none fails
//   RIVURE_FAULT_REPEAT "1": that call and every counted call after it fail
//   RIVURE_FAULT_ERROR  EIO (the default), ENOSPC, EINTR, SHORT (a write or
//                       read that does half its bytes and reports it), DROP (a
//                       write or sync that reports success and does nothing)
//   RIVURE_FAULT_PATH   only calls on a path (or a descriptor of a path)
//                       containing this text are counted
//   RIVURE_FAULT_RUN    a shell command run in place of failing the chosen
//                       call, which then goes on as asked (another program
//                       acting at that moment)
//   RIVURE_FAULT_LOG    a file that gets one line per counted call: its number,
//                       its name and its path, and "FAILED" on the one failed
//
// Writes to standard error are never counted: the messages must reach the
// user for a test to judge them.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum { Pass, Fail, Ran };

static long counted;
static int busy; // inside our own work: nothing is counted

static const char* setting(const char* name) {
    const char* value = getenv(name);
    return value != NULL && value[0] != '\0' ? value : NULL;
}

static int listed(const char* call) {
    const char* calls = setting("RIVURE_FAULT_CALLS");
    if (calls == NULL)
        return 0;
    if (strcmp(calls, "any") == 0)
        return 1;
    const size_t length = strlen(call);
    for (const char* at = calls; (at = strstr(at, call)) != NULL; at += length)
        if ((at == calls || at[-1] == ',') && (at[length] == '\0' || at[length] == ','))
            return 1;
    return 0;
}

static void describe(int descriptor, char* into, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    const ssize_t length = readlink(link, into, size - 1);
    into[length > 0 ? (size_t)length : 0] = '\0';
}

static void logCall(const char* call, const char* path, int failed) {
    const char* log = setting("RIVURE_FAULT_LOG");
    if (log == NULL)
        return;
    static ssize_t (*realWrite)(int, const void*, size_t);
    static int (*realOpen)(const char*, int, ...);
    static int (*realClose)(int);
    if (realWrite == NULL) {
        *(void**)&realWrite = dlsym(RTLD_NEXT, "write");
        *(void**)&realOpen = dlsym(RTLD_NEXT, "open");
        *(void**)&realClose = dlsym(RTLD_NEXT, "close");
    }
    const int descriptor = realOpen(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return;
    char line[4200];
    const int length =
        snprintf(line, sizeof line, "%ld %s %s%s\n", counted, call, path, failed ? " FAILED" : "");
    if (length > 0)
        (void)!realWrite(descriptor, line,
                         (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
    realClose(descriptor);
}

// Whether this call, on path (or descriptor when path is NULL), is the one to
// fail; it is counted when it matches the settings.
static int decide(const char* call, const char* path, int descriptor) {
    if (busy || !listed(call))
        return Pass;
    busy = 1;
    char described[4096];
    if (path == NULL) {
        describe(descriptor, described, sizeof described);
        path = described;
    }
    const char* only = setting("RIVURE_FAULT_PATH");
    if (only != NULL && strstr(path, only) == NULL) {
        busy = 0;
        return Pass;
    }
    ++counted;
    const char* nthText = setting("RIVURE_FAULT_NTH");
    const long nth = nthText != NULL ? atol(nthText) : 0;
    const char* repeat = setting("RIVURE_FAULT_REPEAT");
    const int chosen =
        nth > 0 && (counted == nth || (repeat != NULL && repeat[0] == '1' && counted > nth));
    const char* command = setting("RIVURE_FAULT_RUN");
    int decision = chosen ? Fail : Pass;
    if (chosen && command != NULL) {
        if (counted == nth) {
            // The command is another program: the layer stays out of it.
            char* preload = getenv("LD_PRELOAD");
            char* kept = preload != NULL ? strdup(preload) : NULL;
            unsetenv("LD_PRELOAD");
            (void)!system(command);
            if (kept != NULL) {
                setenv("LD_PRELOAD", kept, 1);
                free(kept);
            }
        }
        decision = Ran;
    }
    logCall(call, path, decision == Fail);
    busy = 0;
    return decision;
}

static int mode(void) {
    const char* error = setting("RIVURE_FAULT_ERROR");
    if (error == NULL || strcmp(error, "EIO") == 0)
        return EIO;
    if (strcmp(error, "ENOSPC") == 0)
        return ENOSPC;
    if (strcmp(error, "EINTR") == 0)
        return EINTR;
    if (strcmp(error, "SHORT") == 0)
        return -1;
    if (strcmp(error, "DROP") == 0)
        return -2;
    return EIO;
}

// The C library's own function of that name, found once.
#define REAL(name)                                                                                 \
    static __typeof__(&name) real_##name;                                                          \
    if (real_##name == NULL)                                                                       \
    *(void**)&real_##name = dlsym(RTLD_NEXT, #name)

// ---- Calls on paths --------------------------------------------------------

static int openWith(const char* symbol, const char* path, int flags, mode_t permissions) {
    typedef int (*Open)(const char*, int, ...);
    static Open real[4];
    static const char* const names[4] = {"open", "open64", "__open_2", "__open64_2"};
    int which = 0;
    while (which < 3 && strcmp(names[which], symbol) != 0)
        ++which;
    if (real[which] == NULL)
        *(void**)&real[which] = dlsym(RTLD_NEXT, symbol);
    if (decide("open", path, -1) == Fail) {
        errno = mode() > 0 ? mode() : EIO;
        return -1;
    }
    return real[which](path, flags, permissions);
}

static mode_t permissionsOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
               ? (mode_t)va_arg(arguments, int)
               : 0;
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t permissions = permissionsOf(flags, arguments);
    va_end(arguments);
    return openWith("open", path, flags, permissions);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t permissions = permissionsOf(flags, arguments);
    va_end(arguments);
    return openWith("open64", path, flags, permissions);
}

int __open_2(const char* path, int flags) {
    return openWith("__open_2", path, flags, 0);
}

int __open64_2(const char* path, int flags) {
    return openWith("__open64_2", path, flags, 0);
}

static FILE* fopenWith(const char* symbol, const char* path, const char* how) {
    typedef FILE* (*Fopen)(const char*, const char*);
    static Fopen real[2];
    const int which = strcmp(symbol, "fopen") == 0 ? 0 : 1;
    if (real[which] == NULL)
        *(void**)&real[which] = dlsym(RTLD_NEXT, symbol);
    if (decide("open", path, -1) == Fail) {
        errno = mode() > 0 ? mode() : EIO;
        return NULL;
    }
    return real[which](path, how);
}

FILE* fopen(const char* path, const char* how) {
    return fopenWith("fopen", path, how);
}

FILE* fopen64(const char* path, const char* how) {
    return fopenWith("fopen64", path, how);
}

int rename(const char* from, const char* to) {
    REAL(rename);
    if (decide("rename", to, -1) == Fail) {
        errno = mode() > 0 ? mode() : EIO;
        return -1;
    }
    return real_rename(from, to);
}

int link(const char* from, const char* to) {
    REAL(link);
    if (decide("link", to, -1) == Fail) {
        errno = mode() > 0 ? mode() : EIO;
        return -1;
    }
    return real_link(from, to);
}

int unlink(const char* path) {
    REAL(unlink);
    if (decide("unlink", path, -1) == Fail) {
        errno = mode() > 0 ? mode() : EIO;
        return -1;
    }
    return real_unlink(path);
}

int remove(const char* path) {
    REAL(remove);
    if (decide("unlink", path, -1) == Fail) {
        errno = mode() > 0 ? mode() : EIO;
        return -1;
    }
    return real_remove(path);
}

// ---- Calls on descriptors ---------------------------------------------------

static int counts(int descriptor) {
    return descriptor != 2; // standard error always reaches the user
}

ssize_t write(int descriptor, const void* bytes, size_t size) {
    REAL(write);
    if (counts(descriptor) && decide("write", NULL, descriptor) == Fail) {
        const int how = mode();
        if (how == -1 && size > 1)
            return real_write(descriptor, bytes, size / 2);
        if (how == -2)
            return (ssize_t)size;
        errno = how > 0 ? how : EIO;
        return -1;
    }
    return real_write(descriptor, bytes, size);
}

ssize_t read(int descriptor, void* into, size_t size) {
    REAL(read);
    if (decide("read", NULL, descriptor) == Fail) {
        const int how = mode();
        if (how == -1 && size > 1)
            return real_read(descriptor, into, size / 2);
        errno = how > 0 ? how : EIO;
        return -1;
    }
    return real_read(descriptor, into, size);
}

ssize_t __read_chk(int descriptor, void* into, size_t size, size_t room) {
    (void)room;
    return read(descriptor, into, size);
}

ssize_t pread(int descriptor, void* into, size_t size, off_t offset) {
    REAL(pread);
    if (decide("read", NULL, descriptor) == Fail) {
        const int how = mode();
        if (how == -1 && size > 1)
            return real_pread(descriptor, into, size / 2, offset);
        errno = how > 0 ? how : EIO;
        return -1;
    }
    return real_pread(descriptor, into, size, offset);
}

ssize_t pread64(int descriptor, void* into, size_t size, off64_t offset) {
    return pread(descriptor, into, size, (off_t)offset);
}

ssize_t __pread_chk(int descriptor, void* into, size_t size, off_t offset, size_t room) {
    (void)room;
    return pread(descriptor, into, size, offset);
}

ssize_t __pread64_chk(int descriptor, void* into, size_t size, off64_t offset, size_t room) {
    (void)room;
    return pread(descriptor, into, size, (off_t)offset);
}

size_t fread(void* into, size_t size, size_t count, FILE* file) {
    REAL(fread);
    if (decide("fread", NULL, fileno(file)) == Fail) {
        const int how = mode();
        if (how == -1 && count > 1)
            return real_fread(into, size, count / 2, file);
        // As the C library marks a stream whose read failed.
        file->_flags |= _IO_ERR_SEEN;
        errno = how > 0 ? how : EIO;
        return 0;
    }
    return real_fread(into, size, count, file);
}

size_t __fread_chk(void* into, size_t room, size_t size, size_t count, FILE* file) {
    (void)room;
    return fread(into, size, count, file);
}

size_t fwrite(const void* bytes, size_t size, size_t count, FILE* file) {
    REAL(fwrite);
    if (counts(fileno(file)) && decide("write", NULL, fileno(file)) == Fail) {
        const int how = mode();
        if (how == -2)
            return count;
        if (how == -1 && count > 1)
            return real_fwrite(bytes, size, count / 2, file);
        file->_flags |= _IO_ERR_SEEN;
        errno = how > 0 ? how : EIO;
        return 0;
    }
    return real_fwrite(bytes, size, count, file);
}

int fsync(int descriptor) {
    REAL(fsync);
    if (decide("fsync", NULL, descriptor) == Fail) {
        if (mode() == -2)
            return 0;
        errno = mode() > 0 ? mode() : EIO;
        return -1;
    }
    return real_fsync(descriptor);
}

int close(int descriptor) {
    REAL(close);
    if (counts(descriptor) && decide("close", NULL, descriptor) == Fail) {
        // As Linux does: the descriptor is gone whatever close reports.
        real_close(descriptor);
        errno = mode() > 0 ? mode() : EIO;
        return -1;
    }
    return real_close(descriptor);
}

int fchmod(int descriptor, mode_t permissions) {
    REAL(fchmod);
    if (decide("fchmod", NULL, descriptor) == Fail) {
        errno = mode() > 0 ? mode() : EIO;
        return -1;
    }
    return real_fchmod(descriptor, permissions);
}

int fchown(int descriptor, uid_t owner, gid_t group) {
    REAL(fchown);
    if (decide("fchown", NULL, descriptor) == Fail) {
        errno = mode() > 0 ? mode() : EIO;
        return -1;
    }
    return real_fchown(descriptor, owner, group);
}

int ftruncate(int descriptor, off_t size) {
    REAL(ftruncate);
    if (decide("ftruncate", NULL, descriptor) == Fail) {
        errno = mode() > 0 ? mode() : EIO;
        return -1;
    }
    return real_ftruncate(descriptor, size);
}

int ftruncate64(int descriptor, off64_t size) {
    return ftruncate(descriptor, (off_t)size);
}
