// A test program for tools/run-gtest's own test: each way a case can end a shared process
// is switched on by an environment variable, so one binary shows them all.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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

TEST(Probe, Last) { SUCCEED(); }

TEST(DISABLED_Probe, NeverRuns) { FAIL(); }

} // namespace
