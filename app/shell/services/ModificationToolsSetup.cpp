#include "shell/services/ModificationToolsSetup.h"

#include "platform/mfc/CWinApp.h"
#include "tools/modification/AdvancedTranslateDialog.h"
#include "ui/mainframe/handlers/FrameServices.h"

void RegisterModificationTools()
{
    FrameHandling::RegisterFrameAction(FrameHandling::Action::AdvancedTranslate,
                                       [](int64_t, int64_t, int64_t) { RunAdvancedTranslateDialog(AfxGetMainWnd()); });
}
