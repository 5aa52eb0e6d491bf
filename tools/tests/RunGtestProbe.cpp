// A test program for tools/run-gtest's own test: each way a case can end a shared process
// is switched on by an environment variable, so one binary shows them all.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

bool On(const char* name)
{
    return std::getenv(name) != nullptr;
}

int* g_kept = nullptr;

TEST(Probe, First) { SUCCEED(); }

TEST(Probe, Fails)
{
    EXPECT_FALSE(On("PROBE_FAIL")) << "asked to fail";
}

TEST(Probe, Crashes)
{
    if (On("PROBE_CRASH"))
        std::abort();
}

TEST(Probe, Hangs)
{
    while (On("PROBE_HANG"))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST(Probe, Leaks)
{
    if (On("PROBE_LEAK"))
        g_kept = new int[4]{};
    g_kept = nullptr;
}

// A death test after cases have run (and left a thread behind) in the same process.
TEST(Probe, Dies)
{
    static std::thread idler([] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
    idler.join();
    EXPECT_DEATH(std::abort(), "");
}

// Stands in for LeakSanitizer's tracer crashing at exit: the first PROBE_CHECKER_CRASHES
// processes (counted in the file PROBE_CHECKER_COUNT names) end the way it ends them.
void CheckerCrashAtExit()
{
    const char* file = std::getenv("PROBE_CHECKER_COUNT");
    int seen = 0;
    {
        std::ifstream in(file);
        in >> seen;
    }
    std::ofstream(file, std::ios::trunc) << seen + 1;
    if (seen < std::atoi(std::getenv("PROBE_CHECKER_CRASHES"))) {
        std::fputs("Tracer caught signal 11: addr=0x0 pc=0x0 sp=0x0\n"
                   "==1==LeakSanitizer has encountered a fatal error.\n", stdout);
        std::fflush(stdout);
        std::_Exit(1);
    }
}

TEST(Probe, Last)
{
    if (On("PROBE_CHECKER_CRASHES") && On("PROBE_CHECKER_COUNT"))
        std::atexit(CheckerCrashAtExit);
}

TEST(DISABLED_Probe, NeverRuns) { FAIL(); }

} // namespace
