#include "measure/ui/MeasurementPages.h"

#include <map>

#include "common/strings/LoadResourceText.h"
#include "document/DocumentHooks.h"
#include "measure/MeasureInfoText.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/modules/Resource.h"
#include "ui/mouse/MouseManager.h"
#include "ui/preferences/PreferencesDialog.h"

namespace Measure {

namespace {

// Each page's last record; a page forgets its own when it goes.
std::map<const CMeasurementGroupedDockPropertyPage*, CorvanCore::MeasureInfo>& ShownRecords()
{
    static std::map<const CMeasurementGroupedDockPropertyPage*, CorvanCore::MeasureInfo> records;
    return records;
}

constexpr int kSelectionMode = 11;
constexpr UINT kSelectionModeCommand = 32847;
constexpr uint32_t kPreferencesPageName = 36265;

} // namespace

void ShowMeasureInfo(const CorvanCore::MeasureInfo& info, CMeasurementGroupedDockPropertyPage& page)
{
    ShownRecords()[&page] = info;
    page.SetInfoText(FormatMeasureInfo(info, page.GetInfoText()));
}

const CorvanCore::MeasureInfo& GetShownMeasureInfo(const CMeasurementGroupedDockPropertyPage& page)
{
    static const CorvanCore::MeasureInfo empty;
    const auto found = ShownRecords().find(&page);
    return found == ShownRecords().end() ? empty : found->second;
}

MeasurementPageServices& GetMeasurementPageServices()
{
    static MeasurementPageServices services;
    return services;
}

void InstallMeasurementPageServices()
{
    MeasurementPageServices& services = GetMeasurementPageServices();
    services.deleteAllMeasurements = [] { return DocumentHooks::GetApplicationUtilities().DeleteAllMeasurements(false); };
    services.activeMouseMode = [] {
        MMouseManager* mouse = MMouseManager::GetInstance();
        return mouse && mouse->HasModes() ? mouse->GetActiveModeIndex() : -1;
    };
    services.sendMainCommand = [](UINT command) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, command, 0);
    };
    services.showPreferences = [](const std::wstring& page) { ShowPreferencesDialog(page.c_str()); };

    MeasurementPageHooks& hooks = GetMeasurementPageHooks();
    hooks.deleteAllMeasurements = [] {
        const MeasurementPageServices& s = GetMeasurementPageServices();
        return s.deleteAllMeasurements && s.deleteAllMeasurements() == 2;
    };
    hooks.endMeasuring = [] {
        const MeasurementPageServices& s = GetMeasurementPageServices();
        if (s.activeMouseMode && s.activeMouseMode() == kSelectionMode)
            return;
        if (s.sendMainCommand)
            s.sendMainCommand(kSelectionModeCommand);
    };
    hooks.showPreferences = [] {
        const MeasurementPageServices& s = GetMeasurementPageServices();
        if (s.showPreferences)
            s.showPreferences(LoadResourceText(kPreferencesPageName));
    };
}

// ---- the XYZ page

CMeasurementXYZGroupedDockPropertyPage::CMeasurementXYZGroupedDockPropertyPage(const std::wstring& name)
    : CMeasurementGroupedDockPropertyPage(name, kTemplate)
{
}

BOOL CMeasurementXYZGroupedDockPropertyPage::OnInitDialog()
{
    m_first.INIT(this, kFirstMenu);
    m_second.INIT(this, kSecondMenu);
    m_components.INIT(this, kComponentsMenu);
    // The small linking picture between the first two buttons, where the language library
    // has one.
    if (HBITMAP picture = ::LoadBitmapW(AfxFindResourceHandle(MAKEINTRESOURCEW(kLinkPicture), RT_BITMAP),
                                        MAKEINTRESOURCEW(kLinkPicture))) {
        CRect first, second;
        m_first.GetWindowRect(&first);
        ScreenToClient(&first);
        m_second.GetWindowRect(&second);
        ScreenToClient(&second);
        const CPoint centre((first.right + second.left) / 2, (first.top + first.bottom) / 2);
        const CRect box(centre.x - 4, centre.y - 4, centre.x + 5, centre.y + 5);
        if (m_link.Create(L"", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, box, this))
            m_link.SetBitmap(picture);
    }
    return CMeasurementGroupedDockPropertyPage::OnInitDialog();
}

void CMeasurementXYZGroupedDockPropertyPage::SetXYZState(int32_t state)
{
    m_state = state & 7;
    if (m_components.m_hWnd && !m_components.Items().empty())
        m_components.SET_CURRENT_ITEM(m_state);
}

int32_t CMeasurementXYZGroupedDockPropertyPage::GetXYZState() const
{
    if (m_components.m_hWnd && !m_components.Items().empty())
        return m_components.GET_DATA() & 7;
    return m_state;
}

} // namespace Measure
