#include <gtest/gtest.h>

#include "base/tests/LogCapture.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationCreateBridge.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"

using namespace CorvanCore;

namespace {

// A strip A-B-X with the edge A->B in use, and the free points C and D across the gap.
struct Bridge : ::testing::Test {
    Application app;
    Database& db = *app.GetDatabase();
    MNotifier document;
    OperationManager manager;
    MStlBase* mesh = new MStlBase();
    MStlPoint* a = mesh->AddPoint(0, 0, 0);
    MStlPoint* b = mesh->AddPoint(10, 0, 0);
    MStlPoint* c = mesh->AddPoint(10, 10, 0);
    MStlPoint* d = mesh->AddPoint(0, 10, 0);
    Part* part = nullptr;

    Bridge()
    {
        document.SetEnabled(true);
        SetDocumentNotifier(&document);
        mesh->AddTriangle(a, b, mesh->AddPoint(5, -10, 0));
        part = new Part(mesh);
        part->SetName(L"Strip");
        db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
    }
    ~Bridge() override { SetDocumentNotifier(nullptr); }

    bool Run(Part* target, bool mark, OperationCreateBridge** kept = nullptr)
    {
        auto op = std::make_unique<OperationCreateBridge>();
        op->GetParameters() = {a, b, c, d, target, mark};
        if (kept)
            *kept = op.get();
        std::unique_ptr<IOperation> owned(std::move(op));
        return ExecuteOperation(owned);
    }
    // The triangle on exactly these corners in this order (any rotation).
    static bool HasTriangle(MStlBase& m, MStlPoint* p, MStlPoint* q, MStlPoint* r)
    {
        bool found = false;
        m.ForEachTriangle([&](MStlTriangle* t) {
            for (int k = 0; k < 3; ++k)
                found |= t->points[k] == p && t->points[(k + 1) % 3] == q && t->points[(k + 2) % 3] == r;
        });
        return found;
    }
};

} // namespace

TEST_F(Bridge, TrianglesFollowTheNeighboursAndUndoRedo)
{
    testlog::Capture log("Log");
    ASSERT_TRUE(Run(part, false));
    EXPECT_EQ(mesh->CountTriangles(), 3u);
    // A->B is taken, so (A, B, D) turns into (B, A, D); then D->B is, so (C, B, D).
    EXPECT_TRUE(HasTriangle(*mesh, b, a, d));
    EXPECT_TRUE(HasTriangle(*mesh, c, b, d));
    EXPECT_EQ(part->GetMarking()->CountMarkedTriangles(), 0u);
    bool logged = false;
    for (const testlog::Event& e : log.Events())
        logged |= e.message == "... Create Bridge: [0 0 0] [10 0 0] [10 10 0] [0 10 0], part: Strip";
    EXPECT_TRUE(logged);
    EXPECT_EQ(manager.GetUndoList().size(), 1u);

    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(mesh->CountTriangles(), 1u);
    EXPECT_FALSE(HasTriangle(*mesh, b, a, d));
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(mesh->CountTriangles(), 3u);
    EXPECT_TRUE(HasTriangle(*mesh, b, a, d));
    EXPECT_TRUE(HasTriangle(*mesh, c, b, d));
}

TEST_F(Bridge, MarkFlagMarksTheNewTriangles)
{
    ASSERT_TRUE(Run(part, true));
    EXPECT_EQ(part->GetMarking()->CountMarkedTriangles(), 2u);
}

TEST_F(Bridge, AVirtualCopyGetsItsOwnMeshFirst)
{
    auto* platform = new DataSet();
    db.AddDataSet(platform);
    Part* copy = part->CreateVirtualCopy();
    Part* other = part->CreateVirtualCopy();
    db.MoveItemToDataSet(platform, copy, false);
    db.MoveItemToDataSet(platform, other, false);
    OperationCreateBridge* op = nullptr;
    ASSERT_TRUE(Run(copy, false, &op));
    // The copy's mesh was made unique as an undoable action of its own.
    EXPECT_EQ(manager.GetUndoList().size(), 2u);
    Part* edited = op->GetEditedPart();
    ASSERT_NE(edited, nullptr);
    EXPECT_NE(edited->GetStl(), other->GetStl());
    EXPECT_EQ(edited->GetStl()->CountTriangles(), 3u);
    EXPECT_EQ(other->GetStl()->CountTriangles(), 1u); // the other copy keeps its mesh as it was
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(edited->GetStl()->CountTriangles(), 1u);
}

TEST_F(Bridge, ARepeatedCornerIsRefused)
{
    c = a; // the second edge starts where the first one did
    EXPECT_FALSE(Run(part, false));
    EXPECT_EQ(mesh->CountTriangles(), 1u);
    EXPECT_TRUE(manager.GetUndoList().empty());
}
