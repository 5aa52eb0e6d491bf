/*
 * Lets the user edit a machine's slicing parameters in a dialog of two tab pages, working on a
 * copy until OK. The copy is turned from internal units into a Fields value in millimetres and
 * shown in the controls. On OK the controls are read back into Fields, checked as a whole and
 * written into the copy, and the caller then stores the copy in the machine. Clicks on a page are
 * passed up to the host dialog, which enables or greys the fields of both pages from the state of
 * their switches.
 */
#include "machines/buildprep/preparation/ZuduvSlicerDialog.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "machines/MSAXMachine.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CDialog.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace buildprep::zuduv {

namespace {

int32_t Internal(double mm, double scale) { return MUnit::_Round(mm * scale); }

double Mm(int32_t units, double scale) { return double(units) / scale; }

} // namespace

// The lists are filled with this text and ShowFields looks an entry up by it, so both uses have to
// keep the same format: 0.1 gives "0.10", which would not be found as "0.1".
std::wstring LayerText(double mm)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"%.2f", mm);
    return text;
}

std::vector<std::wstring> LayerListTexts()
{
    std::vector<std::wstring> texts;
    // Summed in double and kept as float, so that the twentieth step still lands on 0.20.
    for (float value = 0.01f; double(value) <= 0.21; value = float(double(value) + 0.01))
        texts.push_back(LayerText(value));
    return texts;
}

// Scale is the number of internal units in a millimetre: at 1000, a LayerThickness of 50 becomes
// 0.05. ToSlicer must use the same scale to get the 50 back.
Fields FromSlicer(const MSlicer& slicer, double scale)
{
    const MVuvivOVParameters& p = slicer.zuduv;
    Fields f;
    f.toolCompensation = Mm(slicer.slice.ToolCompensation, scale);
    f.uniform = p.UniformSlicing;
    f.uniformThickness = Mm(p.uniformZone.LayerThickness, scale);
    f.uniformInterval = Mm(p.uniformZone.HatchingInterval, scale);
    f.uniformEvery = p.uniformZone.HatchingEvery;
    for (int z = 0; z < MVuvivOVParameters::kZones; ++z) {
        f.zoneStart[z] = z == 0 ? 0 : Mm(p.zones[z].StartHeight, scale);
        f.zoneThickness[z] = Mm(p.zones[z].LayerThickness, scale);
        f.zoneInterval[z] = Mm(p.zones[z].HatchingInterval, scale);
        f.zoneEvery[z] = p.zones[z].HatchingEvery;
    }
    f.additionalContours = p.AdditionalInternalContours;
    f.additionalCount = p.AdditionalContoursCount;
    f.contourOffset = Mm(p.OffsetBetweenContours, scale);
    f.includeHatchings = p.IncludeInternalHatchings;
    f.minHatchLength = Mm(p.MinHatchingLen, scale);
    return f;
}

// Overwrites members of an existing slicer instead of building a new one, so what the dialog does
// not show survives an edit. The counts fit int32_t because ReadFields refuses whole numbers
// beyond 1e9.
void ToSlicer(const Fields& f, double scale, MSlicer& slicer)
{
    MVuvivOVParameters& p = slicer.zuduv;
    slicer.slice.ToolCompensation = Internal(f.toolCompensation, scale);
    p.uniformZone.LayerThickness = Internal(f.uniformThickness, scale);
    p.uniformZone.HatchingInterval = Internal(f.uniformInterval, scale);
    p.uniformZone.HatchingEvery = int32_t(f.uniformEvery);
    for (int z = 0; z < MVuvivOVParameters::kZones; ++z) {
        p.zones[z].StartHeight = z == 0 ? 0 : Internal(f.zoneStart[z], scale);
        p.zones[z].LayerThickness = Internal(f.zoneThickness[z], scale);
        p.zones[z].HatchingInterval = Internal(f.zoneInterval[z], scale);
        p.zones[z].HatchingEvery = int32_t(f.zoneEvery[z]);
    }
    p.AdditionalInternalContours = f.additionalContours;
    p.AdditionalContoursCount = int32_t(f.additionalCount);
    p.OffsetBetweenContours = Internal(f.contourOffset, scale);
    p.IncludeInternalHatchings = f.includeHatchings;
    p.UniformSlicing = f.uniform;
    p.MinHatchingLen = Internal(f.minHatchLength, scale);
}

// Judges the thickness after conversion to internal units, because a positive length can still
// come out as zero: 0.0001 mm at 1000 units per millimetre is a tenth of a unit. BuildSchedule
// makes no layers from such a value. The first failed check sets the reason, which stays untouched
// when the fields pass.
bool Acceptable(const Fields& f, unsigned& reason)
{
    const double scale = StdBase::MInternalUnits::Get();
    if (f.uniform && Internal(f.uniformThickness, scale) <= 0) {
        reason = kThicknessText;
        return false;
    }
    if (!f.uniform) {
        for (int z = 0; z < MVuvivOVParameters::kZones; ++z)
            if (Internal(f.zoneThickness[z], scale) <= 0) {
                reason = kThicknessText;
                return false;
            }
        // Zone 1 has to start above the platform, but zone 2 may start where zone 1 does. With
        // starts 0, 5 and 5, BuildSchedule steps from zone 0 straight to zone 2, and zone 1 gets
        // no layer.
        if (!(f.zoneStart[1] > 0 && f.zoneStart[2] >= f.zoneStart[1])) {
            reason = kZoneOrderText;
            return false;
        }
    }
    // The counts of both modes are checked, not just those of the chosen one, since ToSlicer
    // stores them all. Zero is allowed: BuildSchedule then hatches no layer of that zone.
    if (f.uniformEvery < 0 || f.zoneEvery[0] < 0 || f.zoneEvery[1] < 0 || f.zoneEvery[2] < 0 || f.additionalCount < 0) {
        reason = kCountText;
        return false;
    }
    return true;
}

// The machine changes only after the dialog ends with IDOK, so a cancel leaves it as it was.
// Without a machine the result is still true on OK, but the edited values are dropped with the
// dialog.
bool EditMachineSlicer(MachineLayer::IMachine* machine, CWnd* parent)
{
    CDlgZuduvSlicerProperties dialog(parent);
    dialog.m_slicer = machine ? machine->GetMachineDefinition().GetSlicer() : MSAXMachine().GetSlicer();
    if (dialog.DoModal() != IDOK)
        return false;
    if (machine)
        machine->GetMachineDefinition().GetSlicer() = dialog.m_slicer;
    return true;
}

} // namespace buildprep::zuduv

using buildprep::zuduv::Fields;

namespace {

double Scale() { return StdBase::MInternalUnits::Get(); }

CString Loaded(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The format keeps six significant digits and drops trailing zeros, so 0.100 shows as 0.1 and
// 12.34567 as 12.3457.
void SetNumber(CWnd& page, UINT id, double value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%g", value);
    page.SetDlgItemText(int(id), text);
}

// Accepts one finite number with blanks around it and either a comma or a point as decimal sign:
// "1,5" gives 1.5. An empty box, "5 mm" and "1,234.5" are refused, the last because it turns into
// "1.234.5" and parsing stops at the second point. The value is written only on success.
bool GetNumber(CWnd& page, UINT id, double& value)
{
    CString text;
    page.GetDlgItemText(int(id), text);
    std::wstring s = text.GetString();
    for (wchar_t& c : s)
        if (c == L',')
            c = L'.';
    const wchar_t* begin = s.c_str();
    while (*begin && std::iswspace(wint_t(*begin)))
        ++begin;
    wchar_t* end = nullptr;
    const double parsed = std::wcstod(begin, &end);
    if (end == begin || !std::isfinite(parsed))
        return false;
    while (*end && std::iswspace(wint_t(*end)))
        ++end;
    if (*end)
        return false;
    value = parsed;
    return true;
}

bool Checked(CWnd& page, UINT id) { return page.IsDlgButtonChecked(int(id)) == BST_CHECKED; }

void Enable(CWnd& page, UINT id, bool on)
{
    if (CWnd* control = page.GetDlgItem(int(id)))
        control->EnableWindow(on);
}

} // namespace

// Windows sends a button's click to its parent, which is the page, so without this the host would
// not learn that a switch changed. Ids up to IDCANCEL are held back, or the page's own OK or
// Cancel command would act on the host dialog.
BOOL CDlgZuduvTab::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) > IDCANCEL)
        if (CWnd* host = GetParent())
            host->SendMessage(WM_COMMAND, wParam, lParam);
    return CGradientTabDialog::OnCommand(wParam, lParam);
}

BEGIN_MESSAGE_MAP(CDlgZuduvSlicerProperties, CDialogCorvan)
    ON_NOTIFY(TCN_SELCHANGE, CDlgZuduvSlicerProperties::IDC_TABS, OnTabChanged)
END_MESSAGE_MAP()

CDlgZuduvSlicerProperties::CDlgZuduvSlicerProperties(CWnd* parent)
    : CDialogCorvan(IDD, parent), m_contours(kContoursPage, nullptr), m_slices(kSlicesPage, nullptr)
{
}

// The order matters: the pages have to exist before their controls can be filled, and the lists
// need their entries before ShowFields can select one of them.
BOOL CDlgZuduvSlicerProperties::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_tabs.SubclassDlgItem(int(IDC_TABS), this);
    EmbedTabPage(*this, m_tabs, m_contours, kContoursPage, 0);
    EmbedTabPage(*this, m_tabs, m_slices, kSlicesPage, 1);
    for (UINT id : {IDC_UNIFORM_THICKNESS, IDC_UNIFORM_INTERVAL})
        if (CWnd* list = m_slices.GetDlgItem(int(id)))
            for (const std::wstring& text : buildprep::zuduv::LayerListTexts())
                list->SendMessage(CB_ADDSTRING, 0, LPARAM(text.c_str()));
    // Selecting a tab from code sends no TCN_SELCHANGE, so the pages are shown and hidden by hand
    // here.
    m_tabs.SetCurSel(0);
    m_contours.ShowWindow(SW_SHOW);
    m_slices.ShowWindow(SW_HIDE);
    ShowFields(buildprep::zuduv::FromSlicer(m_slicer, Scale()));
    return TRUE;
}

void CDlgZuduvSlicerProperties::OnTabChanged(NMHDR*, LRESULT* result)
{
    const int selected = m_tabs.GetCurSel();
    m_contours.ShowWindow(selected == 0 ? SW_SHOW : SW_HIDE);
    m_slices.ShowWindow(selected == 1 ? SW_SHOW : SW_HIDE);
    // ReadFields calls this directly with null arguments, after it has changed the tab itself.
    if (result)
        *result = 0;
}

BOOL CDlgZuduvSlicerProperties::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // The ids of the three switches arrive from the pages through CDlgZuduvTab::OnCommand. Each of
    // them changes which fields can be edited; other commands take the usual route.
    if (HIWORD(wParam) == BN_CLICKED && (id == IDC_UNIFORM || id == IDC_ZONES || id == IDC_ADDITIONAL)) {
        EnableFields();
        return TRUE;
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

void CDlgZuduvSlicerProperties::ShowFields(const Fields& f)
{
    SetNumber(m_contours, IDC_TOOL_COMPENSATION, f.toolCompensation);
    m_contours.CheckDlgButton(int(IDC_ADDITIONAL), f.additionalContours ? BST_CHECKED : BST_UNCHECKED);
    SetNumber(m_contours, IDC_ADDITIONAL_COUNT, double(f.additionalCount));
    SetNumber(m_contours, IDC_CONTOUR_OFFSET, f.contourOffset);
    m_contours.CheckDlgButton(int(IDC_INCLUDE_HATCHINGS), f.includeHatchings ? BST_CHECKED : BST_UNCHECKED);
    SetNumber(m_contours, IDC_MIN_HATCH, f.minHatchLength);

    m_slices.CheckRadioButton(int(IDC_UNIFORM), int(IDC_ZONES), int(f.uniform ? IDC_UNIFORM : IDC_ZONES));
    // Searches the list from its start. A text without an entry, such as "0.25", selects nothing,
    // and ReadFields then keeps the slicer's own value.
    for (auto [id, value] : {std::pair{IDC_UNIFORM_THICKNESS, f.uniformThickness}, std::pair{IDC_UNIFORM_INTERVAL, f.uniformInterval}})
        if (CWnd* list = m_slices.GetDlgItem(int(id)))
            list->SendMessage(CB_SELECTSTRING, WPARAM(-1), LPARAM(buildprep::zuduv::LayerText(value).c_str()));
    SetNumber(m_slices, IDC_UNIFORM_EVERY, double(f.uniformEvery));
    // No member of Fields stands behind this box: it shows 0, stays disabled and is not read back.
    SetNumber(m_slices, IDC_UNIFORM_FURTHER, 0);
    for (int z = 0; z < MVuvivOVParameters::kZones; ++z) {
        SetNumber(m_slices, IDC_ZONE_START + z, f.zoneStart[z]);
        SetNumber(m_slices, IDC_ZONE_THICKNESS + z, f.zoneThickness[z]);
        SetNumber(m_slices, IDC_ZONE_INTERVAL + z, f.zoneInterval[z]);
        SetNumber(m_slices, IDC_ZONE_EVERY + z, double(f.zoneEvery[z]));
    }
    // Has to come last, because it works from the switches set above.
    EnableFields();
}

// Takes the mode from the switches on the pages and not from a Fields value, so it serves the
// first display and later clicks alike. Greyed fields keep their text, and ReadFields still reads
// them.
void CDlgZuduvSlicerProperties::EnableFields()
{
    const bool uniform = Checked(m_slices, IDC_UNIFORM);
    for (UINT id : {IDC_UNIFORM_THICKNESS, IDC_UNIFORM_INTERVAL, IDC_UNIFORM_EVERY})
        Enable(m_slices, id, uniform);
    Enable(m_slices, IDC_UNIFORM_FURTHER, false);
    // Zone 0 always starts at the platform.
    Enable(m_slices, IDC_ZONE_START, false);
    for (int z = 0; z < MVuvivOVParameters::kZones; ++z) {
        if (z > 0)
            Enable(m_slices, IDC_ZONE_START + z, !uniform);
        for (UINT first : {IDC_ZONE_THICKNESS, IDC_ZONE_INTERVAL, IDC_ZONE_EVERY})
            Enable(m_slices, first + z, !uniform);
    }
    const bool additional = Checked(m_contours, IDC_ADDITIONAL);
    Enable(m_contours, IDC_ADDITIONAL_COUNT, additional);
    Enable(m_contours, IDC_CONTOUR_OFFSET, additional);
}

// Starts from the slicer's present values, so a field that is not read keeps a sensible content.
// Reading stops at the first bad entry, with one message; the fields are then half filled and the
// caller has to drop them. Numbers of the mode not in use are parsed too, so bad text there also
// stops OK.
bool CDlgZuduvSlicerProperties::ReadFields(Fields& f)
{
    f = buildprep::zuduv::FromSlicer(m_slicer, Scale());
    // Brings the right tab to the front before setting the focus, since a control on a hidden page
    // cannot take it. The result is always false, so a caller can return it directly.
    auto fail = [&](CDlgZuduvTab& page, int tab, UINT id, UINT text) {
        AfxMessageBox(Loaded(text).GetString(), MB_OK | MB_ICONWARNING);
        m_tabs.SetCurSel(tab);
        OnTabChanged(nullptr, nullptr);
        if (CWnd* control = page.GetDlgItem(int(id)))
            control->SetFocus();
        return false;
    };
    // Parsing as double lets a fraction be recognised and refused: "3" and "1e3" pass, "3.5" does
    // not. The limit of 1e9 keeps the conversion to a 32-bit long in range. Negative numbers pass
    // here and are refused by Acceptable.
    auto whole = [&](CDlgZuduvTab& page, int tab, UINT id, long& out) {
        double value = 0;
        if (!GetNumber(page, id, value) || value != std::floor(value) || std::fabs(value) > 1e9)
            return fail(page, tab, id, kNumberText);
        out = long(value);
        return true;
    };
    auto length = [&](CDlgZuduvTab& page, int tab, UINT id, double& out) {
        return GetNumber(page, id, out) || fail(page, tab, id, kNumberText);
    };
    if (!length(m_contours, 0, IDC_TOOL_COMPENSATION, f.toolCompensation))
        return false;
    if (f.toolCompensation < -1000 || f.toolCompensation > 1000)
        return fail(m_contours, 0, IDC_TOOL_COMPENSATION, kToolCompensationRange);
    f.additionalContours = Checked(m_contours, IDC_ADDITIONAL);
    f.includeHatchings = Checked(m_contours, IDC_INCLUDE_HATCHINGS);
    if (!whole(m_contours, 0, IDC_ADDITIONAL_COUNT, f.additionalCount) ||
        !length(m_contours, 0, IDC_CONTOUR_OFFSET, f.contourOffset) ||
        !length(m_contours, 0, IDC_MIN_HATCH, f.minHatchLength))
        return false;

    f.uniform = Checked(m_slices, IDC_UNIFORM);
    // A machine value that is none of the list's texts stays as it was.
    for (auto [id, out] : {std::pair{IDC_UNIFORM_THICKNESS, &f.uniformThickness}, std::pair{IDC_UNIFORM_INTERVAL, &f.uniformInterval}})
        if (CWnd* list = m_slices.GetDlgItem(int(id))) {
            const int entry = int(list->SendMessage(CB_GETCURSEL));
            if (entry >= 0) {
                wchar_t text[32] = {};
                // CB_GETLBTEXT takes no buffer size, so the length is asked first; anything below
                // 31 fits the 32 characters with its terminator.
                if (list->SendMessage(CB_GETLBTEXTLEN, WPARAM(entry)) < 31) {
                    list->SendMessage(CB_GETLBTEXT, WPARAM(entry), LPARAM(text));
                    *out = std::wcstod(text, nullptr);
                }
            }
        }
    if (!whole(m_slices, 1, IDC_UNIFORM_EVERY, f.uniformEvery))
        return false;
    for (int z = 0; z < MVuvivOVParameters::kZones; ++z) {
        // Zone 0 is skipped because its start box is disabled and its start is fixed at zero.
        if (z > 0 && !length(m_slices, 1, IDC_ZONE_START + z, f.zoneStart[z]))
            return false;
        if (!length(m_slices, 1, IDC_ZONE_THICKNESS + z, f.zoneThickness[z]) ||
            !length(m_slices, 1, IDC_ZONE_INTERVAL + z, f.zoneInterval[z]) ||
            !whole(m_slices, 1, IDC_ZONE_EVERY + z, f.zoneEvery[z]))
            return false;
    }
    f.zoneStart[0] = 0;
    return true;
}

// Returning before the base call keeps the dialog open for a correction. The slicer copy is
// written only after reading and checking have both succeeded, so it never holds half of an edit.
// The base call then ends the dialog with the IDOK that EditMachineSlicer waits for.
void CDlgZuduvSlicerProperties::OnOK()
{
    Fields fields;
    if (!ReadFields(fields))
        return;
    unsigned reason = 0;
    if (!buildprep::zuduv::Acceptable(fields, reason)) {
        AfxMessageBox(Loaded(reason).GetString(), MB_OK | MB_ICONWARNING);
        return;
    }
    buildprep::zuduv::ToSlicer(fields, Scale(), m_slicer);
    CDialogCorvan::OnOK();
}
