// The fix runner: its log lines, the undo steps it makes and merges, cancels and memory
// exhaustion between and inside parts, the marks and placement the repair sees, and the
// stitch parameter lines.
#include "FixTestSupport.h"

#include <new>
#include <optional>

#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/parts/UniquePart.h"

using namespace fixtest;
using Corvan::Fix::OperationResult;
using Strings = std::vector<std::string>;

namespace {

// Only the step switches are replaced by fresh ones, all off; the tolerances and other settings
// keep what the profile's constructor gave them. A test then turns on just the steps it needs.
MStlBaseOperatorFixerProfile NoSteps()
{
    MStlBaseOperatorFixerProfile p;
    p.automatic = FixProfileAutomatic();
    return p;
}

// The turn is applied first and the shift after it. The shift is in whole units, so the fractions
// that rounding has to deal with come from the turn alone.
MMTransformMatrix Turned30()
{
    MMTransformMatrix t;
    t.RotateZYX(0, 0, 30);
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(12345, 678, 90));
    t.PreMultiply(shift);
    return t;
}

class FixRunner : public FixTest {
protected:
    OperationResult Run(MStlBaseOperatorFixerProfile profile, const std::vector<CorvanCore::Part*>& parts, int32_t kind)
    {
        return Corvan::Fix::FixParts(profile, parts, kind, true);
    }
};

// Refuses every part, as the support check does for parts with supports.
class Refusing : public CorvanCore::IContractValidator {
public:
    // The answer does not depend on the items, so registering the validator is enough to block a
    // run on an otherwise good part.
    bool Validate(const std::vector<CorvanCore::IDataItem*>&) override { return false; }
    std::wstring GetValidatorId() const override { return L"refuse"; }
    bool IsActiveByDefault() const override { return true; }
};

} // namespace

TEST_F(FixRunner, EachEnabledStepLogsItsParameterLine)
{
    struct Case {
        const char* what;
        // This is a plain function pointer, so the setters capture nothing and can change only the
        // profile and global state such as the user unit.
        void (*set)(MStlBaseOperatorFixerProfile&);
        Strings lines;
    };
    const Case cases[] = {
        {"normals",
         [](MStlBaseOperatorFixerProfile& p) {
             p.automatic.normals = true;
             // Lengths are stored in ten-thousandths of a millimeter: 1000 is logged as 0.100000
             // and 125 as 0.012500. Angles and iterations are logged as they are.
             p.normals.tolerances.distance = 1000;
             p.normals.tolerances.delta = 125;
             p.normals.tolerances.angle = 30.5f;
             p.normals.tolerances.iterations = 3;
         },
         {"... Normal Fixing: Edge tolerance: 0.100000, Delta tolerance: 0.012500, Angle tolerance: 30.500000, "
          "Iterations: 3"}},
        {"normals in inches",
         [](MStlBaseOperatorFixerProfile& p) {
             // The logged lengths follow the user unit. One inch is 25.4 mm or 254000 stored
             // units, so 254000 gives 1.000000 and 127 gives 0.000500.
             MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
             p.automatic.normals = true;
             p.normals.tolerances.distance = 254000;
             p.normals.tolerances.delta = 127;
             p.normals.tolerances.angle = 0;
             p.normals.tolerances.iterations = 1;
         },
         {"... Normal Fixing: Edge tolerance: 1.000000, Delta tolerance: 0.000500, Angle tolerance: 0.000000, "
          "Iterations: 1"}},
        {"stitch estimated",
         [](MStlBaseOperatorFixerProfile& p) {
             p.automatic.stitch = true;
             p.badEdges.selfEstimate = true;
             // With selfEstimate on, the line says "auto" and this distance must not show up in
             // it. The delta is still logged as a number.
             p.badEdges.tolerances.distance = 999;
             p.badEdges.tolerances.delta = 2500;
             p.badEdges.tolerances.angle = 45;
             p.badEdges.tolerances.iterations = 4;
         },
         {"... Stitching: Edge tolerance: auto, Delta tolerance: 0.250000, Angle tolerance: 45.000000, Iterations: 4"}},
        {"stitch by distance",
         [](MStlBaseOperatorFixerProfile& p) {
             p.automatic.stitch = true;
             p.badEdges.tolerances.distance = 250;
             p.badEdges.tolerances.delta = 0;
             p.badEdges.tolerances.angle = 1.25f;
             p.badEdges.tolerances.iterations = 2;
         },
         {"... Stitching: Edge tolerance: 0.025000, Delta tolerance: 0.000000, Angle tolerance: 1.250000, Iterations: 2"}},
        {"planar holes",
         [](MStlBaseOperatorFixerProfile& p) {
             p.automatic.holes = true;
             p.holes.holesType = 0;
             p.holes.conditional = true;
         },
         {"... Hole Filling: Fill type: planar, Conditional: true"}},
        {"ruled holes",
         [](MStlBaseOperatorFixerProfile& p) {
             p.automatic.holes = true;
             p.holes.holesType = 1;
         },
         {"... Hole Filling: Fill type: ruled, Conditional: false"}},
        {"free-form holes",
         [](MStlBaseOperatorFixerProfile& p) {
             p.automatic.holes = true;
             p.holes.holesType = 2;
             // Grid size and tangent appear only in the line for free-form filling; the planar and
             // ruled lines end after the conditional flag. Here 15000 becomes 1.500000.
             p.holes.gridSize = 15000;
             p.holes.tangent = true;
         },
         {"... Hole Filling: Fill type: freeform, Conditional: false, Grid size: 1.500000, Tangent: true"}},
        {"unknown hole type",
         [](MStlBaseOperatorFixerProfile& p) {
             p.automatic.holes = true;
             // The step is switched on, but a type outside 0 to 2 yields no line at all rather
             // than one with a made-up name.
             p.holes.holesType = 3;
         },
         {}},
        {"unify", [](MStlBaseOperatorFixerProfile& p) { p.automatic.unify = true; }, {"... Unify"}},
        {"small triangles",
         [](MStlBaseOperatorFixerProfile& p) {
             p.automatic.sharpTriangles = true;
             p.sharpTriangles.tolerances.distance = 200;
             p.sharpTriangles.tolerances.angle = 10;
         },
         {"... Filter Small Triangles: Filter distance: 0.020000, Threshold angle: 10.000000"}},
        {"every step, in order",
         [](MStlBaseOperatorFixerProfile& p) { ResetToApplicationDefaults(p); },
         {"... Normal Fixing: Edge tolerance: 0.200000, Delta tolerance: 0.000000, Angle tolerance: 10.000000, "
          "Iterations: 3",
          "... Stitching: Edge tolerance: 0.025000, Delta tolerance: 0.050000, Angle tolerance: 60.000000, Iterations: 4",
          "... Hole Filling: Fill type: planar, Conditional: false", "... Unify",
          "... Filter Small Triangles: Filter distance: 0.020000, Threshold angle: 5.000000"}},
        {"no step", [](MStlBaseOperatorFixerProfile&) {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setter runs on a profile without steps, so each logged line comes from what the case
        // itself turned on. In the case with every step, the application defaults overwrite this
        // start.
        MStlBaseOperatorFixerProfile profile = NoSteps();
        c.set(profile);
        testlog::Capture log("Log");
        Corvan::Fix::DescribeFixProfile(profile);
        EXPECT_EQ(LogLines(log), c.lines);
        // The unit belongs to a singleton and the inch case changes it, so it is put back before
        // the next case computes its numbers.
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    }
}

TEST_F(FixRunner, AWholeRunLogsItsScopeStepsAndParts)
{
    CorvanCore::Part* a = AddPart(L"a", Cube(10000), true);
    CorvanCore::Part* b = AddPart(L"b", Cube(20000), true);
    // The repair does nothing, so the lines checked below come from the runner and not from work
    // on the meshes.
    Corvan::Fix::SetPartRepair([](AutomaticFixTarget&) {});
    MStlBaseOperatorFixerProfile profile = NoSteps();
    profile.automatic.unify = true;
    testlog::Capture log("Log");
    EXPECT_EQ(Run(profile, {a, b}, 89), OperationResult::Succeeded);
    const Strings lines = LogLines(log);
    // Six lines are the least the checks below need: the scope line, four lines compared as a
    // block, and the result. Stopping here keeps the iterators inside the vector.
    ASSERT_GE(lines.size(), 6u);
    // Only the prefix is compared, which leaves the wording of the scope line open.
    EXPECT_EQ(lines[0].substr(0, 2), "D:");
    EXPECT_EQ(Strings(lines.begin() + 1, lines.begin() + 5),
              (Strings{"... Unify", "... on Parts:", "... - a", "... - b"}));
    EXPECT_EQ(lines.back(), "S:Succeeded");
    // The status display is opened and returned to idle once per part, so two parts give two
    // pairs.
    EXPECT_EQ(status.lines, (std::vector<std::wstring>{L"begin Repairing part", L"idle", L"begin Repairing part", L"idle"}));
}

TEST_F(FixRunner, EachRunIsOneStepAndRunsOfOneCommandJoinUnlessAnotherStepComesBetween)
{
    struct Case {
        const char* what;
        std::vector<int32_t> runs;   // kinds of FixParts runs; -1 the kind-2000 preparation
        std::vector<bool> merged;    // the undo entries' merged flags afterwards
        // A single undo takes back the last entry together with the entries merged into it. Two
        // runs bring 12 triangles to 14; undoing separate entries leaves 13, while merged ones go
        // back to 12. With kinds 89, 97, 89 there are 15 triangles and three separate entries, so
        // 14 remain.
        uint32_t trianglesAfterUndo; // 12 at the start, one more per run
        bool oneCommand;             // the runs inside one JoinedFixRuns
    };
    // A merged preparation does not count as a step in between, but it does not join two commands
    // either. A run of kind 0 leaves no entry, so its triangle survives the undo: 14 becomes 13.
    const Case cases[] = {
        {"two commands of one kind", {89, 89}, {false, false}, 13, false},
        {"two commands with only a merged preparation between", {89, -1, 89}, {false, true, false}, 13, false},
        {"one command, same kind twice", {89, 89}, {false, true}, 12, true},
        {"one command, another kind between", {89, 97, 89}, {false, false, false}, 14, true},
        {"one command, only a merged preparation between", {89, -1, 89}, {false, true, true}, 12, true},
        {"kind 0 registers nothing", {0, 89}, {false}, 13, true},
        {"the first run of a kind merges with nothing", {97, 89}, {false, false}, 13, true},
    };
    Corvan::Fix::SetPartRepair(AddFarTriangle);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Entries of the previous case would otherwise show up in the list of merged flags and
        // could be taken for a step to join.
        manager.ClearUndoHistory();
        CorvanCore::Part* part = AddPart(L"part", Cube(10000), true);
        // The optional lets the joined scope exist only in the cases that want it, while its
        // lifetime still spans the whole loop over the runs.
        std::optional<Corvan::Fix::JoinedFixRuns> command;
        if (c.oneCommand)
            command.emplace();
        for (int32_t kind : c.runs) {
            if (kind < 0) {
                std::vector<CorvanCore::Part*> prepared;
                ASSERT_TRUE(Corvan::Fix::CollectPartsForFix(prepared, true));
                // Exactly this part is collected because the parts of earlier cases were
                // deselected at the end of their turn.
                EXPECT_EQ(prepared, std::vector<CorvanCore::Part*>{part});
                EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), Corvan::Fix::kPrepareFixKind);
            } else {
                ASSERT_EQ(Run(NoSteps(), {part}, kind), OperationResult::Succeeded);
            }
        }
        // The command ends here, before the history is read and undone, so the flags are checked
        // in their final state.
        command.reset();
        std::vector<bool> merged;
        for (const auto& entry : manager.GetUndoList())
            merged.push_back(entry->IsGroupedWithPrevious());
        EXPECT_EQ(merged, c.merged);
        EXPECT_TRUE(manager.Undo());
        EXPECT_EQ(part->GetStl()->CountTriangles(), c.trianglesAfterUndo);
        part->SetSelected(false);
    }
}

TEST_F(FixRunner, AnUndoneRunIsRedone)
{
    Corvan::Fix::SetPartRepair(AddFarTriangle);
    // The check is repeated for a second kind, since undo and redo must not depend on which
    // command started the run.
    for (const int32_t kind : {89, 95}) {
        SCOPED_TRACE(kind);
        manager.ClearUndoHistory();
        CorvanCore::Part* part = AddPart(L"part", Cube(10000), true);
        ASSERT_EQ(Run(NoSteps(), {part}, kind), OperationResult::Succeeded);
        ASSERT_EQ(part->GetStl()->CountTriangles(), 13u);
        ASSERT_TRUE(manager.Undo());
        // Seeing 12 here matters: without it, the 13 at the end could also mean that the undo had
        // no effect.
        ASSERT_EQ(part->GetStl()->CountTriangles(), 12u);
        EXPECT_TRUE(manager.Redo());
        EXPECT_EQ(part->GetStl()->CountTriangles(), 13u);
        part->SetSelected(false);
    }
}

TEST_F(FixRunner, KindZeroRepairsWithoutAnUndoStepOrScopeLines)
{
    CorvanCore::Part* part = AddPart(L"a", Cube(10000), true);
    Corvan::Fix::SetPartRepair(AddFarTriangle);
    testlog::Capture log("Log");
    EXPECT_EQ(Run(NoSteps(), {part}, 0), OperationResult::Succeeded);
    // The comparison covers the whole log, so the closing result line is missing as well as the
    // scope line. The triangle count below shows that the repair ran all the same.
    EXPECT_EQ(LogLines(log), (Strings{"... on Parts:", "... - a"}));
    EXPECT_EQ(UndoEntries(), 0u);
    EXPECT_EQ(part->GetStl()->CountTriangles(), 13u);
}

TEST_F(FixRunner, NothingToRepairOrRefusedPartsFailWithoutTraces)
{
    CorvanCore::Part* part = AddPart(L"a", Cube(10000), true);
    int repairs = 0;
    Corvan::Fix::SetPartRepair([&](AutomaticFixTarget&) { ++repairs; });
    {
        testlog::Capture log("Log");
        // This comes before the validator is registered, so the empty list alone explains the
        // failure.
        EXPECT_EQ(Run(NoSteps(), {}, 89), OperationResult::Failed);
        EXPECT_TRUE(log.Events().empty());
    }
    // From here on the refusal applies both to FixParts and to CollectPartsForFix, which must turn
    // down the same part.
    manager.GetContractValidatorRegistry().Register(std::make_shared<Refusing>(), CorvanCore::ContractNoSupport);
    {
        testlog::Capture log("Log");
        EXPECT_EQ(Run(NoSteps(), {part}, 89), OperationResult::Failed);
        EXPECT_TRUE(log.Events().empty());
        std::vector<CorvanCore::Part*> prepared{part};
        EXPECT_FALSE(Corvan::Fix::CollectPartsForFix(prepared, true));
    }
    // These checks cover both failures together: no undo entry, no call of the repair and no
    // status text may be left by either.
    EXPECT_EQ(UndoEntries(), 0u);
    EXPECT_EQ(repairs, 0);
    EXPECT_TRUE(status.lines.empty());
}

TEST_F(FixRunner, ACancelBeforeTheFirstPartChangesNothingAndIsTaken)
{
    CorvanCore::Part* part = AddPart(L"a", Cube(10000), true);
    int repairs = 0;
    Corvan::Fix::SetPartRepair([&](AutomaticFixTarget&) { ++repairs; });
    const Points before = SortedPoints(*part->GetStl());
    // The flag is up before the run starts, so the runner has to look at it before it touches the
    // first part. The run still ends with its own result line in the log.
    MProgressManager::SetAbortFlag(true);
    testlog::Capture log("Log");
    EXPECT_EQ(Run(NoSteps(), {part}, 89), OperationResult::Cancelled);
    EXPECT_EQ(LogLines(log).back(), "C:Cancelled");
    EXPECT_EQ(repairs, 0);
    // The points are compared in sorted form, so the order in which the mesh keeps them plays no
    // role.
    EXPECT_EQ(SortedPoints(*part->GetStl()), before);
    EXPECT_TRUE(part->GetTransformation().IsIdentity());
    // Taken: the next run is not cancelled by the same press.
    EXPECT_FALSE(MProgress::GetAbortFlag());
    EXPECT_EQ(Run(NoSteps(), {part}, 89), OperationResult::Succeeded);
    EXPECT_EQ(repairs, 1);
}

TEST_F(FixRunner, TheRepairSeesThePartsMarksAndBothMarkingsComeBackOnEveryPath)
{
    enum class End { Normal, Cancel, OutOfMemory };
    struct Case {
        const char* what;
        End end;
        OperationResult result;
        const char* lastLine;
        // Both the cancel and the exception happen inside the first call, so the second part is
        // not reached and the count stays at 1.
        int repairs; // of the two parts
    };
    const Case cases[] = {
        {"normal end", End::Normal, OperationResult::Succeeded, "S:Succeeded", 2},
        {"cancel during the first part", End::Cancel, OperationResult::Cancelled, "C:Cancelled", 1},
        {"memory runs out in the first part", End::OutOfMemory, OperationResult::Failed, "F:Failed", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CorvanCore::Part* a = AddPart(L"a", Cube(10000), true);
        CorvanCore::Part* b = AddPart(L"b", Cube(10000), true);
        MStlBase& mesh = *a->GetStl();
        a->GetMarking()->Mark(NthTriangle(mesh, 2));
        a->GetMarking()->Mark(NthTriangle(mesh, 5));
        // The two sets differ on purpose, 2 and 5 against 7. Swapping them, merging them or
        // restoring the wrong one would fail a comparison below.
        mesh.GetMarking().Mark(NthTriangle(mesh, 7)); // the mesh's own marks, another set
        const std::vector<bool> partMarks = Marks(*a->GetMarking(), mesh);
        const std::vector<bool> meshMarks = Marks(mesh.GetMarking(), mesh);
        std::vector<std::vector<bool>> seen;
        Corvan::Fix::SetPartRepair([&](AutomaticFixTarget& target) {
            // The repair looks at the mesh's marking but must find the part's marks there, so the
            // runner has to lend them to the mesh for the run and put both sets back afterwards.
            // The snapshot is taken before the cancel or the exception, so it exists in every
            // case.
            seen.push_back(Marks(target.mesh->GetMarking(), *target.mesh));
            if (c.end == End::Cancel)
                MProgressManager::SetAbortFlag(true);
            if (c.end == End::OutOfMemory)
                throw std::bad_alloc();
        });
        // The prompts and status lines are shared by the cases and would otherwise still hold what
        // the previous one left.
        hvn::win::Prompter::ClearLog();
        status.lines.clear();
        testlog::Capture log("Log");
        EXPECT_EQ(Run(NoSteps(), {a, b}, 89), c.result);
        // A wrong count stops the test here, before seen[0] is read from a list that might be
        // empty.
        ASSERT_EQ(int(seen.size()), c.repairs);
        EXPECT_EQ(seen[0], partMarks);
        EXPECT_EQ(Marks(*a->GetMarking(), mesh), partMarks);
        EXPECT_EQ(Marks(mesh.GetMarking(), mesh), meshMarks);
        EXPECT_EQ(LogLines(log).back(), c.lastLine);
        // The abort flag must be down after a cancel too, or the next case would be cancelled
        // before its first part.
        EXPECT_FALSE(MProgress::GetAbortFlag());
        EXPECT_EQ(status.lines.back(), L"idle");
        EXPECT_TRUE(a->GetTransformation().IsIdentity());
        const std::vector<hvn::win::Prompt> prompts = hvn::win::Prompter::Log();
        // Running out of memory is the one ending that reports to the user: a logged error and
        // exactly one message box. A normal end and a cancel stay silent.
        if (c.end == End::OutOfMemory) {
            EXPECT_TRUE(log.Has(log4cxx::Level::ERROR_INT, "Not enough memory"));
            for (const testlog::Event& e : log.Events()) {
                if (e.message == "Not enough memory") {
                    EXPECT_EQ(e.file, "FixUtility");
                }
            }
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0].text, L"There is not enough memory to repair the parts.");
            EXPECT_EQ(prompts[0].icon, MB_ICONERROR);
        } else {
            EXPECT_TRUE(prompts.empty());
        }
        a->SetSelected(false);
        b->SetSelected(false);
    }
}

TEST_F(FixRunner, WithoutStepsARunStillRegistersMergesPointsAndMarksTheFileChanged)
{
    // Two points one unit apart land on one integer point when turned by 30 degrees.
    auto* mesh = new MStlBase();
    // The triangles share p[3], which makes five corner points. Turned by 30 degrees, the one-unit
    // gap between p[0] and p[1] becomes about 0.87 and 0.5 along two axes, both less than a whole
    // unit. After the run the two are one point.
    const int32_t p[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 50000, 0}, {50000, 0, 0}, {0, 0, 50000}};
    mesh->AddTriangle(p[0], p[2], p[3]);
    mesh->AddTriangle(p[1], p[3], p[4]);
    CorvanCore::Part* part = AddPart(L"turned", mesh, true);
    part->SetTransformation(Turned30());
    part->GetOriginalFileInfo()->SetSyncState(false);
    // The file must count as unchanged first, or the opposite answer after the run would prove
    // nothing.
    ASSERT_FALSE(part->GetOriginalFileInfo()->DiffersFromFile());
    const int32_t points = mesh->CountPoints();
    testlog::Capture log("Log");
    EXPECT_EQ(Run(NoSteps(), {part}, 89), OperationResult::Succeeded);
    EXPECT_EQ(mesh->CountPoints(), points - 1);
    EXPECT_EQ(UndoEntries(), 1u);
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 89);
    const Strings lines = LogLines(log);
    // The scope line is skipped; after it no step line may appear, as no step is on.
    EXPECT_EQ(Strings(lines.begin() + 1, lines.end()), (Strings{"... on Parts:", "... - turned", "S:Succeeded"}));
    EXPECT_TRUE(part->GetOriginalFileInfo()->DiffersFromFile());
    // The run works in scene coordinates, yet the part must keep its own placement afterwards.
    EXPECT_TRUE(AreTransformsEqual(part->GetTransformation(), Turned30()));
}

TEST_F(FixRunner, RepeatedRunsInAPlacementLeaveUntouchedPointsWhereTheyWere)
{
    // A side of 12347 turned by 30 degrees gives about 10692.8 and 6173.5, so corners fall between
    // whole units. Turning the rounded values back could shift a point, and three runs would let
    // such shifts add up.
    CorvanCore::Part* part = AddPart(L"a", Cube(12347), true);
    part->SetTransformation(Turned30());
    MStlBase& mesh = *part->GetStl();
    const Points before = SortedPoints(mesh);
    std::vector<Points> inScene;
    Corvan::Fix::SetPartRepair([&](AutomaticFixTarget& target) { inScene.push_back(SortedPoints(*target.mesh)); });
    for (int run = 0; run < 3; ++run)
        ASSERT_EQ(Run(NoSteps(), {part}, 89), OperationResult::Succeeded);
    EXPECT_EQ(SortedPoints(mesh), before);
    // The repair worked in scene coordinates, not on the part's own.
    ASSERT_EQ(inScene.size(), 3u);
    EXPECT_NE(inScene[0], before);
    // The third run starts from the same scene points as the first, so nothing drifted in between.
    EXPECT_EQ(inScene[2], inScene[0]);
    // Point lookups still find every point.
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        // The search gets a copy, so the point has to be found by its value. That fails if
        // coordinates were changed without keeping the container's order in step with them.
        const MStlPoint key = *p;
        EXPECT_NE(mesh.GetPointContainer().FindNode(key), nullptr);
    }
}

TEST_F(FixRunner, TheStitchParameterLines)
{
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        int32_t distance;
        int32_t iterations;
        std::wstring text;
    };
    // Millimeters are written with three decimals and inches with four. 12345678 stored units are
    // 1234.5678 mm and round to 1234.568; 254 units are 0.0010 inch. A negative distance keeps its
    // sign.
    const Case cases[] = {
        {MUserUnit::UNIT_MM, 250, 4, L"[Stitch distance] = 0.025 millimeter\r\n[Stitch iterations] = 4\r\n"},
        {MUserUnit::UNIT_MM, 12345678, 0, L"[Stitch distance] = 1234.568 millimeter\r\n[Stitch iterations] = 0\r\n"},
        {MUserUnit::UNIT_INCH, 254, 31, L"[Stitch distance] = 0.0010 inch\r\n[Stitch iterations] = 31\r\n"},
        {MUserUnit::UNIT_INCH, -254000, 1, L"[Stitch distance] = -1.0000 inch\r\n[Stitch iterations] = 1\r\n"},
    };
    for (const Case& c : cases) {
        MUserUnit::GetInstance().SetUnit(c.unit);
        MStlBaseOperatorFixerProfile profile;
        profile.badEdges.tolerances.distance = c.distance;
        profile.badEdges.tolerances.iterations = c.iterations;
        // The old content must be replaced, not extended, and the returned reference must be the
        // caller's own string.
        std::wstring out = L"old text";
        EXPECT_EQ(&Corvan::Fix::FormatStitchParameterLines(out, profile), &out);
        EXPECT_EQ(out, c.text);
    }
}

TEST_F(FixRunner, AStepTheRepairTookBackIsLoggedAndKeptForTheWizard)
{
    CorvanCore::Part* a = AddPart(L"a", Cube(10000), true);
    CorvanCore::Part* b = AddPart(L"b", Cube(20000), true);
    int repairs = 0;
    Corvan::Fix::SetPartRepair([&](AutomaticFixTarget& target) {
        // The counter is compared before it goes up, so the first call sees 0 and only the second
        // part, b, reports an undone step.
        if (repairs++ == 1)
            target.report.undoneSteps.push_back({AutomaticFixStep::HoleFilling, SoundnessLoss::OpenEdges});
    });
    testlog::Capture log("Log");
    EXPECT_EQ(Run(NoSteps(), {a, b}, 89), OperationResult::Succeeded);
    const Strings lines = LogLines(log);
    ASSERT_GE(lines.size(), 2u);
    // The note stands just before the result line, which is the last one. The list for the wizard
    // holds the same sentence without the log prefix.
    EXPECT_EQ(lines[lines.size() - 2], "I:b: Hole filling made the part worse and was undone.");
    EXPECT_EQ(Corvan::Fix::GetLastRepairNotes(),
              (std::vector<std::wstring>{L"b: Hole filling made the part worse and was undone."}));
    // The language's texts, where they are usable; a format that reads more than one name
    // is not.
    texts.Set(36850, L"%s undone");
    texts.Set(36855, L"Filling");
    // The loss is a different one than above, but the sentence does not mention it; only the step
    // is named.
    const UndoneFixStep undone{AutomaticFixStep::HoleFilling, SoundnessLoss::Volume};
    EXPECT_EQ(Corvan::Fix::DescribeUndoneRepairStep(undone), L"Filling undone");
    // Only the format falls back to the built-in text. The step name from text 36855 is still
    // usable and stays, hence "Filling" and not "Hole filling".
    texts.Set(36850, L"%s %s undone");
    EXPECT_EQ(Corvan::Fix::DescribeUndoneRepairStep(undone), L"Filling made the part worse and was undone.");
    // The next run starts without notes.
    Corvan::Fix::SetPartRepair([](AutomaticFixTarget&) {});
    EXPECT_EQ(Run(NoSteps(), {a}, 89), OperationResult::Succeeded);
    EXPECT_TRUE(Corvan::Fix::GetLastRepairNotes().empty());
    Corvan::Fix::SetPartRepair({});
}
