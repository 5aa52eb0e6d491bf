// The application's preferences dialog: the page tree by caption ids, its size, OK keeping
// the page's name even when the page refuses, values kept by Cancel, the reset of all
// pages, and the apply step that only acts on what changed while the dialog was open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/files/Registry.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Input.h"
#include "platform/win/shell/ShellNotify.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/GeneralChapters.h"
#include "ui/preferences/chapters/PreferenceChapters.h"
#include "ui/preferences/PreferencePageBase.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

namespace fs = std::filesystem;
using hvn::win::Prompter;

// What the test pages did, kept outside them (the dialog deletes its pages).
struct PageLog {
    // Each counter only grows, so a test either relies on the zeros of a fresh fixture or compares
    // with a count it took earlier.
    int activated = 0, reset = 0, stored = 0;
};

// A blank page that stores the text it holds into "Other/preferences_page_last_opened"'s
// neighbour "machine_properties_page_last_opened" when left, and refuses while `refuse`.
class StoringPage : public CPreferencesPageRPEmpty {
public:
    // The log is held by reference and the flag by pointer, so both must outlive the page. The
    // pointer lets a test switch refusal on and off while the dialog is open; a null one means the
    // page never refuses.
    StoringPage(PageLog& log, std::wstring value, bool* refuse) : m_log(log), m_value(std::move(value)), m_refuse(refuse)
    {
    }
    bool Activate() override
    {
        // Counted before the base call, so every request to activate shows up, whatever the base
        // class answers.
        ++m_log.activated;
        return CPreferencesPageRPEmpty::Activate();
    }
    void ResetToDefaults() override
    {
        ++m_log.reset;
        // The reset goes to the shared preference and leaves m_value alone, so a later store would
        // write the page's text again.
        CPreferencesRP::GetInstance()->GetGeneral()->other->machinePropertiesPageLastOpened->ResetToDefault();
    }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        // Only the saving direction refuses. Filling the controls still works while the flag is
        // set, so a refusing page can be shown.
        if (dx->m_bSaveAndValidate && m_refuse && *m_refuse)
            dx->Fail();
    }
    bool _UpdateValues() override
    {
        ++m_log.stored;
        // Both storing pages write this same element, so the text left in it tells which page
        // stored last.
        CPreferencesRP::GetInstance()->GetGeneral()->other->machinePropertiesPageLastOpened->SetValue(m_value);
        return true;
    }

private:
    PageLog& m_log;
    std::wstring m_value;
    bool* m_refuse;
};

class PreferencesDialog : public ::testing::Test {
protected:
    // m_test is built before this body runs, so the registry and shell folders are already the
    // temporary ones when the window is created. Notices and the prompt log outlive a single test
    // and are emptied here to make later counts start at zero.
    PreferencesDialog()
    {
        m_host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0);
        hvn::win::ClearShellNotices();
        Prompter::ClearLog();
    }
    ~PreferencesDialog() override
    {
        // A test may have ended the dialog through OnOK or OnCancel, so the window is destroyed
        // only if it still exists.
        if (m_dialog && m_dialog->GetSafeHwnd())
            m_dialog->DestroyWindow();
        // Deleted here and not left to the members' destruction: the page logs and the refusal
        // flag are declared after m_dialog and would go first, while the pages still refer to
        // them.
        m_dialog.reset();
        Prompter::ClearScript();
        m_host.DestroyWindow();
    }

    // Pages 36275 (Units) and 36251 (Visualisation) are storing pages; every other is blank.
    void Open(const wchar_t* start)
    {
        // Set before AddApplicationPages so that the pages added there come from this hook. It
        // captures the fixture; TestRoot empties the hooks when it goes, which is after the dialog
        // has been deleted.
        PreferencesHooks().makePage = [this](UINT caption) -> IPreferencesPage* {
            if (caption == 36275)
                return new StoringPage(m_units, L"from units", &m_refuseUnits);
            if (caption == 36251)
                return new StoringPage(m_visualisation, L"from visualisation", nullptr);
            return nullptr;
        };
        m_dialog = std::make_unique<CDlgPreferencesRP>(&m_host);
        m_dialog->AddApplicationPages();
        m_dialog->SetStartPage(start);
        ASSERT_TRUE(m_dialog->Create());
        m_dialog->ShowWindow(SW_SHOW);
    }
    HWND Tree() { return ::GetDlgItem(m_dialog->GetSafeHwnd(), CDlgPreferences::kTree); }
    HTREEITEM Next(HTREEITEM item, UINT code)
    {
        // The code is one of the TVGN_ values. For the root and the caret the item plays no part
        // and callers pass null.
        return reinterpret_cast<HTREEITEM>(::SendMessageW(Tree(), TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    std::wstring Label(HTREEITEM item)
    {
        // Room for 79 characters and the terminator; a longer label would come back cut. The
        // zeroed buffer gives an empty string if the control writes nothing.
        wchar_t text[80] = {};
        TVITEMW tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = text;
        tv.cchTextMax = 80;
        ::SendMessageW(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        return text;
    }
    // The tree as "caption(children...)" of the labels.
    std::wstring Shape(HTREEITEM first)
    {
        // Walks siblings in order and recurses into children, so a branch with two pages reads
        // "General(Units Snapping)". The blank goes in only between siblings, never before the
        // first.
        std::wstring out;
        for (HTREEITEM item = first; item; item = Next(item, TVGN_NEXT)) {
            if (!out.empty())
                out += L" ";
            out += Label(item);
            if (HTREEITEM child = Next(item, TVGN_CHILD))
                out += L"(" + Shape(child) + L")";
        }
        return out;
    }
    // Searches an item, then its children, then its next siblings, and returns the first match or
    // null. Starting from General therefore also finds Renderer, which lies under the later root
    // Visualisation.
    HTREEITEM Find(const std::wstring& label, HTREEITEM first)
    {
        for (HTREEITEM item = first; item; item = Next(item, TVGN_NEXT)) {
            if (Label(item) == label)
                return item;
            if (HTREEITEM found = Find(label, Next(item, TVGN_CHILD)))
                return found;
        }
        return nullptr;
    }
    // Sent as a message, so the page change has run its course when this returns. A label that is
    // not in the tree gives a null item, which clears the selection.
    void Select(const std::wstring& label)
    {
        ::SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET,
                       reinterpret_cast<LPARAM>(Find(label, Next(nullptr, TVGN_ROOT))));
    }
    std::wstring Selected() { return Label(Next(nullptr, TVGN_CARET)); }
    CPreferencesRPOther& Other() { return *m_root->GetGeneral()->other; }
    // The command is handled before SendMessage returns, including any question it asks, so the
    // answers must be scripted before the click.
    void Click(UINT id) { ::SendMessageW(m_dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    // Declared first because the two references below bind to its members, and destroyed last so
    // that the preference root outlives the dialog.
    preferencestest::TestRoot m_test{"corvan-prefdlg-"};
    testsupport::TempFolder& m_folder = m_test.folder;
    std::unique_ptr<CPreferencesRP>& m_root = m_test.root;
    CWnd m_host;
    std::unique_ptr<CDlgPreferencesRP> m_dialog;
    PageLog m_units, m_visualisation;
    bool m_refuseUnits = false;
};

TEST_F(PreferencesDialog, TheTreeFollowsTheCaptionsAndAnUnknownStartOpensTheFirstRoot)
{
    // The labels compared below are English texts from the language library, so without it the
    // comparison would say nothing about the tree.
    ASSERT_NE(m_test.english, nullptr);
    Open(L"no such page");
    EXPECT_EQ(Shape(Next(nullptr, TVGN_ROOT)),
              L"General(Units Snapping Measurement quality) Import(CAD converter) "
              L"Visualisation(Colours(Part colours Fixture colours Other colours Kyvern colours Tooling colours) "
              L"Measurements Renderer) "
              L"System(Folders(Working folders Tolerance profiles) File associations Connector machines Quenly)");
    EXPECT_EQ(Selected(), L"General");
    // The library opens it at 675 x 440; the dialog's minimum wins.
    CRect window;
    m_dialog->GetWindowRect(&window);
    EXPECT_EQ(window.Width(), 682);
    EXPECT_EQ(window.Height(), 480);
    // Zeroed first, so the minimum read below can only come from the handling of the message.
    MINMAXINFO info{};
    ::SendMessageW(m_dialog->GetSafeHwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 682);
    EXPECT_EQ(info.ptMinTrackSize.y, 480);
    // GetDlgItem looks at direct children only, so this also shows that the buttons belong to the
    // dialog and not to a page.
    for (UINT id : {UINT(CDlgPreferencesRP::kResetPage), UINT(CDlgPreferencesRP::kResetAll),
                    UINT(CDlgPreferencesRP::kHelp), UINT(IDOK), UINT(IDCANCEL)})
        EXPECT_NE(::GetDlgItem(m_dialog->GetSafeHwnd(), int(id)), nullptr) << id;
}

// Branches are pages without controls: a click on one opens it, and the pictures tell
// branches (closed, open) from pages.
TEST_F(PreferencesDialog, AClickOnABranchOpensItAndThePicturesTellBranchesFromPages)
{
    // Starting on a page of another branch leaves General closed, so the click below has something
    // to open.
    Open(L"Renderer");
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(::SendMessageW(Tree(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
    ASSERT_NE(images, nullptr);
    // As checked below, picture 0 is a closed branch, 1 an open one, and 2 and 3 are a page
    // unselected and selected.
    EXPECT_EQ(ImageList_GetImageCount(images), 4);
    auto image = [&](HTREEITEM item) {
        TVITEMW tv{};
        tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        tv.hItem = item;
        ::SendMessageW(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        return std::pair<int, int>(tv.iImage, tv.iSelectedImage);
    };
    auto open = [&](HTREEITEM item) {
        return (::SendMessageW(Tree(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    };
    const HTREEITEM general = Next(nullptr, TVGN_ROOT);
    ASSERT_EQ(Label(general), L"General");
    EXPECT_FALSE(open(general));
    // Both pictures of a branch are the same, so selecting it does not change its look; only
    // opening it moves the pair from 0, 0 to 1, 1.
    EXPECT_EQ(image(general), std::make_pair(0, 0));
    EXPECT_EQ(image(Find(L"Renderer", general)), std::make_pair(2, 3));

    // The message takes the item handle in the first bytes of the rectangle it then fills. TRUE
    // asks for the rectangle of the label alone, so its centre is a point on the text.
    RECT row{};
    *reinterpret_cast<HTREEITEM*>(&row) = general;
    ASSERT_TRUE(::SendMessageW(Tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row)));
    POINT at{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    ::ClientToScreen(Tree(), &at);
    // The click goes in as input at screen coordinates, hence the conversion above, and takes
    // effect only when the messages are pumped. Checking before that would still see General
    // closed.
    hvn::win::InjectClick(0, at.x, at.y);
    hvn::win::PumpMessages();
    EXPECT_EQ(Selected(), L"General");
    EXPECT_TRUE(open(general));
    EXPECT_EQ(image(general), std::make_pair(1, 1));
    HTREEITEM units = Next(general, TVGN_CHILD);
    EXPECT_EQ(Label(units), L"Units");
    EXPECT_EQ(Next(units, TVGN_NEXTVISIBLE), Find(L"Snapping", general)) << "its pages show below it";
    EXPECT_EQ(image(units), std::make_pair(2, 3));
}

TEST_F(PreferencesDialog, OkKeepsTheSelectedPagesNameEvenWhenThePageRefuses)
{
    Open(L"Units");
    EXPECT_EQ(Selected(), L"Units");
    m_refuseUnits = true;
    // The name is written although the page refuses, and the dialog can still be asked for its
    // last page.
    m_dialog->OnOK();
    EXPECT_EQ(m_dialog->GetLastPage(), CString(L"Units")) << "the refusing page keeps the dialog open";
    EXPECT_EQ(Other().preferencesPageLastOpened->GetValue(), L"Units");
    // Cleared before the selection moves, because leaving Units makes it store, and a refusal
    // would get in the way.
    m_refuseUnits = false;
    Select(L"Renderer");
    m_dialog->OnOK();
    EXPECT_EQ(Other().preferencesPageLastOpened->GetValue(), L"Renderer");
    // The two records differ in form: the preference keeps the bare label "Renderer", while a
    // dialog that ended on its page gives the whole path.
    EXPECT_EQ(m_dialog->GetLastPage(), CString(L"\\Visualisation\\Renderer")) << "ended on its page";
}

TEST_F(PreferencesDialog, CancelAfterTwoPagesKeepsWhatTheFirstStored)
{
    Open(L"Units");
    // Changing pages stores the page being left, so Units has stored once by now and Visualisation
    // has not stored at all.
    Select(L"Visualisation");
    EXPECT_EQ(m_units.stored, 1);
    m_dialog->OnCancel();
    // Had Cancel stored the current page, the same element would read "from visualisation".
    EXPECT_EQ(Other().machinePropertiesPageLastOpened->GetValue(), L"from units");
    EXPECT_EQ(m_visualisation.stored, 0);
}

TEST_F(PreferencesDialog, ResetAllResetsEveryPageActivatesOnlyShownOnesAndClosesToolDialogs)
{
    int closed = 0;
    Open(L"Visualisation");
    PreferencesHooks().closeToolDialogs = [&] { ++closed; };
    // A value other than the default, so that the reset is visible at the end.
    Other().machinePropertiesPageLastOpened->SetValue(L"changed");
    // Opening on this page may already have activated it, so the later count is taken relative to
    // this one.
    const int activated = m_visualisation.activated;
    Prompter::Script({IDNO});
    Click(CDlgPreferencesRP::kResetAll);
    // The sum covers both pages: answering No must reach neither.
    EXPECT_EQ(m_units.reset + m_visualisation.reset, 0) << "No leaves everything";
    Prompter::Script({IDYES});
    Click(CDlgPreferencesRP::kResetAll);
    EXPECT_EQ(m_units.reset, 1);
    EXPECT_EQ(m_visualisation.reset, 1);
    EXPECT_EQ(m_units.activated, 0) << "a page never shown is not activated";
    EXPECT_EQ(m_visualisation.activated, activated + 2) << "after its reset and once more at the end";
    EXPECT_EQ(closed, 1);
    // The empty text also shows that the pages did not store their own texts again after the
    // reset.
    EXPECT_EQ(Other().machinePropertiesPageLastOpened->GetValue(), L"");
    const auto log = Prompter::Log();
    // One question for each click, the first answered No and the second Yes.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].buttons, UINT(MB_YESNO));
    EXPECT_EQ(log[1].icon, UINT(MB_ICONQUESTION));
}

// The apply step's view of the program: what it asked for.
struct Applied {
    // Requests are noted as the extension followed by "+" for on or "-" for off. registryChanges
    // goes the other way: it is what the association hook reports back to the apply step.
    int renderer = 0;
    std::vector<std::wstring> associations;
    bool registryChanges = false;
};

// The hooks keep a reference to the record, so it must live as long as the apply step may run.
// Each case installs them anew and so replaces those bound to the previous record.
void InstallApplyHooks(Applied& applied, int32_t inUse, bool usable)
{
    PreferencesHooks().recreateRenderer = [&applied] { ++applied.renderer; };
    PreferencesHooks().rendererInUse = [inUse] { return inUse; };
    PreferencesHooks().rendererUsable = [usable](int32_t) { return usable; };
    PreferencesHooks().setAssociation = [&applied](const wchar_t* extension, bool on) {
        applied.associations.push_back(std::wstring(extension) + (on ? L"+" : L"-"));
        return applied.registryChanges;
    };
}

TEST_F(PreferencesDialog, ApplyActsOnlyOnWhatChangedSinceTheSnapshot)
{
    auto* renderer = dynamic_cast<CPreferencesRPVisualisationRenderer*>(m_root->FindChapterPath(L"Visualisation/Renderer"));
    ASSERT_NE(renderer, nullptr);
    const struct {
        const char* name;
        int32_t newType; // 0: unchanged
        int32_t inUse;
        bool usable, registryChanges;
        // The last three columns are expectations: renderer recreations, message boxes and shell
        // notices.
        int renderer;
        size_t messages, notices;
    } cases[] = {
        {"no change", 0, 2, true, false, 0, 0, 0},
        {"renderer changed", 2, 2, true, false, 1, 0, 0},
        {"unusable Direct3D 7", 7, 7, false, false, 1, 1, 0},
        {"associations written", 0, 2, true, true, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting type always differs from the new one: a new type of 2 starts from 5, and 7
        // starts from 2. Setting it after the snapshot is therefore a real change, while 0 leaves
        // the value as the snapshot saw it.
        renderer->type->SetValue(c.newType == 2 ? 5 : 2);
        m_root->TakeMonitorSnapshot();
        if (c.newType)
            renderer->type->SetValue(c.newType);
        Applied applied;
        applied.registryChanges = c.registryChanges;
        InstallApplyHooks(applied, c.inUse, c.usable);
        Prompter::ClearLog();
        hvn::win::ClearShellNotices();
        ApplyPreferencesToApplication();
        EXPECT_EQ(applied.renderer, c.renderer);
        EXPECT_EQ(Prompter::Log().size(), c.messages);
        if (c.newType)
            EXPECT_EQ(renderer->type->GetValue(), c.newType) << "the chosen id stays";
        // The associations are requested in every case, even with nothing changed. What decides
        // about the notice is whether the hook reports a registry change.
        EXPECT_EQ(applied.associations, (std::vector<std::wstring>{L".stl-", L".cvx-", L".HvnAMX-"}));
        const auto notices = hvn::win::ShellNotices();
        // Fatal on a mismatch, since the first notice is read below.
        ASSERT_EQ(notices.size(), c.notices);
        if (c.notices) {
            EXPECT_EQ(notices[0].eventId, LONG(SHCNE_ASSOCCHANGED));
            EXPECT_EQ(notices[0].flags, UINT(SHCNF_IDLIST));
        }
    }
}

} // namespace

namespace {

TEST_F(PreferencesDialog, TheModalRunOpensOnTheGivenPageAndRedrawsAfterOkOnly)
{
    int redraws = 0;
    // Counted over both runs, so the single redraw expected at the end means that one of the two
    // buttons causes none.
    PreferencesHooks().redrawAllViews = [&] { ++redraws; };
    for (const UINT button : {UINT(IDCANCEL), UINT(IDOK)}) {
        SCOPED_TRACE(button);
        std::wstring opened;
        hvn::win::PromptStep step;
        // Runs inside ShowPreferencesDialog while the dialog is up. It must click a button, as
        // that is what ends the modal run and lets the call return.
        step.action = [&](HWND dialog) {
            // The fixture's tree helpers work on m_dialog, which is empty here because the
            // function under test makes its own dialog; the tree is reached through the handle
            // passed in.
            HWND tree = ::GetDlgItem(dialog, CDlgPreferences::kTree);
            wchar_t text[80] = {};
            TVITEMW tv{};
            tv.mask = TVIF_TEXT;
            tv.hItem = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
            tv.pszText = text;
            tv.cchTextMax = 80;
            ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
            opened = text;
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        };
        Prompter::ScriptSteps({step});
        // The result is the id of the button that ended the dialog.
        EXPECT_EQ(ShowPreferencesDialog(L"Snapping"), INT_PTR(button));
        EXPECT_EQ(opened, L"Snapping");
    }
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(Other().preferencesPageLastOpened->GetValue(), L"Snapping");
}

} // namespace
