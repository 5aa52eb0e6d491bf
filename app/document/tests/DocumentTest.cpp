/*
 * Checks how the document opens and imports files, which codes it posts, how it reacts to the
 * model's notifications, and how its commands and dialogs behave. Most tests write a small STL
 * file, open or import it through the document, and then read back the parts in the active data
 * set, the recorded codes or the prompter's log. The three fixture aliases only sort the tests
 * into groups; the set-up is the same. Dialog answers are scripted before the dialog is run. The
 * project reader, the new-document handler and the platform flags outlive a single document, so
 * tests that set them put them back.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <typeinfo>

#include "DocumentFixture.h"
#include "common/MUserUnit.h"
#include "document/FrontEndSlots.h"
#include "document/commands/DocumentCommands.h"
#include "document/dialogs/PartDialogs.h"
#include "document/FileNameParts.h"
#include "document/LabelData.h"
#include "document/parts/PartContainer.h"
#include "model/scene/core/IPreferences.h"
#include "kernel/mesh/core/MStlBase.h"
#include "mfcext/CmdDispatch.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Prompter.h"
#include "model/scene/items/MachineLayer.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"

using namespace doctest_support;

namespace {

// Gives the importer a fixed answer in place of a real check: 1 has the part converted, 2 has it
// removed again.
class WrongUnits : public StlUnitsSizeChecker {
public:
    explicit WrongUnits(int answer) : m_answer(answer) {}
    int Check(CorvanCore::Part*) override { return m_answer; }

private:
    int m_answer;
};

// The unit belongs to a shared instance, so it is put back in the destructor, which also runs when
// a failed ASSERT leaves the test early.
class UnitScope {
public:
    // The old unit is read in the initializer, before the body overwrites it.
    explicit UnitScope(MUserUnit::UNIT_TYPE unit) : m_old(MUserUnit::GetInstance().GetUnit())
    {
        MUserUnit::GetInstance().SetUnit(unit);
    }
    ~UnitScope() { MUserUnit::GetInstance().SetUnit(m_old); }

private:
    MUserUnit::UNIT_TYPE m_old;
};

using DocumentOpen = DocumentTest;
using DocumentNotifications = DocumentTest;
using DocumentCommands = DocumentTest;

} // namespace

TEST_F(DocumentOpen, DispatchesOnTheLastExtensionOfTheFileName)
{
    // Each row's file holds these same valid STL bytes, so only the name can decide: notes.txt is
    // refused although its content would load.
    const std::string cube = BinaryStl(Cube(0, 0, 0, 10));
    std::wstring handed;
    DocumentProjectFiles files;
    // Without a reader a project cannot be opened; this one only notes the path, so a project row
    // leaves no parts.
    files.loadProject = [&](CCorvanDoc&, const std::wstring& path, bool) {
        handed = path;
        return true;
    };
    SetDocumentProjectFiles(files);
    // The folder must exist before the rows that write into it. Its name ends in .stl to show that
    // a dot in a folder name does not count: README in it has no extension.
    ASSERT_EQ(::mkdir(folder.File("x.stl").c_str(), 0700), 0);
    struct Case {
        const char* name;
        bool opened;
        size_t parts;
        bool project;
        const wchar_t* told; // empty: nothing is said
    } cases[] = {
        {"part.STL", true, 1, false, L""},
        {"part.stl", true, 1, false, L""},
        {"Mixed.Stl", true, 1, false, L""},
        // A project in a folder that looks like an STL file is a project.
        {"x.stl/p.corvan", true, 0, true, L""},
        {"a.stl.bak", false, 0, false, L"Corvan does not open files of the type '.bak'"},
        {"notes.txt", false, 0, false, L"Corvan does not open files of the type '.txt'"},
        {"x.stl/README", false, 0, false, L"has no file extension that tells Corvan what it holds"},
        {"order.mts", false, 0, false, L"opens only in the tooling-quotation mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hvn::win::Prompter::ClearLog();
        handed.clear();
        const std::string path = Stl(c.name, cube);
        EXPECT_EQ(document->OnOpenDocument(W(path).c_str()), c.opened ? TRUE : FALSE);
        // Three STL rows in succession leave one part each time, not one, two and three, because
        // opening resets the model first.
        EXPECT_EQ(Parts().size(), c.parts);
        EXPECT_EQ(handed, c.project ? W(path) : L"");
        const auto& log = hvn::win::Prompter::Log();
        // Stops the test when nothing was logged, as the text of the first entry is read next.
        ASSERT_EQ(log.size(), *c.told ? 1u : 0u);
        if (*c.told)
            EXPECT_NE(log[0].text.find(c.told), std::wstring::npos) << hvn::win::WideToUtf8(log[0].text);
    }
    SetDocumentProjectFiles({});
    // An unreadable part file is refused with a message, after the model was reset.
    hvn::win::Prompter::ClearLog();
    // This name was never written to the folder, so the type is accepted and it is the reading
    // that fails.
    EXPECT_EQ(document->OnOpenDocument(W(folder.File("missing.stl")).c_str()), FALSE);
    EXPECT_EQ(MessageBoxes(), 1u);
    EXPECT_TRUE(Parts().empty());
}

TEST_F(DocumentOpen, ConvertedPartIsScaledAndAnnounced)
{
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        double factor;
    } cases[] = {{MUserUnit::UNIT_MM, 25.4}, {MUserUnit::UNIT_INCH, 1 / 25.4}};
    for (const Case& c : cases) {
        UnitScope unit(c.unit);
        // Clears the part of the previous unit, and does so before the recorder is attached, so
        // the code of the new document is not recorded.
        document->OnNewDocument();
        CodeRecorder codes(*document);
        WrongUnits convert(1);
        CorvanCore::Part* part = nullptr;
        const std::string path = Stl("unit.stl", BinaryStl(Cube(0, 0, 0, 10)));
        ASSERT_TRUE(document->IMPORT_STL_EX(W(path), false, true, part, -1, true, true, &convert, 1, nullptr));
        ASSERT_NE(part, nullptr);
        // The edge of 10 comes in as 10 * 10000 = 100000 internal units. Conversion gives 2540000
        // with millimetres as the user's unit and about 3937 with inches; the tolerance of 2
        // allows for rounding to whole units.
        const double expected = 10.0 * 10000.0 * (c.unit == MUserUnit::UNIT_MM ? 1.0 : 1.0) * c.factor;
        EXPECT_NEAR(part->GetStl()->GetBoundingBoxMaxX(), expected, 2.0);
        // Asks only that 11 is among the codes, leaving open what else an import posts and in
        // which order.
        EXPECT_NE(std::find(codes.codes.begin(), codes.codes.end(), 11), codes.codes.end());
        EXPECT_TRUE(document->IsModified());
    }
    // Answer 2 removes the part again; the import still succeeds.
    WrongUnits remove(2);
    CorvanCore::Part* part = nullptr;
    const std::string path = Stl("remove.stl", BinaryStl(Cube(0, 0, 0, 10)));
    document->OnNewDocument();
    // A true result does not mean there is a part: callers have to look at the part pointer as
    // well, which is null here.
    EXPECT_TRUE(document->IMPORT_STL_EX(W(path), false, true, part, -1, true, true, &remove, 1, nullptr));
    EXPECT_EQ(part, nullptr);
    EXPECT_TRUE(Parts().empty());
}

TEST_F(DocumentNotifications, ANewDocumentRestartsTheFrontEndUnlessSkippedOnce)
{
    int starts = 0;
    // The fixture has already made its first document by now, so the count starts with the call
    // below. The handler refers to a local variable and must be gone before the test ends.
    DocumentFrontEnd::SetNewDocumentHandler([&starts] { ++starts; });
    document->OnNewDocument();
    EXPECT_EQ(starts, 1);
    // The request is used up by the next new document; the one after that starts the front end
    // again.
    DocumentFrontEnd::SkipNextNewDocumentHandler();
    document->OnNewDocument();
    EXPECT_EQ(starts, 1) << "skipped once";
    document->OnNewDocument();
    EXPECT_EQ(starts, 2);
    // An empty handler takes the old one out, and a new document then has to work without any.
    DocumentFrontEnd::SetNewDocumentHandler({});
    document->OnNewDocument();
    EXPECT_EQ(starts, 2);
}

// Only the page in use in the prepare-platform state, with the mode not running, has a view
// set up again start pick and place.
TEST(FrontEndSlots, PickAndPlaceRestartsOnlyForItsPageInThePreparePlatformState)
{
    // The first row meets all three conditions; each of the others breaks exactly one, so no
    // condition can be dropped unnoticed.
    const struct {
        bool preparePlatform, page, running, restarts;
    } cases[] = {
        {true, true, false, true},
        {true, true, true, false},
        {true, false, false, false},
        {false, true, false, false},
    };
    for (const auto& c : cases) {
        DocumentFrontEnd::SetPreparePlatformActive(c.preparePlatform);
        DocumentFrontEnd::SetPickAndPlacePageActive(c.page);
        EXPECT_EQ(DocumentFrontEnd::RestartsPickAndPlace(c.running), c.restarts)
            << c.preparePlatform << c.page << c.running;
    }
    // The flags are static and there is no fixture here to reset them, so later tests would find
    // them as the last row left them.
    DocumentFrontEnd::SetPreparePlatformActive(false);
    DocumentFrontEnd::SetPickAndPlacePageActive(false);
}

TEST_F(DocumentNotifications, UndoIsFramedByFourAndFiveAndNewProjectPostsThirtyThree)
{
    CodeRecorder codes(*document);
    document->OnNewDocument();
    // Compares the whole list, so a new document must post 33 once and nothing else.
    EXPECT_EQ(codes.codes, std::vector<int32_t>{33});
    codes.codes.clear();
    CorvanCore::Part* part = nullptr;
    ASSERT_TRUE(document->IMPORT_STL_EX(W(Stl("u.stl", BinaryStl(Cube(0, 0, 0, 5)))), false, true, part, -1, true, true,
                                        nullptr, 1, nullptr));
    ASSERT_EQ(Parts().size(), 1u);
    // Drops the codes of the import, so that the first and last entries below belong to the undo.
    codes.codes.clear();
    EXPECT_TRUE(manager.Undo());
    // With a single code, front and back would be the same entry; two are needed for a frame.
    ASSERT_GE(codes.codes.size(), 2u);
    EXPECT_EQ(codes.codes.front(), 4);
    EXPECT_EQ(codes.codes.back(), 5);
    EXPECT_TRUE(Parts().empty()); // one undo removes the imported part
}

// The document has to keep one saved redraw state per nested operation. Here the outer saves off
// and the inner saves on, and they come back as on, then off. A single saved flag would be
// overwritten by the inner operation and leave redraw on at the end.
TEST_F(DocumentNotifications, NestedOperationsRestoreRedrawInReverseOrder)
{
    namespace N = CorvanCore::Notifications;
    host.redrawEnabled = false; // already off before the outer operation
    document->OnNotification(N::BeforeExecuteOperation());
    host.redrawEnabled = true; // something turned it on inside
    document->OnNotification(N::BeforeExecuteOperation());
    EXPECT_FALSE(host.redrawEnabled);
    document->OnNotification(N::AfterExecuteOperation());
    EXPECT_TRUE(host.redrawEnabled); // the inner state
    document->OnNotification(N::AfterExecuteOperation());
    EXPECT_FALSE(host.redrawEnabled); // the outer state, last
    document->OnNotification(N::AfterExecuteOperation()); // unmatched: nothing
    EXPECT_FALSE(host.redrawEnabled);
}

TEST_F(DocumentNotifications, SelectionChangeDropsTheMouseModeUnlessItIsKept)
{
    namespace N = CorvanCore::Notifications;
    struct Case {
        int32_t mode;
        uint32_t mask;
        // Mask 0x10 drops the mode except for 11 and 61, which are kept. Mode 12 appears twice to
        // show that the mask matters too: with 0x400 it stays.
        int pops;
    } cases[] = {{65, 0x10, 1}, {11, 0x10, 0}, {61, 0x10, 0}, {12, 0x10, 1}, {12, 0x400, 0}};
    for (const Case& c : cases) {
        host.topMouseMode = c.mode;
        // Reset for each row, since the host counts on and the expected numbers are per
        // notification.
        host.mouseModesPopped = 0;
        document->OnNotification(N::OperationCompleted(c.mask));
        EXPECT_EQ(host.mouseModesPopped, c.pops) << c.mode;
    }
}

TEST_F(DocumentNotifications, AMachineChangeMovesTheSupportBaseToItsPlatform)
{
    CorvanCore::Part* part = nullptr;
    ASSERT_TRUE(document->IMPORT_STL_EX(W(Stl("s.stl", BinaryStl(Cube(0, 0, 0, 5)))), false, true, part, -1, true, true,
                                        nullptr, 1, nullptr));
    ASSERT_NE(part, nullptr);
    MSupport* support = CreateSupportOfType(part->GetStl(), 2);
    // A start value unrelated to the machine, so that the move onto its platform shows.
    support->platformHeight = 12345;
    auto* machine = new MachineLayer::MachineRP();
    MachineLayer::SetMachine(Db()->GetActiveDataSet(), machine);
    const int32_t base = machine->GetMachineDefinition().GetPlatform().position[2];
    EXPECT_EQ(support->platformHeight, base) << "a new machine takes the supports onto its platform";
    auto plane = std::make_unique<SupportPlane>();
    // One end of the plane lies on the base and the other 2000 above it. Only what stands on the
    // old base may follow the platform, so the two ends have to behave differently below.
    SetPlaneBottom(false, *plane, float(base), float(base + 2000));
    // Added after the machine was set, so the plane goes through the second move only.
    support->NewSurface(1)->planes.Append(std::move(plane));
    // A copy is changed and handed back, so the new platform reaches the machine through
    // SetMachineDefinition, whose effect on the supports is checked next.
    MSAXMachine definition = machine->GetMachineDefinition();
    definition.GetPlatform().position[2] = base - 7000;
    machine->SetMachineDefinition(definition);
    // The supports follow a changed definition of the same machine just as they follow a new
    // machine.
    EXPECT_EQ(support->platformHeight, base - 7000);
    const SupportPlane& moved = *support->Surface(0)->planes.First();
    EXPECT_FLOAT_EQ(PlaneBottom(moved, 0), float(base - 7000)) << "the end on the old base moved";
    EXPECT_FLOAT_EQ(PlaneBottom(moved, 1), float(base + 2000));
}

TEST_F(DocumentCommands, BindsAllCommandsOnTheDispatcher)
{
    size_t count = 0;
    const DocumentCommandBinding* table = GetDocumentCommandBindings(count);
    std::set<unsigned> ids;
    size_t commands = 0, statuses = 0;
    // Counts distinct ids and the two kinds of handler separately, as a row may lack either.
    // Adding or removing a binding means changing the totals below: 123 commands and 111 statuses
    // make 234.
    for (size_t i = 0; i < count; ++i) {
        ids.insert(table[i].id);
        commands += table[i].command != nullptr;
        statuses += table[i].status != nullptr;
    }
    EXPECT_EQ(ids.size(), 124u);
    EXPECT_EQ(commands, 123u);
    EXPECT_EQ(statuses, 111u);
    EXPECT_EQ(commands + statuses, 234u);

    // Each bound status is answered by the dispatcher; the document's map answers 38500
    // (command from the dispatcher), the dispatcher 32959 (command from the map).
    for (size_t i = 0; i < count; ++i) {
        CCmdUI ui;
        ui.m_nID = table[i].id;
        const BOOL handled = document->OnCmdMsg(table[i].id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        // Rows with neither a status nor a pending owner are not asserted on, since nothing in the
        // table says how their update is answered.
        if (table[i].status || table[i].pendingOwner) {
            EXPECT_TRUE(handled) << table[i].id;
        }
        // A command whose work is not built is greyed, whatever its own rule says.
        if (table[i].pendingOwner) {
            EXPECT_FALSE(ui.m_bEnabled) << table[i].id;
        }
    }
    CCmdUI ui;
    EXPECT_TRUE(document->OnCmdMsg(38500, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
    EXPECT_TRUE(document->OnCmdMsg(38500, int(CN_COMMAND), nullptr, nullptr));
    EXPECT_TRUE(document->OnCmdMsg(32959, int(CN_COMMAND), nullptr, nullptr));
    EXPECT_TRUE(document->OnCmdMsg(33360, int(CN_COMMAND), nullptr, nullptr)); // the map's range
    CCmdUI none;
    none.m_nID = 32800;
    // No status of its own, but pending: greyed rather than offered doing nothing.
    EXPECT_TRUE(document->OnCmdMsg(32800, int(CN_UPDATE_COMMAND_UI), &none, nullptr));
    EXPECT_FALSE(none.m_bEnabled);
    CCmdUI unknown;
    // An id bound neither on the dispatcher nor in the map has to come back as not handled, so
    // routing can go on.
    EXPECT_FALSE(document->OnCmdMsg(12345, int(CN_COMMAND), nullptr, nullptr));

    // Undo's status follows the undo list.
    CCmdUI undo;
    // The fixture has only made a new document, so there is nothing to undo and the command is
    // greyed.
    document->OnCmdMsg(57643, int(CN_UPDATE_COMMAND_UI), &undo, nullptr);
    EXPECT_FALSE(undo.m_bEnabled);
}

// The dispatch abandons the command as failed (the box names the bad cast) and greys its status.
TEST_F(DocumentCommands, ForeignTargetFailsAsABadCast)
{
    MFCA::CmdMessageDispatcher dispatcher;
    RegisterDocumentCommandHandlers(dispatcher);
    // A plain command target that is not a CCorvanDoc, which is what the bound handlers need to
    // cast to.
    CCmdTarget other;
    CCmdUI ui;
    // Enabled beforehand, so that finding it greyed afterwards is the work of the dispatch.
    ui.m_bEnabled = TRUE;
    hvn::win::Prompter::ClearLog();
    for (int code : {int(CN_COMMAND), int(CN_UPDATE_COMMAND_UI)}) {
        MFCA::CmdMessage message(other, 32775, code, code == int(CN_COMMAND) ? nullptr : &ui, nullptr);
        // The failure is still reported as handled; the exception must not escape from the
        // dispatcher.
        EXPECT_TRUE(dispatcher.DispatchMessage(MFCA::CmdMessageCall(message, nullptr, nullptr))) << code;
    }
    EXPECT_FALSE(ui.m_bEnabled);
    const std::vector<hvn::win::Prompt> asked = hvn::win::Prompter::Log();
    // Two messages but one box: the failed status update only greys the item, as a box at every
    // update would be in the way.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].text.find(L"bad cast"), std::wstring::npos) << asked[0].text;
}

TEST_F(DocumentCommands, ContinueRoutingLetsTheUpdateGoOn)
{
    MFCA::CmdMessageDispatcher dispatcher;
    // An id of the test's own on a fresh dispatcher, so the document's table plays no part.
    BindDocumentUIStatus(dispatcher, 4242, &CCorvanDoc::OnUpdateEmpty);
    CCmdUI ui;
    MFCA::CmdMessage message(*document, 4242, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
    EXPECT_TRUE(dispatcher.DispatchMessage(MFCA::CmdMessageCall(message, nullptr, nullptr)));
    ui.m_bContinueRouting = TRUE; // as a handler that asked for it leaves it
    // Answers false, meaning not handled, so that routing goes on, and clears the flag, so that
    // the request holds for this one message.
    EXPECT_FALSE(MFCA::CmdMessageUIStatusTraits::DefaultResult(message));
    EXPECT_FALSE(ui.m_bContinueRouting);
}

TEST_F(DocumentOpen, PendingFileOpensOnceAndCurrentDocumentPosts)
{
    EXPECT_EQ(CCorvanDoc::GetCurrent(), document.get());
    // With no file pending the call answers false and opens nothing.
    EXPECT_FALSE(document->OpenPendingFile()); // nothing pending
    document->SetPendingFile(W(Stl("pending.stl", BinaryStl(Cube(0, 0, 0, 3)))));
    EXPECT_TRUE(document->OpenPendingFile());
    EXPECT_EQ(Parts().size(), 1u);
    // The path is cleared by the opening, which is what keeps the same file from being opened a
    // second time.
    EXPECT_TRUE(document->GetPendingFile().empty());
    // Attached only now, so the codes posted while the file was opened are not in the list.
    CodeRecorder codes(*document);
    EXPECT_TRUE(PostCurrentDocumentNotification(31, nullptr));
    EXPECT_EQ(codes.codes, std::vector<int32_t>{31});
    // Destroyed ahead of the fixture, whose own reset then finds an empty pointer. The current
    // document must be cleared with it, or the post below would reach a destroyed object.
    document.reset();
    EXPECT_EQ(CCorvanDoc::GetCurrent(), nullptr);
    EXPECT_FALSE(PostCurrentDocumentNotification(31, nullptr));
}

TEST_F(DocumentOpen, FileAssociationPromptStoresItsBoxes)
{
    // The document made the elements; clearing "do not ask" asks again at start-up.
    CorvanCore::IPreferences* p = CorvanCore::IPreferences::GetInstance();
    ASSERT_NE(p, nullptr);
    // The stored value is the opposite of the box: false, do not ask at start-up, has to show as a
    // ticked "do not ask".
    ASSERT_TRUE(p->SetValue(L"General/File_Associations", L"associate_stl_files_ask_at_startup", false));
    bool dontAskShown = false;
    DialogStep step;
    // Looks at the box before the step changes it; that is why it can be ticked here although
    // checks unticks it.
    step.inspect = [&](HWND d) { dontAskShown = IsDlgButtonChecked(d, CDlgPromptFileAssociation::IDC_DONT_ASK) != 0; };
    step.checks = {{CDlgPromptFileAssociation::IDC_DONT_ASK, false}, {CDlgPromptFileAssociation::IDC_STL, true}};
    hvn::win::Prompter::ScriptSteps({MakeStep(step)});
    CDlgPromptFileAssociation dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dontAskShown);
    // The default given in these three reads is the opposite of the expected value, so an element
    // that was not stored fails the test instead of passing by its default.
    EXPECT_TRUE(CorvanCore::GetPreference<bool>(L"General/File_Associations", L"associate_stl_files_ask_at_startup", false));
    EXPECT_TRUE(CorvanCore::GetPreference<bool>(L"General/File_Associations", L"associate_stl_files", false));
    EXPECT_FALSE(CorvanCore::GetPreference<bool>(L"General/File_Associations", L"associate_cvx_files", true));
}

// Cancel keeps the associations as they were; a ticked "do not ask again" is kept all the
// same (the question does not come back), and an unticked one changes nothing. The labels
// name what they associate.
TEST_F(DocumentOpen, FileAssociationPromptCancelKeepsOnlyTheTick)
{
    CorvanCore::IPreferences* p = CorvanCore::IPreferences::GetInstance();
    ASSERT_NE(p, nullptr);
    const wchar_t* chapter = L"General/File_Associations";
    for (const bool tick : {false, true}) {
        SCOPED_TRACE(tick);
        // Set afresh on each turn, because the ticked turn changes the stored value.
        ASSERT_TRUE(p->SetValue(chapter, L"associate_stl_files_ask_at_startup", true));
        ASSERT_TRUE(p->SetValue(chapter, L"associate_stl_files", false));
        std::wstring projectsLabel;
        DialogStep step;
        step.inspect = [&](HWND d) { projectsLabel = ItemText(d, CDlgPromptFileAssociation::IDC_HVNAMX); };
        // The STL box is ticked on both turns to prove that Cancel throws it away.
        step.checks = {{CDlgPromptFileAssociation::IDC_DONT_ASK, tick}, {CDlgPromptFileAssociation::IDC_STL, true}};
        step.button = IDCANCEL;
        hvn::win::Prompter::ScriptSteps({MakeStep(step)});
        CDlgPromptFileAssociation dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // Ticked stores false, unticked leaves the true from above, so the expected value is the
        // opposite of the tick both times.
        EXPECT_EQ(CorvanCore::GetPreference<bool>(chapter, L"associate_stl_files_ask_at_startup", true), !tick);
        EXPECT_FALSE(CorvanCore::GetPreference<bool>(chapter, L"associate_stl_files", true)) << "no association";
        EXPECT_NE(projectsLabel.find(L"(*.HvnAMX)"), std::wstring::npos);
        EXPECT_NE(projectsLabel, L"Projects (*.HvnAMX)") << "names what it associates";
    }
}

// File.Project.Load offers the program's types, projects first, each as description and
// patterns, only types the document opens; choosing the STL entry and a file loads it.
TEST_F(DocumentOpen, TheLoadDialogOffersTheTypesTheDocumentOpens)
{
    const std::wstring filter = ProjectLoadFilter();
    std::vector<std::wstring> pieces;
    // Splits at each bar, keeping empty pieces: "a|b||" gives "a", "b" and "". The last one stands
    // for the closing double bar and is taken off below, which leaves pairs.
    for (size_t at = 0; at < filter.size();) {
        const size_t bar = filter.find(L'|', at);
        pieces.push_back(filter.substr(at, bar - at));
        at = bar + 1;
    }
    ASSERT_GE(pieces.size(), 4u);
    EXPECT_EQ(pieces.back(), L"") << "ends with ||";
    pieces.pop_back();
    ASSERT_EQ(pieces.size() % 2, 0u) << "description and patterns";
    EXPECT_EQ(pieces[0], L"Corvan projects (*.corvan)");
    EXPECT_EQ(pieces[1], L"*.corvan");
    std::set<std::wstring> patterns;
    for (size_t i = 0; i < pieces.size(); i += 2) {
        EXPECT_FALSE(pieces[i].empty());
        // FilterPatterns expects a description in front of the patterns, so a dummy "x" is
        // supplied.
        for (const std::wstring& p : filenameparts::FilterPatterns(L"x|" + pieces[i + 1])) {
            patterns.insert(p);
            // Drops the star: "*.stl" is asked as ".stl".
            EXPECT_TRUE(OpensAsDocumentFile(p.substr(1))) << std::string(p.begin(), p.end());
        }
    }
    // A set, so a pattern offered in more than one entry counts once. A type added to the filter
    // has to be added here and be accepted by OpensAsDocumentFile.
    EXPECT_EQ(patterns, (std::set<std::wstring>{L"*.corvan", L"*.stl", L"*.corvanPart", L"*.cvx", L"*.mgr"}));
    for (const wchar_t* other : {L".amf", L".mtl", L".ruv", L".mte", L".txt", L"", L"."})
        EXPECT_FALSE(OpensAsDocumentFile(other));

    // The dialog: its title, then the STL entry (the third: projects, STL with colours) and b.stl.
    const std::string cube = BinaryStl(Cube(0, 0, 0, 10));
    const std::wstring stl = W(Stl("b.stl", cube));
    hvn::win::PromptStep choose;
    choose.answer = IDOK;
    // The number before the bar is the index of the filter entry, counted from 0; the file to
    // choose follows it.
    choose.text = L"#2|" + stl;
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::ScriptSteps({choose});
    document->OnFileProjectLoad();
    const auto log = hvn::win::Prompter::Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].kind, L"FileOpen");
    CString title;
    title.LoadString(34605);
    // An empty title would also match an empty caption, so the comparison below needs this check
    // first.
    EXPECT_FALSE(title.IsEmpty());
    EXPECT_EQ(log[0].caption, std::wstring(title.GetString()));
    // Asks whether the text starts with the project entry; the log shows line breaks where the
    // filter has bars.
    EXPECT_EQ(log[0].text.rfind(L"Corvan projects (*.corvan)\n*.corvan\n", 0), 0u);
    EXPECT_EQ(Parts().size(), 1u) << "the chosen STL file is loaded";
}

TEST_F(DocumentOpen, ProjectOpenResetsFirstAndModifiedCloseAsks)
{
    CorvanCore::Part* part = nullptr;
    ASSERT_TRUE(document->IMPORT_STL_EX(W(Stl("p.stl", BinaryStl(Cube(0, 0, 0, 3)))), false, true, part, -1, true,
                                        true, nullptr, 1, nullptr));
    EXPECT_TRUE(document->IsModified());
    // No project reader is installed: the open fails, but the model was reset before.
    EXPECT_EQ(document->OnOpenDocument(W(folder.File("project.corvan")).c_str()), FALSE);
    EXPECT_TRUE(Parts().empty());

    // A project reader that is installed is handed the path.
    std::wstring handed;
    DocumentProjectFiles files;
    // The flag tells the reader which of the two types it gets: true for .corvanPart, false for
    // .corvan.
    files.loadProject = [&](CCorvanDoc&, const std::wstring& path, bool partFile) {
        handed = path + (partFile ? L"|parts" : L"|project");
        return true;
    };
    SetDocumentProjectFiles(files);
    // Neither this file nor the next exists on disk: the document chooses by extension, in either
    // case of letters, and leaves the reading to the reader.
    EXPECT_EQ(document->OnOpenDocument(W(folder.File("b.CORVAN")).c_str()), TRUE);
    EXPECT_EQ(handed, W(folder.File("b.CORVAN")) + L"|project");
    EXPECT_EQ(document->OnOpenDocument(W(folder.File("c.corvanPart")).c_str()), TRUE);
    EXPECT_EQ(handed, W(folder.File("c.corvanPart")) + L"|parts");
    SetDocumentProjectFiles({});

    // The framework's save question: Cancel keeps the document, No lets it go.
    document->SetModifiedFlag(TRUE);
    // Two answers for the two calls below, used in this order.
    hvn::win::Prompter::Script({IDCANCEL, IDNO});
    EXPECT_FALSE(document->SaveModified());
    EXPECT_TRUE(document->SaveModified());
}

TEST_F(DocumentOpen, DefaultMemoryStatesSwitchOnlyWhatDiffers)
{
    CorvanCore::Part* part = nullptr;
    ASSERT_TRUE(document->IMPORT_STL_EX(W(Stl("m.stl", BinaryStl(Cube(0, 0, 0, 3)))), false, true, part, 0, false,
                                        true, nullptr, 1, nullptr));
    DocumentHooks::IPartMemoryStates& states = DocumentHooks::GetPartMemoryStates();
    // Counted after the import, which makes undo entries of its own.
    const size_t entries = manager.GetUndoList().size();
    EXPECT_TRUE(states.EnsureActivePartsInMemory(false, 0, true));
    EXPECT_EQ(manager.GetUndoList().size(), entries); // already standard: nothing recorded
    // A real change of state, from 0 to 1, so that the next call has something to bring back.
    EXPECT_TRUE(states.EnsurePartMemoryState(part, 1, true));
    EXPECT_EQ(int(part->GetStl()->GetStorageState()), 1);
    EXPECT_TRUE(states.EnsurePartsInMemory({part}, true));
    EXPECT_EQ(int(part->GetStl()->GetStorageState()), 0);
}

namespace {

TEST_F(DocumentNotifications, LabelDataIsMadeOnFirstRequestAndKept)
{
    // Asking whether there is label data must not make it, or this check would change what it
    // reports.
    EXPECT_FALSE(document->HasLabelData());
    MLabelData& label = document->GetLabelData();
    label.AddLine(L"kept");
    EXPECT_TRUE(document->HasLabelData());
    // The same object on each request, so a reference taken earlier stays good and the line added
    // through it is still there.
    EXPECT_EQ(&document->GetLabelData(), &label);
    ASSERT_EQ(document->GetLabelData().Lines().size(), 1u);
}

} // namespace
