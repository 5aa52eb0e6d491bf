/*
 * Checks when document commands are enabled, checked or greyed with a reason, and where parts land
 * when they are moved to the default position. The tests share a document and a fake tool state,
 * whose fields stand for the support type, mouse mode, tool and module that the command rules ask
 * about. A test changes parts, selection or these fields and then asks for the status again.
 * StatusOf reads a pending command's own rule, while the tests of greying reasons go through the
 * document's normal routing. Tool page slots are reached statically, so the tests that fill them
 * also empty them again.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <utility>

#include "DocumentFixture.h"
#include "document/DocumentHooks.h"
#include "document/commands/CommandReasons.h"
#include "document/commands/DocumentCommands.h"
#include "document/commands/FurtherCommands.h"
#include "document/commands/PlatformCommands.h"
#include "machines/MSAXMachine.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/items/Group.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/PartUtilities.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CString.h"

namespace {

using namespace doctest_support;
using CorvanCore::Part;

// Answers from plain fields that a test may change between two queries. The support type and the
// presence of a support are kept apart, so a part can have a support and still report type -1.
class FakeToolState : public IDocumentToolState {
public:
    int32_t GetSupportStructureType(const Part* part) const override
    {
        // A lookup with find works in a const method and adds no entry; a part that was never
        // listed reports -1.
        const auto it = types.find(part);
        return it == types.end() ? -1 : it->second;
    }
    int32_t GetActiveMouseModeKind() const override { return mouseMode; }
    int32_t GetActiveSupportTool() const override { return tool; }
    int32_t GetCurrentModule() const override { return module; }
    bool IsSupport2DEditVisible() const override { return editVisible; }
    bool HasSupport(const Part* part) const override { return supported.count(part) != 0; }

    std::map<const Part*, int32_t> types;
    std::set<const Part*> supported;
    // The starting -1 matches none of the mouse modes (8, 9) or tools (1 to 3) that the tests set.
    int32_t mouseMode = -1, tool = -1, module = 0;
    bool editVisible = false;
};

class FurtherCommands : public DocumentTest {
protected:
    FurtherCommands() { InstallDocumentToolState(&state); }
    // The hook holds a pointer to a member of this fixture. The destructor body runs before
    // members are destroyed, so the pointer is withdrawn while the state still exists.
    ~FurtherCommands() override { InstallDocumentToolState(nullptr); }

    Part* AddPart(float x, float y, float z)
    {
        const size_t before = Parts().size();
        // The part is a cube with 10 mm edges, which is 100000 units in the integer boxes below.
        // EXPECT is used because gtest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(ImportStlFile(document.get(), W(Stl("p.stl", BinaryStl(Cube(x, y, z, 10)))), false, -1));
        EXPECT_EQ(before + 1, Parts().size());
        return Parts().back();
    }
    struct Status {
        bool enabled;
        int check;
    };
    // The command's own rule, as it answers once its work is built (a pending command's
    // bound status greys whatever the rule says: PendingCommandsGreyWithTheirOwner).
    Status StatusOf(unsigned id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        size_t count = 0;
        const DocumentCommandBinding* bindings = GetDocumentCommandBindings(count);
        // A binding that has both a pending owner and a status method is called directly through
        // its member pointer, which bypasses the greying that pending commands get from OnCmdMsg.
        // Other commands fall through to the normal route below.
        for (size_t i = 0; i < count; ++i)
            if (bindings[i].id == id && bindings[i].pendingOwner && bindings[i].status) {
                (document.get()->*bindings[i].status)(&ui);
                return {ui.m_bEnabled != FALSE, ui.m_nCheck};
            }
        EXPECT_TRUE(document->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr)) << id;
        return {ui.m_bEnabled != FALSE, ui.m_nCheck};
    }

    FakeToolState state;
};

TEST_F(FurtherCommands, SupportToolsNeedAnEditableStructureAndAreCheckedForTheirTool)
{
    Part* part = AddPart(0, 0, 0);
    part->SetSelected(true);
    const unsigned tools[] = {38366, 38367, 38368};
    // The placement mode that runs them is installed.
    for (unsigned id : tools)
        DocumentHooks::GetToolPageCommand(id).run = [] {};
    // Types 13 to 16 turn the tools off, while 0, 12 and 17 leave them on, so both edges of the
    // excluded range are covered. Type -1 is also what the fake reports for a part it does not
    // know.
    const struct {
        int32_t type;
        bool enabled;
    } types[] = {{-1, false}, {0, true}, {12, true}, {13, false}, {14, false}, {15, false}, {16, false}, {17, true}};
    for (const auto& t : types) {
        state.types[part] = t.type;
        for (unsigned id : tools)
            EXPECT_EQ(t.enabled, StatusOf(id).enabled) << "type " << t.type << " command " << id;
    }
    // A support without surfaces yet: a point makes the first one; lines and gussets need one.
    state.types[part] = -1;
    // HasSupport is now true while the type is still -1, which tells this case apart from the
    // first row of the table.
    state.supported.insert(part);
    EXPECT_TRUE(StatusOf(38366).enabled);
    EXPECT_FALSE(StatusOf(38367).enabled);
    EXPECT_FALSE(StatusOf(38368).enabled);
    state.supported.clear();
    // Type 1 is an ordinary editable structure, so the check marks are tested on enabled commands.
    state.types[part] = 1;
    for (int32_t tool = 1; tool <= 3; ++tool)
        for (int32_t mode : {9, 8}) {
            state.mouseMode = mode;
            state.tool = tool;
            // A command is checked when the mode is 9 and the tool is its own. With mode 9 and
            // tool 2, k = 1 matches and 38367 alone is checked; with mode 8 none is.
            for (int32_t k = 0; k < 3; ++k)
                EXPECT_EQ(mode == 9 && k + 1 == tool ? 1 : 0, StatusOf(tools[k]).check)
                    << "mode " << mode << " tool " << tool << " command " << tools[k];
        }
    // Nothing selected: off.
    part->SetSelected(false);
    EXPECT_FALSE(StatusOf(38366).enabled);
    for (unsigned id : tools)
        DocumentHooks::GetToolPageCommand(id) = DocumentHooks::ToolPageCommand();
}

TEST_F(FurtherCommands, CommandsFollowPartsSelectionMachineAndSupports)
{
    // Slicing, supports and placement commands in three states of the active data set.
    const struct {
        unsigned id;
        bool empty, parts, partsSelectedSupported;
    } rules[] = {
        {38707, false, false, true},  // translate to default position: selected parts
        {33074, false, true, true},   // save supports: parts
        {33022, false, false, true},  // export supports: a supported selected part
        {33094, false, false, true},  // unload supports
        {32963, false, false, true},  // slice all: machine and parts
        {162, false, false, true},
        {38256, true, true, true},    // project save: always
    };
    // The column picks the expected value: 0 for no parts, 1 for an unselected part, 2 for a
    // selected part with a support type and a machine. The states build on each other, so the
    // calls must stay in this order.
    auto check = [&](int column) {
        for (const auto& r : rules) {
            const bool expected = column == 0 ? r.empty : column == 1 ? r.parts : r.partsSelectedSupported;
            EXPECT_EQ(expected, StatusOf(r.id).enabled) << "state " << column << " command " << r.id;
        }
    };
    check(0);
    Part* part = AddPart(0, 0, 0);
    // Deselected explicitly, so that the second state does not depend on whether an import selects
    // its part.
    part->SetSelected(false);
    check(1);
    part->SetSelected(true);
    state.types[part] = 2;
    auto* machine = new MachineLayer::MachineRP();
    MachineLayer::SetMachine(Db()->GetActiveDataSet(), machine);
    check(2);
}

TEST_F(FurtherCommands, SupportEditWindowNeedsTheSupportModuleAndIsCheckedWhileShown)
{
    AddPart(0, 0, 0);
    // Each condition is missing once: first the right module without any work, then the work with
    // the wrong module, then both together. A rule that looked at one of them alone would fail
    // here.
    state.module = 1;
    EXPECT_FALSE(StatusOf(38398).enabled) << "greyed until the window's module hands in its work";
    DocumentHooks::GetToolPageCommand(38398).run = [] {};
    state.module = 0;
    EXPECT_FALSE(StatusOf(38398).enabled);
    state.module = 1;
    EXPECT_TRUE(StatusOf(38398).enabled);
    EXPECT_EQ(0, StatusOf(38398).check);
    state.editVisible = true;
    EXPECT_EQ(1, StatusOf(38398).check);
    DocumentHooks::GetToolPageCommand(38398) = DocumentHooks::ToolPageCommand();
}

TEST_F(FurtherCommands, PartMovedToTheDefaultPositionHasItsBoxMinimumThere)
{
    Part* part = AddPart(-35, 12.5f, 7);
    const struct {
        bool machine;
        int32_t position[3];
    } cases[] = {
        {false, {100000, 100000, 100000}}, // the default machine description: 10 mm each
        {true, {-20000, 5000, 0}},
    };
    // The second case starts from where the first left the part, so the move has to reach an
    // absolute position: x goes from 100000 to -20000, a shift of -120000. The case without a
    // machine must come first, because the machine stays set afterwards.
    for (const auto& c : cases) {
        if (c.machine) {
            auto* machine = new MachineLayer::MachineRP();
            MSAXMachine definition;
            std::copy(c.position, c.position + 3, definition.GetPlatform().defaultPartPosition.begin());
            machine->SetMachineDefinition(definition);
            MachineLayer::SetMachine(Db()->GetActiveDataSet(), machine);
        }
        document->MovePartToDefaultPosition(part);
        // The box holds the minimum and maximum of each axis in turn, so the lower corner is at
        // indexes 0, 2 and 4.
        const CorvanCore::IntegerBox box = CorvanCore::GetExactPartBox(part);
        EXPECT_EQ(c.position[0], box[0]);
        EXPECT_EQ(c.position[1], box[2]);
        EXPECT_EQ(c.position[2], box[4]);
        EXPECT_EQ(box[0] + 100000, box[1]) << "moved, not scaled";
    }
}

TEST_F(FurtherCommands, TranslateToDefaultPositionMovesEachUnitInOneUndoableStep)
{
    Part* a = AddPart(-35, 12.5f, 7);
    Part* b = AddPart(40, 0, 0);
    Part* grouped = AddPart(60, 0, 5);
    Part* unselected = AddPart(90, 90, 90);
    // The two grouped cubes lie 20 mm apart in x and 5 mm in z. Moved as one unit, b goes from x
    // 400000 to -20000 and the other from 600000 to 180000, which keeps the 200000 between them.
    // Moved singly, both would land on the same spot.
    CorvanCore::Group::Create({b, grouped});
    for (Part* p : {a, b, grouped})
        p->SetSelected(true);
    unselected->SetSelected(false);
    auto* machine = new MachineLayer::MachineRP();
    MSAXMachine definition;
    definition.GetPlatform().defaultPartPosition = {-20000, 5000, 0};
    machine->SetMachineDefinition(definition);
    MachineLayer::SetMachine(Db()->GetActiveDataSet(), machine);
    const CorvanCore::IntegerBox untouched = CorvanCore::GetExactPartBox(unselected);
    const CorvanCore::IntegerBox before = CorvanCore::GetExactPartBox(a);
    // Counted after the whole setup, so that the difference below belongs to the command alone.
    const size_t entries = manager.GetUndoList().size();

    document->OnCmdMsg(38707, int(CN_COMMAND), nullptr, nullptr);
    ASSERT_EQ(entries + 1, manager.GetUndoList().size()) << "one step";
    EXPECT_EQ(40, manager.GetUndoList().back()->GetOperation()->GetKind());
    const CorvanCore::IntegerBox moved = CorvanCore::GetExactPartBox(a);
    EXPECT_EQ((std::array<int32_t, 3>{moved[0], moved[2], moved[4]}), (std::array<int32_t, 3>{-20000, 5000, 0}));
    // The group's lower corner lands there; its members keep their spacing.
    const CorvanCore::IntegerBox first = CorvanCore::GetExactPartBox(b), second = CorvanCore::GetExactPartBox(grouped);
    EXPECT_EQ(-20000, first[0]);
    EXPECT_EQ(0, first[4]);
    EXPECT_EQ(200000, second[0] - first[0]);
    EXPECT_EQ(50000, second[4] - first[4]);
    EXPECT_EQ(untouched, CorvanCore::GetExactPartBox(unselected));

    // One undo has to be enough to bring the part back, since the command added a single entry.
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(before, CorvanCore::GetExactPartBox(a));
}

// New surface and Remove from surface have no work: greyed with a sentence that tells the
// person how to get there instead, with a part present or not.
TEST_F(FurtherCommands, WorklessSurfaceCommandsTellWhyTheyAreGreyed)
{
    for (bool withPart : {false, true}) {
        if (withPart)
            AddPart(0, 0, 0)->SetSelected(true);
        // Each pair is a command id and the id of its sentence in the string table. The expected
        // text is loaded from there, so rewording the sentence does not break the test.
        for (const auto& [id, sentence] : {std::pair<unsigned, UINT>{33776, 48880}, {33778, 48881}}) {
            CString text;
            ASSERT_TRUE(text.LoadString(sentence));
            EXPECT_EQ(ToldReason(*document, id), text.GetString()) << id << " part " << withPart;
        }
    }
}

TEST_F(FurtherCommands, PendingCommandsGreyWithTheirOwnerWhateverTheirRuleSays)
{
    Part* part = AddPart(0, 0, 0);
    part->SetSelected(true);
    // Type 0 with a selected part satisfies the rule of 38366, so its grey state can come only
    // from the command being pending.
    state.types[part] = 0;
    const struct {
        unsigned id;
        const wchar_t* reason;
    } rows[] = {
        {38366, L"pending: support editing"},      // no placement mode installed, its rule would enable it
        {33093, L"pending: the tool page of command 33093"}, // the export's slot, filled by the creation tools
        {33522, L"pending: document commands"},
        {32800, L"pending: the tool page of command 32800"}, // the label sheet's slot, filled by printing
    };
    for (const auto& row : rows) {
        ReasonRecordingCmdUI ui;
        ui.m_nID = row.id;
        // This asks OnCmdMsg and not StatusOf, which would skip the pending check. The document
        // reports the command as handled even though it ends up disabled.
        EXPECT_TRUE(document->OnCmdMsg(row.id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr)) << row.id;
        EXPECT_FALSE(ui.m_bEnabled) << row.id;
        EXPECT_EQ(ui.GetReason(), row.reason) << row.id;
    }
    // A built command's rule names the fact that fails it.
    part->SetSelected(false);
    ReasonRecordingCmdUI ui;
    ui.m_nID = 32775; // Tools.Mirror
    EXPECT_TRUE(document->OnCmdMsg(32775, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
    EXPECT_FALSE(ui.m_bEnabled);
    EXPECT_EQ(ui.GetReason(), L"no part selected");
}

} // namespace
