#include "ui/controlkit/KitHelpers.h"
#include "ui/controlkit/controls/PathEdit.h"

#include <cwchar>

#include "common/files/MFileName.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/dialogs/FormatMessageBox.h"

namespace {

constexpr UINT kIdNoPath = 1641;
constexpr UINT kIdNoAccess = 1640;
constexpr UINT kIdCreateFolder = 40217;
constexpr UINT kIdNotCreated = 40218;

} // namespace

HWND PathEdit::SuggestionList()
{
    if (m_suggestionsLooked)
        return m_suggestions;
    m_suggestionsLooked = true;
    const DWORD thread = ::GetWindowThreadProcessId(GetSafeHwnd(), nullptr);
    for (HWND top = ::GetTopWindow(nullptr); top; top = ::GetWindow(top, GW_HWNDNEXT)) {
        if (::GetWindowThreadProcessId(top, nullptr) == thread && controlkit::IsWindowClass(top, kSuggestionClass, false)) {
            m_suggestions = top;
            break;
        }
    }
    return m_suggestions;
}

BOOL PathEdit::PreTranslateMessage(MSG* msg)
{
    if (m_autoComplete && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        HWND list = SuggestionList();
        if (list && ::IsWindow(list) && ::IsWindowVisible(list)) {
            ::ShowWindow(list, SW_HIDE);
            return TRUE;
        }
    }
    return CEdit::PreTranslateMessage(msg);
}

void DDX_Path(CDataExchange* dx, int id, PathEdit& edit)
{
    DDX_Control(dx, id, edit);
    if (!dx->m_bSaveAndValidate) {
        edit.SetWindowText(edit.m_path.c_str());
        return;
    }
    dx->PrepareEditCtrl(id);
    CString typed;
    edit.GetWindowText(typed);
    const std::wstring full = hvn::win::FullPath(typed.GetString());
    edit.SetWindowText(full.c_str());
    if (full.empty()) {
        FormatMessageBoxId(MB_OK | MB_ICONERROR, kIdNoPath, typed.GetString());
        dx->Fail();
    }
    if (!hvn::win::IsFolder(full)) {
        if (FormatMessageBoxId(MB_YESNO | MB_ICONQUESTION, kIdCreateFolder, full.c_str()) != IDYES)
            dx->Fail();
        MFileName(full.c_str(), true).CREATE_DIRECTORY();
        if (!hvn::win::IsFolder(full)) {
            FormatMessageBoxId(MB_OK | MB_ICONERROR, kIdNotCreated, full.c_str());
            dx->Fail();
        }
    }
    if (!hvn::win::CanReadAndWriteFolder(full)) {
        FormatMessageBoxId(MB_OK | MB_ICONERROR, kIdNoAccess, full.c_str());
        dx->Fail();
    }
    edit.m_path = full;
}
