// Component preprocessing: the stored result and when it is made again, a cancelled run,
// the height cut before the textures, the label operator's settings, the structure fill
// with its preview of unit cells, and the random moves of a structure's graph nodes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/tests/RecordingProgress.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/mesh/textures/MStlTextureOperatorCreateLabelStl.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/assembly/ShapePreprocessing.h"

using namespace HvnAM;

namespace {

constexpr int32_t kMm = 10000;

struct Fixture {
    MStlBase scene;
    AssemblyComponent* c;
    Fixture()
    {
        c = GetAssemblyInfo(&scene, true)->GetMainComponent()->AddNumberedSubComponent();
        fixtures::AddBox(*c->GetMesh(), 0, 0, -5 * kMm, 10 * kMm, 10 * kMm, 20 * kMm);
    }
};

// A 10 mm cube filled by a 5 mm unit cube under the given post-processing.
struct StructureFixture : Fixture {
    std::shared_ptr<VolumeStructure> vs = std::make_shared<VolumeStructure>();
    explicit StructureFixture(ModePostProcess mode)
    {
        c->GetMesh()->Clear(false);
        fixtures::AddCube(*c->GetMesh(), 10 * kMm);
        vs->enabled = true;
        vs->modePostProcess = mode;
        fixtures::AddCube(*vs->unitShape.GetMesh(), 5 * kMm);
        c->volumeStructures.items.push_back(vs);
    }
    // Structures over the whole height.
    static ShapePreprocessedProperties Switches()
    {
        ShapePreprocessedProperties p;
        p.structuresApplied = true;
        p.rangeFrom = INT32_MIN;
        p.rangeTo = INT32_MAX;
        return p;
    }
};

ShapePreprocessedProperties Range(int32_t from, int32_t to, bool cut)
{
    ShapePreprocessedProperties p;
    p.rangeFrom = from;
    p.rangeTo = to;
    p.cut = cut;
    return p;
}

} // namespace

TEST(ShapePreprocessing, StoredResultIsReusedWhileCurrent)
{
    Fixture f;
    int runs = 0;
    const ShapePreprocessedProperties p = Range(0, 10 * kMm, false);
    PreprocessComponent(*f.c, p, &runs);
    PreprocessComponent(*f.c, p, &runs);
    EXPECT_EQ(runs, 1);
    PreprocessComponent(*f.c, Range(0, 10 * kMm, true), &runs);
    EXPECT_EQ(runs, 2);
    // A changed component is preprocessed again under equal switches.
    f.c->GetTracker().MarkChanged();
    PreprocessComponent(*f.c, Range(0, 10 * kMm, true), &runs);
    EXPECT_EQ(runs, 3);

    // Nothing active and no range: the component's own mesh, borrowed.
    Fixture g;
    g.c->volumeStructures.items.push_back(std::make_shared<VolumeStructure>()); // not enabled
    ShapePreprocessedProperties none = Range(INT32_MIN, INT32_MAX, true);
    none.structuresApplied = true;
    runs = 0;
    PreprocessComponent(*g.c, none, &runs);
    EXPECT_EQ(runs, 0);
    ASSERT_NE(g.c->GetPreprocessed(), nullptr);
    EXPECT_EQ(g.c->GetPreprocessed()->GetMesh(), g.c->GetMesh());
    EXPECT_FALSE(g.c->GetPreprocessed()->OwnsMesh());
}

TEST(ShapePreprocessing, CancelKeepsTheStoredResult)
{
    Fixture f;
    const ShapePreprocessedProperties kept = Range(0, 10 * kMm, true);
    ASSERT_EQ(PreprocessComponent(*f.c, kept, nullptr, fixtures::RecordingProgress::Make()), kPreprocessDone);
    MStlBase* mesh = f.c->GetPreprocessed()->GetMesh();
    ASSERT_DOUBLE_EQ(mesh->GetBoundingBoxMaxZ(), 10.0 * kMm);

    int runs = 0;
    auto cancel = fixtures::RecordingProgress::Make(1);
    EXPECT_EQ(PreprocessComponent(*f.c, Range(0, 5 * kMm, true), &runs, cancel), kPreprocessCancelled);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(f.c->GetPreprocessed()->GetMesh(), mesh);
    EXPECT_DOUBLE_EQ(mesh->GetBoundingBoxMaxZ(), 10.0 * kMm);
    EXPECT_TRUE(f.c->GetPreprocessed()->properties == kept);
    // The stored result still counts as current for its own switches.
    PreprocessComponent(*f.c, kept, &runs);
    EXPECT_EQ(runs, 1);

    // Heard to its end: one step per stage with work.
    auto heard = fixtures::RecordingProgress::Make();
    EXPECT_EQ(PreprocessComponent(*f.c, Range(0, 5 * kMm, true), nullptr, heard), kPreprocessDone);
    ASSERT_EQ(heard->Finished().size(), 1u);
    EXPECT_EQ(heard->Finished()[0].id, "ShapePreprocessing");
    EXPECT_EQ(heard->LastSteps(), 1u);
    EXPECT_DOUBLE_EQ(f.c->GetPreprocessed()->GetMesh()->GetBoundingBoxMaxZ(), 5.0 * kMm);
}

TEST(ShapePreprocessing, CutKeepsTwiceTheDisplacementBeforeTexturing)
{
    Fixture f;
    MStlTexture* texture = f.c->GetMesh()->GetTextureFactory().CreateTexture();
    const float uv[6] = {};
    f.c->GetMesh()->ForEachTriangle([&](MStlTriangle* triangle) { texture->AddTriangle(triangle, uv, true); });
    SurfaceTexture* t = f.c->surfaceTextures.Add(texture);
    t->parameters->dispWhite = kMm / 2;
    t->parameters->dispBlack = -kMm / 4;
    double low = 0, high = 0;
    bool textureOnSource = false;
    SetTextureDisplacementRunner([&](MStlBase* source, MStlBase* result, const std::vector<TextureDisplacementItem>& items) {
        low = source->GetBoundingBoxMinZ();
        high = source->GetBoundingBoxMaxZ();
        // The cut result is displaced into itself: the texture has followed it onto the copy.
        textureOnSource = items.size() == 1 && items[0].texture && items[0].texture->GetMesh() == source;
        result->CopyFrom(*source);
        return true;
    });
    ShapePreprocessedProperties p = Range(0, 10 * kMm, true);
    p.texturesApplied = true;
    PreprocessComponent(*f.c, p);
    SetTextureDisplacementRunner({});
    EXPECT_DOUBLE_EQ(low, -1.0 * kMm);
    EXPECT_DOUBLE_EQ(high, 11.0 * kMm);
    EXPECT_TRUE(textureOnSource);
    ASSERT_TRUE(f.c->GetPreprocessed()->OwnsMesh());
    EXPECT_DOUBLE_EQ(f.c->GetPreprocessed()->GetMesh()->GetBoundingBoxMaxZ(), 11.0 * kMm);
    // The component's own mesh is untouched.
    EXPECT_DOUBLE_EQ(f.c->GetMesh()->GetBoundingBoxMaxZ(), 20.0 * kMm);
}

TEST(ShapePreprocessing, LabelOperatorGetsTheLabelsSettings)
{
    Fixture f;
    f.c->typeInfo.type = AssemblyComponentType::SubComponentLabel;
    LabelParameters& lp = f.c->labels.AddLabel(nullptr)->GetParameters();
    lp.templateText = L"AB";
    lp.font = L"Serif";
    lp.italic = true;
    lp.height = 3 * kMm;
    lp.maxEdge = 700;
    lp.z1 = 400;
    lp.z2 = -300;
    MStlTextureOperatorCreateLabelStl seen;
    MStlTextureOperatorCreateLabelStl::SetRunner([&](MStlTextureOperatorCreateLabelStl& op) {
        seen = op;
        fixtures::AddCube(*op.mesh, kMm);
        return true;
    });
    ShapePreprocessedProperties p;
    p.toLabel = true;
    PreprocessComponent(*f.c, p);
    MStlTextureOperatorCreateLabelStl::SetRunner({});
    EXPECT_EQ(seen.text, L"AB");
    EXPECT_EQ(seen.font, L"Serif");
    EXPECT_TRUE(seen.italic);
    EXPECT_FALSE(seen.bold);
    EXPECT_EQ(seen.maxEdge, 700);
    EXPECT_EQ(seen.size, 3 * kMm);
    EXPECT_EQ(seen.height, -1);
    EXPECT_EQ(seen.depth, 10000);
    EXPECT_EQ(seen.extentLow, -300);
    EXPECT_EQ(seen.extentHigh, 400);
    EXPECT_EQ(f.c->GetPreprocessed()->GetMesh()->CountTriangles(), 12u);
    // The operator's own defaults before a label fills them.
    MStlTextureOperatorCreateLabelStl fresh;
    EXPECT_EQ(fresh.font, L"Arial");
    EXPECT_EQ(fresh.maxEdge, 42);
    EXPECT_EQ(fresh.reserved, 0);
    EXPECT_EQ(fresh.size, -1);
    EXPECT_FALSE(fresh.Run());
}

TEST(ShapePreprocessing, StructureFillAndPreview)
{
    StructureFixture f(ModePostProcess::Intersect);
    const auto& vs = f.vs;
    vs->unitShape.unify = true;
    vs->unitShape.thickness = 7;
    vs->unitShape.overlapOffset2D = 9;
    vs->unitShape.graphToPoints = false;
    const ShapePreprocessedProperties p = StructureFixture::Switches();
    PreprocessComponent(*f.c, p);
    const ShapePreprocessed& done = *f.c->GetPreprocessed();
    ASSERT_TRUE(done.OwnsMesh());
    EXPECT_GT(done.GetMesh()->CountTriangles(), 0u);
    EXPECT_NEAR(done.GetMesh()->GetBoundingBoxMaxX(), 10.0 * kMm, 1);
    EXPECT_TRUE(done.isSolid);
    EXPECT_TRUE(done.unify);
    EXPECT_FALSE(done.graphToPoints);
    EXPECT_EQ(done.thickness, 7);
    EXPECT_EQ(done.overlapOffset2D, 9);

    // Turned onto a grid at 30 degrees and back: the intersection still fills the part.
    vs->angles[2] = 30;
    f.c->VolumeStructuresChanged();
    PreprocessComponent(*f.c, p);
    MStlBase* turned = f.c->GetPreprocessed()->GetMesh();
    EXPECT_GT(turned->CountTriangles(), 0u);
    EXPECT_NEAR(turned->GetBoundingBoxMinX(), 0, 1);
    EXPECT_NEAR(turned->GetBoundingBoxMaxY(), 10.0 * kMm, 1);
    vs->angles[2] = 0;

    // The preview: one unit cell per filled cell, each placed.
    RenderShapes& shapes = f.c->GetRenderShapes(false);
    shapes.structuresPreview = true;
    f.c->VolumeStructuresChanged();
    f.c->GetRenderShapes(true);
    ASSERT_EQ(shapes.Count(), 8u);
    for (const auto& instance : shapes.items)
        EXPECT_EQ(instance->shape, &vs->unitShape);

    // On a grid turned a quarter about z the cells are placed back over the part.
    vs->angles[2] = 90;
    f.c->VolumeStructuresChanged();
    f.c->GetRenderShapes(true);
    ASSERT_EQ(shapes.Count(), 8u);
    for (const auto& instance : shapes.items) {
        MMPoint3d<double> centre, middle;
        middle.x = middle.y = middle.z = 2.5 * kMm;
        instance->transform.Transform(centre, middle, false);
        EXPECT_GT(centre.x, 0);
        EXPECT_LT(centre.x, 10.0 * kMm);
        EXPECT_GT(centre.y, 0);
        EXPECT_LT(centre.y, 10.0 * kMm);
    }
}

TEST(ShapePreprocessing, StructureGraphNodesMoveByTheirBounds)
{
    // A path a-b-c: only b, met by two edges, moves.
    MStlBase mesh;
    MStlGraphEdgeList& edges = mesh.GetGraphFeature()->NewGraph()->GetEdges();
    MStlPoint* a = mesh.AddPoint(0, 0, 0);
    MStlPoint* b = mesh.AddPoint(1000, 0, 0);
    MStlPoint* c = mesh.AddPoint(2000, 0, 0);
    edges.AddEdge(a, b);
    edges.AddEdge(b, c);
    const int32_t lo[3] = {100, 200, 300};
    const int32_t hi[3] = {100, 200, 300};
    StructureRandom random(7);
    EXPECT_EQ(RandomizeStructureGraph(mesh, lo, hi, random), 3u);
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(c->x, 2000);
    EXPECT_EQ(std::abs(b->x - 1000), 100);
    EXPECT_EQ(std::abs(b->y), 200);
    EXPECT_EQ(std::abs(b->z), 300);

    // Through a trimmed fill: the randomisation is scaled by the structure's size.
    StructureFixture f(ModePostProcess::Trim);
    VolumeStructure* vs = f.vs.get();
    MStlBase& unit = *vs->unitShape.GetMesh();
    unit.GetGraphFeature()->NewGraph()->GetEdges().AddEdge(unit.AddPoint(0, 0, 0), unit.AddPoint(5 * kMm, 5 * kMm, 5 * kMm));
    for (int axis = 0; axis < 3; ++axis) {
        vs->size[axis] = 1000;
        vs->randomMin[axis] = vs->randomMax[axis] = 0.25; // 250 units
    }
    PreprocessComponent(*f.c, StructureFixture::Switches());
    MStlBase* done = f.c->GetPreprocessed()->GetMesh();
    // The diagonals meet at the part's centre, moved 250 units on every axis.
    bool moved = false;
    VisitStlGraphEdges(done->GetGraphFeature(), [&](MStlGraphEdge* e) {
        for (const MStlPoint* q : {e->first, e->second})
            moved = moved || (std::abs(q->x - 5 * kMm) == 250 && std::abs(q->y - 5 * kMm) == 250 &&
                              std::abs(q->z - 5 * kMm) == 250);
    });
    EXPECT_TRUE(moved);
}
