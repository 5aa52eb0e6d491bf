// The print labels: the default set at start, the label page's rows (numbering, moving,
// types, names) and the sheet with and without parts, typed values reaching the document
// only on apply; the label font kept in the dialog settings.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "common/strings/ResStringHooks.h"
#include "document/CorvanDoc.h"
#include "document/parts/PartColumns.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "reports/printing/PrintCommand.h"
#include "reports/printing/PrintLabels.h"
#include "reports/printing/ReportSheet.h"
#include "resstrings/HvnResString.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

using Label = PrintLabels::Label;
using hvn::win::Prompter;

// Each test gets a fresh application, preferences and document. The resource handle, string
// wrapper, part columns and label counter are process-wide, so the constructor and destructor set
// or clear them to keep one test from affecting the next.
class PrintLabelsTest : public ::testing::Test {
protected:
    PrintLabelsTest()
    {
        SetMResStringWrapper(GetHvnResStringWrapper());
        m_resources = LoadLibraryW(L"Corvan_English.dll");
        AfxSetResourceHandle(m_resources);
        EXPECT_TRUE(m_main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
        // The counter that numbers new labels outlives a test; from 0 the first new row is number
        // 1 whatever ran before.
        PrintLabelList::Counter() = 0;
    }
    ~PrintLabelsTest() override
    {
        Prompter::ClearScript();
        Prompter::ClearLog();
        SetPartColumns({});
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        AfxSetResourceHandle(nullptr);
        SetMResStringWrapper(nullptr);
    }
    CorvanCore::Part* AddPart(const wchar_t* name)
    {
        auto* mesh = new MStlBase();
        const int32_t a[3] = {0, 0, 0}, b[3] = {10000, 0, 0}, c[3] = {0, 20000, 0};
        mesh->AddTriangle(a, b, c);
        auto* part = new CorvanCore::Part(mesh);
        part->SetName(name);
        CorvanCore::Database& db = *m_application.GetDatabase();
        db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
        return part;
    }
    // Runs the sheet; the action works on it while it is open, then OK or Cancel.
    INT_PTR Run(CReportSheet& sheet, std::function<void()> action, UINT end)
    {
        hvn::win::PromptStep first;
        // The step runs while DoModal is waiting, so the action sees a live sheet; the command
        // sent after it closes the sheet and lets DoModal return.
        first.action = [&sheet, action, end](HWND) {
            action();
            sheet.SendMessage(WM_COMMAND, end, 0);
        };
        Prompter::ScriptSteps({first});
        return sheet.DoModal();
    }

    // Built in this order before the constructor body and destroyed in reverse after the
    // destructor body, so the application outlives the document that is used with it.
    CWinApp m_app{L"PrintLabels"};
    CorvanCore::Application m_application;
    CPreferencesRP m_preferences;
    OperationManager m_operations;
    CCorvanDoc m_document;
    CWnd m_main;
    HMODULE m_resources = nullptr;
};

TEST_F(PrintLabelsTest, AnEmptyCollectionGetsTheSevenDefaultsAndAFilledOneIsLeftAlone)
{
    ASSERT_TRUE(PrintLabels::MakeDefaults());
    const std::vector<Label> made = PrintLabels::Read();
    ASSERT_EQ(made.size(), 7u);
    // Type 0 is user-defined and 2 is also left out, so index and type differ: label 6, Surface,
    // has type 8.
    const int types[] = {1, 3, 4, 5, 6, 7, 8};
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i].type, types[i]) << i;
    EXPECT_EQ(made[0].name, L"Part name");
    EXPECT_EQ(made[6].name, L"Surface");
    EXPECT_EQ(GetPartColumns().size(), 7u) << "the printed page's labels follow";

    PrintLabels::Write({{L"Customer", 0}});
    EXPECT_FALSE(PrintLabels::MakeDefaults());
    EXPECT_EQ(PrintLabels::Read(), (std::vector<Label>{{L"Customer", 0}}));
    EXPECT_EQ(GetPartColumnName(0), L"Customer");
}

TEST_F(PrintLabelsTest, TheLabelRowsNumberMoveTypeAndRefuseDuplicateNames)
{
    PrintLabelList list({{L"Name", 1}, {L"Volume", 7}});
    EXPECT_EQ(list.Rows()[1].typeText, L"<Volume>");
    list.NewLabel();
    list.NewLabel();
    EXPECT_EQ(list.Rows()[2].name, L"<new label 1>");
    EXPECT_EQ(list.Rows()[3].name, L"<new label 2>");
    EXPECT_EQ(list.SelectedCount(), 1u) << "only the newest row stays selected";
    // Deleting row 2 removes new label 1, yet the next row gets number 3: numbers count labels
    // made, not labels present.
    list.SelectOnly(2);
    list.DeleteSelected();
    list.NewLabel();
    EXPECT_EQ(list.Rows().back().name, L"<new label 3>");

    list.SelectOnly(0);
    EXPECT_FALSE(list.CanMoveUp());
    EXPECT_TRUE(list.CanMoveDown());
    // The rows are now Name, Volume, new label 2 and new label 3; moving the last one up puts it
    // in row 2, and the selection goes with it.
    list.SelectOnly(list.Rows().size() - 1);
    EXPECT_FALSE(list.CanMoveDown());
    EXPECT_TRUE(list.MoveSelected(-1));
    EXPECT_EQ(list.Rows()[2].name, L"<new label 3>");
    EXPECT_TRUE(list.Rows()[2].selected);

    list.SelectOnly(0);
    list.Select(1, true);
    EXPECT_EQ(list.CommonType(), -1) << "mixed types leave the combo empty";
    EXPECT_FALSE(list.CanRename());
    list.SetTypeOfSelected(6);
    EXPECT_EQ(list.CommonType(), 6);

    // Names are compared without regard to case, so VOLUME collides with row 1 and row 0 keeps its
    // name. A row's own name is no duplicate.
    EXPECT_EQ(list.RenameRow(0, L"VOLUME"), PrintLabelList::Rename::Duplicate);
    EXPECT_EQ(list.Rows()[0].name, L"Name");
    EXPECT_EQ(list.RenameRow(0, L"Name"), PrintLabelList::Rename::Unchanged);
    EXPECT_EQ(list.RenameRow(0, L"Part"), PrintLabelList::Rename::Done);

    // A type text that none of the ten types has is stored as user-defined.
    PrintLabelList unknown({{L"Odd", 42}});
    EXPECT_EQ(unknown.ToLabels(), (std::vector<Label>{{L"Odd", 0}}));
    EXPECT_EQ(PrintLabels::TypeOfText(L"Build time"), 0) << "not offered";
}

TEST_F(PrintLabelsTest, WithoutPartsTheSheetShowsOnlyTheLabelPage)
{
    // Written before the sheet is made, because the label page reads its rows in its constructor.
    PrintLabels::Write({{L"Name", 1}});
    CReportSheet sheet(&m_main);
    int pages = 0;
    // The page count is taken inside the run, since the sheet learns whether there are parts only
    // in OnInitDialog. OK arrives with the new name unedited, so the generated name and type 0 are
    // stored.
    EXPECT_EQ(Run(sheet, [&] { pages = sheet.GetPageCount(); sheet.GetLabelPage().OnNewLabel(); }, IDOK), IDOK);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(PrintLabels::Read(), (std::vector<Label>{{L"Name", 1}, {L"<new label 1>", 0}}));
}

TEST_F(PrintLabelsTest, ATypedValueSurvivesPageSwitchesAndReachesTheDocumentOnApply)
{
    AddPart(L"bracket");
    PrintLabels::Write({{L"Name", 1}, {L"Customer", 0}});
    CReportSheet sheet(&m_main);
    std::wstring shownName, afterSwitch;
    // Starts as true so that the test fails if the action never gets as far as the lookup.
    bool storedBeforeApply = true;
    EXPECT_EQ(Run(sheet,
                  [&] {
                      // A failed assertion here leaves only the lambda; Run still sends the end
                      // command, so the sheet does not stay open.
                      ASSERT_EQ(sheet.GetPageCount(), 2);
                      MCtrlReport& values = sheet.GetInfoPage().GetList();
                      shownName = values.GET_CELL(0, 1)->GetText().C_STR();
                      values.SetCell(1, 1, L"Harrow Ltd");
                      // Going to the label page and back makes ShowPage refill the information
                      // page, which must carry the typed text over to the rebuilt rows.
                      sheet.ShowPage(1);
                      sheet.ShowPage(0);
                      afterSwitch = values.GET_CELL(1, 1)->GetText().C_STR();
                      CString stored;
                      storedBeforeApply = m_document.GetUserInformation().Lookup(L"Customer", stored) != FALSE;
                  },
                  IDOK),
              IDOK);
    EXPECT_EQ(shownName, L"bracket");
    EXPECT_EQ(afterSwitch, L"Harrow Ltd");
    EXPECT_FALSE(storedBeforeApply);
    CString stored;
    ASSERT_TRUE(m_document.GetUserInformation().Lookup(L"Customer", stored));
    EXPECT_EQ(stored, L"Harrow Ltd");
    EXPECT_TRUE(m_document.IsModified());
}

TEST_F(PrintLabelsTest, TheLabelFontStartsAsArialAndKeepsWhatTheDialogChose)
{
    LOGFONTW font{};
    ASSERT_TRUE(LoadPrintLabelFont(font));
    EXPECT_STREQ(font.lfFaceName, L"Arial");
    // A negative height gives the character height rather than the cell height, and weight 0
    // leaves the weight to the default.
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfWeight, 0);
    font.lfHeight = -20;
    // A letter outside ASCII shows that the face name is stored without loss of characters.
    std::wcscpy(font.lfFaceName, L"Caf\u00e9");
    StorePrintLabelFont(font);
    LOGFONTW again{};
    ASSERT_TRUE(LoadPrintLabelFont(again));
    EXPECT_EQ(again.lfHeight, -20);
    EXPECT_STREQ(again.lfFaceName, L"Caf\u00e9");
}

} // namespace
