// The customise dialog and what its pages share: pages that store their changes when left,
// applied or reset; the buttons and their layout; the general page's export, import and
// reset; the help lookup; the default records of the current mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/guiframework/MGuiManaged.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/customize/CDlgCustomizeAccelerators.h"
#include "ui/guiframework/customize/CDlgCustomizeAll.h"
#include "ui/guiframework/customize/CDlgCustomizeMenus.h"
#include "ui/guiframework/customize/CDlgCustomizeToolbars.h"
#include "ui/guiframework/customize/MListCtrlAlpha.h"
#include "ui/guiframework/customize/TextPrompt.h"
#include "ui/guiframework/tests/GuiFrameworkTestSupport.h"

namespace {

using guiframeworktest::ControllerScope;
using hvn::win::Prompter;
using hvn::win::PromptStep;

// Returns an item's label as the control holds it. The buffer takes 63 characters and the
// terminator, so a longer label comes back cut. It starts zeroed, so a query that fails gives an
// empty string rather than stray memory.
std::wstring TreeLabel(HWND tree, HTREEITEM item)
{
    wchar_t text[64] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 64;
    SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(&tv));
    return text;
}

// The defaults: mode "Main" with one accelerator for "A" on F2 and an unnamed toolbar [A B].
class DefaultsRegistrar : public guiframeworktest::TestRegistrar {
public:
    // Five commands under ids 1 to 5. View.Zoom is the one name with a full stop, which gives the
    // menu editor a second group, and since neither it nor D is put in a menu below, the keyboard
    // dialog leaves both out of its list.
    DefaultsRegistrar() : TestRegistrar(nullptr, {{1, L"A"}, {2, L"B"}, {3, L"C"}, {4, L"D"}, {5, L"View.Zoom"}}) {}
    // Menus File [A, [B]] and Edit [C]; D is in no menu.
    void FillProfile(MGuiProfile& profile) override
    {
        // Counts how often the defaults were asked for. SetUp asks once itself and then zeroes the
        // counter, so a test sees just the fills it caused.
        ++filled;
        // The mode stays a plain pointer while it is filled and is handed to the profile by
        // AddMode at the end; nothing here deletes it. Accelerators, menus and toolbars are moved
        // into it on the way, so their local pointers are empty afterwards.
        auto* mode = new MGuiProfileMode(L"Main");
        auto key = std::make_unique<MGuiProfileAccelerator>();
        key->m_command = L"A";
        // 0x71 is the virtual key of F2. No modifier is set, so plain F2 is taken while Shift+F2
        // or Ctrl+F2 stays free, which the keyboard cases rely on.
        key->m_key = 0x71;
        mode->m_accelerators.push_back(std::move(key));
        auto file = std::make_unique<MGuiProfileMenu>(L"File", L"File");
        file->AddSubItem(new MGuiProfileMenuItem(L"A"));
        // B sits one level down, inside More. A list made from File's direct items would miss it,
        // so the category cases can tell whether pop-ups are followed.
        auto* sub = new MGuiProfileMenu(L"More", L"More");
        sub->AddSubItem(new MGuiProfileMenuItem(L"B"));
        file->AddSubItem(sub);
        auto edit = std::make_unique<MGuiProfileMenu>(L"Edit", L"Edit");
        edit->AddSubItem(new MGuiProfileMenuItem(L"C"));
        mode->m_menus.push_back(std::move(file));
        mode->m_menus.push_back(std::move(edit));
        // Neither id nor name is given: this is the toolbar that the toolbar editor lists as
        // "Standard".
        auto toolbar = std::make_unique<MGuiProfileToolbar>(L"", L"");
        toolbar->m_commands = {L"A", L"B"};
        mode->m_toolbars.push_back(std::move(toolbar));
        profile.AddMode(mode);
    }
};

// The managed GUI with its mode fixed to Main and a list of the calls made on it. Saving and
// rebuilding still run the base class after being noted, so the profile really changes while
// `calls` keeps the order in which things happened.
class TestGui : public MGuiManaged {
public:
    explicit TestGui(CWnd* window) : MGuiManaged(window) {}
    std::wstring GetCurrentModeName() const override { return L"Main"; }
    void SaveModeState() override
    {
        calls.push_back(L"save");
        MGuiManaged::SaveModeState();
    }
    void Rebuild() override
    {
        calls.push_back(L"rebuild");
        MGuiManaged::Rebuild();
    }
    // Noted only, without running the base method. Its place in `calls` shows that an import is
    // announced before the rebuild.
    void OnProfileImported() override { calls.push_back(L"imported"); }
    void GetCustomizeOptions(CustomizeOptions& given) override
    {
        // The options are good for one dialog. They are moved out and replaced by fresh ones,
        // because the dialog deletes its pages: a second dialog given the same options would
        // receive pointers to pages that are gone. The flags return to their defaults too, so a
        // test that runs the dialog twice sets them again.
        given = std::move(options);
        options = CustomizeOptions{};
    }
    std::vector<std::wstring> calls;
    CustomizeOptions options;
};

// What a page did, kept outside it (the dialog deletes its pages).
struct PageLog {
    int saved = 0;
    int reset = 0;
    // Set by the test before the dialog runs, unlike the two counters, which the page writes.
    bool canReset = false;
};

// A page over the general page's template that stores a marker accelerator when it saves.
class RecordingPage : public CDialog, public ICustomizeDialog<RecordingPage, 2023> {
public:
    // Both are kept as references, so the log and the GUI must outlive the page. Tests declare the
    // PageLog before they call Run, and the dialog with its pages is finished when Run returns.
    RecordingPage(PageLog& log, MGuiManaged& gui) : CDialog(2023), m_log(log), m_gui(gui) {}
    void SaveChanges() override
    {
        // A save leaves two traces: the counter, and a new record for B in the running profile.
        // There is no check for an existing record, so two saves would add two; with the one
        // default key, a single save brings Keys() from 1 to 2.
        ++m_log.saved;
        auto key = std::make_unique<MGuiProfileAccelerator>();
        key->m_command = L"B";
        key->m_key = 0x72;
        m_gui.GetProfile()->FindMode(L"Main")->m_accelerators.push_back(std::move(key));
    }
    void ResetToDefaults() override { ++m_log.reset; }
    bool CanResetToDefaults() override { return m_log.canReset; }
    // Differs on purpose from the template number 2023, so a help request shows whether the topic
    // came from the page's answer or from its template.
    UINT GetHelpId() const override { return 2002; }

private:
    PageLog& m_log;
    MGuiManaged& m_gui;
};

// The common ground of the dialog tests: a visible owner window, the English resources, a
// controller built with the default records, and a managed GUI whose profile has just been reset
// to them. Each test starts with mode Main holding one accelerator, two menus and one toolbar.
class Customize : public ::testing::Test {
protected:
    void SetUp() override
    {
        Prompter::ClearLog();
        english = LoadLibraryW(L"Corvan_English.dll");
        // The handle in force is remembered before it is replaced, so TearDown can put it back.
        // MFC looks up dialog templates and strings through this handle, hence the switch before
        // any dialog is made.
        previousResources = AfxGetResourceHandle();
        ASSERT_NE(english, nullptr);
        AfxSetResourceHandle(english);
        ASSERT_TRUE(owner.CreateEx(0, L"Message", L"owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1200, 800), nullptr, 0));
        // The order counts: the controller gets its window, then the registrar, and is built
        // before the GUI is created and initialised. The fixture keeps the registrar's pointer for
        // its counter and never deletes it.
        scope.Controller().Init(&owner, nullptr, nullptr);
        registrar = new DefaultsRegistrar;
        scope.Controller().AddRegistrar(registrar);
        scope.Controller().Build();
        gui = std::make_unique<TestGui>(&owner);
        gui->Init(false, false, true);
        // Puts the registrar's records into the running profile. This calls FillProfile, so the
        // counter is zeroed right after it.
        gui->GetProfile()->ResetToDefaults(true, false, nullptr);
        registrar->filled = 0;
    }
    void TearDown() override
    {
        // Taken down in reverse: the GUI goes while the window it was built on still exists, and
        // the resource handle is put back before the library is freed, or MFC would be left with
        // the handle of an unloaded module.
        gui->Shutdown(false);
        gui.reset();
        owner.DestroyWindow();
        AfxSetResourceHandle(previousResources);
        FreeLibrary(english);
        Prompter::ClearScript();
        Prompter::ClearLog();
    }

    // Counts the accelerators stored in the running profile, not those in a dialog's working copy.
    // It is 1 after SetUp, so a test can tell whether an edit has been stored or is still pending.
    size_t Keys() { return gui->GetProfile()->FindMode(L"Main")->m_accelerators.size(); }
    RecordingPage* AddPage(const wchar_t* title, PageLog& log)
    {
        // The dialog deletes the page, so the returned pointer may be used inside the action given
        // to Run but not after it. Call this before Run, since the options are taken when the
        // dialog asks for them.
        auto* page = new RecordingPage(log, *gui);
        gui->options.extraPages.push_back(CustomizeExtraPage{title, page, L""});
        return page;
    }
    // Runs the customise dialog with `act` on it, then the answers of its questions.
    void Run(std::function<void(CDlgCustomizeAll&)> act, std::vector<int> answers = {})
    {
        // The first step is the action on the open dialog, with 0 as its answer because the action
        // itself closes the dialog by clicking OK or Cancel. The answers follow in the order the
        // questions come up: with {IDNO, IDYES} the first question gets No and the second gets
        // Yes.
        std::vector<PromptStep> steps{PromptStep{0,
                                                 [act](HWND window) {
                                                     // FromHandlePermanent gives null for a window
                                                     // without an MFC object, and the cast gives null for
                                                     // another class. Either way the check below fails if
                                                     // the step was spent on a window other than the
                                                     // customise dialog. The assertion leaves just this
                                                     // lambda, not the test.
                                                     auto* dialog = dynamic_cast<CDlgCustomizeAll*>(
                                                         CWnd::FromHandlePermanent(window));
                                                     ASSERT_NE(dialog, nullptr);
                                                     act(*dialog);
                                                 },
                                                 L""}};
        for (int answer : answers)
            steps.push_back(PromptStep{answer, nullptr, L""});
        // The script has to be in place before CustomizeAll, because the steps are used up while
        // that call is still running.
        Prompter::ScriptSteps(std::move(steps));
        gui->CustomizeAll();
        // A step left over means that a question the test expected was never asked, or that the
        // dialog did not open.
        EXPECT_EQ(Prompter::StepsLeft(), 0u);
    }
    static HWND Tree(CWnd& dialog) { return dialog.GetDlgItem(int(CDlgPreferences::kTree))->GetSafeHwnd(); }
    static std::vector<std::wstring> Labels(CWnd& dialog)
    {
        // Walks the top level only, from the root item along its siblings, so the labels come in
        // the order shown and a nested entry would not appear.
        std::vector<std::wstring> labels;
        HWND tree = Tree(dialog);
        for (auto item = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
             item = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)))) {
            labels.push_back(TreeLabel(tree, item));
        }
        return labels;
    }
    // Picks a page by its place in the tree, counted from 0: General, Toolbars, Keyboard, then the
    // added pages from 3 on. With the general page hidden the places move up by one. The index
    // must be below the number of labels.
    static void Select(CWnd& dialog, size_t index)
    {
        HWND tree = Tree(dialog);
        auto item = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        for (size_t i = 0; i < index; ++i)
            item = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)));
        // Selecting through the control makes it notify its parent, so the dialog switches pages
        // as it would for a user, including the store of the page being left.
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(item));
    }
    static void Click(CWnd& dialog, UINT id)
    {
        // The command goes straight to the dialog, so it arrives even when the button is hidden or
        // disabled. A test that cares about the button's state must ask for it separately. A
        // missing control sends a null handle.
        CWnd* button = dialog.GetDlgItem(int(id));
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button ? button->GetSafeHwnd() : nullptr));
    }
    static bool Visible(CWnd& dialog, UINT id)
    {
        // Reads the control's own style bit, so the answer does not depend on whether its parent
        // is on screen. A control that does not exist counts as not visible.
        CWnd* item = dialog.GetDlgItem(int(id));
        return item && (item->GetStyle() & WS_VISIBLE);
    }

    // Declared first and so destroyed last: the controller outlives the GUI and the owner window
    // that were set up with it.
    ControllerScope scope;
    CWnd owner;
    DefaultsRegistrar* registrar = nullptr;
    std::unique_ptr<TestGui> gui;
    HMODULE english = nullptr;
    HINSTANCE previousResources = nullptr;
};

} // namespace

// An enabled Apply is what marks a page as changed. Leaving such a page stores it at once, and
// Cancel does not take that back; it merely drops what is pending on the page in view.
TEST_F(Customize, AChangedPageLeftBeforeCancelKeepsItsChangeInTheProfile)
{
    PageLog a, b;
    RecordingPage* first = AddPage(L"First", a);
    AddPage(L"Second", b);
    Run([&](CDlgCustomizeAll& dialog) {
        EXPECT_EQ(Labels(dialog),
                  (std::vector<std::wstring>{L"General", L"Toolbars", L"Keyboard", L"First", L"Second"}));
        Select(dialog, 3);
        EXPECT_FALSE(first->IsApplyEnabled()) << "entering a page disables Apply";
        first->EnableApply(true); // the user changed something
        Select(dialog, 4);
        EXPECT_EQ(a.saved, 1);
        // Coming back turns Apply off again, so the second departure finds nothing changed and the
        // count stays at 1.
        Select(dialog, 3);
        Select(dialog, 4);
        EXPECT_EQ(a.saved, 1) << "an unchanged page stores nothing";
        Click(dialog, IDCANCEL);
    });
    // The default F2 record and the marker that First stored: 1 + 1 = 2. Second was in view at
    // Cancel with Apply off, so it stored nothing.
    EXPECT_EQ(Keys(), 2u);
    EXPECT_EQ(b.saved, 0);
}

// Reset All calls each page's own reset. With the general page present the whole profile is reset
// as well, so a mode the registrars do not know disappears; with it hidden, that mode survives and
// just the pages' own lists return to their defaults.
TEST_F(Customize, ResetAllGoesThroughThePagesThatWereAdded)
{
    const struct {
        bool hideGeneral;
        const wchar_t* firstPage;
        bool profileReset; // the general page resets the whole profile
    } cases[] = {{false, L"General", true}, {true, L"Toolbars", false}};
    for (const auto& c : cases) {
        PageLog a, b;
        AddPage(L"First", a);
        AddPage(L"Second", b);
        gui->options.hideGeneralPage = c.hideGeneral;
        // Both lists are emptied so that a count of 1 after the run can come from the reset alone,
        // not from records that were there before.
        gui->GetProfile()->FindMode(L"Main")->m_accelerators.clear();
        gui->GetProfile()->FindMode(L"Main")->m_toolbars.clear();
        // Extra tells the two cases apart. The first pass adds it and the profile reset removes
        // it; the second pass adds it again, and this time it must still be there.
        if (!gui->GetProfile()->FindMode(L"Extra"))
            gui->GetProfile()->AddMode(new MGuiProfileMode(L"Extra"));
        Run(
            [&](CDlgCustomizeAll& dialog) {
                EXPECT_EQ(Labels(dialog).front(), c.firstPage);
                Click(dialog, CDlgCustomizeAll::kResetAll);
                Click(dialog, IDCANCEL);
            },
            {IDYES});
        EXPECT_EQ(gui->GetProfile()->FindMode(L"Extra") == nullptr, c.profileReset) << c.firstPage;
        EXPECT_EQ(a.reset, 1) << c.firstPage;
        EXPECT_EQ(b.reset, 1) << "a page never opened resets its list without a window";
        EXPECT_EQ(Keys(), 1u) << "the keyboard page's defaults reach the profile";
        EXPECT_EQ(gui->GetProfile()->FindMode(L"Main")->m_toolbars.size(), 1u) << "and the toolbar page's";
    }
    // No: nothing is reset.
    PageLog a;
    AddPage(L"First", a);
    Run(
        [&](CDlgCustomizeAll& dialog) {
            Click(dialog, CDlgCustomizeAll::kResetAll);
            Click(dialog, IDCANCEL);
        },
        {IDNO});
    EXPECT_EQ(a.reset, 0);
    std::vector<hvn::win::Prompt> questions;
    // The log holds other prompts besides message boxes, so the questions are picked out first. It
    // is not cleared between the three runs, which makes the last one the question that was
    // answered with No.
    for (const auto& prompt : Prompter::Log())
        if (prompt.kind == L"MessageBox")
            questions.push_back(prompt);
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions.back().type, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(questions.back().caption, L"Customize");
}

// Hiding the Apply button changes the layout but not the bookkeeping: EnableApply still marks the
// page as changed, and OK stores it in both passes.
TEST_F(Customize, WithoutApplyShownOkStillAppliesTheActivePage)
{
    for (bool showApply : {true, false}) {
        PageLog a;
        RecordingPage* page = AddPage(L"First", a);
        gui->options.showApply = showApply;
        // Opens the dialog directly on the added page, so OK acts on it without a selection first.
        gui->options.startPage = L"First";
        Run([&](CDlgCustomizeAll& dialog) {
            EXPECT_EQ(Visible(dialog, customize::kApplyButton), showApply);
            CRect apply, help, cancel;
            // The button is looked up in both passes, so a hidden Apply is still a control of the
            // dialog; it is left out of the row, not left out of the window.
            dialog.GetDlgItem(customize::kApplyButton)->GetWindowRect(&apply);
            dialog.GetDlgItem(customize::kHelpCommand)->GetWindowRect(&help);
            dialog.GetDlgItem(IDCANCEL)->GetWindowRect(&cancel);
            // Help follows Apply, or Cancel when Apply is not laid out.
            EXPECT_EQ(help.left - (showApply ? apply.left : cancel.left), 65) << showApply;
            CRect client;
            // The window rectangle is the outer size, title bar and border included, so 900 by 450
            // is what the whole dialog takes on screen.
            dialog.GetWindowRect(&client);
            EXPECT_EQ(client.Width(), 900);
            EXPECT_EQ(client.Height(), 450);
            page->EnableApply(true);
            Click(dialog, IDOK);
        });
        EXPECT_EQ(a.saved, 1) << showApply;
    }
}

// The button follows the page in view. The three built-in pages and Never report that they cannot
// reset, so it appears only at entry 4. The two answers serve the two clicks: No must change
// nothing, Yes must reset once.
TEST_F(Customize, ResetPageShowsOnlyForPagesThatCanResetAndAsksFirst)
{
    PageLog never, can;
    can.canReset = true;
    AddPage(L"Never", never);
    RecordingPage* resettable = AddPage(L"Can", can);
    Run(
        [&](CDlgCustomizeAll& dialog) {
            EXPECT_FALSE(Visible(dialog, CDlgCustomizeAll::kResetPage)) << "the general page";
            Select(dialog, 1);
            EXPECT_FALSE(Visible(dialog, CDlgCustomizeAll::kResetPage)) << "the toolbar page";
            Select(dialog, 2);
            EXPECT_FALSE(Visible(dialog, CDlgCustomizeAll::kResetPage)) << "the keyboard page";
            Select(dialog, 3);
            EXPECT_FALSE(Visible(dialog, CDlgCustomizeAll::kResetPage));
            Select(dialog, 4);
            EXPECT_TRUE(Visible(dialog, CDlgCustomizeAll::kResetPage));
            // Marks the page as changed beforehand. Without this, a saved count of 0 after the
            // reset would say nothing about whether activation had turned Apply off.
            resettable->EnableApply(true);
            Click(dialog, CDlgCustomizeAll::kResetPage); // No
            EXPECT_EQ(can.reset, 0);
            Click(dialog, CDlgCustomizeAll::kResetPage); // Yes: reset, activate (Apply off), apply
            EXPECT_EQ(can.reset, 1);
            EXPECT_EQ(can.saved, 0) << "activation disabled Apply before the apply";
            Click(dialog, IDCANCEL);
        },
        {IDNO, IDYES});
}

namespace {

// The main window: answers the help message and notes the help path it saw.
class HelpWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Takes the help request before the base class sees it and answers TRUE, so it counts as
        // handled. Other messages go on to the base class.
        if (message == WM_COMMANDHELP) {
            CWinApp* app = AfxGetApp();
            // The path is copied into a string now, because the application's help path is changed
            // just for the length of the request; a kept pointer would not show what was in force
            // here. A null path is noted as an empty one.
            seen.push_back({wParam, lParam, app->m_pszHelpFilePath ? app->m_pszHelpFilePath : L""});
            return TRUE;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    struct Seen {
        WPARAM wParam;
        LPARAM lParam;
        std::wstring path;
    };
    std::vector<Seen> seen;
};

} // namespace

TEST_F(Customize, HelpAsksTheMainWindowWithTheDialogsTopicAndRestoresTheHelpPath)
{
    // Has to run before the CWinApp below is made: with no application object there is no main
    // window to ask, and the call reports failure.
    EXPECT_FALSE(ShowCustomizeHelp(2023)) << "no application object";
    CWinApp app(L"CustomizeTest");
    app.m_pszHelpFilePath = L"/own/help.chm";
    HelpWindow main;
    ASSERT_TRUE(main.CreateEx(0, L"Message", L"main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    app.m_pMainWnd = &main;
    for (UINT id : {2002u, 2010u, 2012u, 2023u})
        EXPECT_TRUE(ShowCustomizeHelp(id));
    ASSERT_EQ(main.seen.size(), 4u);
    // The topic travels in lParam as 0x20000 plus the dialog's id. For 2002, which is 0x7D2, that
    // makes 0x207D2. wParam stays 0.
    EXPECT_EQ(main.seen[0].lParam, LPARAM(0x20000 + 2002));
    EXPECT_EQ(main.seen[3].lParam, LPARAM(0x20000 + 2023));
    EXPECT_EQ(main.seen[0].wParam, WPARAM(0));
    const std::wstring path = main.seen[0].path;
    // Only the end of the path is compared, since the folder in front of it depends on where the
    // program runs. The application's own path must be back once the calls have returned.
    EXPECT_TRUE(path.ends_with(L"/Help/HvnGuiManagement.chm")) << path;
    EXPECT_EQ(std::wstring(app.m_pszHelpFilePath), L"/own/help.chm");

    // The dialog's Help asks for the active page's topic.
    PageLog a;
    AddPage(L"First", a);
    Run([&](CDlgCustomizeAll& dialog) {
        // Four pages, four more requests, so eight in all: General gives 2023, Toolbars 2002,
        // Keyboard 2010, and the added page 2002 from its GetHelpId although it uses template
        // 2023.
        for (size_t page = 0; page < 4; ++page) {
            Select(dialog, page);
            Click(dialog, customize::kHelpCommand);
        }
        Click(dialog, IDCANCEL);
    });
    ASSERT_EQ(main.seen.size(), 8u);
    EXPECT_EQ(main.seen[4].lParam, LPARAM(0x20000 + 2023));
    EXPECT_EQ(main.seen[5].lParam, LPARAM(0x20000 + 2002)) << "the toolbar page";
    EXPECT_EQ(main.seen[6].lParam, LPARAM(0x20000 + 2010));
    EXPECT_EQ(main.seen[7].lParam, LPARAM(0x20000 + 2002));
    // F1 in the keyboard dialog asks for its topic too.
    CDlgCustomizeAccelerators keyboard(scope.Controller().GetRegistry(), gui.get());
    ASSERT_TRUE(keyboard.Create(CDlgCustomizeAccelerators::IDD, &owner));
    // F1 reaches a window as WM_HELP, so sending that message stands for the key press. It brings
    // the ninth request.
    keyboard.SendMessage(WM_HELP, 0, 0);
    ASSERT_EQ(main.seen.size(), 9u);
    EXPECT_EQ(main.seen[8].lParam, LPARAM(0x20000 + 2010));
    keyboard.DestroyWindow();
    // The application must not keep pointing at the window, which is destroyed next and goes out
    // of scope before the application object does.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

// Runs export, import, two failures and a reset on one open general page. The steps build on each
// other: the import reads the file the export wrote, and `calls` keeps growing until it is
// cleared.
TEST_F(Customize, TheGeneralPageExportsAfterStoringTheModeAndImportsThenRebuilds)
{
    testsupport::TempFolder folder;
    const std::filesystem::path root(folder.Path());
    const std::wstring file = std::filesystem::path(root / "sub" / "layout.uip").wstring();
    gui->calls.clear();
    Run([&](CDlgCustomizeAll& dialog) {
        // The page is a child window of the dialog and is recognised by a control that it holds,
        // here the Export button. The loop runs through all children; a later match would replace
        // an earlier one.
        HWND page = nullptr;
        for (HWND child = ::GetWindow(dialog.GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            if (::GetDlgItem(child, int(CDlgCustomizeGeneralPage::kExport)))
                page = child;
        ASSERT_NE(page, nullptr);
        // Scripted inside the action, right before the click, because the file prompt opens while
        // the click is being handled. The step's last member is the file name the prompt gives
        // back.
        Prompter::ScriptSteps({PromptStep{IDOK, nullptr, file}});
        ::SendMessageW(page, WM_COMMAND, CDlgCustomizeGeneralPage::kExport, 0);
        EXPECT_TRUE(std::filesystem::exists(file)) << "the missing folder is made";
        // The mode's state is stored before the profile is written, so the file holds the current
        // layout. Exporting alone causes no rebuild.
        EXPECT_EQ(gui->calls, (std::vector<std::wstring>{L"save"}));

        // Empties the running profile, so a Main mode found after the import can have come only
        // from the file.
        gui->GetProfile()->DeleteModes();
        Prompter::ScriptSteps({PromptStep{IDOK, nullptr, file}});
        ::SendMessageW(page, WM_COMMAND, CDlgCustomizeGeneralPage::kImport, 0);
        // "save" is still the export's entry, as the list was not cleared. The import adds the
        // notice first and the rebuild second.
        EXPECT_EQ(gui->calls, (std::vector<std::wstring>{L"save", L"imported", L"rebuild"}));
        ASSERT_NE(gui->GetProfile()->FindMode(L"Main"), nullptr);
        wchar_t shown[512] = {};
        ::GetDlgItemTextW(page, int(CDlgCustomizeGeneralPage::kPath), shown, 512);
        // After the import the path field must match the profile's own file path, and that path
        // must not be empty, or two empty strings would pass as equal.
        EXPECT_EQ(std::wstring(shown), gui->GetProfile()->m_filePath);
        EXPECT_FALSE(std::wstring(shown).empty());

        // A file that cannot be written is said so.
        std::ofstream(root / "plain") << "x";
        // "plain" was just written as an ordinary file, so no folder of that name can be made and
        // the export below it has to fail. Two steps are scripted: the file prompt and the message
        // that follows.
        const std::wstring bad = std::filesystem::path(root / "plain" / "layout.uip").wstring();
        Prompter::ClearLog();
        Prompter::ScriptSteps({PromptStep{IDOK, nullptr, bad}, PromptStep{IDOK, nullptr, L""}});
        ::SendMessageW(page, WM_COMMAND, CDlgCustomizeGeneralPage::kExport, 0);
        const auto log = Prompter::Log();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].kind, L"MessageBox");
        EXPECT_NE(log[1].text.find(bad), std::wstring::npos) << log[1].text;

        // A file that cannot be read is said so, and nothing is reset or rebuilt.
        const std::wstring missing = std::filesystem::path(root / "missing.uip").wstring();
        // Cleared so that the empty list afterwards proves that the failed import neither
        // announced itself nor rebuilt anything.
        gui->calls.clear();
        Prompter::ClearLog();
        Prompter::ScriptSteps({PromptStep{IDOK, nullptr, missing}, PromptStep{IDOK, nullptr, L""}});
        ::SendMessageW(page, WM_COMMAND, CDlgCustomizeGeneralPage::kImport, 0);
        EXPECT_TRUE(gui->calls.empty());
        const auto unread = Prompter::Log();
        ASSERT_EQ(unread.size(), 2u);
        EXPECT_EQ(unread[1].kind, L"MessageBox");
        EXPECT_NE(unread[1].text.find(missing), std::wstring::npos) << unread[1].text;

        // Reset: the registrars' defaults again, and a rebuild.
        registrar->filled = 0;
        ::SendMessageW(page, WM_COMMAND, CDlgCustomizeGeneralPage::kReset, 0);
        // The counter was zeroed just before the click, so 1 means the registrars were asked
        // exactly once.
        EXPECT_EQ(registrar->filled, 1);
        Click(dialog, IDCANCEL);
    });
}

// The three loaders fill a list that the caller owns with the defaults of Main. They work on a
// profile of their own, so the running one keeps its records.
TEST_F(Customize, DefaultRecordsComeFromAFreshProfileOfTheCurrentMode)
{
    std::vector<std::unique_ptr<MGuiProfileAccelerator>> keys;
    // A blank record put in beforehand. If the loader added to the list, the size would be 2 and
    // the first command would not be A.
    keys.push_back(std::make_unique<MGuiProfileAccelerator>());
    LoadDefaultAccelerators(*gui, keys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0]->m_command, L"A");
    EXPECT_EQ(keys[0]->m_key, 0x71);
    std::vector<std::unique_ptr<MGuiProfileMenu>> menus;
    LoadDefaultMenus(*gui, menus);
    // File and Edit; More is inside File and does not count at this level.
    EXPECT_EQ(menus.size(), 2u);
    std::vector<std::unique_ptr<MGuiProfileToolbar>> toolbars;
    toolbars.push_back(std::make_unique<MGuiProfileToolbar>(L"Old"));
    LoadDefaultToolbars(*gui, toolbars);
    ASSERT_EQ(toolbars.size(), 1u) << "emptied first";
    EXPECT_EQ(toolbars[0]->m_commands, (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(Keys(), 1u) << "the running profile is not touched";
}

namespace {

// The keyboard dialog, modeless, with what the tests read of it.
class Keyboard : public Customize {
protected:
    void Open()
    {
        // A working list is loaded before the window is created, so the controls have something to
        // show as soon as Open returns. A failed assertion ends Open but not the test that called
        // it.
        dialog = std::make_unique<CDlgCustomizeAccelerators>(scope.Controller().GetRegistry(), gui.get());
        dialog->LoadWorkingList();
        ASSERT_TRUE(dialog->Create(CDlgCustomizeAccelerators::IDD, &owner));
    }
    void TearDown() override
    {
        // The dialog goes before the base fixture shuts down the GUI it was built on. Tests that
        // use Run instead never call Open, so the pointer may still be null here.
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
        Customize::TearDown();
    }
    // The cast is unchecked: the id must be that of a list control in this dialog, and the dialog
    // must be open.
    CListCtrl& List(UINT id) { return *static_cast<CListCtrl*>(dialog->GetDlgItem(int(id))); }
    std::vector<std::wstring> Rows(UINT id)
    {
        std::vector<std::wstring> rows;
        for (int i = 0; i < List(id).GetItemCount(); ++i)
            rows.push_back(List(id).GetItemText(i, 0).GetString());
        return rows;
    }
    std::vector<std::wstring> Categories()
    {
        std::vector<std::wstring> texts;
        HWND combo = dialog->GetDlgItem(CDlgCustomizeAccelerators::kCategory)->GetSafeHwnd();
        const int count = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // CB_GETLBTEXT is not told how large the buffer is, so a category's text has to stay
            // under 64 characters.
            wchar_t text[64] = {};
            SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
            texts.push_back(text);
        }
        return texts;
    }
    void ChooseCategory(int index)
    {
        HWND combo = dialog->GetDlgItem(CDlgCustomizeAccelerators::kCategory)->GetSafeHwnd();
        // Setting the selection from code does not make a combo box report a change, so the
        // notification is sent by hand. Without it the command list would keep the previous
        // category's rows.
        SendMessageW(combo, CB_SETCURSEL, WPARAM(index), 0);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgCustomizeAccelerators::kCategory, CBN_SELCHANGE), LPARAM(combo));
    }
    void SelectCommand(const std::wstring& name)
    {
        for (int i = 0; i < List(CDlgCustomizeAccelerators::kCommands).GetItemCount(); ++i)
            if (List(CDlgCustomizeAccelerators::kCommands).GetItemText(i, 0).GetString() == name)
                List(CDlgCustomizeAccelerators::kCommands).SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Types the combination and releases the key in the hot-key field.
    void Type(WORD key, WORD modifiers)
    {
        HWND field = dialog->GetDlgItem(CDlgCustomizeAccelerators::kHotKey)->GetSafeHwnd();
        // The key goes in the low byte and the modifiers in the high one: Ctrl+C is MAKEWORD(0x43,
        // 0x02), or 0x0243. This puts the combination in the field without any key message.
        SendMessageW(field, HKM_SETHOTKEY, MAKEWORD(key, modifiers), 0);
        // The dialog looks at the field again when a key is released there, which it sees in
        // PreTranslateMessage. Handing it this message updates the in-use label and the Assign
        // button.
        MSG up{field, WM_KEYUP, key, 0, 0, {0, 0}};
        dialog->PreTranslateMessage(&up);
    }
    bool Enabled(UINT id) { return dialog->GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
    std::wstring InUse()
    {
        // A hidden label gives a marker of its own, so a label that is shown but blank cannot be
        // mistaken for it.
        CWnd* label = dialog->GetDlgItem(CDlgCustomizeAccelerators::kInUse);
        if (!(label->GetStyle() & WS_VISIBLE))
            return L"(hidden)";
        CString text;
        label->GetWindowText(text);
        return text.GetString();
    }

    std::unique_ptr<CDlgCustomizeAccelerators> dialog;
};

} // namespace

// A combination is taken only when key and modifiers both match, so F2 belongs to A while Shift,
// Ctrl or the extended flag with F2 is free. A modifier without a key is not in use by anyone, yet
// cannot be assigned either.
TEST_F(Keyboard, ATakenCombinationNamesItsHolderAndKeepsAssignOff)
{
    Open();
    const WORD f2 = 0x71;
    const struct {
        WORD key, modifiers;
        const wchar_t* inUse;
        bool assign;
    } cases[] = {
        {f2, 0, L"A", false},
        {f2, HOTKEYF_SHIFT, L"(hidden)", true},
        {f2, HOTKEYF_CONTROL, L"(hidden)", true},
        {f2, HOTKEYF_EXT, L"(hidden)", true},
        {0, HOTKEYF_CONTROL, L"(hidden)", false}, // a modifier alone
        {0x41, HOTKEYF_CONTROL | HOTKEYF_ALT, L"(hidden)", true},
    };
    // One dialog serves all the cases. The taken combination comes first, so the next case also
    // shows that the label is hidden again and Assign comes back on.
    for (const auto& c : cases) {
        Type(c.key, c.modifiers);
        EXPECT_EQ(InUse(), c.inUse) << c.key << "/" << c.modifiers;
        EXPECT_EQ(Enabled(CDlgCustomizeAccelerators::kAssign), c.assign) << c.key << "/" << c.modifiers;
    }
}

// Categories come from the top-level menus and are sorted, so Edit stands before File although the
// profile has File first. The entry for all commands always leads, which makes Edit index 1 and
// File index 2.
TEST_F(Keyboard, CommandsAreListedByTheMenusThatHoldThem)
{
    Open();
    EXPECT_EQ(Categories(), (std::vector<std::wstring>{L"All Commands", L"Edit", L"File"}));
    EXPECT_EQ(Rows(CDlgCustomizeAccelerators::kCommands), (std::vector<std::wstring>{L"A", L"B", L"C"}))
        << "D is in no menu";
    EXPECT_EQ(Rows(CDlgCustomizeAccelerators::kKeys), (std::vector<std::wstring>{L"F2"})) << "the first row's keys";
    ChooseCategory(2);
    EXPECT_EQ(Rows(CDlgCustomizeAccelerators::kCommands), (std::vector<std::wstring>{L"A", L"B"})) << "through pop-ups";
    ChooseCategory(1);
    EXPECT_EQ(Rows(CDlgCustomizeAccelerators::kCommands), (std::vector<std::wstring>{L"C"}));
    EXPECT_TRUE(Rows(CDlgCustomizeAccelerators::kKeys).empty());
}

// Edits go to the dialog's own copy. Keys() stays at 1 after the assignment and becomes 2 with
// Apply, and the removal afterwards is checked on the working list, which falls from 2 to 1.
TEST_F(Keyboard, AssignRemoveAndApplyWorkOnTheCopyUntilApplied)
{
    Open();
    // Edit holds one command, so C is the first row and the one the assignment goes to.
    ChooseCategory(1); // C
    Type(0x43, HOTKEYF_CONTROL);
    dialog->OnAssign();
    EXPECT_EQ(Rows(CDlgCustomizeAccelerators::kKeys), (std::vector<std::wstring>{L"Ctrl+C"}));
    EXPECT_TRUE(Enabled(customize::kApplyButton));
    Type(0x43, HOTKEYF_CONTROL);
    EXPECT_EQ(InUse(), L"C") << "the new key is held now";
    EXPECT_EQ(Keys(), 1u) << "nothing stored before Apply";
    dialog->SendMessage(WM_COMMAND, customize::kApplyButton, 0);
    EXPECT_EQ(Keys(), 2u);
    EXPECT_FALSE(Enabled(customize::kApplyButton));
    // Acts on the key selected in the list, which is the Ctrl+C just assigned. The list is empty
    // afterwards, so the second call has nothing to act on.
    dialog->OnRemove();
    EXPECT_TRUE(Rows(CDlgCustomizeAccelerators::kKeys).empty());
    EXPECT_EQ(dialog->GetWorkingList().size(), 1u);
    dialog->OnRemove(); // nothing selected: nothing happens
    EXPECT_EQ(dialog->GetWorkingList().size(), 1u);
}

// The button's state is brought up to date on key release, so it can be out of date when Assign is
// pressed. OnAssign therefore checks the combination itself and does not rely on the button having
// been disabled.
TEST_F(Keyboard, AssignRefusesATakenCombinationEvenBeforeTheKeyIsReleased)
{
    Open();
    HWND field = dialog->GetDlgItem(CDlgCustomizeAccelerators::kHotKey)->GetSafeHwnd();
    SendMessageW(field, HKM_SETHOTKEY, MAKEWORD(0x43, HOTKEYF_CONTROL), 0);
    dialog->OnAssign();
    // The first assignment is free and brings the working list from 1 to 2. The same combination
    // again and then A's F2 are both refused, so it stays at 2.
    ASSERT_EQ(dialog->GetWorkingList().size(), 2u);
    SendMessageW(field, HKM_SETHOTKEY, MAKEWORD(0x43, HOTKEYF_CONTROL), 0); // no key-up: Assign still enabled
    dialog->OnAssign();
    SendMessageW(field, HKM_SETHOTKEY, MAKEWORD(0x71, 0), 0); // A's F2
    dialog->OnAssign();
    EXPECT_EQ(dialog->GetWorkingList().size(), 2u);
    EXPECT_EQ(InUse(), L"A");
    EXPECT_FALSE(Enabled(CDlgCustomizeAccelerators::kAssign));
}

// A page window lives on while another page is in view. Coming back to it after the general page
// has reset the profile, it must read the new menus and accelerators and not the records it was
// first filled from.
TEST_F(Keyboard, ThePageShownAgainAfterAResetElsewhereWorksOnTheNewProfile)
{
    gui->GetProfile()->FindMode(L"Main")->m_accelerators.clear();
    Run([&](CDlgCustomizeAll& outer) {
        HWND general = nullptr, page = nullptr;
        // Opens the keyboard page before the reset, so that it already holds lists made from the
        // old profile. The general page's window exists as well, and the loop finds both by a
        // control of theirs.
        Select(outer, 2);
        for (HWND child = ::GetWindow(outer.GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (::GetDlgItem(child, int(CDlgCustomizeAccelerators::kHotKey)))
                page = child;
            if (::GetDlgItem(child, int(CDlgCustomizeGeneralPage::kExport)))
                general = child;
        }
        ASSERT_NE(page, nullptr);
        ASSERT_NE(general, nullptr);
        Select(outer, 0);
        ::SendMessageW(general, WM_COMMAND, CDlgCustomizeGeneralPage::kReset, 0); // new menus, F2 for A
        Select(outer, 2);
        HWND combo = ::GetDlgItem(page, int(CDlgCustomizeAccelerators::kCategory));
        SendMessageW(combo, CB_SETCURSEL, 2, 0);
        ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(CDlgCustomizeAccelerators::kCategory, CBN_SELCHANGE),
                       LPARAM(combo));
        auto* keyboard = dynamic_cast<CDlgCustomizeAccelerators*>(CWnd::FromHandlePermanent(page));
        ASSERT_NE(keyboard, nullptr);
        auto rows = [&](UINT id) {
            std::vector<std::wstring> texts;
            auto* list = static_cast<CListCtrl*>(keyboard->GetDlgItem(int(id)));
            for (int i = 0; i < list->GetItemCount(); ++i)
                texts.push_back(list->GetItemText(i, 0).GetString());
            return texts;
        };
        EXPECT_EQ(rows(CDlgCustomizeAccelerators::kCommands), (std::vector<std::wstring>{L"A", L"B"}));
        // The accelerators were cleared before the dialog opened, so F2 can appear here only if
        // the page has loaded the reset profile.
        EXPECT_EQ(rows(CDlgCustomizeAccelerators::kKeys), (std::vector<std::wstring>{L"F2"}));
        ::SendDlgItemMessageW(page, int(CDlgCustomizeAccelerators::kHotKey), HKM_SETHOTKEY,
                              MAKEWORD(0x58, HOTKEYF_CONTROL), 0);
        keyboard->OnAssign();
        Click(outer, customize::kApplyButton);
        EXPECT_EQ(Keys(), 2u) << "the reset's F2 and the new key";
        Click(outer, IDCANCEL);
    });
}

// This page's reset changes just its working copy and turns Apply on. The profile still has 0 keys
// then; leaving the page stores the default one, with one save and one rebuild.
TEST_F(Keyboard, ResetOnThePageEnablesApplyAndLeavingStoresTheDefaults)
{
    gui->GetProfile()->FindMode(L"Main")->m_accelerators.clear();
    Run([&](CDlgCustomizeAll& outer) {
        Select(outer, 2);
        HWND page = nullptr;
        for (HWND child = ::GetWindow(outer.GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            if (::GetDlgItem(child, int(CDlgCustomizeAccelerators::kHotKey)))
                page = child;
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(outer.GetDlgItem(customize::kApplyButton)->IsWindowEnabled());
        ::SendMessageW(page, WM_COMMAND, CDlgCustomizeAccelerators::kReset, 0);
        EXPECT_TRUE(outer.GetDlgItem(customize::kApplyButton)->IsWindowEnabled());
        EXPECT_EQ(Keys(), 0u);
        // Cleared after the reset, so the two calls checked below are those made by leaving the
        // page.
        gui->calls.clear();
        Select(outer, 0);
        EXPECT_EQ(Keys(), 1u);
        EXPECT_EQ(gui->calls, (std::vector<std::wstring>{L"save", L"rebuild"}));
        Click(outer, IDCANCEL);
    });
}

// Both passes assign Alt+B. Cancel comes first, while the profile still has its single key; OK
// would otherwise have stored the second key before the Cancel pass could show that nothing is
// kept.
TEST_F(Keyboard, TheStandaloneDialogStoresAndRebuildsOnOkOnly)
{
    for (int button : {IDCANCEL, IDOK}) {
        gui->calls.clear();
        Prompter::ScriptSteps({PromptStep{0,
                                          [button](HWND window) {
                                              auto* d = dynamic_cast<CDlgCustomizeAccelerators*>(
                                                  CWnd::FromHandlePermanent(window));
                                              ASSERT_NE(d, nullptr);
                                              HWND field = ::GetDlgItem(window, CDlgCustomizeAccelerators::kHotKey);
                                              SendMessageW(field, HKM_SETHOTKEY, MAKEWORD(0x42, HOTKEYF_ALT), 0);
                                              d->OnAssign();
                                              ::SendMessageW(window, WM_COMMAND, WPARAM(button), 0);
                                          },
                                          L""}});
        gui->CustomizeAccelerators();
        EXPECT_EQ(Keys(), button == IDOK ? 2u : 1u);
        EXPECT_EQ(gui->calls.size(), button == IDOK ? 2u : 0u);
    }
}

namespace {

// The menu editor, modeless.
class MenuEditor : public Keyboard {
protected:
    void OpenMenus()
    {
        // Like Open, but for the menu editor: the working list is loaded before the window is
        // created, and the window is a modeless child of the fixture's owner.
        menus = std::make_unique<CDlgCustomizeMenus>(scope.Controller().GetRegistry(), gui.get());
        menus->LoadWorkingList();
        ASSERT_TRUE(menus->Create(CDlgCustomizeMenus::IDD, &owner));
        dialog.reset();
    }
    void TearDown() override
    {
        // The editor is destroyed before the base fixtures take down their own dialog and then the
        // GUI.
        if (menus && menus->GetSafeHwnd())
            menus->DestroyWindow();
        menus.reset();
        Keyboard::TearDown();
    }
    // Hides the fixture's Tree(CWnd&), which finds the page tree of the customise dialog. In this
    // class the name means the menu tree.
    HWND Tree() { return menus->GetDlgItem(CDlgCustomizeMenus::kTree)->GetSafeHwnd(); }
    std::wstring Label(HTREEITEM item) { return TreeLabel(Tree(), item); }
    HTREEITEM Next(HTREEITEM item, UINT code)
    {
        // The root and the current selection do not depend on an item, so callers pass null for
        // those two codes.
        return HTREEITEM(SendMessageW(Tree(), TVM_GETNEXTITEM, code, LPARAM(item)));
    }
    // The tree as text: "Menu[File[A More[B]] Edit[C]]".
    std::wstring Describe(HTREEITEM item)
    {
        // Writes the label, then the children in brackets, each described the same way. File with
        // A and a pop-up More holding B gives "File[A More[B]]". A menu without children has no
        // brackets and reads like an item, as "Tools" does just after it is made.
        std::wstring text = Label(item);
        HTREEITEM child = Next(item, TVGN_CHILD);
        if (!child)
            return text;
        text += L"[";
        for (bool first = true; child; child = Next(child, TVGN_NEXT), first = false)
            text += (first ? L"" : L" ") + Describe(child);
        return text + L"]";
    }
    std::wstring Describe() { return Describe(Next(nullptr, TVGN_ROOT)); }
    HTREEITEM Find(HTREEITEM item, const std::wstring& label)
    {
        // Looks at an item, then below it, then at its next sibling, and returns the first match.
        // With two entries called A, the upper one is found. A null start ends the search at once.
        for (; item; item = Next(item, TVGN_NEXT)) {
            if (Label(item) == label)
                return item;
            if (HTREEITEM found = Find(Next(item, TVGN_CHILD), label))
                return found;
        }
        return nullptr;
    }
    void SelectNode(const std::wstring& label)
    {
        HTREEITEM item = Find(Next(nullptr, TVGN_ROOT), label);
        ASSERT_NE(item, nullptr) << label;
        SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, LPARAM(item));
    }
    std::wstring Selected() { return Label(Next(nullptr, TVGN_CARET)); }
    void NewMenu(const wchar_t* name)
    {
        // Queued before OnNewMenu, because the name prompt opens and closes within that call. The
        // step types the name and presses OK itself.
        Prompter::ScriptSteps({PromptStep{0,
                                          [name](HWND prompt) {
                                              ::SetDlgItemTextW(prompt, int(DlgPrimitivesImp<CString>::kValue), name);
                                              ::SendMessageW(prompt, WM_COMMAND, IDOK, 0);
                                          },
                                          L""}});
        menus->OnNewMenu();
    }
    std::vector<std::wstring> MenuRows()
    {
        std::vector<std::wstring> rows;
        auto* list = static_cast<CListCtrl*>(menus->GetDlgItem(CDlgCustomizeMenus::kCommands));
        for (int i = 0; i < list->GetItemCount(); ++i)
            rows.push_back(list->GetItemText(i, 0).GetString());
        return rows;
    }

    std::unique_ptr<CDlgCustomizeMenus> menus;
};

} // namespace

TEST_F(MenuEditor, CommandsAreGroupedByTheTextBeforeTheFirstFullStop)
{
    OpenMenus();
    HWND combo = menus->GetDlgItem(CDlgCustomizeMenus::kCategory)->GetSafeHwnd();
    const struct {
        int category;
        const wchar_t* text;
        std::vector<std::wstring> rows;
    } cases[] = {
        {0, L"All Commands", {L"A", L"B", L"C", L"D", L"View.Zoom"}},
        {1, L"", {L"A", L"B", L"C", L"D"}}, // names without a full stop
        {2, L"View", {L"View.Zoom"}},
    };
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    for (const auto& c : cases) {
        SendMessageW(combo, CB_SETCURSEL, WPARAM(c.category), 0);
        menus->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgCustomizeMenus::kCategory, CBN_SELCHANGE), LPARAM(combo));
        wchar_t text[64] = {};
        SendMessageW(combo, CB_GETLBTEXT, WPARAM(c.category), LPARAM(text));
        EXPECT_EQ(std::wstring(text), c.text);
        EXPECT_EQ(MenuRows(), c.rows) << c.text;
    }
}

// One long run of edits, where each expected text starts from the one before. Additions go to the
// end of the selected menu, or of the menu that holds the selected item; edits that do not suit
// the selection leave the tree alone.
TEST_F(MenuEditor, EditsActOnTheSelectedMenuOrTheParentOfTheSelectedItem)
{
    OpenMenus();
    EXPECT_EQ(Describe(), L"Menu[File[A More[B]] Edit[C]]");
    EXPECT_EQ(Selected(), L"Menu");
    menus->OnAddCommand(); // the root has no menu
    menus->OnAddSeparator();
    EXPECT_EQ(Describe(), L"Menu[File[A More[B]] Edit[C]]");

    // With the root selected, a new menu becomes a top-level one at the end, and it is selected
    // afterwards. Its id is made of "Custom." and the typed name.
    NewMenu(L"Tools");
    EXPECT_EQ(Describe(), L"Menu[File[A More[B]] Edit[C] Tools]");
    EXPECT_EQ(Selected(), L"Tools");
    EXPECT_EQ(menus->GetWorkingList().back()->m_id, L"Custom.Tools");
    EXPECT_TRUE(menus->GetDlgItem(customize::kApplyButton)->IsWindowEnabled());

    // A is an item in File, so Sub goes into File, after More. It does not go beneath A.
    SelectNode(L"A");
    NewMenu(L"Sub");
    EXPECT_EQ(Describe(), L"Menu[File[A More[B] Sub] Edit[C] Tools]") << "an item's parent takes the menu";
    SelectNode(L"A");
    menus->OnAddSeparator();
    menus->OnAddCommand(); // the first row: A
    EXPECT_EQ(Describe(), L"Menu[File[A More[B] Sub Gui.Separator A] Edit[C] Tools]");

    SelectNode(L"Edit");
    menus->OnRemoveItem(); // a menu is not an item
    SelectNode(L"C");
    menus->OnDeleteMenu(); // an item is not a menu
    EXPECT_EQ(Describe(), L"Menu[File[A More[B] Sub Gui.Separator A] Edit[C] Tools]");
    // C is still selected, since deleting a menu had no effect on an item. Removing it passes the
    // selection to its parent, Edit.
    menus->OnRemoveItem();
    EXPECT_EQ(Describe(), L"Menu[File[A More[B] Sub Gui.Separator A] Edit Tools]");
    EXPECT_EQ(Selected(), L"Edit");
    // Deleting More takes B with it, and again the parent menu is selected.
    SelectNode(L"More");
    menus->OnDeleteMenu();
    EXPECT_EQ(Describe(), L"Menu[File[A Sub Gui.Separator A] Edit Tools]");
    EXPECT_EQ(Selected(), L"File");

    // A cancelled or empty name makes no menu.
    Prompter::ScriptSteps({PromptStep{0, [](HWND prompt) { ::SendMessageW(prompt, WM_COMMAND, IDCANCEL, 0); }, L""}});
    // The prompt is cancelled here and answered with an empty name in the next call. Both leave
    // the tree as it was.
    menus->OnNewMenu();
    NewMenu(L"");
    EXPECT_EQ(Describe(), L"Menu[File[A Sub Gui.Separator A] Edit Tools]");

    // Reset: the registrars' menus again; Apply stays as it was.
    menus->OnReset();
    EXPECT_EQ(Describe(), L"Menu[File[A More[B]] Edit[C]]");
    EXPECT_TRUE(menus->GetDlgItem(customize::kApplyButton)->IsWindowEnabled());
    // The count is still that of the defaults: through the whole run the edits stayed in the
    // working list.
    EXPECT_EQ(gui->GetProfile()->FindMode(L"Main")->m_menus.size(), 2u) << "nothing stored yet";
}

// Ids are compared without regard to case and across all levels. The three menus lie inside one
// another, yet the second and third get " (2)" and " (3)". The typed spelling is kept in the id.
TEST_F(MenuEditor, NewMenusOfOneNameInAnyCaseTakeIdsOfTheirOwnAnywhereInTheTree)
{
    OpenMenus();
    NewMenu(L"Tools");
    NewMenu(L"tools"); // the new menu is selected: this one goes into it
    NewMenu(L"TOOLS");
    const MGuiProfileMenu& tools = *menus->GetWorkingList().back();
    EXPECT_EQ(tools.m_id, L"Custom.Tools");
    const auto* nested = dynamic_cast<const MGuiProfileMenu*>(tools.GetSubItems().back().get());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->m_id, L"Custom.tools (2)");
    const auto* deeper = dynamic_cast<const MGuiProfileMenu*>(nested->GetSubItems().back().get());
    ASSERT_NE(deeper, nullptr);
    EXPECT_EQ(deeper->m_id, L"Custom.TOOLS (3)");
}

// The editor opened by the GUI itself: the name prompt runs inside the editor's own step, so its
// script is set from within that step. OK then stores 2 + 1 = 3 menus, followed by one save and
// one rebuild.
TEST_F(MenuEditor, OkStoresTheMenusAndRebuilds)
{
    Prompter::ScriptSteps(
        {PromptStep{0,
                    [](HWND window) {
                        auto* d = dynamic_cast<CDlgCustomizeMenus*>(CWnd::FromHandlePermanent(window));
                        ASSERT_NE(d, nullptr);
                        Prompter::ScriptSteps({PromptStep{0,
                                                          [](HWND prompt) {
                                                              ::SetDlgItemTextW(prompt, 1002, L"Mine");
                                                              ::SendMessageW(prompt, WM_COMMAND, IDOK, 0);
                                                          },
                                                          L""}});
                        d->OnNewMenu();
                        ::SendMessageW(window, WM_COMMAND, IDOK, 0);
                    },
                    L""}});
    gui->calls.clear();
    gui->CustomizeMenus();
    const auto& stored = gui->GetProfile()->FindMode(L"Main")->m_menus;
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.back()->m_id, L"Custom.Mine");
    EXPECT_EQ(stored.back()->m_name, L"Mine");
    EXPECT_EQ(gui->calls, (std::vector<std::wstring>{L"save", L"rebuild"}));
}

namespace {

// The command list drawn row by row on a recording context.
class CommandList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, L"Message", L"p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        // The list is 200 wide but its three columns of 80 make 240, so the third runs from 160 to
        // 240 and ends outside. The drawing cases depend on that overhang.
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS,
                                CRect(0, 0, 200, 100), &parent, 2001));
        // Names the text that marks a row as a separator; such a row is drawn as a line instead of
        // words.
        list.SetSeparatorText(L"Gui.Separator");
        for (int c = 0; c < 3; ++c)
            list.InsertColumn(c, L"", c == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT, 80);
        // The rows are given the addresses of these members, so the records must last as long as
        // the list window does. TearDown destroys that window before the members go.
        open.name = L"Open";
        closed.name = L"Close";
        closed.unavailable = 1;
        list.AddCommandRow(L"Open", &open);
        list.AddCommandRow(L"Close", &closed);
        list.AddCommandRow(L"Gui.Separator", &separator);
        for (int row = 0; row < 3; ++row)
            for (int c = 1; c < 3; ++c)
                list.SetItemText(row, c, row == 2 ? L"Gui.Separator" : L"x");
    }
    void TearDown() override { parent.DestroyWindow(); }
    // The texts drawn for the row; the context stays for pixel reads.
    std::vector<std::wstring> Draw(int row)
    {
        // Frees the context of the previous row. The new one is kept in the member so that the
        // caller can read pixels after the return, and the destructor frees the last.
        if (dc)
            DeleteDC(dc);
        dc = hvn::win::CreateRecordingDC(240, 16);
        // The draw request is made by hand instead of waiting for a paint. The fields not set are
        // zero, the item state among them, so a row is drawn as selected because the list itself
        // says so.
        DRAWITEMSTRUCT dis{};
        dis.hDC = dc;
        dis.itemID = UINT(row);
        dis.rcItem = RECT{0, 0, 240, 16};
        dis.itemAction = ODA_DRAWENTIRE;
        list.DrawItem(&dis);
        std::vector<std::wstring> texts;
        // Keeps the texts and passes over the other records, such as fills and lines, so a
        // separator row gives an empty list.
        for (const auto& record : hvn::win::RecordedPrimitives(dc))
            if (record.op == "DrawText")
                texts.push_back(record.text);
        return texts;
    }
    ~CommandList() override
    {
        if (dc)
            DeleteDC(dc);
    }

    CWnd parent;
    MListCtrlAlpha list;
    MCommandInfo open, closed, separator;
    HDC dc = nullptr;
};

} // namespace

// The background follows the selection first, then availability: a selected row is highlighted
// even when its command is unavailable. The texts stay the same in either state.
TEST_F(CommandList, RowsShowAvailabilitySelectionAndSeparators)
{
    const COLORREF window = GetSysColor(COLOR_WINDOW), highlight = GetSysColor(COLOR_HIGHLIGHT);
    const struct {
        int row;
        bool selected;
        COLORREF back;
        std::vector<std::wstring> texts; // the third column ends outside the list: no text
    } cases[] = {
        {0, false, window, {L"Open", L"x"}},
        {1, false, MListCtrlAlpha::kUnavailableColour, {L"Close", L"x"}},
        {1, true, highlight, {L"Close", L"x"}},
        {2, false, window, {}},
    };
    for (const auto& c : cases) {
        list.SetItemState(c.row, c.selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
        EXPECT_EQ(Draw(c.row), c.texts) << c.row;
        EXPECT_EQ(GetPixel(dc, 1, 1), c.back) << c.row;
        // Column 235 lies in the part of the third cell beyond the list's 200, so the fill must
        // cover the whole cell even where its text is left out.
        EXPECT_EQ(GetPixel(dc, 235, 1), c.back) << "filled beyond the edge too";
        list.SetItemState(c.row, 0, LVIS_SELECTED);
    }
    // The separator is a line at half height across its cells.
    Draw(2);
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    // The row is 16 high, so the line is at y 8. The x values 40 and 120 are the middles of the
    // first two cells, and y 3 must still show the background.
    EXPECT_EQ(GetPixel(dc, 40, 8), ink);
    EXPECT_EQ(GetPixel(dc, 120, 8), ink);
    EXPECT_EQ(GetPixel(dc, 40, 3), window);
}

TEST_F(CommandList, ThePromptReplacesTheTextOnlyOnOk)
{
    // This fixture does not set up resources as the dialog tests do, so the library holding the
    // prompt's template is loaded here. The old handle is put back before the library is freed.
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(english);
    // The text is typed whichever button follows, so the Cancel case shows that typed text is
    // dropped and not merely that none was entered.
    auto typeAndEnd = [](const wchar_t* typed, int button) {
        return PromptStep{0,
                          [typed, button](HWND dialog) {
                              ::SetDlgItemTextW(dialog, int(DlgPrimitivesImp<CString>::kValue), typed);
                              ::SendMessageW(dialog, WM_COMMAND, WPARAM(button), 0);
                          },
                          L""};
    };
    CString value = L"Old";
    Prompter::ScriptSteps({typeAndEnd(L"New", IDCANCEL)});
    EXPECT_FALSE(AskForText(L"Title", value, L"Name:", &parent));
    EXPECT_EQ(value, CString(L"Old"));
    Prompter::ScriptSteps({typeAndEnd(L"New", IDOK)});
    EXPECT_TRUE(AskForText(L"Title", value, L"Name:", &parent));
    EXPECT_EQ(value, CString(L"New"));
    Prompter::ClearScript();
    AfxSetResourceHandle(previous);
    FreeLibrary(english);
}

namespace {

// The toolbar editor, modeless (standalone or as the page), over the toolbars
// "" [A B], Zeta [C], Alpha [D], Custom.Empty "Empty" [] and Gone [an unknown command].
// A, B, C and the separator have images; D has none.
class ToolbarEditor : public Customize {
protected:
    void SetUp() override
    {
        Customize::SetUp();
        // An image index of 0 counts as having an image. D and View.Zoom are left alone, and D,
        // though Alpha uses it, is therefore not offered among the commands to add.
        MCommandInfoManager* registry = scope.Controller().GetRegistry();
        for (const wchar_t* name : {L"A", L"B", L"C", L"Gui.Separator"})
            registry->FindCommandByName(name)->imageIndex = 0;
        auto& toolbars = gui->GetProfile()->FindMode(L"Main")->m_toolbars;
        const struct {
            const wchar_t *id, *name;
            std::vector<std::wstring> commands;
        } records[] = {{L"Zeta", L"Zeta", {L"C"}},
                       {L"Alpha", L"Alpha", {L"D"}},
                       {L"Custom.Empty", L"Empty", {}},
                       {L"Gone", L"Gone", {L"Nowhere"}}};
        for (const auto& r : records) {
            toolbars.push_back(std::make_unique<MGuiProfileToolbar>(r.id, r.name));
            toolbars.back()->m_commands = r.commands;
        }
        gui->calls.clear();
    }
    void Open(bool page = false)
    {
        // The page is derived from the standalone editor, so one pointer holds either. They differ
        // in their template, and Create must be given the one that belongs to the object.
        if (page)
            editor = std::make_unique<CDlgCustomizeToolbarsPage>(scope.Controller().GetRegistry(), gui.get());
        else
            editor = std::make_unique<CDlgCustomizeToolbars>(scope.Controller().GetRegistry(), gui.get());
        editor->LoadWorkingList();
        ASSERT_TRUE(editor->Create(page ? CDlgCustomizeToolbarsPage::IDD : CDlgCustomizeToolbars::IDD, &owner));
    }
    void TearDown() override
    {
        if (editor && editor->GetSafeHwnd())
            editor->DestroyWindow();
        editor.reset();
        Customize::TearDown();
    }
    HWND Combo() { return editor->GetDlgItem(CDlgCustomizeToolbars::kToolbars)->GetSafeHwnd(); }
    std::vector<std::wstring> Entries()
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < int(SendMessageW(Combo(), CB_GETCOUNT, 0, 0)); ++i) {
            wchar_t text[64] = {};
            SendMessageW(Combo(), CB_GETLBTEXT, WPARAM(i), LPARAM(text));
            texts.push_back(text);
        }
        return texts;
    }
    std::wstring Entry()
    {
        const auto entries = Entries();
        const int at = int(SendMessageW(Combo(), CB_GETCURSEL, 0, 0));
        // The control reports -1 when nothing is selected, which must not be used as an index.
        return at < 0 ? L"(none)" : entries[size_t(at)];
    }
    void ChooseToolbar(const std::wstring& text)
    {
        const auto entries = Entries();
        // The match is exact, so "mine" and "Mine" are different entries here, although the editor
        // treats names as equal whatever their case.
        const auto at = std::find(entries.begin(), entries.end(), text);
        ASSERT_NE(at, entries.end()) << text;
        SendMessageW(Combo(), CB_SETCURSEL, WPARAM(at - entries.begin()), 0);
        editor->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgCustomizeToolbars::kToolbars, CBN_SELCHANGE), LPARAM(Combo()));
    }
    CListCtrl& List(UINT id) { return *static_cast<CListCtrl*>(editor->GetDlgItem(int(id))); }
    std::vector<std::wstring> Rows(UINT id = CDlgCustomizeToolbars::kItems)
    {
        std::vector<std::wstring> rows;
        for (int i = 0; i < List(id).GetItemCount(); ++i)
            rows.push_back(List(id).GetItemText(i, 0).GetString());
        return rows;
    }
    int SelectedRow() { return List(CDlgCustomizeToolbars::kItems).GetNextItem(-1, LVNI_SELECTED); }
    void SelectOnly(int row)
    {
        CListCtrl& items = List(CDlgCustomizeToolbars::kItems);
        // Goes over all rows, so the others lose their selection. With -1 no row matches and
        // nothing is left selected.
        for (int i = 0; i < items.GetItemCount(); ++i)
            items.SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    bool Enabled(UINT id) { return editor->GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
    void Press(UINT id) { editor->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // The name prompt answered with `name`, or cancelled when null.
    void Answer(const wchar_t* name)
    {
        // Has to be called before the edit that opens the prompt. An empty name still ends with
        // OK, whereas null ends with Cancel, so the two ways of giving no name can be tried apart.
        Prompter::ScriptSteps({PromptStep{0,
                                          [name](HWND prompt) {
                                              if (name)
                                                  ::SetDlgItemTextW(prompt, int(DlgPrimitivesImp<CString>::kValue),
                                                                    name);
                                              ::SendMessageW(prompt, WM_COMMAND, name ? IDOK : IDCANCEL, 0);
                                          },
                                          L""}});
    }
    const MGuiProfileToolbar* Working(const std::wstring& id)
    {
        // The match is on the exact id, not the shown name. The pointer belongs to the editor's
        // working list and is good only while that toolbar stays in it.
        for (const auto& t : editor->GetWorkingList())
            if (t->m_id == id)
                return t.get();
        return nullptr;
    }

    std::unique_ptr<CDlgCustomizeToolbars> editor;
};

} // namespace

// The unnamed toolbar comes first as "Standard", then the named ones in order. Gone is left out
// because its single command is unknown, while Empty stays although it has none. The commands to
// add must be in a menu and have an image.
TEST_F(ToolbarEditor, ListsUnnamedToolbarsFirstThenNamesInOrderAndCommandsWithImages)
{
    Open();
    EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"Standard", L"Alpha", L"Empty", L"Zeta"}))
        << "Gone shows nothing; an empty custom toolbar stays";
    auto* combo = static_cast<MSeparatorComboBox*>(CWnd::FromHandlePermanent(Combo()));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetSeparatorItems(), (std::vector<int>{0}));
    EXPECT_EQ(Entry(), L"Standard");
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(Rows(CDlgCustomizeToolbars::kCommands), (std::vector<std::wstring>{L"A", L"B", L"C"}))
        << "D has no image, View.Zoom is in no menu";
    ChooseToolbar(L"Alpha");
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"D"})) << "an item needs no image to be shown";
    ChooseToolbar(L"Zeta");
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"C"}));
}

TEST_F(ToolbarEditor, ACategoryOutlivesTheMenusItWasFilledFrom)
{
    Open(true);
    // An import or reset on the general page puts new menu records in the mode.
    auto& menus = gui->GetProfile()->FindMode(L"Main")->m_menus;
    // Destroys the menu records that the category box was filled from. Choosing a category
    // afterwards must look the menu up in the mode again: File now gives B alone, and Edit finds
    // nothing.
    menus.clear();
    auto file = std::make_unique<MGuiProfileMenu>(L"File", L"File");
    file->AddSubItem(new MGuiProfileMenuItem(L"B"));
    menus.push_back(std::move(file));
    HWND category = editor->GetDlgItem(CDlgCustomizeToolbars::kCategory)->GetSafeHwnd();
    const struct {
        int choice;
        std::vector<std::wstring> rows;
    } cases[] = {{2, {L"B"}}, {1, {}}}; // File now holds B only; Edit is gone
    for (const auto& c : cases) {
        SendMessageW(category, CB_SETCURSEL, WPARAM(c.choice), 0);
        editor->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgCustomizeToolbars::kCategory, CBN_SELCHANGE), LPARAM(category));
        EXPECT_EQ(Rows(CDlgCustomizeToolbars::kCommands), c.rows) << c.choice;
    }
}

TEST_F(ToolbarEditor, RowEditsMoveOnlyShownItemsAndLeaveHiddenOnesInPlace)
{
    // The unknown command in the middle is not shown, so row 0 is item 0 but row 1 is item 2. The
    // edits must translate between the two counts.
    gui->GetProfile()->FindMode(L"Main")->m_toolbars[0]->m_commands = {L"A", L"Nowhere", L"B"};
    Open();
    const MGuiProfileToolbar* standard = editor->GetSelectedToolbar();
    ASSERT_NE(standard, nullptr);
    using Items = std::vector<std::wstring>;
    // The steps run in order on one toolbar, each from the items the last one left. Moving row 0
    // down in [A Nowhere B] swaps items 0 and 2 and gives [B Nowhere A], with Nowhere still in the
    // middle. A new entry goes in after the selected row, behind any hidden item that follows it,
    // or at the end when no row is selected.
    const struct {
        int select; // -1: none
        UINT button;
        Items items;
        int selected;
    } steps[] = {
        {0, CDlgCustomizeToolbars::kUp, {L"A", L"Nowhere", L"B"}, 0}, // first up: nothing
        {1, CDlgCustomizeToolbars::kDown, {L"A", L"Nowhere", L"B"}, 1}, // last down: nothing
        {0, CDlgCustomizeToolbars::kDown, {L"B", L"Nowhere", L"A"}, 1},
        {0, CDlgCustomizeToolbars::kSeparator, {L"B", L"Nowhere", L"Gui.Separator", L"A"}, 1},
        {-1, CDlgCustomizeToolbars::kSeparator, {L"B", L"Nowhere", L"Gui.Separator", L"A", L"Gui.Separator"}, 3},
        {3, CDlgCustomizeToolbars::kRemove, {L"B", L"Nowhere", L"Gui.Separator", L"A"}, 2},
        {1, CDlgCustomizeToolbars::kUp, {L"Gui.Separator", L"Nowhere", L"B", L"A"}, 0},
        {0, CDlgCustomizeToolbars::kAdd, {L"Gui.Separator", L"Nowhere", L"A", L"B", L"A"}, 1}, // A, first command
        {4, CDlgCustomizeToolbars::kAdd, {L"Gui.Separator", L"Nowhere", L"A", L"B", L"A", L"A"}, 4}, // at the end
    };
    for (const auto& step : steps) {
        SelectOnly(step.select);
        const bool applyBefore = Enabled(customize::kApplyButton);
        Press(step.button);
        EXPECT_EQ(standard->m_commands, step.items) << step.button << " at " << step.select;
        EXPECT_EQ(SelectedRow(), step.selected) << step.button << " at " << step.select;
        // Only the first two steps leave the starting order in place, and those must not change
        // the state of Apply. The later ones really edit the list, so Apply has to be on.
        if (step.items == Items{L"A", L"Nowhere", L"B"})
            EXPECT_EQ(Enabled(customize::kApplyButton), applyBefore) << "a move that does nothing";
        else
            EXPECT_TRUE(Enabled(customize::kApplyButton));
    }
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Gui.Separator", L"A", L"B", L"A", L"A"}));
    EXPECT_EQ(gui->GetProfile()->FindMode(L"Main")->m_toolbars[0]->m_commands, (Items{L"A", L"Nowhere", L"B"}))
        << "nothing stored before Apply";
    Press(customize::kApplyButton);
    EXPECT_EQ(gui->GetProfile()->FindMode(L"Main")->m_toolbars[0]->m_commands, standard->m_commands);
    EXPECT_FALSE(Enabled(customize::kApplyButton));
}

TEST_F(ToolbarEditor, NewCopyRenameAndDeleteRefuseTakenNamesSilently)
{
    Open(true);
    const size_t count = editor->GetWorkingList().size();
    Prompter::ClearLog();
    // Taken names are refused whatever their case, and so is "Standard", the text shown for the
    // unnamed toolbar. The empty name and the cancelled prompt add nothing either.
    for (const wchar_t* refused : {L"Zeta", L"zETA", L"Standard", L"", static_cast<const wchar_t*>(nullptr)}) {
        Answer(refused);
        editor->OnNewToolbar();
    }
    EXPECT_EQ(editor->GetWorkingList().size(), count);
    for (const auto& prompt : Prompter::Log())
        EXPECT_NE(prompt.kind, L"MessageBox") << "refused without a word";

    Answer(L"Mine");
    editor->OnNewToolbar();
    ASSERT_NE(Working(L"Custom.Mine"), nullptr);
    EXPECT_EQ(Working(L"Custom.Mine")->m_name, L"Mine");
    EXPECT_EQ(Entry(), L"Mine");
    EXPECT_TRUE(Rows().empty());

    // A toolbar from the defaults cannot be renamed, but its copy can: the copy takes the commands
    // along and gets an id of its own that begins with "Custom.".
    ChooseToolbar(L"Zeta");
    EXPECT_FALSE(Enabled(CDlgCustomizeToolbars::kRename)) << "a built-in toolbar";
    Answer(L"Zeta copy");
    editor->OnCopyToolbar();
    ASSERT_NE(Working(L"Custom.Zeta copy"), nullptr);
    EXPECT_EQ(Working(L"Custom.Zeta copy")->m_commands, (std::vector<std::wstring>{L"C"}));
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"C"}));
    EXPECT_TRUE(Enabled(CDlgCustomizeToolbars::kRename)) << "a custom toolbar";

    ChooseToolbar(L"Mine");
    // The toolbar's present name is refused as well, so renaming to the same text changes nothing.
    for (const wchar_t* refused : {L"Zeta", L"Mine", L""}) {
        Answer(refused);
        editor->OnRenameToolbar();
    }
    EXPECT_EQ(Working(L"Custom.Mine")->m_name, L"Mine");
    Answer(L"Ours");
    editor->OnRenameToolbar();
    EXPECT_EQ(Working(L"Custom.Mine")->m_name, L"Ours") << "the identifier stays";
    EXPECT_EQ(Entry(), L"Ours");
    // The freed name again: its id is still the renamed toolbar's.
    Answer(L"mine");
    editor->OnNewToolbar();
    // Names and ids are checked apart. "mine" is free as a name since the rename to Ours, but
    // Custom.Mine is still held by that toolbar, so the new id gets " (2)".
    ASSERT_NE(Working(L"Custom.mine (2)"), nullptr);
    EXPECT_EQ(Working(L"Custom.mine (2)")->m_name, L"mine");
    ChooseToolbar(L"mine");
    editor->OnDeleteToolbar();
    ChooseToolbar(L"Ours");
    EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"Standard", L"Alpha", L"Empty", L"Ours", L"Zeta", L"Zeta copy"}));

    ChooseToolbar(L"Standard");
    Prompter::ClearScript();
    editor->OnRenameToolbar(); // the unnamed entry cannot be renamed: no prompt
    EXPECT_EQ(Prompter::StepsLeft(), 0u);
    // Standard was at index 0, so the entry that moves up to 0, Alpha, is selected. Deleting "Zeta
    // copy" at index 4 leaves nothing there, and the selection falls back to the last entry, Zeta.
    editor->OnDeleteToolbar();
    EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"Alpha", L"Empty", L"Ours", L"Zeta", L"Zeta copy"}));
    EXPECT_EQ(Entry(), L"Alpha") << "the old index";
    ChooseToolbar(L"Zeta copy");
    editor->OnDeleteToolbar();
    EXPECT_EQ(Entry(), L"Zeta") << "the last entry";
}

// Opening this dialog already saves and rebuilds once, so Cancel shows two calls and OK four.
// Cancel runs first, against the 2 default commands; OK then stores the separator as the third.
TEST_F(ToolbarEditor, OpeningStoresAndRebuildsOnceAndOnlyOkStoresTheEdits)
{
    for (int button : {IDCANCEL, IDOK}) {
        gui->calls.clear();
        Prompter::ScriptSteps({PromptStep{0,
                                          [button](HWND window) {
                                              auto* d = dynamic_cast<CDlgCustomizeToolbars*>(
                                                  CWnd::FromHandlePermanent(window));
                                              ASSERT_NE(d, nullptr);
                                              d->OnInsertSeparator();
                                              ::SendMessageW(window, WM_COMMAND, WPARAM(button), 0);
                                          },
                                          L""}});
        gui->CustomizeToolbars();
        const auto& stored = gui->GetProfile()->FindMode(L"Main")->m_toolbars[0]->m_commands;
        EXPECT_EQ(stored.size(), button == IDOK ? 3u : 2u);
        const std::vector<std::wstring> opening{L"save", L"rebuild"};
        std::vector<std::wstring> expected = opening;
        // The second pair is copied from a separate vector, because a vector must not be given a
        // range of its own elements to insert.
        if (button == IDOK)
            expected.insert(expected.end(), opening.begin(), opening.end());
        EXPECT_EQ(gui->calls, expected) << button;
    }
}

// The toolbar page stores its reset immediately and turns Apply off, where the keyboard page waits
// until it is left or applied. Ordinary edits are stored on leaving, and a later Cancel does not
// undo them.
TEST_F(ToolbarEditor, ThePageStoresWhenLeftAndItsResetAtOnce)
{
    Run([&](CDlgCustomizeAll& outer) {
        Select(outer, 1);
        CDlgCustomizeToolbarsPage* page = nullptr;
        for (HWND child = ::GetWindow(outer.GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            if (auto* found = dynamic_cast<CDlgCustomizeToolbarsPage*>(CWnd::FromHandlePermanent(child)))
                page = found;
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(outer.GetDlgItem(customize::kApplyButton)->IsWindowEnabled());
        Answer(L"Mine");
        page->OnNewToolbar();
        EXPECT_TRUE(outer.GetDlgItem(customize::kApplyButton)->IsWindowEnabled());
        // Leaving stores Mine and coming back reactivates the page. The calls are cleared after
        // that, so the next check sees those of the reset alone.
        Select(outer, 2);
        Select(outer, 1);
        gui->calls.clear();
        page->OnReset();
        EXPECT_EQ(gui->calls, (std::vector<std::wstring>{L"save", L"rebuild"}));
        // Five toolbars from SetUp and Mine made six; the reset brings the profile back to the one
        // default.
        EXPECT_EQ(gui->GetProfile()->FindMode(L"Main")->m_toolbars.size(), 1u) << "the defaults";
        EXPECT_FALSE(outer.GetDlgItem(customize::kApplyButton)->IsWindowEnabled());
        Answer(L"Kept");
        page->OnNewToolbar();
        Select(outer, 2);
        Click(outer, IDCANCEL);
    });
    const auto& stored = gui->GetProfile()->FindMode(L"Main")->m_toolbars;
    // The default toolbar and Kept, which was made after the reset and stored when the page was
    // left.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.back()->m_id, L"Custom.Kept") << "left before Cancel";
}

// The command lists show a caption as words: no mnemonic mark, and the shortcut after its
// tab a few spaces off the name rather than a box drawn for the tab.
TEST_F(Customize, ACommandsListTextHasNoMnemonicMarkNorControlCharacter)
{
    // A single ampersand is dropped, a double one becomes one, a tab turns into four spaces and a
    // line break into one. A command without a caption is shown by its name.
    const struct {
        const wchar_t* caption;
        const wchar_t* shown;
    } rows[] = {
        {L"&New\tCtrl+N", L"New    Ctrl+N"},
        {L"Save && close", L"Save & close"},
        {L"Two\nlines", L"Two lines"},
        {L"", L"File.New"},
    };
    for (const auto& row : rows) {
        MCommandInfo command;
        command.name = L"File.New";
        command.caption = row.caption;
        EXPECT_EQ(CommandDisplayText(command), row.shown);
    }
}
