/*
 * Runs the marking commands through the operation manager and checks the marked triangles, edge
 * flags, log lines, notifications and redraws they lead to. Small grids and a cube keep the
 * expected counts easy to work out by hand. The fixture puts two parts into the main data set and
 * hooks itself into the global notifier and redraw handler. A test fills an operation's
 * parameters, passes it to Run and then often steps through Undo and Redo. The commands toggle, so
 * what a run does depends on the marks left by the one before.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../scene/tests/SaxTestSupport.h"
#include "../../scene/tests/SceneTestSupport.h"
#include "OperationsTestSupport.h"
#include "base/tests/LogCapture.h"
#include "common/MUserUnit.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/parts/StlMarking.h"

using namespace CorvanCore;

namespace {

// A 3 x 3 grid of 1 mm cells whose point (2, 2) stands `raise` units above the others.
MStlBase* RaisedGrid(int32_t raise)
{
    auto* m = new MStlBase();
    const auto z = [raise](int i, int j) { return i == 2 && j == 2 ? raise : 0; };
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Six of the 18 triangles have the raised point as a corner: two each in cells (1, 1)
            // and (2, 2), one each in (2, 1) and (1, 2). The other 12 lie flat at z = 0.
            const int32_t a[3] = {i * 10000, j * 10000, z(i, j)}, b[3] = {(i + 1) * 10000, j * 10000, z(i + 1, j)};
            const int32_t c[3] = {(i + 1) * 10000, (j + 1) * 10000, z(i + 1, j + 1)};
            const int32_t e[3] = {i * 10000, (j + 1) * 10000, z(i, j + 1)};
            m->AddTriangle(a, b, c);
            m->AddTriangle(a, c, e);
        }
    return m;
}

// A 2 x 2 grid of squares of 10 units, open all round.
MStlBase* Grid2()
{
    auto* m = new MStlBase();
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int32_t a[3] = {i * 10, j * 10, 0}, b[3] = {(i + 1) * 10, j * 10, 0};
            const int32_t c[3] = {(i + 1) * 10, (j + 1) * 10, 0}, e[3] = {i * 10, (j + 1) * 10, 0};
            m->AddTriangle(a, b, c);
            m->AddTriangle(a, c, e);
        }
    return m;
}

class MarkingOps : public ::testing::Test {
protected:
    MarkingOps()
    {
        document.SetEnabled(true);
        SetDocumentNotifier(&document);
        SetRedrawAllViewsHandler([this] { ++redraws; });
        db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
        db.MoveItemToDataSet(db.GetMainDataSet(), other, false);
        // The second part starts with one mark, so tests can tell whether Undo also restores a
        // part that was not clicked.
        other->GetMarking()->Mark(scenetest::Triangles(*other->GetStl())[4]);
        prefs.values[L"CAD_Operations/Plane_Selection|angle_deviation"] = 10.0f;
    }
    ~MarkingOps() override
    {
        // The handler captures this and the notifier is a member, so both are unhooked before the
        // members are destroyed. The unit is global as well and goes back to millimetres for the
        // next test.
        SetRedrawAllViewsHandler(nullptr);
        SetDocumentNotifier(nullptr);
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    }
    bool Run(IOperation* op)
    {
        std::unique_ptr<IOperation> owned(op);
        return ExecuteOperation(owned);
    }
    uint32_t Marked(Part* p) { return p->GetMarking()->CountMarkedTriangles(); }
    // Gives only the lines logged since the position in from that begin with "... ", so other
    // messages of a run, such as start and end lines, are left out.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        for (size_t i = from; i < log.Events().size(); ++i)
            if (log.Events()[i].message.rfind("... ", 0) == 0)
                out.push_back(log.Events()[i].message);
        return out;
    }

    saxtest::MapPreferences prefs;
    Application app;
    // Members are initialised in the order declared: the database reference needs the application
    // above it, and the listener below needs the notifier.
    Database& db = *app.GetDatabase();
    MNotifier document;
    optest::Heard heard{document};
    OperationManager manager;
    // Created here as raw pointers and moved into the main data set by the constructor.
    Part* part = new Part(RaisedGrid(100));
    Part* other = scenetest::NewPart(L"other");
    int redraws = 0;
    testlog::Capture log{"Log", log4cxx::Level::getTrace()};
    size_t from = 0;
};

std::string Pointer(const void* p)
{
    // The address as a decimal number, the form in which it appears in the recorded notifications.
    return std::to_string(reinterpret_cast<intptr_t>(p));
}

} // namespace

TEST_F(MarkingOps, PlaneToleranceInMillimetresOrInchesAndUndoOfEveryPart)
{
    part->SetName(L"grid");
    MStlTriangle* seed = scenetest::Triangles(*part->GetStl())[0];
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        float tolerance, angle;
        uint32_t marked;
    };
    // 0.001 mm is 10 units, below the raised point; 0.001 inch is 254 units, above it. A
    // deviation of 180 degrees is a cosine tolerance of 1, not -1.
    const Case cases[] = {{MUserUnit::UNIT_MM, 0.001f, 10, 12}, {MUserUnit::UNIT_INCH, 0.001f, 10, 18}};
    // The raised triangles tilt by less than one degree, 100 units over 10000, so 10 degrees lets
    // them all through and the distance alone decides: 10 units leave 12 triangles, 254 take in
    // all 18.
    for (const Case& c : cases) {
        MUserUnit::GetInstance().SetUnit(c.unit);
        prefs.values[L"CAD_Operations/Plane_Selection|surface_tolerance"] = c.tolerance;
        auto* op = new OperationMarkPlane();
        op->GetParameters() = {part, seed};
        ASSERT_TRUE(Run(op));
        EXPECT_EQ(Marked(part), c.marked) << c.unit;
        // The seed has to be unmarked again before the next case, or the next click would unmark
        // instead of mark.
        ASSERT_TRUE(manager.Undo());
        EXPECT_EQ(Marked(part), 0u);
    }
    prefs.values[L"CAD_Operations/Plane_Selection|angle_deviation"] = 180.0f;
    auto* wide = new OperationMarkPlane();
    wide->GetParameters() = {part, seed};
    ASSERT_TRUE(Run(wide));
    // Unit and distance are still those of the inch case, which marked all 18 at 10 degrees, so a
    // smaller count comes from the angle alone.
    EXPECT_LT(Marked(part), 18u);
    EXPECT_GE(Marked(part), 1u);
    ASSERT_TRUE(manager.Undo());

    // One notification 20 with the part and one redraw per run; undo restores the marks of
    // every part, not only the one clicked.
    heard.Take();
    redraws = 0;
    from = log.Events().size();
    prefs.values[L"CAD_Operations/Plane_Selection|angle_deviation"] = 10.0f;
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    auto* op = new OperationMarkPlane();
    op->GetParameters() = {part, seed};
    ASSERT_TRUE(Run(op));
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"doc:20:" + Pointer(part)}));
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"... Mark Plane based on triangle: [0 0 0] [10000 0 0] [10000 10000 0], "
                                                 "part: grid"}));
    // Changed by hand between the run and the Undo. The mark must come back with the Undo, which
    // shows that the saved marks cover this part too.
    other->GetMarking()->UnmarkAll();
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Marked(part), 0u);
    EXPECT_EQ(Marked(other), 1u);
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(Marked(part), 12u);
    // Redo returns to the marks as they stood when Undo was called, and by then this part had been
    // cleared by hand.
    EXPECT_EQ(Marked(other), 0u);

    // Clicking a marked triangle unmarks the region.
    from = log.Events().size();
    auto* unmark = new OperationMarkPlane();
    unmark->GetParameters() = {part, seed};
    ASSERT_TRUE(Run(unmark));
    EXPECT_EQ(Marked(part), 0u);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].rfind("... Unmark Plane", 0), 0u);
}

TEST_F(MarkingOps, SurfaceAndWholeConnectedRegion)
{
    std::vector<MStlTriangle*> t = scenetest::Triangles(*other->GetStl());
    other->GetMarking()->UnmarkAll();
    auto* op = new OperationMarkSurface();
    op->GetParameters() = {other, t[0], false};
    ASSERT_TRUE(Run(op));
    // Each cube face consists of two triangles.
    EXPECT_EQ(Marked(other), 2u); // one cube face: the edges around it are sharp
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].find("... Mark Surface based on triangle: ["), 0u);
    EXPECT_NE(Lines()[0].find("], Triangle # 0, part: other"), std::string::npos) << Lines()[0];

    for (MStlTriangle* x : t)
        other->GetMarking()->Mark(x);
    auto* face = new OperationMarkSurface();
    face->GetParameters() = {other, t[0], false};
    ASSERT_TRUE(Run(face));
    // All 12 were marked and the click on a marked triangle takes away the two of its face,
    // leaving 10.
    EXPECT_EQ(Marked(other), 10u);
    auto* whole = new OperationMarkSurface();
    // The last parameter extends the region to everything connected. Triangle 5 is still marked,
    // so the click unmarks the remaining 10.
    whole->GetParameters() = {other, t[5], true};
    ASSERT_TRUE(Run(whole));
    EXPECT_EQ(Marked(other), 0u); // across sharp edges too
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Marked(other), 10u);
}

TEST_F(MarkingOps, EdgeFlagAndAdjacentTriangles)
{
    auto* flat = new Part(Grid2());
    flat->SetName(L"flat");
    db.MoveItemToDataSet(db.GetMainDataSet(), flat, false);
    MStlSurfaceBorderContour* contour = flat->GetStl()->GetSurfaceBorder(true).GetFirst();
    ASSERT_NE(contour, nullptr);

    // The flag is set by hand first, so the command below has something to switch off.
    contour->SetHighlighted(true);
    auto* edge = new OperationMarkEdge();
    edge->GetParameters() = {flat, contour, false};
    ASSERT_TRUE(Run(edge));
    EXPECT_FALSE(contour->IsHighlighted());
    EXPECT_EQ(Lines(), std::vector<std::string>{"... Unmark edge: Points #8,  part: flat"});

    from = log.Events().size();
    auto* adjacent = new OperationMarkEdge();
    adjacent->GetParameters() = {flat, contour, true};
    ASSERT_TRUE(Run(adjacent));
    EXPECT_TRUE(contour->IsHighlighted());
    // The rim has 8 points. Of the 8 triangles, 6 have an edge on it; the upper one of the lower
    // right square and the lower one of the upper left square have only inner edges.
    EXPECT_EQ(Marked(flat), 6u);
    EXPECT_EQ(Lines(), std::vector<std::string>{"... Mark adjacent triangles of edge: Points #8,  part: flat"});
    auto* again = new OperationMarkEdge();
    again->GetParameters() = {flat, contour, true};
    ASSERT_TRUE(Run(again));
    // The contour was highlighted by the previous run, so the same command now clears both the
    // flag and the marks.
    EXPECT_FALSE(contour->IsHighlighted());
    EXPECT_EQ(Marked(flat), 0u);
}

TEST_F(MarkingOps, FunctorOverTheScopeParts)
{
    struct Count : Marking::IFunctorBase {
        void Apply(std::vector<Part*>& parts) override
        {
            seen = parts;
            for (Part* p : parts)
                p->GetMarking()->UnmarkAll();
        }
        std::vector<Part*> seen;
    } functor;
    auto* op = new OperationMarkBase(72);
    op->GetParameters().functor = &functor;
    op->AddToUndoScope(other);
    // The data set contains both parts, yet the functor below receives only the part added
    // directly: a data set in the scope is not expanded into its parts.
    op->AddToUndoScope(db.GetMainDataSet());
    ASSERT_TRUE(Run(op));
    EXPECT_EQ(functor.seen, std::vector<Part*>{other});
    EXPECT_EQ(Marked(other), 0u);
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Marked(other), 1u);
}
