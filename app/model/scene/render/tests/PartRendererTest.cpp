// What the part renderer draws per view mode and switch, read back from a recording
// back-end (3D pass) and a recording device context (overlay pass).
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "../../tests/SceneTestSupport.h"
#include "RecordingRenderer.h"
#include "TestPreferences.h"
#include "kernel/formats/SurfaceZones.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/Object.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "model/scene/items/Material.h"
#include "model/scene/items/SubPart.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/render/PartRenderer.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "model/scene/render/RenderingData.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/mfc/AfxGdi.h"
#include "slicing/properties/PersistentProperties.h"

using namespace CorvanCore;

namespace {

struct Scene {
    Scene()
    {
        part = scenetest::NewPart(L"cube", 10000);
        app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetMainDataSet(), part, false);
        view.SetViewportRect(0, 0, 200, 200);
        view.SetViewWindow(-20000, -20000, 20000, 20000);
        view.SetDepthRange(-20000, 20000);
        InitClipPlaneState(clipPlanes, backEnd.renderer);
        context3d.renderer = backEnd.renderer;
        context3d.viewPoint = &view;
        context3d.clipPlanes = &clipPlanes;
        overlay.dc = &cdc;
        overlay.viewPoint = &view;
    }
    ~Scene() { DeleteDC(dc); }
    void SetMode(int32_t mode) { GetOrCreatePartMaterial(*part)->SetViewMode(mode); }
    // Batches of triangles, and line batches that hold lines.
    int Count(char kind) const
    {
        int n = 0;
        for (const auto& b : backEnd.log.batches)
            n += b.kind == kind && !b.vertices.empty();
        return n;
    }
    std::vector<hvn::win::DrawRecord> Overlay()
    {
        hvn::win::ClearRecordedPrimitives(dc);
        part->Render(&overlay);
        return hvn::win::RecordedPrimitives(dc);
    }

    scenetest::TestPreferences prefs;
    scenetest::RecordingBackEnd backEnd;
    Application app;
    Part* part = nullptr;
    ViewPoint view;
    ClipPlaneState clipPlanes;
    HDC dc = hvn::win::CreateRecordingDC(200, 200);
    CDC cdc{dc};
    FixedRenderingContext context3d, overlay;
};

// A selected part's colours move towards the selection colour (orange by default) in the
// shaded and wireframe displays; the triangle edges of the wireframe take it whole.
TEST(PartRenderer, ASelectedPartIsTintedAllOver)
{
    for (const int32_t mode : {1, 3}) {
        std::vector<std::string> materials[2];
        uint32_t edges[2] = {0, 0};
        for (const bool selected : {false, true}) {
            Scene s;
            s.SetMode(mode);
            s.part->SetSelected(selected);
            s.part->Render(&s.context3d);
            for (const std::string& call : s.backEnd.log.calls)
                if (call.rfind("front-material", 0) == 0)
                    materials[selected].push_back(call);
            for (const auto& b : s.backEnd.log.batches)
                if (b.kind == 't' && b.wire)
                    edges[selected] = b.wireColour;
        }
        ASSERT_FALSE(materials[1].empty()) << mode;
        EXPECT_NE(materials[0].front(), materials[1].front()) << mode;
        if (mode == 3) {
            EXPECT_EQ(edges[0], 0xFF320032u) << "\"triangles_border\"";
            EXPECT_EQ(edges[1], 0xFF008CFFu) << "\"selected_parts\" 1, 0.55, 0";
        }
    }
}

int CountOps(const std::vector<hvn::win::DrawRecord>& log, const char* op)
{
    int n = 0;
    for (const auto& r : log)
        n += r.op == op;
    return n;
}

TEST(PartRenderer, ViewModes)
{
    struct Case {
        int32_t mode;
        int triangles;
        int lines;
        bool edges;
        int overlayLines; // the dimension box of the box mode
        bool fill = true;
    };
    // The wireframe: every triangle edge without the faces, the sharp edges over them.
    const Case cases[] = {{1, 1, 0, false, 0}, {2, 1, 1, false, 0}, {3, 1, 1, true, 0, false},
                          {4, 1, 0, true, 0},  {5, 0, 0, false, 12}, {6, 0, 0, false, 0}};
    for (const Case& c : cases) {
        Scene s;
        s.SetMode(c.mode);
        s.part->Render(&s.context3d);
        EXPECT_EQ(s.Count('t'), c.triangles) << c.mode;
        EXPECT_EQ(s.Count('l'), c.lines) << c.mode;
        for (const auto& b : s.backEnd.log.batches)
            if (b.kind == 't') {
                EXPECT_EQ(b.wire, c.edges) << c.mode;
                EXPECT_EQ(b.fill, c.fill) << c.mode;
                if (c.edges)
                    EXPECT_EQ(b.wireColour, 0xFF320032u); // "triangles_border" 0.196, 0, 0.196
            }
        // The model matrix is the identity again afterwards.
        EXPECT_EQ(s.backEnd.renderer->world.m[0][0], 1.f);
        const auto log = s.Overlay();
        EXPECT_EQ(CountOps(log, "LineTo"), c.overlayLines) << c.mode;
        EXPECT_EQ(CountOps(log, "Ellipse"), 1) << c.mode;
    }
}

// A change of back-end drops the part's cache (held by its unique part): the next frame
// fills new containers, where an unchanged frame fills none.
TEST(PartRenderer, DiscardedRenderingDataIsBuiltAgain)
{
    Scene s;
    s.SetMode(1);
    s.part->Render(&s.context3d);
    PropertyCollection* holder = s.part->GetUniquePart() ? static_cast<PropertyCollection*>(s.part->GetUniquePart())
                                                         : static_cast<PropertyCollection*>(s.part);
    const int first = GetOrCreateRenderingData(*holder, s.part->GetStl())->GetBuildCount();
    EXPECT_GT(first, 0);
    s.part->Render(&s.context3d);
    EXPECT_EQ(GetOrCreateRenderingData(*holder, s.part->GetStl())->GetBuildCount(), first);
    s.part->DiscardRenderingData();
    EXPECT_EQ(GetOrCreateRenderingData(*holder, s.part->GetStl())->GetBuildCount(), 0);
    s.part->Render(&s.context3d);
    EXPECT_EQ(GetOrCreateRenderingData(*holder, s.part->GetStl())->GetBuildCount(), first);
}

TEST(PartRenderer, FastDrawSectionsAndSliceOnly)
{
    {
        Scene s;
        s.SetMode(1);
        s.app.GetRenderers()->SetFastDraw(true);
        s.part->Render(&s.context3d);
        EXPECT_EQ(s.Count('t'), 0);
        EXPECT_EQ(s.Count('l'), 1);
    }
    {
        Scene s;
        s.SetMode(1);
        SectionData* sections = GetOrCreateSectionData(*s.part->GetDataSet());
        sections->SectionsOnly = true;
        sections->sections[5].Enable = true; // the slice preview's plane does not count
        s.part->Render(&s.context3d);
        EXPECT_EQ(s.Count('t'), 1);
        s.backEnd.log.Clear();
        sections->sections[2].Enable = true;
        s.part->Render(&s.context3d);
        EXPECT_TRUE(s.backEnd.log.batches.empty());
        sections->SectionsOnly = false;
        sections->SliceOnly = true;
        s.part->Render(&s.context3d);
        EXPECT_EQ(s.Count('t'), 0);
        EXPECT_EQ(s.Count('l'), 1);
    }
}

// A part's own sections: with sections only and plane 1 on, the mesh gives way to the cut
// face (both sides) in the 3D pass; the overlay pass draws the cut contour.
TEST(PartRenderer, SectionsOfThePart)
{
    Scene s;
    s.SetMode(1);
    SectionData* sections = GetOrCreateSectionData(*s.part->GetDataSet());
    SectionParameters& plane = sections->sections[0];
    plane.Enable = true;
    plane.HideFront = true;
    plane.NormalVector = {0, 0, 1};
    plane.Position = 5000;
    sections->SolidSections = true;
    sections->SectionsOnly = true;
    std::vector<MStlSectionInfo*> infos; // binds the items' section infos to the planes
    CollectSliceableSectionInfos(*s.part->GetDataSet(), infos);
    s.part->Render(&s.context3d);
    ASSERT_EQ(s.Count('t'), 1);
    for (const auto& b : s.backEnd.log.batches)
        if (b.kind == 't') {
            EXPECT_GT(b.vertices.size(), 0u);
            EXPECT_EQ(b.vertices.size() % 6, 0u); // every cut triangle twice
            EXPECT_EQ(b.vertices[0].position[2], 5000.f);
        }
    const auto log = s.Overlay();
    size_t contourSegments = 0;
    for (const auto& r : log)
        if (r.op == "PolyPolyline")
            contourSegments += r.counts.size();
    MStlSectionInfo* info = s.part->GetSectionInfo();
    const size_t loose = info->GetSectionSegments(0).size();
    ASSERT_NE(info->GetSectionContours(0, false).head, nullptr);
    EXPECT_EQ(contourSegments, info->GetSectionContours(0, false).head->pointCount + loose);
}

TEST(PartRenderer, MaterialsAndBackFaces)
{
    Scene s;
    s.SetMode(1);
    s.part->Render(&s.context3d);
    // Flipped triangles shown: back faces apart, in the "flipped_triangles" red.
    EXPECT_TRUE(s.backEnd.renderer->twoSided);
    EXPECT_FLOAT_EQ(s.backEnd.renderer->backMaterial.diffuse.r, 1.f);
    EXPECT_FLOAT_EQ(s.backEnd.renderer->backMaterial.diffuse.g, 0.f);

    auto* properties = new PersistentProperties;
    properties->SetTyped<uint32_t>(L"PartMaterialColor", 0xFF0000FFu); // red in the low byte
    s.part->GetObject()->SetProperties(properties, true);
    s.prefs.SetValue(L"View/Mode", L"show_flipped_triangles", false);
    s.backEnd.log.Clear();
    s.part->Render(&s.context3d);
    EXPECT_FALSE(s.backEnd.renderer->twoSided);
    const auto& calls = s.backEnd.log.calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "front-material 255 0 0"), calls.end());
}

TEST(PartRenderer, DimensionsAndCentreDots)
{
    Scene s;
    s.SetMode(1);
    s.app.GetRenderers()->SetShowPartDimensions(true);
    auto log = s.Overlay();
    EXPECT_EQ(CountOps(log, "TextOut"), 3);
    s.part->SetProperty(L"part_dimensions_suppression", new SimplePropertyValue<bool>(true));
    log = s.Overlay();
    EXPECT_EQ(CountOps(log, "LineTo"), 0);
    s.SetMode(5); // the box mode still shows the box, without labels
    log = s.Overlay();
    EXPECT_EQ(CountOps(log, "LineTo"), 12);
    EXPECT_EQ(CountOps(log, "TextOut"), 0);

    s.SetMode(1);
    struct Case {
        bool selected;
        COLORREF dot;
    };
    for (const Case& c : {Case{false, RGB(100, 100, 100)}, Case{true, RGB(0, 255, 0)}}) {
        s.part->SetSelected(c.selected);
        log = s.Overlay();
        ASSERT_EQ(CountOps(log, "Ellipse"), 1);
        for (const auto& r : log)
            if (r.op == "Ellipse") {
                EXPECT_EQ(r.brush, c.dot);
                EXPECT_EQ(r.points[1].x - r.points[0].x, 8);
            }
    }
    // Selected in the slice preview: corner marks of the mesh's own box.
    s.app.SetSlicePreview(true);
    log = s.Overlay();
    EXPECT_EQ(CountOps(log, "LineTo"), 24);
}

} // namespace

namespace {

std::vector<const scenetest::Batch*> OverlayBatches(const Scene& s)
{
    std::vector<const scenetest::Batch*> out;
    for (const auto& b : s.backEnd.log.batches)
        if (b.kind == 't' && b.format == IVVertexPNC::kFvf)
            out.push_back(&b);
    return out;
}

MMTransformMatrix Translated(double x, double y)
{
    MMTransformMatrix m;
    m.SetTranslation(MMPoint3d<double>(x, y, 0));
    return m;
}

// An assembly part: a component of three instances is drawn three times, each under its
// placement combined with the part's transformation, in its own colour over the part's.
TEST(PartRenderer, SubPartsDrawEveryInstance)
{
    Scene s;
    s.SetMode(1);
    // Turned a quarter about z: each instance's offset turns with the part.
    MMTransformMatrix turned;
    turned.SetRotationZYX(0, 0, 90);
    turned.SetTranslationPart(MMPoint3d<double>(0, 500, 0));
    s.part->SetTransformation(turned);
    HvnAM::Assembly* assembly = HvnAM::GetAssemblyInfo(s.part->GetStl(), true);
    HvnAM::AssemblyComponent* root = assembly->GetMainComponent();
    HvnAM::AssemblyComponent* component = root->AddSubComponent();
    component->SetMesh(scenetest::Cube(5), true);
    component->instances.Clear();
    for (int i = 1; i <= 3; ++i)
        component->instances.Add()->transform = Translated(1000.0 * i, 0);
    root->AddSubComponent(); // no geometry: not drawn
    auto* own = new PersistentProperties;
    own->SetTyped<uint32_t>(L"PartMaterialColor", 0xFF00FF00u);
    component->SetProperties(own, true);
    auto* partColour = new PersistentProperties;
    partColour->SetTyped<uint32_t>(L"PartMaterialColor", 0xFF0000FFu);
    s.part->GetObject()->SetProperties(partColour, true);

    auto near = [](const std::vector<std::pair<float, float>>& a, const std::vector<std::pair<float, float>>& b) {
        bool same = a.size() == b.size();
        for (size_t i = 0; same && i < a.size(); ++i)
            same = std::fabs(a[i].first - b[i].first) < 0.01f && std::fabs(a[i].second - b[i].second) < 0.01f;
        return same;
    };
    auto shaded = [&s] {
        std::vector<std::pair<float, float>> at;
        for (const auto& b : s.backEnd.log.batches)
            if (b.kind == 't' && !b.vertices.empty())
                at.emplace_back(b.worldTranslation[0], b.worldTranslation[1]);
        return at;
    };
    using At = std::vector<std::pair<float, float>>;
    At instances;
    for (int i = 1; i <= 3; ++i) {
        MMPoint3d<double> at;
        turned.Transform(at, MMPoint3d<double>(1000.0 * i, 0, 0), false);
        instances.emplace_back(float(at.x), float(at.y));
    }
    ASSERT_NEAR(instances[0].second, 1500.f, 1e-3f); // (1000, 0) turned to (0, 1000), then moved
    s.part->Render(&s.context3d);
    At expected{{0.f, 500.f}};
    expected.insert(expected.end(), instances.begin(), instances.end());
    EXPECT_TRUE(near(shaded(), expected));
    const auto& calls = s.backEnd.log.calls;
    auto green = std::find(calls.begin(), calls.end(), "front-material 0 255 0");
    ASSERT_NE(green, calls.end());
    // The part's material is put back after the sub-part.
    EXPECT_EQ(*std::find_if(green + 1, calls.end(), [](const std::string& c) { return c.rfind("front-", 0) == 0; }),
              "front-material 255 0 0");
    // Overlay: the part's centre dot and the drawn sub-part's.
    EXPECT_EQ(CountOps(s.Overlay(), "Ellipse"), 2);
    // The part's caches go with the sub-parts' (a back-end change drops them all).
    SubPart* drawn = s.part->GetSubPart()->GetChild(0);
    EXPECT_EQ(GetOrCreateAssemblyComponentRenderingData(*drawn)->GetCount(), 1u);
    s.part->DiscardRenderingData();
    EXPECT_EQ(GetOrCreateAssemblyComponentRenderingData(*drawn)->GetCount(), 0u);

    // An unbuilt root leaves only the sub-parts; an unbuilt or hidden component is skipped.
    root->buildMode.mode = 0;
    s.backEnd.log.Clear();
    s.part->Render(&s.context3d);
    EXPECT_TRUE(near(shaded(), instances));
    component->buildMode.mode = 0;
    s.backEnd.log.Clear();
    s.part->Render(&s.context3d);
    EXPECT_EQ(shaded(), At{});
    component->buildMode.mode = 2;
    s.part->GetSubPart()->GetChild(0)->SetVisible(false);
    s.backEnd.log.Clear();
    s.part->Render(&s.context3d);
    EXPECT_EQ(shaded(), At{});
    HvnAM::RemoveAssemblyInfo(s.part->GetStl());
}

// What the view shows of a component is its render shapes: its preprocessed form instead of
// its own mesh, and every render shape (a structure preview's cells) at its own place under
// each instance.
TEST(PartRenderer, SubPartsDrawTheirComponentsRenderShapes)
{
    Scene s;
    s.SetMode(1);
    HvnAM::Assembly* assembly = HvnAM::GetAssemblyInfo(s.part->GetStl(), true);
    HvnAM::AssemblyComponent* root = assembly->GetMainComponent();
    root->buildMode.mode = 0;
    HvnAM::AssemblyComponent* component = root->AddSubComponent();
    component->SetMesh(scenetest::Cube(5), true);
    component->instances.Clear();
    component->instances.Add()->transform = Translated(1000.0, 0);
    // Each drawn batch: where it stands and how wide its mesh is.
    using Drawn = std::vector<std::pair<float, float>>;
    const auto drawn = [&s] {
        Drawn out;
        s.backEnd.log.Clear();
        s.part->Render(&s.context3d);
        for (const auto& b : s.backEnd.log.batches) {
            if (b.kind != 't' || b.vertices.empty())
                continue;
            float low = b.vertices[0].position[0], high = low;
            for (const auto& v : b.vertices) {
                low = std::min(low, v.position[0]);
                high = std::max(high, v.position[0]);
            }
            out.emplace_back(b.worldTranslation[1], high - low);
        }
        return out;
    };
    EXPECT_EQ(drawn(), (Drawn{{0.f, 5.f}}));
    auto preprocessed = std::make_unique<HvnAM::ShapePreprocessed>(false);
    preprocessed->SetMesh(scenetest::Cube(9), true);
    component->SetPreprocessed(std::move(preprocessed));
    EXPECT_EQ(drawn(), (Drawn{{0.f, 9.f}})) << "the preprocessed form";
    HvnAM::RenderShapes& shapes = component->GetRenderShapes(true);
    ASSERT_EQ(shapes.items.size(), 1u);
    shapes.items.push_back(std::make_shared<HvnAM::ShapeInstance>(shapes.items[0]->shape));
    shapes.items.back()->transform = Translated(0, 300.0);
    EXPECT_EQ(drawn(), (Drawn{{0.f, 9.f}, {300.f, 9.f}})) << "each render shape at its place";
    HvnAM::RemoveAssemblyInfo(s.part->GetStl());
}

TEST(TriangleOverlay, MarksInTheirSetColoursAngleHuesAndNeverTwice)
{
    Scene s;
    s.SetMode(4);
    std::vector<MStlTriangle*> triangles = scenetest::Triangles(*s.part->GetStl());
    StlMarking* marking = s.part->GetMarking();
    ASSERT_NE(marking, nullptr);
    marking->Mark(triangles[0]); // a bottom face (normal -z)
    marking->Mark(triangles[2]);
    marking->MarkBit(triangles[2], 1);
    s.part->Render(&s.context3d);
    auto overlay = OverlayBatches(s);
    ASSERT_EQ(overlay.size(), 1u);
    ASSERT_EQ(overlay[0]->vertices.size(), 6u);
    EXPECT_TRUE(overlay[0]->wire); // view mode 4: with edges
    const auto* v = overlay[0]->vertices.data();
    EXPECT_EQ(std::vector<uint8_t>(v[0].colour, v[0].colour + 4), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(v[3].colour, v[3].colour + 4), (std::vector<uint8_t>{255, 0, 255, 255}));

    // Angle colouring of a selected part: straight down takes the begin hue (red); the
    // marked triangles keep their mark colours and come once.
    s.prefs.SetValue(L"Dialog_Settings/VIsualiseTriangleAngle", L"visualise_triangle_angle", true);
    s.prefs.SetValue(L"Dialog_Settings/VIsualiseTriangleAngle", L"angle", 1.5f);
    s.part->SetSelected(true);
    s.backEnd.log.Clear();
    s.part->Render(&s.context3d);
    overlay = OverlayBatches(s);
    size_t total = 0;
    for (const auto* b : overlay)
        total += b->vertices.size();
    EXPECT_EQ(total, 3u * 12u);
    // The angle layer replaces the shaded draw of a selected part.
    for (const auto& b : s.backEnd.log.batches)
        EXPECT_NE(b.format, IVVertexPN::kFvf);
    const auto& angle = overlay[0]->vertices;
    ASSERT_EQ(angle.size(), 30u);
    // Triangle 1 is the other bottom face (0 is marked).
    EXPECT_EQ(angle[0].colour[0], 255);
    EXPECT_EQ(angle[0].colour[1], 128);
    EXPECT_EQ(angle[0].colour[2], 128);
}

// A compact mesh is angle coloured triangle by triangle from its packed normals: every one
// of its triangles, those facing down in the begin hue.
TEST(TriangleOverlay, CompactMeshesAngleColouredFromPackedNormals)
{
    Scene s;
    s.SetMode(1);
    s.prefs.SetValue(L"Dialog_Settings/VIsualiseTriangleAngle", L"visualise_triangle_angle", true);
    s.prefs.SetValue(L"Dialog_Settings/VIsualiseTriangleAngle", L"angle", 1.5f);
    s.part->SetSelected(true);
    s.part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Compact);
    ASSERT_EQ(s.part->GetStl()->GetStorageState(), MStlStorageState::Compact);
    s.part->Render(&s.context3d);
    const auto overlay = OverlayBatches(s);
    ASSERT_EQ(overlay.size(), 1u);
    const auto& v = overlay[0]->vertices;
    ASSERT_EQ(v.size(), 3u * 12u);
    int down = 0;
    for (size_t i = 0; i < v.size(); i += 3)
        if (v[i].normal[2] < -0.99f) {
            ++down;
            EXPECT_EQ(std::vector<uint8_t>(v[i].colour, v[i].colour + 3), (std::vector<uint8_t>{255, 128, 128}));
        }
    EXPECT_EQ(down, 2);
}

// No-support zones when shown, in their colour, without the marked triangles, which come
// once in the marked colour.
TEST(TriangleOverlay, NoSupportZonesLeaveTheMarkedTrianglesOut)
{
    Scene s;
    s.SetMode(1);
    std::vector<MStlTriangle*> triangles = scenetest::Triangles(*s.part->GetStl());
    SurfaceZone* zone = GetSurfaceZone(s.part->GetStl(), true);
    for (int i = 0; i < 4; ++i)
        zone->Add(MStlTriangleRef::Of(triangles[i]));
    s.part->GetMarking()->Mark(triangles[0]);
    struct Case {
        bool show;
        int zoneVertices;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 9}}) {
        s.prefs.SetValue(L"Visualisation/Colors/Support", L"show_no_support_zones", c.show);
        s.backEnd.log.Clear();
        s.part->Render(&s.context3d);
        int zoneVertices = 0, markedVertices = 0;
        for (const auto* b : OverlayBatches(s))
            for (const auto& v : b->vertices) {
                const std::vector<uint8_t> colour(v.colour, v.colour + 3);
                zoneVertices += colour == std::vector<uint8_t>{218, 7, 248}; // "no_support_zones"
                markedVertices += colour == std::vector<uint8_t>{0, 255, 0};
            }
        EXPECT_EQ(zoneVertices, c.zoneVertices) << c.show;
        EXPECT_EQ(markedVertices, 3) << c.show;
    }
}

TEST(TriangleOverlay, NothingWithoutMarksOrAngleMode)
{
    Scene s;
    s.SetMode(1);
    s.part->Render(&s.context3d);
    EXPECT_TRUE(OverlayBatches(s).empty());
}

} // namespace
