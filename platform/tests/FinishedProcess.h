#pragma once
// A started program that has already ended with exit code 0: what the launchers that stand in
// for outside programs in tests hand back.
#include "platform/win/system/Process.h"

namespace testsupport {

struct FinishedProcess : hvn::win::IProcess {
    DWORD Id() const override { return 7; }
    bool Ended(DWORD& code) override
    {
        code = 0;
        return true;
    }
    bool Wait(DWORD) override { return true; }
    bool Terminate(UINT) override { return true; }
};

} // namespace testsupport
