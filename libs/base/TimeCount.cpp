#include "base/logging/TimeCount.h"

#include <cstdio>

#include "platform/win/CodePage.h"
#include "platform/win/system/DebugOutput.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/PerfCounter.h"

namespace {

struct OutputState {
    std::wstring fileName;
    std::wstring line;
    int debuggerAttached = -1; // asked at the first flush, then kept
};

OutputState& State()
{
    static OutputState state;
    return state;
}

} // namespace

CTimeCount::CTimeCount() : m_start(0), m_last(0), m_factor(54.945053f)
{
    int64_t frequency = hvn::win::PerformanceFrequency();
    if (frequency > 0)
        m_factor = static_cast<float>(1000.0 / static_cast<double>(frequency));
    m_start = hvn::win::PerformanceCounter();
    m_last = m_start;
}

void CTimeCount::Reset()
{
    m_start = hvn::win::PerformanceCounter();
}

float CTimeCount::Poll()
{
    m_last = hvn::win::PerformanceCounter();
    return static_cast<float>(static_cast<double>(m_last - m_start) * m_factor);
}

float CTimeCount::PollAndReset()
{
    float result = Poll();
    m_start = m_last;
    return result;
}

CTimeCountOutput::CTimeCountOutput(const wchar_t* name) : m_name(name ? name : L""), m_enabled(true), m_elapsed(0) {}

CTimeCountOutput::~CTimeCountOutput()
{
    if (m_enabled)
        FlushAndDisable();
}

const std::wstring& CTimeCountOutput::GetOutputFileName()
{
    return State().fileName;
}

void CTimeCountOutput::SetOutputFileName(const std::wstring& name)
{
    State().fileName = name;
}

void CTimeCountOutput::FlushAndDisable()
{
    if (m_enabled) {
        m_clock.m_last = hvn::win::PerformanceCounter();
        m_elapsed = static_cast<float>(static_cast<double>(m_clock.m_last - m_clock.m_start) * m_clock.m_factor);
        m_enabled = false;
    }
    OutputState& state = State();
    if (state.debuggerAttached < 0)
        state.debuggerAttached = IsDebuggerPresent() ? 1 : 0;
    if (!state.debuggerAttached && state.fileName.empty())
        return;
    state.line = hvn::win::FormatW(L"%s, %.3f ms\n", m_name.c_str(), static_cast<double>(m_elapsed));
    OutputDebugStringW(state.line.c_str());
    if (state.fileName.empty())
        return;
    std::string path = hvn::win::ToFsPath(std::wstring_view(state.fileName));
    FILE* file = std::fopen(path.c_str(), "a+");
    if (!file)
        return;
    // Text mode on Windows writes the line end as CR LF; it is written so here. A character
    // the code page lacks becomes NUL, which ends the text written.
    std::string ansi = hvn::win::WideToAnsi(state.line.substr(0, state.line.size() - 1), '\0');
    std::fprintf(file, "%s\r\n", ansi.c_str());
    std::fclose(file);
}
