#include "ui/mainframe/services/RenderTestLauncher.h"

#include "platform/win/window/Window.h"

namespace {

HWND& OpenDialog()
{
    static HWND open = nullptr;
    return open;
}

} // namespace

std::function<HWND(const RenderTestDialogDescription&)>& RenderTestFactory()
{
    static std::function<HWND(const RenderTestDialogDescription&)> factory;
    return factory;
}

bool ToggleRenderTest(CCorvanView* view, CWnd* frame)
{
    HWND& open = OpenDialog();
    if (open && ::IsWindow(open)) {
        ::DestroyWindow(open);
        open = nullptr;
        return false;
    }
    open = nullptr;
    if (!RenderTestFactory())
        return false;
    RenderTestDialogDescription description;
    description.parent = frame;
    description.view = view;
    open = RenderTestFactory()(description);
    return open != nullptr;
}
