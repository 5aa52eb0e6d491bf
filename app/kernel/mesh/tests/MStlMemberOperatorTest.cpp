#include <gtest/gtest.h>
#include <memory>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMemberOperator.h"

namespace {

struct Triple {
    MStlPoint *a, *b, *c;
};

// a, b, c with an outer point beyond each edge.
struct Fan {
    MStlBase mesh;
    MStlPoint *a, *b, *c, *d, *e, *f, *g;
    Fan()
    {
        a = mesh.AddPoint(0, 0, 0);
        b = mesh.AddPoint(100, 0, 0);
        c = mesh.AddPoint(0, 100, 0);
        d = mesh.AddPoint(50, -100, 0);  // beyond a-b
        e = mesh.AddPoint(100, 100, 0);  // beyond b-c
        f = mesh.AddPoint(-100, 50, 0);  // beyond c-a
        g = mesh.AddPoint(50, -100, 40); // another one beyond a-b
    }
};

} // namespace

TEST(MRuzIvoerOperator, OrientsByNeighbourVote)
{
    struct Case {
        const char* name;
        // Neighbours: for each entry the edge (0 a-b, 1 b-c, 2 c-a), whether it runs the
        // edge the same way as (a, b, c), and whether to use the second outer point.
        std::vector<std::tuple<int, bool, bool>> neighbours;
        bool exchanged;
    };
    const Case cases[] = {
        {"three same-way neighbours", {{0, true, false}, {1, true, false}, {2, true, false}}, true},
        {"three opposite neighbours", {{0, false, false}, {1, false, false}, {2, false, false}}, false},
        {"free edges", {}, false},
        {"two same, one opposite", {{0, true, false}, {1, true, false}, {2, false, false}}, true},
        {"a tie keeps the order", {{0, true, false}, {1, false, false}}, false},
        {"an edge with two triangles does not vote", {{0, true, false}, {0, true, true}}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fan m;
        MStlPoint* ends[3][2] = {{m.a, m.b}, {m.b, m.c}, {m.c, m.a}};
        MStlPoint* outer[3] = {m.d, m.e, m.f};
        for (const auto& [edge, same, second] : k.neighbours) {
            MStlPoint* p = ends[edge][0];
            MStlPoint* q = ends[edge][1];
            MStlPoint* o = second ? m.g : outer[edge];
            ASSERT_NE(same ? m.mesh.AddTriangle(p, q, o) : m.mesh.AddTriangle(q, p, o), nullptr);
        }
        MStlTriangle* t = AddTriangleOrientedByNeighbours(m.a, m.b, m.c, MRuzIvoerOperator::Get(&m.mesh));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->points[0], k.exchanged ? m.b : m.a);
        EXPECT_EQ(t->points[1], k.exchanged ? m.a : m.b);
        EXPECT_EQ(t->points[2], m.c);
    }
}

TEST(MRuzIvoerOperator, BorderCopyIsRebuiltOnlyOnRefresh)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0);
    MStlPoint* b = mesh.AddPoint(100, 0, 0);
    MStlPoint* c = mesh.AddPoint(0, 100, 0);
    MStlPoint* d = mesh.AddPoint(100, 100, 0);
    mesh.AddTriangle(a, b, c);
    MRuzIvoerOperator* fixer = MRuzIvoerOperator::Get(&mesh);
    ASSERT_EQ(fixer, MRuzIvoerOperator::Get(&mesh)); // one per mesh

    MStlBorder* border = fixer->GetBorder(true);
    ASSERT_EQ(border->contourCount, 1u);
    EXPECT_EQ(border->head->pointCount, 3u);
    mesh.AddTriangle(b, d, c);
    EXPECT_EQ(fixer->GetBorder(false)->head->pointCount, 3u); // the last copy, stale
    EXPECT_FALSE(fixer->IsBorderValid());
    border = fixer->GetBorder(true);
    ASSERT_EQ(border->contourCount, 1u);
    EXPECT_EQ(border->head->pointCount, 4u);

    // Each copied record stands on a mesh point.
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        p->state = 0;
    CountBorderPointUses(*border);
    for (MStlPoint* p : {a, b, c, d})
        EXPECT_EQ(p->state, 1);

    fixer->Reset();
    EXPECT_EQ(fixer->GetBorder(false)->contourCount, 0u);
}

TEST(MRuzIvoerOperator, PreviewTrianglesAreIndependentCopies)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0);
    MStlPoint* b = mesh.AddPoint(100, 0, 0);
    MStlPoint* c = mesh.AddPoint(0, 100, 7);
    c->state = 5;
    c->duplicateRank = 2;
    MStlTriangle* t = mesh.AddTriangle(a, b, c);
    t->attributes[0] = 3;
    MRuzIvoerOperator* fixer = MRuzIvoerOperator::Get(&mesh);
    MStlTriangle* preview = fixer->AddPreviewTriangle(t);
    fixer->AddPreviewTriangle(t);
    EXPECT_EQ(fixer->GetPreviewTriangles().count, 2u);
    EXPECT_EQ(mesh.CountTriangles(), 1u);
    ASSERT_NE(preview->points[2], c);
    EXPECT_EQ(preview->points[2]->z, 7);
    EXPECT_EQ(preview->points[2]->state, 5);
    EXPECT_EQ(preview->points[2]->duplicateRank, 2);
    EXPECT_EQ(preview->points[2]->fan, nullptr);
    EXPECT_EQ(preview->owner, nullptr);
    EXPECT_EQ(preview->attributes[0], 0);
    EXPECT_EQ(preview->attributes[1], 0x80);
    c->x = 99; // mesh edits leave the preview alone
    EXPECT_EQ(preview->points[2]->x, 0);
    fixer->FreePreviewTriangles();
    EXPECT_EQ(fixer->GetPreviewTriangles().count, 0u);
    fixer->AddPreviewTriangle(t); // freed with the mesh
}

TEST(MRuzIvoerOperator, CloningGivesAPlainOperator)
{
    MStlBase mesh;
    MRuzIvoerOperator* fixer = MRuzIvoerOperator::Get(&mesh);
    std::unique_ptr<MStlMemberOperator> clone(fixer->Clone());
    EXPECT_EQ(clone->GetMesh(), &mesh);
    EXPECT_EQ(dynamic_cast<MRuzIvoerOperator*>(clone.get()), nullptr);
    std::unique_ptr<MStlMemberOperator> fresh(fixer->CreateNew());
    EXPECT_EQ(fresh->GetMesh(), nullptr);
    EXPECT_EQ(dynamic_cast<MRuzIvoerOperator*>(fresh.get()), nullptr);
}

TEST(MRuzIvoerOperator, DiesWithItsMesh)
{
    auto* mesh = new MStlBase();
    MStlPoint* a = mesh->AddPoint(0, 0, 0);
    MStlPoint* b = mesh->AddPoint(100, 0, 0);
    MStlPoint* c = mesh->AddPoint(0, 100, 0);
    MStlTriangle* t = mesh->AddTriangle(a, b, c);
    MRuzIvoerOperator* fixer = MRuzIvoerOperator::Get(mesh);
    fixer->AddPreviewTriangle(t);
    fixer->GetBorder(true);
    EXPECT_EQ(MStlDependency<MRuzIvoerOperator>::CountFor(mesh), 1u);
    delete mesh; // the sanitizer reports anything left behind
    EXPECT_EQ(MStlDependency<MRuzIvoerOperator>::CountFor(mesh), 0u);
}
