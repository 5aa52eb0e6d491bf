/*
 * Drives the Word and Excel document models against a fake Office server and checks the Automation
 * calls they send. The fake records each call with its identifier, flags, argument types and
 * values, and the tests read that log by position, so one added or dropped call shifts every later
 * index. It can also be told to fail at a given call, which shows how a model keeps its error and
 * what it refuses afterwards. The remaining tests cover the shared OLE initialisation and the
 * error texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/ComServer.h"
#include "reports/engine/model/OfficeDispatchIds.h"
#include "reports/engine/model/OfficeDocModel.h"
#include "OfficeFake.h"

using namespace reports;

namespace {

// The Word calls pass their arguments as variants by reference, the Excel calls by value; Refs and
// Values build the expected type lists for the two.
constexpr VARTYPE kRef = VT_VARIANT | VT_BYREF;

std::vector<VARTYPE> Refs(size_t n)
{
    return std::vector<VARTYPE>(n, kRef);
}

std::vector<VARTYPE> Values(size_t n)
{
    return std::vector<VARTYPE>(n, VT_VARIANT);
}

// Automation marks an omitted optional argument with this error code in a VT_ERROR variant, not
// with VT_EMPTY.
bool IsMissing(const VARIANT& v)
{
    return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND;
}

// The marker text makes a wrong argument type fail as a readable mismatch, instead of reading
// bstrVal from a variant that holds something else.
std::wstring TextOf(const VARIANT& v)
{
    return v.vt == VT_BSTR ? hvn::com::BstrToWide(v.bstrVal) : L"<not text>";
}

// The types as the server saw them: by-reference variants as kRef, by-value ones as their
// own type folded to VT_VARIANT.
std::vector<VARTYPE> SentAs(const officefake::Call& c, bool byValue)
{
    // With byValue set, a by-reference variant still stays kRef, so a list containing one cannot
    // equal Values(n).
    std::vector<VARTYPE> out;
    for (VARTYPE t : c.types)
        out.push_back(byValue && t != kRef ? VARTYPE(VT_VARIANT) : t);
    return out;
}

} // namespace

// The models are made with new so the test can choose when each one goes. COM must be
// uninitialised at the start, stay up while the second model still holds its share, and end with
// the last one.
TEST(OfficeDocModel, ModelsShareOneOleInitialisation)
{
    ASSERT_FALSE(hvn::com::IsComInitialized());
    auto* first = new CMSWordDocModel;
    EXPECT_TRUE(first->HasOleShare());
    EXPECT_TRUE(hvn::com::IsComInitialized());
    auto* second = new CExcelDocModel;
    EXPECT_TRUE(second->HasOleShare());
    EXPECT_EQ(CMSOfficeDocModel::GetOleShareCount(), 2);
    delete first;
    EXPECT_TRUE(hvn::com::IsComInitialized());
    delete second;
    EXPECT_EQ(CMSOfficeDocModel::GetOleShareCount(), 0);
    EXPECT_FALSE(hvn::com::IsComInitialized());
}

TEST(OfficeDocModel, WithoutOfficeTheStartFailsWithMinusOneAndNoText)
{
    // Lives to the end of the test, so both the Word and the Excel start run under it.
    officefake::NoOffice none;
    CMSWordDocModel word;
    EXPECT_FALSE(word.StartApplication());
    EXPECT_EQ(word.GetErrorCode(), -1);
    EXPECT_EQ(word.GetErrorText(), L"");
    EXPECT_FALSE(word.IsApplicationStarted());
    CExcelDocModel excel;
    EXPECT_FALSE(excel.StartApplication());
    EXPECT_EQ(excel.GetErrorCode(), -1);
    EXPECT_EQ(excel.GetErrorText(), L"");
}

// The ". " separator appears only when source and description are both present; otherwise the one
// that is there stands alone.
TEST(OfficeDocModel, ErrorTextJoinsSourceAndDescription)
{
    CExcelDocModel model;
    model.SetError(COleDispatchException(L"D", L"S", E_FAIL));
    EXPECT_EQ(model.GetErrorText(), L"S. D");
    EXPECT_EQ(model.GetErrorCode(), E_FAIL);
    model.SetError(COleDispatchException(L"D", L"", E_FAIL));
    EXPECT_EQ(model.GetErrorText(), L"D");
    model.SetError(COleDispatchException(L"", L"S", E_FAIL));
    EXPECT_EQ(model.GetErrorText(), L"S");
    // An OLE exception carries the system's text for its code as the source.
    model.SetError(COleException(E_OUTOFMEMORY));
    EXPECT_EQ(model.GetErrorCode(), E_OUTOFMEMORY);
    EXPECT_FALSE(model.GetErrorSource().empty());
    EXPECT_TRUE(model.GetErrorDescription().empty());
    // For a code without a system text, the source becomes "Unknown error" with the code in
    // hexadecimal, and the given description is joined on as usual.
    model.SetError(_com_error(static_cast<HRESULT>(0x80001234u), L"what went wrong"));
    EXPECT_EQ(model.GetErrorText(), L"Unknown error 0x80001234. what went wrong");
}

TEST(OfficeDocModel, WordCallsUseTheTablesIdentifiersAndArguments)
{
    // The registration sits outside the inner block, so the log can still be read after the model
    // is destroyed and includes the calls its destructor makes.
    officefake::Registration office(L"Word.Application");
    {
        CMSWordDocModel word;
        ASSERT_TRUE(word.StartApplication());
        EXPECT_EQ(word.GetErrorCode(), 0);
        EXPECT_TRUE(word.StartApplication()); // already attached: no second server
        ASSERT_TRUE(word.CreateFromTemplate(L"/t/report.dotx"));
        ASSERT_TRUE(word.SaveAsFormat(L"/t/out.docx", 16));
        ASSERT_TRUE(word.SaveAs(L"/t/again.docx"));
        ASSERT_TRUE(word.OpenDocument(L"/t/in.docx", true, false));
        word.CloseDocument(false);
        EXPECT_FALSE(word.IsDocumentOpen());
        ASSERT_TRUE(word.CreateFromTemplate(L""));
    }
    const std::vector<officefake::Call>& c = office.log().calls;
    // One call for Visible, two each for the template, the open and the blank document (Documents,
    // then the method), one for each of the two saves, one for the close, and one from the
    // destructor: 1+6+2+1+1 = 11.
    ASSERT_EQ(c.size(), 11u);
    // Visible put false.
    EXPECT_EQ(c[0].id, wordid::kAppVisible);
    EXPECT_EQ(c[0].flags, DISPATCH_PROPERTYPUT);
    ASSERT_EQ(c[0].types, std::vector<VARTYPE>{VT_BOOL});
    EXPECT_EQ(c[0].values[0].boolVal, VARIANT_FALSE);
    // Documents, then Add(Template, NewTemplate false).
    EXPECT_EQ(c[1].id, wordid::kAppDocuments);
    EXPECT_EQ(c[1].flags, DISPATCH_PROPERTYGET);
    EXPECT_EQ(c[2].id, wordid::kDocumentsAdd);
    EXPECT_EQ(c[2].flags, DISPATCH_METHOD);
    EXPECT_EQ(c[2].types, Refs(2));
    EXPECT_EQ(TextOf(c[2].values[0]), L"/t/report.dotx");
    EXPECT_EQ(c[2].values[1].vt, VT_BOOL);
    EXPECT_EQ(c[2].values[1].boolVal, VARIANT_FALSE);
    // SaveAs: eleven variant pointers, name, format, nine missing.
    for (size_t i : {3u, 4u}) {
        EXPECT_EQ(c[i].id, wordid::kDocSaveAs);
        EXPECT_EQ(c[i].types, Refs(11));
        for (size_t k = 2; k < 11; ++k)
            EXPECT_TRUE(IsMissing(c[i].values[k])) << i << " " << k;
    }
    EXPECT_EQ(TextOf(c[3].values[0]), L"/t/out.docx");
    EXPECT_EQ(c[3].values[1].vt, VT_I4);
    EXPECT_EQ(c[3].values[1].lVal, 16);
    // SaveAs without a format sends the second argument as missing too, so only the name is given.
    EXPECT_TRUE(IsMissing(c[4].values[1]));
    // Open: ten, FileName, ConfirmConversions false, ReadOnly, AddToRecentFiles, six missing.
    EXPECT_EQ(c[5].id, wordid::kAppDocuments);
    EXPECT_EQ(c[6].id, wordid::kDocumentsOpen);
    EXPECT_EQ(c[6].types, Refs(10));
    EXPECT_EQ(c[6].values[1].boolVal, VARIANT_FALSE);
    // The two flags of OpenDocument(path, true, false) arrive here in order: read-only true, then
    // add to recent files false.
    EXPECT_EQ(c[6].values[2].boolVal, VARIANT_TRUE);
    EXPECT_EQ(c[6].values[3].boolVal, VARIANT_FALSE);
    for (size_t k = 4; k < 10; ++k)
        EXPECT_TRUE(IsMissing(c[6].values[k]));
    // Close(SaveChanges, missing, missing).
    EXPECT_EQ(c[7].id, wordid::kDocClose);
    EXPECT_EQ(c[7].types, Refs(3));
    EXPECT_EQ(c[7].values[0].vt, VT_BOOL);
    EXPECT_TRUE(IsMissing(c[7].values[1]) && IsMissing(c[7].values[2]));
    // A blank document: Add(missing, missing).
    EXPECT_EQ(c[9].id, wordid::kDocumentsAdd);
    EXPECT_TRUE(IsMissing(c[9].values[0]) && IsMissing(c[9].values[1]));
    // The destructor closes the blank document without saving.
    EXPECT_EQ(c[10].id, wordid::kDocClose);
    EXPECT_EQ(c[10].values[0].boolVal, VARIANT_FALSE);
    // Checked after the model is gone: no object handed out by the server may still be held.
    EXPECT_EQ(office.log().alive, 0);
}

// A Word model's error is final: even StartApplication fails, although the server is already
// attached.
TEST(OfficeDocModel, AWordModelRefusesEverythingAfterAFailure)
{
    officefake::Registration office(L"Word.Application");
    CMSWordDocModel word;
    ASSERT_TRUE(word.StartApplication());
    // Calls count from 1, and setting Visible during the start was the first.
    office.log().failAt = 2; // Documents
    office.log().failCode = static_cast<HRESULT>(0x800A1066u);
    EXPECT_FALSE(word.CreateFromTemplate(L"/t/a.dotx"));
    EXPECT_EQ(word.GetErrorCode(), static_cast<int32_t>(0x800A1066u));
    EXPECT_EQ(word.GetErrorText(), L"Fake Office. The call failed.");
    // The fake is told to stop failing, so the refusals below come from the model itself. The
    // unchanged call count shows that none of them reached the server.
    office.log().failAt = 0;
    const size_t calls = office.log().calls.size();
    EXPECT_FALSE(word.CreateFromTemplate(L"/t/a.dotx"));
    EXPECT_FALSE(word.OpenDocument(L"/t/a.docx", false, false));
    EXPECT_FALSE(word.SaveAs(L"/t/a.docx"));
    EXPECT_FALSE(word.SaveAsFormat(L"/t/a.docx", 16));
    EXPECT_FALSE(word.StartApplication());
    EXPECT_EQ(office.log().calls.size(), calls);
}

// Unlike the Word model, the Excel model still tries a create after an error, while an open is
// refused until a create has succeeded.
TEST(OfficeDocModel, ExcelCallsAndTheErrorClearedByACreate)
{
    officefake::Registration office(L"Excel.Application");
    {
        CExcelDocModel excel;
        ASSERT_TRUE(excel.StartApplication());
        // Only the second call fails, so this needs no reset before the later create.
        office.log().failAt = 2;
        // Fails with a plain OLE error instead of a dispatch exception, so the source text comes
        // from the system and only its presence is checked.
        office.log().failAsDispatchException = false;
        office.log().failCode = E_FAIL;
        EXPECT_FALSE(excel.CreateFromTemplate(L"/t/q.xltx"));
        EXPECT_EQ(excel.GetErrorCode(), E_FAIL);
        EXPECT_FALSE(excel.GetErrorSource().empty());
        EXPECT_FALSE(excel.OpenDocument(L"/t/q.xlsx", true, false));
        // A create that succeeds clears the error.
        EXPECT_TRUE(excel.CreateFromTemplate(L""));
        EXPECT_EQ(excel.GetErrorCode(), 0);
        EXPECT_EQ(excel.GetErrorText(), L"");
        EXPECT_TRUE(excel.SaveAsFormat(L"/t/q.xlsx", 51));
        EXPECT_TRUE(excel.SaveAs(L"/t/r.xlsx"));
        EXPECT_TRUE(excel.OpenDocument(L"/t/q.xlsx", true, true));
    }
    const std::vector<officefake::Call>& c = office.log().calls;
    // The refused open leaves no call. After Visible and the failing Workbooks come Workbooks and
    // Add, two saves, Workbooks and Open, and the destructor's Close: 2+2+2+2+1 = 9.
    ASSERT_EQ(c.size(), 9u);
    EXPECT_EQ(c[0].id, excelid::kAppVisible);
    EXPECT_EQ(c[1].id, excelid::kAppWorkbooks); // the failing call
    EXPECT_EQ(c[2].id, excelid::kAppWorkbooks);
    EXPECT_EQ(c[3].id, excelid::kWorkbooksAdd);
    // A blank workbook still sends the template argument, marked as missing, rather than an empty
    // name.
    EXPECT_EQ(SentAs(c[3], true), Values(1));
    EXPECT_TRUE(IsMissing(c[3].values[0]));
    EXPECT_EQ(c[4].id, excelid::kWorkbookSaveAs);
    EXPECT_EQ(SentAs(c[4], true), Values(11));
    EXPECT_EQ(TextOf(c[4].values[0]), L"/t/q.xlsx");
    EXPECT_EQ(c[4].values[1].vt, VT_I4);
    EXPECT_EQ(c[4].values[1].lVal, 51);
    EXPECT_EQ(c[5].id, excelid::kWorkbookSaveAs);
    EXPECT_TRUE(IsMissing(c[5].values[1]));
    EXPECT_EQ(c[7].id, excelid::kWorkbooksOpen);
    EXPECT_EQ(SentAs(c[7], true), Values(13));
    // Read-only is the third of the 13 arguments and the recent-files flag the last. Both were
    // passed as true, so this check alone would not notice them being swapped.
    EXPECT_EQ(c[7].values[2].boolVal, VARIANT_TRUE);
    EXPECT_EQ(c[7].values[12].boolVal, VARIANT_TRUE);
    EXPECT_TRUE(IsMissing(c[7].values[1]) && IsMissing(c[7].values[3]) && IsMissing(c[7].values[11]));
    // The destructor closes the open workbook without saving.
    EXPECT_EQ(c[8].id, excelid::kWorkbookClose);
    EXPECT_EQ(SentAs(c[8], true), Values(3));
    EXPECT_EQ(c[8].values[0].boolVal, VARIANT_FALSE);
    EXPECT_TRUE(IsMissing(c[8].values[1]) && IsMissing(c[8].values[2]));
    EXPECT_EQ(office.log().alive, 0);
}
