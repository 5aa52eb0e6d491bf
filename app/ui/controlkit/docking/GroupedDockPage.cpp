#include "ui/controlkit/docking/GroupedDockPage.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<void (*)()>& GroupClearers()
{
    static std::vector<void (*)()> clearers;
    return clearers;
}

} // namespace

void groupeddock::RegisterGroup(void (*clear)())
{
    std::vector<void (*)()>& clearers = GroupClearers();
    if (std::find(clearers.begin(), clearers.end(), clear) == clearers.end())
        clearers.push_back(clear);
}

void ClearGroupedDockActivePages()
{
    for (void (*clear)() : GroupClearers())
        clear();
}

MeasurementPageHooks& GetMeasurementPageHooks()
{
    static MeasurementPageHooks hooks;
    return hooks;
}

BOOL CMeasurementGroupedDockPropertyPage::OnInitDialog()
{
    const BOOL result = CActivatingGroupedDockPage::OnInitDialog();
    SetInfoText(m_infoText);
    return result;
}

void CMeasurementGroupedDockPropertyPage::SetInfoText(const std::wstring& text)
{
    m_infoText = text;
    if (m_hWnd)
        if (CWnd* control = GetDlgItem(int(kInfoText)))
            control->SetWindowText(m_infoText.c_str());
}

bool CMeasurementGroupedDockPropertyPage::OnMeasurementCommand(UINT id)
{
    const MeasurementPageHooks& hooks = GetMeasurementPageHooks();
    switch (id) {
    case kTakeValuesCommand:
        if (CWnd* end = GetDlgItem(int(kEndButton)))
            end->EnableWindow(TRUE);
        UpdateData(TRUE);
        return true;
    case kDeleteAllButton:
        if (hooks.deleteAllMeasurements && hooks.deleteAllMeasurements(DeleteFilter()))
            SetInfoText(std::wstring());
        return true;
    case kEndButton:
        if (hooks.endMeasuring)
            hooks.endMeasuring();
        return true;
    case kPreferencesButton:
        if (hooks.showPreferences)
            hooks.showPreferences();
        return true;
    default:
        return false;
    }
}

LRESULT CMeasurementGroupedDockPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && (HIWORD(wParam) == BN_CLICKED || lParam == 0) && OnMeasurementCommand(LOWORD(wParam)))
        return 0;
    return CActivatingGroupedDockPage::WindowProc(message, wParam, lParam);
}
