#pragma once
// The frame's render test command: the view's render test dialog, made from the frame's
// description of it by a factory, closed again by the next command. The slot lies here
// because the view is below the frame; whatever composes the program fills it, and while
// nothing does the command opens nothing.
#include <functional>
#include <string>

#include "platform/mfc/CWnd.h"
#include "platform/win/dialogs/Dialog.h"

class CCorvanView;

struct RenderTestDialogDescription {
    std::wstring caption = L"Render Test";
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT;
    CWnd* parent = nullptr;
    CCorvanView* view = nullptr;
};

// Makes the modeless dialog's window (null when it cannot); empty until the program
// installs one.
std::function<HWND(const RenderTestDialogDescription&)>& RenderTestFactory();

// An open render test dialog is destroyed; else one is made for the view with the frame as
// its parent. Whether one is open afterwards.
bool ToggleRenderTest(CCorvanView* view, CWnd* frame);
