#pragma once

#include <string>
#include <vector>

namespace rivure::test {

// A call of the C library to fail in a program under test, by the layer in
// fault_injection.c (see there for what each setting does).
struct Fault {
    std::string calls = "any"; // "write", "fread,read", ... or "any"
    long nth = 0;              // the counted call that fails, from 1; 0: none
    std::string error = "EIO"; // EIO, ENOSPC, EINTR, SHORT or DROP
    std::string path;          // only calls on paths containing this count
    bool repeat = false;       // every counted call from the nth on fails
    std::string run;           // a shell command run at the nth call instead
    std::string log;           // a file that lists the counted calls
};

// The nth call of calls on a path containing path fails with error (and,
// with repeat, every one after it), or runs run in place of failing.
inline Fault failing(std::string calls, long nth, std::string error, std::string path,
                     bool repeat = false, std::string run = {}) {
    Fault fault;
    fault.calls = std::move(calls);
    fault.nth = nth;
    fault.error = std::move(error);
    fault.path = std::move(path);
    fault.repeat = repeat;
    fault.run = std::move(run);
    return fault;
}

// The tools as the layer reaches them: linked with the shared C library (the
// installed tools are static, and no preloaded library reaches those).
#if defined(PGDPATCH_INJECTABLE_PATH) && defined(PGDLIST_INJECTABLE_PATH)
inline constexpr const char* InjectablePgdpatch = PGDPATCH_INJECTABLE_PATH;
inline constexpr const char* InjectablePgdlist = PGDLIST_INJECTABLE_PATH;
#elif defined(PGDPATCH_PATH) && defined(PGDLIST_PATH)
inline constexpr const char* InjectablePgdpatch = PGDPATCH_PATH;
inline constexpr const char* InjectablePgdlist = PGDLIST_PATH;
#endif

// Whether the layer can be loaded here (Linux); reason says why not.
bool faultInjectionAvailable(std::string& reason);

// The environment settings (for RunOptions::environment) that load the layer
// with fault.
std::vector<std::string> faultEnvironment(const Fault& fault);

// The number of calls a log of the layer lists.
long loggedCalls(const std::string& log);

} // namespace rivure::test
