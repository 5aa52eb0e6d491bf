#pragma once
// A millisecond stopwatch on the performance counter.
#include <cstdint>

#include "stdbase/StdBaseExport.h"

class HVN_STDBASE_API MTimeCount {
public:
    MTimeCount();
    MTimeCount(const MTimeCount& other);
    MTimeCount& operator=(const MTimeCount& other);
    virtual ~MTimeCount();

    void Reset();
    // Milliseconds since the start; the start stays.
    float Poll() const;
    // Like Poll; the next measurement starts at this reading.
    float PollAndReset();

private:
    int64_t m_start;
    float m_factor;
};
