/*
 * Edits one of three part filters, by area, volume or triangle count, and keeps the settings
 * between uses. A single child page serves all three tabs: it is relabelled for the current
 * criterion and exchanges its one edit field directly with the matching threshold in the owning
 * dialog. The order on a tab change matters, as the old value must be taken before the page
 * switches criterion and the new one shown after. Once OK has closed the dialog, GetValues hands
 * the result to the caller.
 */
#include "ui/tooldialogs/commands/PartFilterDialog.h"

#include <charconv>
#include <cstdlib>

#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "model/scene/core/IPreferences.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

bool PartFilterInches()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}

// The float as the decimal number it was typed as (0.1f becomes 0.1, not 0.10000000149),
// so a part whose measure equals the shown threshold is not taken for smaller.
double TypedThreshold(float value)
{
    // Zero-filled, with one byte held back from to_chars for the terminator that strtod needs.
    char text[32] = {};
    // Without a precision, to_chars writes the shortest digits that read back as the same float,
    // so 0.1f becomes "0.1" and strtod returns the double nearest to 0.1.
    const auto end = std::to_chars(text, text + sizeof(text) - 1, value).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

std::wstring PartFilterText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

} // namespace

CDlgPartFilterTab::CDlgPartFilterTab(CDlgPartFilter& owner)
    : CGradientTabDialog(kTemplate, nullptr), DialogWithLog(this), m_owner(owner)
{
}

CDlgPartFilterTab::~CDlgPartFilterTab() = default;

// Changes only what the page shows and which threshold it is bound to. The number in the field is
// still the old criterion's until the next UpdateData(FALSE).
void CDlgPartFilterTab::Relabel(int criterion)
{
    m_criterion = criterion;
    SetDlgItemText(int(kTitle), PartFilterText(kTitleText).c_str());
    const UINT label = criterion == 0 ? kAreaText : criterion == 1 ? kVolumeText : kTrianglesText;
    SetDlgItemText(int(kValueLabel), PartFilterText(label).c_str());
    ShowDialogControl(*this, kAreaUnit, criterion == 0);
    ShowDialogControl(*this, kAreaNote, criterion == 0);
    ShowDialogControl(*this, kVolumeUnit, criterion == 1);
    ShowDialogControl(*this, kVolumeNote, criterion == 1);
    // Before the first data exchange the edit has no window yet; DoDataExchange then sets the mode
    // itself from the criterion stored here.
    if (m_value.m_hWnd)
        m_value.SetMode(criterion == 2 ? MEdit::eInteger : MEdit::eDecimal);
}

void CDlgPartFilterTab::DoDataExchange(CDataExchange* dx)
{
    CGradientTabDialog::DoDataExchange(dx);
    if (!m_attached) {
        DDX_Control(dx, int(kValue), m_value);
        DDX_Control(dx, int(kAreaUnit), m_areaUnit);
        DDX_Control(dx, int(kVolumeUnit), m_volumeUnit);
        m_attached = true;
        m_value.SetFailOnIncorrectNumber(true);
        m_value.SetMode(m_criterion == 2 ? MEdit::eInteger : MEdit::eDecimal);
    }
    // The same measure is a much smaller number in inches, so more decimals are kept there.
    const LONG decimals = PartFilterInches() ? 5 : 3;
    switch (m_criterion) {
    case 0:
        DDX(dx, int(kValue), m_owner.areaThreshold, decimals);
        break;
    case 1:
        DDX(dx, int(kValue), m_owner.volumeThreshold, decimals);
        break;
    default: {
        // The exchange works on a LONG while the threshold is an int32_t, so the value goes
        // through a local both when loading and when saving.
        LONG triangles = LONG(m_owner.triangleThreshold);
        DDX(dx, int(kValue), triangles);
        m_owner.triangleThreshold = int32_t(triangles);
        break;
    }
    }
}

std::wstring CDlgPartFilterTab::PageLogText()
{
    return BuildLogText();
}

void CDlgPartFilterTab::WriteLog()
{
    LogWriter& writer = GetLogWriter(-1);
    // Stays empty for the triangle count, which has no unit.
    std::wstring suffix;
    if (m_criterion == 0)
        suffix = std::wstring(MUserUnit::GetInstance().GetName()) + PartFilterText(kAreaSuffix);
    else if (m_criterion == 1)
        suffix = std::wstring(MUserUnit::GetInstance().GetName()) + PartFilterText(kVolumeSuffix);
    writer.Stream() << writer.GetControlText(int(kTitle)) << L'\n'
                    << writer.GetControlText(int(kValueLabel)) << L' ' << writer.GetControlText(int(kComparison))
                    << L' ' << writer.GetControlText(int(kValue)) << L' ' << suffix;
}

BEGIN_MESSAGE_MAP(CDlgPartFilter, CDialogCorvan)
ON_NOTIFY(TCN_SELCHANGE, CDlgPartFilter::kTabs, OnTabChanged)
END_MESSAGE_MAP()

CDlgPartFilter::CDlgPartFilter(CWnd* parent) : CDialogCorvan(kTemplate, parent), DialogWithLog(this), m_page(*this) {}

CDlgPartFilter::~CDlgPartFilter() = default;

void CDlgPartFilter::LoadSettings()
{
    using CorvanCore::GetPreference;
    scope = GetPreference<bool>(kChapter, L"selected", false) ? 1 : 0;
    criterion = GetPreference<int32_t>(kChapter, L"type", 0);
    // A stored value outside 0 to 2 has no tab, so the first one is used.
    if (criterion < 0 || criterion > 2)
        criterion = 0;
    triangleThreshold = GetPreference<int32_t>(kChapter, L"num_triangles", 1);
    // The chapter answers the value of the current unit's half of each pair.
    areaThreshold = GetPreference<float>(kChapter, L"surface", PartFilterInches() ? 0.1f : 0.004f);
    volumeThreshold = GetPreference<float>(kChapter, L"volume", PartFilterInches() ? 1.0f : 0.04f);
}

void CDlgPartFilter::SaveSettings()
{
    // Without a preferences object the settings are dropped silently and OK still succeeds.
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    preferences->SetValue(kChapter, L"selected", scope == 1);
    preferences->SetValue(kChapter, L"type", int32_t(criterion));
    preferences->SetValue(kChapter, L"num_triangles", triangleThreshold);
    preferences->SetValue(kChapter, L"surface", areaThreshold);
    preferences->SetValue(kChapter, L"volume", volumeThreshold);
}

BOOL CDlgPartFilter::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    const bool contained = GetDlgItem(int(kDropContainer)) != nullptr;
    if (contained)
        AddDropContainer(nullptr, kDropContainer, true, true, false);
    m_tabs.SubclassDlgItem(kTabs, this);
    for (int i = 0; i < 3; ++i)
        m_tabs.InsertItem(i, PartFilterText(kTabTexts[i]).c_str());
    if (CWnd* picture = GetDlgItem(int(kPicture))) {
        m_picture.SubclassWindow(picture->m_hWnd);
        m_picture.SetTransparentColour(RGB(255, 0, 255));
    }
    m_page.Create(CDlgPartFilterTab::kTemplate, this);
    CRect area;
    // The page must lie inside the tab control's frame, so the rectangle is taken to client
    // coordinates, shrunk by 3 at the sides and bottom, and lowered past the tab header. A header
    // 20 high moves the top down by 25.
    m_tabs.GetWindowRect(&area);
    ScreenToClient(&area);
    CRect header;
    m_tabs.GetItemRect(0, &header);
    area.DeflateRect(3, 0, 3, 3);
    area.top += header.Height() + 5;
    m_page.ModifyStyle(WS_CAPTION, 0);
    m_page.MoveWindow(area);
    // Places the page right after the tabs in the Z order, which the Tab key follows too, so the
    // focus goes from the tabs into the page.
    m_page.SetWindowPos(&m_tabs, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_page.ShowWindow(SW_SHOW);
    // The container takes what lies in it when it is set up: the page too, so that folding
    // hides the page with its tabs.
    if (contained)
        InitDropContainers();
    LoadSettings();
    // SetCurSel sends no TCN_SELCHANGE, so the page is relabelled by hand. That must precede
    // ShowValues, because the page's criterion decides which threshold is shown.
    m_tabs.SetCurSel(criterion);
    m_page.Relabel(criterion);
    ShowValues();
    return TRUE;
}

void CDlgPartFilter::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Radio(dx, int(kSelectedParts), scope);
}

// The page is read first, and if it refuses its value the dialog's own radio buttons are not read
// at all.
bool CDlgPartFilter::TakeValues()
{
    return m_page.UpdateData(TRUE) && UpdateData(TRUE);
}

void CDlgPartFilter::ShowValues()
{
    UpdateData(FALSE);
    m_page.UpdateData(FALSE);
}

void CDlgPartFilter::OnTabChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    // The notification comes after the switch, so this is the new tab, while the page still holds
    // the criterion of the old one. TakeValues therefore stores the typed number in the old tab's
    // threshold.
    const int shown = m_tabs.GetCurSel();
    if (shown < 0 || shown > 2)
        return;
    // What was typed for the tab that was shown stays; a refused value keeps it shown.
    if (!TakeValues()) {
        m_tabs.SetCurSel(m_page.GetCriterion());
        return;
    }
    criterion = shown;
    m_page.Relabel(criterion);
    ShowValues();
}

void CDlgPartFilter::WriteLog()
{
    LogWriter& writer = GetLogWriter(-1);
    writer.LogTextPair(int(kScopeLabel), int(kSelectedParts));
    // The tab name comes from the string table by index; with no tab selected the line is left
    // out.
    const int shown = m_tabs.GetCurSel();
    if (shown >= 0 && shown < 3)
        writer.Stream() << PartFilterText(kTabTexts[shown]) << L'\n';
    writer.Stream() << m_page.PageLogText();
}

void CDlgPartFilter::OnOK()
{
    if (!TakeValues())
        return;
    SaveSettings();
    // The log quotes the text of live controls, so it is built before the dialog closes and kept
    // for GetValues.
    logText = BuildLogText();
    EndDialog(IDOK);
}

void CDlgPartFilter::GetValues(DocumentHooks::PartFilterValues& values) const
{
    values.allParts = scope == 1;
    values.criterion = criterion;
    // The area and volume limits go through TypedThreshold because they widen from float to
    // double; the triangle count is an integer and passes unchanged.
    values.areaLimit = TypedThreshold(areaThreshold);
    values.volumeLimit = TypedThreshold(volumeThreshold);
    values.triangleLimit = triangleThreshold;
    values.logText = logText;
}
