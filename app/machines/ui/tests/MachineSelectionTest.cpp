/*
 * Tests the selection logic behind the machine dialog without a window. Fake entries decide how a
 * load ends, and a fake catalogue builds a fresh set of them for each query. Selecting a printer
 * hands a load task to the executor, which here just queues it; RunAll runs the queue, each
 * finished task calls the wake callback, and HandleLoaded then brings the results into the
 * selection. Because these steps are separate calls, a test can look at the state between them.
 * One test uses the loader's own threads instead.
 */
#include <atomic>
#include <functional>

#include "MachineUiTestSupport.h"
#include "machines/ui/MachineLoader.h"
#include "machines/ui/MachineSelection.h"
#include "model/operations/CorvanException.h"
#include "model/scene/items/MachineLayer.h"

namespace {

using namespace machines_ui;
using machines_ui_test::MachineUiTest;

// A catalogue entry whose load the test controls: it succeeds, yields nothing or throws.
class FakeEntry : public MachineInformation {
public:
    enum Kind { File, Printer, None };
    enum Load { Loads, Empty, ThrowsCorvan, ThrowsOther };
    FakeEntry(Kind kind, std::wstring name, Load load = Loads, uint8_t id = 0) : m_kind(kind), m_name(std::move(name)), m_loadKind(load)
    {
        m_id.fill(0);
        m_id[0] = id;
    }
    bool IsNoMachine() const override { return m_kind == None; }
    bool IsActive() const override { return false; }
    bool IsNotPrinter() const override { return m_kind != Printer; }
    // A successful load is remembered and not counted again. A failed or empty one leaves m_loaded
    // false, so another call would count as another attempt.
    bool HasDefinition() override
    {
        if (m_loaded)
            return true;
        // Counted before the outcome is decided, so failed attempts show up too.
        ++loads;
        if (m_loadKind == ThrowsCorvan)
            throw CorvanException(L"printer offline");
        if (m_loadKind == ThrowsOther)
            throw std::runtime_error("bad reply");
        if (m_loadKind == Empty || m_kind == None)
            return false;
        m_definition.SetName(m_name);
        m_definition.SetComments(L"about " + m_name);
        m_loaded = true;
        return true;
    }
    MSAXMachine* Definition() override { return m_loaded ? &m_definition : nullptr; }
    std::wstring DisplayName() const override { return m_name; }
    // The file entry Desk gives "/m/Desk.mdf", the path the tests pass as the current machine;
    // other kinds have no path.
    std::wstring FilePath() const override { return m_kind == File ? L"/m/" + m_name + L".mdf" : L""; }
    PrinterId PrinterIdentifier() const override { return m_id; }
    // Atomic because a load may run on another thread than the test's.
    std::atomic<int> loads{0};

private:
    Kind m_kind;
    std::wstring m_name;
    Load m_loadKind;
    PrinterId m_id;
    MSAXMachine m_definition;
    bool m_loaded = false;
};

class FakeCatalogue : public IMachineCatalogue {
public:
    std::vector<std::tuple<FakeEntry::Kind, std::wstring, FakeEntry::Load, uint8_t>> specs;
    // Borrowed pointers to entries that the caller of Query owns; they dangle once that owner is
    // gone. Query appends and never clears, so with five specs the second query's entries start at
    // index 5 unless the test clears the list.
    std::vector<FakeEntry*> made;
    unsigned asked = 0;
    bool connected = false;
    PrinterId connectedId{};

    // The mask is recorded but not applied: every spec is returned whatever was asked for, so line
    // numbers stay equal to spec indexes.
    MachineEntries Query(unsigned what) override
    {
        asked = what;
        MachineEntries entries;
        for (const auto& [kind, name, load, id] : specs) {
            auto entry = std::make_unique<FakeEntry>(kind, name, load, id);
            made.push_back(entry.get());
            entries.push_back(std::move(entry));
        }
        return entries;
    }
    // The identifier is written even when the answer is false.
    bool ConnectedPrinter(PrinterId& id) override
    {
        id = connectedId;
        return connected;
    }
};

// Tasks run when the test says so, each on the test's thread.
struct ManualExecutor {
    std::vector<std::function<void(std::stop_token)>> tasks;
    MachineLoader::Executor Executor()
    {
        // The returned function captures this object, which therefore has to outlive the selection
        // that uses it.
        return [this](std::function<void(std::stop_token)> task) { tasks.push_back(std::move(task)); };
    }
    void RunAll()
    {
        // The queue is taken out first, so a task that queues another neither disturbs the loop
        // nor runs in this round. The default stop token never asks a task to stop.
        auto run = std::move(tasks);
        tasks.clear();
        for (auto& task : run)
            task(std::stop_token());
    }
};

class MachineSelectionTest : public MachineUiTest {
protected:
    MachineSelectionTest()
    {
        // The position here is the line number used in the tests: 0 is no machine, 1 the file, 2 a
        // printer that loads, 3 and 4 printers that fail with different exception types. The last
        // value becomes the first byte of the printer identifier.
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
    EXPECT_EQ(catalogue.asked, 0x16u);
    EXPECT_EQ(selection->Lines(),
              (std::vector<std::wstring>{L"No machine", L"Desk", L"Printer: P1", L"Printer: P2", L"Printer: P3"}));
    // The path equals the one Desk reports. Nothing has run the executor yet, so the comments and
    // the machine below show that a file entry is loaded directly.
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
    // Choosing no machine is a valid answer, so OK is enabled although there is no machine object.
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
    // Leaving P1 and coming back while its load is pending must not queue a second task.
    EXPECT_EQ(executor.tasks.size(), 1u);
    EXPECT_FALSE(selection->OkEnabled());
    EXPECT_TRUE(selection->ProgressVisible());
    EXPECT_EQ(selection->ProgressText(), L"Loading 1 printer machines...");
    selection->Select(3);
    EXPECT_EQ(selection->ProgressText(), L"Loading 2 printer machines...");
    // Back to P1, so that the failing P2 is no longer the current entry when its result arrives.
    selection->Select(2);

    executor.RunAll();
    // One wake for each task, the failed one included.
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
        // The prompt log outlives an iteration, and the comparison below is with the whole list,
        // so an old message would break it.
        hvn::win::Prompter::ClearLog();
        auto selection = Make();
        selection->Select(c.line);
        executor.RunAll();
        selection->HandleLoaded();
        EXPECT_EQ(PromptTexts(), std::vector<std::wstring>{c.message});
        EXPECT_FALSE(selection->OkEnabled());
        // A failed entry is dropped from the selection, not just reported.
        EXPECT_EQ(selection->Current(), nullptr);
        selection->Cancel();
    }
}

TEST_F(MachineSelectionTest, RecordsLeftAtTheEndAreFreedAndThreadsJoined)
{
    // Real threads: the dialog ends before the posted records are handled.
    catalogue.specs = {{FakeEntry::Printer, L"P1", FakeEntry::Loads, 1}, {FakeEntry::Printer, L"P2", FakeEntry::ThrowsOther, 2}};
    // Declared before the selection, because the loader's threads reach it through the callback
    // until they are joined.
    std::atomic<int> woken{0};
    auto selection = std::make_unique<MachineSelection>(catalogue, nullptr, L"", false, [&] { ++woken; });
    // With no "No machine" line the first entry is a printer, so its load starts on construction
    // and OK waits for it. The second one throws on its thread, where an exception that escaped
    // would end the process.
    EXPECT_FALSE(selection->OkEnabled());
    selection->Select(1);
    EXPECT_FALSE(selection->OkEnabled());
    selection.reset(); // waits for both tasks; the records still queued are freed (leak check)
    EXPECT_LE(woken.load(), 2);
}

class FakeKyvern : public IKyvernManager {
public:
    bool connected = false, connects = true;
    int applied = 0;
    bool IsConnected() override { return connected; }
    // The assignment is intended: a successful connection also makes IsConnected answer true from
    // then on.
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
        // The class name is what sends Ok through the Kyvern manager. The cast changes the loaded
        // definition in place, so Ok sees the new class.
        const_cast<MSAXMachine*>(selection->CurrentSelectedMachine())->SetMachineClass(L"KYVERN");
        FakeKyvern kyvern;
        kyvern.connects = connects;
        // On failure Ok returns false, the manager's error text is prompted, no settings are
        // applied and the dropped entry leaves OK disabled. On success the settings are applied
        // once and nothing is prompted.
        EXPECT_EQ(selection->Ok(&kyvern), connects);
        EXPECT_EQ(selection->OkEnabled(), connects);
        EXPECT_EQ(kyvern.applied, connects ? 1 : 0);
        EXPECT_EQ(PromptTexts().empty(), connects);
        if (!connects)
            EXPECT_EQ(PromptTexts()[0], L"no Kyvern printer");
    }
}

} // namespace
