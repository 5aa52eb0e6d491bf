#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "document/parts/CvxExport.h"
#include "document/parts/PartContainer.h"
#include "exchange/cvx/CvxDialogs.h"
#include "fixtures/items/MFFixture.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

using hvn::win::Prompter;

namespace {

// A click on the check cell of a row, as the mouse makes it.
void ClickCheck(HWND dialog, UINT list, int item)
{
    HWND report = GetDlgItem(dialog, int(list));
    RECT row{};
    row.left = LVIR_BOUNDS;
    SendMessageW(report, LVM_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&row));
    const LPARAM at = MAKELPARAM(20, (row.top + row.bottom) / 2);
    SendMessageW(report, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(report, WM_LBUTTONUP, 0, at);
}

struct Shown {
    int rows = -1;
    std::vector<std::wstring> texts; // the second and third columns of each row
    bool passwordVisible = false;
    int height = 0;
    bool buttonsInside = false; // OK and Cancel within the client area
};

// Reads the list, clicks the rows' check cells, types the password and presses the button.
hvn::win::PromptStep Step(UINT list, std::vector<int> clicks, int button, Shown* shown = nullptr,
                          const wchar_t* password = nullptr, bool selectAllFirst = false)
{
    hvn::win::PromptStep step;
    step.action = [=](HWND dialog) {
        HWND report = GetDlgItem(dialog, int(list));
        if (shown) {
            shown->rows = int(SendMessageW(report, LVM_GETITEMCOUNT, 0, 0));
            if (auto* r = dynamic_cast<MCtrlReport*>(CWnd::FromHandlePermanent(report)))
                for (int i = 0; i < shown->rows; ++i)
                    for (int column = 1; column < 3; ++column)
                        if (const MCtrlReportCell* cell = r->GET_CELL(i, column))
                            shown->texts.emplace_back(cell->GetText().C_STR());
            HWND edit = GetDlgItem(dialog, int(CDlgExportCvx::kPassword));
            shown->passwordVisible = edit && IsWindowVisible(edit);
            RECT outer{};
            GetWindowRect(dialog, &outer);
            shown->height = outer.bottom - outer.top;
            RECT client{};
            GetClientRect(dialog, &client);
            POINT corner{client.right, client.bottom};
            ClientToScreen(dialog, &corner);
            shown->buttonsInside = true;
            for (int id : {IDOK, IDCANCEL}) {
                RECT button{};
                GetWindowRect(GetDlgItem(dialog, id), &button);
                shown->buttonsInside = shown->buttonsInside && button.bottom <= corner.y && button.right <= corner.x;
            }
        }
        if (selectAllFirst)
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgExportCvx::kSelectAll, BN_CLICKED), 0);
        for (int item : clicks)
            ClickCheck(dialog, list, item);
        if (password)
            SetWindowTextW(GetDlgItem(dialog, int(CDlgExportCvx::kPassword)), password);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    };
    return step;
}

class CvxDialogs : public ::testing::Test {
protected:
    CvxDialogs()
    {
        Prompter::ClearLog();
        Prompter::SetOverrunHandler([](const hvn::win::Prompt&) { ADD_FAILURE() << "unexpected question"; });
        ::CvxDialogs::InstallCvxDialogs();
        std::filesystem::create_directories(folder);
    }
    ~CvxDialogs() override
    {
        EXPECT_EQ(Prompter::StepsLeft(), 0u);
        Prompter::ClearScript();
        Prompter::SetOverrunHandler(nullptr);
        ::CvxDialogs::InstallCvxDialogs(false);
    }
    // Parts "a", "b", "c" of 12, 12 and 24 triangles in the main data set.
    std::vector<CorvanCore::Part*> ThreeParts()
    {
        std::vector<CorvanCore::Part*> parts;
        CorvanCore::Database* db = application.GetDatabase();
        for (const wchar_t* name : {L"a", L"b", L"c"}) {
            auto* mesh = new MStlBase();
            fixtures::AddCube(*mesh, 10);
            if (name[0] == L'c')
                fixtures::AddCube(*mesh, 5, 30);
            auto* part = new CorvanCore::Part(mesh);
            part->SetName(name);
            db->MoveItemToDataSet(db->GetMainDataSet(), part, false);
            parts.push_back(part);
        }
        return parts;
    }
    std::vector<std::wstring> Names(CorvanCore::Database& db)
    {
        std::vector<std::wstring> names;
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(db.GetMainDataSet()))
            names.push_back(part->GetName());
        return names;
    }
    // Remembers what would go into the File menu's recent files.
    struct RecordingApp : CWinApp {
        using CWinApp::CWinApp;
        void AddToRecentFileList(LPCWSTR path) override { recent.push_back(path); }
        std::vector<std::wstring> recent;
    } app{L"CvxDialogsTest"};
    CorvanCore::Application application;
    testsupport::TempFolder temp{"cvx-dialogs-"};
    std::filesystem::path folder{temp.Path()};
};

} // namespace

TEST_F(CvxDialogs, TheExportDialogPassesTheTicksAndThePasswordOn)
{
    const std::vector<CorvanCore::Part*> parts = ThreeParts();
    struct Case {
        const char* what;
        std::vector<bool> initial;
        std::vector<int> clicks;
        bool selectAll;
        std::vector<bool> ticked;
    } cases[] = {
        {"the middle row unticked", {true, true, true}, {1}, false, {true, false, true}},
        {"a row ticked", {false, false, true}, {0}, false, {true, false, true}},
        {"select all, then one unticked again", {false, false, false}, {2}, true, {true, true, false}},
    };
    for (const Case& c : cases) {
        Shown shown;
        Prompter::ScriptSteps({Step(CDlgExportCvx::kList, c.clicks, IDOK, &shown, L"s3cret", c.selectAll)});
        const CvxExportChoice choice = ::CvxDialogs::AskCvxExport(parts, c.initial);
        EXPECT_TRUE(choice.ok) << c.what;
        EXPECT_EQ(choice.ticked, c.ticked) << c.what;
        EXPECT_EQ(std::wstring(choice.password.GetString()), L"s3cret") << c.what;
        EXPECT_FALSE(choice.withConverter) << c.what;
        EXPECT_EQ(shown.rows, 3) << c.what;
        EXPECT_TRUE(shown.passwordVisible) << c.what;
    }
    Prompter::ScriptSteps({Step(CDlgExportCvx::kList, {0}, IDCANCEL)});
    EXPECT_FALSE(::CvxDialogs::AskCvxExport(parts, {true, true, true}).ok);
}

TEST_F(CvxDialogs, WithoutThePasswordOptionTheDialogIsShorter)
{
    const std::vector<CorvanCore::Part*> parts = ThreeParts();
    Shown full, bare;
    Prompter::ScriptSteps({Step(CDlgExportCvx::kList, {}, IDOK, &full)});
    { CDlgExportCvx dialog(false); dialog.FillFromParts(parts, false); dialog.DoModal(); }
    Prompter::ScriptSteps({Step(CDlgExportCvx::kList, {}, IDOK, &bare)});
    CDlgExportCvx dialog(true);
    dialog.FillFromParts(parts, false);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(bare.passwordVisible);
    EXPECT_LT(bare.height, full.height);
    EXPECT_TRUE(bare.buttonsInside && full.buttonsInside);
    std::vector<CorvanCore::Part*> checked;
    EXPECT_EQ(dialog.CollectCheckedParts(checked), 3u);
    EXPECT_EQ(checked, parts);
}

TEST_F(CvxDialogs, TheImportDialogKeepsOneCheckInSingleSelection)
{
    const std::vector<CvxMeshOffer> meshes = {{L"a", 12}, {L"b", 12}, {L"c", 24}};
    struct Case {
        const char* what;
        bool single;
        std::vector<int> clicks;
        std::vector<bool> picks;
    } cases[] = {
        {"clicking the only check keeps it", true, {0}, {true, false, false}},
        {"clicking another row moves the check", true, {2}, {false, false, true}},
        {"moved twice", true, {1, 2}, {false, false, true}},
        {"several: one unticked", false, {1}, {true, false, true}},
    };
    for (const Case& c : cases) {
        Shown shown;
        Prompter::ScriptSteps({Step(CDlgImportCvx::kList, c.clicks, IDOK, &shown)});
        EXPECT_EQ(::CvxDialogs::ChooseCvxMeshes(meshes, c.single), c.picks) << c.what;
        EXPECT_EQ(shown.texts, (std::vector<std::wstring>{L"a", L"12", L"b", L"12", L"c", L"24"})) << c.what;
    }
    Prompter::ScriptSteps({Step(CDlgImportCvx::kList, {}, IDCANCEL)});
    EXPECT_EQ(::CvxDialogs::ChooseCvxMeshes(meshes, false), (std::vector<bool>{false, false, false}));
    // One mesh unticked in a list of one: nothing.
    Prompter::ScriptSteps({Step(CDlgImportCvx::kList, {0}, IDOK)});
    EXPECT_EQ(::CvxDialogs::ChooseCvxMeshes({{L"a", 12}}, false), std::vector<bool>{false});
}

TEST_F(CvxDialogs, TwoOfThreeTickedPartsAreWrittenAndChosenBackByTheReader)
{
    ThreeParts();
    const std::wstring path = (folder / "two.cvx").wstring();
    bool cancelled = false;
    Prompter::ScriptSteps({Step(CDlgExportCvx::kList, {1}, IDCANCEL)});
    EXPECT_FALSE(SaveCvxWithDialog(cancelled, path, nullptr, false));
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(std::filesystem::exists(path)) << "Cancel writes nothing";

    Prompter::ScriptSteps({Step(CDlgExportCvx::kList, {1}, IDOK)});
    ASSERT_TRUE(SaveCvxWithDialog(cancelled, path, nullptr, false));
    EXPECT_FALSE(cancelled);

    // The file holds "a" and "c": the reader offers both with their triangle counts.
    CorvanCore::Database target;
    Shown shown;
    Prompter::ScriptSteps({Step(CDlgImportCvx::kList, {}, IDOK, &shown)});
    ASSERT_TRUE(LoadPartContainer(&target, CString(), nullptr, MFileName(path.c_str()), 0, false, false, false,
                                  false));
    EXPECT_EQ(shown.texts, (std::vector<std::wstring>{L"a", L"12", L"c", L"24"}));
    EXPECT_EQ(Names(target), (std::vector<std::wstring>{L"a", L"c"}));

    // Cancel in the import dialog loads nothing; an unticked mesh stays out.
    CorvanCore::Database none, one;
    Prompter::ScriptSteps({Step(CDlgImportCvx::kList, {}, IDCANCEL),
                           Step(CDlgImportCvx::kList, {0}, IDOK)});
    app.recent.clear();
    LoadPartContainer(&none, CString(), nullptr, MFileName(path.c_str()), 0, false, false, false, false);
    EXPECT_TRUE(Names(none).empty());
    EXPECT_TRUE(app.recent.empty()) << "a file turned down is no recent file";
    ASSERT_TRUE(LoadPartContainer(&one, CString(), nullptr, MFileName(path.c_str()), 0, false, false, false, false));
    EXPECT_EQ(Names(one), std::vector<std::wstring>{L"c"});
    EXPECT_EQ(app.recent.size(), 1u);
}

TEST_F(CvxDialogs, TickedFixturesFollowThePartsAndAreWrittenAsParts)
{
    const std::vector<CorvanCore::Part*> parts = ThreeParts();
    CorvanCore::Database* db = application.GetDatabase();
    // Two built fixtures of 12 and 24 triangles: the selected one comes ticked.
    std::vector<Holdrex::MFFixture*> fixtures;
    for (const wchar_t* name : {L"Fixture 01", L"Fixture 02"}) {
        auto* fixture = new Holdrex::MFFixture();
        std::unique_ptr<MStlBase> mesh(new MStlBase());
        fixtures::AddCube(*mesh, 10);
        if (fixtures.size() == 1)
            fixtures::AddCube(*mesh, 5, 30);
        fixture->ExchangeMesh(mesh);
        fixture->meshReady = true;
        fixture->name = name;
        db->MoveItemToDataSet(db->GetMainDataSet(), fixture, false);
        fixtures.push_back(fixture);
    }
    fixtures[1]->SetSelected(true);

    Shown shown;
    Prompter::ScriptSteps({Step(CDlgExportCvx::kList, {0, 1}, IDOK, &shown)});
    CvxExportChoice choice = ::CvxDialogs::AskCvxExport({parts[0], parts[1]}, {true, true}, db->GetMainDataSet());
    ASSERT_TRUE(choice.ok);
    EXPECT_EQ(shown.rows, 4);
    EXPECT_EQ(shown.texts, (std::vector<std::wstring>{L"a", L"b", L"Fixture 01", L"Fixture 02"}));
    EXPECT_EQ(choice.ticked, (std::vector<bool>{false, false}));
    ASSERT_EQ(choice.fixtureParts.size(), 1u) << "only the ticked fixture";
    EXPECT_EQ(choice.fixtureParts[0]->GetName(), L"Fixture 02");

    // The file holds the fixture as a mesh of its own, which loads as a part.
    const std::wstring path = (folder / "fixture.cvx").wstring();
    ASSERT_TRUE(WriteCvxFile(path, L"", {choice.fixtureParts[0].get()}, false));
    CorvanCore::Database target;
    ASSERT_TRUE(LoadPartContainer(&target, CString(), nullptr, MFileName(path.c_str()), 0, true, false, true, false));
    const std::vector<std::wstring> names = Names(target);
    ASSERT_EQ(names, std::vector<std::wstring>{L"Fixture 02"});
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(target.GetMainDataSet()))
        EXPECT_EQ(part->GetStl()->CountTriangles(), 24u);
    // The source fixtures stay in the scene untouched.
    EXPECT_EQ(Names(*db), (std::vector<std::wstring>{L"a", L"b", L"c"}));
}
