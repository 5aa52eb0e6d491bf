/*
 * Sends the platform commands to a document by id, as a menu would, and checks the data sets,
 * parts, history and undo steps they leave. FakeDialogs replaces the platform dialogs, so a test
 * first sets the choices in its fields and then calls Command; message boxes are answered by the
 * prompter's script. Commands work on the active data set, and a new platform becomes the active
 * one, so the order of commands decides what the next one acts on. The kind of the last undo
 * operation tells which step was recorded, such as 155 for a new platform and 154 for added parts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

#include "DocumentFixture.h"
#include "document/commands/LockedAreas.h"
#include "document/commands/PlatformCommands.h"
#include "kernel/mesh/core/MStlBase.h"
#include "machines/MSAXMachine.h"
#include "common/MInternalUnits.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/Operation.h"
#include "model/scene/database/History.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/MachineLayer.h"
#include "model/projectmodel/amf/AmfFile.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "model/projectmodel/database/AMProjectFile.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/win/window/Prompter.h"

namespace {

using namespace doctest_support;
using CorvanCore::DataSet;
using CorvanCore::Part;

// Plays the user: hands out the choices a test has set and counts the calls. Machines are given
// out as copies, so one machineChoice serves several commands and renaming it later does not touch
// a platform already made.
class FakeDialogs : public IPlatformDialogs {
public:
    // The machine is filled in even when machineOk is false, so a command has to go by the
    // returned value and not by the pointer. With no machineChoice the pointer stays as it came.
    bool SelectMachine(DataSet*, std::unique_ptr<MSAXMachine>& machine) override
    {
        ++machineDialogs;
        if (machineChoice)
            machine = std::make_unique<MSAXMachine>(*machineChoice);
        return machineOk;
    }
    bool ChoosePartsToAdd(std::vector<Part*>& parts) override
    {
        parts = toAdd;
        return true;
    }
    bool IsModelessPlatformDialogVisible() const override { return modeless; }
    // Goes by address, so a copy of a supported part does not count as supported.
    bool PartHasSupport(const Part* part) const override { return supported.count(part) != 0; }
    void ShowMachineSetup() override { ++setups; }
    void ShowActiveMachineProperties() override { ++properties; }
    bool ChooseNewProjectMachine(std::unique_ptr<MSAXMachine>& machine) override
    {
        ++newProjects;
        if (machineChoice)
            machine = std::make_unique<MSAXMachine>(*machineChoice);
        return machineOk;
    }

    int machineDialogs = 0;
    int setups = 0;
    int properties = 0;
    int newProjects = 0;
    bool machineOk = true;
    std::unique_ptr<MSAXMachine> machineChoice;
    // Pointers to parts of the document, not owned here. The list stays set between commands, so a
    // second add would bring the same parts again.
    std::vector<Part*> toAdd;
    bool modeless = false;
    std::set<const Part*> supported;
};

class PlatformCommands : public DocumentTest {
protected:
    // Each test starts with a machine named Printer and dialogs that accept, so Command(38574)
    // makes a platform without more setup.
    PlatformCommands()
    {
        InstallPlatformDialogs(&dialogs);
        dialogs.machineChoice = std::make_unique<MSAXMachine>();
        dialogs.machineChoice->SetName(L"Printer");
    }
    // The installed pointer refers to a member, so it is withdrawn here, before the members are
    // destroyed.
    ~PlatformCommands() override { InstallPlatformDialogs(nullptr); }

    // A part of the part list, read from a cube file.
    Part* AddPart(const std::string& name)
    {
        // Takes the last part of the main data set, which relies on an import being appended at
        // the end. Call it while the part list is active: with a platform active, an import puts a
        // part there as well.
        Part* part = nullptr;
        EXPECT_TRUE(ImportStlFile(document.get(), W(Stl(name + ".stl", BinaryStl(Cube(0, 0, 0, 10)))), false, -1));
        for (Part* p : CorvanCore::DataSetQuery<Part>(Db()->GetMainDataSet()))
            part = p; // the newest
        return part;
    }
    // A snapshot in the order of the data set. The tests take a new one after undo or redo and do
    // not go on using old pointers.
    std::vector<Part*> PartsOn(DataSet* set)
    {
        std::vector<Part*> out;
        for (Part* p : CorvanCore::DataSetQuery<Part>(set))
            out.push_back(p);
        return out;
    }
    // With nothing to undo the result is -1, so a comparison with an expected kind fails without
    // following a null pointer.
    int32_t LastUndoKind() const
    {
        CorvanCore::IOperation* op = manager.GetLastOperation();
        return op ? op->GetKind() : -1;
    }
    // The platform's history entries, oldest first.
    static std::vector<std::wstring> HistoryKeys(DataSet* set)
    {
        // A data set without a platform history gives the same empty list as a history without
        // entries.
        std::vector<std::wstring> keys;
        if (MHistory* history = CorvanCore::HistoryUtilities::GetPlatformHistory(set))
            for (size_t i = 0; i < history->GetCount(); ++i)
                keys.push_back(history->Get(i)->key);
        return keys;
    }
    // Counts message boxes whose text equals the string resource exactly, so no wording is
    // repeated here. The log keeps growing, so a test that counts clears it before the command.
    size_t Questions(UINT textId) const
    {
        CString text;
        text.LoadString(textId);
        size_t n = 0;
        for (const auto& p : hvn::win::Prompter::Log())
            n += p.kind == L"MessageBox" && p.text == static_cast<LPCWSTR>(text);
        return n;
    }
    // Asks as MFC does when it updates a menu: the handler sets m_bEnabled in the CCmdUI and the
    // command itself does not run. The expectation on the returned value tells an id without a
    // handler from one that is merely disabled.
    bool Enabled(unsigned id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        EXPECT_TRUE(document->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr)) << id;
        return ui.m_bEnabled != FALSE;
    }
    // Goes to the handler without asking Enabled first, so a test can also send a command that is
    // disabled, as the one for a missing platform does.
    void Command(unsigned id) { document->OnCmdMsg(id, int(CN_COMMAND), nullptr, nullptr); }

    FakeDialogs dialogs;
};

TEST_F(PlatformCommands, NewPlatformIsOneUndoableStepWithItsMachineAndLockedAreas)
{
    CodeRecorder codes(*document);
    const size_t sets = Db()->GetDataSets().size();
    // Cancelled first: the dialog appears, yet no data set is made and no code is sent.
    dialogs.machineOk = false;
    Command(38574);
    EXPECT_EQ(1, dialogs.machineDialogs);
    EXPECT_EQ(sets, Db()->GetDataSets().size());
    EXPECT_TRUE(codes.codes.empty());

    dialogs.machineOk = true;
    Command(38574);
    ASSERT_EQ(sets + 1, Db()->GetDataSets().size());
    DataSet* platform = Db()->GetDataSets().back();
    EXPECT_EQ(platform, Db()->GetActiveDataSet());
    MachineLayer::IMachine* machine = MachineLayer::GetMachine(platform);
    ASSERT_NE(nullptr, machine);
    EXPECT_EQ(L"Printer", machine->GetName());
    ASSERT_NE(nullptr, LockedAreas::GetManager(machine));
    EXPECT_EQ(L"Printer", LockedAreas::GetManager(machine)->GetMachineName());
    // The manager stays with its machine: a cloned machine has none.
    std::unique_ptr<MachineLayer::IMachine> clone(machine->Clone());
    EXPECT_EQ(nullptr, LockedAreas::GetManager(clone.get()));
    EXPECT_EQ(155, LastUndoKind());
    EXPECT_EQ(std::vector<std::wstring>{MPlatformEventKeyGen(1).GetKey()}, HistoryKeys(platform));
    // The list was empty after the cancelled attempt, so the single 33 belongs to the platform
    // that was made.
    EXPECT_EQ(std::vector<int32_t>{33}, codes.codes);
    EXPECT_TRUE(document->IsModified());

    // One Undo has to bring back the old number of data sets; a machine recorded as a step of its
    // own would need a second.
    EXPECT_TRUE(manager.Undo());
    EXPECT_EQ(sets, Db()->GetDataSets().size());
}

// Two parts' boxes share no area seen from above.
bool ApartFromAbove(Part* a, Part* b)
{
    // A box holds the low and high x at 0 and 1 and the low and high y at 2 and 3. Touching counts
    // as apart: with x from 0 to 10 and from 10 to 20, 10 <= 10 holds.
    const CorvanCore::IntegerBox p = CorvanCore::GetExactPartBox(a), q = CorvanCore::GetExactPartBox(b);
    return p[1] <= q[0] || q[1] <= p[0] || p[3] <= q[2] || q[3] <= p[2];
}

TEST_F(PlatformCommands, PartsAreSetOutApartOnThePlatformInOneStepAndThoseThatDoNotFitAreNamed)
{
    // A platform of 100 x 100 mm; parts of 10 mm, and one of 500 mm that fits nowhere.
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    // The envelope is in internal units, hence the factor. It has to be set before 38574, because
    // the platform gets a copy of the machine.
    dialogs.machineChoice->GetPlatform().envelope.Dx = 100 * mm;
    dialogs.machineChoice->GetPlatform().envelope.Dy = 100 * mm;
    Part* a = AddPart("a");
    Part* b = AddPart("b");
    ASSERT_TRUE(ImportStlFile(document.get(), W(Stl("big.stl", BinaryStl(Cube(0, 0, 0, 500)))), false, -1));
    Part* big = PartsOn(Db()->GetMainDataSet()).back();
    EXPECT_FALSE(Enabled(32953)) << "the part list is no platform";
    Command(38574);
    DataSet* platform = Db()->GetActiveDataSet();
    EXPECT_FALSE(Enabled(32953)) << "an empty platform has nothing to set out";

    // Added, the copies move apart from where their parts lie (one on the other), as one step.
    dialogs.toAdd = {a, b};
    Command(38577);
    std::vector<Part*> on = PartsOn(platform);
    ASSERT_EQ(2u, on.size());
    EXPECT_TRUE(ApartFromAbove(on[0], on[1]));
    EXPECT_EQ(154, LastUndoKind());
    // One Undo has to remove both copies. If they were still there, only put back one on the
    // other, adding and setting out would be two steps.
    EXPECT_TRUE(manager.Undo());
    EXPECT_TRUE(PartsOn(platform).empty());
    EXPECT_TRUE(manager.Redo());
    on = PartsOn(platform);
    ASSERT_EQ(2u, on.size());
    EXPECT_TRUE(ApartFromAbove(on[0], on[1]));

    // Laid one on the other again, the setting out parts them in one step of its own.
    const CorvanCore::IntegerBox first = CorvanCore::GetExactPartBox(on[0]), second = CorvanCore::GetExactPartBox(on[1]);
    // Puts the low x and y corner of the second box on that of the first: with 0 and 120000 as low
    // x the shift is -120000. The height stays. This bypasses the commands, so the undo below
    // returns to this overlap.
    on[1]->Translate(first[0] - second[0], first[2] - second[2], 0);
    ASSERT_FALSE(ApartFromAbove(on[0], on[1]));
    // Kept for the end of the test, where adding the big part must not have moved this one.
    const CorvanCore::IntegerBox together = CorvanCore::GetExactPartBox(on[1]);
    EXPECT_TRUE(Enabled(32953));
    Command(32953);
    EXPECT_TRUE(ApartFromAbove(on[0], on[1]));
    EXPECT_EQ(40, LastUndoKind());
    EXPECT_TRUE(manager.Undo());
    on = PartsOn(platform);
    ASSERT_EQ(2u, on.size());
    EXPECT_FALSE(ApartFromAbove(on[0], on[1]));

    // What does not fit stays where it came and is named; the others keep their places.
    for (Part* p : on)
        p->SetSelected(false);
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::Script({IDOK});
    dialogs.toAdd = {big};
    Command(38577);
    // The part that does not fit is added all the same, which makes three.
    ASSERT_EQ(3u, PartsOn(platform).size());
    size_t named = 0;
    // Looks for the part's name only, so the rest of the message is free to change.
    for (const auto& p : hvn::win::Prompter::Log())
        named += p.kind == L"MessageBox" && p.text.find(big->GetName()) != std::wstring::npos;
    EXPECT_EQ(1u, named);
    EXPECT_EQ(together, CorvanCore::GetExactPartBox(PartsOn(platform)[1]));
}

// The ten cubes are read from the same coordinates, so at least nine of them have to move for the
// check to pass.
TEST_F(PlatformCommands, ManyPartsAreSetOutApartUnderTheProgressWindow)
{
    std::vector<Part*> parts;
    for (int i = 0; i < 10; ++i)
        parts.push_back(AddPart("p" + std::to_string(i)));
    Command(38574);
    DataSet* platform = Db()->GetActiveDataSet();
    dialogs.toAdd = parts;
    Command(38577);
    const std::vector<Part*> on = PartsOn(platform);
    ASSERT_EQ(parts.size(), on.size());
    // Compares each pair once, 45 pairs for ten parts.
    for (size_t i = 0; i < on.size(); ++i)
        for (size_t k = i + 1; k < on.size(); ++k)
            EXPECT_TRUE(ApartFromAbove(on[i], on[k])) << i << " " << k;
    EXPECT_EQ(154, LastUndoKind());
}

// With a platform active, one import makes two part objects, one on the platform and one in the
// part list. Neither may get a suffix to its name.
TEST_F(PlatformCommands, AnImportOntoThePlatformIsOnePartUnderOneName)
{
    Command(38574);
    DataSet* platform = Db()->GetActiveDataSet();
    ASSERT_TRUE(ImportStlFile(document.get(), W(Stl("solo.stl", BinaryStl(Cube(0, 0, 0, 10)))), false, -1));
    const std::vector<Part*> on = PartsOn(platform), listed = PartsOn(Db()->GetMainDataSet());
    ASSERT_EQ(1u, on.size());
    ASSERT_EQ(1u, listed.size());
    EXPECT_EQ(L"solo", on[0]->GetName());
    EXPECT_EQ(L"solo", listed[0]->GetName());
    // Compares pointers: both parts must share one mesh, not hold two equal ones.
    EXPECT_EQ(on[0]->GetStl(), listed[0]->GetStl());
}

TEST_F(PlatformCommands, CopiedPlatformSharesMeshesAndOutlivesItsSource)
{
    Part* part = AddPart("a");
    dialogs.toAdd = {part};
    Command(38574);
    Command(38577);
    DataSet* source = Db()->GetActiveDataSet();
    ASSERT_EQ(1u, PartsOn(source).size());

    Command(38579);
    DataSet* copy = Db()->GetActiveDataSet();
    ASSERT_NE(source, copy);
    EXPECT_EQ(155, LastUndoKind());
    // Made from the source first, then its parts added.
    const std::vector<std::wstring> copyHistory = {MPlatformEventKeyGen(18).GetKey(), MPlatformEventKeyGen(2).GetKey()};
    EXPECT_EQ(copyHistory, HistoryKeys(copy));
    ASSERT_EQ(1u, PartsOn(copy).size());
    EXPECT_EQ(PartsOn(source)[0]->GetStl(), PartsOn(copy)[0]->GetStl());
    ASSERT_NE(nullptr, MachineLayer::GetMachine(copy));
    // Unlike the mesh, the machine must be an object of its own, or the copy would lose it
    // together with the source.
    EXPECT_NE(MachineLayer::GetMachine(source), MachineLayer::GetMachine(copy));

    // Unloading the source leaves the copy's part and mesh.
    Db()->ActivateDataSet(source);
    // Unload? Yes. Save the changes first? No.
    hvn::win::Prompter::Script({IDYES, IDNO});
    Command(38570);
    EXPECT_FALSE(Db()->ContainsDataSet(source));
    // The source and its part are gone here. Reading the 12 triangles of the cube shows that the
    // shared mesh did not go with them.
    ASSERT_EQ(1u, PartsOn(copy).size());
    EXPECT_EQ(12u, PartsOn(copy)[0]->GetStl()->CountTriangles());
}

TEST_F(PlatformCommands, SupportedPartsAreAskedOnceWhenAddedAndEachWhenMoved)
{
    Part* plain = AddPart("plain");
    Part* first = AddPart("first");
    Part* second = AddPart("second");
    dialogs.supported = {first, second};
    Command(38574);
    // The first platform made, index 0. The loop below makes two more, and the move at the end
    // comes back to this one.
    DataSet* platform = Db()->GetActiveDataSet();

    // The single answer covers both supported parts: No leaves only the plain one, Yes adds all
    // three.
    const struct {
        int answer;
        size_t added;
    } addCases[] = {{IDNO, 1}, {IDYES, 3}};
    for (const auto& c : addCases) {
        Command(38574);
        DataSet* target = Db()->GetActiveDataSet();
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::Script({c.answer});
        // The plain part stands between the supported ones, so a command that gave up at the first
        // refused part would leave it out and fail the count.
        dialogs.toAdd = {first, plain, second};
        Command(38577);
        EXPECT_EQ(1u, Questions(37424));
        EXPECT_EQ(c.added, PartsOn(target).size());
        EXPECT_EQ(154, LastUndoKind());
    }

    // Moving from the part list asks once per supported part: yes, then no.
    Db()->ActivateDataSet(Db()->GetMainDataSet());
    for (Part* p : {plain, first, second})
        p->SetSelected(true);
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::Script({IDYES, IDNO});
    Command(33354); // platform 0, the first one made above
    EXPECT_EQ(2u, Questions(37424));
    // The plain part moves without a question, one supported part moves after the yes, and the
    // other stays behind.
    EXPECT_EQ(2u, PartsOn(platform).size());
    EXPECT_EQ(154, LastUndoKind());
}

TEST_F(PlatformCommands, MovingToAMissingPlatformIsDisabledAndDoesNothing)
{
    Part* part = AddPart("a");
    part->SetSelected(true);
    Command(38574);
    Db()->ActivateDataSet(Db()->GetMainDataSet());
    EXPECT_TRUE(Enabled(33354));
    // 33354 means platform 0 and 33355 the one after it, which does not exist here.
    EXPECT_FALSE(Enabled(33355));
    const size_t sets = Db()->GetDataSets().size();
    // Sent although it is disabled: the handler itself has to cope with the index and must not
    // make a platform.
    Command(33355);
    EXPECT_EQ(sets, Db()->GetDataSets().size());
    Command(33354);
    ASSERT_EQ(1u, PartsOn(GetPlatformByIndex(0)).size());
    EXPECT_TRUE(PartsOn(GetPlatformByIndex(0))[0]->IsSelected()) << "the platform's only part";
}

TEST_F(PlatformCommands, UnloadAsksThenActivatesTheFirstOtherPlatform)
{
    Command(38574);
    DataSet* first = Db()->GetActiveDataSet();
    Command(38574);
    DataSet* second = Db()->GetActiveDataSet();

    hvn::win::Prompter::Script({IDNO});
    Command(38570);
    EXPECT_TRUE(Db()->ContainsDataSet(second));

    // Created after the two platforms and the refused unload, so the recorder holds only what the
    // accepted unload sends.
    CodeRecorder codes(*document);
    hvn::win::Prompter::Script({IDYES});
    Command(38570);
    EXPECT_FALSE(Db()->ContainsDataSet(second));
    // With more than the part list left, another platform becomes active; the part list only takes
    // over when the last platform goes, as checked below.
    EXPECT_EQ(first, Db()->GetActiveDataSet());
    EXPECT_EQ(158, LastUndoKind());
    EXPECT_EQ(std::vector<int32_t>{33}, codes.codes);

    // Never asked again: unloads without a question.
    ASSERT_TRUE(CorvanCore::IPreferences::GetInstance()->SetValue(PLATFORM_PREFERENCES, UNLOAD_NEVER_ASK, true));
    hvn::win::Prompter::ClearLog();
    Command(38570);
    EXPECT_EQ(0u, MessageBoxes());
    EXPECT_EQ(Db()->GetMainDataSet(), Db()->GetActiveDataSet()) << "no platform left";
    // The preferences are one object for the whole process, so the flag is switched back or later
    // tests would get no question.
    ASSERT_TRUE(CorvanCore::IPreferences::GetInstance()->SetValue(PLATFORM_PREFERENCES, UNLOAD_NEVER_ASK, false));
}

TEST_F(PlatformCommands, PlatformIsSavedByExtensionAndAFailureIsReported)
{
    // The part is read before the platform exists, so it reaches the platform only through the add
    // command.
    dialogs.toAdd = {AddPart("a")};
    Command(38574);
    Command(38577);
    // The folder "missing" is not created, so the last three cases fail on opening the target,
    // once for each format.
    const struct {
        const char* name;
        bool saved;
    } cases[] = {{"plate.corvan", true},         {"plate.amf", true},          {"plate.HvnAMX", true},
                 {"missing/plate.corvan", false}, {"missing/plate.amf", false}, {"missing/plate.HvnAMX", false}};
    for (const auto& c : cases) {
        hvn::win::PromptStep step;
        step.answer = IDOK;
        step.text = W(folder.File(c.name));
        hvn::win::Prompter::ScriptSteps({step});
        hvn::win::Prompter::ClearLog();
        Command(40534);
        // A failed save has to show its message exactly once and a successful one not at all.
        EXPECT_EQ(c.saved ? 0u : 1u, Questions(40667)) << c.name;
        EXPECT_EQ(c.saved, std::ifstream(folder.File(c.name)).good()) << c.name;
    }
}

// Both scene formats carry the platform's meshes and placements; what one file holds the other
// must hold too, and both must hold what the platform holds.
TEST_F(PlatformCommands, AmfAndProjectOfThePlatformReadBackEqual)
{
    dialogs.toAdd = {AddPart("a"), AddPart("b")};
    Command(38574);
    Command(38577);
    DataSet* platform = Db()->GetActiveDataSet();
    ASSERT_EQ(2u, PartsOn(platform).size());
    const std::wstring amf = W(folder.File("scene.amf")), project = W(folder.File("scene.HvnAMX"));
    ASSERT_TRUE(SavePlatformFile(platform, amf));
    ASSERT_TRUE(SavePlatformFile(platform, project));

    HvnAM::Database fromAmf, fromProject;
    ASTM::FileReader reader;
    reader.database = &fromAmf;
    ASSERT_TRUE(reader.Read(amf)) << reader.error;
    std::wstring error;
    ASSERT_TRUE(HvnAM::ReadProjectFile(project, fromProject, error)) << error;

    // (points, triangles) of every unique part, and the placements of the one platform.
    const auto meshes = [](const HvnAM::Database& db) {
        // A multiset keeps two equal cubes as two entries and takes no account of the order in
        // which a format lists its parts.
        std::multiset<std::pair<int32_t, uint32_t>> out;
        for (const auto& part : db.GetAllUniqueParts())
            if (MStlBase* mesh = part->GetMesh())
                out.insert({mesh->CountPoints(), mesh->CountTriangles()});
        return out;
    };
    const auto placements = [](const HvnAM::Database& db) {
        std::multiset<std::vector<double>> out;
        for (const auto& p : db.GetPlatforms())
            for (const auto& instance : p->GetInstances()) {
                double m[16];
                instance->Transform.CopyMatrix(m);
                // AMF keeps its numbers as text: compare to a thousandth.
                std::vector<double> rounded;
                // Both 1.23456 and 1.2349 become 1.235; without the rounding, digits lost in the
                // text form would make equal placements differ.
                for (double v : m)
                    rounded.push_back(std::round(v * 1000.0) / 1000.0);
                out.insert(rounded);
            }
        return out;
    };
    EXPECT_EQ(meshes(fromAmf), meshes(fromProject));
    // Two empty results would also be equal, so the content is checked as well: a cube has 8
    // points and 12 triangles.
    ASSERT_FALSE(meshes(fromAmf).empty());
    EXPECT_EQ(8, meshes(fromAmf).begin()->first);
    EXPECT_EQ(12u, meshes(fromAmf).begin()->second);
    ASSERT_EQ(1u, fromAmf.GetPlatforms().size());
    ASSERT_EQ(1u, fromProject.GetPlatforms().size());
    EXPECT_EQ(2u, fromAmf.GetPlatform(0)->GetInstances().size());
    EXPECT_EQ(placements(fromAmf), placements(fromProject));
}

TEST_F(PlatformCommands, EnableRulesAndAllOffWhileAModelessPlatformDialogShows)
{
    // Ids: new, copy, from part list, add, machine properties, choose machine, unload, save.
    const unsigned ids[] = {38574, 38579, 38693, 38577, 38575, 38695, 38570, 40534};
    struct State {
        const char* what;
        // In the order of ids above, one flag for each command; a new id needs a new column in
        // every state.
        bool expected[8];
    };
    // The message carries the state and the id, since a failure inside the loop would not tell
    // them otherwise.
    auto check = [&](const State& s) {
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(s.expected[i], Enabled(ids[i])) << s.what << " " << ids[i];
    };
    // The states build on one another: each check sees what the earlier commands left in the
    // document.
    check({"empty part list", {true, false, false, false, false, false, false, false}});
    AddPart("a");
    check({"part list with a part", {true, false, true, false, false, false, false, false}});
    // The new platform has a machine but no part on it, so copying and saving must be enabled for
    // an empty platform too.
    Command(38574);
    check({"platform with a machine", {true, true, true, true, true, true, true, true}});
    // Nothing else changes from the state before, so this flag alone has to switch all eight off.
    dialogs.modeless = true;
    check({"modeless dialog", {false, false, false, false, false, false, false, false}});
}

TEST_F(PlatformCommands, MachineSetupAlwaysAndPropertiesOnlyForAPlatformMachine)
{
    EXPECT_TRUE(Enabled(32877));
    Command(32877);
    // Sent while the part list is active, this must not reach the properties dialog; the same
    // command counts once a platform with a machine is active.
    Command(38575);
    EXPECT_EQ(dialogs.setups, 1);
    EXPECT_EQ(dialogs.properties, 0) << "the part list has no machine";
    Command(38574);
    Command(38575);
    EXPECT_EQ(dialogs.properties, 1);
}

TEST_F(PlatformCommands, NewProjectAsksForItsMachineOnlyWhenTheUserWantsIt)
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    // Gives a missing machine a visible name, so one comparison covers both outcomes and no null
    // pointer is followed.
    const auto activeMachine = [&]() -> std::wstring {
        MachineLayer::IMachine* machine = MachineLayer::GetActiveMachine(Db());
        return machine ? machine->GetName() : L"(none)";
    };
    // The preference has not been switched on yet, so the new project asks for nothing.
    document->OnNewDocument();
    EXPECT_EQ(dialogs.newProjects, 0);
    ASSERT_TRUE(preferences->SetValue(L"View/Mode", L"file_new_dialog", true));
    document->OnNewDocument();
    EXPECT_EQ(activeMachine(), L"Printer");
    EXPECT_NE(LockedAreas::GetManager(MachineLayer::GetActiveMachine(Db())), nullptr);
    // A new name for the choice shows that the next project takes the machine chosen now and does
    // not keep the one before.
    dialogs.machineChoice->SetName(L"Other");
    document->OnNewDocument();
    EXPECT_EQ(activeMachine(), L"Other");
    dialogs.machineOk = false; // cancelled: the project stays without one
    document->OnNewDocument();
    // The fake hands over a machine even when cancelled, so this also shows that the refusal is
    // heeded.
    EXPECT_EQ(activeMachine(), L"(none)");
    dialogs.machineOk = true;
    dialogs.machineChoice.reset(); // no machine chosen
    document->OnNewDocument();
    EXPECT_EQ(activeMachine(), L"(none)");
    // Five new documents were made, and the first one, before the preference was set, did not ask.
    EXPECT_EQ(dialogs.newProjects, 4);
    // Shared by the whole process like the unload flag, so it is switched off again for later
    // tests.
    preferences->SetValue(L"View/Mode", L"file_new_dialog", false);
}

} // namespace
