// Workbooks to tab-separated text and back through the Excel stand-in: a material list
// survives the round trip, a failed conversion leaves Excel's setting as it was and stops
// the converter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "QuotationTestSupport.h"
#include "platform/tests/TempFolder.h"
#include "reports/engine/model/OfficeDispatchIds.h"
#include "reports/engine/office/OfficeStandIns.h"
#include "tooling/quotation/PropertyRecords.h"
#include "tooling/quotation/exchange/ExcelTextConverter.h"

namespace {

class ExcelText : public ::testing::Test {
protected:
    ExcelText()
    {
        // Registers only where nothing is registered yet and remembers whether it did, so the
        // destructor removes just what this fixture put there.
        registered = !reports::office::AreOfficeStandInsRegistered() && reports::office::RegisterOfficeStandIns();
    }
    ~ExcelText() override
    {
        if (registered)
            reports::office::UnregisterOfficeStandIns();
    }

    std::wstring Path(const char* name) const
    {
        const std::string path = folder.Path() + "/" + name;
        // Characters are widened one by one, so the path stays the same as long as it is plain
        // ASCII.
        return std::wstring(path.begin(), path.end());
    }
    static std::string Read(const std::wstring& path)
    {
        // Binary mode keeps CR and LF as they are in the file. A missing file gives an empty
        // string, not an error.
        std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void Write(const std::wstring& path, const std::string& bytes)
    {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before a converter opens it.
        std::ofstream(std::string(path.begin(), path.end()), std::ios::binary) << bytes;
    }

    testsupport::TempFolder folder{"excel-text-"};
    bool registered = false;
};

// The records of tab-separated lines, one per line.
std::vector<MPQPropertyInjMaterial> ReadMaterials(const std::string& text)
{
    std::vector<MPQPropertyInjMaterial> materials;
    std::istringstream lines(text);
    // getline takes off the \n only; with CRLF text, ReadText still gets the \r at the end of the
    // line.
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        materials.emplace_back();
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(materials.back().ReadText(fields)) << line;
    }
    return materials;
}

TEST_F(ExcelText, AMaterialListGoesToAWorkbookAndBackUnchanged)
{
    // The second record differs in name, density and currency, so swapped or repeated rows cannot
    // pass for the right ones.
    MPQPropertyInjMaterial second = quotationtest::SampleMaterial();
    second.Name = L"PP natural";
    second.Density = 0.91;
    second.Currency = L"EUR";
    std::ostringstream text;
    for (const MPQPropertyInjMaterial& m : {quotationtest::SampleMaterial(), second}) {
        m.WriteText(text);
        // WriteText ends no line itself, so the row separator is added here.
        text << "\r\n";
    }
    Write(Path("list.txt"), text.str());

    std::wstring error;
    CExcelToTextConverter converter;
    ASSERT_TRUE(converter.ConvertTextToExcel(error, Path("list.xls"), Path("list.txt"))) << std::string(error.begin(), error.end());
    const std::string workbook(folder.Path() + "/list.xls");
    // The workbook has to be a zip package although its name ends in .xls; unzip -t checks its
    // entries and returns 0 when they are sound.
    EXPECT_EQ(std::system(("unzip -tq '" + workbook + "' >/dev/null").c_str()), 0);
    // A pipeline returns the status of its last command, so the 0 comes from xmllint and means
    // that the sheet is well-formed XML.
    EXPECT_EQ(std::system(("unzip -p '" + workbook + "' xl/worksheets/sheet1.xml | xmllint --noout -").c_str()), 0);
    ASSERT_TRUE(converter.ConvertExcelToText(error, Path("back.txt"), Path("list.xls")));

    const std::string back = Read(Path("back.txt"));
    // In "ab\r\n" the \n is at 3 and the pair at 2, so 2 + 1 matches. A text without line ends
    // fails too, since npos + 1 wraps to 0.
    EXPECT_EQ(back.find('\n'), back.find("\r\n") + 1) << "lines end in CRLF";
    const std::vector<MPQPropertyInjMaterial> before = ReadMaterials(text.str()), after = ReadMaterials(back);
    // The loop indexes both vectors by the size of "before", so the sizes must agree first.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_FALSE(quotation::ValuesDiffer(after[i], before[i])) << i;
}

TEST_F(ExcelText, AFailedTextOpenPutsTheSettingBackAndStopsTheConverter)
{
    CExcelToTextConverter converter;
    ASSERT_TRUE(converter.StartApplication());
    // The application is started by hand so that the setting has a known value before the
    // conversion that fails.
    ASSERT_TRUE(converter.SetApplicationLong(reports::excelid::kAppTextConversionSetting, 7));

    std::wstring error;
    EXPECT_FALSE(converter.ConvertTextToExcel(error, Path("out.xlsx"), Path("missing.txt")));
    EXPECT_FALSE(error.empty());
    // Starting from 0 makes sure that the 7 below really came from the application.
    int32_t setting = 0;
    ASSERT_TRUE(converter.GetApplicationLong(reports::excelid::kAppTextConversionSetting, setting));
    EXPECT_EQ(setting, 7);

    // With the failure recorded, nothing more is converted and the same failure is told.
    Write(Path("good.txt"), "a\t1\r\n");
    // A copy is needed because the same string is passed to the next calls, which write to it.
    const std::wstring first = error;
    EXPECT_FALSE(converter.ConvertTextToExcel(error, Path("good.xlsx"), Path("good.txt")));
    EXPECT_EQ(error, first);
    EXPECT_FALSE(converter.ConvertExcelToText(error, Path("good-back.txt"), Path("good.xlsx")));
    EXPECT_EQ(error, first);
    EXPECT_TRUE(Read(Path("good.xlsx")).empty());
}

} // namespace
