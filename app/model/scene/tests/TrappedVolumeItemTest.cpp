// A trapped volume keeps its part by reference: it reaches the part while the database
// holds it, also removed for undo, and nothing once the part is gone; undo leaves the item
// out of its records, and taking it out of the model deletes it.
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "model/scene/items/TrappedVolumeItem.h"

using namespace CorvanCore;
using namespace scenetest;
using TrappedVolumesDetection::TrappedVolumeItem;

namespace {

struct Watched : TrappedVolumeItem {
    Watched(const Part* part, bool& flag) : TrappedVolumeItem(part), deleted(flag) {}
    ~Watched() override { deleted = true; }
    bool& deleted;
};

} // namespace

TEST(TrappedVolumeItem, ReachesItsPartOnlyWhileTheDatabaseHoldsIt)
{
    Database db;
    DataSet* main = db.GetMainDataSet();
    auto* part = new Part(Cube());
    db.MoveItemToDataSet(main, part, false);
    auto* item = new TrappedVolumeItem(part);
    EXPECT_EQ(item->GetPart(), nullptr); // in no data set yet
    db.MoveItemToDataSet(main, item, false);
    EXPECT_EQ(item->GetOwner(), part->GetUndoReference());
    EXPECT_EQ(item->GetPart(), part);

    db.RemoveItem(part, false); // kept for undo
    EXPECT_EQ(item->GetPart(), part);
    db.DetachItem(part, false);
    EXPECT_EQ(item->GetPart(), nullptr);

    TrappedVolumeItem orphan(nullptr);
    EXPECT_EQ(orphan.GetOwner(), 0u);
}

TEST(TrappedVolumeItem, UndoLeavesItOutAndDetachingDeletesIt)
{
    Database db;
    DataSet* main = db.GetMainDataSet();
    auto* part = new Part(Cube());
    db.MoveItemToDataSet(main, part, false);
    Record without;
    ASSERT_TRUE(db.WriteUndoState(without.Out()));

    bool deleted = false;
    auto* item = new Watched(part, deleted);
    db.MoveItemToDataSet(main, item, false);
    EXPECT_EQ(main->GetItemCount(), 2u);
    Record with;
    ASSERT_TRUE(db.WriteUndoState(with.Out()));
    EXPECT_EQ(with.Bytes(), without.Bytes());

    db.DetachItem(item, false);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(main->GetItemCount(), 1u);
}
