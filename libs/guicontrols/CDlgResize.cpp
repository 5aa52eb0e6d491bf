#include "guicontrols/CDlgResize.h"

#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Window.h"

bool CDlgResize::SavePlacement()
{
    CWinApp* app = AfxGetApp();
    if (!KeepsPlacement() || !app || !m_hWnd)
        return false;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!::GetWindowPlacement(m_hWnd, &placement))
        return false;
    const RECT& r = placement.rcNormalPosition;
    CString position;
    position.Format(L"%d,%d,%d,%d", int(r.left), int(r.top), int(r.right), int(r.bottom));
    const wchar_t* section = m_placementSection.c_str();
    const bool state = app->WriteProfileInt(section, L"State", int(placement.showCmd)) != FALSE;
    return app->WriteProfileString(section, L"Position", position.GetString()) != FALSE && state;
}

void CDlgResize::OnCancel()
{
    SavePlacement();
    CDialog::OnCancel();
}
