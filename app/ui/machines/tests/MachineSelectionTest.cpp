/*
 * Tests the logic behind the machine selection without opening a window. The executor only queues,
 * so a printer load moves in steps the test controls: Select queues a task, RunAll runs it and the
 * wake callback is counted, and HandleLoaded brings the result into the selection. Between these
 * steps the tests read the OK state, the progress and the comments. One test uses real threads
 * instead, to end a selection while its loads may still be under way.
 */
#include <atomic>
#include <functional>

#include "FakeCatalogue.h"
#include "MachineUiTestSupport.h"
#include "ui/machines/MachineLoader.h"
#include "ui/machines/MachineSelection.h"
#include "model/scene/items/MachineLayer.h"

namespace {

using namespace machines_ui;
using machines_ui_test::FakeCatalogue;
using machines_ui_test::FakeEntry;
using machines_ui_test::MachineUiTest;

// Tasks run when the test says so, each on the test's thread.
struct ManualExecutor {
    std::vector<std::function<void(std::stop_token)>> tasks;
    MachineLoader::Executor Executor()
    {
        // The returned function keeps a pointer to this object, which therefore has to outlive the
        // selection using it.
        return [this](std::function<void(std::stop_token)> task) { tasks.push_back(std::move(task)); };
    }
    void RunAll()
    {
        // The queue is moved out first, so a task that queues another one does not change the
        // vector being walked; the new task waits for the next RunAll.
        auto run = std::move(tasks);
        tasks.clear();
        // A default stop_token has no stop source, so the tasks are never asked to stop.
        for (auto& task : run)
            task(std::stop_token());
    }
};

class MachineSelectionTest : public MachineUiTest {
protected:
    MachineSelectionTest()
    {
        catalogue.specs = {{FakeEntry::None, L"No machine", FakeEntry::Loads, 0},
                           {FakeEntry::File, L"Desk", FakeEntry::Loads, 0},
                           {FakeEntry::Printer, L"P1", FakeEntry::Loads, 1},
                           {FakeEntry::Printer, L"P2", FakeEntry::ThrowsCorvan, 2},
                           {FakeEntry::Printer, L"P3", FakeEntry::ThrowsOther, 3}};
    }
    std::unique_ptr<MachineSelection> Make(const std::wstring& currentPath = L"", bool offerNone = true)
    {
        return std::make_unique<MachineSelection>(catalogue, nullptr, currentPath, offerNone, [this] { ++wakes; },
                                                  executor.Executor());
    }
    FakeCatalogue catalogue;
    ManualExecutor executor;
    int wakes = 0;
};

TEST_F(MachineSelectionTest, LinesAndPreselectionFollowThePlatformsMachine)
{
    auto selection = Make(L"/m/Desk.mdf");
    // The mask depends on offerNone: 0x16 here, 0x06 below when it is false, a difference of the
    // one bit 0x10.
    EXPECT_EQ(catalogue.asked, 0x16u);
    EXPECT_EQ(selection->Lines(),
              (std::vector<std::wstring>{L"No machine", L"Desk", L"Printer: P1", L"Printer: P2", L"Printer: P3"}));
    EXPECT_EQ(selection->SelectedLine(), 1);
    EXPECT_TRUE(selection->OkEnabled());
    EXPECT_EQ(selection->CommentsText(), L"about Desk");
    ASSERT_NE(selection->CurrentSelectedMachine(), nullptr);

    catalogue.made.clear();
    catalogue.connected = true;
    catalogue.connectedId[0] = 2;
    selection = Make(L"/m/Other.mdf", false);
    EXPECT_EQ(catalogue.asked, 0x06u);
    EXPECT_EQ(selection->SelectedLine(), 3);

    // A printer identifier that matches no entry, and no file: the first line.
    catalogue.connectedId[0] = 9;
    selection = Make();
    EXPECT_EQ(selection->SelectedLine(), 0);
    EXPECT_TRUE(selection->OkEnabled());
    EXPECT_EQ(selection->CurrentSelectedMachine(), nullptr);
}

TEST_F(MachineSelectionTest, PrinterLoadsOnceInTheBackgroundWithOkDisabled)
{
    auto selection = Make();
    FakeEntry* p1 = catalogue.made[2];
    selection->Select(2);
    selection->Select(0);
    selection->Select(2);
    // P1 was chosen, left and chosen again, yet only one load is queued.
    EXPECT_EQ(executor.tasks.size(), 1u);
    EXPECT_FALSE(selection->OkEnabled());
    EXPECT_TRUE(selection->ProgressVisible());
    EXPECT_EQ(selection->ProgressText(), L"Loading 1 printer machines...");
    selection->Select(3);
    EXPECT_EQ(selection->ProgressText(), L"Loading 2 printer machines...");
    // Back to P1, so that P2 is not the current entry when its failure arrives.
    selection->Select(2);

    executor.RunAll();
    // One wake for each task, while the single HandleLoaded below deals with both results.
    EXPECT_EQ(wakes, 2);
    selection->HandleLoaded();
    // P1 loaded and current; P2's failure belongs to an entry that is not current: not shown.
    EXPECT_TRUE(PromptTexts().empty());
    EXPECT_TRUE(selection->OkEnabled());
    EXPECT_FALSE(selection->ProgressVisible());
    EXPECT_EQ(selection->CommentsText(), L"about P1");
    EXPECT_EQ(p1->loads.load(), 1);
    EXPECT_TRUE(selection->Ok(nullptr));
}

TEST_F(MachineSelectionTest, LoadErrorIsShownWhileItsEntryIsCurrent)
{
    const struct {
        int line;
        const wchar_t* message;
    } cases[] = {{3, L"printer offline"}, {4, L"bad reply"}};
    for (const auto& c : cases) {
        // The prompt log outlasts a round, so it is cleared for the comparison to see this round's
        // message alone.
        hvn::win::Prompter::ClearLog();
        auto selection = Make();
        selection->Select(c.line);
        executor.RunAll();
        selection->HandleLoaded();
        EXPECT_EQ(PromptTexts(), std::vector<std::wstring>{c.message});
        EXPECT_FALSE(selection->OkEnabled());
        // A failed load also drops the entry, leaving nothing current.
        EXPECT_EQ(selection->Current(), nullptr);
        selection->Cancel();
    }
}

TEST_F(MachineSelectionTest, RecordsLeftAtTheEndAreFreedAndThreadsJoined)
{
    // Real threads: the dialog ends before the posted records are handled.
    catalogue.specs = {{FakeEntry::Printer, L"P1", FakeEntry::Loads, 1}, {FakeEntry::Printer, L"P2", FakeEntry::ThrowsOther, 2}};
    // Atomic because the worker threads raise it; it is declared before the selection so that it
    // outlives those threads.
    std::atomic<int> woken{0};
    auto selection = std::make_unique<MachineSelection>(catalogue, nullptr, L"", false, [&] { ++woken; });
    // Without "No machine" the first line is P1, whose load starts with the selection; Select(1)
    // then adds the second.
    EXPECT_FALSE(selection->OkEnabled());
    selection->Select(1);
    EXPECT_FALSE(selection->OkEnabled());
    selection.reset(); // waits for both tasks; the records still queued are freed (leak check)
    // Only an upper bound can be checked, at most one wake for each of the two loads.
    EXPECT_LE(woken.load(), 2);
}

class FakeKyvern : public IKyvernManager {
public:
    bool connected = false, connects = true;
    int applied = 0;
    bool IsConnected() override { return connected; }
    // Stores the outcome as well as returning it, so IsConnected agrees afterwards.
    bool Connect(const MSAXMachine&) override { return connected = connects; }
    std::wstring ErrorText() override { return L"no Kyvern printer"; }
    void ApplySettings(const MSAXMachine&) override { ++applied; }
};

TEST_F(MachineSelectionTest, KyvernConnectionFailureDropsTheEntry)
{
    for (const bool connects : {false, true}) {
        hvn::win::Prompter::ClearLog();
        catalogue.made.clear();
        auto selection = Make(L"/m/Desk.mdf");
        // The accessor gives a const machine; its class is changed in place so that Ok has to go
        // through the Kyvern manager.
        const_cast<MSAXMachine*>(selection->CurrentSelectedMachine())->SetMachineClass(L"KYVERN");
        FakeKyvern kyvern;
        kyvern.connects = connects;
        // With connects false, Ok fails, shows the manager's error text, applies no settings and
        // leaves OK disabled. With true, the settings are applied once and nothing is shown.
        EXPECT_EQ(selection->Ok(&kyvern), connects);
        EXPECT_EQ(selection->OkEnabled(), connects);
        EXPECT_EQ(kyvern.applied, connects ? 1 : 0);
        EXPECT_EQ(PromptTexts().empty(), connects);
        if (!connects) {
            EXPECT_EQ(PromptTexts()[0], L"no Kyvern printer");
        }
    }
}

} // namespace
