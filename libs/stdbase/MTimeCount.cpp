#include "stdbase/MTimeCount.h"

#include "platform/win/system/PerfCounter.h"

MTimeCount::MTimeCount()
    : m_start(0), m_factor(static_cast<float>(1000.0 / static_cast<double>(hvn::win::PerformanceFrequency())))
{
    m_start = hvn::win::PerformanceCounter();
}

MTimeCount::MTimeCount(const MTimeCount& other) = default;
MTimeCount& MTimeCount::operator=(const MTimeCount& other) = default;
MTimeCount::~MTimeCount() = default;

void MTimeCount::Reset()
{
    m_start = hvn::win::PerformanceCounter();
}

float MTimeCount::Poll() const
{
    return static_cast<float>(static_cast<double>(hvn::win::PerformanceCounter() - m_start) * m_factor);
}

float MTimeCount::PollAndReset()
{
    int64_t now = hvn::win::PerformanceCounter();
    float result = static_cast<float>(static_cast<double>(now - m_start) * m_factor);
    m_start = now;
    return result;
}
