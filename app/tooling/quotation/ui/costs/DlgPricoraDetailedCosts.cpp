/*
 * Edits a vector of cost lines through a report list in which row i stands for element i of the
 * vector, so the two have to stay in step. Fill builds the rows from the vector. Recalculate goes
 * the other way: it reads the cells, works out the totals and writes the tidied texts to both.
 * List notifications end in Recalculate, and m_busy keeps its own cell writes from starting it
 * again. Deleting and importing change the vector first and rebuild the rows afterwards.
 */
#include "tooling/quotation/ui/costs/DlgPricoraDetailedCosts.h"

#include <algorithm>
#include <cmath>

#include "guicontrols/CFileDialogEx.h"
#include "platform/mfc/CString.h"
#include "platform/win/Format.h"
#include "platform/win/window/Input.h"
#include "tooling/quotation/NumberText.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/exchange/CostBlock.h"

namespace {

// A missing cell reads as empty text, so callers need no null check of their own.
std::wstring CellText(MCtrlReport& report, int row, int column)
{
    const MCtrlReportCell* cell = report.GET_CELL(row, column);
    return cell ? std::wstring(cell->GetText().C_STR()) : std::wstring();
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgPricoraDetailedCosts, CDialogCorvan)
ON_BN_CLICKED(CDlgPricoraDetailedCosts::kDelete, OnDelete)
ON_BN_CLICKED(CDlgPricoraDetailedCosts::kImport, OnImport)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgPricoraDetailedCosts::kList, OnListChanged)
ON_NOTIFY(NM_RETURN, CDlgPricoraDetailedCosts::kList, OnListReturn)
ON_NOTIFY(NM_KILLFOCUS, CDlgPricoraDetailedCosts::kList, OnListReturn)
END_MESSAGE_MAP()

CDlgPricoraDetailedCosts::CDlgPricoraDetailedCosts(const CPricoraCalc& calc, std::vector<CPricoraDetailedCost>& lines,
                                                   const MCurrencyCode& currency, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_calc(calc), m_lines(lines), m_currency(currency)
{
}

BOOL CDlgPricoraDetailedCosts::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_report.SubclassDlgItem(kList, this);
    m_report.INIT(nullptr);
    CRect client;
    m_report.GetClientRect(&client);
    // The first column takes what the other three leave, including the remainder of the integer
    // division: a width of 100 gives 26 to each of the three and 22 to the first.
    const int width = client.Width(), a = 4 * width / 15;
    const std::wstring price =
        hvn::win::FormatW(quotation::ResourceText(kPriceTitle).c_str(), quotation::CodeText(m_currency).c_str());
    m_report.ADD_COLUMN(quotation::ResourceText(kDescriptionTitle).c_str(), width - 3 * a, true, LVCFMT_LEFT);
    m_report.ADD_COLUMN(price.c_str(), a, true, LVCFMT_RIGHT);
    m_report.ADD_COLUMN(quotation::ResourceText(kQuantityTitle).c_str(), a, true, LVCFMT_RIGHT);
    m_report.ADD_COLUMN(quotation::ResourceText(kTotalTitle).c_str(), a, false, LVCFMT_RIGHT);
    Fill();
    return TRUE;
}

void CDlgPricoraDetailedCosts::AddRow(const CPricoraDetailedCost& line)
{
    MCtrlReportRow* row = m_report.ADD_ROW(nullptr, true);
    if (!row)
        return;
    // This is the column order that SetRow and Recalculate address as 0 to 3. The remark field
    // holds the line's total.
    for (const std::wstring* text : {&line.description, &line.unitPrice, &line.quantity, &line.remark})
        row->ADD_CELL(text->c_str(), false);
}

void CDlgPricoraDetailedCosts::SetRow(int row, const CPricoraDetailedCost& line)
{
    m_report.SetCell(row, 0, line.description.c_str());
    m_report.SetCell(row, 1, line.unitPrice.c_str());
    m_report.SetCell(row, 2, line.quantity.c_str());
    m_report.SetCell(row, 3, line.remark.c_str());
}

void CDlgPricoraDetailedCosts::Fill()
{
    // An empty unit price marks the last line as the blank one, even if it has a description. The
    // test comes before the window check, so the vector gets its blank line without a list too.
    if (m_lines.empty() || !m_lines.back().unitPrice.empty())
        m_lines.emplace_back();
    if (!m_report.GetSafeHwnd())
        return;
    m_report.DeleteAllItems();
    for (const CPricoraDetailedCost& line : m_lines)
        AddRow(line);
}

void CDlgPricoraDetailedCosts::Recalculate()
{
    // The cell writes below can raise item-changed notifications that lead back here; the flag
    // turns such nested calls into no-ops.
    if (!m_report.GetSafeHwnd() || m_busy)
        return;
    m_busy = true;
    // The smaller count keeps the index valid in both the list and the vector.
    const int rows = std::min(m_report.GetItemCount(), int(m_lines.size()));
    for (int i = 0; i < rows; ++i) {
        // The absolute values are added so that negative amounts count: -5 and 0 give 5, and the
        // row is processed. A skipped row leaves its line in the vector as it was.
        const double price = quotation::LeadingNumber(CellText(m_report, i, 1));
        const double quantity = quotation::LeadingNumber(CellText(m_report, i, 2));
        // A row of two zeros (or two texts that are no numbers) keeps what it shows.
        if (!(std::fabs(price) + std::fabs(quantity) > 0.0))
            continue;
        CPricoraDetailedCost& line = m_lines[size_t(i)];
        line.description = CellText(m_report, i, 0);
        line.unitPrice = quotation::ShortNumberText(price);
        line.quantity = quotation::ShortNumberText(quantity);
        // The product uses the parsed numbers, not the shortened texts: 12.5 and 4 give 50.
        line.remark = quotation::ShortNumberText(price * quantity);
        SetRow(i, line);
    }
    // The description shown in the last row decides here, not the unit price as in Fill. Line and
    // row are appended as a pair, so their indexes keep matching.
    if (rows > 0 && !CellText(m_report, rows - 1, 0).empty()) {
        m_lines.emplace_back();
        AddRow(m_lines.back());
    }
    m_report.Invalidate();
    m_busy = false;
}

void CDlgPricoraDetailedCosts::DeleteLine()
{
    const int row = m_report.GetSafeHwnd() ? m_report.GetCurSel() : -1;
    if (row < 0 || size_t(row) >= m_lines.size())
        return;
    m_lines.erase(m_lines.begin() + row);
    // The lines after the deleted one have moved up by one, so the rows are rebuilt rather than
    // patched.
    Fill();
    Recalculate();
    m_report.Invalidate();
}

bool CDlgPricoraDetailedCosts::Import(const std::wstring& path)
{
    const quotation::CostImport result = quotation::ImportCostLines(path, m_currency, m_calc.currencies, m_lines);
    if (result == quotation::CostImport::NotAQuotation)
        quotation::Prompts().ShowError(quotation::ResourceText(kNotAQuotation));
    // The lines read before a failure stay: show them with the new blank line.
    Fill();
    if (m_report.GetSafeHwnd())
        m_report.Invalidate();
    // NotAQuotation counts as a failure here as well, so such a file brings this message after its
    // own.
    if (result != quotation::CostImport::Done) {
        quotation::Prompts().ShowError(quotation::ResourceText(kImportFailed));
        return false;
    }
    return true;
}

void CDlgPricoraDetailedCosts::OnImport()
{
    std::wstring path;
    if (chooseImportFile) {
        path = chooseImportFile();
    } else {
        std::wstring filter = quotation::ResourceText(kFilter);
        // The resource separates the filter's parts with '|', while Windows file dialogs take them
        // separated by null characters.
        std::replace(filter.begin(), filter.end(), L'|', L'\0');
        CFileDialogEx dialog(TRUE, L"mte", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter.c_str(), this);
        // The dialog structure stores just the pointer, so this string has to live until DoModal
        // returns.
        const std::wstring title = quotation::ResourceText(kImportTitle);
        dialog.m_ofn.lpstrTitle = title.c_str();
        if (dialog.DoModal() == IDOK)
            path = dialog.GetPathName(0);
    }
    if (!path.empty())
        Import(path);
}

void CDlgPricoraDetailedCosts::OnListChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    Recalculate();
}

// Serves both Return and the loss of focus, so typed cells are taken over when the user leaves the
// list.
void CDlgPricoraDetailedCosts::OnListReturn(NMHDR*, LRESULT* result)
{
    *result = 0;
    Recalculate();
}
