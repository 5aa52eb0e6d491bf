// The machine dialogs' list: what each flag adds, the order, and that every entry reads its
// definition once, through the print-queue client for printers.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "machines/buildprep/MachineChoices.h"
#include "machines/MSAXMachine.h"
#include "model/operations/CorvanException.h"
#include "model/scene/database/DataSet.h"
#include "ui/machines/MachineSelectionDialog.h"
#include "ui/machines/tests/MachineUiTestSupport.h"
#include "platform/win/files/Paths.h"

namespace {

using buildprep::ChoiceKind;
using buildprep::IPrinterSource;
using buildprep::MachineChoice;
using buildprep::MachineChoices;
using buildprep::PrinterId;

// Ids differ in their first byte only, which lets the fake turn an id back into a small number for
// names and records.
PrinterId Queue(uint8_t n)
{
    PrinterId id{};
    id[0] = n;
    return id;
}

// An in-memory printer source: the tests set its switches to choose an outcome, then read back
// what was asked of it and stored in it.
class FakePrinters : public IPrinterSource {
public:
    std::vector<Printer> printers;
    bool hasMachine = true;
    bool listed = true;
    bool throws = false;
    int asked = 0;
    PrinterId stored{};
    std::wstring storedName;

    std::vector<Printer> Printers() override { return printers; }
    bool GetMachineInformation(const PrinterId& queue, MSAXMachine& definition) override
    {
        // Counted before the outcomes are decided, so a request that throws or finds no machine
        // counts too.
        ++asked;
        if (throws)
            throw CorvanException(L"No such print queue.");
        if (!hasMachine)
            return false;
        definition.SetName(L"queue " + std::to_wstring(queue[0]));
        return true;
    }
    bool CheckQueue(const PrinterId&) override { return listed; }
    bool PlatformPrinter(CorvanCore::DataSet*, PrinterId& queue) override
    {
        // Answers yes whatever the data set is, so a "no" from the catalogue for a null platform
        // must have been decided before reaching this source.
        queue = Queue(9);
        return true;
    }
    void SetPlatformPrinter(CorvanCore::DataSet&, const PrinterId* queue) override
    {
        // Null is recorded as -1, which no id byte (0 to 255) can be mistaken for.
        chosen.push_back(queue ? int((*queue)[0]) : -1);
    }
    std::vector<int> chosen;
    void SetPrinterMachine(const PrinterId& queue, const MSAXMachine& definition) override
    {
        stored = queue;
        storedName = definition.GetName();
    }
};

class MachineChoicesTest : public machines_ui_test::MachineUiTest {
protected:
    // The slot holds a plain pointer to this fixture's member, so the destructor has to empty it
    // before the fake goes away.
    MachineChoicesTest() { buildprep::PrinterSourceSlot() = &printers; }
    ~MachineChoicesTest() override
    {
        buildprep::PrinterSourceSlot() = nullptr;
        // The list of active machines is shared between tests; names left in it would change which
        // files flag 0x08 leaves out and what sorts first.
        machines_ui::ActiveMachines().Clear();
    }
    std::wstring UserFile(const std::wstring& name) { return machines_ui::JoinPath(folders.userFolder, name); }

    static std::vector<std::wstring> Names(const MachineChoices& choices)
    {
        std::vector<std::wstring> names;
        for (const auto& c : choices)
            names.push_back(c->DisplayName());
        return names;
    }
    FakePrinters printers;
};

TEST_F(MachineChoicesTest, FlagsChooseTheSourcesInOrder)
{
    WriteMachine(UserFile(L"beta.mdf"), L"beta");
    WriteMachine(UserFile(L"Alpha.mdf"), L"Alpha");
    // Neither a folder named like a machine file nor a file of another kind is a machine.
    std::filesystem::create_directories(temp.File("user/Folder.mdf"));
    std::ofstream(temp.File("user/notes.txt")) << "x";
    // By name alone this printer would come first; that it sorts last shows that the kind of entry
    // counts before the name.
    printers.printers = {{Queue(1), L"Aardvark"}};
    machines_ui::ActiveMachines().Add(L"beta");

    const std::wstring none = machines_ui::NoMachineName();
    // The flags combine: 0x16 is 0x10 for the no-machine entry, 0x04 for printers and 0x02 for
    // files. 0x08 adds nothing by itself; with 0x02 it drops the active machine, beta, and leaves
    // Alpha.
    struct Case {
        unsigned flags;
        std::vector<std::wstring> sorted;
    } cases[] = {
        {0, {}},
        {0x08, {}},
        {0x10, {none}},
        {0x02, {L"Alpha", L"beta"}},
        {0x04, {L"Aardvark"}},
        {0x16, {L"Alpha", L"beta", none, L"Aardvark"}},
        {0x02 | 0x08, {L"Alpha"}},
    };
    for (const Case& c : cases) {
        MachineChoices choices = buildprep::BuildMachineChoices(c.flags, folders);
        buildprep::SortMachineChoices(choices);
        EXPECT_EQ(Names(choices), c.sorted) << "flags " << c.flags;
    }
    // Unsorted, the entry comes first, then the files, then the printers.
    const MachineChoices all = buildprep::BuildMachineChoices(0x16, folders);
    // One no-machine entry, two files and one printer. Asserted, because front() and back() below
    // need a filled list.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all.front()->Kind(), ChoiceKind::NoMachine);
    EXPECT_EQ(all.back()->Kind(), ChoiceKind::Printer);
    EXPECT_EQ(all.back()->PrinterIdentifier(), Queue(1));
    for (const auto& c : all)
        if (c->Kind() == ChoiceKind::MachineFile)
            EXPECT_EQ(c->FilePath(), UserFile(c->DisplayName() + L".mdf"));
    // Without the print-queue client there are no printers.
    buildprep::PrinterSourceSlot() = nullptr;
    EXPECT_TRUE(buildprep::BuildMachineChoices(0x04, folders).empty());
}

TEST_F(MachineChoicesTest, ActiveMachinesFirstWhenAsked)
{
    auto printer = MachineChoice::Printer(Queue(1), L"Aardvark");
    auto alpha = MachineChoice::File(L"Alpha", L"a"), beta = MachineChoice::File(L"beta", L"b");
    machines_ui::ActiveMachines().Add(L"beta");
    MachineChoices choices{printer, alpha, beta};
    // With true, the active beta moves ahead of Alpha; the others keep the usual order, files
    // before printers.
    buildprep::SortMachineChoices(choices, true);
    EXPECT_EQ(Names(choices), (std::vector<std::wstring>{L"beta", L"Alpha", L"Aardvark"}));
}

TEST_F(MachineChoicesTest, FilesAreReadOnceAndKeepTheirOutcome)
{
    const std::wstring path = UserFile(L"broken.mdf");
    // The stream is a temporary, so the file is closed and complete by the end of this statement,
    // before the choice reads it.
    std::ofstream(hvn::win::ToFsPath(path)) << "not a machine";
    auto broken = MachineChoice::File(L"broken", path);
    EXPECT_FALSE(broken->HasDefinition());
    // A good file in its place now is not read: the first outcome stands.
    WriteMachine(path, L"broken");
    EXPECT_FALSE(broken->HasDefinition());
    EXPECT_EQ(broken->Definition(), nullptr);

    // The outcome is kept by the choice object, not by path: a new choice for the same file reads
    // it afresh. Its display name is the one given here, while the definition's name comes from
    // the file.
    auto good = MachineChoice::File(L"good", path);
    ASSERT_TRUE(good->HasDefinition());
    EXPECT_EQ(good->Definition()->GetName(), L"broken");
    EXPECT_FALSE(good->IsReadOnly());

    auto none = MachineChoice::NoMachine();
    EXPECT_FALSE(none->HasDefinition());
    // Neither files nor the no-machine entry go through the print-queue client.
    EXPECT_EQ(printers.asked, 0);
}

TEST_F(MachineChoicesTest, PrintersReadThroughTheClient)
{
    struct Case {
        bool hasMachine, listed, throws;
        // A printer with a definition is read-only when CheckQueue says no; without a definition
        // it is not reported as read-only.
        bool defined, readOnly;
    } cases[] = {
        {true, true, false, true, false},
        {true, false, false, true, true},
        {false, true, false, false, false},
    };
    for (const Case& c : cases) {
        printers.hasMachine = c.hasMachine;
        printers.listed = c.listed;
        printers.asked = 0;
        // Each case needs a new choice, since an earlier one would answer with the outcome it has
        // kept.
        auto printer = MachineChoice::Printer(Queue(3), L"P");
        EXPECT_EQ(printer->HasDefinition(), c.defined);
        EXPECT_EQ(printer->IsReadOnly(), c.readOnly);
        EXPECT_EQ(printer->Definition() != nullptr, c.defined);
        // Three questions to the choice cost one request to the queue.
        EXPECT_EQ(printers.asked, 1);
    }
    // A queue that cannot be reached says so to the dialog, once.
    printers.throws = true;
    printers.asked = 0;
    auto offline = MachineChoice::Printer(Queue(4), L"P");
    // The first call lets the exception through; the second answers false from the kept outcome
    // without asking again, so the count stays at 1.
    EXPECT_THROW(offline->HasDefinition(), CorvanException);
    EXPECT_FALSE(offline->HasDefinition());
    EXPECT_EQ(printers.asked, 1);
}

TEST_F(MachineChoicesTest, InstalledCatalogueAnswersTheDialogs)
{
    ASSERT_EQ(machines_ui::CatalogueSlot(), nullptr);
    buildprep::InstallMachineChoices(true);
    machines_ui::IMachineCatalogue* catalogue = machines_ui::CatalogueSlot();
    ASSERT_NE(catalogue, nullptr);
    machines_ui_test::MapPreferences preferences;
    // Query takes nothing but flags, so the user folder has to reach the catalogue through the
    // preferences, set before the query.
    preferences.values[L"machines_user_folder"] = folders.userFolder;
    WriteMachine(UserFile(L"Zeta.mdf"), L"Zeta");
    printers.printers = {{Queue(2), L"Printer"}};

    const machines_ui::MachineEntries entries = catalogue->Query(0x16);
    // Query returns the entries in source order, unsorted: no machine, then the file, then the
    // printer.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->DisplayName(), machines_ui::NoMachineName());
    EXPECT_TRUE(entries[0]->IsNoMachine());
    EXPECT_EQ(entries[1]->DisplayName(), L"Zeta");
    ASSERT_TRUE(entries[1]->HasDefinition());
    EXPECT_EQ(entries[1]->Definition()->GetName(), L"Zeta");
    EXPECT_FALSE(entries[2]->IsNotPrinter());
    EXPECT_EQ(entries[2]->PrinterIdentifier(), Queue(2));

    MSAXMachine edited;
    edited.SetName(L"edited");
    catalogue->SetPrinterMachine(Queue(2), edited);
    EXPECT_EQ(printers.stored, Queue(2));
    EXPECT_EQ(printers.storedName, L"edited");
    PrinterId connected{};
    // The fake would answer true with Queue(9), so this false comes from the catalogue's own
    // handling of a null platform.
    EXPECT_FALSE(catalogue->PlatformPrinter(nullptr, connected));
    // Choosing a platform's machine attaches a printer, or detaches it for any other.
    CorvanCore::DataSet platform;
    const PrinterId chosen = Queue(2);
    catalogue->PlatformMachineChosen(&platform, &chosen);
    catalogue->PlatformMachineChosen(&platform, nullptr);
    catalogue->PlatformMachineChosen(nullptr, &chosen);
    // Three calls leave two records: the one with a null platform does not reach the source.
    EXPECT_EQ(printers.chosen, (std::vector<int>{2, -1}));

    // Uninstalling empties the slot again, as the assertion at the top of this test expects to
    // find it.
    buildprep::InstallMachineChoices(false);
    EXPECT_EQ(machines_ui::CatalogueSlot(), nullptr);
}

} // namespace
