#include "platform/win/system/DebugOutput.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/win/CodePage.h"

namespace {

std::mutex& SinkLock()
{
    static std::mutex lock;
    return lock;
}

hvn::win::DebugOutputSink& Sink()
{
    static hvn::win::DebugOutputSink sink;
    return sink;
}

std::atomic<int> g_debuggerOverride{-1};

bool Traced()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof(line), f)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            traced = std::strtol(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    std::fclose(f);
    return traced;
}

} // namespace

extern "C" {

void OutputDebugStringW(LPCWSTR text)
{
    if (text == nullptr)
        return;
    std::lock_guard<std::mutex> guard(SinkLock());
    if (Sink()) {
        Sink()(std::wstring_view(text));
        return;
    }
    if (std::getenv("CORVAN_DEBUG_OUTPUT")) {
        std::string utf8 = hvn::win::WideToUtf8(text);
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    }
}

void OutputDebugStringA(LPCSTR text)
{
    if (text == nullptr)
        return;
    std::wstring wide = hvn::win::AnsiToWide(text);
    OutputDebugStringW(wide.c_str());
}

BOOL IsDebuggerPresent()
{
    int forced = g_debuggerOverride.load();
    if (forced >= 0)
        return forced != 0;
    return Traced() ? TRUE : FALSE;
}

} // extern "C"

namespace hvn::win {

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink)
{
    std::lock_guard<std::mutex> guard(SinkLock());
    DebugOutputSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

void SetDebuggerPresentForTesting(int present)
{
    g_debuggerOverride.store(present);
}

} // namespace hvn::win
