// process-bench: times whole programs, run after run, alternated.
//
//   process-bench [--runs N] [--warmup N] PROGRAM ARGS... [--- PROGRAM ARGS...]...
//
// Each command runs with its standard output on /dev/null; one round runs
// every command once, in the order given and in every other round in the
// reverse order, so that neither always follows the other. Prints, per
// command, the median wall time and the median processor time (user +
// system, from wait4), and each one's ratio to the first command's, which is
// the floor: the ratio of the medians, and the median of the ratios of the
// pairs, each run against the floor's run of the same round, with the 10th
// and 90th percentile of those.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
    std::vector<char*> argv;
    std::string text;
    std::vector<double> wall; // microseconds
    std::vector<double> cpu;
};

double microseconds(const timeval& t) {
    return t.tv_sec * 1e6 + t.tv_usec;
}

bool runOnce(Command& command, bool keep) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int failed =
        posix_spawnp(&pid, command.argv[0], &actions, nullptr, command.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::fprintf(stderr, "process-bench: cannot start %s: %s\n", command.argv[0],
                     std::strerror(failed));
        return false;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::perror("process-bench: wait4");
        return false;
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "process-bench: %s failed (status %d)\n", command.text.c_str(),
                     status);
        return false;
    }
    if (keep) {
        command.wall.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        command.cpu.push_back(microseconds(usage.ru_utime) + microseconds(usage.ru_stime));
    }
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Spread {
    double median;
    double low;  // 10th percentile
    double high; // 90th percentile
};

// The ratios of the runs of one round, candidate against floor.
Spread pairRatios(const std::vector<double>& candidate, const std::vector<double>& floor) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < candidate.size() && i < floor.size(); ++i)
        if (floor[i] > 0)
            ratios.push_back(candidate[i] / floor[i]);
    if (ratios.empty())
        return {0, 0, 0};
    std::sort(ratios.begin(), ratios.end());
    const auto at = [&](double share) {
        return ratios[static_cast<std::size_t>(share * static_cast<double>(ratios.size() - 1))];
    };
    return {median(ratios), at(0.1), at(0.9)};
}

int usage() {
    std::fputs("usage: process-bench [--runs N] [--warmup N] PROGRAM ARGS... [--- PROGRAM "
               "ARGS...]...\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 200;
    int warmup = 10;
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs")
            runs = std::atoi(argv[i + 1]);
        else if (option == "--warmup")
            warmup = std::atoi(argv[i + 1]);
        else
            break;
    }
    std::vector<Command> commands(1);
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "---") == 0) {
            commands.emplace_back();
            continue;
        }
        commands.back().argv.push_back(argv[i]);
        std::string& text = commands.back().text;
        if (!text.empty())
            text += ' ';
        text += argv[i];
    }
    if (runs < 1 || warmup < 0)
        return usage();
    for (Command& command : commands) {
        if (command.argv.empty())
            return usage();
        command.argv.push_back(nullptr);
    }

    for (int round = 0; round < warmup + runs; ++round)
        for (std::size_t c = 0; c < commands.size(); ++c)
            if (!runOnce(commands[round % 2 == 0 ? c : commands.size() - 1 - c], round >= warmup))
                return 1;

    const Command& floor = commands.front();
    const double floorWall = median(floor.wall);
    const double floorCpu = median(floor.cpu);
    std::printf("| command | median wall µs | ratio | median processor µs | ratio |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    for (const Command& command : commands) {
        const double wall = median(command.wall);
        const double cpu = median(command.cpu);
        std::printf("| `%s` | %.0f | %.2f | %.0f | %.2f |\n", command.text.c_str(), wall,
                    wall / floorWall, cpu, floorCpu > 0 ? cpu / floorCpu : 0.0);
    }
    std::printf("\n| against the first, pairs of a round | wall: median | 10th–90th percentile "
                "| processor: median | 10th–90th percentile |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    for (std::size_t c = 1; c < commands.size(); ++c) {
        const Spread wall = pairRatios(commands[c].wall, floor.wall);
        const Spread cpu = pairRatios(commands[c].cpu, floor.cpu);
        std::printf("| `%s` | %.3f | %.3f–%.3f | %.3f | %.3f–%.3f |\n", commands[c].text.c_str(),
                    wall.median, wall.low, wall.high, cpu.median, cpu.low, cpu.high);
    }
    return 0;
}
