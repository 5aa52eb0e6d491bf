// Colour packing, marking by normal angle, the grouping commands, the show and select
// helpers, and putting parts into a step's undo scope.
#include <cmath>
#include <limits>

#include "DocumentFixture.h"
#include "document/commands/CommandStatus.h"
#include "document/parts/PartHelpers.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/commands/DocumentOperations.h"
#include "model/operations/parts/OperationNoiseShells.h"
#include "model/operations/parts/PartCleanupOperations.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/StlMarking.h"

using namespace doctest_support;

namespace {

using PartHelpers = DocumentTest;

// An upward triangle at z = 0, a downward one at z = 10 and a vertical one.
MStlBase* ThreeFacings()
{
    auto* m = new MStlBase();
    const int32_t up[3][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    const int32_t down[3][3] = {{0, 0, 10}, {0, 10, 10}, {10, 0, 10}};
    const int32_t side[3][3] = {{20, 0, 0}, {30, 0, 0}, {20, 0, 10}};
    for (const auto* t : {up, down, side})
        m->AddTriangle(t[0], t[1], t[2]);
    return m;
}

// Each triangle's marks, by the Z of its first corner and its normal's Z, as "z:marks".
std::vector<std::string> MarksByFacing(CorvanCore::Part* part)
{
    std::vector<std::string> out;
    part->GetStl()->ForEachTriangle([&](MStlTriangle* t) {
        const char* facing = t->normal[2] > 0.5f ? "up" : t->normal[2] < -0.5f ? "down" : "side";
        out.push_back(std::string(facing) + ":" + std::to_string(part->GetMarking()->GetMarks(t)));
    });
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(PackColor, RoundsEachComponentIntoItsByte)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float rgba[4];
        uint32_t packed;
    } cases[] = {
        {{1.0f, 0.0f, 0.5f, 1.0f}, 0xFF8000FFu}, // red 255, green 0, blue 128, alpha 255
        {{0.2f, 0.2f, 0.2f, 1.0f}, 0xFF333333u},
        {{0.0f, 0.0f, 0.0f, 0.0f}, 0u},
        // Out of range and NaN are clamped, never wrapped into the next byte.
        {{1.5f, -0.5f, nan, 2.0f}, 0xFF0000FFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackColorRGBA(c.rgba), c.packed) << std::hex << c.packed;
}

TEST_F(PartHelpers, MarksByAngleInThePartsPlacement)
{
    auto* part = new CorvanCore::Part(ThreeFacings());
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
    // An earlier mark on the vertical face goes.
    part->GetStl()->ForEachTriangle([&](MStlTriangle* t) { part->GetMarking()->MarkBit(t, 3); });

    MarkTrianglesByAngle(part, 30, 30);
    EXPECT_EQ(MarksByFacing(part), (std::vector<std::string>{"down:1", "side:0", "up:2"}));

    // Upside down in the scene: the mesh's upward face now points down.
    MMTransformMatrix flip;
    const double m[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    flip.SetMatrix(m);
    part->SetTransformation(flip);
    MarkTrianglesByAngle(part, 30, 30);
    EXPECT_EQ(MarksByFacing(part), (std::vector<std::string>{"down:2", "side:0", "up:1"}));

    // Wide enough angles mark a face with both layers; past 90 degrees the vertical face too.
    part->SetTransformation(MMTransformMatrix());
    MarkTrianglesByAngle(part, 91, 180);
    EXPECT_EQ(MarksByFacing(part), (std::vector<std::string>{"down:1", "side:3", "up:3"}));
}

TEST_F(PartHelpers, MarkingPartsByAngleShowsOnlyTheGivenPart)
{
    auto* a = new CorvanCore::Part(ThreeFacings());
    auto* b = new CorvanCore::Part(ThreeFacings());
    for (CorvanCore::Part* p : {a, b})
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), p, false);
    CodeRecorder codes(*document);
    document->MarkPartsByAngle(a, 30, 30);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
    EXPECT_EQ(a->GetMarking()->CountMarkedTriangles(), 2u);
    EXPECT_EQ(b->GetMarking()->CountMarkedTriangles(), 0u);
    document->MarkPartsByAngle(nullptr, 30, 30); // every part
    EXPECT_EQ(b->GetMarking()->CountMarkedTriangles(), 2u);
    EXPECT_EQ(codes.codes, (std::vector<int32_t>{20, 20, 20}));

    b->SetSelected(true);
    document->ShowAllAndClearSelectedMarking();
    EXPECT_TRUE(b->IsVisible());
    EXPECT_EQ(b->GetMarking()->CountMarkedTriangles(), 0u);
    EXPECT_EQ(a->GetMarking()->CountMarkedTriangles(), 2u);
    EXPECT_EQ(codes.codes.size(), 4u);
}

TEST_F(PartHelpers, GroupingCommandsFollowTheSelectionsGroups)
{
    // Grouping is for platforms: a data set of its own.
    auto* platform = new CorvanCore::DataSet();
    Db()->AddDataSet(platform);
    Db()->ActivateDataSet(platform);
    std::vector<CorvanCore::Part*> parts;
    for (int i = 0; i < 3; ++i) {
        parts.push_back(new CorvanCore::Part(new MStlBase()));
        Db()->MoveItemToDataSet(platform, parts.back(), false);
        parts.back()->SetSelected(i < 2);
    }
    auto enabled = [&](unsigned id) {
        CCmdUI ui;
        ui.m_nID = id;
        document->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        return ui.m_bEnabled != 0;
    };
    EXPECT_TRUE(enabled(40595));
    EXPECT_FALSE(enabled(40596));
    EXPECT_TRUE(document->OnCmdMsg(40595, int(CN_COMMAND), nullptr, nullptr));
    ASSERT_TRUE(parts[0]->GetGroup());
    EXPECT_EQ(parts[0]->GetGroup(), parts[1]->GetGroup());
    // Two selected parts of one group: nothing to group; ungrouping is offered.
    EXPECT_FALSE(enabled(40595));
    EXPECT_TRUE(enabled(40596));
    // An ungrouped part selected second makes grouping possible again.
    parts[2]->SetSelected(true);
    EXPECT_TRUE(enabled(40595));
    document->OnCmdMsg(40596, int(CN_COMMAND), nullptr, nullptr);
    EXPECT_FALSE(parts[0]->GetGroup());
    // On the main data set the grouping commands are off.
    Db()->ActivateDataSet(Db()->GetMainDataSet());
    EXPECT_FALSE(enabled(40595));
}

TEST_F(PartHelpers, ShowAndSelectHelpers)
{
    std::vector<CorvanCore::Part*> parts;
    for (int i = 0; i < 3; ++i) {
        parts.push_back(new CorvanCore::Part(new MStlBase()));
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), parts.back(), false);
    }
    parts[0]->SetVisible(false);
    parts[1]->SetSelected(true);
    ShowAndToggleSelection({parts[0], parts[1]});
    EXPECT_TRUE(parts[0]->IsVisible() && parts[0]->IsSelected());
    EXPECT_FALSE(parts[1]->IsSelected());
    HideUnselectedParts(parts);
    EXPECT_TRUE(parts[0]->IsVisible());
    EXPECT_FALSE(parts[1]->IsVisible() || parts[2]->IsVisible());
    ShowAndSelectParts(parts);
    for (CorvanCore::Part* p : parts)
        EXPECT_TRUE(p->IsVisible() && p->IsSelected());
}

namespace {

// A step without undo data that counts its runs.
struct StepWithoutUndo : CorvanCore::IOperation {
    explicit StepWithoutUndo(int* runs) : runs(runs) {}
    int32_t GetKind() override { return 44; }
    bool _DoOperation() override { return ++*runs, true; }
    int* runs;
};

} // namespace

TEST_F(PartHelpers, PartsJoinTheUndoScopeOfEveryUndoFileStepAndAStepWithoutOneIsRefused)
{
    CorvanCore::Part* a = Import("a.stl", 0);
    CorvanCore::Part* b = Import("b.stl", 10);
    struct Case {
        const char* step;
        std::unique_ptr<CorvanCore::IOperation> operation;
    };
    Case cases[] = {
        {"group", std::make_unique<Operations::OperationGroup>()},
        {"connect marked", std::make_unique<Operations::OperationConnectMarked>()},
        {"remove identical triangles", std::make_unique<OperationRemoveIdenticalTriangles>()},
        {"noise shells", std::make_unique<OperationNoiseShells>()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_TRUE(AddPartsToOperation(*c.operation, {a, nullptr, b}));
        auto& scope = dynamic_cast<CorvanCore::IUndoFileState&>(*c.operation).GetUndoScope();
        EXPECT_EQ(scope.size(), 2u);
        EXPECT_TRUE(scope.count(a) && scope.count(b));
    }

    int runs = 0;
    StepWithoutUndo unscoped(&runs);
    EXPECT_FALSE(AddPartsToOperation(unscoped, {a}));
    const size_t entries = manager.GetUndoList().size();
    EXPECT_FALSE(ExecuteOverParts(std::make_unique<StepWithoutUndo>(&runs), {a}));
    EXPECT_EQ(runs, 0) << "refused, not run";
    EXPECT_EQ(manager.GetUndoList().size(), entries);
}
