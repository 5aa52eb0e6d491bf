/*
 * Runs the cut tool's window: a container with four embedded pages (polyline, circle, toothed
 * line, section) and a small dialog for typed coordinates. Pages hold no settings; they pass
 * clicks, left edit boxes and slider moves to the container. There ReadControls fills the members,
 * ApplyActivePage converts them to internal units in m_data and saves them, and WriteControls
 * shows them again. The drawing, the preview and CutTool::RunCut work from m_data. Two flags guard
 * the round trip: m_ready until the controls are first filled, m_writing while they are being
 * filled.
 */
#include "tools/creation/cut/CutDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "model/scene/core/IMouseManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "tools/creation/CreatePartShapes.h"
#include "tools/creation/PartGeometry.h"
#include "tools/creation/cut/CutRun.h"
#include "kernel/mesh/core/MStlBase.h"
#include "mfcext/Behaviours.h"
#include "platform/gdiplus/Gdiplus.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/tooldialogs/DialogHelpers.h"
#include "ui/view/CorvanView.h"
#include "ui/view/FrameDrawing.h"

namespace {

// Drives RefreshEnabling, because points can be added to the cut data in the views without any
// page control sending a command.
constexpr UINT_PTR kEnablingTimer = 10001;
// These numbers serve at once as index into m_pages, as item of the tab control and as the stored
// cur_tab value, so the order of the templates has to match them.
constexpr int kPolyline = 0, kCircle = 1, kStraight = 2, kSection = 3;

bool Inches() { return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH; }
std::wstring UnitName() { return MUserUnit::GetInstance().GetAbbreviation(); }
// The page has four notch sizes; these keys belong to the first three entries of m_notchSize.
constexpr const wchar_t* kNotchKeys[3] = {L"notch_height", L"notch_offset", L"side_clearance"};
// The position is the index into m_pin, and ApplyActivePage picks the values by that index, so the
// order must not change.
constexpr const wchar_t* kPinKeys[7] = {L"pin_cyl_r", L"pin_cyl_h", L"pin_cyl_tolerance", L"pin_cyl_d",
                                        L"pin_front_clearance", L"pin_side_clearance", L"pin_total_clearance"};

int32_t Internal(double userValue) { return MUserUnit::GetInstance().ConvertFromUIToStlUnits(userValue); }

// The text is also what ReadNumber reads back, so a member takes on the shown precision after one
// round trip: 1.23456 is written as 1.235 in millimetres and is 1.235 from then on. Inches get two
// more decimals because the unit is larger.
void WriteNumber(CWnd& page, UINT id, double value)
{
    wchar_t text[64];
    std::swprintf(text, 64, Inches() ? L"%.5f" : L"%.3f", value);
    page.SetDlgItemText(int(id), text);
}

// Text that does not parse leaves the value as it was, so an emptied or mistyped box falls back to
// the last good number.
void ReadNumber(CWnd& page, UINT id, double& value)
{
    CString text;
    page.GetDlgItemText(int(id), text);
    double read = 0;
    if (WideStringToDouble(std::wstring(text.GetString()), read))
        value = read;
}

bool Checked(CWnd& page, UINT id) { return page.IsDlgButtonChecked(int(id)) == BST_CHECKED; }
void Check(CWnd& page, UINT id, bool on) { page.CheckDlgButton(int(id), on ? BST_CHECKED : BST_UNCHECKED); }

template <size_t N>
int ReadRadio(CWnd& page, const UINT (&ids)[N], int current)
{
    // The first ticked button wins. With none ticked the current choice is kept, so the result
    // stays a usable index.
    for (size_t k = 0; k < N; ++k)
        if (Checked(page, ids[k]))
            return int(k);
    return current;
}

template <size_t N>
void WriteRadio(CWnd& page, const UINT (&ids)[N], int index)
{
    // Sets the whole group, so the previous choice is cleared too; an index outside the group
    // leaves no button ticked.
    for (size_t k = 0; k < N; ++k)
        Check(page, ids[k], int(k) == index);
}

void Enable(CWnd& page, std::initializer_list<UINT> ids, bool on)
{
    for (UINT id : ids)
        EnableDialogControl(page, id, on);
}

template <class T>
void LoadDual(const wchar_t* chapter, const wchar_t* key, double& value)
{
    // The type has to be the one the element is stored with, float for the polyline and circle
    // pages and double elsewhere here. Without an element the member keeps its default.
    if (auto* element = PreferenceDual<T>(chapter, key))
        value = double(element->GetCurrent());
}

template <class T>
void SaveDual(const wchar_t* chapter, const wchar_t* key, double value)
{
    // GetCurrent is assigned through, so this changes the element itself; the type has to match
    // the one LoadDual uses for the same key.
    if (auto* element = PreferenceDual<T>(chapter, key))
        element->GetCurrent() = T(value);
}

// Moves the controls by the offset that brings the anchor onto the target's top left.
void MoveGroupOnto(CWnd& page, std::initializer_list<UINT> group, UINT anchor, UINT target)
{
    CWnd* from = page.GetDlgItem(int(anchor));
    CWnd* to = page.GetDlgItem(int(target));
    if (!from || !to)
        return;
    CRect a, t;
    from->GetWindowRect(&a);
    to->GetWindowRect(&t);
    // Worked out once, before anything moves, because the anchor may itself be in the group. An
    // anchor at (300, 40) and a target at (20, 60) shift the whole group by (-280, 20), which
    // keeps its inner layout.
    const int dx = t.left - a.left, dy = t.top - a.top;
    for (UINT id : group) {
        CWnd* control = page.GetDlgItem(int(id));
        if (!control)
            continue;
        CRect r;
        control->GetWindowRect(&r);
        // GetWindowRect answers in screen coordinates, while MoveWindow wants those of the page.
        page.ScreenToClient(&r);
        control->MoveWindow(r.left + dx, r.top + dy, r.Width(), r.Height(), FALSE);
    }
}

// Under a picture's see-through parts, the page's own shading over the picture's height.
MFCA::GdiPlusParamBrush PageShadingUnder(CGradientTabDialog& page, CWnd& picture)
{
    CRect area;
    picture.GetWindowRect(&area);
    page.ScreenToClient(&area);
    // The bottom edge of a rectangle lies one pixel beyond its last row, hence the - 1.
    CPoint top(area.left, area.top), bottom(area.left, area.bottom - 1);
    const COLORREF colours[2] = {page.GetColorOfPoint(top), page.GetColorOfPoint(bottom)};
    auto colour = [](COLORREF c) { return Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)); };
    // The gradient runs over the picture's own height from 0, in the two colours the page has at
    // the picture's first and last row, so the seam does not show. The length is at least 1, as a
    // gradient between two equal points is not valid.
    return MFCA::GdiPlusParamBrush(new Gdiplus::LinearGradientBrush(
        Gdiplus::PointF{0, 0}, Gdiplus::PointF{0, Gdiplus::REAL(std::max(1, area.Height() - 1))},
        colour(colours[0]), colour(colours[1])));
}

// Null without an application, a database or an active data set; the callers have to cope with
// that.
CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    return db ? db->GetActiveDataSet() : nullptr;
}

} // namespace

// ---- page ----

CDlgCutPage::CDlgCutPage(UINT templateId, CDlgCutContainer& owner, int tab)
    : CGradientTabDialog(templateId, nullptr), m_owner(owner), m_tab(tab)
{
}

BOOL CDlgCutPage::OnInitDialog()
{
    CGradientTabDialog::OnInitDialog();
    // The section page goes without a timer. The three line pages keep theirs also while hidden,
    // and any tick refreshes the controls of the whole window.
    if (m_tab != kSection)
        SetTimer(kEnablingTimer, 200);
    return TRUE;
}

BOOL CDlgCutPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // A non-zero lParam means the message came from a control. Edit boxes count when they lose the
    // focus, not on each key, so a half-typed number is not applied.
    if (lParam && (code == BN_CLICKED || code == EN_KILLFOCUS || code == CBN_SELCHANGE)) {
        m_owner.OnPageCommand(*this, id, code);
        return TRUE;
    }
    return CGradientTabDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgCutPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam == kEnablingTimer) {
            m_owner.RefreshEnabling();
            return 0;
        }
        break;
    case WM_HSCROLL:
        // Both sliders of the toothed page arrive here; their positions are read later by
        // ReadControls, so the message's own parameters are not needed.
        m_owner.OnPageScroll(*this);
        return 0;
    case WM_DESTROY:
        // Harmless on the section page, where no such timer was set: KillTimer then just reports
        // failure.
        KillTimer(kEnablingTimer);
        break;
    default:
        break;
    }
    return CGradientTabDialog::WindowProc(message, wParam, lParam);
}

// A page is a dialog of its own, so Escape inside it would otherwise close the page alone; it is
// passed on to close the whole tool.
void CDlgCutPage::OnCancel() { m_owner.OnCancel(); }

// ---- coordinate entry ----

BOOL CDlgCutCoordinates::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int axis = 0; axis < 3; ++axis) {
        SetDlgItemText(int(kUnits[axis]), UnitName().c_str());
        WriteNumber(*this, kEdits[axis], value[axis]);
        // The fixed axis is still shown but cannot be edited. CoordinateEntry passes 2, which
        // greys Z.
        const bool on = fixedAxis != axis;
        Enable(*this, {kLabels[axis], kEdits[axis], kUnits[axis]}, on);
    }
    return TRUE;
}

void CDlgCutCoordinates::OnOK()
{
    // A box that does not parse keeps the value the dialog was opened with.
    for (int axis = 0; axis < 3; ++axis)
        ReadNumber(*this, kEdits[axis], value[axis]);
    CDialog::OnOK();
}

// ---- container ----

BEGIN_MESSAGE_MAP(CDlgCutContainer, CDialogCorvan)
    ON_NOTIFY(TCN_SELCHANGE, CDlgCutContainer::kTabs, OnTabChanged)
END_MESSAGE_MAP()

CDlgCutContainer::CDlgCutContainer(CWnd* parent) : CDialogCorvan(kTemplate, parent), DialogWithLog(this)
{
    const UINT templates[4] = {kPolylineTemplate, kCircleTemplate, kStraightTemplate, kSectionTemplate};
    // Only the objects are made here; their windows follow in OnInitDialog through EmbedTabPage,
    // so no control of a page may be touched before that.
    for (int tab = 0; tab < 4; ++tab)
        m_pages[tab] = std::make_unique<CDlgCutPage>(templates[tab], *this, tab);
    try {
        m_pinsPicture.SetImageFromResource(MAKEINTRESOURCEW(kPinsPng), L"PNG", AfxGetResourceHandle(), 0);
    } catch (const std::runtime_error&) {
        // Without its picture the pins' sizes still read.
    }
}

CDlgCutContainer::~CDlgCutContainer()
{
    // The views' layers hold a function that captured this object and possibly a pointer to
    // m_preview. Both must go before the members do, or the next redraw would use a destroyed
    // dialog. The preview pointer is cleared only if it is this dialog's own.
    if (m_drawsOverlay)
        CCorvanView::FrameLayers().cutTool = nullptr;
    if (CCorvanView::FrameLayers().cutPreview == &m_preview)
        CCorvanView::FrameLayers().cutPreview = nullptr;
}

BOOL CDlgCutContainer::Create(CWnd* parent) { return CDialogCorvan::Create(kTemplate, parent); }

// Stored choices are clamped because they later serve as indices of pages, radio buttons and list
// entries: a cur_tab of 7 becomes 3, the last page. Numbers read through LoadDual keep the
// member's default when no element exists. The tooth type, both sliders and the Z cut tick are not
// read here, so they start from the members' defaults.
void CDlgCutContainer::LoadSettings()
{
    m_tab = std::clamp(PreferenceValue<int32_t>(kChapter, L"cur_tab", 0), 0, 3);
    m_showCoordinates = PreferenceValue<bool>(kChapter, L"show_coordinate", false);
    LoadDual<double>(kChapter, L"z_cut", m_zLevel);
    m_negativeDirection = PreferenceValue<bool>(kChapter, L"neg_dir", true);
    m_offsetInner = PreferenceValue<bool>(kChapter, L"offset_inner", false);
    m_straightCut = PreferenceValue<bool>(kChapter, L"straight_cut", true);

    m_polyRounding = PreferenceValue<bool>(kPolylineChapter, L"is_rounding", false);
    LoadDual<float>(kPolylineChapter, L"rounding", m_polyRadius);
    m_polyClearanceOn = PreferenceValue<bool>(kPolylineChapter, L"is_clearance", false);
    LoadDual<float>(kPolylineChapter, L"clearance", m_polyClearance);
    m_polyDirection = std::clamp(PreferenceValue<int32_t>(kPolylineChapter, L"clearance_direction", 0), 0, 2);
    m_polyPreview = std::clamp(PreferenceValue<int32_t>(kPolylineChapter, L"preview_type", 0), 0, 1);

    LoadDual<float>(kCircleChapter, L"radius", m_radius);
    LoadDual<float>(kCircleChapter, L"tolerance", m_tolerance);
    m_notch = PreferenceValue<bool>(kCircleChapter, L"is_notch", true);
    LoadDual<float>(kCircleChapter, L"notch_width", m_notchWidth);
    LoadDual<float>(kCircleChapter, L"notch_height", m_notchHeight);
    m_notchAngle = PreferenceValue<float>(kCircleChapter, L"notch_angle", 0.0f);
    m_circleClearanceOn = PreferenceValue<bool>(kCircleChapter, L"is_clearance", true);
    LoadDual<float>(kCircleChapter, L"clearance", m_circleClearance);
    m_circlePreview = std::clamp(PreferenceValue<int32_t>(kCircleChapter, L"preview_type", 0), 0, 1);

    LoadDual<double>(kTeethChapter, L"height", m_custom.height);
    LoadDual<double>(kTeethChapter, L"base_length", m_custom.base);
    LoadDual<double>(kTeethChapter, L"top_length", m_custom.top);
    LoadDual<double>(kTeethChapter, L"interval", m_custom.interval);
    LoadDual<double>(kTeethChapter, L"offset", m_custom.offset);
    m_teethRounding = PreferenceValue<bool>(kTeethChapter, L"is_rounding", false);
    LoadDual<double>(kTeethChapter, L"rounding", m_teethRadius);
    m_teethClearanceOn = PreferenceValue<bool>(kTeethChapter, L"is_clearance", true);
    LoadDual<double>(kTeethChapter, L"clearance", m_teethClearance);
    m_teethDirection = std::clamp(PreferenceValue<int32_t>(kTeethChapter, L"clearance_direction", 0), 0, 2);
    m_teethPreview = std::clamp(PreferenceValue<int32_t>(kTeethChapter, L"preview_type", 0), 0, 1);

    m_type = std::clamp(PreferenceValue<int32_t>(kSectionChapter, L"type", 0), 0, 2);
    // The key's spelling is part of the stored settings and has to be the same in SaveSettings, or
    // the saved choice would no longer be found.
    m_feature = std::clamp(PreferenceValue<int32_t>(kSectionChapter, L"sdvanced_feature", 0), 0, 2);
    for (int k = 0; k < 7; ++k)
        LoadDual<double>(kSectionChapter, kPinKeys[k], m_pin[k]);
    for (int k = 0; k < 3; ++k)
        LoadDual<double>(kSectionChapter, kNotchKeys[k], m_notchSize[k]);
    m_gapOn = PreferenceValue<bool>(kSectionChapter, L"clearance_option", false);
    LoadDual<double>(kSectionChapter, L"front_clearance", m_gap);
    m_gapFrom = std::clamp(PreferenceValue<int32_t>(kSectionChapter, L"clearance_direction", 0), 0, 2);
}

void CDlgCutContainer::SaveSettings()
{
    // When the tabs are reduced to the polyline, m_tab is forced to 0. Saving m_storedTab instead
    // keeps the user's own choice: a stored 3 stays 3.
    SetPreferenceValue<int32_t>(kChapter, L"cur_tab", m_polylineOnly ? m_storedTab : m_tab);
    SetPreferenceValue<bool>(kChapter, L"show_coordinate", m_showCoordinates);
    SaveDual<double>(kChapter, L"z_cut", m_zLevel);
    SetPreferenceValue<bool>(kChapter, L"neg_dir", m_negativeDirection);
    SetPreferenceValue<bool>(kChapter, L"offset_inner", m_offsetInner);
    SetPreferenceValue<bool>(kChapter, L"straight_cut", m_straightCut);

    SetPreferenceValue<bool>(kPolylineChapter, L"is_rounding", m_polyRounding);
    SaveDual<float>(kPolylineChapter, L"rounding", m_polyRadius);
    SetPreferenceValue<bool>(kPolylineChapter, L"is_clearance", m_polyClearanceOn);
    SaveDual<float>(kPolylineChapter, L"clearance", m_polyClearance);
    SetPreferenceValue<int32_t>(kPolylineChapter, L"clearance_direction", m_polyDirection);
    SetPreferenceValue<int32_t>(kPolylineChapter, L"preview_type", m_polyPreview);

    SaveDual<float>(kCircleChapter, L"radius", m_radius);
    SaveDual<float>(kCircleChapter, L"tolerance", m_tolerance);
    SetPreferenceValue<bool>(kCircleChapter, L"is_notch", m_notch);
    SaveDual<float>(kCircleChapter, L"notch_width", m_notchWidth);
    SaveDual<float>(kCircleChapter, L"notch_height", m_notchHeight);
    SetPreferenceValue<float>(kCircleChapter, L"notch_angle", float(m_notchAngle));
    SetPreferenceValue<bool>(kCircleChapter, L"is_clearance", m_circleClearanceOn);
    SaveDual<float>(kCircleChapter, L"clearance", m_circleClearance);
    SetPreferenceValue<int32_t>(kCircleChapter, L"preview_type", m_circlePreview);

    SaveDual<double>(kTeethChapter, L"height", m_custom.height);
    SaveDual<double>(kTeethChapter, L"base_length", m_custom.base);
    SaveDual<double>(kTeethChapter, L"top_length", m_custom.top);
    SaveDual<double>(kTeethChapter, L"interval", m_custom.interval);
    SaveDual<double>(kTeethChapter, L"offset", m_custom.offset);
    SetPreferenceValue<bool>(kTeethChapter, L"is_rounding", m_teethRounding);
    SaveDual<double>(kTeethChapter, L"rounding", m_teethRadius);
    SetPreferenceValue<bool>(kTeethChapter, L"is_clearance", m_teethClearanceOn);
    SaveDual<double>(kTeethChapter, L"clearance", m_teethClearance);
    SetPreferenceValue<int32_t>(kTeethChapter, L"clearance_direction", m_teethDirection);
    SetPreferenceValue<int32_t>(kTeethChapter, L"preview_type", m_teethPreview);

    SetPreferenceValue<int32_t>(kSectionChapter, L"type", m_type);
    SetPreferenceValue<int32_t>(kSectionChapter, L"sdvanced_feature", m_feature);
    for (int k = 0; k < 7; ++k)
        SaveDual<double>(kSectionChapter, kPinKeys[k], m_pin[k]);
    for (int k = 0; k < 3; ++k)
        SaveDual<double>(kSectionChapter, kNotchKeys[k], m_notchSize[k]);
    SetPreferenceValue<bool>(kSectionChapter, L"clearance_option", m_gapOn);
    SaveDual<double>(kSectionChapter, L"front_clearance", m_gap);
    SetPreferenceValue<int32_t>(kSectionChapter, L"clearance_direction", m_gapFrom);
}

// The order of the steps matters. The settings are loaded before m_storedTab is taken from them,
// the pages are embedded before their controls are looked up, and the lists and slider ranges are
// filled before WriteControls selects in them. Then m_ready is set, and SelectTab comes last
// because it reads the controls back through ApplyActivePage.
BOOL CDlgCutContainer::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddDropContainer(nullptr, kOptions, true, true, false);
    InitDropContainers();
    LoadSettings();
    m_tabs.SubclassDlgItem(kTabs, this);
    const UINT templates[4] = {kPolylineTemplate, kCircleTemplate, kStraightTemplate, kSectionTemplate};
    for (int tab = 0; tab < 4; ++tab) {
        EmbedTabPage(*this, m_tabs, *m_pages[tab], templates[tab], tab);
        // Above the tab control, which would otherwise take the clicks over the page.
        ::SetWindowPos(m_pages[tab]->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        m_pages[tab]->ShowWindow(SW_HIDE);
    }
    // The printer takes parts cut along a drawn polyline only.
    m_polylineOnly = CutTool::PrinterFrontEndActive();
    if (m_polylineOnly) {
        // Deleted from the end, since removing item 1 first would move the later items down and
        // change their indices.
        for (int tab = 3; tab >= 1; --tab)
            m_tabs.DeleteItem(tab);
        // Has to happen before m_tab is overwritten, as SaveSettings writes this value back.
        m_storedTab = m_tab;
        m_tab = kPolyline;
    }
    CDialog& section = Page(kSection);
    // The notch group shares the cut types' area; the template keeps it apart.
    MoveGroupOnto(section,
                  {kNotchCaption, kNotchLabels[0], kNotchEdits[0], kNotchUnits[0], kNotchLabels[1], kNotchEdits[1],
                   kNotchUnits[1], kNotchLabels[2], kNotchEdits[2], kNotchUnits[2], kNotchLabels[3], kNotchEdits[3],
                   kNotchUnits[3], kNotchPicture},
                  kNotchCaption, kTypeRadios[0]);
    // Each step depends on the one before: the control must exist and be subclassed, and the
    // bitmap loaded, before it is shown. If one fails, the picture is left out and the page still
    // works.
    if (section.GetDlgItem(int(kNotchPicture)) && m_notchPicture.SubclassDlgItem(int(kNotchPicture), &section) &&
        m_notchBitmap.LoadBitmap(kNotchPicture))
        m_notchPicture.SetBitmap(static_cast<HBITMAP>(m_notchBitmap.GetSafeHandle()));
    if (section.GetDlgItem(int(kPinsPicture)) && m_pinsPicture.SubclassDlgItem(int(kPinsPicture), &section))
        MFCA::WndBackground::SetBrush(m_pinsPicture, PageShadingUnder(*m_pages[kSection], m_pinsPicture));
    HWND feature = ::GetDlgItem(section.m_hWnd, int(kFeature));
    // The place in the list is the value of m_feature: 0 for the plain cut types, 1 for the notch,
    // 2 for the pins. A change of order would change the meaning of stored settings.
    for (UINT text : kFeatureTexts) {
        const std::wstring item = CreatePart::Text(text);
        ::SendMessageW(feature, CB_ADDSTRING, 0, LPARAM(item.c_str()));
    }
    HWND gapFrom = ::GetDlgItem(section.m_hWnd, int(kGapFrom));
    for (UINT text : kGapFromTexts) {
        const std::wstring item = CreatePart::Text(text);
        ::SendMessageW(gapFrom, CB_ADDSTRING, 0, LPARAM(item.c_str()));
    }
    CDialog& straight = Page(kStraight);
    for (int k = 0; k < 3; ++k) {
        // Pure magenta in the bitmaps is not drawn, so the page shows through there.
        m_toothPictures[k].SetTransparentColour(RGB(255, 0, 255));
        if (straight.GetDlgItem(int(kToothPictures[k])) &&
            m_toothPictures[k].SubclassDlgItem(int(kToothPictures[k]), &straight) &&
            m_toothBitmaps[k].LoadBitmap(kToothPictures[k]))
            m_toothPictures[k].SetBitmap(static_cast<HBITMAP>(m_toothBitmaps[k].GetSafeHandle()));
    }
    // Set before WriteControls, because a slider pulls a position outside its range back to the
    // limit: with the default range of 0 to 100, a scale of 150 would end up as 100.
    straight.SendDlgItemMessage(int(kScale), TBM_SETRANGE, TRUE, MAKELPARAM(1, 200));
    straight.SendDlgItemMessage(int(kOffsetRatio), TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    WriteControls();
    // The gap shows in the views while the window is up on the section page, drawing or not.
    CCorvanView::FrameLayers().cutTool = [this](CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set) {
        if (context && set && m_hWnd && ::IsWindowVisible(m_hWnd) && m_data.mode == MCutData::MODE_SECTION)
            m_data.DrawSectionClearance(*context, *set);
    };
    // Tells the destructor that the layer now holds a function bound to this object and has to be
    // emptied.
    m_drawsOverlay = true;
    // From here on ReadControls and the page commands take effect. Set any earlier, they could
    // read controls that are still blank over the loaded settings.
    m_ready = true;
    m_tabs.SetCurSel(m_tab);
    // Called explicitly because SetCurSel does not send TCN_SELCHANGE.
    SelectTab(m_tab);
    return TRUE;
}

// Used both for the cut data and for the log, so the two cannot show different lengths. The result
// is in the user unit.
CutTool::ToothLengths CDlgCutContainer::ToothLengths() const
{
    return CutTool::ComputeToothLengths(m_toothType, m_scale, m_offsetRatio, Inches(), m_teethRounding, m_teethRadius,
                                        m_custom);
}

// Reads the four pages together, whichever is in front: hidden pages keep their windows, so their
// controls still answer. Nothing is checked against the cut data here; values that do not parse or
// lists without a selection leave the member unchanged.
void CDlgCutContainer::ReadControls()
{
    // During WriteControls some controls still show old values, and reading them then would
    // overwrite the members that are about to be shown.
    if (!m_hWnd || m_writing || !m_ready)
        return;
    m_zCut = Checked(*this, kZCut);
    ReadNumber(*this, kZLevel, m_zLevel);
    m_showCoordinates = Checked(*this, kShowCoordinates);
    m_negativeDirection = Checked(*this, kNegativeDirection);
    m_offsetInner = Checked(*this, kOffsetInner);
    m_straightCut = Checked(*this, kStraightCut);

    CDialog& poly = Page(kPolyline);
    m_polyRounding = Checked(poly, kPolylineRounding);
    ReadNumber(poly, kPolylineRadius, m_polyRadius);
    m_polyClearanceOn = Checked(poly, kPolylineClearanceOn);
    ReadNumber(poly, kPolylineClearance, m_polyClearance);
    m_polyDirection = ReadRadio(poly, kDirections, m_polyDirection);
    m_polyPreview = ReadRadio(poly, kPreviewTypes, m_polyPreview);

    CDialog& circle = Page(kCircle);
    ReadNumber(circle, kRadius, m_radius);
    ReadNumber(circle, kTolerance, m_tolerance);
    m_notch = Checked(circle, kNotch);
    ReadNumber(circle, kNotchWidth, m_notchWidth);
    ReadNumber(circle, kNotchHeight, m_notchHeight);
    ReadNumber(circle, kNotchAngle, m_notchAngle);
    m_circleClearanceOn = Checked(circle, kCircleClearanceOn);
    ReadNumber(circle, kCircleClearance, m_circleClearance);
    m_circlePreview = ReadRadio(circle, kPreviewTypes, m_circlePreview);

    CDialog& straight = Page(kStraight);
    m_toothType = ReadRadio(straight, kToothTypes, m_toothType);
    m_scale = int(straight.SendDlgItemMessage(int(kScale), TBM_GETPOS, 0, 0));
    m_offsetRatio = int(straight.SendDlgItemMessage(int(kOffsetRatio), TBM_GETPOS, 0, 0));
    // Follows the order of kToothEdits, as does the matching array in WriteControls: height, base,
    // top, interval, offset.
    double* custom[5] = {&m_custom.height, &m_custom.base, &m_custom.top, &m_custom.interval, &m_custom.offset};
    for (int k = 0; k < 5; ++k)
        ReadNumber(straight, kToothEdits[k], *custom[k]);
    m_teethRounding = Checked(straight, kTeethRounding);
    ReadNumber(straight, kTeethRadius, m_teethRadius);
    m_teethClearanceOn = Checked(straight, kTeethClearanceOn);
    ReadNumber(straight, kTeethClearance, m_teethClearance);
    m_teethDirection = ReadRadio(straight, kDirections, m_teethDirection);
    m_teethPreview = ReadRadio(straight, kPreviewTypes, m_teethPreview);

    CDialog& section = Page(kSection);
    m_type = ReadRadio(section, kTypeRadios, m_type);
    const LRESULT feature = ::SendMessageW(::GetDlgItem(section.m_hWnd, int(kFeature)), CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 when nothing is selected; the range test keeps such an answer out of
    // m_feature.
    if (feature >= 0 && feature <= 2)
        m_feature = int(feature);
    for (int k = 0; k < 7; ++k)
        ReadNumber(section, kPinEdits[k], m_pin[k]);
    for (int k = 0; k < 4; ++k) {
        ReadNumber(section, kNotchEdits[k], m_notchSize[k]);
        // Negative sizes become 0. The box shows the corrected number once WriteControls runs
        // after the command.
        m_notchSize[k] = std::max(m_notchSize[k], 0.0);
    }
    // The pins' spacing has a least value.
    m_pin[3] = std::max(m_pin[3], 0.01);
    m_gapOn = Checked(section, kGapOn);
    ReadNumber(section, kGap, m_gap);
    // A typed -1 turns into 0 here and is then shown as 0.000 in millimetres.
    m_gap = std::max(m_gap, 0.0);
    const LRESULT from = ::SendMessageW(::GetDlgItem(section.m_hWnd, int(kGapFrom)), CB_GETCURSEL, 0, 0);
    if (from >= 0 && from <= 2)
        m_gapFrom = int(from);
}

void CDlgCutContainer::WriteControls()
{
    if (!m_hWnd)
        return;
    // Filling and hiding controls can make them send notifications; hiding the edit box that has
    // the focus makes it lose it. OnPageCommand and ReadControls ignore those while the flag is
    // set. There must be no return between here and the end, or the window would stop reacting.
    m_writing = true;
    Check(*this, kZCut, m_zCut);
    WriteNumber(*this, kZLevel, m_zLevel);
    SetDlgItemText(int(kUnit), UnitName().c_str());
    Check(*this, kShowCoordinates, m_showCoordinates);
    Check(*this, kNegativeDirection, m_negativeDirection);
    Check(*this, kOffsetInner, m_offsetInner);
    Check(*this, kStraightCut, m_straightCut);

    CDialog& poly = Page(kPolyline);
    Check(poly, kPolylineRounding, m_polyRounding);
    WriteNumber(poly, kPolylineRadius, m_polyRadius);
    Check(poly, kPolylineClearanceOn, m_polyClearanceOn);
    WriteNumber(poly, kPolylineClearance, m_polyClearance);
    WriteRadio(poly, kDirections, m_polyDirection);
    WriteRadio(poly, kPreviewTypes, m_polyPreview);

    CDialog& circle = Page(kCircle);
    WriteNumber(circle, kRadius, m_radius);
    WriteNumber(circle, kTolerance, m_tolerance);
    Check(circle, kNotch, m_notch);
    WriteNumber(circle, kNotchWidth, m_notchWidth);
    WriteNumber(circle, kNotchHeight, m_notchHeight);
    WriteNumber(circle, kNotchAngle, m_notchAngle);
    Check(circle, kCircleClearanceOn, m_circleClearanceOn);
    WriteNumber(circle, kCircleClearance, m_circleClearance);
    WriteRadio(circle, kPreviewTypes, m_circlePreview);
    for (UINT unit : kCircleUnits)
        circle.SetDlgItemText(int(unit), UnitName().c_str());

    CDialog& straight = Page(kStraight);
    WriteRadio(straight, kToothTypes, m_toothType);
    straight.SendDlgItemMessage(int(kScale), TBM_SETPOS, TRUE, m_scale);
    straight.SendDlgItemMessage(int(kOffsetRatio), TBM_SETPOS, TRUE, m_offsetRatio);
    const double custom[5] = {m_custom.height, m_custom.base, m_custom.top, m_custom.interval, m_custom.offset};
    for (int k = 0; k < 5; ++k)
        WriteNumber(straight, kToothEdits[k], custom[k]);
    Check(straight, kTeethRounding, m_teethRounding);
    WriteNumber(straight, kTeethRadius, m_teethRadius);
    Check(straight, kTeethClearanceOn, m_teethClearanceOn);
    WriteNumber(straight, kTeethClearance, m_teethClearance);
    WriteRadio(straight, kDirections, m_teethDirection);
    WriteRadio(straight, kPreviewTypes, m_teethPreview);
    // Only the custom profile shows its lengths; the others follow the sliders.
    const bool customType = m_toothType == 3;
    for (UINT id : kToothEdits)
        ShowDialogControl(straight, id, customType);
    // The range takes in the five labels that WriteLog prints, 4590, 4593, 4595, 4597 and 4599.
    for (UINT id = 4590; id <= 4600; ++id)
        ShowDialogControl(straight, id, customType);
    for (UINT id : {kScale, kOffsetRatio, UINT(5455), UINT(5456)})
        ShowDialogControl(straight, id, !customType);
    // The three pictures belong to the fixed profiles 0 to 2; the custom profile, 3, shows none of
    // them.
    for (int k = 0; k < 3; ++k)
        ShowDialogControl(straight, kToothPictures[k], m_toothType == k);

    CDialog& section = Page(kSection);
    WriteRadio(section, kTypeRadios, m_type);
    ::SendMessageW(::GetDlgItem(section.m_hWnd, int(kFeature)), CB_SETCURSEL, WPARAM(m_feature), 0);
    // The feature chooses which group the section page shows: pins for 2, notch for 1, cut types
    // and gap for 0. They must exclude one another, because OnInitDialog moved the notch group
    // onto the place of the cut types.
    for (int k = 0; k < 7; ++k) {
        WriteNumber(section, kPinEdits[k], m_pin[k]);
        ShowDialogControl(section, kPinEdits[k], m_feature == 2);
        ShowDialogControl(section, kPinLabels[k], m_feature == 2);
    }
    for (int k = 0; k < 4; ++k) {
        WriteNumber(section, kNotchEdits[k], m_notchSize[k]);
        section.SetDlgItemText(int(kNotchUnits[k]), UnitName().c_str());
        for (UINT id : {kNotchEdits[k], kNotchLabels[k], kNotchUnits[k]})
            ShowDialogControl(section, id, m_feature == 1);
    }
    for (UINT id : {kNotchCaption, kNotchPicture})
        ShowDialogControl(section, id, m_feature == 1);
    ShowDialogControl(section, kPinsPicture, m_feature == 2);
    for (UINT id : kTypeRadios)
        ShowDialogControl(section, id, m_feature == 0);
    Check(section, kGapOn, m_gapOn);
    WriteNumber(section, kGap, m_gap);
    section.SetDlgItemText(int(kGapUnit), UnitName().c_str());
    ::SendMessageW(::GetDlgItem(section.m_hWnd, int(kGapFrom)), CB_SETCURSEL, WPARAM(m_gapFrom), 0);
    for (UINT id : {kGapOn, kGap, kGapUnit, kGapFrom, kGapFromLabel, kPickContours, kClearPicks})
        ShowDialogControl(section, id, m_feature == 0);
    m_writing = false;
}

void CDlgCutContainer::SelectTab(int tab)
{
    // The tab control answers -1 when no item is selected; that becomes the first page.
    m_tab = std::clamp(tab, 0, 3);
    SetWindowText(CreatePart::Text(m_tab == kSection ? kSectionTitle : kLineTitle).c_str());
    if (m_tab == kStraight) {
        // The toothed line has none of the shared options.
        const CDropContainer* options = FindContainer(kOptions);
        // With a button the shared options are folded up if they are open. Without one there is
        // nothing to fold, so the controls are hidden one by one.
        if (options && options->HasButton()) {
            if (options->IsDrop())
                UnDrop(kOptions);
        } else {
            for (UINT id : {kZCut, kZLevel, kUnit, kCoordinates, kShowCoordinates, kNegativeDirection, kOffsetInner,
                            kStraightCut})
                SetControlVisible(kOptions, id, false);
        }
        EnableDropContainer(kOptions, false);
    } else {
        // The container holds two sets of options in turn: height and coordinates for the drawn
        // lines, direction and notch choices for the section. Exactly one set is visible on these
        // tabs.
        const bool line = m_tab != kSection;
        for (UINT id : {kZCut, kZLevel, kUnit, kCoordinates, kShowCoordinates})
            SetControlVisible(kOptions, id, line);
        for (UINT id : {kNegativeDirection, kOffsetInner, kStraightCut})
            SetControlVisible(kOptions, id, !line);
        EnableDropContainer(kOptions, true);
    }
    for (int k = 0; k < 4; ++k)
        if (k != m_tab)
            m_pages[k]->ShowWindow(SW_HIDE);
    // Drawing and contour picking belong to the page being left, so an active mode of either kind
    // is ended before the cut data is reset. Other mouse modes are left alone.
    if (CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance())
        if (mouse->GetActiveModeIndex() == CorvanCore::MouseModes::CutContour ||
            mouse->GetActiveModeIndex() == CorvanCore::MouseModes::Cut)
            mouse->PopMode(true);
    m_pages[m_tab]->ShowWindow(SW_SHOW);
    // Needed when the call did not come from a click on the tab. Setting the selection sends no
    // notification, so this does not lead back here.
    if (m_tabs.m_hWnd && m_tabs.GetCurSel() != m_tab)
        m_tabs.SetCurSel(m_tab);
    // The line drawn on the previous page is dropped first; ApplyActivePage then puts the new
    // page's mode and sizes into the cleared data. The other way round, Reset could undo what was
    // just applied.
    m_data.Reset();
    ApplyActivePage();
    CorvanCore::RedrawAllViews();
}

// The one place where settings pass into m_data: controls to members, members from user units to
// internal units, then enabling and saving. Actions that depend on current values (drawing,
// preview, coordinate entry, the cut) call it first. Only the fields of the active page are
// written, under the mode that goes with it.
void CDlgCutContainer::ApplyActivePage()
{
    ReadControls();
    // The view decides whether it counts as a top view, which the height options need. Without an
    // active data set the last classification stands.
    if (CorvanCore::DataSet* set = ActiveDataSet()) {
        double a = 0, b = 0, c = 0;
        set->GetViewPoint().GetAngles(a, b, c);
        m_data.ClassifyView(a, b, c);
    }
    const bool top = m_data.topView;
    switch (m_tab) {
    case kPolyline:
        m_data.mode = MCutData::MODE_POLYLINE;
        // The tick alone is not enough: outside the top view the height limit is off although
        // m_zCut keeps the user's choice, so it comes back once the view is from the top again.
        m_data.zCutOn = top && m_zCut;
        m_data.zLevel = Internal(m_zLevel);
        m_data.coordinateDisplay = m_showCoordinates ? 2 : 0;
        m_data.polylineClearanceOn = m_polyClearanceOn;
        m_data.polylineClearanceDirection = m_polyDirection;
        m_data.polylineRoundingOn = m_polyRounding;
        m_data.polylineClearance = Internal(m_polyClearance);
        m_data.polylineRoundingRadius = Internal(m_polyRadius);
        break;
    case kCircle:
        m_data.mode = MCutData::MODE_CIRCLE;
        m_data.circleZCutOn = top && m_zCut;
        m_data.circleZLevel = Internal(m_zLevel);
        m_data.circleCoordinateDisplay = m_showCoordinates;
        m_data.circleClearanceOn = m_circleClearanceOn;
        m_data.notchOn = m_notch;
        m_data.circleTolerance = Internal(m_tolerance);
        m_data.circleRadius = Internal(m_radius);
        m_data.notchWidth = Internal(m_notchWidth);
        m_data.notchHeight = Internal(m_notchHeight);
        // Passed on without unit conversion, as it is an angle; WriteLog prints the same number
        // with a degree sign.
        m_data.notchAngle = float(m_notchAngle);
        m_data.circleClearance = Internal(m_circleClearance);
        break;
    case kStraight: {
        m_data.mode = MCutData::MODE_STRAIGHT;
        m_data.teethOn = true;
        m_data.teethClearanceOn = m_teethClearanceOn;
        m_data.teethRoundingOn = m_teethRounding;
        const CutTool::ToothLengths t = ToothLengths();
        // The cut data expects top, offset, interval, height, base. That differs from the order of
        // the edit boxes, so the two arrays must not be swapped for one another.
        const double lengths[5] = {t.top, t.offset, t.interval, t.height, t.base};
        for (int k = 0; k < 5; ++k)
            m_data.toothLengths[k] = Internal(lengths[k]);
        m_data.teethClearance = Internal(m_teethClearance);
        m_data.teethClearanceDirection = m_teethDirection;
        m_data.teethRoundingRadius = Internal(m_teethRadius);
        break;
    }
    default:
        m_data.mode = MCutData::MODE_SECTION;
        m_data.sectionType = m_type;
        m_data.advancedFeature = m_feature;
        m_data.sectionNotchHeight = Internal(m_notchSize[0]);
        m_data.notchOffset = Internal(m_notchSize[1]);
        m_data.notchSideClearance = Internal(m_notchSize[2]);
        m_data.notchFurtherLength = Internal(m_notchSize[3]);
        m_data.negativeDirection = m_negativeDirection;
        m_data.offsetInner = m_offsetInner;
        m_data.straightCut = m_straightCut;
        m_data.pinRadius = Internal(m_pin[0]);
        m_data.pinHeight = Internal(m_pin[1]);
        m_data.pinTolerance = Internal(m_pin[2]);
        m_data.pinDiameter = Internal(m_pin[3]);
        m_data.pinFrontClearance = Internal(m_pin[4]);
        m_data.pinSideClearance = Internal(m_pin[5]);
        m_data.pinTotalClearance = Internal(m_pin[6]);
        // A gap between the halves only for the straight section cuts without a feature.
        m_data.sectionClearanceOn = m_type != 2 && m_feature == 0 && m_gapOn;
        // With the gap off the direction is -1, which no entry of the list can give; m_gapFrom
        // itself keeps the user's choice for later.
        m_data.sectionClearanceDirection = m_data.sectionClearanceOn ? m_gapFrom : -1;
        m_data.sectionClearance = Internal(m_gap);
        break;
    }
    // After the switch, since it relies on the topView state just worked out and on the members
    // just read.
    RefreshEnabling();
    // Saved at each application, so the settings do not depend on how the window is closed later.
    SaveSettings();
}

// Brings the enabled state of every page in line with the view, the ticks, the drawn points and
// the preview. The pages' timers call it about every 200 ms, also when nothing has changed, so it
// must stay cheap and must not alter any setting.
void CDlgCutContainer::RefreshEnabling()
{
    if (!m_hWnd)
        return;
    const bool top = m_data.topView;
    Enable(*this, {kCoordinates, kShowCoordinates, kZCut}, top);
    // The height box needs both the top view and its tick. The tick is read from the control
    // itself, so a click shows its effect before the settings are applied.
    Enable(*this, {kZLevel, kUnit}, top && Checked(*this, kZCut));
    Enable(*this, {kNegativeDirection}, m_feature == 1);
    // The notch is always a straight tongue inside the face's outline: the other two options
    // have no cut to choose yet.
    Enable(*this, {kOffsetInner, kStraightCut}, false);
    CDialog& sectionPage = Page(kSection);
    // The same condition ApplyActivePage uses for sectionClearanceOn; the two have to agree, or
    // the page would offer a gap that the cut ignores.
    const bool gapAllowed = m_type != 2 && m_feature == 0;
    Enable(sectionPage, {kGapOn}, gapAllowed);
    Enable(sectionPage, {kPickContours, kClearPicks}, m_feature == 0 && m_type == 2);
    // Picking serves only the cut along picked contours.
    if (m_tab == kSection && m_type != 2)
        CutTool::EndContourPicking();
    Enable(sectionPage, {kGap, kGapUnit, kGapFrom, kGapFromLabel}, gapAllowed && Checked(sectionPage, kGapOn));
    // The cut data lets its preview go on a reset (a tab switch, a stopped run): the views'
    // preview goes with it, the camera back where it was.
    if (!m_data.previewShown && m_preview.IsActive())
        HidePreview();
    // While a preview shows, the settings it was built from are locked and only its clear button
    // is enabled on the line pages, so the outline on screen cannot differ from the controls.
    const bool preview = m_data.previewShown;
    const size_t points = m_data.modelPoints.size();

    CDialog& poly = Page(kPolyline);
    Enable(poly, {kPreview, kPreviewTypes[0], kPreviewTypes[1], kPolylineDraw, kPolylineClearanceOn, kPolylineRounding},
           !preview);
    // A polygon needs three points, and a line that is already closed cannot be closed again.
    Enable(poly, {kClose}, !preview && points >= 3 && !m_data.closed);
    Enable(poly, {kRemoveLast, kRemoveAll}, !preview && points >= 1);
    Enable(poly, {kPolylineClearance, 4558, kDirections[0], kDirections[1], kDirections[2]},
           !preview && Checked(poly, kPolylineClearanceOn));
    Enable(poly, {kPolylineRadius, 4560}, !preview && Checked(poly, kPolylineRounding));
    Enable(poly, {kClearPreview}, preview);

    CDialog& circle = Page(kCircle);
    Enable(circle, {kPreview, kPreviewTypes[0], kPreviewTypes[1], kCircleDraw, 4563, kRadius, 4564, 4565, kTolerance,
                    4566, kNotch, kCircleClearanceOn},
           !preview);
    Enable(circle, {4568, kNotchWidth, 4569, 4570, kNotchHeight, 4572, 4573, kNotchAngle, 4575},
           !preview && Checked(circle, kNotch));
    Enable(circle, {kCircleClearance, 4578}, !preview && Checked(circle, kCircleClearanceOn));
    Enable(circle, {kClearPreview}, preview);

    CDialog& straight = Page(kStraight);
    Enable(straight, {kPreview, kPreviewTypes[0], kPreviewTypes[1], kToothTypes[0], kToothTypes[1], kToothTypes[2],
                      kToothTypes[3], kScale, kOffsetRatio, kStraightDraw, kTeethRounding, kTeethClearanceOn},
           !preview);
    for (UINT id : kToothEdits)
        EnableDialogControl(straight, id, !preview);
    Enable(straight, {kTeethRadius, 5189}, !preview && Checked(straight, kTeethRounding));
    Enable(straight, {kTeethClearance, 4601, kDirections[0], kDirections[1], kDirections[2]},
           !preview && Checked(straight, kTeethClearanceOn));
    Enable(straight, {kClearPreview}, preview);
}

void CDlgCutContainer::OnPageChanged()
{
    ApplyActivePage();
    if (m_tab == kCircle) {
        // The centre stays where it was placed; the radius may have changed.
        m_data.ClearPoints();
    } else if (m_tab == kStraight) {
        // The points of a toothed line are dropped when one of its settings changes. Polyline
        // points stay and are used with the new settings.
        m_data.ClearPoints();
    }
    CorvanCore::RedrawAllViews();
}

// Buttons that perform an action return from their own branch. Whatever is left, such as ticks,
// radio buttons, lists and edited numbers, is a change of a setting and falls through to the end.
void CDlgCutContainer::OnPageCommand(CDlgCutPage& page, UINT id, UINT code)
{
    // Covers notifications sent while the window is being set up or filled by the program.
    if (!m_ready || m_writing)
        return;
    const int tab = page.Tab();
    if (code == BN_CLICKED) {
        if (id == kPolylineDraw || id == kCircleDraw || id == kStraightDraw) {
            StartDrawing();
            return;
        }
        if (id == kPreview) {
            ShowPreview();
            return;
        }
        if (id == kClearPreview) {
            ClearPreview();
            return;
        }
        if (tab == kSection && (id == kPickContours || id == kClearPicks)) {
            if (id == kPickContours)
                CutTool::StartContourPicking();
            else
                CutTool::ClearContourPicks();
            return;
        }
        if (tab == kPolyline && (id == kClose || id == kRemoveLast || id == kRemoveAll)) {
            if (id == kClose)
                m_data.ClosePolyline();
            else if (id == kRemoveLast)
                m_data.RemoveLastPoint();
            else
                m_data.Clear();
            // These three change the points alone, so the settings need not be read or saved; the
            // number of points does decide which of the buttons stay enabled.
            RefreshEnabling();
            CorvanCore::RedrawAllViews();
            return;
        }
    }
    OnPageChanged();
    // Writing back shows numbers as they were understood, rounded or raised to their least value,
    // and switches the visible groups after a change of feature or tooth type.
    WriteControls();
}

void CDlgCutContainer::OnPageScroll(CDlgCutPage&)
{
    if (!m_ready || m_writing)
        return;
    // Unlike after a command, the controls are not written back: the slider already shows its
    // position, and setting it would interfere with the drag.
    OnPageChanged();
}

bool CDlgCutContainer::StartDrawing()
{
    // The current settings go into the cut data before the mouse mode starts working on it.
    ApplyActivePage();
    const bool started = CutTool::StartCutDrawing(m_data);
    RefreshEnabling();
    CorvanCore::RedrawAllViews();
    return started;
}

void CDlgCutContainer::ShowPreview()
{
    ApplyActivePage();
    // A second outline is not built over a shown one; ClearPreview has to come first.
    if (m_data.previewShown)
        return;
    // The outline over the selected parts' extent in the drawing's plane.
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::DataSet* set = ActiveDataSet())
        CorvanCore::CollectSelectedPartsOfDataSet(parts, set);
    // Starts inside out, so the first point replaces both corners and an untouched pair can be
    // recognised afterwards by low being greater than high.
    MCutData::Point low(1e300, 1e300), high(-1e300, -1e300);
    for (CorvanCore::Part* part : parts) {
        std::unique_ptr<MStlBase> mesh = CreationTools::WorldCopyOfPart(*part);
        if (!mesh)
            continue;
        // World coordinates are turned into the drawing's frame, so that x and y of the points lie
        // in the plane in which the line was drawn.
        if (!m_data.frame.IsIdentity())
            mesh->Transform(m_data.frame);
        // Goes through the points rather than a bounding box, since a box that is turned with the
        // frame would come out larger than the part.
        for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next()) {
            low.x = std::min(low.x, double(p->x));
            low.y = std::min(low.y, double(p->y));
            high.x = std::max(high.x, double(p->x));
            high.y = std::max(high.y, double(p->y));
        }
    }
    // No part selected, or only empty meshes: the extent shrinks to the origin instead of passing
    // on the huge start values.
    if (low.x > high.x)
        low = high = MCutData::Point(0, 0);
    const CutTool::Outline outline = CutTool::CutOutline(m_data, low, high);
    // Without a usable line there is nothing to show, and the state stays as it was.
    if (outline.empty())
        return;
    // The outline is the one the cut takes (rounded corners, teeth, an open line closed
    // beyond the parts), swept along the direction the line was drawn in.
    if (!m_preview.Show(PreviewType() == 1, outline, ActiveDataSet(), m_data.frame))
        return;
    // Drawn by the views only while it shows: its pass sets the renderer's materials.
    CCorvanView::FrameLayers().cutPreview = &m_preview;
    m_data.previewPoints = outline;
    // Has to be set before RefreshEnabling, which hides an active preview whenever this flag is
    // false.
    m_data.previewShown = true;
    RefreshEnabling();
    CorvanCore::RedrawAllViews();
}

void CDlgCutContainer::ClearPreview()
{
    // The flag is the state the rest of the window goes by; it is cleared together with the points
    // before the views let go of the preview, so the controls are enabled again below.
    m_data.previewShown = false;
    m_data.previewPoints.clear();
    HidePreview();
    RefreshEnabling();
    CorvanCore::RedrawAllViews();
}

void CDlgCutContainer::HidePreview()
{
    m_preview.Hide(ActiveDataSet());
    // The layer is shared by the views, so it is emptied only if it still points to this dialog's
    // preview.
    if (CCorvanView::FrameLayers().cutPreview == &m_preview)
        CCorvanView::FrameLayers().cutPreview = nullptr;
}

int CDlgCutContainer::PreviewType() const
{
    switch (m_tab) {
    case kPolyline:
        return m_polyPreview;
    case kCircle:
        return m_circlePreview;
    case kStraight:
        return m_teethPreview;
    // The section page has no choice of preview type, so it gets the first one.
    default:
        return 0;
    }
}

void CDlgCutContainer::ClearCuttingLine()
{
    m_data.Clear();
    RefreshEnabling();
    CorvanCore::RedrawAllViews();
}

void CDlgCutContainer::EnterCoordinates(double x, double y)
{
    // User units to millimetres, then to internal units. With 10000 internal units to a
    // millimetre, 1.23456 would give 12345.6 and be cut to 12345; truncation goes towards zero for
    // negative values as well.
    const double mmToInternal = MUserUnit::GetInstance().ConvertFromUIToMm(1.0) * StdBase::MInternalUnits::Get();
    const double mx = std::trunc(x * mmToInternal), my = std::trunc(y * mmToInternal);
    // On the polyline page a typed pair adds a point, on the circle page it places the centre. The
    // other pages have no use for one and are only refreshed.
    if (m_tab == kPolyline)
        m_data.AddModelPoint(mx, my);
    else if (m_tab == kCircle)
        m_data.SetCircleCentreFromModel(mx, my);
    RefreshEnabling();
    CorvanCore::RedrawAllViews();
}

void CDlgCutContainer::CoordinateEntry()
{
    // Also brings topView up to date, which the test below depends on: typed X and Y are meant for
    // a line seen from above.
    ApplyActivePage();
    if (!m_data.topView) {
        AfxMessageBox(kNotTopView, MB_OK);
        return;
    }
    CDlgCutCoordinates entry(this);
    // Z is greyed, and only the first two values are used.
    entry.fixedAxis = 2;
    if (entry.DoModal() == IDOK)
        EnterCoordinates(entry.value[0], entry.value[1]);
}

void CDlgCutContainer::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogTabControl(int(kTabs));
    CDialog& page = Page(m_tab);
    // The control texts are looked up on the active page, because the control numbers belong to
    // that page and not to the container. The lines still go into the container's log stream.
    DialogWithLog::LogWriter lines(&page);
    std::wostringstream& out = log.Stream();
    const std::wstring unit = UnitName();
    // The line pages' rounding and clearance, each with its value when on.
    const auto roundingAndClearance = [&](UINT roundingId, bool rounding, double radius, UINT clearanceId,
                                          bool clearanceOn, double clearance) {
        out << FormatBoolLine(lines.GetControlText(int(roundingId)), rounding);
        if (rounding)
            out << FormatValueWithUnitLine(lines.GetControlText(int(roundingId)), radius, unit);
        out << FormatBoolLine(lines.GetControlText(int(clearanceId)), clearanceOn);
        if (clearanceOn) {
            out << FormatValueWithUnitLine(lines.GetControlText(int(clearanceId)), clearance, unit);
            out << lines.GetSelectedRadioText(int(kDirections[0])) << L"\n";
        }
    };
    switch (m_tab) {
    case kPolyline:
        roundingAndClearance(kPolylineRounding, m_polyRounding, m_polyRadius, kPolylineClearanceOn, m_polyClearanceOn,
                             m_polyClearance);
        break;
    case kCircle:
        out << FormatValueWithUnitLine(lines.GetControlText(4563), m_radius, unit);
        out << FormatValueWithUnitLine(lines.GetControlText(4565), m_tolerance, unit);
        out << FormatBoolLine(lines.GetControlText(int(kNotch)), m_notch);
        if (m_notch) {
            out << FormatValueWithUnitLine(lines.GetControlText(4568), m_notchWidth, unit);
            out << FormatValueWithUnitLine(lines.GetControlText(4570), m_notchHeight, unit);
            out << FormatValueWithUnitLine(lines.GetControlText(4573), m_notchAngle, L"\u00b0");
        }
        out << FormatBoolLine(lines.GetControlText(int(kCircleClearanceOn)), m_circleClearanceOn);
        if (m_circleClearanceOn)
            out << FormatValueWithUnitLine(lines.GetControlText(int(kCircleClearanceOn)), m_circleClearance, L"");
        break;
    case kStraight: {
        out << lines.GetSelectedRadioText(int(kToothTypes[0])) << L"\n";
        const CutTool::ToothLengths t = ToothLengths();
        // Same order as the values below; a change in one array needs the same change in the
        // other.
        const UINT labels[5] = {4590, 4593, 4595, 4597, 4599};
        const double values[5] = {t.height, t.base, t.top, t.interval, t.offset};
        // The lengths of the fixed profiles are derived, and their boxes are hidden, so just the
        // selected type is logged for them.
        if (m_toothType == 3)
            for (int k = 0; k < 5; ++k)
                out << FormatValueWithUnitLine(lines.GetControlText(int(labels[k])), values[k], unit);
        roundingAndClearance(kTeethRounding, m_teethRounding, m_teethRadius, kTeethClearanceOn, m_teethClearanceOn,
                             m_teethClearance);
        break;
    }
    default:
        // A notch or pins are logged by their sizes and end the case early; the cut type is
        // written only for a cut without a feature.
        if (m_feature == 1) {
            for (int k = 0; k < 4; ++k)
                out << FormatValueWithUnitLine(lines.GetControlText(int(kNotchLabels[k])), m_notchSize[k], unit);
            break;
        }
        if (m_feature == 2) {
            for (int k = 0; k < 7; ++k)
                out << FormatValueWithUnitLine(lines.GetControlText(int(kPinLabels[k])), m_pin[k], unit);
            break;
        }
        out << DialogWithLog::LogWriter::CleanText(CreatePart::Text(kCutTypeCaption)) << L" = "
            << lines.GetSelectedRadioText(int(kTypeRadios[0])) << L"\n";
        break;
    }
    if (m_tab != kSection && m_data.zCutOn) {
        // The Z cut tick sits on the container, so its text needs a writer bound to this window
        // instead of the page.
        DialogWithLog::LogWriter own(this);
        out << FormatValueWithUnitLine(own.GetControlText(int(kZCut)), m_zLevel, unit);
    }
}

bool CDlgCutContainer::Run()
{
    // The preview goes before the cut. The settings are then applied before the log text is built,
    // because WriteLog reads both the members and m_data.
    ClearPreview();
    ApplyActivePage();
    m_data.logText = BuildLogText();
    const bool kept = CutTool::RunCut(m_data);
    RefreshEnabling();
    CorvanCore::RedrawAllViews();
    return kept;
}

BOOL CDlgCutContainer::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kRun:
            ReadControls();
            Run();
            return TRUE;
        case kCoordinates:
            CoordinateEntry();
            return TRUE;
        case kShowCoordinates:
            ApplyActivePage();
            CorvanCore::RedrawAllViews();
            return TRUE;
        case kZCut:
            // Reads the tick so that the height box follows it at once; m_data takes the new state
            // at the next ApplyActivePage.
            ReadControls();
            RefreshEnabling();
            return TRUE;
        case kNegativeDirection:
        case kOffsetInner:
        case kStraightCut:
            ApplyActivePage();
            return TRUE;
        default:
            break;
        }
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

LRESULT CDlgCutContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CDialogCorvan::WindowProc(message, wParam, lParam);
    // The gap's outlines come and go with the window.
    if (message == WM_SHOWWINDOW && m_ready)
        CorvanCore::RedrawAllViews();
    return result;
}

void CDlgCutContainer::OnTabChanged(NMHDR*, LRESULT* result)
{
    // The control has already changed its selection when this arrives, so GetCurSel gives the new
    // page.
    SelectTab(m_tabs.GetCurSel());
    if (result)
        *result = 0;
}

// Hides the window instead of destroying it, so the pages and settings are there when it is shown
// again. A preview is not removed here directly: the line pages' timers go on, and the next
// RefreshEnabling takes it away once the reset has cleared previewShown.
void CDlgCutContainer::OnCancel()
{
    m_data.Reset();
    if (CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance())
        if (mouse->GetActiveModeIndex() == CorvanCore::MouseModes::Cut)
            mouse->PopMode(true);
    ShowWindow(SW_HIDE);
    CorvanCore::RedrawAllViews();
}
