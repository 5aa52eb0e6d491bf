/*
 * Toggles a single render test dialog, built by a replaceable factory; a remembered window handle
 * tells whether the call closes or opens.
 */
#include "ui/mainframe/RenderTestLauncher.h"

#include "platform/win/window/Window.h"

namespace {

HWND& OpenDialog()
{
    static HWND open = nullptr;
    return open;
}

} // namespace

std::function<HWND(const RenderTestDialogSpec&)>& RenderTestFactory()
{
    static std::function<HWND(const RenderTestDialogSpec&)> factory;
    return factory;
}

bool ToggleRenderTest(CCorvanView* view, CWnd* frame)
{
    HWND& open = OpenDialog();
    // A dialog destroyed elsewhere leaves its old handle here, so the handle alone doesn't prove
    // it is open.
    if (open && ::IsWindow(open)) {
        ::DestroyWindow(open);
        open = nullptr;
        return false;
    }
    open = nullptr;
    // Calling an empty std::function would throw.
    if (!RenderTestFactory())
        return false;
    RenderTestDialogSpec spec;
    spec.parent = frame;
    spec.view = view;
    open = RenderTestFactory()(spec);
    return open != nullptr;
}
