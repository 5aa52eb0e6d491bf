// The wizard framework on pages whose steps are plain recorded operations: what Next, Back,
// Skip, Cancel and Finish leave in the undo history, the buttons, and the refresh by
// completed operations.
#include <gtest/gtest.h>

#include <string>

#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/OperationTemplates.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/parttools/SimpleWizard.h"
#include "ToolDialogsTestSupport.h"

namespace {

// Does no work and reports success, so running it leaves a history entry and nothing else. The
// tests can then count undo and redo entries without a model change getting in the way.
class FakeStep : public CorvanCore::OperationUndoFile<int32_t> {
public:
    FakeStep() : OperationUndoFile(3000) {}
    bool _DoOperation() override { return true; }
};

// A page steered through public fields that a test changes while the wizard is open. canExecute
// decides whether Next is enabled, willRun whether the step runs, and mask which completed
// operations refresh the page.
class FakePageImpl : public SimpleWizardPageBaseImpl {
public:
    explicit FakePageImpl(CWnd* parent) : SimpleWizardPageBaseImpl(1413, parent) {}
    void GetPageTitle(std::wstring& title) override { title = L"page " + std::to_wstring(number); }
    CWnd* GetFirstPageControl() override { return nullptr; }
    bool CanExecutePage() override { return canExecute; }
    uint32_t GetPageRefreshMask() override { return mask; }
    // The text becomes the step's line in GetDescriptions once the step has run. Returning false
    // stops the step: the page stays, and neither the history nor the descriptions change.
    bool PrepareStep(FakeStep&, std::wstring& text)
    {
        text = L"step " + std::to_wstring(number);
        return willRun;
    }
    void ActivatePage() override { ++activations; }

    int number = 0, activations = 0;
    bool canExecute = true, willRun = true;
    uint32_t mask = 0;
};

using FakePage = ISimpleWizardPageAdapterT<FakePageImpl, 1413, FakeStep, 0>;
using FakeSkippablePage = ISimpleWizardPageAdapterT<FakePageImpl, 1413, FakeStep, 1>;

// Builds one page per element of the vector it is given, skippable where the element is true, so
// {false, true, false} gives three pages with Skip offered on the second.
class FakeWizardImpl : public SimpleWizardBaseImpl {
public:
    FakeWizardImpl(uint32_t mask, std::vector<bool> skippable) : SimpleWizardBaseImpl(mask), m_skippable(skippable) {}
    void CreatePages() override
    {
        for (size_t i = 0; i < m_skippable.size(); ++i) {
            std::unique_ptr<ISimpleWizardPage> page;
            if (m_skippable[i])
                page = std::make_unique<FakeSkippablePage>();
            else
                page = std::make_unique<FakePage>();
            // A failed ASSERT returns from CreatePages alone, not from the test, so the wizard
            // would go on with the pages added so far.
            ASSERT_TRUE(page->Create(this));
            // Numbers start at one while indexes start at zero: index 0 is titled "page 1" and
            // runs "step 1".
            dynamic_cast<FakePageImpl&>(*page->GetWindow()).number = int(i + 1);
            AddPage(std::move(page));
        }
    }
    // Takes the zero-based index. The cast to a reference throws std::bad_cast if the window is of
    // another type, so a wrong page cannot be used silently.
    FakePageImpl& Page(size_t i) { return dynamic_cast<FakePageImpl&>(*GetPages()[i]->GetWindow()); }
    // Tells the fixture that the wizard object is gone. The pointer is written without a check, so
    // it has to be set before the wizard can be destroyed.
    ~FakeWizardImpl() override { *alive = false; }
    bool* alive = nullptr;

private:
    std::vector<bool> m_skippable;
};

using FakeWizard = ISimpleWizardAdapterT<FakeWizardImpl, 1397>;

// Holds the application objects the wizard works on and a plain pointer to the wizard, which
// deletes itself when it closes. After Finish or Cancel that pointer dangles, and the alive flag
// is what tells whether it may still be used.
class Wizard : public ::testing::Test {
protected:
    Wizard() { hvn::win::Prompter::ClearLog(); }
    ~Wizard() override
    {
        // Runs before the members are destroyed, so a wizard left open by a test closes while the
        // operation manager and the main window still exist.
        if (alive)
            wizard->DestroyWindow();
    }

    FakeWizard& Open(std::vector<bool> skippable, uint32_t mask = SimpleWizardBaseImpl::kAllButtons)
    {
        wizard = new FakeWizard(mask, skippable);
        // Set ahead of Create, because the destructor writes through this pointer whenever the
        // wizard goes away.
        wizard->alive = &alive;
        alive = true;
        EXPECT_TRUE(wizard->Create());
        return *wizard;
    }
    // SendMessage returns after the button's handler has run, so the result can be checked on the
    // next line. Finish and Cancel delete the wizard during this call; pressing anything
    // afterwards would use a dead pointer.
    void Press(UINT id) { wizard->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    std::wstring Text(UINT id)
    {
        CString text;
        wizard->GetDlgItemText(int(id), text);
        return text.GetString();
    }
    std::wstring Title()
    {
        CString text;
        wizard->GetWindowText(text);
        return text.GetString();
    }
    size_t Undos() const { return operations.GetUndoList().size(); }
    size_t Redos() const { return operations.GetRedoList().size(); }

    CWinApp app{L"SimpleWizard"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    tooldialogstest::MainWindow main{app};
    FakeWizard* wizard = nullptr;
    bool alive = false;
};

TEST_F(Wizard, NextBackAndFinishKeepOneMarkerPerStepAndJoinIntoOneUndo)
{
    FakeWizard& w = Open({false, true, false});
    const size_t before = Undos();
    ASSERT_EQ(Undos(), before);
    EXPECT_FALSE(w.IsButtonEnabled(SimpleWizardBaseImpl::kBack));
    EXPECT_FALSE(w.IsButtonEnabled(SimpleWizardBaseImpl::kSkip));
    // Control 4032 is Next and takes the text Finish on the last page; 6415 is Back and 6416 is
    // Skip.
    EXPECT_EQ(Text(4032), L"Next >");
    EXPECT_EQ(Title(), L"page 1");
    EXPECT_EQ(w.GetUndoMarkers().size(), 1u) << "the start action";

    Press(4032);
    EXPECT_EQ(Title(), L"page 2");
    EXPECT_TRUE(w.IsButtonEnabled(SimpleWizardBaseImpl::kBack));
    EXPECT_TRUE(w.IsButtonEnabled(SimpleWizardBaseImpl::kSkip));
    EXPECT_EQ(w.GetDescriptions(), std::vector<std::wstring>{L"step 1"});
    // Counts the start action and step 1; the later comparisons are relative to this figure.
    const size_t afterFirst = Undos();

    Press(6415);
    EXPECT_EQ(Title(), L"page 1");
    EXPECT_EQ(Undos(), afterFirst - 1) << "Back undoes the step";
    EXPECT_EQ(Redos(), 1u) << "kept for redo";
    EXPECT_TRUE(w.GetDescriptions().empty());
    EXPECT_FALSE(w.GetPages()[0]->IsExecuted());

    Press(4032);
    EXPECT_EQ(Undos(), afterFirst) << "executed anew";
    // Page 2 is left without running its step, so there is no entry for Back to undo when it
    // returns there.
    Press(6416);
    EXPECT_EQ(Title(), L"page 3");
    EXPECT_EQ(Undos(), afterFirst) << "Skip runs nothing";
    EXPECT_EQ(Text(4032), L"Finish");
    Press(6415);
    EXPECT_EQ(Title(), L"page 2");
    EXPECT_EQ(Undos(), afterFirst) << "Back onto a skipped page undoes nothing";
    Press(6416);
    Press(4032);
    EXPECT_FALSE(alive) << "Finish closes the wizard";

    // The undo list still holds three separate entries: the start action, step 1 and step 3. Page
    // 2 was skipped and added none. One Undo must take all three, which is why the count drops by
    // 3 and not by 1.
    const size_t finished = Undos();
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(Undos(), finished - 3) << "both steps and the start action in one undo";
}

TEST_F(Wizard, CancelLeavesTheHistoryAsBefore)
{
    // Taken before the wizard opens, since opening already records the start action.
    const size_t before = Undos(), redosBefore = Redos();
    FakeWizard& w = Open({false, false, false, false});
    // With four pages, three presses reach the last page without finishing, so Cancel has three
    // steps and the start action to take back.
    Press(4032);
    Press(4032);
    Press(4032);
    EXPECT_EQ(w.GetDescriptions().size(), 3u);
    Press(IDCANCEL);
    EXPECT_FALSE(alive);
    EXPECT_EQ(Undos(), before);
    // Back leaves an undone step in the redo list; Cancel must not, or the user could redo parts
    // of an abandoned wizard.
    EXPECT_EQ(Redos(), redosBefore) << "no redo of the wizard's start action";
}

TEST_F(Wizard, AStepThatDoesNotRunKeepsThePageAndASinglePageFinishesAtOnce)
{
    FakeWizard& w = Open({false});
    EXPECT_EQ(Text(4032), L"Finish");
    EXPECT_FALSE(w.IsButtonEnabled(SimpleWizardBaseImpl::kBack));
    const size_t started = Undos();
    w.Page(0).willRun = false;
    // PrepareStep returns false here, so the press must neither close the wizard nor add an entry,
    // although this single page is also the last.
    Press(4032);
    // Fatal on purpose: if the wizard had closed, the reference w used below would be dangling.
    ASSERT_TRUE(alive);
    EXPECT_EQ(Undos(), started);
    EXPECT_TRUE(w.GetDescriptions().empty());
    w.Page(0).willRun = true;
    Press(4032);
    EXPECT_FALSE(alive);
}

TEST_F(Wizard, CompletedOperationsRefreshOnlyPagesWhoseMaskTheyMeet)
{
    FakeWizard& w = Open({false, false});
    CorvanCore::Database::NotificationProxy* proxy = application.GetDatabase()->GetNotificationProxy();
    // A refresh needs a bit common to both values: 0x3C and 0x40 share none, 0x3C and 0x04 share
    // 0x04. The last case shares 0x800 and still expects no refresh, so that bit does not count.
    struct Case {
        uint32_t mask, changes;
        bool refreshed;
    } cases[] = {{0, 0xFFFFFFFF, false}, {0x3C, 0x40, false}, {0x3C, 0x04, true}, {0x800, 0x800, false}};
    for (const Case& c : cases) {
        w.Page(0).mask = c.mask;
        // Makes the page's answer the opposite of what the button shows, without telling the
        // wizard. The button can then change only if the notification makes the wizard ask again.
        w.Page(0).canExecute = !w.IsButtonEnabled(SimpleWizardBaseImpl::kNext);
        CorvanCore::Notifications::OperationCompleted completed(c.changes);
        proxy->Notify(&completed);
        // After a refresh the button equals canExecute; without one it still differs. With the
        // button on and canExecute false, no refresh leaves it on, and a refresh turns it off.
        EXPECT_EQ(w.IsButtonEnabled(SimpleWizardBaseImpl::kNext), w.Page(0).canExecute == c.refreshed)
            << std::hex << c.mask << " " << c.changes;
        // Brings the page back in line with the button before the next case.
        w.Page(0).canExecute = w.IsButtonEnabled(SimpleWizardBaseImpl::kNext);
    }
}

TEST_F(Wizard, ButtonsLeftOutOfTheMaskAreNotLaidOut)
{
    // The mask has one bit per button, at the position given by the button's enumerator. Skip and
    // Help are left out here.
    const uint32_t mask = (1u << SimpleWizardBaseImpl::kBack) | (1u << SimpleWizardBaseImpl::kNext) |
                          (1u << SimpleWizardBaseImpl::kCancel);
    FakeWizard& w = Open({false, false}, mask);
    CRect client, cancel, skip, next;
    w.GetClientRect(&client);
    w.GetDlgItem(IDCANCEL)->GetWindowRect(&cancel);
    w.GetDlgItem(4032)->GetWindowRect(&next);
    w.GetDlgItem(6416)->GetWindowRect(&skip);
    // GetWindowRect gives screen coordinates; they are converted so they can be compared with the
    // client rectangle.
    w.ScreenToClient(&cancel);
    w.ScreenToClient(&next);
    w.ScreenToClient(&skip);
    // The spacing is a tenth of the button width in whole pixels, so a width of 75 would give 7.
    const int gap = cancel.Width() / 10;
    EXPECT_EQ(cancel.right, client.right - gap) << "Cancel is the rightmost without Help";
    EXPECT_EQ(next.right, cancel.left - gap) << "Next beside it without Skip";
    EXPECT_EQ(Text(6416), L"Skip") << "left as the template has it";
    // Skip's control still exists, but it must not have been moved to the place left of Next.
    EXPECT_NE(skip.right, next.left - gap);
}

TEST_F(Wizard, AHistoryClearedWhileRunningStopsTheRollBack)
{
    FakeWizard& w = Open({false, false, false});
    Press(4032);
    // Drops the entries of the start action and step 1 while the wizard still has its markers for
    // them.
    operations.ClearUndoHistory();
    Press(4032);
    EXPECT_EQ(Undos(), 1u);
    Press(6415);
    EXPECT_EQ(Undos(), 0u) << "the step's own entry";
    // Step 1 has no entry left, so this Back changes the page and undoes nothing. The one redo
    // entry is step 2's, from the Back before.
    Press(6415);
    EXPECT_EQ(Title(), L"page 1");
    EXPECT_EQ(Redos(), 1u) << "the first step's entry is gone: nothing else is undone";
    Press(IDCANCEL);
    EXPECT_FALSE(alive);
    EXPECT_EQ(Undos(), 0u);
    (void)w;
}

} // namespace
