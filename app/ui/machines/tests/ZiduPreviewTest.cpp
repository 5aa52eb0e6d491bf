// The ZIDU preview: its part list, the stepping buttons, and OK storing the angles in the
// active machine and writing its file only after a Yes, never outside the user's folder.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "MachineUiTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Input.h"
#include "ui/machines/ZiduPreviewDialog.h"

using namespace machines_ui_test;

namespace {

class ZiduPreview : public MachineUiTest {
protected:
    ZiduPreview()
    {
        // Creates a real but hidden window, since the preview needs a parent and the tests later
        // look for messages posted to this handle.
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
        app.m_pMainWnd = &main;
        preferences.values[L"machines_user_folder"] = folders.userFolder;
    }
    ~ZiduPreview() override
    {
        // Ends a preview that a test left open, as the stepping test does with its last one, while
        // its parent window still exists.
        if (CDlgZIDUPreview* open = CDlgZIDUPreview::Instance())
            open->DestroyWindow();
        // The application object outlives this fixture's main window, so its pointer is cleared
        // before that window goes.
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    CorvanCore::Part* AddPart(const wchar_t* name)
    {
        auto* part = new CorvanCore::Part(new MStlBase());
        part->SetName(name);
        db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
        return part;
    }
    // Fills in the parts and angles before Create, so the preview starts with them. The 30 given
    // to angleA is the value the OK test later expects in UpfaceAngle.
    CDlgZIDUPreview* Open(const std::vector<CorvanCore::Part*>& parts)
    {
        auto* dialog = new CDlgZIDUPreview(&main);
        dialog->parts = parts;
        dialog->angleA = 30;
        dialog->angleB = 45;
        EXPECT_TRUE(dialog->Create(&main));
        return dialog;
    }
    // CB_GETLBTEXT takes no buffer length, so an entry must fit in 128 characters with its
    // terminator.
    static std::wstring Entry(HWND d, int i)
    {
        wchar_t text[128] = {};
        ::SendMessageW(::GetDlgItem(d, int(CDlgZIDUPreview::kParts)), CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        return text;
    }
    static bool Enabled(HWND d, UINT id) { return ::IsWindowEnabled(::GetDlgItem(d, int(id))) != FALSE; }

    // Must stay declared before db, whose initializer calls into it; members are initialized in
    // declaration order.
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    MapPreferences preferences;
    CWnd main;
};

} // namespace

TEST(ZiduPreviewNames, FurtherPartsOfOneNameAreCopies)
{
    // Numbering runs per name and starts at the second occurrence: in A, B, A, B the third entry
    // is the second A and becomes "A Copy1", while the fourth becomes "B Copy1". An empty list
    // gives an empty list.
    const struct {
        std::vector<std::wstring> names, entries;
    } cases[] = {
        {{L"A", L"A", L"A"}, {L"A", L"A Copy1", L"A Copy2"}},
        {{L"A", L"B", L"A", L"B"}, {L"A", L"B", L"A Copy1", L"B Copy1"}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDlgZIDUPreview::EntryNames(c.names), c.entries);
}

TEST_F(ZiduPreview, StepsThroughThePartsWithTheButtons)
{
    // All three parts share one name, so the checks of chosen compare pointers; the name alone
    // could not tell them apart.
    CorvanCore::Part* a = AddPart(L"A");
    CorvanCore::Part* b = AddPart(L"A");
    CorvanCore::Part* c = AddPart(L"A");
    CDlgZIDUPreview* dialog = Open({a, b, c});
    HWND d = dialog->m_hWnd;
    EXPECT_EQ(Entry(d, 0), L"A");
    EXPECT_EQ(Entry(d, 2), L"A Copy2");
    EXPECT_EQ(dialog->chosen, a);
    EXPECT_FALSE(Enabled(d, CDlgZIDUPreview::kPrevious));
    EXPECT_TRUE(Enabled(d, CDlgZIDUPreview::kNext));
    // SendMessage returns only after the click is handled, so chosen is current afterwards. Two
    // clicks go from a through b to c, the last part, where Next is disabled.
    for (int i = 0; i < 2; ++i)
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDlgZIDUPreview::kNext, BN_CLICKED), 0);
    EXPECT_EQ(dialog->chosen, c);
    EXPECT_TRUE(Enabled(d, CDlgZIDUPreview::kPrevious));
    EXPECT_FALSE(Enabled(d, CDlgZIDUPreview::kNext));
    dialog->DestroyWindow();

    // A single part is first and last at once, so neither button has anywhere to go.
    dialog = Open({a});
    EXPECT_FALSE(Enabled(dialog->m_hWnd, CDlgZIDUPreview::kPrevious));
    EXPECT_FALSE(Enabled(dialog->m_hWnd, CDlgZIDUPreview::kNext));
    EXPECT_EQ(dialog->chosen, a);

    // Another data set activated: the preview ends and asks the main window to close it.
    dialog->ShowWindow(SW_SHOW);
    MSG pending{};
    // Removes kPreviewEnd messages already queued, so the check further down can only be met by
    // one that the data set change posts.
    while (::PeekMessageW(&pending, main.m_hWnd, CDlgZIDUPreview::kPreviewEnd, CDlgZIDUPreview::kPreviewEnd, PM_REMOVE)) {
    }
    auto* other = new CorvanCore::DataSet();
    db.AddDataSet(other);
    db.ActivateDataSet(other);
    EXPECT_FALSE(::IsWindowVisible(dialog->m_hWnd));
    EXPECT_EQ(dialog->chosen, nullptr);
    EXPECT_TRUE(::PeekMessageW(&pending, main.m_hWnd, CDlgZIDUPreview::kPreviewEnd, CDlgZIDUPreview::kPreviewEnd,
                               PM_REMOVE));
    db.ActivateDataSet(db.GetMainDataSet());
}

TEST_F(ZiduPreview, OkStoresTheAnglesOnlyAfterYesAndNeverOutsideTheFolder)
{
    auto* machine = new MachineLayer::MachineRP();
    db.MoveItemToDataSet(db.GetActiveDataSet(), machine, false);
    // Storing and writing are checked separately. In the last case Yes still puts 30 into the
    // machine in memory, yet no file may appear.
    const struct {
        const char* name;
        const wchar_t* machineName;
        int answer;
        bool stored;
        bool written;
    } cases[] = {
        {"No keeps the machine", L"Zidu One", IDNO, false, false},
        {"Yes writes its file", L"Zidu One", IDYES, true, true},
        {"a name that leaves the folder", L"..\\..\\evil", IDYES, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        machine->GetMachineDefinition().SetName(c.machineName);
        // The same machine serves all cases, so the angle goes back to 1; otherwise the 30 stored
        // by one case would pass for the result of the next.
        machine->GetMachineDefinition().GetPostParameters().zidu.UpfaceAngle = 1;
        const std::string file = hvn::win::ToFsPath(std::wstring_view(machines_ui::MachineFilePath(folders, c.machineName)));
        // The first two cases share a name and thus a path, so a file left from before must not
        // count as written now.
        std::remove(file.c_str());
        CDlgZIDUPreview* dialog = Open({AddPart(L"P")});
        // Answers are queued before OK is sent, because the command is handled inside SendMessage.
        // The IDOK after the case's answer is for a further prompt.
        hvn::win::Prompter::Script({c.answer, IDOK});
        ::SendMessageW(dialog->m_hWnd, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(machine->GetMachineDefinition().GetPostParameters().zidu.UpfaceAngle, c.stored ? 30.0 : 1.0);
        const bool exists = std::ifstream(file).good();
        EXPECT_EQ(exists, c.written);
        // The XML check is optional: it needs xmllint on the machine, and it is skipped when the
        // file does not begin with '<'.
        if (c.written && std::system("command -v xmllint >/dev/null 2>&1") == 0) {
            std::ifstream in(file);
            if (in.peek() == '<')
                EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0);
        }
        dialog->DestroyWindow();
        hvn::win::Prompter::ClearScript();
    }
}
