// list-floor: the least a listing of a game's purchase list can cost, the
// floor pgdlist is timed against. It knows the format and trusts its input:
// one pread of the bytes where the list is looked for, one read of the whole
// equipment file, the ASCII DRAV text built in one buffer and written in one
// write. Its output is pgdlist's, byte for byte, for a well-formed game.
//
//   list-floor GAME             the listing on standard output
//   list-floor GAME -o FILE     into FILE as a durable whole-file write does it:
//                               a new file beside it, write, fsync, close,
//                               rename, fsync of the directory
//
// Exit status 1 when a call fails or the list is not found.

#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#ifndef RIVURE_VERSION
#error "RIVURE_VERSION: the program's version, as the listing's first line names it"
#endif

enum {
    ScanStart = 700000,
    ScanBytes = 100000,
    // The window and the room of the latest list a marker in it could have.
    WindowBytes = 100000 - 1 + 27 + 2 * 619,
    ListValues = 619,
    MarkerGap = 27,
    ImageSize = 25000,
    RecordSize = 50,
    Countries = 14,
    Classes = 12,
    ListEntries = 48,
};

static const char* const CountryNames[Countries] = {
    "Norway",       "United Kingdom", "Italy",      "Poland",  "Germany", "Belgium",  "France",
    "Soviet Union", "United States",  "Yugoslavia", "Rumania", "Hungary", "Bulgaria", "Greece"};
static const char* const ClassNames[Classes] = {
    "Infantry",    "Tank",          "Recon",   "Anti-Tank",       "Artillery",    "Anti-Aircraft",
    "Air Defense", "Fortification", "Fighter", "Tactical Bomber", "Level Bomber", "Transport"};

// Page-aligned, as the kernel copies out of the page cache fastest.
static unsigned char window[WindowBytes] __attribute__((aligned(4096)));
static unsigned char image[ImageSize + 1] __attribute__((aligned(4096)));
static char text[64 * 1024] __attribute__((aligned(4096)));

static char* put(char* at, const char* string) {
    const size_t length = strlen(string);
    memcpy(at, string, length);
    return at + length;
}

// The offset into window of the list's first value, or -1.
static long findList(size_t size) {
    static const char marker[] = "December";
    const size_t scanned = size < ScanBytes ? size : ScanBytes;
    for (size_t at = 0; at + sizeof marker <= scanned; ++at) {
        const unsigned char* d = memchr(window + at, 'D', scanned - at);
        if (d == NULL)
            return -1;
        at = (size_t)(d - window);
        if ((at == 0 || window[at - 1] == 0) && at + sizeof marker <= scanned &&
            memcmp(d, marker, sizeof marker) == 0)
            return (long)(at + sizeof marker + MarkerGap);
    }
    return -1;
}

// The unit's number, zero-filled to three digits.
static char* putNumber(char* at, int unit) {
    char digits[8];
    int count = 0;
    for (; unit > 0 || count < 3; unit /= 10)
        digits[count++] = (char)('0' + unit % 10);
    while (count > 0)
        *at++ = digits[--count];
    return at;
}

static char* putName(char* at, int unit) {
    const long start = 2 + (long)RecordSize * unit;
    if (start >= ImageSize)
        return at;
    for (const unsigned char* c = image + start; c < image + ImageSize && *c != 0; ++c) {
        if (*c == '\n')
            *at++ = '\r';
        *at++ = (char)*c;
    }
    return at;
}

static size_t listing(const unsigned char* values) {
    char* at = put(text, "ASCII DRAV file written by RIVUre Version " RIVURE_VERSION);
    int p = 0;
    for (int c = 0; c < Countries; ++c) {
        at = put(at, "\r\n");
        at = put(at, CountryNames[c]);
        at = put(at, "\r\n");
        for (int k = 0; k < Classes; ++k) {
            at = put(at, "  ");
            at = put(at, ClassNames[k]);
            *at++ = ' ';
            int shown = 0;
            int ended = 0;
            for (;;) {
                const short value = (short)(values[2 * p] | values[2 * p + 1] << 8);
                ++p;
                if (value < 0)
                    break;
                if (value < 1)
                    ended = 1;
                if (ended || shown == ListEntries)
                    continue;
                ++shown;
                at = put(at, "\r\n     ");
                at = putNumber(at, value);
                *at++ = ' ';
                at = putName(at, value);
            }
            at = put(at, "\r\n");
        }
    }
    at = put(at, "END\r\n");
    return (size_t)(at - text);
}

static int fail(const char* what) {
    perror(what);
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && strcmp(argv[2], "-o") == 0)) {
        fputs("usage: list-floor GAME [-o FILE]\n", stderr);
        return 2;
    }
    char path[4096];
    snprintf(path, sizeof path, "%s/Exe/Panzer.exe", argv[1]);
    int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return fail(path);
    const ssize_t size = pread(descriptor, window, WindowBytes, ScanStart);
    close(descriptor);
    const long list = size > 0 ? findList((size_t)size) : -1;
    if (list < 0 || list + 2 * ListValues > size)
        return fail("no list");

    snprintf(path, sizeof path, "%s/Dat/Panzequp.eqp", argv[1]);
    descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return fail(path);
    const ssize_t read_ = read(descriptor, image, sizeof image);
    close(descriptor);
    if (read_ < 0 || read_ > ImageSize)
        return fail(path);

    const size_t length = listing(window + list);
    if (argc == 2)
        return write(STDOUT_FILENO, text, length) == (ssize_t)length ? 0 : fail("write");

    // The durable write: a new file beside the target, renamed over it.
    const char* target = argv[3];
    const char* slash = strrchr(target, '/');
    const int directoryLength = slash != NULL ? (int)(slash - target) : 1;
    const char* directory = slash != NULL ? target : ".";
    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%.*s/.list-floor-%d.tmp", directoryLength, directory,
             (int)getpid());
    descriptor = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return fail(temporary);
    if (write(descriptor, text, length) != (ssize_t)length || fsync(descriptor) != 0 ||
        close(descriptor) != 0 || rename(temporary, target) != 0)
        return fail(temporary);
    snprintf(path, sizeof path, "%.*s", directoryLength, directory);
    descriptor = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 || fsync(descriptor) != 0 || close(descriptor) != 0)
        return fail(path);
    return 0;
}
