#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "reports/engine/bindings/ExcelIODoc.h"
#include "reports/engine/office/OfficeStandIns.h"
#include "reports/engine/office/excel/ExcelWorkbook.h"
#include "ExcelTemplates.h"

using namespace reports;

namespace {

// Answers exactly the tags put into known, compared with case, and leaves value untouched for
// others. Which tags it knows decides the outcome of a link: it must answer "Price" and must not
// answer "Margin".
struct TableParser : IDocGenParser {
    std::map<std::wstring, std::wstring> known;
    bool LookupTagValue(std::wstring& value, const std::wstring& tag, const MExcelTagAddressList*) override
    {
        const auto it = known.find(tag);
        if (it == known.end())
            return false;
        value = it->second;
        return true;
    }
};

std::vector<std::wstring> Describe(const MExcelTagAddressList& list)
{
    std::vector<std::wstring> out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out.push_back(it->GetTag() + L"|" + std::to_wstring(it->GetSheet()) + L"|" + it->GetAddress() + L"|" +
                      it->GetValue());
    return out;
}

// The folder is declared first because the initialisers of both paths use it. The constructor
// creates the directories and the template; for the quotation there is just a path, which serves
// as the base for relative workbook names.
struct IODocScene {
    testsupport::TempFolder folder;
    std::wstring workbook = hvn::win::Utf8ToWide(folder.Path() + "/prepared.xlsx");
    MFileName quotation{hvn::win::Utf8ToWide(folder.Path() + "/quotes/q1.mpq").c_str()};
    IODocScene()
    {
        std::filesystem::create_directories(folder.Path() + "/quotes/links");
        WriteStandInTemplate(workbook);
    }
};

} // namespace

namespace {
// The test body is a function of its own because a failed ASSERT returns only from the function it
// stands in. The caller therefore still reaches UnregisterOfficeStandIns, after a failed assertion
// as well as after a caught MOleError.
void LinkEvaluateWriteAndReadBack();
}

TEST(ExcelIODoc, LinkEvaluateWriteAndReadBack)
{
    try {
        LinkEvaluateWriteAndReadBack();
    } catch (const MOleError& e) {
        ADD_FAILURE() << "automation failure " << e.code << ": " << hvn::win::WideToUtf8(e.source) << ". "
                      << hvn::win::WideToUtf8(e.description);
    }
    office::UnregisterOfficeStandIns();
}

namespace {
void LinkEvaluateWriteAndReadBack()
{
    ASSERT_TRUE(office::RegisterOfficeStandIns());
    IODocScene scene;
    MExcelIODoc doc;
    // The relative name is resolved against the quotation's folder, so the linked copy is expected
    // at quotes/links/linked.xlsx.
    doc.SetWorkbookName(MFileName(L"links/linked.xlsx"));
    TableParser parser;
    parser.known = {{L"Price", L"=12.5"}};
    ASSERT_TRUE(doc.LinkWorkbook(scene.quotation, scene.workbook, parser)) << doc.GetErrorText();
    EXPECT_EQ(Describe(doc.WorkbookValues()), std::vector<std::wstring>{L"Margin|1|$A$3|"});
    // Linking collects the cells but does not evaluate them: the value is still the tag text until
    // EvaluateQuotationValues replaces it with the parser's answer.
    EXPECT_EQ(Describe(doc.QuotationValues()),
              (std::vector<std::wstring>{L"Price|1|$B$1|%%Price%%", L"Price|1|$C$3|%%Price%%"}));
    const std::string linked = scene.folder.Path() + "/quotes/links/linked.xlsx";
    ASSERT_TRUE(std::filesystem::exists(linked));

    doc.EvaluateQuotationValues(parser);
    EXPECT_EQ(Describe(doc.QuotationValues()),
              (std::vector<std::wstring>{L"Price|1|$B$1|=12.5", L"Price|1|$C$3|=12.5"}));
    doc.WriteQuotationValues(doc.QuotationValues(), scene.quotation);
    {
        auto book = office::ExcelWorkbook::Open(hvn::win::Utf8ToWide(linked), true);
        // A value from the quotation that starts with "=" stays a value.
        EXPECT_EQ(book->Sheets()[0].DisplayText(1, 2), L"=12.5");
        EXPECT_EQ(book->Sheets()[0].Find(1, 2)->formula, L"");
    }
    EXPECT_EQ(doc.ReadCellText(scene.quotation, L"$C$3", 1), L"=12.5");
    // A numeric cell is read as text with six decimals, so the 7 in C1 comes back as "7.000000".
    EXPECT_EQ(doc.ReadCellText(scene.quotation, L"$C$1", 1), L"7.000000");

    // The margin cell still shows its tag: it leaves the list.
    EXPECT_TRUE(doc.ReadWorkbookValues(scene.quotation).IsEmpty());

    // Filled in, it is read back.
    doc.WorkbookValues().Insert({L"Margin", 1, L"$A$3"});
    {
        // Margin had to be inserted again because the read above dropped it. The number goes to
        // row 3, column 1, which is A3, and must be saved before the document reads the file.
        auto book = office::ExcelWorkbook::Open(hvn::win::Utf8ToWide(linked), false);
        office::ExcelCell number;
        number.kind = office::ExcelCell::Kind::Number;
        number.number = 0.25;
        book->Sheets()[0].SetValue(3, 1, number);
        book->Save();
    }
    EXPECT_EQ(Describe(doc.ReadWorkbookValues(scene.quotation)), std::vector<std::wstring>{L"Margin|1|$A$3|0.250000"});
}
} // namespace

TEST(ExcelIODoc, ClashingTagsRefuseTheLinkAndAreAllNamed)
{
    ASSERT_TRUE(office::RegisterOfficeStandIns());
    IODocScene scene;
    MExcelIODoc doc;
    doc.SetWorkbookName(MFileName(L"linked.xlsx"));
    std::set<std::wstring> told;
    doc.SetNotices({nullptr, [&](const std::set<std::wstring>& tags) { told = tags; }});
    TableParser parser;
    // Margin is a tag the workbook is meant to supply. Once the parser answers it too, both sides
    // claim it, so the link is refused, the tag is reported and no linked file is left behind.
    parser.known = {{L"Margin", L"1"}};
    EXPECT_FALSE(doc.LinkWorkbook(scene.quotation, scene.workbook, parser));
    EXPECT_EQ(told, std::set<std::wstring>{L"Margin"});
    EXPECT_FALSE(std::filesystem::exists(scene.folder.Path() + "/quotes/linked.xlsx"));
    office::UnregisterOfficeStandIns();
}

TEST(ExcelIODoc, WithoutExcelTheUserIsToldAndNothingHappens)
{
    office::UnregisterOfficeStandIns();
    IODocScene scene;
    MExcelIODoc doc;
    // Three documents make one call each and share this counter, so the total of 3 shows that
    // linking, reading values and reading a cell all give notice. Values already in a list survive
    // the refused read.
    int told = 0;
    doc.SetNotices({[&] { ++told; }, nullptr});
    TableParser parser;
    EXPECT_FALSE(doc.LinkWorkbook(scene.quotation, scene.workbook, parser));
    MExcelIODoc second;
    second.SetNotices({[&] { ++told; }, nullptr});
    second.WorkbookValues().Insert({L"Kept", 1, L"$A$1"});
    EXPECT_EQ(second.ReadWorkbookValues(scene.quotation).Size(), 1u);
    MExcelIODoc third;
    third.SetNotices({[&] { ++told; }, nullptr});
    EXPECT_EQ(third.ReadCellText(scene.quotation, L"$A$1", 1), L"");
    EXPECT_EQ(told, 3);
}

TEST(ExcelIODoc, AMissingWorkbookThrowsTheRecordedError)
{
    ASSERT_TRUE(office::RegisterOfficeStandIns());
    IODocScene scene;
    MExcelIODoc doc;
    doc.SetWorkbookName(MFileName(L"nowhere.xlsx"));
    try {
        doc.ReadCellText(scene.quotation, L"$A$1", 1);
        ADD_FAILURE() << "read a missing workbook";
    } catch (const MOleError& e) {
        EXPECT_NE(e.code, 0);
        EXPECT_NE(e.description.find(L"cannot be opened"), std::wstring::npos);
    }
    office::UnregisterOfficeStandIns();
}
