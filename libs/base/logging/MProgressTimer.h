#pragma once
// A stopwatch for the steps of a longer job: "Started <step>, t = <s>." and "Done <step>
// in <s> s." lines go to the log as information. Time is the process clock (milliseconds,
// monotonic; tests may drive it).
#include <cstdint>
#include <string>

#include "base/BaseExport.h"

class HVN_BASE_API MProgressTimer {
public:
    explicit MProgressTimer(const bool& enabled);
    ~MProgressTimer() = default;

    void Enable() { m_enabled = true; }
    void StepStarted(const std::wstring& name);
    // The time since the previous completed step (or the start).
    void StepComplete(const std::wstring& name);
    // The time since construction.
    void Complete(const std::wstring& name);

private:
    double _Seconds() const;
    static void _Log(const std::wstring& line);

    uint32_t m_start;
    double m_lastStep = 0;
    bool m_enabled;
};
