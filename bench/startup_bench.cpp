// startup-bench: how long programs take from their start until their first
// window is on the screen and painted, and how much memory they use by then.
//
//   startup-bench [--runs N] [--warmup N] [--floors N] [--timeout S] [--term]
//                 PROGRAM [PROGRAM...]
//
// Runs the programs in turn, N times each, on the X display in DISPLAY (an
// Xvfb of their own, so that no other client draws). The display server
// itself tells when a window was painted: the harness watches every window
// created on the screen with the DAMAGE extension, and a program's time ends
// at the first damage of one of its windows, that is when its first paint
// has reached the screen. The program is then killed with its process group
// (with SIGTERM under --term, so that a tracer in front of it can write its
// report), and its peak resident memory is taken from wait4. Nothing inside
// the programs is needed for this: any X11 program can be measured.
//
// Prints one line per program: median, minimum and maximum time, the median
// processor time the program used (user and system), median and maximum peak
// memory, and the median time and memory beside the first
// program's, which is the floor. The first N programs (--floors, 1 unless
// given) are floors: each later program's runs are paired with theirs, round
// by round, and the ratios of the pairs are printed as median, minimum and
// maximum, for wall time and for processor time.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::seconds paintTimeout(30);

struct Run {
    double milliseconds = 0;
    double cpuMilliseconds = 0; // user and system time of the program
    long peakKilobytes = 0;
    int width = 0;
    int height = 0;
};

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "startup-bench: %s\n", message.c_str());
    std::exit(1);
}

class Display {
  public:
    Display() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            die("cannot connect to the X display in DISPLAY");
        const xcb_query_extension_reply_t* damage =
            xcb_get_extension_data(connection_, &xcb_damage_id);
        if (damage == nullptr || !damage->present)
            die("the X server has no DAMAGE extension");
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(connection_,
                                                 xcb_damage_query_version(connection_,
                                                                          XCB_DAMAGE_MAJOR_VERSION,
                                                                          XCB_DAMAGE_MINOR_VERSION),
                                                 nullptr));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~Display() { xcb_disconnect(connection_); }

    // Watches the windows created from now on; returns at the first damage of
    // one of them, false when none came before the deadline.
    bool waitForFirstPaint(Clock::time_point deadline, Run& run) {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event,
                                                                                       &std::free);
                const std::uint8_t type = event->response_type & 0x7F;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                    xcb_damage_create(connection_, xcb_generate_id(connection_), created->window,
                                      XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(connection_);
                } else if (type == damageEvent_) {
                    const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                    run.width = damage->geometry.width;
                    run.height = damage->geometry.height;
                    return true;
                }
            }
            if (xcb_connection_has_error(connection_))
                die("lost the X display");
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&descriptor, 1, static_cast<int>(left.count()));
        }
    }

    // Lets the server finish with the windows of a killed program, and drops
    // their events, before the next program starts.
    void settle() {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
            std::free(event);
    }

  private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    std::uint8_t damageEvent_ = 0;
};

Run measure(Display& display, const std::string& program, bool terminate) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};

    Run run;
    pid_t child = 0;
    const Clock::time_point start = Clock::now();
    const int failed = posix_spawn(&child, program.c_str(), &files, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        die("cannot start " + program + ": " + std::strerror(failed));

    const bool painted = display.waitForFirstPaint(start + paintTimeout, run);
    run.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    kill(-child, terminate ? SIGTERM : SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.peakKilobytes = usage.ru_maxrss;
    auto milliseconds = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    run.cpuMilliseconds = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    if (!painted)
        die(program + " showed no painted window within " + std::to_string(paintTimeout.count()) +
            " s");
    display.settle();
    return run;
}

// The program's directory and name: enough to tell the lines apart.
std::string shortName(const std::string& path) {
    const std::size_t last = path.rfind('/');
    if (last == std::string::npos || last == 0)
        return path;
    const std::size_t before = path.rfind('/', last - 1);
    return before == std::string::npos ? path : path.substr(before + 1);
}

template <typename T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 30;
    int warmup = 3;
    int floors = 1;
    bool terminate = false;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if ((arg == "--runs" || arg == "--warmup" || arg == "--floors") && i + 1 < argc) {
            (arg == "--runs" ? runs : arg == "--warmup" ? warmup : floors) = std::atoi(argv[++i]);
        } else if (arg == "--timeout" && i + 1 < argc) {
            paintTimeout = std::chrono::seconds(std::max(1, std::atoi(argv[++i])));
        } else if (arg == "--term") {
            terminate = true;
        } else if (arg.starts_with("-")) {
            std::fprintf(stderr, "usage: startup-bench [--runs N] [--warmup N] [--floors N] "
                                 "[--timeout S] [--term] PROGRAM...\n");
            return 2;
        } else {
            programs.emplace_back(arg);
        }
    }
    if (programs.empty() || runs < 1)
        die("name at least one program and at least one run");
    floors = std::clamp(floors, 1, static_cast<int>(programs.size()));

    Display display;
    std::vector<std::vector<Run>> results(programs.size());
    for (int round = -warmup; round < runs; ++round)
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const Run run = measure(display, programs[p], terminate);
            if (round >= 0)
                results[p].push_back(run);
        }

    std::printf("%-28s %5s %9s %9s %9s %9s %11s %11s %9s %10s %9s\n", "program", "runs",
                "median_ms", "min_ms", "max_ms", "cpu_ms", "rss_med_kb", "rss_max_kb", "window",
                "time_ratio", "rss_d_kb");
    double floorTime = 0;
    long floorRss = 0;
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::vector<double> times;
        std::vector<double> cpu;
        std::vector<long> rss;
        for (const Run& run : results[p]) {
            times.push_back(run.milliseconds);
            cpu.push_back(run.cpuMilliseconds);
            rss.push_back(run.peakKilobytes);
        }
        const double time = median(times);
        const long memory = median(rss);
        if (p == 0) {
            floorTime = time;
            floorRss = memory;
        }
        const std::string name = shortName(programs[p]);
        const std::string window = std::to_string(results[p].front().width) + "x" +
                                   std::to_string(results[p].front().height);
        std::printf("%-28s %5zu %9.2f %9.2f %9.2f %9.2f %11ld %11ld %9s %10.3f %9ld\n",
                    name.c_str(), times.size(), time, *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()), median(cpu), memory,
                    *std::max_element(rss.begin(), rss.end()), window.c_str(), time / floorTime,
                    memory - floorRss);
    }

    // Paired ratios: run r of a program against run r of each floor.
    if (programs.size() > static_cast<std::size_t>(floors)) {
        std::printf("\n%-28s %-28s %9s %9s %9s %9s %9s %9s\n", "program", "floor", "wall_med",
                    "wall_min", "wall_max", "cpu_med", "cpu_min", "cpu_max");
        for (std::size_t p = floors; p < programs.size(); ++p)
            for (std::size_t f = 0; f < static_cast<std::size_t>(floors); ++f) {
                std::vector<double> wall;
                std::vector<double> cpu;
                for (std::size_t r = 0; r < results[p].size(); ++r) {
                    wall.push_back(results[p][r].milliseconds / results[f][r].milliseconds);
                    cpu.push_back(results[p][r].cpuMilliseconds /
                                  std::max(0.001, results[f][r].cpuMilliseconds));
                }
                std::printf("%-28s %-28s %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f\n",
                            shortName(programs[p]).c_str(), shortName(programs[f]).c_str(),
                            median(wall), *std::min_element(wall.begin(), wall.end()),
                            *std::max_element(wall.begin(), wall.end()), median(cpu),
                            *std::min_element(cpu.begin(), cpu.end()),
                            *std::max_element(cpu.begin(), cpu.end()));
            }
    }
    return 0;
}
