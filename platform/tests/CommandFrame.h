#pragma once
// A main window for tests that records the commands routed to it (menu commands, its
// accelerators, a posted WM_COMMAND) instead of running them.
#include <vector>

#include "platform/mfc/CDocView.h"

namespace testsupport {

struct CommandFrame : CFrameWnd {
    // The test owns the object: the window's end does not delete it.
    void PostNcDestroy() override {}
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (code == CN_COMMAND && !info) {
            commands.push_back(id);
            return TRUE;
        }
        return CFrameWnd::OnCmdMsg(id, code, extra, info);
    }
    std::vector<UINT> commands;
};

} // namespace testsupport
