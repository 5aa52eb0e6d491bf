#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include <string>

#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "reports/engine/model/OfficeDispatchIds.h"
#include "reports/engine/model/OfficeDocModel.h"
#include "reports/engine/office/OfficeStandIns.h"
#include "reports/engine/office/excel/ExcelWorkbook.h"
#include "reports/engine/office/package/OoxmlPackage.h"
#include "xmlpersist/zip/MZipArchive.h"
#include "ExcelTemplates.h"
#include "OutsideChecks.h"
#include "OfficeReadBack.h"

using namespace reports;
using namespace reports::office;

namespace {

// Calls on a driver, failing the test on an exception.
IDispatch* Get(COleDispatchDriver& d, DISPID id)
{
    // The raw pointer is handed straight to a COleDispatchDriver by the callers, which then holds
    // it for as long as the object is used.
    IDispatch* out = nullptr;
    d.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_DISPATCH, &out, nullptr);
    return out;
}

// Reads the address of a range in A1 style. Of the five arguments only the third, the reference
// style, is given; with the others missing the address comes back absolute, so a range asked for
// as "B7" answers "$B$7".
std::wstring Address(COleDispatchDriver& range)
{
    CString a;
    VARIANT* m = CMSOfficeDocModel::Missing();
    VARIANT style;
    VariantInit(&style);
    style.vt = VT_I4;
    style.lVal = excelid::kReferenceA1;
    range.InvokeHelper(excelid::kRangeAddress, DISPATCH_PROPERTYGET, VT_BSTR, &a,
                       reinterpret_cast<const BYTE*>(VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT), m, m,
                       &style, m, m);
    return a.str();
}

// Takes "$B$1" and "C3" alike. The variant owns the allocated string, so VariantClear frees it
// once the call has returned.
IDispatch* RangeOf(COleDispatchDriver& sheet, const wchar_t* address)
{
    VARIANT a;
    VariantInit(&a);
    a.vt = VT_BSTR;
    a.bstrVal = hvn::com::AllocBstr(address);
    IDispatch* out = nullptr;
    sheet.InvokeHelper(excelid::kRange, DISPATCH_PROPERTYGET, VT_DISPATCH, &out,
                       reinterpret_cast<const BYTE*>(VTS_VARIANT VTS_VARIANT), &a, CMSOfficeDocModel::Missing());
    VariantClear(&a);
    return out;
}

// Writes the same kind of text variant through whichever property id names, and that choice
// decides the result: "=1+1" through Value2 stays text, while "=C1*3" through Formula becomes a
// formula.
void PutText(COleDispatchDriver& range, DISPID id, const wchar_t* text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = hvn::com::AllocBstr(text);
    range.SetProperty(id, VT_VARIANT, &v);
    VariantClear(&v);
}

class StandInScope {
public:
    StandInScope() { EXPECT_TRUE(RegisterOfficeStandIns()); }
    ~StandInScope() { UnregisterOfficeStandIns(); }
};

} // namespace

TEST(ExcelStandIn, AModelFillsAndSavesAWorkbookFromATemplate)
{
    testsupport::TempFolder folder;
    const std::wstring templatePath = hvn::win::Utf8ToWide(folder.Path() + "/quote.xltx");
    const std::wstring outPath = hvn::win::Utf8ToWide(folder.Path() + "/quote.xlsx");
    WriteStandInTemplate(templatePath);

    StandInScope standIns;
    {
        // The model and its drivers live in this inner block, so they are gone before the saved
        // file is opened and checked below.
        CExcelDocModel excel;
        ASSERT_TRUE(excel.StartApplication()) << excel.GetErrorText();
        ASSERT_TRUE(excel.CreateFromTemplate(templatePath)) << excel.GetErrorText();
        COleDispatchDriver sheet(Get(excel.Workbook(), excelid::kWorkbookActiveSheet));
        COleDispatchDriver used(Get(sheet, excelid::kSheetUsedRange));
        EXPECT_EQ(Address(used), L"$A$1:$C$3");

        // Find and FindNext walk the tagged cells once round.
        VARIANT what;
        VariantInit(&what);
        what.vt = VT_BSTR;
        // The wildcard takes any text between two pairs of percent signs. It matches the two Price
        // cells but not ##Margin##, which uses the other marker.
        what.bstrVal = hvn::com::AllocBstr(L"%%*%%");
        VARIANT forward;
        VariantInit(&forward);
        forward.vt = VT_I4;
        forward.lVal = excelid::kSearchNext;
        VARIANT* m = CMSOfficeDocModel::Missing();
        IDispatch* first = nullptr;
        // Only the text and the sixth argument, the direction, are given. The type string must
        // list as many entries as there are arguments, since InvokeHelper reads its variable
        // arguments by it.
        used.InvokeHelper(excelid::kRangeFind, DISPATCH_METHOD, VT_DISPATCH, &first,
                          reinterpret_cast<const BYTE*>(VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT
                                                            VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT),
                          &what, m, m, m, m, &forward, m, m, m);
        VariantClear(&what);
        ASSERT_NE(first, nullptr);
        COleDispatchDriver firstCell(first);
        EXPECT_EQ(Address(firstCell), L"$B$1");
        std::vector<std::wstring> found{Address(firstCell)};
        VARIANT after;
        VariantInit(&after);
        // This variant merely borrows the interface: firstCell or an entry of cells holds it. It
        // is therefore not passed to VariantClear, which would release the interface once too
        // often.
        after.vt = VT_DISPATCH;
        after.pdispVal = first;
        // Keeps the found cells alive, because after still points at the latest of them when the
        // next FindNext call is made.
        std::vector<std::unique_ptr<COleDispatchDriver>> cells;
        // The search is circular, so meeting the first address again is the normal end: the first
        // call gives C3 and the second B1. The limit of five stops the test if the search should
        // fail to come round.
        for (int guard = 0; guard < 5; ++guard) {
            IDispatch* next = nullptr;
            used.InvokeHelper(excelid::kRangeFindNext, DISPATCH_METHOD, VT_DISPATCH, &next,
                              reinterpret_cast<const BYTE*>(VTS_VARIANT), &after);
            ASSERT_NE(next, nullptr);
            cells.push_back(std::make_unique<COleDispatchDriver>(next));
            after.pdispVal = next;
            const std::wstring a = Address(*cells.back());
            if (a == found.front())
                break;
            found.push_back(a);
        }
        EXPECT_EQ(found, (std::vector<std::wstring>{L"$B$1", L"$C$3"}));

        // Values stay values; only Formula makes formulas.
        COleDispatchDriver b1(RangeOf(sheet, L"$B$1"));
        PutText(b1, excelid::kRangeValue2, L"=1+1");
        COleDispatchDriver c3(RangeOf(sheet, L"C3"));
        PutText(c3, excelid::kRangeFormula, L"=C1*3");
        COleDispatchDriver b7(RangeOf(sheet, L"B7"));
        EXPECT_EQ(Address(b7), L"$B$7");
        VARIANT number;
        VariantInit(&number);
        number.vt = VT_R8;
        number.dblVal = 2.5;
        b7.SetProperty(excelid::kRangeValue2, VT_VARIANT, &number);

        EXPECT_TRUE(excel.SaveAsFormat(outPath, 51)) << excel.GetErrorText();

        // Run executes nothing and says so.
        VARIANT macro;
        VariantInit(&macro);
        macro.vt = VT_BSTR;
        macro.bstrVal = hvn::com::AllocBstr(L"AutoOpen");
        try {
            VARIANT r;
            VariantInit(&r);
            // Run takes the macro name and a long row of optional arguments, all passed as
            // missing. The call is expected to throw, and SetError turns the exception into the
            // text that GetErrorText returns.
            excel.Application().InvokeHelper(
                excelid::kAppRun, DISPATCH_METHOD, VT_VARIANT, &r,
                reinterpret_cast<const BYTE*>(VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT
                                                  VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT
                                                      VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT
                                                          VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT
                                                              VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT
                                                                  VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT
                                                                      VTS_VARIANT VTS_VARIANT),
                &macro, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m);
            ADD_FAILURE() << "Run succeeded";
        } catch (const COleDispatchException& e) {
            excel.SetError(e);
        }
        // Freed after the try block, so the string is released whether the call threw or returned.
        VariantClear(&macro);
        EXPECT_NE(excel.GetErrorText().find(L"never executes"), std::wstring::npos);
    }

    // What was written, read back by the stand-in's own reader.
    std::unique_ptr<ExcelWorkbook> book = ExcelWorkbook::Open(outPath, true);
    ExcelSheet& sheet = book->Sheets().at(0);
    // Text that begins with "=" must come back as text with an empty formula, whereas C3, written
    // through Formula, must come back with one.
    EXPECT_EQ(sheet.DisplayText(1, 2), L"=1+1");
    EXPECT_EQ(sheet.Find(1, 2)->formula, L"");
    EXPECT_EQ(sheet.Find(3, 3)->formula, L"=C1*3");
    EXPECT_EQ(sheet.DisplayText(7, 2), L"2.5");
    EXPECT_EQ(sheet.DisplayText(3, 1), L"##Margin##");
    EXPECT_EQ(sheet.Find(3, 2)->formula, L"=C1*2"); // untouched, kept with its cached value
    EXPECT_EQ(sheet.DisplayText(3, 2), L"14");

    const OoxmlPackage written = OoxmlPackage::Read(outPath);
    EXPECT_FALSE(written.Has("xl/calcChain.xml"));
    EXPECT_FALSE(written.Has("xl/vbaProject.bin"));
    // The document came from a template, but the saved file has to declare its main part as an
    // ordinary workbook. Neither a calculation chain nor a macro part may be in it.
    EXPECT_EQ(written.ContentType("xl/workbook.xml"),
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
    EXPECT_EQ(written.Relationships("xl/workbook.xml").size(), 2u);
    const std::string& sheetXml = written.Part("xl/worksheets/sheet1.xml");
    // Markup that the sheet model has no use for must pass through reading and writing unchanged.
    EXPECT_NE(sheetXml.find("<ext:keep a=\"1\">kept verbatim</ext:keep>"), std::string::npos);
    // The template's used range ended at C3; writing B7 has to extend the recorded dimension to
    // row 7.
    EXPECT_NE(sheetXml.find("<x:dimension ref=\"A1:C7\"/>"), std::string::npos);
    EXPECT_NE(sheetXml.find("<x:c r=\"C3\"><x:f>C1*3</x:f></x:c>"), std::string::npos);
    // B1 received a new value but must keep its style index, so replacing a value does not reset
    // the format.
    EXPECT_NE(sheetXml.find("<x:c r=\"B1\" s=\"3\" t=\"inlineStr\">"), std::string::npos);
    EXPECT_NE(sheetXml.find("ht=\"20\""), std::string::npos);
    // C3 was written with a formula and no cached value, so the workbook has to ask for a full
    // calculation when it is loaded.
    EXPECT_NE(written.Part("xl/workbook.xml").find("fullCalcOnLoad=\"1\""), std::string::npos);

    CheckPackageOutside(hvn::win::WideToUtf8(outPath));
    // The 21 does not come from the saved file: it is C3's =C1*3 worked out on loading, 7 * 3. The
    // 14 beside it is B3's =C1*2.
    ReadBackInOffice(hvn::win::WideToUtf8(outPath), {"Total,=1+1,7", "##Margin##,14,21", ",2.5,"});
}

TEST(ExcelStandIn, UnregisteredStandInsLookNotInstalled)
{
    StandInScope standIns;
    // Undoes the scope's own registration to reach the unregistered state. The test registers
    // again further down, so the scope ends with something to undo.
    UnregisterOfficeStandIns();
    EXPECT_FALSE(AreOfficeStandInsRegistered());
    CExcelDocModel excel;
    EXPECT_FALSE(excel.StartApplication());
    // A failed start must leave an error code behind as well as returning false.
    EXPECT_EQ(excel.GetErrorCode(), -1);
    ASSERT_TRUE(RegisterOfficeStandIns());
    ASSERT_TRUE(RegisterOfficeStandIns()); // once is enough
    CExcelDocModel again;
    EXPECT_TRUE(again.StartApplication());
    EXPECT_TRUE(again.CreateFromTemplate(L"")); // a blank workbook
    EXPECT_TRUE(again.IsDocumentOpen());
}

TEST(ExcelStandIn, TextFormatWritesTheActiveSheetTabSeparated)
{
    testsupport::TempFolder folder;
    const std::wstring templatePath = hvn::win::Utf8ToWide(folder.Path() + "/quote.xltx");
    WriteStandInTemplate(templatePath);
    std::unique_ptr<ExcelWorkbook> book = ExcelWorkbook::FromTemplate(templatePath);
    // A cell text that contains the separator itself, placed in the otherwise empty row 2, to
    // force quoting in the output.
    ExcelCell tab;
    tab.kind = ExcelCell::Kind::Text;
    tab.text = L"a\tb";
    book->Sheets()[0].SetValue(2, 2, tab);
    const std::string path = folder.Path() + "/quote.txt";
    book->SaveAs(hvn::win::Utf8ToWide(path), kExcelFormatText);
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Lines run over all three columns of the used range, so row 2 has a tab on both sides of B2
    // although A2 and C2 are empty. The text with a tab inside is put in quotes, and the formula
    // in B3 is written as its value 14.
    EXPECT_EQ(text, "Total\t%%Price%%\t7\r\n\t\"a\tb\"\t\r\n##Margin##\t14\t%%Price%%\r\n");
    EXPECT_THROW(book->SaveAs(hvn::win::Utf8ToWide(folder.Path() + "/x.xls"), 56), PackageError);
    EXPECT_THROW(ExcelWorkbook::FromTemplate(templatePath)->Save(), PackageError); // no name yet
}

namespace {

// Writes the entry names just as given, which lets a test build archives with paths such as
// "../evil.xml". A failed assertion returns from this helper only; the calling test is marked as
// failed but goes on. Entries without bytes are opened and closed with no write between.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    MZipArchive zip;
    ASSERT_TRUE(zip.OpenArchiveWrite(hvn::win::Utf8ToWide(path)));
    for (const auto& [name, bytes] : entries) {
        MZipFile f = zip.FileOpenWrite(name, 9);
        ASSERT_NE(f.handle, nullptr);
        if (!bytes.empty())
            zip.FileWriteBuffer(f, reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size()));
        ASSERT_TRUE(zip.FileCloseWrite(f));
    }
    ASSERT_TRUE(zip.CloseArchive());
}

} // namespace

TEST(ExcelStandIn, DamagedAndHostilePackagesGiveClearErrors)
{
    testsupport::TempFolder folder;
    const std::string types = kStandInTypes;
    // The inner entity would expand to ten copies of the outer one. The expected message speaks of
    // document type declarations, so the refusal rests on the declaration being there and not on
    // how large the expansion would become.
    const std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                               "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>"
                               "<Types>&lol2;</Types>";
    // A package to build and a fragment that the error message must contain; name serves as the
    // file name and labels the failures.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        const wchar_t* says;
    };
    // Each package is meant to fail for one reason. Those whose fault lies deeper carry a valid
    // [Content_Types].xml, so that reading gets past that part. The large entry is 65 << 20, or
    // 68,157,440 spaces, which packs into a small file but exceeds the limit on inflating.
    const Case cases[] = {
        {"escape", {{"[Content_Types].xml", types}, {"../evil.xml", "<a/>"}}, L"outside itself"},
        {"absolute", {{"[Content_Types].xml", types}, {"/etc/evil.xml", "<a/>"}}, L"outside itself"},
        {"notypes", {{"xl/workbook.xml", "<a/>"}}, L"no [Content_Types].xml"},
        {"badxml", {{"[Content_Types].xml", "<Types><Default></Types>"}}, L"not well-formed"},
        {"entities", {{"[Content_Types].xml", laughs}}, L"document type declarations"},
        {"bomb", {{"[Content_Types].xml", types}, {"xl/big.xml", std::string(65u << 20, ' ')}}, L"inflates beyond"},
        {"nomain", {{"[Content_Types].xml", types}}, L"no main part"},
    };
    for (const Case& c : cases) {
        const std::string path = folder.Path() + "/" + c.name + ".xlsx";
        WriteZip(path, c.entries);
        try {
            ExcelWorkbook::Open(hvn::win::Utf8ToWide(path), true);
            ADD_FAILURE() << c.name << " was read";
        } catch (const PackageError& e) {
            EXPECT_NE(e.Message().find(c.says), std::wstring::npos) << c.name << ": " << e.what();
        }
    }
    const std::string legacy = folder.Path() + "/old.xls";
    std::ofstream(legacy, std::ios::binary) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << "rest";
    const std::string text = folder.Path() + "/plain.xlsx";
    std::ofstream(text) << "not a zip";
    // The contents decide, not the extension: plain.xlsx has a fitting name and is still refused
    // as not being a zip. The legacy file must get its own message instead of that general one.
    for (const auto& [path, says] : {std::pair{legacy, L"legacy binary"}, std::pair{text, L"not a zip"}}) {
        try {
            ExcelWorkbook::Open(hvn::win::Utf8ToWide(path), true);
            ADD_FAILURE() << path;
        } catch (const PackageError& e) {
            EXPECT_NE(e.Message().find(says), std::wstring::npos) << e.what();
        }
    }

    // Through the model the failure becomes the recorded error, with the reader's words.
    StandInScope standIns;
    CExcelDocModel excel;
    ASSERT_TRUE(excel.StartApplication());
    EXPECT_FALSE(excel.CreateFromTemplate(hvn::win::Utf8ToWide(legacy)));
    EXPECT_NE(excel.GetErrorText().find(L"Microsoft Excel. The file"), std::wstring::npos) << excel.GetErrorText();
}

// Insert takes first row, first column, last row and last column; true pushes the cells below down
// and false pushes those beside to the right. Cells outside the strip stay put, but their formulas
// must follow the cells that moved.
TEST(ExcelStandIn, InsertMovesOnlyTheStripWithItsMergesAndReferences)
{
    testsupport::TempFolder folder;
    const std::wstring templatePath = hvn::win::Utf8ToWide(folder.Path() + "/quote.xltx");
    WriteStandInTemplate(templatePath);
    std::unique_ptr<ExcelWorkbook> book = ExcelWorkbook::FromTemplate(templatePath);
    ExcelSheet& sheet = book->Sheets()[0];
    // The merge is added straight to the sheet's XML, so Insert has to find and rewrite its ref
    // there.
    XmlNode merges = XmlNode::Element("x:mergeCells");
    XmlNode merge = XmlNode::Element("x:mergeCell");
    merge.SetAttribute("ref", "C5:C6");
    merges.children.push_back(merge);
    sheet.root.children.push_back(merges);
    ExcelCell formula;
    // Combines the reference forms that differ under an insertion: relative, absolute, another
    // column, a range, a quoted text and another sheet.
    formula.formula = L"=C1+$C$3+C5*A1+SUM(C1:C3)+\"C3\"+Sheet2!C3";
    sheet.SetValue(9, 1, formula);

    // One cell down in column C: C1, C3 and C5:C6 move, A and B stay.
    sheet.Insert(1, 3, 1, 3, true);
    EXPECT_EQ(sheet.DisplayText(2, 3), L"7");
    EXPECT_EQ(sheet.DisplayText(4, 3), L"%%Price%%");
    EXPECT_EQ(sheet.Find(1, 3), nullptr);
    EXPECT_EQ(sheet.DisplayText(1, 2), L"%%Price%%");
    // B3 itself stays, yet its formula changes from =C1*2 to =C2*2, because the 7 it reads has
    // moved from C1 to C2.
    EXPECT_EQ(sheet.Find(3, 2)->formula, L"=C2*2");
    // Dollar signs do not hold a reference here, since the cell itself has moved: $C$3 becomes
    // $C$4. A1 lies outside column C, "C3" is text and Sheet2!C3 belongs to another sheet, so
    // those three stay.
    EXPECT_EQ(sheet.Find(9, 1)->formula, L"=C2+$C$4+C6*A1+SUM(C2:C4)+\"C3\"+Sheet2!C3");
    // The merge has moved down with its column. At C6:C7 it is what makes the later insertion at
    // row 7 fail, because that would fall between its two rows.
    EXPECT_EQ(*sheet.root.children.back().children[0].Attribute("ref"), "C6:C7");
    // To the right on row 3: A3.. move one column.
    sheet.Insert(3, 1, 3, 1, false);
    EXPECT_EQ(sheet.DisplayText(3, 2), L"##Margin##");
    // The formula moved from B3 to C3 but reads the same, since the C2 it refers to is in row 2
    // and was not shifted.
    EXPECT_EQ(sheet.Find(3, 3)->formula, L"=C2*2");
    EXPECT_EQ(sheet.DisplayText(1, 1), L"Total");

    // Ctrl+Down from a filled run, from an empty cell, past the last cell.
    EXPECT_EQ(sheet.EndDown(2, 3), 4);
    // Column C now holds values in rows 2 and 4 alone. From C2 the next cell is empty, so the jump
    // goes to 4; from the empty C1 it goes to 2; below C4 nothing is left, so it goes to the last
    // row.
    EXPECT_EQ(sheet.EndDown(1, 3), 2);
    EXPECT_EQ(sheet.EndDown(4, 3), kExcelMaxRows);

    // Cutting the merged area, or pushing a cell off the sheet, is refused.
    EXPECT_THROW(sheet.Insert(7, 3, 7, 3, true), PackageError);
    ExcelCell last;
    last.kind = ExcelCell::Kind::Number;
    // Fills the bottom cell of column 5, so that a shift of one row down would have to push it off
    // the sheet.
    sheet.SetValue(kExcelMaxRows, 5, last);
    EXPECT_THROW(sheet.Insert(1, 5, 1, 5, true), PackageError);

    const std::wstring out = hvn::win::Utf8ToWide(folder.Path() + "/moved.xlsx");
    book->SaveAs(out, kExcelFormatOpenXml);
    std::unique_ptr<ExcelWorkbook> back = ExcelWorkbook::Open(out, true);
    EXPECT_EQ(back->Sheets()[0].DisplayText(4, 3), L"%%Price%%");
    EXPECT_EQ(back->Sheets()[0].Find(3, 3)->formula, L"=C2*2");
    CheckPackageOutside(hvn::win::WideToUtf8(out));
    ReadBackInOffice(hvn::win::WideToUtf8(out), {"Total,%%Price%%,,, ,,7,, ,##Margin##,14,, ,,%%Price%%"}, {"%%Price%%"});
}

// An insertion down a few columns moves exactly the cells below it in those columns, however
// they came there: read, written, made by a format, or moved by a column delete.
TEST(ExcelStandIn, InsertDownMovesTheCellsEarlierEditsLeftInItsColumns)
{
    const auto text = [](const wchar_t* value) {
        ExcelCell cell;
        cell.kind = ExcelCell::Kind::Text;
        cell.text = value;
        return cell;
    };
    ExcelSheet sheet;
    sheet.SetValue(1, 1, text(L"a1"));
    sheet.SetValue(2, 4, text(L"d2"));
    const std::string five = "5", seven = "7";
    // Setting a style on an empty position creates a cell that has a format and no value; such
    // cells must move like the others.
    sheet.SetStyle(3, 4, &five);
    sheet.SetValue(5, 2, text(L"b5"));
    sheet.DeleteColumns(2, 2); // D2 and D3 become C2 and C3, B5 goes
    sheet.SetStyle(6, 3, &seven);
    // Before this call d2 is in C2, style 5 in C3 and style 7 in C6. The first insertion takes
    // them to rows 3, 4 and 7, the second to 4, 5 and 8. A1 stays, because the first touches
    // column C alone and the second starts at row 2.
    sheet.Insert(1, 3, 1, 3, true);
    sheet.Insert(2, 1, 2, 3, true);
    EXPECT_EQ(sheet.DisplayText(1, 1), L"a1");
    EXPECT_EQ(sheet.DisplayText(4, 3), L"d2");
    ASSERT_NE(sheet.Style(5, 3), nullptr);
    EXPECT_EQ(*sheet.Style(5, 3), five);
    ASSERT_NE(sheet.Style(8, 3), nullptr);
    EXPECT_EQ(*sheet.Style(8, 3), seven);
    // The places the cells have left must hold no cell at all, not an empty one: old rows in
    // column C, the deleted B5 and the former D2.
    for (const auto& [row, column] : std::vector<std::pair<int32_t, int32_t>>{{2, 3}, {3, 3}, {6, 3}, {5, 2}, {2, 4}})
        EXPECT_EQ(sheet.Find(row, column), nullptr) << row << "," << column;
}

// Deleting columns C:D, as Excel does: a range keeps what is left of it, a lone cell or a
// range wholly inside the deleted columns reads #REF!, other sheets and texts stay.
TEST(ExcelStandIn, DeletedColumnsShrinkTheRangesThatReachIntoThem)
{
    const struct {
        const wchar_t* before;
        const wchar_t* after;
    } cases[] = {
        {L"=SUM(B1:F1)", L"=SUM(B1:D1)"},     // across: loses the two columns
        {L"=SUM(C1:F1)", L"=SUM(C1:D1)"},     // starts inside: starts after them
        {L"=SUM($A$1:$D$9)", L"=SUM($A$1:$B$9)"}, // ends inside: ends before them
        {L"=SUM(C1:D9)+1", L"=SUM(#REF!)+1"}, // wholly inside
        {L"=D2*2+E2", L"=#REF!*2+C2"},
        {L"=SUM(A1:B1)&\"C1:D1\"&Other!D1", L"=SUM(A1:B1)&\"C1:D1\"&Other!D1"},
    };
    // Each formula gets a new sheet and stands in A20, left of the deleted columns, so the cell
    // stays where it is and only its references change. What lay in E and F moves to C and D,
    // which turns B1:F1 into B1:D1 and E2 into C2.
    for (const auto& c : cases) {
        ExcelSheet sheet;
        ExcelCell formula;
        formula.formula = c.before;
        sheet.SetValue(20, 1, formula);
        sheet.DeleteColumns(3, 4);
        ASSERT_NE(sheet.Find(20, 1), nullptr);
        EXPECT_EQ(sheet.Find(20, 1)->formula, c.after) << c.before;
    }
}

// Whole columns carry their widths and formats when they are inserted or deleted, references
// into a deleted column read #REF!, whole rows carry their row elements, and the column
// records come back from the written file.
TEST(ExcelStandIn, WholeColumnsAndRowsMoveWithTheirRecords)
{
    testsupport::TempFolder folder;
    const std::wstring templatePath = hvn::win::Utf8ToWide(folder.Path() + "/quote.xltx");
    WriteStandInTemplate(templatePath);
    std::unique_ptr<ExcelWorkbook> book = ExcelWorkbook::FromTemplate(templatePath);
    ExcelSheet& sheet = book->Sheets()[0];
    // The width is set on column C and then followed: it must be found at column 4 after the
    // insertion and at 3 again after the deletion.
    sheet.SetColumnWidth(3, 12, false);
    ExcelCell formula;
    formula.formula = L"=C1*2+B3";
    sheet.SetValue(9, 1, formula);

    // An insertion to the right over all rows counts as a whole new column B. Width and style
    // travel with the old columns, and =C1*2+B3 becomes =D1*2+C3.
    sheet.Insert(1, 2, kExcelMaxRows, 2, false);
    EXPECT_EQ(sheet.DisplayText(1, 3), L"%%Price%%");
    ASSERT_NE(sheet.Style(1, 3), nullptr);
    EXPECT_EQ(*sheet.Style(1, 3), "3");
    EXPECT_EQ(sheet.Find(1, 2), nullptr);
    EXPECT_EQ(sheet.ColumnWidth(4), 12);
    EXPECT_EQ(sheet.Find(9, 1)->formula, L"=D1*2+C3");

    // Removes the column that was B before the insertion, including the Price cell in row 1. D1
    // moves back to C1, while the reference to C3 has lost its cell and reads #REF!.
    sheet.DeleteColumns(3, 3);
    EXPECT_EQ(sheet.DisplayText(1, 3), L"7");
    EXPECT_EQ(sheet.DisplayText(3, 3), L"%%Price%%");
    EXPECT_EQ(sheet.ColumnWidth(3), 12);
    EXPECT_EQ(sheet.Find(9, 1)->formula, L"=C1*2+#REF!");

    // Spanning all columns makes this a whole new row 1. The row element with its height of 20
    // must then be found under row 2, together with the cells.
    sheet.Insert(1, 1, 1, kExcelMaxColumns, true);
    EXPECT_EQ(sheet.DisplayText(2, 1), L"Total");
    ASSERT_TRUE(sheet.rows.count(2));
    EXPECT_EQ(*sheet.rows[2].Attribute("ht"), "20");

    XmlNode merges = XmlNode::Element("x:mergeCells");
    XmlNode merge = XmlNode::Element("x:mergeCell");
    // The merge reaches over columns B and C, so deleting C alone would cut it, and the call has
    // to throw.
    merge.SetAttribute("ref", "B5:C5");
    merges.children.push_back(merge);
    sheet.root.children.push_back(merges);
    EXPECT_THROW(sheet.DeleteColumns(3, 3), PackageError);

    const std::wstring out = hvn::win::Utf8ToWide(folder.Path() + "/columns.xlsx");
    book->SaveAs(out, kExcelFormatOpenXml);
    std::unique_ptr<ExcelWorkbook> back = ExcelWorkbook::Open(out, true);
    // Also shows that the refused deletion left the widths alone: had column 3 gone, its width of
    // 12 would have gone too.
    EXPECT_EQ(back->Sheets()[0].ColumnWidth(3), 12);
    EXPECT_EQ(back->Sheets()[0].ColumnWidth(2), 8.43) << "the standard width where none is given";
    CheckPackageOutside(hvn::win::WideToUtf8(out));
    ReadBackInOffice(hvn::win::WideToUtf8(out), {"Total,,7", "##Margin##,,%%Price%%", "#REF!"}, {"%%Price%%"});
}

// Shared formulas become each cell's own when read, so that an insert moves every one of them
// and nothing refers to a group whose first cell has gone.
TEST(ExcelStandIn, SharedFormulasBecomeEachCellsOwn)
{
    testsupport::TempFolder folder;
    const std::wstring path = hvn::win::Utf8ToWide(folder.Path() + "/shared.xltx");
    // Writes a complete template and then replaces just the part of its first sheet, so the rest
    // of the package stays as valid as before. The test uses it twice with the same path.
    auto writeSheet = [&](const std::string& rows) {
        WriteStandInTemplate(path);
        OoxmlPackage p = OoxmlPackage::Read(path);
        p.SetPart("xl/worksheets/sheet1.xml",
                  "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                  "main\"><x:sheetData>" +
                      rows + "</x:sheetData></x:worksheet>");
        p.Write(path);
    };
    // B1 starts the group: it carries the formula text and the range. C1, B2 and B3 give only the
    // group number 0 and must derive their formulas from B1.
    writeSheet("<x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c><x:c r=\"B1\"><x:f t=\"shared\" ref=\"B1:C3\" si=\"0\">"
               "A1*2+$A$1</x:f><x:v>3</x:v></x:c><x:c r=\"C1\"><x:f t=\"shared\" si=\"0\"/><x:v>7</x:v></x:c></x:row>"
               "<x:row r=\"2\"><x:c r=\"A2\"><x:v>2</x:v></x:c><x:c r=\"B2\"><x:f t=\"shared\" si=\"0\"/><x:v>5</x:v>"
               "</x:c></x:row><x:row r=\"3\"><x:c r=\"B3\"><x:f t=\"shared\" si=\"0\"/><x:v>1</x:v></x:c></x:row>");
    std::unique_ptr<ExcelWorkbook> book = ExcelWorkbook::FromTemplate(path);
    ExcelSheet& sheet = book->Sheets().at(0);
    // The relative A1 shifts by the distance from B1 and $A$1 does not: one column to the right
    // gives =B1*2+$A$1 in C1, two rows down gives =A3*2+$A$1 in B3.
    const std::pair<std::pair<int32_t, int32_t>, const wchar_t*> read[] = {{{1, 2}, L"=A1*2+$A$1"},
                                                                           {{1, 3}, L"=B1*2+$A$1"},
                                                                           {{2, 2}, L"=A2*2+$A$1"},
                                                                           {{3, 2}, L"=A3*2+$A$1"}};
    for (const auto& [at, formula] : read)
        EXPECT_EQ(sheet.Find(at.first, at.second)->formula, formula) << at.first << "," << at.second;
    // Opens a new row 2 across columns A to C. B2 and B3 move to rows 3 and 4 and their references
    // to column A move with them; B1 and C1 stay as they were.
    sheet.Insert(2, 1, 2, 3, true);
    const std::wstring out = hvn::win::Utf8ToWide(folder.Path() + "/shared.xlsx");
    book->SaveAs(out, kExcelFormatOpenXml);
    std::unique_ptr<ExcelWorkbook> back = ExcelWorkbook::Open(out, true);
    const std::pair<std::pair<int32_t, int32_t>, const wchar_t*> moved[] = {{{1, 2}, L"=A1*2+$A$1"},
                                                                            {{1, 3}, L"=B1*2+$A$1"},
                                                                            {{3, 2}, L"=A3*2+$A$1"},
                                                                            {{4, 2}, L"=A4*2+$A$1"}};
    for (const auto& [at, formula] : moved) {
        const ExcelCell* cell = back->Sheets().at(0).Find(at.first, at.second);
        ASSERT_NE(cell, nullptr) << at.first << "," << at.second;
        EXPECT_EQ(cell->formula, formula) << at.first << "," << at.second;
    }
    // With a formula in each cell, the written sheet must not mention a shared group any more.
    EXPECT_EQ(OoxmlPackage::Read(out).Part("xl/worksheets/sheet1.xml").find("shared"), std::string::npos);
    CheckPackageOutside(hvn::win::WideToUtf8(out));
    // The values follow from the formulas: B1 is 1 * 2 + 1 = 3, C1 is 3 * 2 + 1 = 7 and the moved
    // B2 is 2 * 2 + 1 = 5. The last row gives 0 * 2 + 1 = 1, because A4 is empty.
    ReadBackInOffice(hvn::win::WideToUtf8(out), {"1,3,7", "2,5,", ",1,"});

    // A cell of a group that no cell before it starts is refused with words.
    writeSheet("<x:row r=\"1\"><x:c r=\"B1\"><x:f t=\"shared\" si=\"4\"/></x:c></x:row>");
    try {
        ExcelWorkbook::FromTemplate(path);
        ADD_FAILURE() << "a dangling shared formula was read";
    } catch (const PackageError& e) {
        EXPECT_NE(e.Message().find(L"shares a formula"), std::wstring::npos);
    }
}

// Checks the shift used when a formula is carried to another cell. Unlike an insertion, it leaves
// the parts marked with a dollar sign alone, so $A1 moved by one row and one column becomes $A2.
TEST(ExcelStandIn, FormulasTranslateTheirRelativeReferences)
{
    struct Case {
        const wchar_t* formula;
        int32_t rows, columns;
        const wchar_t* moved;
    };
    // The second and third values are the rows down and the columns to the right. LOG10 looks like
    // a cell address but is a function name, so it must stay, as must quoted texts and references
    // to another sheet.
    const Case cases[] = {
        {L"=A1+B2", 2, 1, L"=B3+C4"},
        {L"=$A1+A$1+$A$1", 1, 1, L"=$A2+B$1+$A$1"},
        {L"=SUM(A1:A3)*\"A1\"", 1, 0, L"=SUM(A2:A4)*\"A1\""},
        {L"=Other!A1+LOG10(A1)", 1, 0, L"=Other!A1+LOG10(A2)"},
        {L"=A1", -1, 0, L"=A1"}, // off the sheet: kept as written
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateFormula(c.formula, c.rows, c.columns), c.moved) << hvn::win::WideToUtf8(c.formula);
}
