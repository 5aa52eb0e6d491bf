// The jewellery line's save: the question first, the job chosen from the remembered job folder,
// the chosen folder remembered and the job written; the project saves of the document and the
// add-part page's unload go through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../../document/tests/DocumentFixture.h"
#include "document/project/DocumentProjects.h"
#include "machines/editions/EditionFacts.h"
#include "machines/editions/pages/jewellery/JewelleryJobs.h"
#include "machines/editions/pages/platform/PlacementPages.h"
#include "machines/editions/pages/subpages/SubPageDialog.h"
#include "machines/editions/pages/subpages/SubPageTables.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/GeneralChapters.h"

using namespace Corvan::Editions;

namespace {

// Runs each save against a real main window and scripted answers to the prompts, with the files
// written below the test's own folder.
class JewellerySave : public doctest_support::DocumentTest {
protected:
    JewellerySave()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
        winApp.m_pMainWnd = &main;
        // Shared beyond a single test, so it is cleared here and again in the destructor; a name
        // left over would otherwise reach the next test.
        CurrentJobFileName().clear();
        Remembered()->SetValue(W(folder.File("jobs")));
        part = Import("ring.stl", 0);
        if (part && part->GetOriginalFileInfo())
            part->GetOriginalFileInfo()->SetSyncState(true); // changed since read
    }
    ~JewellerySave() override
    {
        // The hook outlives the fixture. Left set, it would send a later test's project saves to
        // the job save.
        GetProjectPathHooks().productLineSave = {};
        CurrentJobFileName().clear();
        // Taken back before the window is destroyed, so the application does not keep a pointer to
        // a window that is gone.
        winApp.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    PreferenceText* Remembered() { return preferences.GetGeneral()->workingFolders->jewelryProjectFolder; }
    static void Script(std::vector<hvn::win::PromptStep> steps) { hvn::win::Prompter::ScriptSteps(std::move(steps)); }
    // An empty path stands for a cancelled file dialog; any other path is confirmed with OK.
    static hvn::win::PromptStep Save(const std::wstring& path) { return {path.empty() ? IDCANCEL : IDOK, nullptr, path}; }
    static size_t Asked(const wchar_t* kind)
    {
        size_t n = 0;
        for (const auto& p : hvn::win::Prompter::Log())
            n += p.kind == kind;
        return n;
    }
    bool Exists(const std::string& relative) { return std::filesystem::exists(folder.File(relative)); }

    CPreferencesRP preferences;
    CWnd main;
    CorvanCore::Part* part = nullptr;
};

} // namespace

TEST_F(JewellerySave, NoSavesNothingCancelStopsAndYesWritesTheChosenJobAndRemembersItsFolder)
{
    ASSERT_NE(part, nullptr);
    Script({{IDNO, nullptr, {}}});
    // True means that the caller may go on, not that a job was written: declining gives true
    // without a file dialog, while cancelling the question gives false.
    EXPECT_TRUE(SaveJewelleryJobAs(false));
    EXPECT_EQ(Asked(L"FileSave"), 0u);

    Script({{IDCANCEL, nullptr, {}}});
    EXPECT_FALSE(SaveJewelleryJobAs(false));
    EXPECT_EQ(Asked(L"FileSave"), 0u);

    // Yes, then a name typed without the extension into a folder that does not exist yet.
    hvn::win::Prompter::ClearLog();
    // The steps are used in order, first the answer to the question, then the file dialog. The
    // missing folders are created, ".cjp" is added to "ring", and the remembered folder moves from
    // "jobs" to "picked/deeper".
    Script({{IDYES, nullptr, {}}, Save(W(folder.File("picked/deeper/ring")))});
    ASSERT_TRUE(SaveJewelleryJobAs(false));
    EXPECT_TRUE(Exists("picked/deeper/ring.cjp"));
    EXPECT_EQ(CurrentJobFileName(), L"ring.cjp");
    EXPECT_EQ(Remembered()->GetValue(), W(folder.File("picked/deeper")));
    EXPECT_EQ(Asked(L"FileSave"), 1u);
}

TEST_F(JewellerySave, TheDocumentsProjectSavesWriteTheJobInTheJewelleryLine)
{
    ASSERT_NE(part, nullptr);
    // Passing true leaves out the question, which is why the scripts below hold only the file
    // dialog's answer.
    GetProjectPathHooks().productLineSave = [] { return SaveJewelleryJobAs(true); };
    Script({Save(L"")});
    EXPECT_FALSE(document->SaveProject()) << "cancelled";
    // An extension typed in capitals counts as present, so no second one is added.
    Script({Save(W(folder.File("jobs/first.CJP")))});
    ASSERT_TRUE(document->SaveProject());
    EXPECT_TRUE(Exists("jobs/first.CJP"));
    // A name ending in a bare dot gets the extension without a doubled dot: "second." becomes
    // "second.cjp".
    Script({Save(W(folder.File("jobs/second.")))});
    ASSERT_TRUE(document->SaveProjectAs());
    EXPECT_TRUE(Exists("jobs/second.cjp"));
    EXPECT_EQ(Asked(L"MessageBox"), 0u) << "a save the person asked for asks nothing more";
}

TEST_F(JewellerySave, TheAddPartPagesUnloadOffersTheJobFirstAndUnloadsOnlyWhenItWasWrittenOrDeclined)
{
    ASSERT_NE(part, nullptr);
    part->SetSelected(true);
    CWnd container;
    ASSERT_TRUE(container.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &main, 0));
    EditionFacts facts;
    facts.jewelleryLine = true;
    // Declared after the container, its parent window, so the page is destroyed first.
    std::unique_ptr<ISubPagePreparePlatform> page =
        MakeEditionPage({SubPageKind::AddPart, 0, 0, 5486}, container, CRect(0, 0, 300, 200), facts);
    // The page interface is not itself a window type here, so the cast reaches the window behind
    // it for its handle.
    auto* window = dynamic_cast<CWnd*>(page.get());
    ASSERT_TRUE(window && window->m_hWnd);
    HWND unload = ::GetDlgItem(window->m_hWnd, kAddPartUnloadButton);
    ASSERT_TRUE(unload);
    EXPECT_TRUE(::IsWindowEnabled(unload));
    // SendMessage returns only when the click has been handled, prompts included, so the parts can
    // be counted straight after.
    const auto click = [&] {
        ::SendMessageW(window->m_hWnd, WM_COMMAND, MAKEWPARAM(kAddPartUnloadButton, BN_CLICKED), LPARAM(unload));
    };

    Script({{IDCANCEL, nullptr, {}}});
    click();
    EXPECT_EQ(Parts().size(), 1u);
    // Agreeing to save is not enough: the file dialog is then cancelled, and that also keeps the
    // parts loaded.
    Script({{IDYES, nullptr, {}}, Save(L"")});
    click();
    EXPECT_EQ(Parts().size(), 1u) << "the job was not written: the parts stay";

    Script({{IDYES, nullptr, {}}, Save(W(folder.File("jobs/kept")))});
    click();
    hvn::win::Prompter::ClearScript();
    EXPECT_TRUE(Exists("jobs/kept.cjp"));
    EXPECT_TRUE(Parts().empty());
    page->Close();
}
