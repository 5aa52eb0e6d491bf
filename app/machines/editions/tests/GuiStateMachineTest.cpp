// The simplified front end's states: switching, returning, what each state does to the
// selection and its dialog in each edition, and what a start keeps or replaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "machines/editions/states/GuiStateMachine.h"

using namespace Corvan::Editions;

namespace {

struct FakeHost;

// Records its window's life in the host's log; counts as deleted in the host's tally.
class FakeDialog final : public IStateDialog {
public:
    // The host reference must stay valid for the dialog's whole life, since both DestroyWindow and
    // the destructor go through it.
    FakeDialog(FakeHost& host, StateId state, bool selfDeleting)
        : host_(host), state_(state), selfDeleting_(selfDeleting) {}
    // Defined below FakeHost, because the body needs that type to be complete.
    ~FakeDialog() override;
    bool HasWindow() const override { return window_; }
    void CreateWindowModeless() override;
    void ShowWindow() override;
    void HideWindow() override;
    void DestroyWindow() override;
    bool DeletesItselfWithWindow() const override { return selfDeleting_; }
    bool visible = false;

private:
    FakeHost& host_;
    StateId state_;
    bool selfDeleting_;
    bool window_ = false;
};

// The arrays are indexed by the numeric StateId: 0 is Main, 1 Tools, 2 PreparePlatform. Tests that
// loop assign a new FakeHost{} to start afresh, and they reset the machine before that, so the
// dialogs it still deletes count in the old tally and not in the new one.
struct FakeHost final : IFrontEndHost {
    EditionFacts facts;
    std::vector<bool> visible;
    std::vector<bool> selected;
    std::vector<std::string> log;
    int made[kStateCount] = {};
    int deleted[kStateCount] = {};
    int dataSets = 1;
    bool activeHasMachine = true;
    bool preparePlatform = false;
    std::wstring startFolder, startFile;
    // Not owning. An entry dangles once its dialog is deleted, so read it only while the state
    // still holds the dialog.
    FakeDialog* lastDialog[kStateCount] = {};
    GuiStateMachine* machine = nullptr;

    void Log(std::string s) { log.push_back(std::move(s)); }
    bool Logged(const std::string& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }

    const EditionFacts& Facts() const override { return facts; }
    std::unique_ptr<IStateDialog> MakeDialog(StateId state) override
    {
        const int n = static_cast<int>(state);
        ++made[n];
        // Only the main dialog reports that it does not delete itself, so it can outlive its
        // window and be hidden and shown again; the other states' dialogs go with their window.
        auto d = std::make_unique<FakeDialog>(*this, state, state != StateId::Main);
        lastDialog[n] = d.get();
        return d;
    }
    std::size_t PartCount() const override { return visible.size(); }
    bool PartVisible(std::size_t i) const override { return visible[i]; }
    // Selecting a hidden part also shows it, while deselecting leaves its visibility alone. The
    // selection test relies on this to tell whether the hidden part was really selected through
    // the host.
    void SetPartSelected(std::size_t i, bool on) override
    {
        selected[i] = on;
        if (on)
            visible[i] = true;
    }
    void SuspendPartNotifications() override { Log("suspend"); }
    void ResumePartNotifications() override { Log("resume"); }
    void RefreshViewOverlays() override { Log("overlays"); }
    void PopAllMouseModes() override { Log("pop modes"); }
    void SetPreparePlatformFlag(bool on) override { preparePlatform = on; }
    void ClearUndoHistory() override { Log("clear undo"); }
    void SetProjectObfuscationKey(std::uint32_t) override { Log("key"); }
    void BringMeshesIntoMemory() override { Log("meshes"); }
    // Pair 0 with true, false and 35992 is logged as "display 0 on off 35992", the form the Start
    // test compares against.
    void SetDisplayModePair(int pair, bool a, bool b, unsigned status) override
    {
        Log("display " + std::to_string(pair) + (a ? " on" : " off") + (b ? " on " : " off ")
            + std::to_string(status));
    }
    void SendFrameCommand(const wchar_t* name) override
    {
        // Narrows the name one character at a time, which keeps plain ASCII command names intact.
        Log("command " + std::string(name, name + std::wstring(name).size()));
    }
    bool ActiveDataSetHasMachine() const override { return activeHasMachine; }
    void RemoveAllDataSets() override { dataSets = 0; Log("remove data sets"); }
    // The new data set counts as having a machine, whatever activeHasMachine said before.
    void CreateStartDataSet(const std::wstring& folder, const std::wstring& file) override
    {
        ++dataSets;
        activeHasMachine = true;
        startFolder = folder;
        startFile = file;
        Log("start data set");
    }
    void RebuildViewTabs() override { Log("tabs"); }
    std::wstring CommonProgramFilesFolder() const override { return L"C:\\Program Files\\Common Files\\"; }
    std::wstring MachineFileExtension() const override { return L".fmd"; }

    // Keeps both vectors the same length: PartCount comes from visible, and SetPartSelected
    // indexes both with the same number.
    void SetParts(std::vector<bool> vis, bool allSelected)
    {
        visible = std::move(vis);
        selected.assign(visible.size(), allSelected);
    }
};

// A self-deleting dialog has already reported itself in DestroyWindow, so the machine hears of the
// same pointer a second time here and has to take that without harm.
FakeDialog::~FakeDialog()
{
    ++host_.deleted[static_cast<int>(state_)];
    if (host_.machine)
        host_.machine->DialogDeleted(this);
}
void FakeDialog::CreateWindowModeless() { window_ = true; }
void FakeDialog::ShowWindow() { visible = true; }
void FakeDialog::HideWindow() { visible = false; }
// As a container does: when its window goes it tells the machine, returns from its state
// and deletes itself.
void FakeDialog::DestroyWindow()
{
    // Cleared before the machine is called back, so HasWindow already answers false during the
    // return.
    window_ = false;
    visible = false;
    // The main dialog loses only its window; the object stays with its owner.
    if (!selfDeleting_)
        return;
    if (host_.machine) {
        host_.machine->DialogDeleted(this);
        host_.machine->ReturnFromState();
    }
    // Has to come last, as no member may be touched afterwards. MakeDialog handed the object out
    // in a unique_ptr, so whoever holds it must have let go by now, or it would be deleted twice.
    delete this;
}

EditionFacts Facts(Edition e, bool jewellery = false)
{
    EditionFacts f;
    f.edition = e;
    f.jewelleryLine = jewellery;
    // Gives the start machine's file its name: with the host's extension, the expected start file
    // ends in this name plus ".fmd".
    f.defaultPlatformName = L"MiniCorvan";
    return f;
}

class GuiStateMachineTest : public ::testing::Test {
protected:
    // The facts are in the host before the machine is built, so its constructor and Start see the
    // same edition.
    void StartWith(EditionFacts facts)
    {
        host.facts = std::move(facts);
        Make();
        machine->Start();
    }
    void Make()
    {
        // The old machine goes while host.machine still points to it, so the dialogs it deletes
        // report to their own machine and not to its successor.
        machine.reset();
        machine = std::make_unique<GuiStateMachine>(host);
        host.machine = machine.get();
    }
    // Needs a started machine, since Current() is dereferenced without a check.
    StateId CurrentId() const { return machine->Current()->GetId(); }

    // Declared before the machine, hence destroyed after it: dialogs deleted with the machine
    // still write to the host.
    FakeHost host;
    std::unique_ptr<GuiStateMachine> machine;
};

} // namespace

TEST_F(GuiStateMachineTest, StartShowsTheMainStateWithItsDialog)
{
    StartWith(Facts(Edition::Light));
    ASSERT_NE(machine->Current(), nullptr);
    EXPECT_EQ(CurrentId(), StateId::Main);
    EXPECT_EQ(machine->Previous(), nullptr);
    ASSERT_NE(host.lastDialog[0], nullptr);
    EXPECT_TRUE(host.lastDialog[0]->HasWindow());
    EXPECT_TRUE(host.lastDialog[0]->visible);
    // Holds only if the StateId values run from 0 to kStateCount - 1 without a gap and each slot
    // has the state of its own number.
    for (int n = 0; n < kStateCount; ++n)
        EXPECT_EQ(machine->State(static_cast<StateId>(n))->GetId(), static_cast<StateId>(n));
}

TEST_F(GuiStateMachineTest, SwitchingToTheCurrentStateDoesNothing)
{
    StartWith(Facts(Edition::Light));
    // Passing through Tools gives Previous() a value other than main, so a repeated switch that
    // overwrote it would be noticed.
    machine->SetState(StateId::Tools);
    machine->SetState(StateId::PreparePlatform);
    host.log.clear();
    GuiState* previous = machine->Previous();
    const int madeBefore = host.made[2];
    machine->SetState(StateId::PreparePlatform);
    EXPECT_EQ(machine->Previous(), previous);
    EXPECT_EQ(host.made[2], madeBefore);
    // The flag is set on entering this state and cleared on leaving it, so it still being on shows
    // that the state was not left.
    EXPECT_TRUE(host.preparePlatform) << "no Leave";
    EXPECT_TRUE(host.log.empty());
}

TEST_F(GuiStateMachineTest, ReturnGoesToThePreviousStateOrMain)
{
    StartWith(Facts(Edition::Light));
    machine->SetState(StateId::Tools);
    EXPECT_EQ(machine->Previous(), machine->State(StateId::Main));
    machine->SetState(StateId::FixWizard);
    EXPECT_EQ(machine->Previous(), machine->State(StateId::Tools));
    machine->ReturnFromState();
    EXPECT_EQ(CurrentId(), StateId::Tools);
    // The state closed is not one to come back to: closing the tools goes to main, not to
    // and fro between the two.
    EXPECT_EQ(machine->Previous(), nullptr);
    // From Tools to PreparePlatform makes Tools the previous state again. The first return goes to
    // Tools and clears the previous state, so the second has nothing to go back to and falls to
    // main.
    machine->SetState(StateId::PreparePlatform);
    machine->ReturnFromState();
    machine->ReturnFromState();
    EXPECT_EQ(CurrentId(), StateId::Main);

    // Switching to main clears the previous state: a later return stays at main.
    machine->SetState(StateId::Main);
    EXPECT_EQ(machine->Previous(), nullptr);
    host.log.clear();
    machine->ReturnFromState();
    EXPECT_EQ(CurrentId(), StateId::Main);
    EXPECT_TRUE(host.log.empty()) << "main was already current";
}

TEST_F(GuiStateMachineTest, LeavingHidesTheDialogOrInKyvernDestroysIt)
{
    // mainKept says whether leaving main only hides its dialog (true) or destroys it (false).
    struct Case { Edition edition; bool mainKept; };
    for (const Case c : {Case{Edition::Light, true}, Case{Edition::Meridex, true}, Case{Edition::Kyvern, false}}) {
        SCOPED_TRACE(static_cast<int>(c.edition));
        machine.reset();
        host = FakeHost{};
        StartWith(Facts(c.edition));
        machine->SetState(StateId::Tools);
        EXPECT_EQ(host.deleted[0], c.mainKept ? 0 : 1);
        EXPECT_EQ(machine->State(StateId::Main)->Dialog() != nullptr, c.mainKept);
        if (c.mainKept)
            EXPECT_FALSE(host.lastDialog[0]->visible);
        machine->SetState(StateId::Main);
        // Where the dialog is not kept, Start makes the first, leaving for Tools deletes it, and
        // coming back makes the second. Where it is kept, the first is shown again and the count
        // stays at 1.
        EXPECT_EQ(host.made[0], c.mainKept ? 1 : 2);
        // Destroyed here and not at the end of the fixture, so that the last deletion is already
        // in the tally when it is compared.
        machine.reset();
        EXPECT_EQ(host.deleted[0], host.made[0]) << "every main dialog deleted once";
    }
}

TEST_F(GuiStateMachineTest, SelfDeletingDialogsAreForgottenOnLeaveAndMadeAgain)
{
    StartWith(Facts(Edition::Light));
    machine->SetState(StateId::PreparePlatform);
    EXPECT_TRUE(host.preparePlatform);
    FakeDialog* dialog = host.lastDialog[2];
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->visible);
    // The user closes it: the window goes, takes the dialog with it and returns.
    host.log.clear();
    // The pointer dangles after this call, because the dialog deletes itself; the checks below
    // read the host's tally instead.
    dialog->DestroyWindow();
    EXPECT_EQ(CurrentId(), StateId::Main);
    EXPECT_FALSE(host.preparePlatform);
    EXPECT_TRUE(host.Logged("clear undo"));
    EXPECT_EQ(host.deleted[2], 1);
    machine->SetState(StateId::PreparePlatform);
    EXPECT_EQ(host.made[2], 2);
    // A command switching away while the dialog is open closes it rather than orphaning
    // it; the closing dialog's return does not disturb the switch.
    machine->SetState(StateId::Tools);
    EXPECT_EQ(CurrentId(), StateId::Tools);
    // The closing dialog calls ReturnFromState in the middle of this switch. Were that obeyed, the
    // machine would go back to an earlier state and Previous() would no longer be the state just
    // left.
    EXPECT_EQ(machine->Previous(), machine->State(StateId::PreparePlatform));
    EXPECT_EQ(host.deleted[2], 2);
    EXPECT_EQ(machine->State(StateId::PreparePlatform)->Dialog(), nullptr);
    machine->SetState(StateId::PreparePlatform);
    // Index 1 is Tools: its dialog deletes itself too, and was closed by the switch back.
    EXPECT_EQ(host.deleted[1], 1);
    // Destroying the machine leaves the state and deletes its open dialog once.
    machine.reset();
    // The three deletions are the user's close, the switch to Tools and the machine's own end.
    EXPECT_EQ(host.deleted[2], 3);
    EXPECT_FALSE(host.preparePlatform);
}

TEST_F(GuiStateMachineTest, JewelleryKeepsTheUndoHistoryWhenLeavingPreparePlatform)
{
    StartWith(Facts(Edition::Other, true));
    machine->SetState(StateId::PreparePlatform);
    // Emptied after entering, so the check below sees only what leaving the state logs.
    host.log.clear();
    machine->SetState(StateId::Main);
    EXPECT_FALSE(host.Logged("clear undo"));
}

TEST_F(GuiStateMachineTest, EnteringStatesSetsTheSelectionByEdition)
{
    // Parts: visible, hidden, visible.
    struct Case {
        EditionFacts facts;
        StateId state;
        std::vector<bool> selectedAfter;
        // The expected visibility of the middle part, which starts hidden.
        bool hiddenShown;
    };
    const std::vector<Case> cases = {
        {Facts(Edition::Other, true), StateId::Main, {true, false, true}, false},
        {Facts(Edition::Other, true), StateId::Tools, {false, false, false}, false},
        {Facts(Edition::Other, true), StateId::PreparePlatform, {false, false, false}, false},
        {Facts(Edition::Other, true), StateId::FixWizard, {false, false, false}, false},
        {Facts(Edition::Other, true), StateId::RefineAndSmooth, {false, false, false}, false},
        {Facts(Edition::Other, true), StateId::TriangleReduction, {false, false, false}, false},
        {Facts(Edition::Light), StateId::Main, {true, true, true}, true},
        {Facts(Edition::Meridex), StateId::Main, {true, true, true}, true},
        // Kyvern leaves the selection alone; other editions' tool states too.
        {Facts(Edition::Kyvern), StateId::Main, {false, true, false}, false},
        {Facts(Edition::Light), StateId::Tools, {false, true, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        machine.reset();
        host = FakeHost{};
        host.facts = c.facts;
        Make();
        machine->Start();
        // Start already ends in main, and switching to the current state does nothing, so main has
        // to be left first for its entry to run.
        if (c.state == StateId::Main)
            machine->SetState(StateId::RefineAndSmooth);
        // Set up after the start and the detour, so their own selection changes cannot touch it.
        // Only the hidden part starts selected, which gives each outcome its own result: selecting
        // the visible parts yields {1,0,1}, selecting none {0,0,0}, selecting all {1,1,1}, and
        // leaving the selection alone {0,1,0}.
        host.SetParts({true, false, true}, false);
        // Written straight to the vector, because SetPartSelected would also make the part
        // visible.
        host.selected[1] = true;
        host.log.clear();
        machine->SetState(c.state);
        EXPECT_EQ(host.selected, c.selectedAfter);
        EXPECT_EQ(host.visible[1], c.hiddenShown);
        // Edition and state decide whether the selection is touched at all. When notifications
        // were suspended they must be resumed, with the overlays refreshed as the very last step.
        if (host.Logged("suspend")) {
            EXPECT_EQ(host.log.back(), "overlays");
            EXPECT_TRUE(host.Logged("resume"));
        }
    }
}

TEST_F(GuiStateMachineTest, FrameToolStatesPopTheMouseModesOnLeave)
{
    for (StateId s : {StateId::FixWizard, StateId::RefineAndSmooth, StateId::TriangleReduction}) {
        machine.reset();
        host = FakeHost{};
        StartWith(Facts(Edition::Light));
        machine->SetState(s);
        // Dropped so that a "pop modes" logged while starting or entering cannot satisfy the
        // check.
        host.log.clear();
        machine->ReturnFromState();
        EXPECT_EQ(CurrentId(), StateId::Main);
        EXPECT_TRUE(host.Logged("pop modes"));
    }
}

TEST_F(GuiStateMachineTest, AFrameToolsCloseReturnsOnlyFromItsOwnState)
{
    StartWith(Facts(Edition::Light));
    // A tool that shows stays in its state until its window closes, then goes back.
    machine->SetState(StateId::Tools);
    // The callback tries to show the tool and its result decides: true stays in the state, false
    // returns from it at once.
    machine->EnterFrameToolState(StateId::RefineAndSmooth, [] { return true; });
    EXPECT_EQ(CurrentId(), StateId::RefineAndSmooth);
    machine->ReturnFromState(StateId::RefineAndSmooth);
    EXPECT_EQ(CurrentId(), StateId::Tools);

    // A tool that cannot show leaves its state at once.
    machine->EnterFrameToolState(StateId::TriangleReduction, [] { return false; });
    EXPECT_EQ(CurrentId(), StateId::Tools);

    // Closed after a command put another state in front: the front end stays there, and
    // closing that one no longer comes back to the tool's state.
    machine->EnterFrameToolState(StateId::RefineAndSmooth, [] { return true; });
    machine->SetState(StateId::PreparePlatform);
    // Makes sure the tool's state really is the one to come back to; otherwise the later return to
    // main would prove nothing.
    ASSERT_EQ(machine->Previous(), machine->State(StateId::RefineAndSmooth));
    machine->ReturnFromState(StateId::RefineAndSmooth);
    EXPECT_EQ(CurrentId(), StateId::PreparePlatform);
    // Goes to main, not to the tool's state: the tool's own close, though it did not change the
    // current state, removed that state as the one to return to.
    machine->ReturnFromState();
    EXPECT_EQ(CurrentId(), StateId::Main);

    // Another tool's close is not this one's.
    machine->EnterFrameToolState(StateId::FixWizard, [] { return true; });
    machine->ReturnFromState(StateId::TriangleReduction);
    EXPECT_EQ(CurrentId(), StateId::FixWizard);
}

TEST_F(GuiStateMachineTest, StartKeepsTheDataSetsOnlyInTheNewDocumentPhaseWithAMachine)
{
    // The data sets survive only when phase and hasMachine are both true; each of the other three
    // combinations replaces them.
    struct Case { bool phase; bool hasMachine; bool replaced; };
    for (const Case c : {Case{true, true, false}, Case{true, false, true}, Case{false, true, true}, Case{false, false, true}}) {
        SCOPED_TRACE(std::to_string(c.phase) + std::to_string(c.hasMachine));
        machine.reset();
        host = FakeHost{};
        EditionFacts f = Facts(Edition::Meridex);
        f.newDocumentPhase = c.phase;
        // Has to be set before StartWith, which runs Start and with it the decision.
        host.activeHasMachine = c.hasMachine;
        StartWith(f);
        EXPECT_EQ(host.Logged("remove data sets"), c.replaced);
        EXPECT_EQ(host.Logged("start data set"), c.replaced);
        if (c.replaced) {
            // The host's common files folder already ends in a backslash, and the joined path must
            // not get a second one.
            EXPECT_EQ(host.startFolder, L"C:\\Program Files\\Common Files\\Harrowgrove\\MeridexMachines");
            EXPECT_EQ(host.startFile, L"C:\\Program Files\\Common Files\\Harrowgrove\\MeridexMachines\\MiniCorvan.fmd");
        }
    }
}

TEST_F(GuiStateMachineTest, StartLeavesTheStateItFindsAndShowsMain)
{
    StartWith(Facts(Edition::Light));
    machine->SetState(StateId::PreparePlatform);
    host.log.clear();
    machine->Start();
    EXPECT_EQ(CurrentId(), StateId::Main);
    EXPECT_EQ(machine->Previous(), nullptr);
    EXPECT_FALSE(host.preparePlatform);
    EXPECT_EQ(host.made[0], 1) << "the main dialog is kept";
    // "clear undo" comes first because the state found is left before anything else is done. The
    // data sets are removed before the start one is created, and the tabs are rebuilt after both.
    const std::vector<std::string> expected = {"clear undo", "meshes", "display 0 on off 35992",
        "display 1 on off 35996", "command Tools.Mark.BordersMarked", "remove data sets",
        "start data set", "tabs"};
    // The equal call below takes no end for the log and would read past it if the log were shorter
    // than the expected list.
    ASSERT_GE(host.log.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), host.log.begin()));
    EXPECT_EQ(host.log.back(), "pop modes");
    EXPECT_FALSE(host.Logged("key"));
}

TEST_F(GuiStateMachineTest, JewelleryStartSetsTheObfuscationKey)
{
    StartWith(Facts(Edition::Other, true));
    // Nothing else that Start logs may come before the key.
    EXPECT_EQ(host.log.front(), "key");
}

TEST(EditionFacts, SimplifiedEditionsAndMachineFolders)
{
    // With Edition::Other the jewellery flag decides both results: set, the front end is
    // simplified and has a folder of its own; not set, it is not simplified and shares the folder
    // of Edition::Light. An edition with its own folder keeps it even when the flag is set.
    struct Case { Edition edition; bool jewellery; bool simplified; const wchar_t* folder; };
    const Case cases[] = {
        {Edition::Meridex, false, true, L"D:\\Common\\Harrowgrove\\MeridexMachines"},
        {Edition::Kyvern, false, true, L"D:\\Common\\Harrowgrove\\KyvernMachines"},
        {Edition::Kyvern, true, true, L"D:\\Common\\Harrowgrove\\KyvernMachines"},
        {Edition::Other, true, true, L"D:\\Common\\Harrowgrove\\JewelryMachines"},
        {Edition::Light, false, true, L"D:\\Common\\Harrowgrove\\LiteMachines"},
        {Edition::Other, false, false, L"D:\\Common\\Harrowgrove\\LiteMachines"},
    };
    for (const Case& c : cases) {
        EditionFacts f = Facts(c.edition, c.jewellery);
        EXPECT_EQ(IsSimplifiedFrontEnd(f), c.simplified);
        EXPECT_EQ(EditionMachineFolder(f, L"D:\\Common"), c.folder);
        // A base folder with or without a trailing backslash gives the same result.
        EXPECT_EQ(EditionMachineFolder(f, L"D:\\Common\\"), c.folder);
    }
    // The extension is passed without its dot here and the dot is added.
    EXPECT_EQ(StartMachineFile(L"D:\\M", L"DefaultKyvernPlatform", L"fmd"), L"D:\\M\\DefaultKyvernPlatform.fmd");
}
