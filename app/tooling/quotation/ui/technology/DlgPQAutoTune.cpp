/*
 * Fills the dialogs of a tuning run and opens them for the prompter at the end. The progress
 * window is modeless and owned by m_tuningProgress between opening and closing, while the choice
 * and the report are modal and live on the stack for one call. Both modal dialogs work on the
 * caller's objects by reference: the choice erases names from the caller's set, the report just
 * reads.
 */
#include "tooling/quotation/ui/technology/DlgPQAutoTune.h"

#include <cmath>
#include <iterator>
#include <memory>

#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "platform/win/controls/CommCtrl.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/QuotationUi.h"

namespace {

constexpr unsigned kTextTargetColumn = 33977, kTextPriceColumn = 33978, kTextDifferenceColumn = 33979,
                   kTextDeviationColumn = 33980, kTextFileColumn = 33981, kTextNoDeviation = 33992;

} // namespace

namespace quotation::technology {

// The order of the texts is the order in which the report dialog adds its columns, so a change
// here needs the same change there. The plus flag writes the sign out: a difference of 1.5 gives
// "+1.50", a deviation of 12.4 gives "+12%".
std::vector<std::wstring> ReportRowTexts(const TuningReportRow& row)
{
    return {hvn::win::FormatW(L"%.2f", double(row.target)), hvn::win::FormatW(L"%.2f", double(row.newPrice)),
            hvn::win::FormatW(L"%+.2f", double(row.difference)),
            row.hasDeviation ? hvn::win::FormatW(L"%+.0f%%", double(row.deviation))
                             : quotation::ResourceText(kTextNoDeviation),
            row.fileName};
}

} // namespace quotation::technology

// ---- progress -----------------------------------------------------------------------------------

BOOL CDlgPQAutoTuneProgress::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddDropContainer(nullptr, kContainer, false, true, true);
    InitDropContainers();
    return TRUE;
}

void CDlgPQAutoTuneProgress::ShowFile(const std::wstring& name)
{
    SetDlgItemText(int(kFileName), name.c_str());
    // The window is modeless while the files are read: its text is drawn at once.
    if (CWnd* text = GetDlgItem(int(kFileName)))
        text->UpdateWindow();
}

// ---- technology choice --------------------------------------------------------------------------

CDlgPQAutoTuneTechChoose::CDlgPQAutoTuneTechChoose(TechnologyNameSet& names, const std::wstring& current,
                                                   CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_names(names), m_current(current)
{
}

BOOL CDlgPQAutoTuneTechChoose::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddDropContainer(nullptr, kContainer, false, true, true);
    InitDropContainers();
    m_list.SubclassDlgItem(kList, this);
    // Added to the styles already set, and before the rows, whose SetCheck needs the check boxes.
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    CRect client;
    m_list.GetClientRect(&client);
    m_list.InsertColumn(0, L"", LVCFMT_LEFT, client.Width());
    int row = 0;
    for (const std::wstring& name : m_names) {
        // Each row goes in at the end, so row n is the set's n-th name. OnOK relies on this.
        const int item = m_list.InsertItem(row++, name.c_str());
        // Just the current technology starts ticked; OK pressed at once therefore drops the others
        // from the set.
        m_list.SetCheck(item, quotation::CompareNoCase(name, m_current) == 0);
    }
    return TRUE;
}

void CDlgPQAutoTuneTechChoose::OnOK()
{
    // The rows are in the set's order: the set's names are erased as their rows go by.
    int row = 0;
    // The row number advances for kept and erased names alike, since the list itself loses no row.
    // With A, B and C and B unticked, row 1 erases B, the iterator lands on C, and row 2 decides
    // about C.
    for (auto it = m_names.begin(); it != m_names.end(); ++row)
        it = m_list.GetCheck(row) ? std::next(it) : m_names.erase(it);
    EndDialog(IDOK);
}

// ---- report -------------------------------------------------------------------------------------

CDlgPQAutotuneReport::CDlgPQAutotuneReport(const TuningReport& report, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_report(report)
{
}

BOOL CDlgPQAutotuneReport::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddDropContainer(nullptr, kContainer, false, true, true);
    InitDropContainers();
    m_list.SubclassDlgItem(kList, this);
    m_list.SetupReport();
    const int width = m_list.GetClientWidth();
    // Three fifths and a seventh of the width go to the number columns: of 700 pixels, 140 each
    // and 100, which leaves 180 beside them for the file name.
    for (unsigned id : {kTextTargetColumn, kTextPriceColumn, kTextDifferenceColumn})
        m_list.AddColumn(int(id), width / 5);
    m_list.AddColumn(int(kTextDeviationColumn), width / 7);
    m_list.AddColumn(int(kTextFileColumn), -1);
    for (const TuningReportRow& row : m_report.rows) {
        const std::vector<std::wstring> texts = quotation::technology::ReportRowTexts(row);
        // The first text creates the row; the others are set by column index.
        const int item = m_list.AddRow(texts[0].c_str());
        for (int column = 1; column < int(texts.size()); ++column)
            m_list.SetItemText(item, column, texts[size_t(column)].c_str());
    }
    // Without a row of a target other than 0 there is no mean to show.
    const bool means = m_report.meanRows > 0;
    const std::wstring none = quotation::ResourceText(kTextNoDeviation);
    // Floor rounds towards minus infinity, so 12.7 shows as 12 and -3.2 as -4, while int() below
    // cuts the deviation towards zero. The formatted temporary lives until the call returns, which
    // keeps its c_str() valid.
    SetDlgItemText(int(kMeanDifference),
                   means ? hvn::win::FormatW(L"%.0f", std::floor(m_report.meanDifference)).c_str() : none.c_str());
    SetDlgItemText(int(kMeanDeviation),
                   means ? hvn::win::FormatW(L"%d", int(m_report.meanDeviation)).c_str() : none.c_str());
    SetDlgItemText(int(kPreviousScale), hvn::win::FormatW(L"%.2f", double(m_report.previousScale)).c_str());
    SetDlgItemText(int(kNewScale), hvn::win::FormatW(L"%.2f", double(m_report.newScale)).c_str());
    return TRUE;
}

// ---- the prompter's tuning dialogs --------------------------------------------------------------

namespace quotation::ui {

CQuotationMessagePrompts::CQuotationMessagePrompts() = default;
CQuotationMessagePrompts::~CQuotationMessagePrompts() = default;

void CQuotationMessagePrompts::OpenTuningProgress()
{
    // A window left from an earlier run goes first, so there is one at most.
    CloseTuningProgress();
    auto progress = std::make_unique<CDlgPQAutoTuneProgress>(AfxGetMainWnd());
    // On failure m_tuningProgress stays empty, and the calls that show a file name or close the
    // window then do nothing to it.
    if (!progress->Create(CDlgPQAutoTuneProgress::kTemplate, AfxGetMainWnd()))
        return;
    progress->ShowWindow(SW_SHOW);
    progress->UpdateWindow();
    // Reading the files takes a while: the wait cursor until the window closes.
    progress->BeginWaitCursor();
    m_tuningProgress = std::move(progress);
}

void CQuotationMessagePrompts::ShowTuningProgress(const std::wstring& fileName)
{
    if (m_tuningProgress && m_tuningProgress->GetSafeHwnd())
        m_tuningProgress->ShowFile(fileName);
}

void CQuotationMessagePrompts::CloseTuningProgress()
{
    if (m_tuningProgress && m_tuningProgress->GetSafeHwnd()) {
        // Pairs with BeginWaitCursor in OpenTuningProgress; without it the wait cursor's count
        // would stay raised.
        m_tuningProgress->EndWaitCursor();
        m_tuningProgress->DestroyWindow();
    }
    // The object is deleted after its window is destroyed. With no window open this does nothing,
    // so closing twice is allowed.
    m_tuningProgress.reset();
}

bool CQuotationMessagePrompts::ChooseTuningTechnologies(TechnologyNameSet& names, const std::wstring& current)
{
    CDlgPQAutoTuneTechChoose dialog(names, current, AfxGetMainWnd());
    // Names are erased in the dialog's OnOK alone, so false means the set is as the caller passed
    // it.
    return dialog.DoModal() == IDOK;
}

void CQuotationMessagePrompts::ShowTuningReport(const TuningReport& report)
{
    CDlgPQAutotuneReport dialog(report, AfxGetMainWnd());
    dialog.DoModal();
}

} // namespace quotation::ui
