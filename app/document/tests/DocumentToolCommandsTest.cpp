// The tool commands: Z compensation, connecting marked triangles, the small-part filter and
// the one-step commands without a dialog (automatic colours, noise shells, marked surfaces).
#include "DocumentFixture.h"

#include <functional>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "model/operations/commands/DocumentOperations.h"
#include "model/operations/parts/PartOperationServices.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/repair/profile/AutomaticFix.h"
#include "machines/MSAXMachine.h"
#include "model/operations/parts/OperationNoiseShells.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/win/window/Prompter.h"

using namespace doctest_support;

namespace {

// Stands in for the tool dialogs. The dialog methods write preset values into the caller's
// structure and return `answer`, true for OK and false for cancel. They write the values even when
// `answer` is false, so a cancelling test also shows that the command ignores what was typed. The
// vectors log what the commands handed over.
class ScriptedDialogs : public DocumentHooks::IToolDialogs {
public:
    bool RunHollowDialog(DocumentHooks::HollowValues& v) override
    {
        v.wallThickness = wall;
        return answer;
    }
    // The run that follows the dialog logs only the wall, which arrives here already converted to
    // whole internal units. It returns true whatever `answer` says, so `walls` having an entry
    // means that the command got past its own checks.
    bool RunHollow(const std::vector<CorvanCore::Part*>&, const DocumentHooks::HollowValues&, int32_t w) override
    {
        walls.push_back(w);
        return true;
    }
    bool RunZCompensationDialog(ZCompensation::ZCompensationParameters& v) override
    {
        v = zValues;
        return answer;
    }
    bool RunZCompensation(const std::vector<CorvanCore::Part*>& parts,
                          const ZCompensation::ZCompensationParameters&) override
    {
        zRuns.push_back(parts.size());
        return true;
    }
    bool RunMarkedTrianglesStitcher(double& length, double& angle) override
    {
        // The pair is logged before the length is replaced, so `offered` holds the defaults the
        // command proposed and not the values it gets back.
        offered.push_back({length, angle});
        if (answerLength)
            length = *answerLength;
        return answer;
    }
    bool RunPartFilterDialog(DocumentHooks::PartFilterValues& v) override
    {
        v = filter;
        return answer;
    }
    bool RunRemoveIdenticalTrianglesDialog(int32_t& same, int32_t& opposite) override
    {
        same = identical.first;
        opposite = identical.second;
        return answer;
    }

    bool RunRescaleDialog(const std::vector<CorvanCore::Part*>& parts, OperationRescaleParameters& v) override
    {
        // The parts are counted before the answer is given, so a cancelled dialog leaves an entry
        // too.
        rescaled.push_back(parts.size());
        v = rescale;
        return answer;
    }

    bool answer = true;
    OperationRescaleParameters rescale;
    std::vector<size_t> rescaled;
    double wall = 0.0;
    std::vector<int32_t> walls;
    ZCompensation::ZCompensationParameters zValues;
    std::vector<size_t> zRuns;
    std::vector<std::pair<double, double>> offered;
    // Empty leaves the offered length as it is, like a person who presses OK without typing.
    std::optional<double> answerLength;
    DocumentHooks::PartFilterValues filter;
    // The first number chooses triangles lying the same way round, the second those turned over.
    std::pair<int32_t, int32_t> identical{1, 0};
};

// Puts the scripted dialogs in place of the real ones for one test. They are registered by
// address, so the destructor takes them out before the member goes. It also sets the unit back to
// millimetres, because the unit belongs to a singleton that outlives the fixture.
class ToolCommands : public DocumentTest {
protected:
    ToolCommands() { DocumentHooks::InstallToolDialogs(&dialogs); }
    ~ToolCommands() override
    {
        DocumentHooks::InstallToolDialogs(nullptr);
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    }
    // Makes a cube with an edge of the given millimetres, scaled to internal units and cut to a
    // whole number, and puts it into the active data set. The tests use the returned pointer but
    // never delete it.
    CorvanCore::Part* AddCube(double millimetres, bool selected)
    {
        auto* part = new CorvanCore::Part(CubeMesh(int32_t(millimetres * StdBase::MInternalUnits::Get())));
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        part->SetSelected(selected);
        return part;
    }
    // Goes through the document's command routing, which runs the handler before it returns, so a
    // test can check the result on the next line.
    void Command(UINT id) { document->OnCmdMsg(id, int(CN_COMMAND), nullptr, nullptr); }

    ScriptedDialogs dialogs;
    CodeRecorder codes{*document};
};

} // namespace

TEST_F(ToolCommands, RescaleRunsTheDialogsBlockAsOneStepOverTheSelectedParts)
{
    Command(32778);
    EXPECT_TRUE(dialogs.rescaled.empty()) << "no selected part: no dialog";
    CorvanCore::Part* part = AddCube(10, true);
    AddCube(10, false);
    // Doubling about the part's own centre turns the 10 mm edge into 20 mm, which the box at the
    // end confirms.
    dialogs.rescale.factorX = dialogs.rescale.factorY = dialogs.rescale.factorZ = 2.0;
    dialogs.rescale.aroundOwnCenter = true;
    dialogs.answer = false;
    Command(32778);
    EXPECT_TRUE(manager.GetUndoList().empty()) << "cancelled";
    dialogs.answer = true;
    Command(32778);
    // Two dialogs, the cancelled one and the confirmed one, each offered one part: the unselected
    // cube is not counted.
    EXPECT_EQ(dialogs.rescaled, (std::vector<size_t>{1, 1}));
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    const CorvanCore::IntegerBox box = CorvanCore::GetExactPartBox(part);
    EXPECT_EQ(box[1] - box[0], int32_t(20 * StdBase::MInternalUnits::Get()));
}

TEST_F(ToolCommands, ZeroZCompensationDoesNothing)
{
    AddCube(10, true);
    // The dialog is confirmed here, since `answer` starts as true, so it is the zero alone that
    // stops the command before the run, the posted code and the undo step.
    dialogs.zValues.compensation = 0.0;
    Command(32834);
    EXPECT_TRUE(dialogs.zRuns.empty());
    EXPECT_TRUE(codes.codes.empty());
    EXPECT_TRUE(manager.GetUndoList().empty());

    dialogs.zValues.compensation = 0.25;
    Command(32834);
    EXPECT_EQ(dialogs.zRuns, std::vector<size_t>{1});
    EXPECT_EQ(codes.codes, std::vector<int32_t>{10});
}

TEST_F(ToolCommands, AMachineThatCompensatesAtExportRefusesTheTool)
{
    AddCube(10, true);
    auto* machine = new MachineLayer::MachineRP();
    // The flag is later cleared through this same pointer, which works only because the data set
    // keeps this very machine object and not a copy.
    machine->GetMachineDefinition().GetExportPart().ApplyZCompensation = true;
    MachineLayer::SetMachine(Db()->GetActiveDataSet(), machine);
    dialogs.zValues.compensation = 0.25;
    // Empties the log so that the single entry expected below can only come from this command.
    hvn::win::Prompter::ClearLog();
    Command(32834);
    EXPECT_TRUE(dialogs.zRuns.empty());
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u) << "37317";
    // The machine stays and only the flag changes. The tool now runs, so the refusal depends on
    // the flag and not on there being a machine.
    machine->GetMachineDefinition().GetExportPart().ApplyZCompensation = false;
    Command(32834);
    EXPECT_EQ(dialogs.zRuns, std::vector<size_t>{1});
}

TEST_F(ToolCommands, ConnectOffersTheUnitsDefaultsAndRunsInInternalUnits)
{
    std::vector<double> lengths;
    // Replaces the real connecting step and notes the length it is given. It captures a local by
    // reference, so it has to be removed before the test returns.
    Operations::SetMarkedTrianglesFixer([&](MStlBase&, double, double length) { lengths.push_back(length); });
    AddCube(10, true);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    // Typed in inches: 0.01 in is 0.254 mm, the length expected below. The second run types
    // nothing and so uses the offered 0.1 mm.
    dialogs.answerLength = 0.01;
    Command(33669);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    dialogs.answerLength.reset();
    Command(33669);
    // The offered length depends on the unit, 0.005 for inches and 0.1 for millimetres, while the
    // angle is 5 in both.
    EXPECT_EQ(dialogs.offered, (std::vector<std::pair<double, double>>{{0.005, 5.0}, {0.1, 5.0}}));
    const double unit = StdBase::MInternalUnits::Get();
    // The fixer receives internal units rounded to a whole number, whichever unit the person typed
    // in.
    EXPECT_EQ(lengths, (std::vector<double>{double(std::llround(0.254 * unit)), double(std::llround(0.1 * unit))}));
    EXPECT_EQ(codes.codes, (std::vector<int32_t>{17, 17}));
    // Cancel: nothing runs, nothing is posted.
    dialogs.answer = false;
    Command(33669);
    EXPECT_EQ(lengths.size(), 2u);
    EXPECT_EQ(codes.codes.size(), 2u);
    Operations::SetMarkedTrianglesFixer(nullptr);
}

// The dialog's two choices reach the step in its order: the same triangle once more and once
// turned over, removed by the choice that names each, as one step Undo takes back.
TEST_F(ToolCommands, RemoveDoubleTrianglesRunsTheDialogsChoicesAsOneStep)
{
    CorvanCore::Part* part = AddCube(10, true);
    MStlBase* mesh = part->GetStl();
    ASSERT_NE(mesh, nullptr);
    const uint32_t clean = uint32_t(mesh->CountTriangles());
    MStlTriangle* first = nullptr;
    // The walk visits all triangles, so the test on `first` keeps the first one instead of ending
    // with the last.
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (!first)
            first = t;
    });
    ASSERT_NE(first, nullptr);
    // Corner order gives a triangle its facing: 0, 1, 2 repeats the original and 0, 2, 1 turns it
    // over. The two additions therefore make one double of each kind.
    MStlPoint* corners[3] = {first->points[0], first->points[1], first->points[2]};
    mesh->AddTriangle(corners[0], corners[1], corners[2]);
    mesh->AddTriangle(corners[0], corners[2], corners[1]);
    // With a clean cube of 12 triangles the mesh starts at 14. Cancelling leaves 14, either choice
    // alone leaves 13 and both together leave 12.
    const struct {
        std::pair<int32_t, int32_t> choices;
        bool answer;
        uint32_t left;
    } cases[] = {{{1, 0}, false, clean + 2}, {{1, 0}, true, clean + 1}, {{0, 1}, true, clean + 1}, {{1, 1}, true, clean}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.choices.first << " " << c.choices.second << " " << c.answer);
        codes.codes.clear();
        dialogs.identical = c.choices;
        dialogs.answer = c.answer;
        Command(33558);
        EXPECT_EQ(part->GetStl()->CountTriangles(), c.left);
        // The expected count is 1 for each confirmed row, and not a growing number, because the
        // undo at the end of the row empties the list again.
        EXPECT_EQ(manager.GetUndoList().size(), c.answer ? 1u : 0u);
        EXPECT_EQ(codes.codes, c.answer ? std::vector<int32_t>{17} : std::vector<int32_t>{});
        if (c.answer) {
            // Undo brings both doubles back. The next row needs them, as its expected count starts
            // from the same 14 triangles.
            ASSERT_TRUE(manager.Undo());
            EXPECT_EQ(part->GetStl()->CountTriangles(), clean + 2);
        }
    }
}

TEST_F(ToolCommands, SmallPartFilterByEachCriterion)
{
    AddCube(1, false);
    AddCube(10, true);
    // Criterion 0 compares the area, 1 the volume and 2 the number of triangles. A part goes only
    // if its value is strictly below the limit, so a cube of volume 1000 survives the limit 1000
    // but not 1000.5.
    const struct {
        int32_t criterion;
        double area, volume;
        int32_t triangles;
        bool allParts;
        size_t left;
    } cases[] = {
        {0, 7.0, 0, 0, true, 1}, // area 6 below 7, 600 not
        {1, 0, 1000.0, 0, true, 1}, // volume 1 below 1000, 1000 not
        {1, 0, 1000.5, 0, false, 1}, // only the selected large one: removed
        {2, 0, 0, 12, true, 2}, // 12 triangles are not fewer than 12
    };
    for (const auto& c : cases) {
        // Limits that the chosen criterion does not use are passed as 0, which shows that they
        // play no part in the decision.
        dialogs.filter = {c.allParts, c.criterion, c.area, c.volume, c.triangles, L"filter"};
        Command(33753);
        EXPECT_EQ(Parts().size(), c.left) << c.criterion << " " << c.allParts;
        EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 414);
        // Each row needs both cubes, so the removal is undone. The assertion after it ends the
        // test if one is missing, since the later counts would then mean nothing.
        manager.Undo();
        ASSERT_EQ(Parts().size(), 2u);
    }

    // Emptying the data set posts 2, then 33.
    codes.codes.clear();
    // One more than the 12 triangles of a cube, so both cubes fall below the limit and the data
    // set becomes empty.
    dialogs.filter = {true, 2, 0, 0, 13, L"all"};
    Command(33753);
    EXPECT_TRUE(Parts().empty());
    EXPECT_EQ(codes.codes, (std::vector<int32_t>{2, 33}));
}

TEST_F(ToolCommands, HollowRefusesAWallOfNoInternalUnits)
{
    AddCube(10, true);
    // Half a unit is 0.00005 mm, so this is 0.4 of a unit and rounds down to a wall of nothing.
    // The check has to come after the rounding, because the typed value itself is above zero.
    dialogs.wall = 0.00004; // rounds to 0 internal units
    Command(32972);
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    // The expected text is loaded by its number, so the test holds when the wording changes.
    CString text;
    text.LoadString(34183);
    EXPECT_EQ(hvn::win::Prompter::Log()[0].text, std::wstring(text.GetString()));
    EXPECT_TRUE(dialogs.walls.empty());
    EXPECT_TRUE(codes.codes.empty());

    dialogs.wall = 0.00005; // half a unit: away from zero
    Command(32972);
    EXPECT_EQ(dialogs.walls, std::vector<int32_t>{1});
    EXPECT_EQ(codes.codes, std::vector<int32_t>{17});
}

// Each command without a dialog changes only the selected parts, in one step Undo takes
// back; with nothing selected it says so and records nothing.
TEST_F(ToolCommands, OneStepCommandsChangeTheSelectionAndUndo)
{
    const auto coloured = [](CorvanCore::Part* p) {
        uint32_t n = 0;
        p->GetStl()->ForEachTriangle([&](MStlTriangle* t) { n += GetTriangleColor(*p->GetStl(), t) != STL_NO_COLOR; });
        return n;
    };
    const auto colourOf = [](CorvanCore::Part* p, uint32_t colour) {
        uint32_t n = 0;
        p->GetStl()->ForEachTriangle([&](MStlTriangle* t) { n += GetTriangleColor(*p->GetStl(), t) == colour; });
        return n;
    };
    // Marks the first two triangles of the walk, which is why the marked-surface case expects a
    // count of 2.
    const auto markTwo = [](CorvanCore::Part* p) {
        int i = 0;
        p->GetStl()->ForEachTriangle([&](MStlTriangle* t) {
            if (i++ < 2)
                p->GetMarking()->Mark(t);
        });
    };
    // The repair's own judgement of what is noise, as the program installs it.
    SetNoiseShellFinder([](MStlBase& mesh) { return FindNoiseShells(&mesh); });
    // Each row gives a command, what to do to both cubes first, what to count, the count before
    // and after, and the posted codes. Automatic colours reach all 12 triangles. The noise row
    // adds one tiny triangle, making 13, and the command takes it away again. The last row colours
    // the two marked triangles.
    const struct {
        UINT id;
        std::function<void(CorvanCore::Part*)> prepare;
        std::function<uint32_t(CorvanCore::Part*)> measure;
        uint32_t before, after;
        std::vector<int32_t> codes;
    } cases[] = {
        {33560, nullptr, coloured, 0, 12, {29}},
        {38482, [](CorvanCore::Part* p) { p->GetStl()->AddTriangle(50000, 0, 0, 50005, 0, 0, 50000, 5, 0); },
         [](CorvanCore::Part* p) { return uint32_t(p->GetStl()->CountTriangles()); }, 13, 12, {}},
        {38676, markTwo, [&](CorvanCore::Part* p) { return colourOf(p, 0x00333333u); }, 0, 2, {29}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CorvanCore::Part* selected = AddCube(10, true);
        CorvanCore::Part* other = AddCube(10, false);
        // The unselected cube is prepared in the same way, so it offers the command the same work
        // and shows that only the selection kept it out.
        if (c.prepare) {
            c.prepare(selected);
            c.prepare(other);
        }
        ASSERT_EQ(c.measure(selected), c.before);

        // Deselected at first, so the first call must answer with a message alone. The second
        // call, with the part selected again, then differs in nothing else.
        selected->SetSelected(false);
        hvn::win::Prompter::ClearLog();
        Command(c.id);
        EXPECT_EQ(Messages(), std::vector<std::wstring>{Text(37334)}) << "nothing selected";
        EXPECT_TRUE(manager.GetUndoList().empty());

        selected->SetSelected(true);
        codes.codes.clear();
        Command(c.id);
        EXPECT_EQ(c.measure(selected), c.after);
        EXPECT_EQ(c.measure(other), c.before) << "a part left out of the selection";
        EXPECT_EQ(codes.codes, c.codes);
        ASSERT_EQ(manager.GetUndoList().size(), 1u);
        ASSERT_TRUE(manager.Undo());
        EXPECT_EQ(c.measure(selected), c.before);
        // The cubes of this row stay in the data set. If this one stayed selected, the next row's
        // check with nothing selected would fail.
        selected->SetSelected(false);
    }
    SetNoiseShellFinder(nullptr);
}
