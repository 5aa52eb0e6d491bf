// The memory-state switch: one entry per mesh, the marks cleared when a mesh is packed, the
// undo and redo of the states, and a switch with nothing to do.
#include <gtest/gtest.h>

#include <memory>

#include "PartOperationsTestSupport.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/manager/MemoryStates.h"
#include "model/scene/parts/StlMarking.h"

namespace {

using CorvanCore::Part;

class MemoryState : public partops::Scene {
protected:
    static int32_t State(Part* part) { return int32_t(part->GetStl()->GetStorageState()); }
    bool Switch(const std::vector<Part*>& parts, int32_t state, size_t* entries = nullptr)
    {
        auto op = std::make_unique<CorvanCore::OperationMemoryStateSwitch>(state);
        for (Part* p : parts)
            op->AddPart(p);
        // Counted after the parts are added and before the operation is moved away below, when
        // this pointer becomes empty.
        if (entries)
            *entries = op->CountParts();
        std::unique_ptr<CorvanCore::IOperation> owned(std::move(op));
        return ExecuteOperation(owned);
    }
};

TEST_F(MemoryState, PackingClearsTheMarksAndUndoAndRedoMoveTheStates)
{
    Part* part = Add(scenetest::Cube(), L"packed");
    Part* copy = part->CreateVirtualCopy();
    db.MoveItemToDataSet(db.GetMainDataSet(), copy, false);
    // Marks the whole mesh, so the count of 0 after packing can only come from the switch.
    part->GetStl()->ForEachTriangle([&](MStlTriangle* t) { part->GetMarking()->Mark(t); });
    ASSERT_GT(part->GetMarking()->CountMarkedTriangles(), 0u);

    size_t entries = 0;
    // Two parts are passed but they share a mesh, so a single entry has to move both.
    ASSERT_TRUE(Switch({part, copy}, 1, &entries));
    EXPECT_EQ(entries, 1u) << "the copies share one mesh";
    EXPECT_EQ(State(part), 1);
    EXPECT_EQ(part->GetMarking()->CountMarkedTriangles(), 0u);
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 2001);

    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(State(part), 0);
    // The mesh is back in its standard state with all 12 triangles of the cube.
    EXPECT_EQ(part->GetStl()->CountTriangles(), 12u);
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(State(part), 1);
}

TEST_F(MemoryState, PartsAlreadyThereGiveNoEntryAndUndoChangesNothing)
{
    Part* part = Add(scenetest::Cube(), L"standard");
    // Starts at 1 so that the 0 expected below must have been written by the call.
    size_t entries = 1;
    const int before = redraws;
    // The part is already in state 0, so no entry is made; the switch succeeds all the same.
    ASSERT_TRUE(Switch({part}, 0, &entries));
    EXPECT_EQ(entries, 0u);
    EXPECT_GT(redraws, before) << "still notifies and redraws";
    // Whether an empty switch is recorded is left open here. If a step exists, undoing it must
    // succeed and leave the state at 0.
    if (!manager.GetUndoList().empty())
        EXPECT_TRUE(manager.Undo());
    EXPECT_EQ(State(part), 0);
}

} // namespace
