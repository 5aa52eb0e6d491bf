// The editor's changes of holes, sweeps and operations as undo steps: undo and redo put the
// lists back with their operations linked to the features of the list, a body stays with its
// feature, a body built is a step of its own, a sweep's edit rebuilds its body in its own step,
// and a change that changes nothing is no step.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/parts/Part.h"
#include "tooling/design/SceneRecord.h"
#include "tooling/design/editor2d/EditorUndo.h"
#include "tooling/design/editor2d/HoleEditing.h"
#include "tooling/design/editor2d/SweepEditing.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/objects/Holes.h"

namespace {

using namespace ToolingEditor2D;

class EditorUndo : public ::testing::Test {
protected:
    ~EditorUndo() override { tooling.reset(); }
    MHole* Place(int32_t x)
    {
        MHole* placed = nullptr;
        EXPECT_TRUE(RunEditorStep(*tooling, [&] {
            return (placed = AddEditorHole(*tooling, box, CorvanCore::ViewPoint(), {x, 0, 0}, 3, false)) != nullptr;
        }));
        return placed;
    }
    // A 1000 x 1000 box hole at 0 with its body built in a step of its own (and, with
    // `subtracted`, an operation on the operand), and that body.
    std::pair<MHole*, CorvanCore::UndoReference> PlaceWithBody(bool subtracted)
    {
        box.width = box.height = 1000, box.top = 500;
        MHole* hole = Place(0);
        EXPECT_TRUE(RunEditorBodyStep(*tooling, [&] {
            hole->BuildPart(application.GetDatabase()->GetActiveDataSet());
            if (subtracted)
                tooling->operations.push_back(std::make_unique<MToolingOperation>(&operand, hole, 1));
            return hole->part != nullptr;
        }));
        return {hole, ToolingDesign::ReferenceOf(hole->part)};
    }
    // Where the scene has the part of the reference: "in the scene" (the active data set),
    // "kept for undo", "elsewhere" or "gone".
    std::string Fate(CorvanCore::UndoReference reference) const
    {
        CorvanCore::UndoPersistItems& registry = *application.GetDatabase()->GetUndoPersistItems();
        CorvanCore::IUndoPersist* found = registry.Find(reference);
        if (!found)
            return "gone";
        if (registry.IsRemoved(found))
            return "kept for undo";
        const auto& items = application.GetDatabase()->GetActiveDataSet()->GetItems();
        const auto* item = dynamic_cast<const CorvanCore::IDataItem*>(found);
        return item && std::count(items.begin(), items.end(), item) == 1 ? "in the scene" : "elsewhere";
    }
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        for (const auto& f : tooling->features)
            names.push_back(f->name);
        return names;
    }

    CorvanCore::Application application;
    OperationManager operations;
    std::unique_ptr<MToolingGlobal> tooling = std::make_unique<MToolingGlobal>();
    MToolingStlData operand;
    MHoleBox box;
};

TEST_F(EditorUndo, UndoAndRedoPutTheFeaturesAndTheirOperationsBack)
{
    box.width = box.height = 1000, box.top = 500;
    MHole* first = Place(0);
    MHole* second = Place(5000);
    ASSERT_TRUE(RunEditorStep(*tooling, [&] {
        tooling->operations.push_back(std::make_unique<MToolingOperation>(&operand, second, 1));
        tooling->operations.back()->valueA = 1;
        return true;
    }));
    second->BuildPart(nullptr);
    CorvanCore::Part* body = second->part;
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(RunEditorStep(*tooling, [&] { return DeleteEditorFeature(*tooling, first); }));
    EXPECT_FALSE(RunEditorStep(*tooling, [] { return false; })) << "nothing changed";
    ASSERT_EQ(operations.GetUndoList().size(), 4u);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Hole2"}));

    EXPECT_TRUE(operations.Undo());
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"Hole1", L"Hole2"}));
    auto* back = dynamic_cast<MHoleBox*>(tooling->features[1].get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->position.x, 5000);
    EXPECT_EQ(back->width, 1000);
    EXPECT_EQ(back->viewOutline.size(), 8u);
    EXPECT_EQ(back->part, body) << "the body stays with its feature";
    ASSERT_EQ(tooling->operations.size(), 1u);
    EXPECT_EQ(tooling->operations[0]->tool, back);
    EXPECT_EQ(tooling->operations[0]->target, &operand);
    EXPECT_EQ(tooling->operations[0]->valueA, 1);

    EXPECT_TRUE(operations.Undo());
    EXPECT_TRUE(tooling->operations.empty());
    EXPECT_TRUE(operations.Undo());
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Hole1"}));
    EXPECT_TRUE(operations.Redo());
    EXPECT_TRUE(operations.Redo());
    EXPECT_TRUE(operations.Redo());
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Hole2"}));
    ASSERT_EQ(tooling->operations.size(), 1u);
    EXPECT_EQ(tooling->operations[0]->tool, tooling->features[0].get());
    EXPECT_EQ(tooling->features[0]->part, nullptr) << "the body went when the hole's placing was undone";
}

TEST_F(EditorUndo, BuildingABodyIsAStepThatTakesTheBodyOffAndPutsTheSamePartBack)
{
    box.width = box.height = 1000, box.top = 500;
    MHole* hole = Place(0);
    CorvanCore::DataSet* set = application.GetDatabase()->GetActiveDataSet();
    ASSERT_TRUE(RunEditorBodyStep(*tooling, [&] {
        hole->BuildPart(set);
        return hole->part != nullptr;
    }));
    ASSERT_EQ(operations.GetUndoList().size(), 2u);
    CorvanCore::Part* body = hole->part;
    ASSERT_NE(body, nullptr);
    const CorvanCore::IDataItem* item = body;
    // Each feature's body as the scene sees it: "none", or "shown"/"hidden" while the scene
    // holds it and the feature's visibility says the same.
    const auto bodies = [&] {
        std::vector<std::string> seen;
        const auto& items = set->GetItems();
        for (const auto& f : tooling->features) {
            if (!f->part) {
                seen.push_back("none");
                continue;
            }
            const bool held = std::find(items.begin(), items.end(), f->part) != items.end();
            const bool agrees = f->visible == (f->part->IsVisible() ? 1 : 0);
            seen.push_back(!held ? "not in the scene" : !agrees ? "visibility differs" : f->visible ? "shown" : "hidden");
        }
        return seen;
    };
    const auto held = [&] { return std::count(set->GetItems().begin(), set->GetItems().end(), item) == 1; };
    EXPECT_EQ(bodies(), std::vector<std::string>{"shown"});

    EXPECT_TRUE(operations.Undo());
    EXPECT_EQ(bodies(), std::vector<std::string>{"none"});
    EXPECT_FALSE(held());
    EXPECT_TRUE(application.GetDatabase()->GetUndoPersistItems()->IsRemoved(body)) << "kept for redo";
    EXPECT_TRUE(operations.Redo());
    EXPECT_EQ(bodies(), std::vector<std::string>{"shown"});
    EXPECT_EQ(tooling->features[0]->part, body) << "the very same part";

    // Back past the placing and forward again: the hole comes back with its body.
    EXPECT_TRUE(operations.Undo());
    EXPECT_TRUE(operations.Undo());
    EXPECT_TRUE(tooling->features.empty());
    EXPECT_FALSE(held());
    EXPECT_TRUE(operations.Redo());
    EXPECT_EQ(bodies(), std::vector<std::string>{"none"});
    EXPECT_TRUE(operations.Redo());
    EXPECT_EQ(bodies(), std::vector<std::string>{"shown"});
    EXPECT_EQ(tooling->features[0]->part, body);

    // Undone, then overtaken by another change: the body goes for good, and no feature
    // points at it.
    EXPECT_TRUE(operations.Undo());
    Place(5000);
    EXPECT_EQ(bodies(), (std::vector<std::string>{"none", "none"}));
    EXPECT_FALSE(held());
}

// Editing a sweep that has a body is one step with the new tube: undo gives back the old
// values with the very same old tube in the scene and the operation counted as applied again,
// redo the new ones with the new tube. Values that make no tube leave the sweep bodiless, and
// undo brings the tube back.
TEST_F(EditorUndo, EditingASweepRebuildsItsBodyInTheSameStep)
{
    CorvanCore::DataSet* set = application.GetDatabase()->GetActiveDataSet();
    int counter = -1;
    std::vector<ToolingPoint3> points{{0, 0, 0}, {20000, 0, 0}};
    const SweepValues thin{1000, 10, 0, 10, false, false};
    MToolingSweep* sweep = FinishEditorPolyline(*tooling, points, thin, 3, 0, counter);
    ASSERT_NE(sweep, nullptr);
    ASSERT_TRUE(RunEditorBodyStep(*tooling, [&] {
        sweep->BuildPart(set);
        return sweep->part != nullptr;
    }));
    ASSERT_TRUE(RunEditorStep(*tooling, [&] {
        tooling->operations.push_back(std::make_unique<MToolingOperation>(&operand, sweep, 1));
        tooling->operations.back()->valueA = 1;
        return true;
    }));
    // The tube's width across its line, in internal units.
    const auto width = [](const CorvanCore::Part* part) {
        MStlBase& mesh = *part->GetStl();
        return mesh.GetBoundingBoxMaxY() - mesh.GetBoundingBoxMinY();
    };
    const auto body = [&] { return ToolingDesign::ReferenceOf(tooling->features[0]->part); };
    ASSERT_NE(sweep->part, nullptr);
    EXPECT_NEAR(width(sweep->part), 2000, 1);
    const CorvanCore::UndoReference thinTube = body();

    SweepValues thick = thin;
    thick.radius = 3000;
    ASSERT_TRUE(EditEditorSweep(*tooling, *sweep, thick, set));
    EXPECT_EQ(operations.GetUndoList().size(), 4u) << "the edit and its tube are one step";
    ASSERT_NE(sweep->part, nullptr);
    EXPECT_NEAR(width(sweep->part), 6000, 1);
    const CorvanCore::UndoReference thickTube = body();
    ASSERT_NE(thickTube, thinTube);
    EXPECT_EQ(Fate(thickTube), "in the scene");
    EXPECT_EQ(Fate(thinTube), "kept for undo");
    EXPECT_EQ(tooling->operations[0]->valueA, 0) << "the new tube is in no operand yet";

    ASSERT_TRUE(operations.Undo());
    auto* back = dynamic_cast<MToolingSweep*>(tooling->features[0].get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->paramA, 1000);
    EXPECT_EQ(body(), thinTube) << "the very same tube";
    EXPECT_EQ(Fate(thinTube), "in the scene");
    EXPECT_EQ(Fate(thickTube), "kept for undo");
    ASSERT_EQ(tooling->operations.size(), 1u);
    EXPECT_EQ(tooling->operations[0]->tool, back);
    EXPECT_EQ(tooling->operations[0]->valueA, 1);

    ASSERT_TRUE(operations.Redo());
    sweep = dynamic_cast<MToolingSweep*>(tooling->features[0].get());
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->paramA, 3000);
    EXPECT_EQ(body(), thickTube);
    EXPECT_EQ(Fate(thickTube), "in the scene");
    EXPECT_EQ(Fate(thinTube), "kept for undo");

    // A closed line of two points makes no tube.
    SweepValues ring = thick;
    ring.closed = true;
    EXPECT_FALSE(EditEditorSweep(*tooling, *sweep, ring, set));
    EXPECT_EQ(sweep->part, nullptr);
    EXPECT_EQ(Fate(thickTube), "kept for undo");
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(body(), thickTube);
    EXPECT_EQ(Fate(thickTube), "in the scene");
}

// Deleting a hole that has a body takes the body out of the scene in the same step: undo
// gives the hole back with that very body in the scene, redo takes both away again.
TEST_F(EditorUndo, ADeletedHoleComesBackWithItsBody)
{
    const auto placed = PlaceWithBody(false);
    MHole* hole = placed.first;
    const CorvanCore::UndoReference body = placed.second;
    ASSERT_NE(body, 0u);

    ASSERT_TRUE(RunRemovalStep(*tooling, *hole, [&] { return DeleteEditorFeature(*tooling, hole); }));
    EXPECT_TRUE(tooling->features.empty());
    EXPECT_EQ(Fate(body), "kept for undo");

    ASSERT_TRUE(operations.Undo());
    ASSERT_EQ(Names(), std::vector<std::wstring>{L"Hole1"});
    EXPECT_EQ(ToolingDesign::ReferenceOf(tooling->features[0]->part), body);
    EXPECT_EQ(Fate(body), "in the scene");
    ASSERT_TRUE(operations.Redo());
    EXPECT_TRUE(tooling->features.empty());
    EXPECT_EQ(Fate(body), "kept for undo");
}

// Moving a hole that has a body: put back where it was, it keeps the body and no step is
// made; put down elsewhere, the move is one step whose undo gives the hole back where it was
// with that very body in the scene and its operation, and whose redo takes the body away again.
TEST_F(EditorUndo, AMovedHoleComesBackWithItsBodyOnUndo)
{
    const auto placed = PlaceWithBody(true);
    MHole* hole = placed.first;
    const CorvanCore::UndoReference body = placed.second;
    ASSERT_NE(body, 0u);
    const ToolingPoint3 from = hole->position;
    const size_t steps = operations.GetUndoList().size();
    const CorvanCore::ViewPoint view;
    const auto linked = [&] {
        return tooling->operations.size() == 1 && tooling->operations[0]->tool == tooling->features[0].get();
    };

    HoleMove move;
    PickUpHole(*tooling, *hole, move);
    EXPECT_TRUE(tooling->features.empty());
    EXPECT_EQ(Fate(body), "in the scene");
    hole = PutHoleDown(*tooling, move, view, move.hole->position, false);
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(ToolingDesign::ReferenceOf(hole->part), body);
    EXPECT_EQ(operations.GetUndoList().size(), steps);
    EXPECT_TRUE(linked());

    PickUpHole(*tooling, *hole, move);
    ASSERT_TRUE(RunHoleMoveStep(*tooling, move, [&] {
        return (hole = PutHoleDown(*tooling, move, view, {5000, 0, 0}, true)) != nullptr;
    }));
    EXPECT_EQ(operations.GetUndoList().size(), steps + 1);
    EXPECT_EQ(hole->part, nullptr);
    EXPECT_NE(hole->position.x, from.x);
    EXPECT_EQ(Fate(body), "kept for undo");
    EXPECT_TRUE(linked());

    ASSERT_TRUE(operations.Undo());
    ASSERT_EQ(Names(), std::vector<std::wstring>{L"Hole1"});
    EXPECT_EQ(static_cast<const MHole&>(*tooling->features[0]).position.x, from.x);
    EXPECT_EQ(ToolingDesign::ReferenceOf(tooling->features[0]->part), body);
    EXPECT_EQ(Fate(body), "in the scene");
    EXPECT_TRUE(linked());
    ASSERT_TRUE(operations.Redo());
    ASSERT_EQ(Names(), std::vector<std::wstring>{L"Hole1"});
    EXPECT_EQ(tooling->features[0]->part, nullptr);
    EXPECT_EQ(Fate(body), "kept for undo");
    EXPECT_TRUE(linked());
}

// A polyline ended after one point (a double click on its first point) makes no sweep and
// leaves the history as it was, the step that could be redone included; two points make
// the sweep as one step.
TEST_F(EditorUndo, APolylineOfOnePointEndsWithoutASweepOrAStep)
{
    box.width = box.height = 1000;
    Place(0);
    ASSERT_TRUE(operations.Undo());
    ASSERT_EQ(operations.GetRedoList().size(), 1u);
    const SweepValues values{100, 10, 0, 10, false, false};
    int counter = -1;
    std::vector<ToolingPoint3> points{{0, 0, 0}};
    EXPECT_EQ(FinishEditorPolyline(*tooling, points, values, 3, 0, counter), nullptr);
    EXPECT_TRUE(points.empty()) << "the polyline ended";
    EXPECT_TRUE(tooling->features.empty());
    EXPECT_EQ(operations.GetRedoList().size(), 1u) << "the placing can still be redone";
    EXPECT_TRUE(operations.GetUndoList().empty());

    points = {{0, 0, 0}, {5000, 0, 0}};
    MToolingSweep* sweep = FinishEditorPolyline(*tooling, points, values, 3, 0, counter);
    ASSERT_NE(sweep, nullptr);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(operations.GetUndoList().size(), 1u);
    ASSERT_TRUE(operations.Undo());
    EXPECT_TRUE(tooling->features.empty());
}

} // namespace
