/*
 * Creates and deletes single triangles through the operations and follows them through undo and
 * redo. The tests build small meshes from five fixed points and look at the triangles by their
 * corners, because undo brings a deleted triangle back as a new object. Log lines, messages and
 * redraws are emptied before the step under test, so what is read afterwards belongs to that step.
 * Global hooks set by a test are removed when the fixture is destroyed.
 */
#include <gtest/gtest.h>

#include <deque>

#include "PartOperationsTestSupport.h"
#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "model/operations/manager/ContractValidators.h"
#include "model/operations/parts/OperationTriangles.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/database/DataSet.h"

using namespace CorvanCore;

namespace {

// Points A(0,0,0), B(10,0,0), C(0,10,0), D(10,10,0) and E(5,-10,0) of a mesh named "Tri".
struct TriangleEdits : partops::Scene {
    // The points are members of the mesh, so its line has to come first. They are handles into
    // this mesh and stop being valid when it is cleared.
    MStlBase* mesh = new MStlBase();
    MStlPoint* a = mesh->AddPoint(0, 0, 0);
    MStlPoint* b = mesh->AddPoint(10, 0, 0);
    MStlPoint* c = mesh->AddPoint(0, 10, 0);
    MStlPoint* d = mesh->AddPoint(10, 10, 0);
    MStlPoint* e = mesh->AddPoint(5, -10, 0);
    Part* part = nullptr;

    TriangleEdits()
    {
        mesh->SetName(L"Tri");
        part = Add(mesh, L"Tri");
    }
    ~TriangleEdits() override
    {
        // The support test sets these hooks to lambdas that refer to the fixture and to its
        // locals.
        GetKindScopeServices().hasSupport = nullptr;
        GetContractValidatorServices().removeSupportsOfParts = nullptr;
    }
    // `kept` receives a plain pointer taken before ownership moves on, so it can be used only
    // while the operation is still alive, for example after a success that put it in the undo
    // list.
    bool Create(Part* target, MStlPoint* p, MStlPoint* q, MStlPoint* r, OperationCreateTriangle** kept = nullptr)
    {
        auto op = std::make_unique<OperationCreateTriangle>();
        op->GetParameters() = {p, q, r, target};
        if (kept)
            *kept = op.get();
        std::unique_ptr<IOperation> owned(std::move(op));
        return ExecuteOperation(owned);
    }
    bool Delete(MStlTriangle* t)
    {
        std::unique_ptr<IOperation> op = std::make_unique<OperationDeleteTriangle>();
        static_cast<OperationDeleteTriangle*>(op.get())->GetParameters() = {t, part};
        return ExecuteOperation(op);
    }
    // The triangle on exactly these corners in this order (any rotation).
    static MStlTriangle* Find(MStlBase& m, MStlPoint* p, MStlPoint* q, MStlPoint* r)
    {
        MStlTriangle* found = nullptr;
        m.ForEachTriangle([&](MStlTriangle* t) {
            // Tries the three starting corners, so (b, c, a) matches (a, b, c) but the reversed
            // (b, a, c) does not. Null means no such triangle.
            for (int k = 0; k < 3; ++k)
                if (t->points[k] == p && t->points[(k + 1) % 3] == q && t->points[(k + 2) % 3] == r)
                    found = t;
        });
        return found;
    }
};

} // namespace

// Neighbours that face the same way run a shared edge in opposite directions. A neighbour running
// A->B thus speaks for flipping the new A, B, C, and one running B->A against it. In the last case
// one vote for flipping meets two against, from C->B and A->C, and the pick order stays.
TEST_F(TriangleEdits, CreateFollowsMostNeighboursRunningItsEdges)
{
    struct Case {
        const char* name;
        bool neighbourSameWay; // the neighbour on A-B runs A->B (else B->A); none when false twice
        bool neighbour;
        bool consistentOnTheOtherEdges; // neighbours on B-C and C-A facing like A, B, C
        bool flipped;
    };
    const Case cases[] = {
        {"no shared edge keeps pick order", false, false, false, false},
        {"neighbour running A->B flips", true, true, false, true},
        {"neighbour running B->A keeps pick order", false, true, false, false},
        {"two neighbours against one keep pick order", true, true, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Clearing removes the points too, so the handles used below are fetched again. d is not
        // renewed and must not be used in this test.
        mesh->Clear(false);
        a = mesh->AddPoint(0, 0, 0);
        b = mesh->AddPoint(10, 0, 0);
        c = mesh->AddPoint(0, 10, 0);
        e = mesh->AddPoint(5, -10, 0);
        if (k.neighbour)
            k.neighbourSameWay ? mesh->AddTriangle(a, b, e) : mesh->AddTriangle(b, a, e);
        if (k.consistentOnTheOtherEdges) {
            mesh->AddTriangle(c, b, mesh->AddPoint(10, 10, 0));
            mesh->AddTriangle(a, c, mesh->AddPoint(-10, 5, 0));
        }
        const uint32_t before = mesh->CountTriangles();
        ASSERT_TRUE(Create(part, a, b, c));
        EXPECT_EQ(mesh->CountTriangles(), before + 1);
        // Flipping swaps the first two corners, so the flipped triangle is looked up as (b, a, c).
        EXPECT_NE(k.flipped ? Find(*mesh, b, a, c) : Find(*mesh, a, b, c), nullptr);
    }
}

TEST_F(TriangleEdits, CreateLogsUndoesAndRedoes)
{
    // This neighbour runs A->B, so the new triangle is flipped. The log line still names the
    // corners in the order they were picked, while the mesh holds (b, a, c).
    mesh->AddTriangle(a, b, e);
    // Drops the lines logged so far.
    Lines();
    ASSERT_TRUE(Create(part, a, b, c));
    EXPECT_EQ(Lines(), std::vector<std::string>{"Create Triangle: [0 0 0] [10 0 0] [0 10 0], part: Tri"});
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    std::wstring caption;
    // The caption does not depend on parameters, so an operation without any is enough.
    OperationCreateTriangle().GetName(caption);
    EXPECT_EQ(caption, LoadResourceText(35122));

    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(mesh->CountTriangles(), 1u);
    EXPECT_EQ(Find(*mesh, b, a, c), nullptr);
    // Redo has to arrive at the flipped triangle again and leave the neighbour as it is.
    ASSERT_TRUE(manager.Redo());
    EXPECT_NE(Find(*mesh, b, a, c), nullptr);
    EXPECT_NE(Find(*mesh, a, b, e), nullptr);
}

TEST_F(TriangleEdits, CreateOnRepeatedPointIsRefusedWithoutUndoStep)
{
    // A triangle with the same corner twice has no area; the refusal must come before the mesh or
    // the undo list changes.
    EXPECT_FALSE(Create(part, a, b, a));
    EXPECT_EQ(mesh->CountTriangles(), 0u);
    EXPECT_TRUE(manager.GetUndoList().empty());
}

TEST_F(TriangleEdits, CreateOnAVirtualCopyGivesItItsOwnMeshFirst)
{
    mesh->AddTriangle(a, b, e);
    auto* platform = new DataSet();
    db.AddDataSet(platform);
    // Both copies share the mesh of the part. The second one stays untouched and shows whether the
    // edit leaked into the shared mesh.
    Part* copy = part->CreateVirtualCopy();
    Part* other = part->CreateVirtualCopy();
    db.MoveItemToDataSet(platform, copy, false);
    db.MoveItemToDataSet(platform, other, false);
    OperationCreateTriangle* op = nullptr;
    ASSERT_TRUE(Create(copy, a, b, c, &op));
    EXPECT_EQ(manager.GetUndoList().size(), 2u); // the own mesh is a step of its own
    // The edited part is asked of the operation instead of assuming that it is still `copy`.
    Part* edited = op->GetEditedPart();
    ASSERT_NE(edited, nullptr);
    EXPECT_NE(edited->GetStl(), other->GetStl());
    EXPECT_EQ(edited->GetStl()->CountTriangles(), 2u);
    EXPECT_EQ(other->GetStl()->CountTriangles(), 1u);
    // One undo takes back the triangle, from 2 to 1, and leaves the separate mesh in place, since
    // that was its own step.
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(edited->GetStl()->CountTriangles(), 1u);
}

TEST_F(TriangleEdits, DeleteInADeepSubFeatureComesBackAtItsPlace)
{
    // The target surface is the second one of a feature nested two levels down, so finding it
    // again takes the full path and not just an index at the top.
    MStlFeature* inner = mesh->GetSurfaceList().NewFeature()->NewFeature();
    inner->NewSurface();
    MStlSurface* surface = inner->NewSurface();
    mesh->AddTriangle(a, b, e); // in the root's default surface
    MStlTriangle* first = mesh->AddTriangle(a, b, c, surface);
    // Sits between two others, because a triangle put back at either end of the list would
    // otherwise go unnoticed.
    MStlTriangle* middle = mesh->AddTriangle(b, d, c, surface);
    MStlTriangle* last = mesh->AddTriangle(a, c, e, surface);
    ASSERT_NE(middle, nullptr);
    Lines();
    heard.Take();
    redraws = 0;

    ASSERT_TRUE(Delete(middle));
    EXPECT_EQ(Lines(), std::vector<std::string>{"Delete Triangle: [10 0 0] [10 10 0] [0 10 0], part: Tri"});
    EXPECT_EQ(surface->GetTriangles().GetCount(), 2u);
    EXPECT_EQ(first->Next(), last);
    bool changed = false;
    // rfind with position 0 matches at the start only, so the message counts whatever its last
    // number is.
    for (const std::string& h : heard.Take())
        changed |= h.rfind("doc:17:", 0) == 0;
    EXPECT_TRUE(changed);
    EXPECT_GT(redraws, 0);

    ASSERT_TRUE(manager.Undo());
    ASSERT_EQ(surface->GetTriangles().GetCount(), 3u);
    // The restored triangle is reached through its neighbour; `middle` pointed at the deleted one
    // and must not be used any more.
    MStlTriangle* back = first->Next();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Next(), last);
    EXPECT_EQ(Find(*mesh, b, d, c), back);
    EXPECT_EQ(mesh->CountTriangles(), 4u);

    // Redo has to remove the restored triangle, which means finding it by its place and not by the
    // pointer given at first.
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(first->Next(), last);
}

TEST_F(TriangleEdits, DeleteAndUndoKeepTextureCoordinates)
{
    struct Case {
        int32_t type;
        float u[3];
        // For type 1 with all three U values negative, one is added: -0.5, -0.25 and -0.75 become
        // 0.5, 0.75 and 0.25. One value that is not negative, as in the last case, leaves all
        // three alone, and so does type 0.
        float restored[3];
    };
    // A wrapped texture reads three negative U values one period further on.
    const Case cases[] = {
        {0, {-0.5f, -0.25f, -0.75f}, {-0.5f, -0.25f, -0.75f}},
        {1, {-0.5f, -0.25f, -0.75f}, {0.5f, 0.75f, 0.25f}},
        {1, {-0.5f, 0.25f, -0.75f}, {-0.5f, 0.25f, -0.75f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        // Starts each case without textures, so the one under test is again the second.
        mesh->DeleteTextureFactory();
        MStlTriangle* t = mesh->AddTriangle(a, b, c);
        MStlTextureFactory& textures = mesh->GetTextureFactory();
        textures.CreateTexture(); // not on the triangle: the index kept is the second
        MStlTexture* texture = textures.CreateTexture();
        texture->m_type = k.type;
        // Three U values come first, then three V values, which is why V is read at 3 + i below.
        const float uv[6] = {k.u[0], k.u[1], k.u[2], 0.1f, 0.2f, 0.3f};
        texture->AddTriangle(t, uv, true);

        ASSERT_TRUE(Delete(t));
        EXPECT_EQ(Find(*mesh, a, b, c), nullptr);
        EXPECT_EQ(texture->GetTriangleCount(), 0u);
        ASSERT_TRUE(manager.Undo());
        MStlTriangle* back = Find(*mesh, a, b, c);
        ASSERT_NE(back, nullptr);
        const MStlTextureCoordinatesEx* link = texture->FindLink(back);
        ASSERT_NE(link, nullptr);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(link->u[i], k.restored[i]);
            EXPECT_FLOAT_EQ(link->v[i], uv[3 + i]);
        }
        EXPECT_FALSE(textures.GetTextures()[0]->IsAppliedTo(back));
        // The restored triangle goes, so that the next case can add the same corners again.
        mesh->RemoveTriangle(back);
    }
}

TEST_F(TriangleEdits, DeleteAsksAboutSupportsAgainOnRedo)
{
    MStlTriangle* t = mesh->AddTriangle(a, b, c);
    int removals = 0;
    GetKindScopeServices().hasSupport = [this](Part* p) { return p == part; };
    // Counts the removals and reports success, so the deletion may continue.
    GetContractValidatorServices().removeSupportsOfParts = [&](const std::vector<Part*>&, bool) {
        ++removals;
        return true;
    };
    {
        // The inner block ends this script before the next one is set up. Cancel must stop the
        // step before supports, mesh or undo list are touched.
        optest::ScriptedAnswers answers({IDCANCEL});
        EXPECT_FALSE(Delete(t));
        EXPECT_EQ(optest::ScriptedAnswers::Questions(), std::vector<std::wstring>{LoadResourceText(34930)});
    }
    EXPECT_EQ(mesh->CountTriangles(), 1u);
    EXPECT_TRUE(manager.GetUndoList().empty());
    EXPECT_EQ(removals, 0);

    // One answer is for the deletion and one for its redo. Undo asks nothing, which leaves two
    // questions and two removals in total.
    optest::ScriptedAnswers answers({IDOK, IDOK});
    ASSERT_TRUE(Delete(t));
    EXPECT_EQ(mesh->CountTriangles(), 0u);
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(mesh->CountTriangles(), 1u);
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(mesh->CountTriangles(), 0u);
    EXPECT_EQ(optest::ScriptedAnswers::Questions().size(), 2u);
    EXPECT_EQ(removals, 2);
}
