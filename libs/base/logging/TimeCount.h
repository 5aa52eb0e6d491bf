#pragma once
// Millisecond stopwatches on the performance counter, and a named one that writes its
// time to the debugger output and, when a file is chosen, appends it to that file.
#include <cstdint>
#include <string>

#include "base/BaseExport.h"

class HVN_BASE_API CTimeCount {
public:
    CTimeCount();
    CTimeCount(const CTimeCount& other) = default;
    CTimeCount& operator=(const CTimeCount& other) = default;
    virtual ~CTimeCount() = default;

    void Reset();
    float Poll();
    float PollAndReset();

private:
    friend class CTimeCountOutput;
    int64_t m_start;
    int64_t m_last;
    float m_factor;
};

class HVN_BASE_API CTimeCountOutput {
public:
    explicit CTimeCountOutput(const wchar_t* name);
    virtual ~CTimeCountOutput();

    void Reset() { m_clock.Reset(); }
    float Poll() { return m_clock.Poll(); }
    float PollAndReset() { return m_clock.PollAndReset(); }
    // Takes the time once, then writes "<name>, <ms> ms" (three decimals) to the debugger
    // output and appends it, in the ANSI code page with CR LF, to the output file.
    void FlushAndDisable();
    float GetElapsed() const { return m_elapsed; }
    bool IsEnabled() const { return m_enabled; }

    static const std::wstring& GetOutputFileName();
    static void SetOutputFileName(const std::wstring& name);

private:
    std::wstring m_name;
    CTimeCount m_clock;
    bool m_enabled;
    float m_elapsed;
};
