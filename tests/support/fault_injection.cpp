/*
 * Builds the environment that carries a fault into a program under test, and reads back the log
 * the layer leaves. Each setting is one NAME=value string, which runProgram splits at its first
 * equals sign and sets in the child before execv.
 */
#include "tests/support/fault_injection.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace rivure::test {

bool faultInjectionAvailable(std::string& reason) {
#if defined(FAULT_INJECTION_PATH)
    if (std::filesystem::exists(FAULT_INJECTION_PATH))
        return true;
    reason = std::string("the fault-injection layer ") + FAULT_INJECTION_PATH + " is not built";
#else
    reason = "the fault-injection layer is built on Linux only";
#endif
    return false;
}

std::vector<std::string> faultEnvironment(const Fault& fault) {
    std::vector<std::string> settings;
#if defined(FAULT_INJECTION_PATH)
    settings.push_back(std::string("LD_PRELOAD=") + FAULT_INJECTION_PATH);
#endif
    // A program built with AddressSanitizer wants its runtime loaded first;
    // the layer passes every call on, so the order does not matter here.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Options the tests already run with stay in front: detect_leaks=0 becomes
    // ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0.
    settings.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                       "verify_asan_link_order=0");
    // These are set even when empty, so a value inherited from the tests' own environment is
    // overwritten; the layer takes empty text as unset.
    settings.push_back("RIVURE_FAULT_CALLS=" + fault.calls);
    settings.push_back("RIVURE_FAULT_NTH=" + std::to_string(fault.nth));
    settings.push_back("RIVURE_FAULT_ERROR=" + fault.error);
    settings.push_back("RIVURE_FAULT_PATH=" + fault.path);
    settings.push_back(std::string("RIVURE_FAULT_REPEAT=") + (fault.repeat ? "1" : ""));
    settings.push_back("RIVURE_FAULT_RUN=" + fault.run);
    settings.push_back("RIVURE_FAULT_LOG=" + fault.log);
    return settings;
}

long loggedCalls(const std::string& log) {
    // A log that does not exist gives 0, as the layer creates it at the first counted call.
    std::ifstream in(log);
    long lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

} // namespace rivure::test
