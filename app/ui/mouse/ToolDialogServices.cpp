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

} // namespace ToolDialogs

ToolDialogs::IInteractiveTranslateDialog* GetInteractiveTranslateDialog()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd())
        return nullptr;
    const auto& translate = ToolDialogs::GetServices().translate;
    return translate ? translate() : nullptr;
}
