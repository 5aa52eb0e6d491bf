#pragma once
// Progress of a cut over the process's status callback, ended on every way out.
#include "common/progress/IStatusCallback.h"

class CutProgressRange {
public:
    explicit CutProgressRange(double count) { IStatusCallback::STATUS_BEGIN(0.0, count, L""); }
    ~CutProgressRange() { IStatusCallback::STATUS_END(); }
    CutProgressRange(const CutProgressRange&) = delete;
    CutProgressRange& operator=(const CutProgressRange&) = delete;
    // One step on; false when the user cancelled.
    static bool Step()
    {
        IStatusCallback::STATUS_INC(1.0);
        return !IStatusCallback::STATUS_GET_ABORT();
    }
};
