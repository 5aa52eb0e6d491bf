/*
 * Two currency tables are matched by code, shown in a display currency the user can switch, and
 * merged into one on OK. The constructor sorts the currencies into pairs found in both tables and
 * a list of those found in one. Switching the display converts the row values in place, so
 * m_display has to name the currency the rows are in at that moment. The file's table is a private
 * copy, but the program's table and the kept-own flag are references, and OnOK writes through
 * them.
 */
#include "tooling/quotation/ui/conflicts/DlgPQConflictCurrency.h"

#include <cstdio>
#include <cstring>

#include "tooling/quotation/TextRules.h"

namespace {

constexpr UINT kCurrencyCodeColumn = 44180, kCurrencyValueColumn = 34502, kDefaultCurrency = 33825;

// Six decimals: 1.5 shows as "1.500000".
std::wstring ValueText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return std::wstring(text, text + std::strlen(text));
}

// The pointer leads into the table's own items, so it holds only until that table's items change.
const MCurrency* Find(const MCurrencyTable& table, const std::wstring& code)
{
    const int index = quotation::FindCurrency(table, quotation::CurrencyCode(code));
    return index >= 0 ? &table.items[size_t(index)] : nullptr;
}

} // namespace

namespace quotation::ui {

// With rates of 2 for the currency, 1 for the base and 4 for the display currency the value is 2 *
// 1 / 4 = 0.5. A base index outside the table also falls back to the plain rate.
double CurrencyValue(const MCurrencyTable& table, const MCurrency& currency, const MCurrencyCode& display)
{
    const int d = FindCurrency(table, display);
    if (d < 0 || table.baseIndex < 0 || size_t(table.baseIndex) >= table.items.size())
        return currency.rate;
    const float base = table.items[size_t(table.baseIndex)].rate;
    return double(float(currency.rate * base / table.items[size_t(d)].rate));
}

} // namespace quotation::ui

BEGIN_MESSAGE_MAP(CDlgPQConflictCurrency, CDialogCorvan)
ON_CBN_SELCHANGE(CDlgPQConflictCurrency::kDisplay, OnDisplayChanged)
END_MESSAGE_MAP()

CDlgPQConflictCurrency::CDlgPQConflictCurrency(bool& keptOwn, MCurrencyTable& program, const MCurrencyTable& file,
                                               CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_keptOwn(keptOwn), m_programTable(program), m_fileTable(file),
      m_display(quotation::CurrencyCodeFromResource(kDefaultCurrency))
{
    // A code found in both tables adds a row to both lists in the same step, so row i is the same
    // currency on either side. Currencies only the program has come first in m_onlyOne, those only
    // the file has follow.
    for (const MCurrency& x : m_programTable.items) {
        const Row own{x.Code(), quotation::ui::CurrencyValue(m_programTable, x, m_display), false};
        if (const MCurrency* y = Find(m_fileTable, x.Code())) {
            m_program.push_back(own);
            m_file.push_back({y->Code(), quotation::ui::CurrencyValue(m_fileTable, *y, m_display), true});
        } else {
            m_onlyOne.push_back(own);
        }
    }
    for (const MCurrency& y : m_fileTable.items)
        if (!Find(m_programTable, y.Code()))
            m_onlyOne.push_back({y.Code(), quotation::ui::CurrencyValue(m_fileTable, y, m_display), true});
}

BOOL CDlgPQConflictCurrency::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_programList.SubclassDlgItem(kProgramList, this);
    m_fileList.SubclassDlgItem(kFileList, this);
    m_onlyOneList.SubclassDlgItem(kOnlyOneList, this);
    for (CListCtrl* list : {&m_programList, &m_fileList, &m_onlyOneList}) {
        DWORD style = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES;
        // The checkbox style has to be on before the rows are filled, because filling also ticks
        // them.
        if (list == &m_onlyOneList)
            style |= LVS_EX_CHECKBOXES;
        list->SetExtendedStyle(list->GetExtendedStyle() | style);
        CRect client;
        list->GetClientRect(&client);
        const int half = client.Width() / 2;
        list->InsertColumn(0, quotation::ResourceText(kCurrencyCodeColumn).c_str(), LVCFMT_LEFT, half);
        list->InsertColumn(1, quotation::ResourceText(kCurrencyValueColumn).c_str(), LVCFMT_LEFT, client.Width() - half);
    }
    const auto fill = [](CListCtrl& list, const std::vector<Row>& rows, bool ticked) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const int item = list.InsertItem(int(i), rows[i].code.c_str());
            list.SetItemText(item, 1, ValueText(rows[i].value).c_str());
            if (ticked)
                list.SetCheck(item, TRUE);
        }
    };
    fill(m_programList, m_program, false);
    fill(m_fileList, m_file, false);
    fill(m_onlyOneList, m_onlyOne, true);
    m_displayBox.SubclassDlgItem(kDisplay, this);
    if (CComboBox* combo = m_displayBox.GetSafeHwnd() ? &m_displayBox : nullptr) {
        // Only codes found in both tables are offered, so whichever is selected, the rows of both
        // tables can be converted to it.
        for (const Row& row : m_program)
            combo->AddString(row.code.c_str());
        int select = -1;
        if (m_programTable.baseIndex >= 0 && size_t(m_programTable.baseIndex) < m_programTable.items.size())
            select = combo->FindStringExact(-1, m_programTable.items[size_t(m_programTable.baseIndex)].Code().c_str());
        // The program's base currency is preselected; if the file lacks it, it is not in the box
        // and the first entry is taken.
        combo->SetCurSel(select >= 0 ? select : 0);
    }
    // The second button, keeping the program's table, is the default; OnOK reads the first as
    // taking the file's.
    CheckRadioButton(kChoice, kChoice + 1, kChoice + 1);
    // SetCurSel sends no selection message, so the handler is called by hand to bring the rows
    // from the default currency to the selected one.
    OnDisplayChanged();
    return TRUE;
}

// Item i of a list is row i of its vector. OnOK relies on the same match when it reads the ticks,
// so the lists must not be sorted.
void CDlgPQConflictCurrency::ShowRows()
{
    const auto show = [](CListCtrl& list, const std::vector<Row>& rows) {
        if (!list.GetSafeHwnd())
            return;
        for (size_t i = 0; i < rows.size(); ++i)
            list.SetItemText(int(i), 1, ValueText(rows[i].value).c_str());
    };
    show(m_programList, m_program);
    show(m_fileList, m_file);
    show(m_onlyOneList, m_onlyOne);
}

void CDlgPQConflictCurrency::OnDisplayChanged()
{
    CComboBox* combo = m_displayBox.GetSafeHwnd() ? &m_displayBox : nullptr;
    if (!combo || combo->GetCount() == 0)
        return;
    if (combo->GetCurSel() < 0)
        combo->SetCurSel(0);
    CString text;
    combo->GetLBText(combo->GetCurSel(), text);
    const MCurrencyCode next = quotation::CurrencyCode(static_cast<LPCWSTR>(text));
    // A row is converted with the rates of the table it came from. m_display still names the old
    // currency here and may change only after all three lists are done.
    const auto reexpress = [&](std::vector<Row>& rows) {
        for (Row& row : rows) {
            const MCurrencyTable& table = row.fromFile ? m_fileTable : m_programTable;
            row.value = quotation::Convert(table, next, m_display, float(row.value));
        }
    };
    reexpress(m_program);
    reexpress(m_file);
    reexpress(m_onlyOne);
    m_display = next;
    ShowRows();
}

void CDlgPQConflictCurrency::OnOK()
{
    const int choice = IsDlgButtonChecked(kChoice) == BST_CHECKED ? 0 : 1;
    // The work is done on copies, and both get the same base before a rate is carried from one to
    // the other; otherwise the rates would refer to different bases.
    MCurrencyTable program = m_programTable, file = m_fileTable;
    quotation::SetBaseByCode(program, m_display);
    quotation::SetBaseByCode(file, m_display);
    MCurrencyTable result = choice == 0 ? file : program;
    const MCurrencyTable& other = choice == 0 ? program : file;
    // The flag is only ever set here, not cleared, so the caller has to start it as false.
    if (choice == 1)
        m_keptOwn = true;
    for (size_t i = 0; i < m_onlyOne.size(); ++i) {
        const bool ticked = !m_onlyOneList.GetSafeHwnd() || m_onlyOneList.GetCheck(int(i));
        // Currencies the kept table already has are skipped. If the program alone has CHF, the
        // file alone has GBP and the file's table is kept, only CHF can be added, and GBP stays
        // even when unticked.
        if (!ticked || Find(result, m_onlyOne[i].code))
            continue;
        if (const MCurrency* carried = Find(other, m_onlyOne[i].code))
            quotation::AddCurrency(result, carried->Code(), carried->name, carried->rate);
    }
    // The base index counts into the items, so the two are replaced together, before the table is
    // stored.
    m_programTable.items = std::move(result.items);
    m_programTable.baseIndex = result.baseIndex;
    quotation::SaveToRegistry(m_programTable);
    EndDialog(IDOK);
}
