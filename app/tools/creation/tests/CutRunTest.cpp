// The cut run: a section at half height leaves two closed halves as one undoable action of
// kind 56; a cancelled or failed step is taken back at once; kinds of cut not built yet and
// a run with nothing to cut say so and record nothing.
#include <gtest/gtest.h>

#include "CreationTestSupport.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/logging/MLogManager.h"
#include "base/tests/LogCapture.h"
#include "common/progress/MProgress.h"
#include "document/DocumentHooks.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "model/scene/parts/Part.h"
#include "tools/creation/cut/CutDialog.h"
#include "tools/creation/cut/CutRun.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/mouse/construct/CutData.h"
#include "ui/mouse/construct/CutModes.h"

namespace {

using CorvanCore::Part;
using creationtest::Cube;
using creationtest::OpenEdges;
using creationtest::Volume;

constexpr int32_t kSide = 100000;
// In double from the first factor on, since 1e15 does not fit an int32_t. Tolerances below are
// shares of it: 1e-6 of the cube is 1e9.
constexpr double kCube = double(kSide) * kSide * kSide;

class CutRunTest : public creationtest::DialogTest {
protected:
    // Puts a selected cube into the active data set and chooses the section mode, but switches no
    // plane on; each test that cuts along one calls SectionAt or sets the planes itself.
    CutRunTest()
    {
        cube = new Part(Cube(kSide));
        db.MoveItemToDataSet(db.GetActiveDataSet(), cube, false);
        cube->SetName(L"cube");
        cube->SetSelected(true);
        data.mode = MCutData::MODE_SECTION;
    }
    // Some tests raise the global abort flag from inside a step; it is lowered here so that a
    // failed test cannot cancel the next one's run.
    ~CutRunTest() override { MProgress::SetAbortFlag(false); }
    // Section 3 (normal z) switched on at the height.
    void SectionAt(int32_t z)
    {
        // The list counts from 0, so section 3 is entry 2. The section data is created on first
        // use and belongs to the data set, so settings made here are the ones the cut reads.
        CorvanCore::SectionParameters& s = CorvanCore::GetOrCreateSectionData(*db.GetActiveDataSet())->sections[2];
        s.Enable = true;
        s.Position = z;
    }
    std::vector<Part*> Parts() const { return creationtest::PartsOf(db.GetActiveDataSet()); }

    Part* cube = nullptr;
    MCutData data;
};

TEST_F(CutRunTest, ASectionAtHalfHeightLeavesTwoClosedHalvesAsOneStepThatUndoes)
{
    SectionAt(kSide / 2);
    ASSERT_TRUE(CutTool::RunCut(data));
    // One entry for the whole cut, although it changes one part and adds another: a single undo
    // must bring back both.
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 56);
    const std::vector<Part*> parts = Parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], cube) << "the first piece stays the part";
    EXPECT_NE(parts[1]->GetName(), L"cube") << "the other piece has a name of its own";
    for (Part* part : parts) {
        EXPECT_EQ(OpenEdges(*part->GetStl()), 0) << "capped";
        // Each half is 5e14, give or take 1e9.
        EXPECT_NEAR(Volume(*part->GetStl()), kCube / 2, 1e-6 * kCube);
    }
    EXPECT_TRUE(operations.Undo());
    ASSERT_EQ(Parts().size(), 1u);
    EXPECT_NEAR(Volume(*cube->GetStl()), kCube, 1.0);
}

TEST_F(CutRunTest, TwoPlanesThroughAPlacedPartLeaveFourClosedQuartersInItsPlace)
{
    // The placement moves the part, not its mesh: the mesh still runs from 0 to 100000 in x while
    // the part stands at 300000 to 400000.
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(300000, 0, 0));
    cube->SetTransformation(shift);
    SectionAt(kSide / 2);
    CorvanCore::SectionParameters& x = CorvanCore::GetOrCreateSectionData(*db.GetActiveDataSet())->sections[0];
    x.Enable = true;
    // Planes are given in the scene's coordinates. 325000 less the placement of 300000 is 25000 in
    // the mesh, so the part is split into 25000 and 75000; a cut that ignored the placement would
    // miss it.
    x.Position = 300000 + kSide / 4;
    ASSERT_TRUE(CutTool::RunCut(data));
    const std::vector<Part*> parts = Parts();
    ASSERT_EQ(parts.size(), 4u);
    // The four pieces are of unequal size, 1.25e14 and 3.75e14 twice each, so the sum is compared
    // and not each volume.
    double total = 0;
    for (Part* part : parts) {
        EXPECT_EQ(OpenEdges(*part->GetStl()), 0);
        EXPECT_EQ(part->GetTransformation().At(0, 3), 300000.0) << "each piece keeps the placement";
        EXPECT_GE(part->GetStl()->GetBoundingBoxMinX(), 0);
        total += Volume(*part->GetStl());
    }
    EXPECT_NEAR(total, kCube, 1e-6 * kCube);
}

// The gap of 10000 comes wholly off the lower half, wholly off the upper or 5000 off each, which
// gives the three pairs of edges around the plane at 50000. In every case a tenth of the cube is
// lost, so the halves add up to 0.9 of it.
TEST_F(CutRunTest, AGapBetweenTheHalvesComesOffTheChosenHalf)
{
    SectionAt(kSide / 2);
    data.sectionClearanceOn = true;
    data.sectionClearance = 10000;
    const struct {
        int32_t from;
        double lowerTop, upperBottom;
    } cases[] = {{0, 40000, 50000}, {1, 50000, 60000}, {2, 45000, 55000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        data.sectionClearanceDirection = c.from;
        ASSERT_TRUE(CutTool::RunCut(data));
        const std::vector<Part*> parts = Parts();
        ASSERT_EQ(parts.size(), 2u);
        for (Part* part : parts)
            EXPECT_EQ(OpenEdges(*part->GetStl()), 0) << "capped";
        // The lower half is the one that stays the original part, so its top is read from the cube
        // and the upper half's bottom from the new part.
        EXPECT_EQ(cube->GetStl()->GetBoundingBoxMaxZ(), c.lowerTop);
        EXPECT_EQ(parts[1]->GetStl()->GetBoundingBoxMinZ(), c.upperBottom);
        EXPECT_NEAR(Volume(*cube->GetStl()) + Volume(*parts[1]->GetStl()), 0.9 * kCube, 1e-6 * kCube);
        // Brings the cube back whole for the next direction.
        EXPECT_TRUE(operations.Undo());
        ASSERT_EQ(Parts().size(), 1u);
    }
}

TEST_F(CutRunTest, APlaneMissingThePartLeavesItWhole)
{
    // The plane lies at 200000, above the cube's top at 100000. Missing the part does not count as
    // a failure: the run still returns true.
    SectionAt(2 * kSide);
    EXPECT_TRUE(CutTool::RunCut(data));
    EXPECT_EQ(Parts().size(), 1u);
    EXPECT_NEAR(Volume(*cube->GetStl()), kCube, 1.0);
}

TEST_F(CutRunTest, ACancelledOrFailedStepIsTakenBackAtOnce)
{
    // The second argument of RunCut is the step to carry out in place of the cut itself, which
    // lets a test cancel or fail it at will. A cancellation is the user's own doing and brings no
    // message; an exception brings one.
    const struct {
        const char* what;
        bool cancel;
        size_t messages;
    } cases[] = {{"cancelled", true, 0}, {"thrown", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
        const bool kept = CutTool::RunCut(data, [&c](const std::vector<Part*>& parts) {
            // The name is changed before the step ends badly, so there is something to take back;
            // the check after the run finds the old name.
            parts[0]->SetName(L"half done");
            if (c.cancel)
                MProgress::SetAbortFlag(true);
            else
                throw std::runtime_error("the kernel gave up");
        });
        EXPECT_FALSE(kept);
        EXPECT_EQ(cube->GetName(), L"cube") << "the change went with its action";
        EXPECT_TRUE(operations.GetUndoList().empty());
        // The run has to lower the flag the step raised, or the next run would start out
        // cancelled.
        EXPECT_FALSE(MProgress::GetAbortFlag());
        EXPECT_EQ(hvn::win::Prompter::Log().size(), c.messages);
        // The cancelled row asks nothing and leaves its scripted OK unused; it is dropped here so
        // that it cannot answer a later prompt.
        hvn::win::Prompter::ClearScript();
    }
}

TEST_F(CutRunTest, TheCutTakesExactlyThePlanesTheSectionListShowsOn)
{
    CorvanCore::SectionData& sections = *CorvanCore::GetOrCreateSectionData(*db.GetActiveDataSet());
    // All planes are switched off and given the same normal first, so the result depends on
    // nothing but the two switched on below.
    for (CorvanCore::SectionParameters& s : sections.sections) {
        s.Enable = false;
        s.NormalVector = {0, 0, 1};
    }
    sections.sections[1].Enable = true;
    sections.sections[1].Position = 10;
    sections.sections[3].Enable = true;
    sections.sections[3].Position = 30;
    sections.sections[3].FlipFront = true;
    // The sixth plane is no row of the list: on or off, it is not cut along.
    sections.sections[CorvanCore::SectionData::COUNT - 1].Enable = true;
    const std::vector<CutTool::Plane> planes = CutTool::SectionPlanes(*db.GetActiveDataSet());
    // The planes come in the list's order and satisfy c * z + d = 0: at height 10 that is z - 10,
    // so d is -10. The flipped one at 30 has its whole equation negated, -z + 30, so c is -1 and d
    // is 30; it is still the same plane.
    ASSERT_EQ(planes.size(), 2u);
    EXPECT_EQ(planes[0].c, 1.0);
    EXPECT_EQ(planes[0].d, -10.0);
    EXPECT_EQ(planes[1].c, -1.0) << "a flipped plane turned round";
    EXPECT_EQ(planes[1].d, 30.0);
}

TEST_F(CutRunTest, ACutThatCannotCloseSaysWhyIsLoggedAsFailedAndLeavesNothingToRedo)
{
    // The cube without its wall at x = side: the plane meets the part where it is open.
    auto* open = new MStlBase();
    // Cube() adds the two triangles of the wall at x = side last, so copying the first ten of
    // twelve leaves that wall out. This counts on the walk following the order in which they were
    // added.
    int k = 0;
    cube->GetStl()->ForEachTriangle([&](MStlTriangle* t) {
        if (k++ < 10)
            open->AddTriangle(open->AddPoint(t->points[0]), open->AddPoint(t->points[1]), open->AddPoint(t->points[2]));
    });
    cube->ReplaceMesh(open);
    SectionAt(kSide / 2);
    MLogManager logs;
    // Set up before the run, as it is the run's own log lines that are examined below.
    testlog::Capture log("Log");
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
    EXPECT_FALSE(CutTool::RunCut(data));
    ASSERT_EQ(Parts().size(), 1u);
    EXPECT_EQ(cube->GetStl()->CountTriangles(), 10u) << "nothing was changed";
    EXPECT_TRUE(operations.GetUndoList().empty());
    // Taking back a step by an ordinary undo would put it on the redo list, from where the user
    // could repeat the failure, so both lists have to be empty.
    EXPECT_TRUE(operations.GetRedoList().empty()) << "a failed cut is nothing to redo";
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    const std::wstring said = hvn::win::Prompter::Log()[0].text;
    EXPECT_NE(said.find(L"open where the plane meets it"), std::wstring::npos) << "why";
    EXPECT_NE(said.find(L"1 of the cut's outlines"), std::wstring::npos) << "how much";
    EXPECT_NE(said.find(L"Repair the part first"), std::wstring::npos) << "what to do";
    EXPECT_NE(said.find(L"move the plane"), std::wstring::npos) << "what else to do";
    bool failedLine = false;
    // No line may report success, and at least one must report failure for operation 56, the kind
    // under which the cut is recorded.
    for (const testlog::Event& e : log.Events()) {
        EXPECT_NE(e.type, "S") << "logged as succeeded: " << e.message;
        failedLine = failedLine || (e.type == "F" && e.operation == "56");
    }
    EXPECT_TRUE(failedLine) << "no failure line for the cut";
}

// The fix subsystem as the cut sees it: a current profile, and each repair it is asked for
// recorded with the profile it was given.
class RecordingFixes : public DocumentHooks::IFixUtilities {
public:
    // Holds the profile by value, so a call keeps what it was given even if the caller changes or
    // drops its profile afterwards.
    struct Call {
        std::vector<Part*> parts;
        int32_t code;
        MStlBaseOperatorFixerProfile profile;
    };
    bool IsFixWizardRunning() const override { return false; }
    Part* GetFixWizardPart() const override { return nullptr; }
    // Hands out the address of the user's profile itself, so a cut that adjusted it in place would
    // show up in current; the test compares it after each run.
    MStlBaseOperatorFixerProfile* GetCurrentFixProfile() override { return &current; }
    // Only records. Nothing is repaired, so an open piece stays open and the outcome depends on
    // the cut alone.
    int FixParts(const MStlBaseOperatorFixerProfile& profile, const std::vector<Part*>& parts, int32_t code) override
    {
        calls.push_back({parts, code, profile});
        return 0;
    }
    // This and the functions below do nothing; they are here because the interface requires them.
    int UnifyShells(const std::vector<Part*>&, int32_t) override { return 0; }
    bool DeleteMarkedTriangles(const std::vector<Part*>&) override { return false; }
    bool SeparateMarkedTriangles(const std::vector<Part*>&, bool) override { return false; }
    bool MergeParts(const std::vector<Part*>&) override { return false; }
    bool DivideInShells(const std::vector<Part*>&) override { return false; }

    MStlBaseOperatorFixerProfile current;
    std::vector<Call> calls;
};

TEST_F(CutRunTest, AKeptCutsOpenPiecesAreRepairedWhereAskedWithTheProfileAdjustedAndTheUsersLeftAlone)
{
    RecordingFixes fixes;
    // These are settings that a cut's repair is expected to turn round in its copy: unify and
    // sharp triangles go off, the holes type goes from 2 to 0. The name is expected to pass
    // through, which shows that the copy was made from this profile.
    fixes.current.automatic.unify = true;
    fixes.current.automatic.sharpTriangles = true;
    fixes.current.holes.holesType = 2;
    fixes.current.name = L"mine";
    // Installs a pointer to a local object in a global place; it must be taken out again before
    // this test returns.
    DocumentHooks::InstallFixUtilities(&fixes);
    const struct {
        const char* what;
        bool wanted, opens, cancels;
        size_t repairs;
    } cases[] = {
        {"an open piece, asked", true, true, false, 1},
        {"an open piece, not asked", false, true, false, 0},
        {"closed pieces", true, false, false, 0},
        {"a cancelled cut", true, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixes.calls.clear();
        // The hook refers to the current row and is asked during the run, so it is set anew for
        // each row.
        CutTool::SetRepairAfterCut([&c] { return c.wanted; });
        const bool kept = CutTool::RunCut(data, [&c](const std::vector<Part*>& parts) {
            if (c.opens) {
                // Removing a single triangle leaves three edges without a partner, enough for the
                // piece to count as open.
                MStlTriangle* first = nullptr;
                parts[0]->GetStl()->ForEachTriangle([&first](MStlTriangle* t) { first = first ? first : t; });
                parts[0]->GetStl()->RemoveTriangle(first);
            }
            if (c.cancels)
                MProgress::SetAbortFlag(true);
        });
        EXPECT_EQ(kept, !c.cancels);
        // Exact counts, so a repair of closed pieces, of a cancelled cut or without being asked
        // fails the row, and so does repairing twice. The ASSERT also guards the access to the
        // first call below.
        ASSERT_EQ(fixes.calls.size(), c.repairs);
        if (c.repairs) {
            const RecordingFixes::Call& call = fixes.calls.front();
            EXPECT_EQ(call.parts, std::vector<Part*>{cube});
            EXPECT_EQ(call.code, CutTool::kRepairCode);
            const FixProfileAutomatic& steps = call.profile.automatic;
            EXPECT_TRUE(steps.normals && steps.stitch && steps.holes);
            EXPECT_FALSE(steps.unify || steps.sharpTriangles);
            EXPECT_EQ(call.profile.holes.holesType, 0) << "a cut face is flat";
            EXPECT_EQ(call.profile.name, L"mine");
        }
        EXPECT_TRUE(fixes.current.automatic.unify && fixes.current.automatic.sharpTriangles);
        // The steps were switched on in the copy alone: normals is true in the recorded call and
        // still false here.
        EXPECT_FALSE(fixes.current.automatic.normals);
        EXPECT_EQ(fixes.current.holes.holesType, 2) << "the user's profile as it was";
        // A cancelled run has already been taken back and left no action, so there is something to
        // undo only where the cut was kept.
        if (kept)
            EXPECT_TRUE(operations.Undo());
        // Shows that the missing triangle is back, by the undo or by the cancellation, and that
        // the next row starts with a closed cube.
        EXPECT_EQ(OpenEdges(*cube->GetStl()), 0);
    }
    // The hook still refers to the loop's variable, which no longer exists, and the fix utilities
    // are a local of this test; both are removed before anything can call them.
    CutTool::SetRepairAfterCut({});
    DocumentHooks::InstallFixUtilities(nullptr);
}

TEST_F(CutRunTest, CutsNotBuiltYetAndRunsWithNothingToCutSaySoAndRecordNothing)
{
    SectionAt(kSide / 2);
    // The rows in turn: a polyline with no points drawn, a contour cut with no contour picked,
    // feature 3, no part selected, and no plane switched on. In each the remaining conditions are
    // met, so one reason accounts for the refusal.
    const struct {
        int32_t mode, sectionType, feature;
        bool selected, section;
    } cases[] = {
        {MCutData::MODE_POLYLINE, 0, 0, true, true}, {MCutData::MODE_SECTION, 2, 0, true, true},
        {MCutData::MODE_SECTION, 0, 3, true, true},  {MCutData::MODE_SECTION, 0, 0, false, true},
        {MCutData::MODE_SECTION, 0, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.sectionType * 10 + c.feature);
        data.mode = c.mode;
        data.sectionType = c.sectionType;
        data.advancedFeature = c.feature;
        cube->SetSelected(c.selected);
        CorvanCore::GetOrCreateSectionData(*db.GetActiveDataSet())->sections[2].Enable = c.section;
        hvn::win::Prompter::ClearLog();
        // The answer to the one message each row must give; the log is cleared before every run so
        // that the count belongs to this row.
        hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
        EXPECT_FALSE(CutTool::RunCut(data));
        EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
        EXPECT_TRUE(operations.GetUndoList().empty());
        EXPECT_EQ(Parts().size(), 1u);
    }
}

TEST_F(CutRunTest, PinsJoinTheHalvesThroughHolesInBothAndRefuseWhereTheyDoNotFit)
{
    SectionAt(kSide / 2);
    data.advancedFeature = 2;
    // The clearances shape pin and hole in opposite ways. The hole is wider by the side clearance,
    // 12500 + 1000 = 13500, and longer by the front clearance at both ends, 40000 + 2 x 1000 =
    // 42000; the pin is shorter by the total clearance, 40000 - 2000 = 38000.
    data.pinRadius = 12500;
    data.pinHeight = 40000;
    data.pinTolerance = 100;
    data.pinFrontClearance = 1000;
    data.pinSideClearance = 1000;
    data.pinTotalClearance = 2000;
    // Each hole is 27000 across. Centres 40000 apart leave room between two, at 20000 the holes
    // would overlap and one pin is made instead, and 80000 + 27000 = 107000 is more than the
    // face's 100000, so the cut is refused.
    const struct {
        const char* what;
        int32_t spacing;
        bool secondPlane;
        size_t parts; // 1: refused
    } cases[] = {
        {"two pins", 40000, false, 4},
        {"one pin where two would meet", 20000, false, 3},
        {"a hole breaking out of the side", 80000, false, 1},
        {"two planes", 40000, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Despite its name this field carries the distance between the pins; their thickness comes
        // from pinRadius.
        data.pinDiameter = c.spacing;
        // Written in every row, not just in the one with two planes, as the section data lives on
        // from row to row.
        CorvanCore::GetOrCreateSectionData(*db.GetActiveDataSet())->sections[0].Enable = c.secondPlane;
        CorvanCore::GetOrCreateSectionData(*db.GetActiveDataSet())->sections[0].Position = kSide / 4;
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
        const bool kept = CutTool::RunCut(data);
        hvn::win::Prompter::ClearScript();
        const std::vector<Part*> parts = Parts();
        ASSERT_EQ(parts.size(), c.parts);
        // One part means refused: a single message, no action and the cube as it was. The row ends
        // here because there is nothing to undo.
        if (c.parts == 1) {
            EXPECT_FALSE(kept);
            ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u) << "said why";
            EXPECT_TRUE(operations.GetUndoList().empty());
            EXPECT_NEAR(Volume(*cube->GetStl()), kCube, 1.0) << "nothing changed";
            continue;
        }
        ASSERT_TRUE(kept);
        EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 56);
        double total = 0;
        for (Part* part : parts) {
            MStlAnalyser& analyser = GetMeshAnalyser(part->GetStl());
            analyser.UpdateBadEdgeCounts();
            EXPECT_EQ(analyser.badEdges, 0) << "closed";
            EXPECT_EQ(analyser.GetIntersectingTrianglesCount(), 0) << "no crossing triangles";
            total += Volume(*part->GetStl());
        }
        // Whatever exceeds the two halves is a pin; the pins follow the halves in the list, from
        // index 2 on.
        const size_t pins = c.parts - 2;
        const double pin = M_PI * 12500.0 * 12500.0 * 38000.0, hole = M_PI * 13500.0 * 13500.0 * 42000.0;
        // The round is a polygon within the chord tolerance.
        for (size_t k = 2; k < parts.size(); ++k)
            EXPECT_NEAR(Volume(*parts[k]->GetStl()), pin, 0.02 * pin) << "the pin, shorter by the total clearance";
        // The hole is centred on the plane, so each half loses a depth of 21000 and the two come
        // out equal.
        EXPECT_NEAR(Volume(*parts[0]->GetStl()), Volume(*parts[1]->GetStl()), 1e-6 * kCube) << "half a hole each";
        // Per pin the pieces lack the difference between hole and pin, about 2.40e13 - 1.87e13 =
        // 0.54e13. The tolerance is 1 % of the holes, as both rounds are polygons and come out a
        // little small.
        EXPECT_NEAR(total, kCube - pins * (hole - pin), 0.01 * pins * hole);
        EXPECT_LT(parts[0]->GetStl()->GetBoundingBoxMaxZ(), kSide / 2 + 1) << "the lower half keeps the part";
        EXPECT_TRUE(operations.Undo());
        ASSERT_EQ(Parts().size(), 1u);
        EXPECT_NEAR(Volume(*cube->GetStl()), kCube, 1.0);
    }
}

TEST_F(CutRunTest, TheFrontSideCutTrimsThePartAndAPickedContourIsTheOnlyOneCut)
{
    // Keep only the front: the part is trimmed, nothing new, the flipped plane keeps the rest.
    SectionAt(kSide / 2);
    data.sectionType = 1;
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        // Unflipped, the half above the plane stays and the mesh starts at z = 50000; flipped, the
        // half below stays and ends there.
        CorvanCore::GetOrCreateSectionData(*db.GetActiveDataSet())->sections[2].FlipFront = flipped;
        ASSERT_TRUE(CutTool::RunCut(data));
        // One part is left, since the cut-off half is thrown away and not added as a new part.
        ASSERT_EQ(Parts().size(), 1u);
        EXPECT_EQ(OpenEdges(*cube->GetStl()), 0);
        EXPECT_NEAR(Volume(*cube->GetStl()), kCube / 2, 1e-6 * kCube);
        EXPECT_NEAR(flipped ? cube->GetStl()->GetBoundingBoxMaxZ() : cube->GetStl()->GetBoundingBoxMinZ(), kSide / 2,
                    1);
        EXPECT_TRUE(operations.Undo());
        EXPECT_NEAR(Volume(*cube->GetStl()), kCube, 1.0);
    }
    // The twins below are cut by the same section, so the flip of the last pass is taken back
    // first.
    CorvanCore::GetOrCreateSectionData(*db.GetActiveDataSet())->sections[2].FlipFront = false;

    // Two cubes in one part, the plane through both: only the picked contour's cube is cut.
    MStlBase* twins = Cube(kSide);
    // Kept by the test and freed at its end, since it only serves as the source for AppendMesh,
    // whereas twins is handed to the new part.
    std::unique_ptr<MStlBase> other(Cube(kSide));
    MMTransformMatrix shift;
    // Moves the second cube to x = 300000 to 400000, leaving a gap of 200000, so the two are
    // separate bodies and the plane gives one outline for each.
    shift.SetTranslation(MMPoint3d<double>(3 * kSide, 0, 0));
    other->Transform(shift);
    twins->AppendMesh(other.get(), nullptr);
    twins->UpdateAll(true);
    auto* part = new Part(twins);
    db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
    part->SetName(L"twins");
    // Takes the single cube out of the run. It stays in the data set, which is why the part counts
    // below include it.
    cube->SetSelected(false);
    part->SetSelected(true);
    CorvanCore::MStlSectionInfo* info = part->GetSectionInfo();
    ASSERT_TRUE(info);
    // The view binds the sections when it shows them.
    info->SetSectionData(CorvanCore::GetOrCreateSectionData(*db.GetActiveDataSet()));
    MSliceContourSet& contours = info->GetSectionContours(2, true);
    ASSERT_EQ(contours.contourCount, 2u);
    MSliceContour* picked = contours.head;
    // Marks the contour as the user's pick in the view would; the cut recognises the picked one by
    // this value.
    picked->userValue = MMouseCutContour::kSelected;
    // The order of the contours is not assumed: x = 200000 lies in the gap, so a point of the
    // outline tells which cube was picked. It is read before the run, which replaces the mesh
    // these contours came from.
    const bool pickedFirst = picked->head->data.x < 2 * kSide;
    data.sectionType = 2;
    ASSERT_TRUE(CutTool::RunCut(data));
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 56);
    const std::vector<Part*> parts = Parts();
    // The single cube, the twins' part and the new piece, in that order, so the piece is at index
    // 2.
    ASSERT_EQ(parts.size(), 3u);
    MStlBase& rest = *part->GetStl();
    MStlBase& piece = *parts[2]->GetStl();
    for (MStlBase* mesh : {&rest, &piece}) {
        MStlAnalyser& analyser = GetMeshAnalyser(mesh);
        analyser.UpdateBadEdgeCounts();
        EXPECT_EQ(analyser.badEdges, 0) << "closed";
        EXPECT_EQ(analyser.GetIntersectingTrianglesCount(), 0);
    }
    // Two cubes less the half cut off: 2 - 0.5 = 1.5. Had the plane cut both, the rest would be
    // 1.0.
    EXPECT_NEAR(Volume(rest), 1.5 * kCube, 1e-6 * kCube) << "the other cube stays whole with the part";
    EXPECT_NEAR(Volume(piece), kCube / 2, 1e-6 * kCube);
    EXPECT_NEAR(piece.GetBoundingBoxMinX(), pickedFirst ? 0 : 3 * kSide, 1);
    EXPECT_TRUE(operations.Undo());
    ASSERT_EQ(Parts().size(), 2u);
    EXPECT_NEAR(Volume(*part->GetStl()), 2 * kCube, 1.0);
}

TEST_F(CutRunTest, ANotchGivesOneHalfATongueAndTheOtherItsGrooveOrIsRefusedWhereItLeavesTheMaterial)
{
    SectionAt(kSide / 2);
    data.advancedFeature = 1;
    data.notchOffset = 20000;
    data.notchSideClearance = 2000;
    data.notchFurtherLength = 1000;
    // The third row needs a groove of 60000 + 1000, deeper than the 50000 of the other half. In
    // the fourth the offset less the side clearance is 0, so the groove would reach the cube's
    // side walls.
    const struct {
        const char* what;
        bool down, secondPlane;
        int32_t height, offset;
        bool refused;
    } cases[] = {
        {"tongue on the upper half", true, false, 20000, 20000, false},
        {"tongue on the lower half", false, false, 20000, 20000, false},
        {"groove deeper than the other half", true, false, 60000, 20000, true},
        {"offset within the side clearance", true, false, 20000, 2000, true},
        {"two planes", true, true, 20000, 20000, true},
    };
    // The tongue is the face's square moved in by the offset, the groove by the offset less
    // the side clearance and deeper by the further length.
    const double tongue = 60000.0 * 60000.0 * 20000.0, groove = 64000.0 * 64000.0 * 21000.0;
    // tongue is 7.2e13: the face's 100000 less 20000 on both sides is 60000, and it stands 20000
    // high. groove is about 8.6e13: 100000 less 18000 on both sides is 64000, and it is 20000 +
    // 1000 = 21000 deep.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        data.negativeDirection = c.down;
        data.sectionNotchHeight = c.height;
        data.notchOffset = c.offset;
        CorvanCore::SectionParameters& second = CorvanCore::GetOrCreateSectionData(*db.GetActiveDataSet())->sections[0];
        // Set on every pass, so the plane of one row does not stay on for another.
        second.Enable = c.secondPlane;
        second.Position = kSide / 4;
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
        const bool kept = CutTool::RunCut(data);
        hvn::win::Prompter::ClearScript();
        const std::vector<Part*> parts = Parts();
        if (c.refused) {
            EXPECT_FALSE(kept);
            ASSERT_EQ(parts.size(), 1u);
            ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u) << "said why";
            EXPECT_TRUE(operations.GetUndoList().empty());
            EXPECT_NEAR(Volume(*cube->GetStl()), kCube, 1.0) << "nothing changed";
            // A refused notch recorded no action, so the undo at the loop's end is skipped.
            continue;
        }
        ASSERT_TRUE(kept);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 56);
        for (Part* part : parts) {
            MStlAnalyser& analyser = GetMeshAnalyser(part->GetStl());
            analyser.UpdateBadEdgeCounts();
            EXPECT_EQ(analyser.badEdges, 0) << "closed";
            EXPECT_EQ(analyser.GetIntersectingTrianglesCount(), 0) << "no crossing triangles";
        }
        MStlBase& lower = *parts[0]->GetStl();
        MStlBase& upper = *parts[1]->GetStl();
        // The halves do not add up to the cube: the groove takes more than the tongue gives, and
        // the difference of about 1.4e13 is the play between them.
        const double withTongue = kCube / 2 + tongue, withGroove = kCube / 2 - groove;
        EXPECT_NEAR(Volume(lower), c.down ? withGroove : withTongue, 1e-6 * kCube);
        EXPECT_NEAR(Volume(upper), c.down ? withTongue : withGroove, 1e-6 * kCube);
        // The tongue passes the plane at 50000 by its height: down to 30000 from the upper half,
        // or up to 70000 from the lower one.
        if (c.down)
            EXPECT_NEAR(upper.GetBoundingBoxMinZ(), kSide / 2 - 20000, 2) << "the tongue stands into the lower half";
        else
            EXPECT_NEAR(lower.GetBoundingBoxMaxZ(), kSide / 2 + 20000, 2);
        EXPECT_TRUE(operations.Undo());
        ASSERT_EQ(Parts().size(), 1u);
        EXPECT_NEAR(Volume(*cube->GetStl()), kCube, 1.0);
    }
}

TEST_F(CutRunTest, TheWindowsSectionPageChoosesTheCutAndRunCutsRememberingTheChoice)
{
    SectionAt(kSide / 2);
    auto window = std::make_unique<CDlgCutContainer>(&main);
    ASSERT_TRUE(window->Create(&main));
    window->SelectTab(3);
    CDialog& page = window->SectionPage();
    EXPECT_EQ(page.IsDlgButtonChecked(int(CDlgCutContainer::kTypeRadios[0])), BST_CHECKED);
    // A kind not built yet: said, nothing cut, the choice kept.
    page.CheckDlgButton(int(CDlgCutContainer::kTypeRadios[0]), BST_UNCHECKED);
    // Unlike a click, CheckDlgButton leaves the other buttons alone, so the old choice was cleared
    // first.
    page.CheckDlgButton(int(CDlgCutContainer::kTypeRadios[2]), BST_CHECKED);
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
    // Run takes the page's settings into the cut data before it cuts, so type, gap and stored
    // preference can be checked even though nothing was cut.
    EXPECT_FALSE(window->Run());
    EXPECT_EQ(window->GetCutData().sectionType, 2);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, int(CDlgCutContainer::kGapOn)))) << "no gap for contours";
    // Stands for no gap direction, in keeping with the disabled gap option.
    EXPECT_EQ(window->GetCutData().sectionClearanceDirection, -1);
    EXPECT_EQ(PreferenceValue<int32_t>(CDlgCutContainer::kSectionChapter, L"type", -1), 2);
    EXPECT_EQ(Parts().size(), 1u);

    page.CheckDlgButton(int(CDlgCutContainer::kTypeRadios[2]), BST_UNCHECKED);
    page.CheckDlgButton(int(CDlgCutContainer::kTypeRadios[0]), BST_CHECKED);
    ::SendMessageW(window->m_hWnd, WM_COMMAND, MAKEWPARAM(CDlgCutContainer::kRun, BN_CLICKED), 0);
    EXPECT_EQ(Parts().size(), 2u) << "the run button cuts";
    ASSERT_EQ(operations.GetUndoList().size(), 1u);

    // Pins: their sizes take the cut types' place and reach the cut data in internal units.
    HWND feature = ::GetDlgItem(page.m_hWnd, int(CDlgCutContainer::kFeature));
    ::SendMessageW(feature, CB_SETCURSEL, 2, 0);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CDlgCutContainer::kFeature, CBN_SELCHANGE), LPARAM(feature));
    // Looks at the control's own style bit, since IsWindowVisible would also depend on its parents
    // being visible.
    const auto shown = [&page](UINT id) {
        return (::GetWindowLongW(::GetDlgItem(page.m_hWnd, int(id)), GWL_STYLE) & WS_VISIBLE) != 0;
    };
    EXPECT_FALSE(shown(CDlgCutContainer::kTypeRadios[0]));
    EXPECT_TRUE(shown(CDlgCutContainer::kPinEdits[0]));
    page.SetDlgItemText(int(CDlgCutContainer::kPinEdits[0]), L"2");
    // A spacing of 0 is below the least value and is raised to 100 units when the page is applied.
    // The height is left untouched and comes from the stored default.
    page.SetDlgItemText(int(CDlgCutContainer::kPinEdits[3]), L"0");
    // Text set in an edit box reaches the cut data here, converted from the user's unit: 2 mm
    // become 20000.
    window->ApplyActivePage();
    EXPECT_EQ(window->GetCutData().advancedFeature, 2);
    EXPECT_EQ(window->GetCutData().pinRadius, 20000);
    EXPECT_EQ(window->GetCutData().pinHeight, 40000) << "the stored default";
    EXPECT_EQ(window->GetCutData().pinDiameter, 100) << "the spacing's least value";
    // Asserted before the next line goes through the pointer. The preference keeps the value in
    // the user's terms, 2.0, and not in internal units.
    ASSERT_TRUE(PreferenceDual<double>(CDlgCutContainer::kSectionChapter, L"pin_cyl_r"));
    EXPECT_EQ(PreferenceDual<double>(CDlgCutContainer::kSectionChapter, L"pin_cyl_r")->GetCurrent(), 2.0) << "kept";

    // The notch: its sizes in the same place, its direction option the only one enabled.
    ::SendMessageW(feature, CB_SETCURSEL, 1, 0);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CDlgCutContainer::kFeature, CBN_SELCHANGE), LPARAM(feature));
    EXPECT_FALSE(shown(CDlgCutContainer::kPinEdits[0]));
    EXPECT_FALSE(shown(CDlgCutContainer::kTypeRadios[0]));
    EXPECT_TRUE(shown(CDlgCutContainer::kNotchEdits[0]));
    page.SetDlgItemText(int(CDlgCutContainer::kNotchEdits[1]), L"1.5");
    // This option sits on the window itself and not on the section page, so it is set and looked
    // up there.
    window->CheckDlgButton(int(CDlgCutContainer::kNegativeDirection), BST_UNCHECKED);
    window->ApplyActivePage();
    EXPECT_EQ(window->GetCutData().advancedFeature, 1);
    EXPECT_EQ(window->GetCutData().sectionNotchHeight, 100000) << "the stored default";
    // 1.5 mm in internal units, while the preference checked below keeps the 1.5 as typed.
    EXPECT_EQ(window->GetCutData().notchOffset, 15000);
    EXPECT_FALSE(window->GetCutData().negativeDirection);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, int(CDlgCutContainer::kNegativeDirection))));
    EXPECT_EQ(PreferenceDual<double>(CDlgCutContainer::kSectionChapter, L"notch_offset")->GetCurrent(), 1.5) << "kept";
    window->DestroyWindow();
}

} // namespace
