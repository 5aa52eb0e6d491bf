/*
 * Makes two owner-drawn picture buttons on top of a shared dialog template and turns their clicks
 * into main window commands. OnInitDialog first hides the template controls that would otherwise
 * show beside them, then MakeButton creates each one. WindowProc consumes just these two buttons'
 * clicks and leaves every other message to the base page.
 */
#include "ui/toolpages/smallpages/ToolPageRealMeasurements.h"

#include "platform/mfc/CWinApp.h"

CToolPageRealMeasurements::CToolPageRealMeasurements() : CMeasurementGroupedDockPropertyPage(kToolSheetId, kTemplate) {}

void CToolPageRealMeasurements::MakeButton(MButtonBitmap& button, int frame, UINT textId, CRect rect, UINT id)
{
    button.INIT_PNG(kStrip, 20, 20, frame, 2);
    CString text;
    text.LoadString(textId);
    // The font can only be set once the window exists, and a child window does not take over its
    // parent's font.
    if (button.Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, rect, this, id))
        button.SetFont(GetFont());
}

BOOL CToolPageRealMeasurements::OnInitDialog()
{
    CMeasurementGroupedDockPropertyPage::OnInitDialog();
    for (UINT id : kUnused)
        if (CWnd* control = GetDlgItem(int(id)))
            control->ShowWindow(SW_HIDE);
    MakeButton(m_start, 2, kStartText, CRect(CPoint(10, 10), CSize(150, 32)), kStartButton);
    MakeButton(m_preferences, 0, kPreferencesText, CRect(CPoint(170, 10), CSize(100, 32)), kPreferencesButton);
    return TRUE;
}

LRESULT CToolPageRealMeasurements::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const UINT id = LOWORD(wParam);
        if (id == kStartButton || id == kPreferencesButton) {
            // Without a main window the click is still consumed.
            if (CWnd* main = AfxGetMainWnd())
                main->SendMessage(WM_COMMAND, id == kStartButton ? kStartCommand : kPreferencesCommand, 0);
            return 0;
        }
    }
    return CMeasurementGroupedDockPropertyPage::WindowProc(message, wParam, lParam);
}
