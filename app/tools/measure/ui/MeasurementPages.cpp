/*
 * Holds the shared behaviour of the measurement pages: the record each one shows, deleting the
 * selected measurements, and the menus of the XYZ page. Records are kept in one map keyed by page,
 * written by ShowMeasureInfo and read back by GetShownMeasureInfo. InstallMeasurementPageServices
 * connects the pages to the document, mouse and preferences through replaceable callbacks, with
 * the page hooks calling the services. On an XYZ page, OnInitDialog creates the menus,
 * PrepareMenus and the derived page fill them, and WindowProc turns their notifications into
 * choices that lead to StartMode.
 */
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
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/view/CorvanView.h"
#include "measure/Measurements.h"
#include "measure/ui/DistancePage.h"
#include "model/scene/database/DataSet.h"
#include "ui/controlkit/dialogs/QuestionDialogs.h"

namespace Measure {

namespace {

// Each page's last record; a page forgets its own when it goes.
std::map<const CMeasurementGroupedDockPropertyPage*, CorvanCore::MeasureInfo>& ShownRecords()
{
    static std::map<const CMeasurementGroupedDockPropertyPage*, CorvanCore::MeasureInfo> records;
    return records;
}

constexpr int kSelectionMode = 11;
constexpr UINT kApplicationTitle = 57344;
constexpr UINT kSelectionModeCommand = 32847;
constexpr uint32_t kPreferencesPageName = 36265;

// Menu button notifications: the current item clicked, an item chosen.
constexpr UINT kMenuClicked = 100, kMenuChosen = 101;

using MenuItem = CMeasurementXYZGroupedDockPropertyPage::MenuItem;
// Items in the order X, Y, Z axis, plane with normal Z, Y, X.
constexpr MenuItem kSystemItems[] = {{0, 33878, 10}, {1, 33879, 11}, {2, 33880, 12},
                                     {3, 33881, 13}, {4, 33882, 14}, {5, 33883, 15}};
constexpr UINT kSystemHeader = 33886;
// The data is a mask with X = 1, Y = 2 and Z = 4, so 5 stands for X with Z and 7 for all three.
constexpr MenuItem kComponentItems[] = {{7, 36988, 16}, {3, 36985, 13}, {5, 36986, 14}, {6, 36987, 15},
                                        {1, 33878, 10}, {2, 33879, 11}, {4, 33880, 12}};

} // namespace

// Remembers the record for the page and rewrites its text. The formatter also receives the text
// the page has now.
void ShowMeasureInfo(const CorvanCore::MeasureInfo& info, CMeasurementGroupedDockPropertyPage& page)
{
    ShownRecords()[&page] = info;
    page.SetInfoText(FormatMeasureInfo(info, page.GetInfoText()));
}

// The reference points into the map, or to a shared empty record when the page has shown none. The
// next ShowMeasureInfo for the same page changes what it refers to, so copy it if the old values
// are needed.
const CorvanCore::MeasureInfo& GetShownMeasureInfo(const CMeasurementGroupedDockPropertyPage& page)
{
    static const CorvanCore::MeasureInfo empty;
    const auto found = ShownRecords().find(&page);
    return found == ShownRecords().end() ? empty : found->second;
}

bool CanDeleteSelectedMeasurements(const CorvanCore::DataSet& set)
{
    return AreMeasurementsShown(set.GetDatabase()) && HasDeletableSelection(set);
}

bool DeleteSelectedMeasurements(CorvanCore::DataSet& set)
{
    // Hidden measurements are out of the user's sight: the key must not take them unseen.
    if (!CanDeleteSelectedMeasurements(set))
        return false;
    CPreferencesRP* preferences = CPreferencesRP::GetInstance();
    CPreferenceChapter* chapter = preferences ? preferences->FindChapterPath(L"Module_Settings/MiniCorvan") : nullptr;
    // Stays null when the preferences, the chapter or the element is missing. The question is then
    // asked every time and the tick has nowhere to be stored.
    auto* neverAsk =
        chapter ? dynamic_cast<CPreferencesElementSimpleRP<bool>*>(chapter->FindElement(L"delete_annotation")) : nullptr;
    if (!neverAsk || !neverAsk->GetValue()) {
        CDlgYesNoNeverAskAgain question(LoadResourceText(kApplicationTitle), LoadResourceText(kDeleteSelectedQuestion),
                                        AfxGetMainWnd());
        const INT_PTR answer = question.DoModal();
        if (neverAsk)
            neverAsk->SetValue(question.m_neverAskAgain);
        // Either Yes or OK confirms; any other answer leaves the measurements alone.
        if (answer != IDYES && answer != IDOK)
            return false;
    }
    const bool removed = RemoveSelectedMeasurements(set);
    // The active page may still show a measurement that is now gone, so its record is replaced by
    // an empty one.
    if (auto* page = dynamic_cast<CMeasurementGroupedDockPropertyPage*>(CMeasurementGroupedDockPropertyPage::GetActivePage()))
        ShowMeasureInfo(CorvanCore::MeasureInfo(), *page);
    CToolPageMeasureDistance::SelectionChanged();
    return removed;
}

MeasurementPageServices& GetMeasurementPageServices()
{
    static MeasurementPageServices services;
    return services;
}

void InstallMeasurementPageServices()
{
    // Two layers are filled: the services do the work, the hooks further down are what the pages
    // call. The hooks fetch the services again on every call, so a service replaced later is used
    // without installing the hooks anew.
    MeasurementPageServices& services = GetMeasurementPageServices();
    services.deleteAllMeasurements = [](int32_t filter) {
        return DocumentHooks::GetApplicationUtilities().DeleteMeasurementsOfActiveDataSet(filter, false);
    };
    services.activeMouseMode = [] {
        MMouseManager* mouse = MMouseManager::GetInstance();
        // -1 means no mode is running. It differs from kSelectionMode, so endMeasuring then still
        // sends the selection command.
        return mouse && mouse->HasModes() ? mouse->GetActiveModeIndex() : -1;
    };
    services.sendMainCommand = [](UINT command) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, command, 0);
    };
    services.showPreferences = [](const std::wstring& page) { ShowPreferencesDialog(page.c_str()); };
    DocumentHooks::GetSelectedMeasurementsDeleter() = &DeleteSelectedMeasurements;
    // The view's delete takes the selected measurements whenever there are some, asked or
    // not; only without them does it take the marked triangles.
    CCorvanView::Hooks().deleteSelectedMeasurements = [](CorvanCore::DataSet* set) {
        // False tells the view that there was nothing to take here.
        if (!set || !CanDeleteSelectedMeasurements(*set))
            return false;
        if (DeleteSelectedMeasurements(*set))
            DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
        return true;
    };

    MeasurementPageHooks& hooks = GetMeasurementPageHooks();
    hooks.deleteAllMeasurements = [](int32_t filter) {
        const MeasurementPageServices& s = GetMeasurementPageServices();
        // Any result other than 2, or an unset service, is reported as false.
        return s.deleteAllMeasurements && s.deleteAllMeasurements(filter) == 2;
    };
    hooks.endMeasuring = [] {
        const MeasurementPageServices& s = GetMeasurementPageServices();
        // The command is not sent when the selection mode is already running.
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
    // Their checked state shows pressed: the feature being picked.
    m_first.INIT(this, kFirstMenu, 2);
    m_second.INIT(this, kSecondMenu, 2);
    m_components.INIT(this, kComponentsMenu);
    // The small linking picture between the first two buttons, where the language library
    // has one.
    if (HBITMAP picture = ::LoadBitmapW(AfxFindResourceHandle(MAKEINTRESOURCEW(kLinkPicture), RT_BITMAP),
                                        MAKEINTRESOURCEW(kLinkPicture))) {
        // GetWindowRect answers in screen coordinates, while the picture is placed in client
        // coordinates, hence the conversions.
        CRect first, second;
        m_first.GetWindowRect(&first);
        ScreenToClient(&first);
        m_second.GetWindowRect(&second);
        ScreenToClient(&second);
        const CPoint centre((first.right + second.left) / 2, (first.top + first.bottom) / 2);
        // The box is 9 by 9 pixels around the middle of the gap. With the first button ending at x
        // = 100 and the second starting at 120, the centre is 110 and the box runs from 106 to
        // 115, the right edge excluded.
        const CRect box(centre.x - 4, centre.y - 4, centre.x + 5, centre.y + 5);
        if (m_link.Create(L"", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, box, this))
            m_link.SetBitmap(picture);
    }
    return CMeasurementGroupedDockPropertyPage::OnInitDialog();
}

void CMeasurementXYZGroupedDockPropertyPage::SetXYZState(int32_t state)
{
    // Only the three component bits are kept, so 9 becomes 1.
    m_state = state & 7;
    if (m_components.m_hWnd && !m_components.Items().empty())
        m_components.SET_CURRENT_ITEM(m_state);
}

int32_t CMeasurementXYZGroupedDockPropertyPage::GetXYZState() const
{
    // Once the menu has a window and items, its current item is the truth, since the user may have
    // changed it there. Before that the stored state answers.
    if (m_components.m_hWnd && !m_components.Items().empty())
        return m_components.GET_DATA() & 7;
    return m_state;
}

void CMeasurementXYZGroupedDockPropertyPage::AddItem(MButtonMenu& menu, const MenuItem& item, int parent)
{
    const std::wstring text = LoadResourceText(item.caption);
    // A negative parent puts the item at the top level; otherwise it goes under the item whose
    // data equals `parent`.
    if (parent < 0)
        menu.ADD_ITEM(item.data, item.image, item.image, text.c_str());
    else
        menu.ADD_ITEM(item.data, item.image, item.image, text.c_str(), parent);
}

// Adds a header with the six axes and planes of the active coordinate system below it. They take
// the numbers firstItem to firstItem + 5, so with firstItem = 10 the Z axis is 12 and the plane
// with normal Z is 13. The order is that of AXIS_X to PLANE_YZ, which start at 1 instead of 0. The
// range must not overlap other items of the same menu.
void CMeasurementXYZGroupedDockPropertyPage::AddSystemItems(MButtonMenu& menu, int32_t header, int32_t firstItem)
{
    const std::wstring text = LoadResourceText(kSystemHeader);
    menu.ADD_ITEM(header, -1, -1, text.c_str());
    for (const MenuItem& item : kSystemItems)
        AddItem(menu, {firstItem + item.data, item.caption, item.image}, header);
}

// Gives all three menus their pictures but fills only the components menu; the first and second
// are left to the derived page, whose choices differ.
void CMeasurementXYZGroupedDockPropertyPage::PrepareMenus()
{
    m_first.SET_IMAGE_LIST_PNG(L"POPUP::ALIGNMENT", 16, 16);
    m_second.SET_IMAGE_LIST_PNG(L"POPUP::ALIGNMENT", 16, 16);
    m_components.SET_IMAGE_LIST_PNG(L"POPUP::ALIGNMENT", 16, 16);
    for (const MenuItem& item : kComponentItems)
        AddItem(m_components, item);
}

int32_t CMeasurementXYZGroupedDockPropertyPage::CurrentItem(const MButtonMenu& menu, int32_t fallback)
{
    // A menu without items has no current one to ask, so the fallback answers; GetFirstItem and
    // GetSecondItem thus give 1 until their menus are filled. The cast is there because GET_DATA
    // cannot be called on a const menu.
    return menu.Items().empty() ? fallback : const_cast<MButtonMenu&>(menu).GET_DATA();
}

int32_t CMeasurementXYZGroupedDockPropertyPage::GetFirstItem() const
{
    return CurrentItem(m_first, 1);
}

int32_t CMeasurementXYZGroupedDockPropertyPage::GetSecondItem() const
{
    return CurrentItem(m_second, 1);
}

BOOL CMeasurementXYZGroupedDockPropertyPage::OnSetActive()
{
    const BOOL result = CMeasurementGroupedDockPropertyPage::OnSetActive();
    // Pages are made and laid out while the frame is still hidden: only a page the user sees
    // starts measuring.
    if (m_hWnd && ::IsWindowVisible(m_hWnd))
        StartMode();
    return result;
}

LRESULT CMeasurementXYZGroupedDockPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For WM_COMMAND from a control, the high word is the notification and the low word the
    // control's id. A chosen item goes to ChooseFirst or ChooseSecond, a plain click on the button
    // to OnFirstPressed or OnSecondPressed.
    if (message == WM_COMMAND && (HIWORD(wParam) == kMenuClicked || HIWORD(wParam) == kMenuChosen)) {
        const bool chosen = HIWORD(wParam) == kMenuChosen;
        switch (LOWORD(wParam)) {
        case kFirstMenu:
            if (chosen)
                ChooseFirst(CurrentItem(m_first, 1));
            else
                OnFirstPressed();
            return 0;
        case kSecondMenu:
            if (chosen)
                ChooseSecond(CurrentItem(m_second, 1));
            else
                OnSecondPressed();
            return 0;
        case kComponentsMenu:
            // A new choice of components restarts the mode. A plain click changes nothing, yet it
            // is still answered here and does not reach the base page.
            if (chosen)
                StartMode();
            return 0;
        default:
            break;
        }
    }
    // Other messages, and menu notifications from other controls, go on to the base page.
    return CMeasurementGroupedDockPropertyPage::WindowProc(message, wParam, lParam);
}

} // namespace Measure
