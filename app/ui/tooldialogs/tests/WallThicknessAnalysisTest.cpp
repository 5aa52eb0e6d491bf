// The wall-thickness analysis through the operation manager: a hollow part with one thin
// wall gives areas on that wall only, listed by the results window; a run is one undo step
// that takes any refinement back; a cancelled run leaves neither a step nor a change.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../../../kernel/mesh/tests/MeshFixtures.h"
#include "common/progress/MProgress.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/tooldialogs/wallthickness/WallThicknessResults.h"
#include "ui/tooldialogs/tests/ToolDialogsTestSupport.h"
#include "ui/tooldialogs/wallthickness/WallThicknessAnalysis.h"

namespace {

// Raises the abort flag at the first report of progress, which acts as a user who cancels as soon
// as the run has begun.
struct AbortOnAnyProgress : IProgressSink {
    void OnProgressChanged() override { MProgress::SetAbortFlag(true); }
};

// The part has 24 triangles, 12 for the outer box and 12 for the cavity, and the tests count
// against that number. Lengths are in internal units. Refinement is not switched on here, so a
// test that wants it sets the flag itself.
class WallThicknessAnalysis : public ::testing::Test {
protected:
    WallThicknessAnalysis()
    {
        document.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
        // A cube of 100000 with a cavity whose +X side leaves a wall of 1000; the other
        // walls are 30000 thick.
        auto* mesh = new MStlBase();
        fixtures::AddBox(*mesh, 0, 0, 0, 100000, 100000, 100000);
        // The cavity ends at x = 99000 and the cube at 100000, which leaves the wall of 1000. On
        // the other sides it keeps 30000 away from the outside.
        fixtures::AddBox(*mesh, 30000, 30000, 30000, 99000, 70000, 70000, true);
        part = new CorvanCore::Part(mesh);
        part->SetName(L"hollow");
        Db().MoveItemToDataSet(Db().GetActiveDataSet(), part, false);
        // A band of 0 to 5000 takes in the thin wall (1000) and leaves out the others (30000),
        // with a wide margin on both sides.
        parameters.bandMinimum = 0.0;
        parameters.bandMaximum = 5000.0;
        parameters.maximumEdge = 20000.0;
        parameters.iterations = 1;
    }
    ~WallThicknessAnalysis() override
    {
        // The sink, the abort flag, the installed analysis and the notifier are process-wide. The
        // sink goes before the flag is cleared, so that nothing can raise it again.
        MProgressManager::SetSink(nullptr);
        MProgress::SetAbortFlag(false);
        WallThickness::InstallAnalysis(nullptr);
        CorvanCore::SetDocumentNotifier(nullptr);
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    // The order of this walk matters: the indices in a thin area are looked up in this list.
    std::vector<MStlTriangle*> Triangles() const
    {
        std::vector<MStlTriangle*> out;
        part->GetStl()->ForEachTriangle([&out](MStlTriangle* t) { out.push_back(t); });
        return out;
    }
    bool Run() { return WallThickness::RunAnalysis({part}, parameters, areas); }

    CWinApp app{L"WallThicknessAnalysis"};
    CorvanCore::Application application;
    OperationManager operations;
    MNotifier document;
    tooldialogstest::MainWindow mainWindow{app};
    CWnd& main = mainWindow.window;
    CorvanCore::Part* part = nullptr;
    WallThicknessParameters parameters;
    std::vector<WallThickness::ThinArea> areas;
};

TEST_F(WallThicknessAnalysis, TheThinWallIsTheOnlyAreaAndTheResultsListIt)
{
    ASSERT_TRUE(Run());
    ASSERT_FALSE(areas.empty());
    const std::vector<MStlTriangle*> triangles = Triangles();
    ASSERT_EQ(triangles.size(), 24u) << "without refinement the part keeps its triangles";
    size_t listed = 0;
    for (const WallThickness::ThinArea& area : areas) {
        EXPECT_EQ(area.part, part);
        for (uint32_t i : area.triangles) {
            ASSERT_LT(i, triangles.size());
            // All corners at x = 99000 or beyond means the triangle lies on the cavity's +X face
            // or on the cube's, and not on a side that merely touches them.
            for (const MStlPoint* p : triangles[i]->points)
                EXPECT_GE(p->x, 99000) << "only the thin wall's sides are listed";
            ++listed;
        }
    }
    // Two faces with two triangles each.
    EXPECT_EQ(listed, 4u) << "both sides of the thin wall";
    EXPECT_EQ(operations.GetUndoList().size(), 1u);

    // Thicker than 5000 (the band's outside) lists the rest and none of the thin wall.
    parameters.outside = 1;
    ASSERT_TRUE(Run());
    size_t thick = 0;
    for (const WallThickness::ThinArea& area : areas)
        thick += area.triangles.size();
    // The complement of the first run: 24 triangles less the 4 of the thin wall.
    EXPECT_EQ(thick, 20u);

    CDlgWallThicknessResults results(&main);
    ASSERT_TRUE(results.Create(CDlgWallThicknessResults::kTemplate, &main));
    results.ShowResults(WallThickness::ToRecord(parameters), areas);
    EXPECT_EQ(results.GetList().GetItemCount(), int(areas.size()));
    // The parameters pass through the record form and back, and the choice of the band's outside
    // must survive both ways.
    EXPECT_EQ(WallThickness::ToParameters(results.GetParameters()).outside, 1);
    results.DestroyWindow();
}

TEST_F(WallThicknessAnalysis, RecomputeRunsTheOperationThroughTheSeam)
{
    WallThickness::RegisterWallThicknessAnalysis();
    CDlgWallThicknessResults results(&main);
    ASSERT_TRUE(results.Create(CDlgWallThicknessResults::kTemplate, &main));
    // Shown with no areas, so that rows found later can only come from the recompute.
    results.ShowResults(WallThickness::ToRecord(parameters), {});
    EXPECT_EQ(results.GetList().GetItemCount(), 0);
    // Recompute gets no part list from the window, so the part has to be selected for it to have
    // something to analyse.
    part->SetSelected(true);
    results.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgWallThicknessResults::kRecompute, BN_CLICKED), 0);
    EXPECT_GT(results.GetList().GetItemCount(), 0);
    EXPECT_EQ(operations.GetUndoList().size(), 1u);
    results.DestroyWindow();
}

TEST_F(WallThicknessAnalysis, RefinementIsOneUndoStep)
{
    parameters.refineTriangles = true;
    // The thin wall's edges are 40000 and longer, far above this limit, so one pass is sure to
    // split something.
    parameters.maximumEdge = 5000.0;
    ASSERT_TRUE(Run());
    EXPECT_GT(Triangles().size(), 24u) << "the thin wall's long-edged triangles are split";
    EXPECT_FALSE(areas.empty());
    EXPECT_EQ(operations.GetUndoList().size(), 1u);
    // Refining and analysing share one step, so a single undo must bring back the 24 triangles.
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(Triangles().size(), 24u);
}

TEST_F(WallThicknessAnalysis, RefinementEndsWhenNothingIsLeftToSplit)
{
    parameters.refineTriangles = true;
    parameters.maximumEdge = 5000.0;
    parameters.iterations = 1;
    ASSERT_TRUE(Run());
    const size_t once = Triangles().size();
    // Back to the unrefined mesh, so that both runs start from the same 24 triangles and their
    // counts can be compared.
    ASSERT_TRUE(operations.Undo());
    parameters.iterations = INT32_MAX; // as a damaged record or machine may give it
    // This returns in reasonable time only if refinement stops by itself once no triangle is left
    // to split, instead of counting through the iterations.
    ASSERT_TRUE(Run());
    EXPECT_GE(Triangles().size(), once);
    EXPECT_FALSE(areas.empty());
}

TEST_F(WallThicknessAnalysis, CancelOrBadInputLeavesNothing)
{
    AbortOnAnyProgress sink;
    MProgressManager::SetSink(&sink);
    parameters.refineTriangles = true;
    parameters.maximumEdge = 5000.0;
    EXPECT_FALSE(Run());
    // Removed before the flag is cleared, and before the sink goes out of scope, because the
    // manager keeps only a pointer to it.
    MProgressManager::SetSink(nullptr);
    MProgress::SetAbortFlag(false);
    EXPECT_TRUE(areas.empty());
    // Refinement was switched on, so an unchanged count shows that the cancelled run left no split
    // behind.
    EXPECT_EQ(Triangles().size(), 24u);
    EXPECT_TRUE(operations.GetUndoList().empty());

    WallThicknessParameters bad = parameters;
    // Comparisons with NaN are false, so a test for minimum above maximum does not catch it. It
    // needs a check of its own.
    bad.bandMaximum = std::nan("");
    EXPECT_FALSE(WallThickness::RunAnalysis({part}, bad, areas));
    bad = parameters;
    bad.bandMinimum = 6000.0; // above the maximum
    EXPECT_FALSE(WallThickness::RunAnalysis({part}, bad, areas));
    bad = parameters;
    bad.maximumEdge = 0.0; // each pass would split every thin triangle again
    bad.iterations = 40;
    EXPECT_FALSE(WallThickness::RunAnalysis({part}, bad, areas));
    EXPECT_EQ(Triangles().size(), 24u);
    // With valid parameters but no parts the run must fail too, and none of these refusals may
    // leave an undo step.
    EXPECT_FALSE(WallThickness::RunAnalysis({}, parameters, areas));
    EXPECT_TRUE(operations.GetUndoList().empty());
}

} // namespace
