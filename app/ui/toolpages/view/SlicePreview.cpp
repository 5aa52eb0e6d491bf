#include "ui/toolpages/view/SlicePreview.h"

#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Prompter.h"
#include "ui/toolpages/ToolPageResources.h"

namespace {
const ISlicePreviewState* g_state = nullptr;
}

void InstallSlicePreviewState(const ISlicePreviewState* state)
{
    g_state = state;
}

bool IsSlicePreviewOpen()
{
    return g_state && g_state->IsSlicePreviewOpen();
}

void ShowSlicePreviewOpenMessage()
{
    CString caption, text;
    caption.LoadString(ToolPageResources::kSlicePreviewCaption);
    text.LoadString(ToolPageResources::kSlicePreviewOpenText);
    CWnd* main = AfxGetMainWnd();
    MessageBoxW(main ? main->GetSafeHwnd() : nullptr, text, caption, MB_OK);
}
