/*
 * Holds one process-wide pair of dialog factories and calls the matching one at every lookup, so a
 * new registration counts from the next call.
 */
#include "ui/mouse/ToolDialogServices.h"

#include <utility>

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"

namespace ToolDialogs {

namespace {

Services& Registered()
{
    static Services services;
    return services;
}

} // namespace

void SetServices(Services services)
{
    Registered() = std::move(services);
}

const Services& GetServices()
{
    return Registered();
}

IInteractiveRotateDialog* RotateDialog()
{
    const auto& rotate = Registered().rotate;
    return rotate ? rotate() : nullptr;
}

IInteractiveTranslateDialog* TranslateDialog()
{
    const auto& translate = Registered().translate;
    return translate ? translate() : nullptr;
}

} // namespace ToolDialogs

ToolDialogs::IInteractiveTranslateDialog* GetInteractiveTranslateDialog()
{
    CWnd* main = AfxGetMainWnd();
    // GetSafeHwnd gives null for a window object without a live window, so the factory is not
    // called then.
    if (!main || !main->GetSafeHwnd())
        return nullptr;
    return ToolDialogs::TranslateDialog();
}
