#pragma once
// The process-wide parallel-mode switch; set at start-up, before worker threads exist.
#include "common/CommonExport.h"

class HVN_COMMON_API IParallel {
public:
    static void SetGlobalParallelMode(bool parallel);
    static bool GetGlobalParallelMode();
};
