// The detailed costs dialog, the cost page and the quotation conflict dialog by control id.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <optional>
#include <string>

#include "QuotationUiTestSupport.h"
#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "common/MUserUnit.h"
#include "common/files/StringRecord.h"
#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/PropertyRecords.h"
#include "tooling/quotation/exchange/CostBlock.h"
#include "tooling/quotation/tags/CustomTunedTags.h"
#include "tooling/quotation/ui/conflicts/DlgPQConflict.h"
#include "tooling/quotation/ui/conflicts/DlgPQConflictCurrency.h"
#include "tooling/quotation/ui/costs/DlgPricoraDetailedCosts.h"
#include "tooling/quotation/ui/costs/InjectionFigures.h"
#include "tooling/quotation/ui/costs/PricingPageCost.h"
#include "tooling/quotation/ui/costs/PricingPageInjPart.h"
#include "tooling/quotation/ui/costs/PricingPagesSummary.h"

namespace {

// Reads a control's text by its id. The result is a copy, so it stays valid after the local
// CString is gone.
std::wstring EditText(CWnd& window, UINT id)
{
    CString text;
    window.GetDlgItemText(int(id), text);
    return static_cast<LPCWSTR>(text);
}

// Price and quantity are text, as in the file's records, so a test can tell a price that kept its
// characters ("7.5") from one that was converted and written anew.
struct FixtureLine {
    const char *description, *price, *quantity;
};

// A quotation file of the kind ("PE" or "TS") with its cost block; `count` overrides the
// stored count (past the tag's end to damage it).
void WriteQuotationFile(const std::string& path, const char* kind, const char* currency,
                        std::initializer_list<FixtureLine> lines, int32_t count = -1, bool marker = true)
{
    MFileTagged file;
    // The ASSERT macros return from the enclosing function, which therefore has to be void. A
    // failure here ends this helper, not the test that called it.
    ASSERT_TRUE(file.OPEN_WRITE(MFileName(hvn::win::Utf8ToWide(path).c_str())));
    // The kind is the prefix of both tag names: "PE" gives PEFILE and PECSTL, "TS" gives TSFILE
    // and TSCSTL.
    const std::string top = std::string(kind) + "FILE", block = std::string(kind) + "CSTL";
    // Without the marker the file starts directly with the cost block, so it has valid lines but
    // nothing that says it is a quotation.
    if (marker) {
        MTag head(top.c_str(), 7, 2);
        ASSERT_TRUE(file.WRITE_TAG_BEGIN(head));
        ASSERT_TRUE(file.WRITE_TAG_END(head));
    }
    MTag costs(block.c_str(), 7, 2);
    ASSERT_TRUE(file.WRITE_TAG_BEGIN(costs));
    // Four bytes are written: three letters and the zero the array was filled with. The currency
    // passed in must have at least three characters.
    char code[4] = {};
    std::copy_n(currency, 3, code);
    file.WRITE(code, 4);
    // A negative count means the real number of lines. An override changes the stored number
    // alone; the same lines still follow it.
    const int32_t n = count >= 0 ? count : int32_t(lines.size());
    file.WRITE(&n, 1);
    // Description, price and quantity go out in this order for one line after another. No total is
    // written, so any total seen after an import was worked out by the dialog.
    for (const FixtureLine& line : lines)
        for (const char* text : {line.description, line.price, line.quantity})
            ASSERT_TRUE(hvn::detail::WriteUtf8Record(file, text));
    ASSERT_TRUE(file.WRITE_TAG_END(costs));
    file.CLOSE();
}

// Shared ground for the dialog and the pages: a calculation with two known currencies, a real
// parent window and the cost lines the dialog edits in place. GoogleTest builds a new fixture for
// each test, so `lines` starts empty and no currency change leaks from one test into another.
class Costs : public ::testing::Test {
protected:
    Costs() : s("quotation-costs")
    {
        // The dialog and the pages are created as real windows and need an existing parent. Their
        // controls are then reached by id through ordinary window messages.
        host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 900), nullptr, 0);
        calc.SelectTechnology(0);
        // EUR the base; USD rated twice as high.
        calc.currencies.items = {MCurrency(L"EUR", L"Euro", 1.0f), MCurrency(L"USD", L"Dollar", 2.0f)};
        // An index into the items set just above, so it has to follow their order: 0 is EUR with
        // rate 1.
        calc.currencies.baseIndex = 0;
    }
    std::wstring Cell(CDlgPricoraDetailedCosts& dialog, int row, int column)
    {
        const MCtrlReportCell* cell = dialog.Report().GET_CELL(row, column);
        return cell ? std::wstring(cell->GetText().C_STR()) : L"<none>";
    }

    // Members are built in this order and destroyed in reverse, so the surroundings, which collect
    // the error prompts and own the test folder, are there before the window and the calculation
    // and outlast them.
    quotationuitest::Surroundings s;
    CWnd host;
    CPricoraCalc calc{true};
    std::vector<CPricoraDetailedCost> lines;
};

TEST_F(Costs, DetailedLinesTotalAndKeepOneBlankRow)
{
    // The dialog works on the fixture's own vector, not on a copy. That is why the checks below
    // can read `lines` straight after a call.
    CDlgPricoraDetailedCosts dialog(calc, lines, quotation::CurrencyCode(L"EUR"), &host);
    ASSERT_TRUE(dialog.Create(CDlgPricoraDetailedCosts::kTemplate, &host));
    ASSERT_EQ(dialog.Report().GetItemCount(), 1) << "an empty list opens with one blank row";
    ASSERT_EQ(lines.size(), 1u);

    // Numbers without a description: totalled, but no new row yet.
    dialog.Report().SetCell(0, 1, L"12.5");
    dialog.Report().SetCell(0, 2, L"4");
    // SetCell changes just the grid; Recalculate reads the rows, writes the total to column 3 and
    // decides about the blank row. Here 12.5 x 4 = 50, but the row has no description yet and so
    // does not count as filled.
    dialog.Recalculate();
    EXPECT_EQ(Cell(dialog, 0, 3), L"50");
    EXPECT_EQ(dialog.Report().GetItemCount(), 1);
    dialog.Report().SetCell(0, 0, L"Inserts");
    // Now the last row has a description, so a second, blank row is appended to the grid and to
    // `lines` together. The two must keep the same length, because a row number is also the index
    // of its line.
    dialog.Recalculate();
    EXPECT_EQ(dialog.Report().GetItemCount(), 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].description, L"Inserts");
    // The line's total is kept in the field named remark, as the same text the grid shows.
    EXPECT_EQ(lines[0].remark, L"50");
    EXPECT_TRUE(quotation::IsBlankCostLine(lines[1]));

    // Price and quantity both 0 (or no numbers): the row keeps what it showed.
    dialog.Report().SetCell(0, 1, L"0");
    dialog.Report().SetCell(0, 2, L"abc");
    dialog.Recalculate();
    EXPECT_EQ(Cell(dialog, 0, 3), L"50");
    // The stored line is left alone as well: the "0" now standing in the price cell has not
    // replaced the 12.5 of the last valid calculation.
    EXPECT_EQ(lines[0].unitPrice, L"12.5");

    // DeleteLine works on the selected row, so the selection has to be made first. Of the two rows
    // the filled one goes and the blank one stays, which leaves the list as it was on opening.
    dialog.Report().SelectSingleItem(0);
    dialog.DeleteLine();
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(dialog.Report().GetItemCount(), 1);
    dialog.DestroyWindow();
}

TEST_F(Costs, ImportConvertsPricesAndReplacesTheBlankLine)
{
    const std::string usd = s.folder.File("usd.mte"), ts = s.folder.File("eur.mts");
    // The code is in small letters and must still find the table's USD. With EUR at 1 and USD at 2
    // a price is divided by 2: 10 becomes 5 and 4 becomes 2. The second line's quantity of 0 makes
    // its total 0.
    WriteQuotationFile(usd, "PE", "usd", {{"Slide", "10", "3"}, {"Ejector", "4", "0"}});
    // The other kind of quotation file, already in the dialog's currency, so its price needs no
    // conversion.
    WriteQuotationFile(ts, "TS", "EUR", {{"Polish", "7.5", "2"}});
    CDlgPricoraDetailedCosts dialog(calc, lines, quotation::CurrencyCode(L"EUR"), &host);
    ASSERT_TRUE(dialog.Create(CDlgPricoraDetailedCosts::kTemplate, &host));
    ASSERT_TRUE(dialog.Import(hvn::win::Utf8ToWide(usd)));
    // The list opened with one blank line. It gives way to the two imported lines, and a new blank
    // one follows them: 1 - 1 + 2 + 1 = 3.
    ASSERT_EQ(lines.size(), 3u) << "two lines in place of the blank one, and a new blank line";
    EXPECT_EQ(lines[0].description, L"Slide");
    EXPECT_EQ(lines[0].unitPrice, L"5") << "a currency rated twice halves the price";
    // The total is taken from the converted price, 5 x 3 = 15, not from the 10 in the file.
    EXPECT_EQ(lines[0].remark, L"15");
    EXPECT_EQ(lines[1].unitPrice, L"2");
    EXPECT_EQ(lines[1].remark, L"") << "a total of 0 stays empty";
    EXPECT_TRUE(quotation::IsBlankCostLine(lines[2]));
    ASSERT_TRUE(dialog.Import(hvn::win::Utf8ToWide(ts)));
    // The second import adds to the first: the blank line at index 2 gives way to Polish and a new
    // blank line lands at index 3.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].unitPrice, L"7.5") << "the same currency keeps its text";
    // 7.5 x 2 = 15, read from the grid this time, so the imported line has reached the window as
    // well as the vector.
    EXPECT_EQ(Cell(dialog, 2, 3), L"15");
    EXPECT_EQ(dialog.Report().GetItemCount(), 4);
    EXPECT_TRUE(s.prompts.errors.empty());
    dialog.DestroyWindow();
}

TEST_F(Costs, ImportFailures)
{
    const std::string bare = s.folder.File("bare.mte"), damaged = s.folder.File("damaged.mte");
    // The cost block itself is sound here. The refusal comes from the leading tag that was left
    // out.
    WriteQuotationFile(bare, "PE", "EUR", {{"a", "1", "1"}}, -1, false);
    // A count far past the tag: refused before anything is read.
    WriteQuotationFile(damaged, "PE", "EUR", {{"a", "1", "1"}}, 0x7FFFFFFF);
    CDlgPricoraDetailedCosts dialog(calc, lines, quotation::CurrencyCode(L"EUR"), &host);
    ASSERT_TRUE(dialog.Create(CDlgPricoraDetailedCosts::kTemplate, &host));

    EXPECT_FALSE(dialog.Import(hvn::win::Utf8ToWide(bare)));
    // Two messages in a fixed order: first the reason, that the file is no quotation, then the
    // general one that the import failed.
    ASSERT_EQ(s.prompts.errors.size(), 2u);
    EXPECT_EQ(s.prompts.errors[0], quotation::ResourceText(CDlgPricoraDetailedCosts::kNotAQuotation));
    EXPECT_EQ(s.prompts.errors[1], quotation::ResourceText(CDlgPricoraDetailedCosts::kImportFailed));
    // Emptied so that the next count covers the damaged file alone. That file does carry the
    // marker, so it brings one message instead of two.
    s.prompts.errors.clear();
    EXPECT_FALSE(dialog.Import(hvn::win::Utf8ToWide(damaged)));
    EXPECT_EQ(s.prompts.errors.size(), 1u);
    // The one line left is the blank line from the opening. A refused import must not remove it,
    // or the user would have no row to type in.
    EXPECT_EQ(lines.size(), 1u) << "nothing taken from the damaged block";
    // A path that cannot be opened ends in the same false result, not in an exception.
    EXPECT_FALSE(dialog.Import(L"/nonexistent/q.mte"));
    dialog.DestroyWindow();
}

TEST_F(Costs, CostPageQuotesTheEstimateWithSurchargeAndDiverseCosts)
{
    quotation::pricing::PricingSubject subject;
    subject.calc = &calc;
    // The first line gives 2 x 12.5 = 25. The second has an empty field, which counts as 0, so its
    // 3 adds nothing.
    calc.detailedCosts = {{L"a", L"2", L"12.5", L""}, {L"b", L"", L"3", L""}};
    CDlgPQPricingPageCost page(&subject);
    ASSERT_TRUE(page.Create(CDlgPQPricingPageCost::kTemplate, &host));
    struct Case {
        const wchar_t *surcharge, *diverse;
    };
    // The cases are a plain surcharge, a deduction so large that the result is held at 0, and a
    // surcharge with an added amount. For an estimate of 1000 the last one gives 1000 + 100 + 250
    // = 1350. Its values stay in the calculation and are what the checks after the loop expect, so
    // it has to remain last.
    for (const Case c : {Case{L"30", L"0"}, Case{L"30", L"-2000000000"}, Case{L"10", L"250"}}) {
        page.SetDlgItemText(int(CDlgPQPricingPageCost::kSurcharge), c.surcharge);
        page.SetDlgItemText(int(CDlgPQPricingPageCost::kDiverse), c.diverse);
        // Saving moves the typed text into the calculation and loading works out the shown results
        // from it. Without the second call page.quotation would still belong to the case before.
        ASSERT_TRUE(page.SaveToData());
        ASSERT_TRUE(page.LoadFromData());
        const double e = calc.GetCostEstimate();
        const double expected = std::max(0.0, e + e * std::wcstod(c.surcharge, nullptr) / 100.0 +
                                                  std::wcstod(c.diverse, nullptr));
        // Cutting to a whole number can turn a tiny rounding difference into a full 1, for example
        // 1349.9999 against 1350, hence the tolerance.
        EXPECT_NEAR(page.quotation, std::trunc(expected), 1.0) << c.surcharge << " " << c.diverse;
        EXPECT_EQ(page.detailedTotal, 25) << "2 x 12.5, and an empty price adds 0";
    }
    EXPECT_EQ(calc.additionalPercentage, 10);

    // A bad number is refused and the held values stay.
    page.SetDlgItemText(int(CDlgPQPricingPageCost::kDiverse), L"12x");
    // Text after the number makes the whole entry invalid. The leading 12 is not taken, and the
    // 250 of the last case stays.
    EXPECT_FALSE(page.SaveToData());
    EXPECT_EQ(calc.diverseCosts, 250);

    // Equal codes hide every second-currency field; different ones show them.
    CPricoraTuningParameters* t = calc.CurrentTechnology();
    ASSERT_NE(t, nullptr);
    // Tests the control's own style bit. IsWindowVisible would also depend on whether the parent
    // windows are shown.
    const auto shown = [&](UINT id) { return (page.GetDlgItem(int(id))->GetStyle() & WS_VISIBLE) != 0; };
    t->Currency2nd = t->Currency;
    page.LoadFromData();
    for (UINT id : {CDlgPQPricingPageCost::kEstimate2nd, CDlgPQPricingPageCost::kQuotation2nd,
                    CDlgPQPricingPageCost::kGoal2nd, CDlgPQPricingPageCost::kCurrency2ndLabel})
        EXPECT_FALSE(shown(id)) << id;
    // Picks a code that is sure to differ from the first currency: USD, or EUR when the first one
    // is already USD.
    t->Currency2nd = quotation::CodesDiffer(t->Currency, quotation::CurrencyCode(L"USD"))
                         ? quotation::CurrencyCode(L"USD")
                         : quotation::CurrencyCode(L"EUR");
    page.LoadFromData();
    EXPECT_TRUE(shown(CDlgPQPricingPageCost::kEstimate2nd));

    // The detailed costs button hands over the quotation's own lines, then reloads.
    page.runDetailedCosts = [](CPricoraCalc& edited) { edited.detailedCosts.push_back({L"c", L"10", L"1", L""}); };
    // The replaced handler receives the calculation itself and adds a line of 10 x 1. The total
    // goes from 25 to 35 only if the page reads the lines again after the handler returns.
    page.OnDetailedCosts();
    EXPECT_EQ(page.detailedTotal, 35);
    page.DestroyWindow();
}

TEST(QuotationConflict, TagRowsAndChoices)
{
    quotationuitest::Surroundings s("quotation-conflict");
    CWnd host;
    host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 900), nullptr, 0);
    MPQCustomTunedTag loaded(L"Gate", L"hot runner"), stored(L"Gate", L"cold");
    // As a float this lies slightly above 12.345, so two decimals round it up to 12.35.
    loaded.TuningParameters.GeneralScale = 12.345f;
    CDlgPQConflict dialog(loaded, stored, &host);
    // The rows are already there before the window exists, so they can be checked without creating
    // it. The first three are the name, the description and the general scale.
    ASSERT_EQ(dialog.LoadedRows().size(), 18u);
    ASSERT_EQ(dialog.StoredRows().size(), 18u);
    EXPECT_EQ(dialog.LoadedRows()[0].second, L"Gate");
    EXPECT_EQ(dialog.LoadedRows()[1].second, L"hot runner");
    EXPECT_EQ(dialog.LoadedRows()[2].second, L"12.35");
    ASSERT_TRUE(dialog.Create(CDlgPQConflict::kTemplate, &host));
    // Abort is the choice until a button is pressed, so a dialog that ends in some other way
    // changes nothing.
    EXPECT_EQ(dialog.Choice(), CDlgPQConflict::Abort);
    EXPECT_EQ(dialog.GetDlgItem(int(CDlgPQConflict::kLoadedList))->SendMessage(LVM_GETITEMCOUNT, 0, 0), 18);
    CString message;
    dialog.GetDlgItemText(int(CDlgPQConflict::kMessage), message);
    // The message must name the entry in conflict. Looking for the name alone keeps the test
    // independent of the wording in the resources.
    EXPECT_NE(std::wstring(static_cast<LPCWSTR>(message)).find(L"Gate"), std::wstring::npos);
    // The same message a real button sends: the control id in the low word, the notification in
    // the high word and the button's window as the last parameter.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPQConflict::kReplace, BN_CLICKED),
                       LPARAM(dialog.GetDlgItem(int(CDlgPQConflict::kReplace))->GetSafeHwnd()));
    EXPECT_EQ(dialog.Choice(), CDlgPQConflict::Replace);
    // Sent after Replace was chosen, to show that closing overrides the earlier choice instead of
    // leaving it in force.
    dialog.SendMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(dialog.Choice(), CDlgPQConflict::Abort) << "the close box aborts";
    dialog.DestroyWindow();

    // The same dialog takes another kind of property. The number of rows follows that property's
    // labels, so it is compared with them and not with a fixed number.
    MPQPropertyMachine a(L"M1"), b(L"M1");
    CDlgPQConflict machines(a, b, &host);
    EXPECT_EQ(machines.LoadedRows().size(), a.GetLabels().size());
}

} // namespace

namespace {

// Builds a table from pairs of code and rate. The code also serves as the name, and the first pair
// becomes the base, so it should carry the rate 1.
MCurrencyTable Table(std::initializer_list<std::pair<const wchar_t*, float>> rates)
{
    MCurrencyTable table;
    // Drops whatever a new table starts with, so that the given rates are the whole content and
    // sizes can be compared exactly.
    table.items.clear();
    for (const auto& [code, rate] : rates)
        table.items.emplace_back(code, code, rate);
    table.baseIndex = 0;
    return table;
}

// Gives -1 for a code the table does not have. The rates in these tests are positive, so a missing
// currency fails the comparison instead of passing by chance.
float RateOf(const MCurrencyTable& table, const wchar_t* code)
{
    const int i = quotation::FindCurrency(table, quotation::CurrencyCode(code));
    return i >= 0 ? table.items[size_t(i)].rate : -1.0f;
}

// Two tables that share EUR and USD, with different rates for USD, while GBP is in the program's
// table alone and JPY in the file's alone. The dialog writes its result into `program` and
// `keptOwn`; the file's table is const.
class CurrencyConflict : public ::testing::Test {
protected:
    CurrencyConflict() : s("quotation-currency-conflict")
    {
        host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 900), nullptr, 0);
    }
    void Display(CDlgPQConflictCurrency& dialog, const wchar_t* code)
    {
        CWnd* combo = dialog.GetDlgItem(int(CDlgPQConflictCurrency::kDisplay));
        // Looks for the exact text from the top of the list. CB_SETCURSEL sends no change
        // notification to the parent, so the handler has to be called by hand afterwards.
        combo->SendMessage(CB_SETCURSEL, WPARAM(combo->SendMessage(CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(code))), 0);
        dialog.OnDisplayChanged();
    }
    quotationuitest::Surroundings s;
    CWnd host;
    MCurrencyTable program = Table({{L"EUR", 1.0f}, {L"USD", 2.0f}, {L"GBP", 0.5f}});
    const MCurrencyTable file = Table({{L"EUR", 1.0f}, {L"USD", 2.5f}, {L"JPY", 100.0f}});
    bool keptOwn = false;
};

TEST_F(CurrencyConflict, TakingTheFileTableCarriesTheTickedCurrencies)
{
    CDlgPQConflictCurrency dialog(keptOwn, program, file, &host);
    ASSERT_TRUE(dialog.Create(CDlgPQConflictCurrency::kTemplate, &host));
    // EUR and USD are in both tables and give two rows on each side. The list of the others starts
    // with the program's own currency, followed by the file's.
    ASSERT_EQ(dialog.ProgramRows().size(), 2u);
    ASSERT_EQ(dialog.OnlyOneRows().size(), 2u);
    EXPECT_EQ(dialog.OnlyOneRows()[0].code, L"GBP");
    EXPECT_EQ(dialog.OnlyOneRows()[1].code, L"JPY");
    // A to B and back shows the first values again.
    const double usd = dialog.FileRows()[1].value;
    Display(dialog, L"USD");
    // Each table is divided by its own rate for the display currency: the file's USD is 2.5 / 2.5
    // = 1, the program's EUR is 1 / 2 = 0.5.
    EXPECT_NEAR(dialog.FileRows()[1].value, 1.0, 1e-6);
    EXPECT_NEAR(dialog.ProgramRows()[0].value, 0.5, 1e-6);
    Display(dialog, L"EUR");
    EXPECT_NEAR(dialog.FileRows()[1].value, usd, 1e-5);

    // The first of the two radio buttons stands for taking the file's table.
    dialog.CheckRadioButton(int(CDlgPQConflictCurrency::kChoice), int(CDlgPQConflictCurrency::kChoice) + 1,
                            int(CDlgPQConflictCurrency::kChoice));
    dialog.OnOK();
    EXPECT_FALSE(keptOwn);
    // Three currencies from the file and GBP, which was left ticked. USD takes the file's 2.5 over
    // the program's 2, and GBP keeps 0.5 because both tables have EUR as base.
    ASSERT_EQ(program.items.size(), 4u) << "the file's table and the program's GBP";
    EXPECT_FLOAT_EQ(RateOf(program, L"USD"), 2.5f);
    EXPECT_FLOAT_EQ(RateOf(program, L"JPY"), 100.0f);
    EXPECT_FLOAT_EQ(RateOf(program, L"GBP"), 0.5f);
}

TEST_F(CurrencyConflict, KeepingTheProgramTableRebasesItAndSetsTheFlag)
{
    CDlgPQConflictCurrency dialog(keptOwn, program, file, &host);
    ASSERT_TRUE(dialog.Create(CDlgPQConflictCurrency::kTemplate, &host));
    // With the ticks removed JPY is not carried over, so the program's table keeps its three
    // currencies. No radio button is set here: keeping the own table is what the dialog opens
    // with.
    auto* only = static_cast<CListCtrl*>(dialog.GetDlgItem(int(CDlgPQConflictCurrency::kOnlyOneList)));
    for (int i = 0; i < only->GetItemCount(); ++i)
        only->SetCheck(i, FALSE);
    Display(dialog, L"USD");
    // Confirming with USD on display makes USD the new base. The program's rates are divided by
    // its USD rate of 2: USD 2 / 2 = 1, EUR 1 / 2 = 0.5, GBP 0.5 / 2 = 0.25.
    dialog.OnOK();
    EXPECT_TRUE(keptOwn);
    ASSERT_EQ(program.items.size(), 3u);
    EXPECT_FLOAT_EQ(RateOf(program, L"USD"), 1.0f);
    EXPECT_FLOAT_EQ(RateOf(program, L"EUR"), 0.5f);
    EXPECT_FLOAT_EQ(RateOf(program, L"GBP"), 0.25f);
    // The base index has to move together with the rates, otherwise the table would name EUR as
    // base while its rate is 0.5.
    EXPECT_EQ(program.items[size_t(program.baseIndex)].Code(), L"USD");
}

TEST_F(CurrencyConflict, NoCommonCurrencyLeavesTheComboEmpty)
{
    const MCurrencyTable other = Table({{L"CHF", 1.0f}, {L"JPY", 100.0f}});
    CDlgPQConflictCurrency dialog(keptOwn, program, other, &host);
    ASSERT_TRUE(dialog.Create(CDlgPQConflictCurrency::kTemplate, &host));
    // The combo box offers just the currencies both tables know, since a value can be shown on
    // both sides for those alone. Here there are none.
    EXPECT_EQ(dialog.GetDlgItem(int(CDlgPQConflictCurrency::kDisplay))->SendMessage(CB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(dialog.ProgramRows().empty());
    // Three from the program and then two from the other table, so index 4 is JPY with its rate of
    // 100.
    ASSERT_EQ(dialog.OnlyOneRows().size(), 5u);
    EXPECT_NEAR(dialog.OnlyOneRows()[4].value, 100.0, 1e-6) << "values stay those of the opening";
    dialog.DestroyWindow();
}

} // namespace

namespace {

TEST(InjectionFigures, CoolingTimeAndShotCapacity)
{
    MPQPropertyInjMaterial m(L"PP");
    // Sets the four values the formula uses and returns a copy, so a case does not depend on what
    // the one before it left in `m`.
    const auto material = [&](double tm, double tw, double te, double a) {
        m.MeltingTemperature = tm;
        m.MoldingTemperature = tw;
        m.DemoldingTemperature = te;
        m.Diffusivity = a;
        return m;
    };
    // Traced through: 2² / (π² x 0.1) = 4.053, the temperature ratio is (250 - 50) / (90 - 50) =
    // 5, and ln(4/π x 5) = 1.851. The product is 7.502.
    EXPECT_NEAR(*quotation::pricing::CoolingTime(2.0, material(250, 50, 90, 0.1)), 7.5018, 1e-4);
    // Values the formula cannot take: none, so that the stored time stays.
    struct Refused {
        double s, tm, tw, te, a;
    };
    // In order: demoulding at mould temperature, which would divide by 0; a diffusivity of 0, the
    // same; a melt colder than the demoulding temperature, which would give a negative time; a
    // thickness of 0; and a mould hotter than the demoulding temperature, which would need the
    // logarithm of a negative number.
    for (const Refused r : {Refused{2, 250, 50, 50, 0.1}, Refused{2, 250, 50, 90, 0}, Refused{2, 80, 50, 90, 0.1},
                            Refused{0, 250, 50, 90, 0.1}, Refused{2, 250, 95, 90, 0.1}})
        EXPECT_FALSE(quotation::pricing::CoolingTime(r.s, material(r.tm, r.tw, r.te, r.a)).has_value())
            << r.s << " " << r.tm << " " << r.tw << " " << r.te << " " << r.a;

    CPricoraMouldingProcess process(nullptr);
    process.partVolume = 1000.0;
    process.wastedMaterial = 10.0;
    // Unit 1 reads the waste as a percentage, 1000 + 10 % = 1100. Unit 0 reads it as an amount,
    // 1000 + 10 = 1010.
    process.wastedMaterialUnit = 1;
    EXPECT_DOUBLE_EQ(quotation::pricing::CheckShotCapacity(process).required, 1100.0);
    process.wastedMaterialUnit = 0;
    EXPECT_DOUBLE_EQ(quotation::pricing::CheckShotCapacity(process).required, 1010.0);
    EXPECT_FALSE(quotation::pricing::CheckShotCapacity(process).shortOf) << "no maximum never warns";
    process.machine.MaxShotweight = 1.0;
    const auto shot = quotation::pricing::CheckShotCapacity(process);
    // About 990.1 is available against the 1010 required, so the shot is reported as too large for
    // the machine.
    EXPECT_NEAR(shot.available, 1000.0 / 1.01, 1e-9);
    EXPECT_TRUE(shot.shortOf);
}

TEST_F(Costs, InjectionPartPageKeepsTypedVolumeAndRefusesBadNumbers)
{
    bool part = false;
    quotation::pricing::PricingSubject subject;
    subject.calc = &calc;
    // Captures the flag by reference, so setting `part` later changes the answer the page gets
    // without building a new page.
    subject.hasPart = [&] { return part; };
    CDlgPQPricingPageInjPart page(&subject);
    ASSERT_TRUE(page.Create(CDlgPQPricingPageInjPart::kTemplate, &host));
    ASSERT_TRUE(page.LoadFromData());
    // A volume scales with the cube of the length factor. This turns the held volume back into the
    // unit on display, so the test holds for millimetres and inches alike.
    const double scale = 1.0 / std::pow(MUserUnit::GetInstance().ConvertFromUIToMm(1.0), 3.0);
    page.SetDlgItemText(int(CDlgPQPricingPageInjPart::kVolume), L"500");
    page.SetDlgItemText(int(CDlgPQPricingPageInjPart::kParts), L"1000");
    ASSERT_TRUE(page.SaveToData());
    EXPECT_NEAR(calc.mouldingProcess->partVolume * scale, 500.0, 1e-6) << "without a part the typed volume is kept";
    EXPECT_EQ(calc.mouldingProcess->numberOfParts, 1000u);

    part = true;
    // The page asks whether there is a part while loading, so the field becomes read-only with
    // this call and not when the flag changes.
    page.LoadFromData();
    EXPECT_TRUE(page.GetDlgItem(int(CDlgPQPricingPageInjPart::kVolume))->GetStyle() & ES_READONLY);
    // The read-only style stops the user's typing but not SetDlgItemText, so this 7 does reach the
    // field. Saving has to ignore it on its own account.
    page.SetDlgItemText(int(CDlgPQPricingPageInjPart::kVolume), L"7");
    ASSERT_TRUE(page.SaveToData());
    EXPECT_NEAR(calc.mouldingProcess->partVolume * scale, 500.0, 1e-6) << "with a part the volume is the part's";

    page.SetDlgItemText(int(CDlgPQPricingPageInjPart::kParts), L"many");
    EXPECT_FALSE(page.SaveToData());
    EXPECT_EQ(calc.mouldingProcess->numberOfParts, 1000u) << "a bad number keeps the held values";

    // The cooling time button stores the dialog's result; a refusal keeps the time.
    page.runCoolingTime = [](CPricoraMouldingProcess&) { return std::optional<double>(7.5); };
    // Puts the held 1000 back in place of the "many" still standing in the parts field, so the
    // button starts from a valid page.
    page.LoadFromData();
    page.OnCoolingTime();
    EXPECT_DOUBLE_EQ(calc.mouldingProcess->coolingTime, 7.5);
    // An empty result stands for a dialog left without a time. It must not be stored as 0.
    page.runCoolingTime = [](CPricoraMouldingProcess&) { return std::optional<double>(); };
    page.OnCoolingTime();
    EXPECT_DOUBLE_EQ(calc.mouldingProcess->coolingTime, 7.5);

    CPricoraTuningParameters* t = calc.CurrentTechnology();
    t->Currency2nd = t->Currency;
    page.LoadFromData();
    EXPECT_FALSE(page.GetDlgItem(int(CDlgPQPricingPageInjPart::kTotal2nd))->GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(page.GetDlgItem(int(CDlgPQPricingPageInjPart::kTotal2ndCaption))->GetStyle() & WS_VISIBLE);
    page.DestroyWindow();
}

TEST_F(Costs, InjectionPartCaptionsAreTheTechnologysLabels)
{
    // The number of parts, the batch size and the second currency's total.
    constexpr UINT kPartsCaption = quotation::pricing::kCaptionEdit + 91, kBatchCaption = kPartsCaption + 18;
    CPricoraTuningParameters* t = calc.CurrentTechnology();
    // Checked first because captions 91 and 109 are indexed directly below.
    ASSERT_GT(t->Labels.captions.size(), 110u);
    // Set before the page is loaded, since loading is what copies the captions into their fields.
    t->Labels.captions[91] = L"Shots";
    quotation::pricing::PricingSubject subject;
    subject.calc = &calc;
    CDlgPQPricingPageInjPart shown(&subject);
    ASSERT_TRUE(shown.Create(CDlgPQPricingPageInjPart::kTemplate, &host));
    ASSERT_TRUE(shown.LoadFromData());
    EXPECT_EQ(EditText(shown, kPartsCaption), L"Shots");
    EXPECT_TRUE(shown.GetDlgItem(int(kPartsCaption))->GetStyle() & ES_READONLY) << "read-only in a quotation";
    shown.DestroyWindow();

    // The technology's own page edits the captions and leaves the values alone.
    CPricoraTuningParameters edited(*t);
    CDlgPQPricingPageInjPart captions(&edited);
    ASSERT_TRUE(captions.Create(CDlgPQPricingPageInjPart::kTemplate, &host));
    ASSERT_TRUE(captions.LoadFromData());
    EXPECT_FALSE(captions.GetDlgItem(int(kPartsCaption))->GetStyle() & ES_READONLY);
    EXPECT_FALSE(captions.GetDlgItem(int(CDlgPQPricingPageInjPart::kParts))->IsWindowEnabled());
    captions.SetDlgItemText(int(kBatchCaption), L"Lot size");
    ASSERT_TRUE(captions.SaveToData());
    // The caption's control id is the base id plus the caption's index: 91 + 18 = 109.
    EXPECT_EQ(edited.Labels.captions[109], L"Lot size");
    // Saving writes back the untouched captions too, so "Shots", copied from the technology, has
    // to survive.
    EXPECT_EQ(edited.Labels.captions[91], L"Shots");
    captions.DestroyWindow();
}

} // namespace

namespace {

TEST_F(Costs, GeneralAndOutputPages)
{
    MPQCustomTunedTagList tags;
    MPQCustomTunedTag relevant(L"Gate"), other(L"Slide");
    ASSERT_NE(calc.CurrentTechnology(), nullptr);
    // A tag belongs to a technology by name. The second tag names one that is not selected, so the
    // output page has to leave it out.
    relevant.RelevantTechnologies.insert(calc.CurrentTechnology()->Name);
    other.RelevantTechnologies.insert(L"another technology");
    tags.Insert(relevant);
    tags.Insert(other);
    quotation::pricing::PricingSubject subject;
    subject.calc = &calc;
    subject.customTags = [&] { return &tags; };
    CDlgPQPricingPageOutput output(&subject);
    ASSERT_TRUE(output.Create(CDlgPQPricingPageOutput::kTemplate, &host));
    // The cost per part divides by this number. With 0 the page must show 0 and not the result of
    // a division by zero.
    calc.mouldingProcess->numberOfParts = 0;
    ASSERT_TRUE(output.LoadFromData());
    EXPECT_EQ(output.values[3], 0.0f) << "no parts: no cost per part";
    EXPECT_EQ(output.values[0], float(quotation::CalcTruncateToInt(calc.GetQuotation())));
    ASSERT_EQ(output.tags.size(), 1u) << "only the tags of the current technology";
    EXPECT_EQ(output.tags[0].name, L"Gate");
    {
        // At the tag's own wages, as in the workbook.
        const MPQCustomTunedTagTuningParameters& tuning = relevant.TuningParameters;
        // The page holds the estimate as text with one decimal, so the expected value is formatted
        // the same way before comparing.
        wchar_t text[32];
        std::swprintf(text, 32, L"%.1f", double(calc.GetCustomTagEstimate(tuning, tuning.Reproduction1, tuning.Reproduction2)));
        EXPECT_EQ(output.tags[0].estimate, text);
    }
    EXPECT_TRUE(output.tags[0].quoted.empty()) << "unlinked";
    EXPECT_FALSE(output.GetDlgItem(int(CDlgPQPricingPageOutput::kExcel))->IsWindowEnabled());
    // Linked: the button brings the workbook up to date and the quoted value is read again.
    bool linked = true;
    int refreshes = 0;
    subject.excelLinked = [&] { return linked; };
    subject.refreshWorkbook = [&] { return ++refreshes > 0; };
    // The value depends on the number of refreshes: 0 before the click and 10 after it. Reading
    // "10.0" therefore proves that the refresh ran first and the value was fetched afterwards.
    subject.linkedValue = [&](const MPQCustomTunedTag&) { return std::optional<float>(float(refreshes) * 10.0f); };
    ASSERT_TRUE(output.LoadFromData());
    ASSERT_TRUE(output.GetDlgItem(int(CDlgPQPricingPageOutput::kExcel))->IsWindowEnabled());
    output.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPQPricingPageOutput::kExcel, BN_CLICKED), 0);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(output.tags[0].quoted, L"10.0");
    linked = false;
    // The button's state follows the link at the time of loading, so a link that has gone needs
    // another load to disable it.
    output.LoadFromData();
    EXPECT_FALSE(output.GetDlgItem(int(CDlgPQPricingPageOutput::kExcel))->IsWindowEnabled());
    output.DestroyWindow();

    // Another technology chosen on the general page takes its current material.
    calc.AddStandardTechnologies();
    // The combo entry chosen below is index 1, so a second technology has to exist.
    ASSERT_GE(calc.technologies.technologies.size(), 2u);
    CPricoraTuningParameters& second = calc.technologies.technologies[1];
    int namesShown = 0;
    subject.namesChanged = [&] { ++namesShown; };
    CDlgPQPricingPageGeneral general(&subject);
    ASSERT_TRUE(general.Create(CDlgPQPricingPageGeneral::kTemplate, &host));
    ASSERT_TRUE(general.LoadFromData());
    EXPECT_EQ(namesShown, 0) << "the page's own filling is no change";
    // Selecting by message sends no notification, so the technology changes when the page is left.
    // The text set next does notify the page and is stored at once.
    general.GetDlgItem(int(CDlgPQPricingPageGeneral::kTechnology))->SendMessage(CB_SETCURSEL, 1, 0);
    general.SetDlgItemText(int(CDlgPQPricingPageGeneral::kProject), L"Housing");
    EXPECT_EQ(calc.part.projectName, L"Housing") << "stored as typed";
    EXPECT_EQ(namesShown, 1) << "the snapshots window shows the new name";
    ASSERT_TRUE(general.Deactivate());
    EXPECT_EQ(calc.part.technologyIndex, 1);
    // The material index belongs to one technology's list. Keeping the old index after the switch
    // could point to a different material or past the end.
    EXPECT_EQ(calc.part.materialIndex, int32_t(second.CurrentMaterial));
    EXPECT_EQ(calc.part.projectName, L"Housing");
    general.DestroyWindow();
}

} // namespace
