/*
 * Two versions of an entry are shown as label and value lists in a modal dialog, and the button
 * pressed is kept as a number. The constructors turn both entries into text rows at once, so the
 * dialog holds no reference to them afterwards. OnInitDialog puts the rows into the list controls,
 * and the buttons, Escape and the window's close all end in Choose. The caller sets
 * keepBothAllowed before DoModal and reads Choice() after it.
 */
#include "tooling/quotation/ui/conflicts/DlgPQConflict.h"

#include <cstdio>

#include "platform/mfc/AfxControls.h"
#include "platform/win/Format.h"
#include "tooling/quotation/PropertyRecords.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/tags/CustomTunedTags.h"

namespace {

// String resource ids. The two messages serve as format texts with a single argument, the loaded
// entry's name as a wide C string, so an edited text must not ask for more.
constexpr UINT kPropertyMessage = 34499, kTagMessage = 33987, kNameLabel = 33941, kLabelColumn = 34497,
               kValueColumn = 34498;

// Labels and values are paired by index and the shorter list ends the rows, so a label without a
// value is not shown.
CDlgPQConflict::Rows PropertyRows(const MPQProperty& entry)
{
    CDlgPQConflict::Rows rows;
    const std::vector<std::wstring>& labels = entry.GetLabels();
    const std::vector<std::wstring> values = entry.GetValueTexts();
    for (size_t i = 0; i < labels.size() && i < values.size(); ++i)
        rows.emplace_back(labels[i], values[i]);
    return rows;
}

// Values that differ only past the second decimal look alike: 1.001 and 1.004 both give "1.00".
// The buffer holds even the largest float, which has 39 digits before the point.
std::wstring Factor(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

} // namespace

namespace quotation::ui {

// Both versions go through this one function, so the same row index means the same factor in both
// lists.
CDlgPQConflict::Rows TagConflictRows(const MPQCustomTunedTag& tag)
{
    const auto& t = tag.TuningParameters;
    CDlgPQConflict::Rows rows = {{quotation::ResourceText(kNameLabel), tag.Name}, {L"Description", tag.Description}};
    const std::pair<const wchar_t*, float> factors[] = {
        {L"General scaling factor", t.GeneralScale},
        {L"Size influence factor", t.SurfaceInfluence},
        {L"Electrodes factor", t.Electrodes},
        {L"Slides / Inserts factor", t.SlidesInserts},
        {L"Material influence factor", t.MaterialInfluence},
        {L"Finishing factor", t.Finishing},
        {L"Injection / gate factor", t.Injection},
        {L"Ejection factor", t.Ejection},
        {L"Cooling / heating factor", t.Cooling},
        {L"Absence of 3D data", t.Cost2DData},
        {L"Second impression", t.Percentage2ndImpression},
        {L"Additional impression", t.PercentageAdditionalImpression},
        {L"Parting plane influence", t.PartingLineInfluence},
        {L"Copper vs. graphite electrodes", t.CopperVsGraphite},
        {L"Reproduction factor 1", t.Reproduction1},
        {L"Reproduction factor 2", t.Reproduction2},
    };
    for (const auto& [label, value] : factors)
        rows.emplace_back(label, Factor(value));
    return rows;
}

} // namespace quotation::ui

// Escape needs no entry here because it arrives through the virtual OnCancel.
BEGIN_MESSAGE_MAP(CDlgPQConflict, CDialogCorvan)
ON_WM_CLOSE()
ON_BN_CLICKED(CDlgPQConflict::kKeepBoth, OnKeepBoth)
ON_BN_CLICKED(CDlgPQConflict::kReplace, OnReplace)
ON_BN_CLICKED(CDlgPQConflict::kKeepStored, OnKeepStored)
END_MESSAGE_MAP()

CDlgPQConflict::CDlgPQConflict(const MPQProperty& loaded, const MPQProperty& stored, CWnd* parent)
    : CDialogCorvan(kTemplate, parent),
      m_message(hvn::win::FormatW(quotation::ResourceText(kPropertyMessage).c_str(), loaded.Name.c_str())),
      m_loaded(PropertyRows(loaded)), m_stored(PropertyRows(stored))
{
}

CDlgPQConflict::CDlgPQConflict(const MPQCustomTunedTag& loaded, const MPQCustomTunedTag& stored, CWnd* parent)
    : CDialogCorvan(kTemplate, parent),
      m_message(hvn::win::FormatW(quotation::ResourceText(kTagMessage).c_str(), loaded.Name.c_str())),
      m_loaded(quotation::ui::TagConflictRows(loaded)), m_stored(quotation::ui::TagConflictRows(stored))
{
}

BOOL CDlgPQConflict::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // Reset here so that a dialog shown a second time does not start with the former choice.
    m_choice = Abort;
    SetDlgItemText(kMessage, m_message.c_str());
    // The flag is read only at this point; changing it while the dialog is open has no effect.
    if (CWnd* both = GetDlgItem(kKeepBoth))
        both->ShowWindow(keepBothAllowed ? SW_SHOW : SW_HIDE);
    m_storedList.SubclassDlgItem(kStoredList, this);
    m_loadedList.SubclassDlgItem(kLoadedList, this);
    FillList(m_storedList, m_stored);
    FillList(m_loadedList, m_loaded);
    return TRUE;
}

// Meant to run once per list window, since it also inserts the columns. The second column takes
// what the first leaves: a client width of 333 gives 199 and 134.
void CDlgPQConflict::FillList(CListCtrlForGradient& list, const Rows& rows)
{
    if (!list.GetSafeHwnd())
        return;
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    CRect client;
    list.GetClientRect(&client);
    const int first = client.Width() * 60 / 100;
    const std::wstring label = quotation::ResourceText(kLabelColumn), value = quotation::ResourceText(kValueColumn);
    list.InsertColumn(0, label.c_str(), LVCFMT_LEFT, first);
    list.InsertColumn(1, value.c_str(), LVCFMT_LEFT, client.Width() - first);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int item = list.InsertItem(int(i), rows[i].first.c_str());
        list.SetItemText(item, 1, rows[i].second.c_str());
    }
}

// The dialog ends with IDOK even for Abort, so DoModal's result cannot tell an abort from the
// other choices.
void CDlgPQConflict::Choose(int choice)
{
    m_choice = choice;
    EndDialog(IDOK);
}

void CDlgPQConflict::OnClose()
{
    Choose(Abort);
}

// The base handler is not called, as Choose already ends the dialog.
void CDlgPQConflict::OnCancel()
{
    Choose(Abort);
}
