// The quotation settings: the preference chapter and the technology file's paths, the
// currency rules and their dialog, the catalogue workbooks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/CodePage.h"
#include "reports/engine/office/OfficeStandIns.h"
#include "reports/engine/office/excel/ExcelWorkbook.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/settings/CurrencyRates.h"
#include "tooling/quotation/ui/settings/DlgCurrencyRate.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "tooling/quotation/ui/settings/PropertyListWorkbooks.h"
#include "tooling/quotation/ui/settings/QuotationPaths.h"
#include "tooling/quotation/ui/tests/QuotationUiTestSupport.h"
#include "ui/preferences/chapters/PricoraChapters.h"

namespace {

using namespace quotation::settings;
namespace fs = std::filesystem;

// The checks run in sequence on one chapter: the private file first, then the shared one without a
// name, with a name, and at last with write access. Moving a step changes what the ones after it
// see.
TEST(QuotationPreferences, FreshChapterAndPaths)
{
    quotationuitest::Surroundings s("quotation-prefs");
    CPreferencesRPPricora chapter;
    CPreferencesRPPricoraTuningParameters& t = *chapter.tuningParameters;
    EXPECT_TRUE(t.usePrivate->GetValue());
    EXPECT_FALSE(t.writeAccess->GetValue());
    EXPECT_TRUE(TechnologiesEditable(t));
    EXPECT_EQ(GetTechnologyFilePath(t), GetPricoraPrivateTechnologyFile());
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the path begins with the settings folder.
    EXPECT_EQ(GetPricoraPrivateTechnologyFile().rfind(GetPricoraSettingsFolder(), 0), 0u);

    // From here editing depends on writeAccess, which is still false; setting it to true further
    // down makes the technologies editable again.
    t.usePrivate->SetValue(false);
    EXPECT_FALSE(TechnologiesEditable(t));
    EXPECT_EQ(GetTechnologyFilePath(t), L"") << "the default names no shared file";
    // An empty name has to give an empty path, not the bare shared folder, which would look like a
    // file path.
    t.fileName->SetValue(L"");
    EXPECT_EQ(GetPricoraSharedTechnologyFile(t), L"");
    t.fileName->SetValue(L"team.xml");
    EXPECT_EQ(GetTechnologyFilePath(t), GetPricoraSharedFolder() + L"team.xml");
    t.writeAccess->SetValue(true);
    EXPECT_TRUE(TechnologiesEditable(t));

    // Nothing above touched these settings, so they still show the values of a fresh chapter.
    EXPECT_EQ(chapter.pricing->addPercentage->GetValue(), 30);
    EXPECT_EQ(chapter.analyses->iterations->GetValue(), 3);
    EXPECT_EQ(chapter.analyses->wallMaxVisualisation->GetValue(), 15000.0f);
    EXPECT_EQ(chapter.analyses->wallMinVisualisation->GetValue(), 5000.0f);
    EXPECT_TRUE(chapter.data->currentMachineName->GetValue().empty());
}

// The colours are first set to values other than the expected defaults, so a reset that left them
// alone would fail, just as one that touched the thickness limit would.
TEST(QuotationPreferences, AnalysesResetKeepsTheLimitsAndRestoresTheColours)
{
    CPreferencesRPPricora chapter;
    CPreferencesRPPricoraAnalyses& a = *chapter.analyses;
    a.wallMaxThickness->SetValue(22000.0f);
    a.colorRangeBegin->SetValue(MColor(0.0f, 0.0f, 1.0f, 1.0f));
    a.colorRangeEnd->SetValue(MColor(0.0f, 1.0f, 0.0f, 1.0f));
    a.ResetToDefaults();
    EXPECT_EQ(a.wallMaxThickness->GetValue(), 22000.0f);
    EXPECT_EQ(a.colorRangeBegin->GetValue(), MColor(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(a.colorRangeEnd->GetValue(), MColor(1.0f, 1.0f, 0.0f, 1.0f));
}

// The expected paths are built from the same folder function as the results, so the test holds
// whatever the settings folder is and needs no Surroundings.
TEST(QuotationPreferences, PrivateFileNameIsTheBareUserNameUpTo256Characters)
{
    const std::wstring folder = GetPricoraSettingsFolder();
    const std::wstring longest(256, L'u');
    EXPECT_EQ(PrivateTechnologyFileFor(longest), folder + longest);
    // 300 characters are cut to the first 256, which gives the same path as the longest name
    // allowed.
    EXPECT_EQ(PrivateTechnologyFileFor(std::wstring(300, L'u')), folder + longest);
    EXPECT_EQ(PrivateTechnologyFileFor(L"anna"), folder + L"anna");
    // The slash becomes an underscore, so the name stays a single file inside the folder instead
    // of climbing out of it.
    EXPECT_EQ(PrivateTechnologyFileFor(L"../x"), folder + L".._x");
    // Without the fallback name the path would be the folder itself.
    EXPECT_EQ(PrivateTechnologyFileFor(L""), folder + L"user");
}

// The steps build on each other: row 2 set to 2 and row 3 set to 0.6207 are the numbers that the
// change of base at the end works with.
TEST(CurrencyRules, CodesRatesAndBase)
{
    quotationuitest::Surroundings s("quotation-currency-rules");
    MCurrencyTable table;
    ASSERT_EQ(table.items.size(), 4u);
    // Two letters are refused and GBP stays; three letters are taken and stored in capitals.
    EXPECT_FALSE(SetCode(table, 1, L"US"));
    EXPECT_EQ(table.items[1].Code(), L"GBP");
    EXPECT_TRUE(SetCode(table, 1, L"chf"));
    EXPECT_EQ(table.items[1].Code(), L"CHF");

    // The sign is dropped, so -2 is stored as 2 and shown with four decimals.
    EXPECT_TRUE(SetRate(table, 2, L"-2"));
    EXPECT_EQ(table.items[2].rate, 2.0f);
    EXPECT_EQ(RateText(table.items[2].rate), L"2.0000");
    // Neither a text nor 0 may become a rate: the stored rate stays.
    for (const wchar_t* bad : {L"abc", L"0", L"", L"1e999", L"2x"}) {
        // 1e999 lies beyond the range of the number type and 2x has text after its number. Both
        // are refused whole instead of being taken in part.
        EXPECT_FALSE(SetRate(table, 2, bad)) << bad;
        EXPECT_EQ(table.items[2].rate, 2.0f) << bad;
    }
    // A decimal comma is read like a point: the rate becomes 0.6207.
    EXPECT_TRUE(SetRate(table, 3, L"0,6207"));
    // Choosing a base divides by the old rate of the new base: row 3 becomes 0.6207 / 0.6207 = 1
    // and row 2 becomes 2 / 0.6207, about 3.222.
    ASSERT_TRUE(ChooseBase(table, 3));
    EXPECT_EQ(table.baseIndex, 3);
    EXPECT_EQ(table.items[3].rate, 1.0f);
    EXPECT_FLOAT_EQ(table.items[2].rate, 2.0f / 0.6207f);
    // The table has rows 0 to 3, so index 7 is refused.
    EXPECT_FALSE(ChooseBase(table, 7));
}

// RemoveCurrency looks through the calculation for a use of the currency. It returns the use it
// found and keeps the row, or returns None once the row is gone.
TEST(CurrencyRules, RemovalKeepsTheBaseAndRefusesCurrenciesInUse)
{
    quotationuitest::Surroundings s("quotation-currency-removal");
    CPricoraCalc calc(true);
    calc.SelectTechnology(0);
    CPricoraTuningParameters& t = *calc.CurrentTechnology();
    MCurrencyTable table;
    // New rows go to the end: after the four default ones the first lands at index 4 and the next
    // at 5, which the indices below count on.
    ASSERT_TRUE(AddDefaultCurrency(table));
    ASSERT_TRUE(SetCode(table, 4, L"SEK"));
    ASSERT_TRUE(AddDefaultCurrency(table));
    ASSERT_TRUE(SetCode(table, 5, L"NOK"));
    t.Currency2nd = quotation::CurrencyCode(L"NOK");
    EXPECT_EQ(RemoveCurrency(table, 5, &calc), CurrencyUse::SecondCurrency);
    EXPECT_EQ(table.items.size(), 6u);
    EXPECT_EQ(CurrencyUseText(CurrencyUse::SecondCurrency), 43262u);

    // A material in the catalogue is enough to hold its currency, though no technology refers to
    // SEK.
    auto material = std::make_unique<MPQPropertyInjMaterial>(L"PA6");
    material->Currency = L"SEK";
    calc.injectionMaterials[L"PA6"] = std::move(material);
    EXPECT_EQ(RemoveCurrency(table, 4, &calc), CurrencyUse::InjectionMaterial);
    // Without the material SEK is free again, so the removal below can succeed.
    calc.injectionMaterials.clear();

    // Base on the last row; removing the row above it keeps the same currency as base.
    ASSERT_TRUE(ChooseBase(table, 5));
    // Six rows become five and NOK slides from 5 to 4. The base index has to move with it, or it
    // would point past the end.
    EXPECT_EQ(RemoveCurrency(table, 4, &calc), CurrencyUse::None);
    ASSERT_EQ(table.items.size(), 5u);
    EXPECT_EQ(table.baseIndex, 4);
    EXPECT_EQ(table.items[size_t(table.baseIndex)].Code(), L"NOK");

    // The call returns false once the table is full, which is what ends this loop.
    while (AddDefaultCurrency(table)) {
    }
    EXPECT_EQ(table.items.size(), size_t(kMaxCurrencies));
}

// The copy holds the rate in its shortest exact form, which readers take as the leading
// number: six fixed decimals would lose the digits of small rates.
TEST(CurrencyRules, RegistryCopyReadsAsTheRate)
{
    quotationuitest::Surroundings s("quotation-currency-registry");
    MCurrencyTable table;
    ASSERT_TRUE(SetRate(table, 1, L"0.6207"));
    ASSERT_TRUE(quotation::SaveToRegistry(table));
    HKEY key = nullptr;
    // Each currency has a key named by its code, and the rate is that key's default value, hence
    // the null value name in the query.
    const std::wstring path = L"SOFTWARE\\Harrowgrove\\Currency\\" + table.items[1].Code();
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    // The zeroed buffer ends the text even if the stored value carries no terminator, provided it
    // is shorter than the buffer. The size passed along counts bytes, not characters.
    wchar_t value[64] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_FLOAT_EQ(float(std::wcstod(value, nullptr)), 0.6207f);
}

// The dialog by control id: rows shown per currency, remove buttons from the fifth row on, the
// add button hidden at 24, a refused code kept.
TEST(CurrencyRateDialog, RowsAddAndRefusals)
{
    quotationuitest::Surroundings s("quotation-currency-dialog");
    CWnd host;
    host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 900), nullptr, 0);
    CPricoraCalc calc(true);
    calc.SelectTechnology(0);
    CDlgCurrencyRate dialog(&calc, &host);
    ASSERT_TRUE(dialog.Create(CDlgCurrencyRate::kTemplate, &host));
    // Tests the control's own style bit. IsWindowVisible would also depend on the parent windows
    // being shown. A control that does not exist counts as not visible.
    auto visible = [&](UINT id) {
        CWnd* w = dialog.GetDlgItem(int(id));
        return w && (w->GetStyle() & WS_VISIBLE) != 0;
    };
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(visible(CDlgCurrencyRate::kCode + UINT(row))) << row;
    EXPECT_FALSE(visible(CDlgCurrencyRate::kCode + 4));
    // The first row has no remove button at all, not merely a hidden one; the visible helper could
    // not tell the two apart.
    EXPECT_EQ(dialog.GetDlgItem(int(CDlgCurrencyRate::kRemove)), nullptr);
    EXPECT_TRUE(visible(CDlgCurrencyRate::kAdd));
    // Every row lies in the one group container, which grows and shrinks with them.
    ASSERT_EQ(dialog.GetContainers().size(), 1u);
    // Offset 23 is the last of the 24 rows, so rows not yet shown belong to the group too. The
    // result is the container's index, and -1 for a control outside of them.
    for (UINT id : {CDlgCurrencyRate::kRadio, CDlgCurrencyRate::kCode + 23, CDlgCurrencyRate::kRate + 4,
                    CDlgCurrencyRate::kRemove + 23})
        EXPECT_EQ(dialog.GetDropOwner(id), 0) << id;
    EXPECT_EQ(dialog.GetDropOwner(CDlgCurrencyRate::kAdd), -1);
    auto groupHeight = [&] {
        CRect r;
        dialog.GetContainers().front().m_container->GetWindowRect(&r);
        return r.Height();
    };
    // Both heights are taken before the fifth row appears, as the growth is compared below.
    const int smallGroup = groupHeight();
    CRect small;
    dialog.GetWindowRect(&small);

    dialog.OnAdd();
    EXPECT_TRUE(visible(CDlgCurrencyRate::kCode + 4));
    EXPECT_TRUE(visible(CDlgCurrencyRate::kRemove + 4));
    CRect grown;
    dialog.GetWindowRect(&grown);
    EXPECT_GT(grown.Height(), small.Height());
    // The window grows by exactly what the group gained, so the space around the group stays as it
    // was.
    EXPECT_EQ(groupHeight() - smallGroup, grown.Height() - small.Height());

    // Two letters are no code: the row is not committed and one message is recorded.
    dialog.SetDlgItemText(int(CDlgCurrencyRate::kCode + 4), L"ab");
    EXPECT_FALSE(dialog.CommitRow(4));
    EXPECT_EQ(s.prompts.messages.size(), 1u);
    dialog.SetDlgItemText(int(CDlgCurrencyRate::kCode + 4), L"dkk");
    dialog.SetDlgItemText(int(CDlgCurrencyRate::kRate + 4), L"-2");
    // The dialog follows the table's rules and writes the stored form back into the fields: dkk
    // shows as DKK and -2 as 2.0000.
    EXPECT_TRUE(dialog.CommitRow(4));
    CString text;
    dialog.GetDlgItemText(int(CDlgCurrencyRate::kCode + 4), text);
    EXPECT_STREQ(static_cast<LPCWSTR>(text), L"DKK");
    dialog.GetDlgItemText(int(CDlgCurrencyRate::kRate + 4), text);
    EXPECT_STREQ(static_cast<LPCWSTR>(text), L"2.0000");

    // The main currency of the current technology stays.
    calc.CurrentTechnology()->Currency = quotation::CurrencyCode(L"DKK");
    // The handler gets the button's id and derives the row from it: kRemove + 4 is the fifth row.
    dialog.OnRemove(CDlgCurrencyRate::kRemove + 4);
    EXPECT_EQ(dialog.table.items.size(), 5u);
    ASSERT_EQ(s.prompts.messages.size(), 2u);
    // Index 1, since the refused code left the first message. The text is two resources joined,
    // the second naming the use that stands in the way.
    EXPECT_EQ(s.prompts.messages[1], quotation::ResourceText(43260) + quotation::ResourceText(43261));
    // With EUR as the main currency nothing holds DKK any more, and the same click removes the
    // row.
    calc.CurrentTechnology()->Currency = quotation::CurrencyCode(L"EUR");
    dialog.OnRemove(CDlgCurrencyRate::kRemove + 4);
    EXPECT_EQ(dialog.table.items.size(), 4u);
    EXPECT_FALSE(visible(CDlgCurrencyRate::kCode + 4));

    while (dialog.table.items.size() < size_t(kMaxCurrencies))
        dialog.OnAdd();
    EXPECT_FALSE(visible(CDlgCurrencyRate::kAdd));
    EXPECT_TRUE(visible(CDlgCurrencyRate::kCode + 23));
    // The dialog goes before its parent window, and both before their C++ objects leave scope.
    dialog.DestroyWindow();
    host.DestroyWindow();
}

// Workbooks written by the catalogue and ones written by hand, read back.
class CatalogueWorkbooks : public ::testing::Test {
protected:
    CatalogueWorkbooks() : s("quotation-catalogues") { reports::office::RegisterOfficeStandIns(); }
    ~CatalogueWorkbooks() override { reports::office::UnregisterOfficeStandIns(); }
    std::wstring Path(const char* name) { return s.folder.WFile(name); }
    // A machine workbook of the rows (cells as texts; empty texts stay empty cells).
    void WriteMachines(const std::wstring& path, const std::vector<std::vector<std::wstring>>& rows)
    {
        auto book = reports::office::ExcelWorkbook::Blank();
        auto& sheet = book->Sheets().at(0);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) {
                // A skipped cell leaves a gap in the row, which is what the tests need to tell
                // reading by column from reading the filled cells one after another.
                if (rows[r][c].empty())
                    continue;
                reports::office::ExcelCell cell;
                cell.kind = reports::office::ExcelCell::Kind::Text;
                cell.text = rows[r][c];
                // Sheet rows and columns count from 1, so rows[0][0] lands in cell (1, 1).
                sheet.SetValue(int32_t(r + 1), int32_t(c + 1), cell);
            }
        book->SaveAs(path + L".xlsx", reports::office::kExcelFormatOpenXml);
        // Saved under the ending that fits the format, then renamed to the path the test asked
        // for. The rename replaces a file already there, which lets a test write the same workbook
        // twice.
        fs::rename(hvn::win::WideToUtf8(path + L".xlsx"), hvn::win::WideToUtf8(path));
    }
    quotationuitest::Surroundings s;
};

TEST_F(CatalogueWorkbooks, RoundTripAndEmptyList)
{
    MPQInjMaterialMap materials;
    // Saving an empty list succeeds and writes a real workbook, whose first sheet has no used
    // range.
    ASSERT_TRUE(SavePropertyList(Path("empty.xls"), materials));
    auto book = reports::office::ExcelWorkbook::Open(Path("empty.xls"), true);
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    EXPECT_FALSE(book->Sheets().at(0).UsedRange(r1, c1, r2, c2));
    // Loading replaces the map instead of adding to it, so this entry has to be gone after reading
    // the empty workbook.
    materials[L"old"] = std::make_unique<MPQPropertyInjMaterial>(L"old");
    EXPECT_TRUE(LoadInjMaterialList(Path("empty.xls"), materials).read);
    EXPECT_TRUE(materials.empty());

    auto pa = std::make_unique<MPQPropertyInjMaterial>(L"PA6");
    pa->Density = 1.14;
    pa->Cost = 2.5;
    pa->Currency = L"USD";
    pa->Diffusivity = 0.000123;
    materials[L"PA6"] = std::move(pa);
    // The keys differ only in case and have to come back as two records.
    materials[L"pa6"] = std::make_unique<MPQPropertyInjMaterial>(L"pa6");
    ASSERT_TRUE(SavePropertyList(Path("materials.xls"), materials));
    MPQInjMaterialMap read;
    const PropertyListLoad load = LoadInjMaterialList(Path("materials.xls"), read);
    EXPECT_TRUE(load.read);
    EXPECT_FALSE(load.Partial());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[L"PA6"]->Density, 1.14);
    EXPECT_EQ(read[L"PA6"]->Currency, L"USD");
    // Compared exactly: a value cut to a few fixed decimals on saving would fail here.
    EXPECT_EQ(read[L"PA6"]->Diffusivity, 0.000123);
    EXPECT_EQ(read[L"pa6"]->Cost, 0.0);

    // The package is sound for other readers.
    const std::string file = hvn::win::WideToUtf8(Path("materials.xls"));
    // The checks with outside tools run only where the shell finds them; elsewhere they are
    // skipped without a failure.
    if (std::system("command -v unzip >/dev/null 2>&1") == 0)
        EXPECT_EQ(std::system(("unzip -tq '" + file + "' >/dev/null").c_str()), 0);
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0 && std::system("command -v unzip >/dev/null 2>&1") == 0) {
        const std::string dir = s.folder.File("unzipped");
        ASSERT_EQ(std::system(("unzip -oq '" + file + "' -d '" + dir + "'").c_str()), 0);
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file())
                EXPECT_EQ(std::system(("xmllint --noout '" + entry.path().string() + "'").c_str()), 0)
                    << entry.path();
    }
}

TEST_F(CatalogueWorkbooks, RowsByCellLaterNameWinsBadRowsReported)
{
    const std::wstring path = Path("machines.xls");
    WriteMachines(path, {{L"Name", L"Machine cost", L"Machine currency", L"Max shotweight"},
                         {L"Arburg", L"50", L"", L"120"},
                         {L"Engel", L"many", L"EUR", L"3"},
                         {L"", L"1", L"EUR", L"3"},
                         {L"Arburg", L"70", L"GBP", L"130"},
                         {std::wstring(200, L'n'), L"1", L"EUR", L""}});
    MPQMachineMap machines;
    const PropertyListLoad load = LoadMachineList(path, machines);
    EXPECT_TRUE(load.read);
    // Of the five data rows two are rejected, Engel for a cost that is no number and the one
    // without a name. The two Arburg rows fall together, which leaves two machines.
    EXPECT_EQ(load.rejectedRows, 2);
    ASSERT_EQ(machines.size(), 2u);
    EXPECT_EQ(machines[L"Arburg"]->MachineCost, 70.0);
    EXPECT_EQ(machines[L"Arburg"]->MachineCurrency, L"GBP");
    EXPECT_EQ(machines[std::wstring(200, L'n')]->MaxShotweight, 0.0);
    // The bad rows are reported in one message for the load, not one each.
    EXPECT_EQ(s.prompts.messages.size(), 1u);

    // An empty currency cell takes the default currency instead of shifting the row.
    WriteMachines(path, {{L"Name"}, {L"Boy", L"10", L"", L"5"}});
    // The header names just the first column, so the values are taken by position: 10 is the cost,
    // the gap the currency and 5 the shot weight.
    ASSERT_TRUE(LoadMachineList(path, machines).read);
    EXPECT_EQ(machines[L"Boy"]->MachineCurrency, quotation::ResourceText(33825));
    EXPECT_EQ(machines[L"Boy"]->MaxShotweight, 5.0);
}

TEST_F(CatalogueWorkbooks, WithoutExcelNothingChanges)
{
    const std::wstring path = Path("kept.xls");
    {
        std::ofstream out(hvn::win::WideToUtf8(path));
        out << "what was there";
    }
    // The fixture's destructor unregisters once more, so doing it twice has to be harmless.
    reports::office::UnregisterOfficeStandIns();
    MPQMachineMap machines;
    machines[L"A"] = std::make_unique<MPQPropertyMachine>(L"A");
    EXPECT_FALSE(SavePropertyList(path, machines));
    ASSERT_EQ(s.prompts.errors.size(), 1u);
    EXPECT_EQ(s.prompts.errors[0], quotation::ResourceText(34058));
    // Reading the text back shows that the failed save had not already emptied or replaced the
    // file.
    std::ifstream in(hvn::win::WideToUtf8(path));
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "what was there");
}

} // namespace
