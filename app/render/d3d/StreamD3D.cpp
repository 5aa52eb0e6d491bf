/*
 * Posts the failure notice for the first caller alone; the atomic exchange keeps repeated drops
 * from flooding the message queue.
 */
#include "render/d3d/StreamD3D.h"

#include <atomic>

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"

void NoteRenderBufferFailure()
{
    static std::atomic<bool> posted{false};
    if (posted.exchange(true))
        return;
    if (CWnd* main = AfxGetMainWnd())
        if (HWND window = main->GetSafeHwnd())
            PostMessageW(window, kRenderBufferFailedMessage, 0, 0);
}
