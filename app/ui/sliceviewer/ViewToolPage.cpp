/*
 * Turns edits, scroll moves, button clicks and scene notifications into a half-open range of slice
 * heights, and writes it with the display flags to the slice manager of the view's data set. The
 * working copies m_from, m_count and m_rangeHeight sit between the controls and the manager's
 * settings: SetPosition fills them in from a slice index and an amount, and ApplySettings then
 * stores them, updates the manager and asks for a redraw. RefreshPage and SyncScrollBar fit the
 * controls to the present heights, so the manager must have been updated before they read them.
 * While m_busy is set, the text the page writes itself is not taken for a user's edit.
 * Notifications are reduced to bits that HandleBits works through in a fixed order.
 */
#include "ui/sliceviewer/ViewToolPage.h"

#include <algorithm>
#include <cwchar>
#include <limits>
#include <new>

#include "base/system/CHtmlHelpWrapper.h"
#include "common/MUserUnit.h"
#include "kernel/geometry/Saturate.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CString.h"
#include "platform/win/Format.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/ScrollBar.h"
#include "ui/sliceviewer/AdvancedViewSettingsDialog.h"
#include "ui/sliceviewer/ImportedSlices.h"
#include "ui/sliceviewer/PartListSlices.h"
#include "ui/sliceviewer/SliceManager.h"
#include "ui/toolpages/partlist/PartListController.h"

namespace SliceViewer {

namespace {

using P = ViewToolPage;

constexpr uint32_t kOutOfMemoryText = 36045;
constexpr uint32_t kHelpTopicText = 36257;
constexpr UINT kDisplayMenu = 1505;
constexpr uint32_t kSwitchTo2DText = 41352, kSwitchTo3DText = 36984;
constexpr uint32_t kBackTo3DTip = 1531, kTo2DTip = 1532;
// Added below the template's height, for the tab strip of the tool box.
constexpr int kHeightMargin = 35;
// In combo box order: LoadSettings adds the strings in this order, and the selected index is what
// the PartDisplay setting stores.
constexpr uint32_t kPartDisplayTexts[3] = {41460, 41461, 41462};
constexpr uint32_t kMixedText = 38891, kAllSlicesText = 38892, kAllFramesText = 38893, kNoSetsText = 37135;

// Enabled only while there is something to show in slices.
constexpr int kSliceControls[25] = {6574, 6573, 6669, 6668, 6675, 6671, 6677, 1378, 6672, 6676, 5706, 6571, 6599,
                                    6570, 6680, 6679, 4801, 6681, 6569, 6596, 1065, 6597, 6970, 6971, 6997};
// Disabled while every slice is shown.
constexpr int kRangeControls[14] = {6596, 6569, 6679, 6680, 6672, 4801, 6681, 1065, 6597, 6668, 6669, 6599, 6970, 6971};


// The index of the first height not below h.
int64_t FirstAtOrAbove(const std::vector<int32_t>& heights, int64_t h)
{
    // Binary search, so the heights must be in ascending order. With heights 100, 200, 300 an h of
    // 150 gives 1, and 301 gives 3, the size, which callers must test before indexing. h is 64
    // bits wide so that a start plus a range height can't wrap.
    return std::lower_bound(heights.begin(), heights.end(), h, [](int32_t a, int64_t b) { return a < b; }) -
           heights.begin();
}

// Counts the heights with from <= height < to. For heights 100, 200, 300, from 100 to 300 gives 2
// - 0 = 2, because the slice at the upper end is left out.
int64_t CountInHalfOpen(const std::vector<int32_t>& heights, int64_t from, int64_t to)
{
    return FirstAtOrAbove(heights, to) - FirstAtOrAbove(heights, from);
}

// Accepts one finite number with optional blanks after it: "12 " passes, while "12mm", "inf" and
// an empty text fail. On failure value may still have been overwritten, with 12 for "12mm", so
// callers may use it only when the result is true.
bool ParseNumber(const CString& text, double& value)
{
    const std::wstring s = text.GetString();
    wchar_t* end = nullptr;
    value = std::wcstod(s.c_str(), &end);
    if (end == s.c_str())
        return false;
    while (*end == L' ')
        ++end;
    return *end == 0 && std::isfinite(value);
}

} // namespace

// Scrolling and destruction are routed through this map; commands from buttons, edits and menus
// arrive in the OnCommand override instead.
BEGIN_MESSAGE_MAP(ViewToolPage, CDockToolPage)
ON_WM_VSCROLL()
ON_WM_DESTROY()
END_MESSAGE_MAP()

ViewToolPage::ViewToolPage(CorvanCore::DataSetView* view)
    : CDockToolPage(kPageName, IDD), m_view(view), m_partListSource(std::make_shared<PartListSlices>()),
      m_notifications(*this)
{
}

// OnDestroy asks for the same removal. It is repeated here so that a page deleted without a
// WM_DESTROY doesn't leave its source with the controller.
ViewToolPage::~ViewToolPage()
{
    if (PartListController* controller = FindPartListController())
        controller->RemoveSource(m_partListSource);
}

// Looked up on each call instead of being kept, so the page follows the view's current data set.
// The result is null without a view or a data set, and callers must test for it.
SliceManagerImpl* ViewToolPage::Manager() const
{
    CorvanCore::DataSet* set = m_view ? m_view->GetDataSet() : nullptr;
    return set ? &GetSliceManager(*set) : nullptr;
}

// Returns a copy, empty without a manager. A copy taken before the manager is updated doesn't show
// the new heights, so it has to be fetched again afterwards.
std::vector<int32_t> ViewToolPage::Heights() const
{
    SliceManagerImpl* manager = Manager();
    return manager ? manager->GetAllHeights() : std::vector<int32_t>();
}

int ViewToolPage::Check(int id) const
{
    return int(IsDlgButtonChecked(id));
}

void ViewToolPage::SetText(int id, uint32_t stringId)
{
    CString text;
    text.LoadString(stringId);
    SetDlgItemText(id, text);
}

void ViewToolPage::UpdateViewSwitch()
{
    const bool twoD = m_view && m_view->Is2DViewMode();
    SetText(IDC_VIEW_SWITCH, twoD ? kSwitchTo3DText : kSwitchTo2DText);
    // The tool tip window may be absent, since OnInitDialog carries on when its creation fails.
    if (m_toolTips.m_hWnd) {
        CString tip;
        tip.LoadString(twoD ? kBackTo3DTip : kTo2DTip);
        m_toolTips.UpdateTipText(tip.GetString(), GetDlgItem(IDC_VIEW_SWITCH));
    }
}

// The tool tip control sees mouse messages only if they are relayed to it, and this must happen
// before the base class gets the chance to consume them.
BOOL ViewToolPage::PreTranslateMessage(MSG* msg)
{
    if (m_toolTips.m_hWnd && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST)
        m_toolTips.RelayEvent(msg);
    return CDockToolPage::PreTranslateMessage(msg);
}

void ViewToolPage::Redraw()
{
    if (m_view)
        m_view->RequestRedraw();
}

BOOL ViewToolPage::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    SliceManagerImpl* manager = Manager();
    if (manager) {
        SliceViewSettings& settings = manager->GetSettings();
        SliceBox box;
        bool typed = false;
        manager->GetBoundingBox(box, typed);
        // An upper end below the lower one marks a range that was never chosen. It becomes the
        // full height of the box, or 1 to 0 for an empty box, which keeps the mark for
        // LoadSettings and RefreshPage to recognise.
        if (settings.ShownToHeight < settings.ShownFromHeight) {
            settings.ShownFromHeight = box.IsEmpty() ? 1 : box.zMin;
            settings.ShownToHeight = box.IsEmpty() ? 0 : box.zMax;
        }
        // Here the check box's initial state decides the setting; LoadSettings below goes the
        // other way and sets the box from the setting.
        settings.ShowAllHeights = Check(IDC_SHOW_ALL) == BST_CHECKED;
    }
    if (m_toolTips.Create(this)) {
        CString tip;
        tip.LoadString(kTo2DTip);
        m_toolTips.AddTool(GetDlgItem(IDC_VIEW_SWITCH), tip.GetString());
    }
    UpdateViewSwitch();
    CRect window;
    GetWindowRect(&window);
    SetHeight(std::max(GetDefMinHeight(), int(window.Height())) + kHeightMargin);
    // Must come before LoadSettings, which takes the part thickness as the range height when no
    // range was chosen.
    LoadPartThickness();
    LoadSettings();
    // Start with the slice controls off; RefreshPage turns them on if there is something to show.
    EnableControls(false);
    UpdateDisplayModeTexts();
    RefreshPage();
    if (CorvanCore::DataSet* set = m_view ? m_view->GetDataSet() : nullptr)
        GetPartListController(set->GetDatabase()).AddSource(m_partListSource);
    // Started last, so that a notification finds the controls filled and the settings loaded.
    m_notifications.Start();
    SetEnabled(true);
    return TRUE;
}

void ViewToolPage::OnDestroy()
{
    // Disabling the page and stopping notifications come first, so that none is handled while the
    // source and the advanced dialog are taken down.
    SetEnabled(false);
    m_notifications.Stop();
    if (PartListController* controller = FindPartListController())
        controller->RemoveSource(m_partListSource);
    if (m_advanced && m_advanced->m_hWnd)
        m_advanced->DestroyWindow();
    CDockToolPage::OnDestroy();
}

void ViewToolPage::LoadPartThickness()
{
    if (SliceManagerImpl* manager = Manager()) {
        const ViewerSliceParameters& p = manager->GetSliceParameters();
        // With support slices shown, the finer of the two layers counts: 1250 for parts and 800
        // for supports gives 800.
        m_partThickness = manager->GetSettings().ShowSupportSlices
                              ? std::min(p.partLayerThickness, p.supportLayerThickness)
                              : p.partLayerThickness;
    }
    // The thickness can be edited only while the database's active data set is its main one.
    const bool mainSet = m_view && m_view->GetDataSet() && m_view->GetDataSet()->GetDatabase() &&
                         m_view->GetDataSet()->GetDatabase()->GetActiveDataSet() ==
                             m_view->GetDataSet()->GetDatabase()->GetMainDataSet();
    if (m_hWnd) {
        WriteLength(IDC_PART_THICKNESS, m_partThickness, MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PART_THICKNESS), mainSet);
    }
}

// Converts from mesh units to the user's unit for display. Setting an edit's text sends EN_CHANGE
// at once, which OnEditChanged ignores while m_busy is set. The former value is put back rather
// than false, so a call from within LoadSettings doesn't end the caller's busy state early.
void ViewToolPage::WriteLength(int id, int32_t value, int decimals)
{
    const double shown = MUserUnit::GetInstance().ConvertFromStlUnitsToUI(value);
    const bool was = std::exchange(m_busy, true);
    SetDlgItemText(id, hvn::win::FormatW(L"%.*f", decimals, shown).c_str());
    m_busy = was;
}

void ViewToolPage::WriteCount()
{
    const bool was = std::exchange(m_busy, true);
    SetDlgItemText(IDC_COUNT, std::to_wstring(m_count).c_str());
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_SPIN), UDM_SETPOS32, 0, LPARAM(m_count));
    m_busy = was;
}

// Copies the edits into the members and replaces unusable values without writing them back to the
// controls. The start has to be read first, because the default range height is derived from it.
void ViewToolPage::ReadControls()
{
    const MUserUnit& unit = MUserUnit::GetInstance();
    CString text;
    double value = 0;
    GetDlgItemText(IDC_FROM, text);
    // An unreadable start leaves the previous one in place.
    if (ParseNumber(text, value))
        m_from = unit.ConvertFromUIToStlUnits(value);
    GetDlgItemText(IDC_RANGE_HEIGHT, text);
    const int32_t height = ParseNumber(text, value) ? unit.ConvertFromUIToStlUnits(value) : 0;
    m_rangeHeight = height > 0 ? height : DefaultRangeHeight();
    GetDlgItemText(IDC_COUNT, text);
    // The bounds are tested on the double, before the cast, because converting an out-of-range
    // value to int32_t is undefined. A fraction is cut off, so 2.7 gives 2; anything below 1 or
    // unreadable ends up as 1.
    const int32_t count = ParseNumber(text, value) && value >= 1 && value <= double(INT32_MAX) ? int32_t(value) : 0;
    m_count = count > 0 ? count : 1;
    GetDlgItemText(IDC_PART_THICKNESS, text);
    const int32_t thickness = ParseNumber(text, value) ? unit.ConvertFromUIToStlUnits(value) : 0;
    // Ten mesh units is the thinnest layer accepted; 9, 0 or an unreadable text becomes 10.
    m_partThickness = thickness > 9 ? thickness : 10;
    m_rangeMode = Check(IDC_BY_HEIGHT) == BST_CHECKED ? ByHeight : ByCount;
}

int32_t ViewToolPage::DefaultRangeHeight() const
{
    const std::vector<int32_t> heights = Heights();
    // With heights 100, 200, 350 and a start of 150 the index is 1, so the result is 350 - 200 =
    // 150. The distance is measured from the slice found, not from the start itself.
    const int64_t i = FirstAtOrAbove(heights, m_from);
    if (i + 1 < int64_t(heights.size()))
        return geo::SaturateToInt32(int64_t(heights[size_t(i + 1)]) - heights[size_t(i)]);
    const MUserUnit& unit = MUserUnit::GetInstance();
    // Never below one mesh unit, so that a range of this height isn't empty even if the conversion
    // rounds down to 0.
    return std::max<int32_t>(1, unit.ConvertFromUIToStlUnits(unit.GetUnit() == MUserUnit::UNIT_INCH ? 0.0001 : 0.001));
}

// Fills the controls and working copies from the manager's settings. It ends in EnableModeControls
// and so in ApplySettings, which means that loading also writes the range back and redraws. Does
// nothing without a manager or a window.
void ViewToolPage::LoadSettings()
{
    SliceManagerImpl* manager = Manager();
    if (!manager || !m_hWnd)
        return;
    const SliceViewSettings& s = manager->GetSettings();
    const bool was = std::exchange(m_busy, true);
    CheckDlgButton(IDC_SHOW_ALL, s.ShowAllHeights ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_3D, s.Show3D ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_FILLED, s.ShowSolid ? BST_CHECKED : BST_UNCHECKED);
    m_showAll = s.ShowAllHeights;
    m_threeD = s.Show3D;
    UpdateBordersOnlyButton();
    m_from = s.ShownFromHeight;
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_SPIN), UDM_SETBUDDY, WPARAM(::GetDlgItem(m_hWnd, IDC_COUNT)), 0);
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_SPIN), UDM_SETRANGE32, 1, INT32_MAX);
    // No range chosen yet: start with a single slice, by count.
    if (s.ShownToHeight < s.ShownFromHeight) {
        m_rangeHeight = m_partThickness;
        m_count = 1;
        m_rangeMode = ByCount;
    } else {
        // Subtracted in 64 bits and then limited, since the two ends can lie further apart than an
        // int32_t holds.
        m_rangeHeight = geo::SaturateToInt32(int64_t(s.ShownToHeight) - s.ShownFromHeight);
        m_count = std::max(1, s.RangeCount);
        m_rangeMode = s.RangeMode == ByHeight ? ByHeight : ByCount;
    }
    CheckDlgButton(IDC_BY_COUNT, m_rangeMode == ByCount ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_BY_HEIGHT, m_rangeMode == ByHeight ? BST_CHECKED : BST_UNCHECKED);
    WriteLength(IDC_FROM, m_from, 4);
    WriteLength(IDC_RANGE_HEIGHT, m_rangeHeight, 4);
    WriteCount();
    const HWND comboWindow = ::GetDlgItem(m_hWnd, IDC_PART_DISPLAY);
    // This method runs again on a Reload, so the strings are added only while the list is empty;
    // otherwise they would pile up.
    if (comboWindow && ::SendMessageW(comboWindow, CB_GETCOUNT, 0, 0) == 0) {
        for (uint32_t id : kPartDisplayTexts) {
            CString text;
            text.LoadString(id);
            ::SendMessageW(comboWindow, CB_ADDSTRING, 0, LPARAM(text.GetString()));
        }
    }
    ::SendMessageW(comboWindow, CB_SETCURSEL, WPARAM(s.PartDisplay), 0);
    // Restored before EnableModeControls, the last step that depends on the filled controls.
    m_busy = was;
    EnableModeControls();
}

void ViewToolPage::EnableModeControls()
{
    // Leaves the edit of the inactive mode disabled. While all slices are shown nothing is enabled
    // here, because the range controls have to stay off.
    if (!Check(IDC_SHOW_ALL)) {
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_COUNT), m_rangeMode == ByCount);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SPIN), m_rangeMode == ByCount);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RANGE_HEIGHT), m_rangeMode == ByHeight);
    }
    ApplySettings();
}

void ViewToolPage::EnableControls(bool on)
{
    for (int id : kSliceControls)
        ::EnableWindow(::GetDlgItem(m_hWnd, id), on);
    // Works by exception: everything was enabled above, and now the range controls go off again if
    // all slices are shown; otherwise only the edit of the active range mode stays on.
    if (on && Check(IDC_SHOW_ALL))
        for (int id : kRangeControls)
            ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
    if (on && !Check(IDC_SHOW_ALL)) {
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_COUNT), m_rangeMode == ByCount);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SPIN), m_rangeMode == ByCount);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RANGE_HEIGHT), m_rangeMode == ByHeight);
    }
    // The view switch is one of the controls just disabled, so a view left in 2D mode could not be
    // switched back from this page.
    if (!on && m_view && m_view->Is2DViewMode()) {
        m_view->Set2DViewMode(false);
        UpdateViewSwitch();
    }
}

// The unit depends on the mode: a number of slices by count, mesh units by height. SetPosition
// reads its amount the same way, so the mode must not change between the two calls.
int64_t ViewToolPage::Amount() const
{
    return m_rangeMode == ByCount ? m_count : m_rangeHeight;
}

// Moves the range to the slice at index and derives the other values from it. source names the
// control the user is working in, which is left alone so that the text isn't replaced while it is
// being typed. The settings don't change until ApplySettings is called.
void ViewToolPage::SetPosition(int64_t index, int64_t amount, Source source)
{
    const std::vector<int32_t> heights = Heights();
    const HWND bar = ::GetDlgItem(m_hWnd, IDC_SCROLL);
    int lo = 0, hi = 0;
    ::GetScrollRange(bar, SB_CTL, &lo, &hi);
    // The limits come from the scroll bar, so its range must have been set from the current
    // heights beforehand.
    index = std::clamp<int64_t>(index, lo, std::max(lo, hi));
    // The bar runs upside down, its top being the highest slice: with a range of 0 to 9, index 2
    // puts the thumb at 7. The spin control's upper limit becomes the number of slices from index
    // to the top, here 9 - 2 + 1 = 8.
    if (source != Source::ScrollBar) {
        ::SetScrollPos(bar, SB_CTL, int(std::clamp<int64_t>(int64_t(lo) + hi - index, lo, hi)), TRUE);
        ::SendMessageW(::GetDlgItem(m_hWnd, IDC_SPIN), UDM_SETRANGE32, 1, LPARAM(hi - index + 1));
    }
    if (source != Source::From) {
        // Without heights there is no slice to start at, and the lowest int32_t value stands for
        // the start.
        m_from = heights.empty() ? std::numeric_limits<int32_t>::min()
                                 : heights[size_t(std::min<int64_t>(index, int64_t(heights.size()) - 1))];
        WriteLength(IDC_FROM, m_from, 4);
    }
    if (source != Source::Count) {
        // By height, the count is the number of slices that fall into the range; by count, it is
        // the amount itself.
        m_count = geo::SaturateToInt32(m_rangeMode == ByHeight ? CountInHalfOpen(heights, m_from, int64_t(m_from) + amount) : amount);
        WriteCount();
    }
    if (source != Source::Height) {
        int64_t shown = 0;
        if (m_rangeMode == ByHeight) {
            shown = amount;
        } else {
            // By count, the height shown reaches to the slice after the last one counted: heights
            // 100, 200, 300 with a start of 100 and a count of 2 give 300 - 100 = 200. Past the
            // top, the last height is used as the end.
            const int64_t first = FirstAtOrAbove(heights, m_from);
            if (first < int64_t(heights.size()))
                shown = int64_t(heights[size_t(std::min<int64_t>(first + amount, int64_t(heights.size()) - 1))]) - m_from;
        }
        WriteLength(IDC_RANGE_HEIGHT, geo::SaturateToInt32(shown), 4);
    }
}

// Stores the working range and the flags in the manager, then updates it and redraws. Callers set
// the position first, since the range is taken from the members and not from the edits.
void ViewToolPage::ApplySettings()
{
    SliceManagerImpl* manager = Manager();
    // A range by height that falls between two slices has a count of 0; the settings and the
    // display then stay as they were.
    if (!manager || m_count == 0)
        return;
    SliceViewSettings& s = manager->GetSettings();
    if (!s.ShowAllHeights) {
        const std::vector<int32_t> heights = Heights();
        if (m_rangeMode == ByHeight) {
            if (m_rangeHeight <= 0)
                m_rangeHeight = DefaultRangeHeight();
            s.ShownToHeight = geo::SaturateToInt32(int64_t(m_from) + m_rangeHeight);
            m_count = geo::SaturateToInt32(CountInHalfOpen(heights, m_from, int64_t(m_from) + m_rangeHeight));
        } else if (m_rangeMode == ByCount) {
            // ShownToHeight lies just outside the range. With heights 100, 200, 300 and a start of
            // 100, a count of 2 ends at 300. With a start of 200 and a count of 5 the heights run
            // out, so the end is 300 + 1 = 301, which keeps the top slice inside. A start above
            // every height gives an empty range.
            const int64_t first = FirstAtOrAbove(heights, m_from);
            if (first >= int64_t(heights.size()))
                s.ShownToHeight = m_from;
            else if (first + m_count < int64_t(heights.size()))
                s.ShownToHeight = heights[size_t(first + m_count)];
            else
                s.ShownToHeight = geo::SaturateToInt32(int64_t(heights.back()) + 1);
            m_rangeHeight = geo::SaturateToInt32(int64_t(s.ShownToHeight) - m_from);
        } else {
            s.ShownToHeight = 0;
        }
        s.ShownFromHeight = m_from;
    }
    s.Show3D = m_threeD != 0;
    s.ShowSolid = Check(IDC_FILLED) == BST_CHECKED;
    // Count and mode are kept along with the two ends, so that LoadSettings can restore how the
    // range was described.
    s.RangeCount = m_count;
    s.RangeMode = m_rangeMode;
    UpdateManager(*manager);
    Redraw();
}

// Catches only bad_alloc; another exception passes on to the caller.
void ViewToolPage::UpdateManager(SliceManagerImpl& manager)
{
    try {
        manager.Update();
    } catch (const std::bad_alloc&) {
        AfxMessageBox(kOutOfMemoryText, MB_OK | MB_ICONERROR);
    }
}

// Snaps the start to an existing slice and, by count, moves it down until the count fits. With
// heights 100 to 500 in steps of 100, a start of 450 and a count of 3, the start first becomes 500
// and then heights[5 - 3] = 300. A count larger than the number of slices is cut to that number.
void ViewToolPage::KeepRangeInsideHeights()
{
    const std::vector<int32_t> heights = Heights();
    if (heights.empty())
        return;
    const int64_t n = int64_t(heights.size());
    int64_t first = FirstAtOrAbove(heights, m_from);
    if (first >= n)
        first = n - 1;
    m_from = heights[size_t(first)];
    if (m_rangeMode == ByCount && n - first < m_count) {
        if (n < m_count)
            m_count = int32_t(n);
        else
            m_from = heights[size_t(n - m_count)];
    }
}

// Fits the scroll bar to heights that may have changed, for example after a new layer thickness. A
// start that is no longer one of them is snapped first, and then SetPosition refreshes the
// controls.
void ViewToolPage::SyncScrollBar()
{
    const std::vector<int32_t> heights = Heights();
    // The size is limited before the cast to int; an empty list gives 0 and not -1.
    const int top = std::max(0, int(std::min<size_t>(heights.size(), size_t(INT32_MAX))) - 1);
    ::SetScrollRange(::GetDlgItem(m_hWnd, IDC_SCROLL), SB_CTL, 0, top, TRUE);
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_SPIN), UDM_SETRANGE32, 0, top);
    if (!std::binary_search(heights.begin(), heights.end(), m_from))
        KeepRangeInsideHeights();
    SetPosition(FirstAtOrAbove(heights, m_from), Amount(), Source::None);
}

// Brings the page in line with the current contents: off if nothing can be sliced, otherwise with
// scroll range, position and enabled controls renewed. The settings are applied at the end, so a
// call also updates the manager and redraws.
void ViewToolPage::RefreshPage()
{
    SliceManagerImpl* manager = Manager();
    if (!manager || !m_hWnd)
        return;
    SliceBox box;
    bool typed = false;
    manager->GetBoundingBox(box, typed);
    // A box lower than one layer yields no slice to show. The height is taken in 64 bits, as the
    // difference of two int32_t values can overflow.
    if (box.IsEmpty() || int64_t(box.zMax) - box.zMin < m_partThickness) {
        EnableControls(false);
        if (manager->HasSlices() && m_view) {
            m_view->Set2DViewMode(false);
            UpdateViewSwitch();
            Redraw();
        }
        return;
    }
    // The heights exist only once the sets were asked for them.
    if (manager->GetHeightMap().empty())
        UpdateManager(*manager);
    // Read after the update above, or the list would still be empty the first time.
    const std::vector<int32_t> heights = Heights();
    const int top = std::max(0, int(std::min<size_t>(heights.size(), size_t(INT32_MAX))) - 1);
    ::SetScrollRange(::GetDlgItem(m_hWnd, IDC_SCROLL), SB_CTL, 0, top, TRUE);
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_SPIN), UDM_SETRANGE32, 0, top);
    const SliceViewSettings& s = manager->GetSettings();
    if (!s.ShowAllHeights) {
        // Three cases: no range chosen shows the lowest slice, a range thinner than one layer
        // moves to the slice at its upper end, and another range is kept as far as the heights
        // allow.
        if (s.ShownToHeight < s.ShownFromHeight) {
            SetPosition(0, 1, Source::None);
        } else if (int64_t(s.ShownToHeight) - s.ShownFromHeight < m_partThickness) {
            SetPosition(FirstAtOrAbove(heights, s.ShownToHeight), 1, Source::None);
        } else {
            KeepRangeInsideHeights();
            SetPosition(FirstAtOrAbove(heights, m_from), Amount(), Source::None);
        }
    }
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DISPLAY_MENU), TRUE);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DISPLAY_MODE), TRUE);
    EnableControls(manager->HasSliceDisplay(true));
    ApplySettings();
}

void ViewToolPage::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    const HWND bar = ::GetDlgItem(m_hWnd, IDC_SCROLL);
    int lo = 0, hi = 0;
    ::GetScrollRange(bar, SB_CTL, &lo, &hi);
    // The bar's own position is the starting point. A step up lowers it and so raises the slice
    // index: in a range of 0 to 9, going from 7 to 6 moves from index 2 to 3.
    int p = ::GetScrollPos(bar, SB_CTL);
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: --p; break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: ++p; break;
    case SB_THUMBTRACK: p = int(pos); break;
    case SB_TOP: p = lo; break;
    case SB_BOTTOM: p = hi; break;
    // Tracking has already applied each thumb position, so releasing it needs no further work.
    default: return; // the thumb's release
    }
    // A scroll bar control doesn't move its own thumb, so the position is set here. SetPosition is
    // then told that the bar is the source and leaves it alone.
    p = std::clamp(p, lo, hi);
    ::SetScrollPos(bar, SB_CTL, p, TRUE);
    SetPosition(int64_t(hi) - p + lo, Amount(), Source::ScrollBar);
    ApplySettings();
}

void ViewToolPage::OnEditChanged(int id, bool focusLost)
{
    if (m_busy)
        return;
    // Kept to tell a real change from an edit that merely lost the focus.
    const int32_t from = m_from, count = m_count, height = m_rangeHeight, thickness = m_partThickness;
    ReadControls();
    if (id == IDC_PART_THICKNESS) {
        if (m_partThickness != thickness)
            OnPartThickness();
        return;
    }
    // Leaving a field unchanged must not move the range or trigger an update. A change of text
    // goes on even if the corrected value is the same as before.
    if (focusLost && from == m_from && count == m_count && height == m_rangeHeight)
        return;
    const int64_t index = FirstAtOrAbove(Heights(), m_from);
    if (id == IDC_FROM)
        SetPosition(index, Amount(), Source::From);
    else if (id == IDC_COUNT)
        SetPosition(index, m_count, Source::Count);
    else if (id == IDC_RANGE_HEIGHT)
        SetPosition(index, m_rangeHeight, Source::Height);
    ApplySettings();
}

void ViewToolPage::OnPartThickness()
{
    if (SliceManagerImpl* manager = Manager()) {
        ViewerSliceParameters p = manager->GetSliceParameters();
        // The one edit sets both thicknesses, so the smaller of the two, which LoadPartThickness
        // shows along with supports, is again the value typed.
        p.partLayerThickness = p.supportLayerThickness = m_partThickness;
        manager->SetSliceParameters(p);
        UpdateManager(*manager);
    }
    // The new thickness can give other heights, so the start is fitted to them after the update
    // and before the settings are applied.
    SyncScrollBar();
    ApplySettings();
}

void ViewToolPage::UpdateBordersOnlyButton()
{
    SliceManagerImpl* manager = Manager();
    if (!manager)
        return;
    const SliceViewSettings& s = manager->GetSettings();
    // Ticked means borders and none of the other three, clear means all four. Every other mix,
    // including borders switched off, shows as indeterminate.
    const bool others = s.ShowAdditionalBorders || s.ShowHatching || s.ShowSupport;
    const bool allOthers = s.ShowAdditionalBorders && s.ShowHatching && s.ShowSupport;
    UINT state = BST_INDETERMINATE;
    if (s.ShowBorders && !others)
        state = BST_CHECKED;
    else if (s.ShowBorders && allOthers)
        state = BST_UNCHECKED;
    m_bordersOnlyState = state;
    CheckDlgButton(IDC_BORDERS_ONLY, state);
}

void ViewToolPage::OnBordersOnly()
{
    SliceManagerImpl* manager = Manager();
    if (!manager)
        return;
    // A click toggles between ticked and clear, from indeterminate to ticked.
    const bool bordersOnly = m_bordersOnlyState != BST_CHECKED;
    m_bordersOnlyState = bordersOnly ? BST_CHECKED : BST_UNCHECKED;
    CheckDlgButton(IDC_BORDERS_ONLY, m_bordersOnlyState);
    SliceViewSettings& s = manager->GetSettings();
    s.ShowBorders = true;
    // Clearing the button turns all three on, whatever mix was there before; the earlier choice
    // isn't remembered.
    s.ShowAdditionalBorders = s.ShowHatching = s.ShowSupport = !bordersOnly;
    // An open advanced dialog would otherwise go on showing the old flags.
    if (m_advanced && m_advanced->m_hWnd && ::IsWindowVisible(m_advanced->m_hWnd))
        m_advanced->LoadSettingsToDialog();
    Redraw();
}

// Applies the mode to visible imported sets only and resets their frame override; hidden sets keep
// their own display. The notification code 31 is one that NotificationBits maps to Contents.
void ViewToolPage::SetImportedDisplay(int32_t mode)
{
    CorvanCore::DataSet* set = m_view ? m_view->GetDataSet() : nullptr;
    for (ImportedSlices* slices : CorvanCore::DataSetQuery<ImportedSlices>(set)) {
        if (!slices->IsVisible())
            continue;
        slices->SetDisplayMode(mode);
        slices->SetFrameOverride(0);
    }
    CorvanCore::PostDocumentNotification(31, nullptr);
    UpdateDisplayModeTexts();
}

void ViewToolPage::UpdateDisplayModeTexts()
{
    CorvanCore::DataSet* set = m_view ? m_view->GetDataSet() : nullptr;
    bool slices = false, frames = false;
    for (ImportedSlices* s : CorvanCore::DataSetQuery<ImportedSlices>(set)) {
        if (!s->IsVisible())
            continue;
        (s->GetDisplayMode() == ImportedSlices::SliceDisplay ? slices : frames) = true;
    }
    uint32_t text = kNoSetsText;
    // Image 2 serves both for no visible sets and for a mixture; the text tells the two apart. The
    // image is 0 for slices only and 1 for frames only.
    m_displayModeImage = 2;
    if (slices && !frames) {
        text = kAllSlicesText;
        m_displayModeImage = 0;
    } else if (frames && !slices) {
        text = kAllFramesText;
        m_displayModeImage = 1;
    } else if (slices && frames) {
        text = kMixedText;
    }
    if (m_hWnd)
        SetText(IDC_DISPLAY_MODE, text);
}

BOOL ViewToolPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == EN_CHANGE || code == EN_KILLFOCUS) {
        if (id == IDC_FROM || id == IDC_COUNT || id == IDC_RANGE_HEIGHT || id == IDC_PART_THICKNESS) {
            OnEditChanged(id, code == EN_KILLFOCUS);
            return TRUE;
        }
    }
    if (code == CBN_SELCHANGE && id == IDC_PART_DISPLAY) {
        if (SliceManagerImpl* manager = Manager())
            manager->GetSettings().PartDisplay =
                int32_t(::SendMessageW(::GetDlgItem(m_hWnd, IDC_PART_DISPLAY), CB_GETCURSEL, 0, 0));
        Redraw();
        return TRUE;
    }
    if (code == BN_CLICKED && !m_busy) {
        SliceManagerImpl* manager = Manager();
        switch (id) {
        case IDC_BY_COUNT:
        case IDC_BY_HEIGHT:
            m_rangeMode = id == IDC_BY_HEIGHT ? ByHeight : ByCount;
            EnableModeControls();
            return TRUE;
        case IDC_SHOW_ALL:
            m_showAll = Check(IDC_SHOW_ALL) == BST_CHECKED;
            if (manager)
                manager->GetSettings().ShowAllHeights = m_showAll != 0;
            RefreshPage();
            // Switches all range controls together. EnableModeControls has to follow when they are
            // turned on, to disable the edit of the inactive mode again.
            for (int control : kRangeControls)
                ::EnableWindow(::GetDlgItem(m_hWnd, control), !m_showAll);
            if (!m_showAll)
                EnableModeControls();
            return TRUE;
        case IDC_3D:
            m_threeD = Check(IDC_3D) == BST_CHECKED;
            if (manager) {
                manager->GetSettings().Show3D = m_threeD != 0;
                // Only switching the display on updates the manager; switching it off just needs a
                // redraw.
                if (m_threeD)
                    UpdateManager(*manager);
            }
            Redraw();
            return TRUE;
        case IDC_FILLED:
            if (manager) {
                manager->GetSettings().ShowSolid = Check(IDC_FILLED) == BST_CHECKED;
                if (manager->GetSettings().ShowSolid)
                    UpdateManager(*manager);
            }
            Redraw();
            return TRUE;
        case IDC_BORDERS_ONLY:
            OnBordersOnly();
            return TRUE;
        case IDC_GO_LOWEST:
            SetPosition(0, Amount(), Source::None);
            ApplySettings();
            return TRUE;
        case IDC_GO_HIGHEST: {
            const std::vector<int32_t> heights = Heights();
            // Starts at the top slice; by count, KeepRangeInsideHeights then moves the start down
            // so that the whole count fits below the top. With five slices and a count of 3 the
            // range begins at the third.
            if (!heights.empty())
                m_from = heights.back();
            KeepRangeInsideHeights();
            SyncScrollBar();
            ApplySettings();
            return TRUE;
        }
        case IDC_VIEW_SWITCH:
            if (m_view) {
                m_view->Set2DViewMode(!m_view->Is2DViewMode());
                UpdateViewSwitch();
                Redraw();
            }
            return TRUE;
        case IDC_DISPLAY_MENU: {
            CMenu menu;
            if (menu.LoadMenu(kDisplayMenu)) {
                CRect button;
                ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_DISPLAY_MENU), &button);
                CMenu* popup = menu.GetSubMenu(0);
                // With TPM_RETURNCMD the menu returns the chosen id, or 0 if it was closed without
                // a choice, so the choice is handled right here.
                const UINT picked = popup ? UINT(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD,
                                                                       button.left, button.bottom, this))
                                          : 0;
                if (picked == ID_ALL_SLICES || picked == ID_ALL_FRAMES)
                    SetImportedDisplay(picked == ID_ALL_SLICES ? ImportedSlices::SliceDisplay
                                                               : ImportedSlices::FrameDisplay);
            }
            return TRUE;
        }
        case IDC_HELP_BUTTON: {
            CString topic;
            topic.LoadString(kHelpTopicText);
            CHtmlHelpWrapper::Instance().ShowTopic(topic.GetString(), nullptr);
            return TRUE;
        }
        case IDC_ADVANCED:
            // Created on the first click and then kept, so later clicks show the same dialog. The
            // page registers as its listener just once.
            if (!m_advanced) {
                m_advanced = std::make_unique<AdvancedViewSettingsDialog>(m_view ? m_view->GetDataSet() : nullptr, this);
                m_advanced->Create(AdvancedViewSettingsDialog::IDD, this);
                m_advanced->AddListener(this);
            }
            m_advanced->ShowWindow(SW_SHOW);
            return TRUE;
        default: break;
        }
    }
    // A menu command has a notification code of 0, the same as BN_CLICKED, so these ids pass
    // through the switch above first and leave it by its default case.
    if (code == 0 && (id == ID_ALL_SLICES || id == ID_ALL_FRAMES)) {
        SetImportedDisplay(id == ID_ALL_SLICES ? ImportedSlices::SliceDisplay : ImportedSlices::FrameDisplay);
        return TRUE;
    }
    return CDockToolPage::OnCommand(wParam, lParam);
}

// Reduces a notification to the work it calls for; kinds not recognised give 0, which HandleBits
// ignores. For example, a completed operation that changed the active data set gives Reload |
// Contents, 2 + 8 = 10.
uint32_t ViewToolPage::NotificationBits(INotification* notification)
{
    using namespace CorvanCore::Notifications;
    if (dynamic_cast<SliceSettingsAppliedNotification*>(notification))
        return Filter;
    if (auto* old = dynamic_cast<Old::Notification*>(notification)) {
        switch (old->GetCode()) {
        case 5: return MachineChanged | Contents;
        case 9:
        case 31:
        case 33:
        case 36: return Contents;
        default: return 0;
        }
    }
    if (auto* completed = dynamic_cast<OperationCompleted*>(notification)) {
        const uint32_t changes = completed->GetChanges();
        uint32_t bits = 0;
        if (changes & DataSetChanged)
            bits |= MachineChanged;
        if (changes & (VisibilityChanged | ItemAdded | ItemRemoved))
            bits |= Contents;
        if (changes & ActiveDataSetChanged)
            bits |= Reload | Contents;
        return bits;
    }
    return 0;
}

void ViewToolPage::OnNotify(INotification* notification)
{
    HandleBits(NotificationBits(notification));
}

// The order matters: the machine's layer thickness is taken over first and the settings are loaded
// next, because RefreshPage under Contents relies on both.
void ViewToolPage::HandleBits(uint32_t bits)
{
    SliceManagerImpl* manager = Manager();
    if (!manager || !m_hWnd || !bits)
        return;
    if (bits & MachineChanged) {
        CorvanCore::DataSet& set = manager->GetDataSet();
        // Without a machine the present slice parameters stay in force.
        if (MachineLayer::HasMachine(&set)) {
            manager->SetSliceParameters(SliceManagerImpl::ParametersFromMachine(set));
            LoadPartThickness();
            SyncScrollBar();
            ApplySettings();
        }
    }
    if (bits & Reload) {
        LoadSettings();
        // Takes back what the combo box really selected: an index it doesn't have clears the
        // selection and is then stored as -1.
        manager->GetSettings().PartDisplay =
            int32_t(::SendMessageW(::GetDlgItem(m_hWnd, IDC_PART_DISPLAY), CB_GETCURSEL, 0, 0));
    }
    if (bits & Contents) {
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DISPLAY_MENU), manager->HasSliceDisplay(false));
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DISPLAY_MODE), manager->HasSliceDisplay(false));
        // Enables or disables as a first step; RefreshPage below makes the final decision, since
        // it also looks at the height of the contents.
        EnableControls(manager->HasSliceDisplay(false) && manager->HasSliceDisplay(true));
        UpdateDisplayModeTexts();
        RefreshPage();
    }
    if (bits & Filter) {
        UpdateBordersOnlyButton();
        Redraw();
    }
}

} // namespace SliceViewer
