// One frame of the view: the whole chain from a part in the data set to the window's pixels
// on the software back-end and on OpenGL (Mesa), which layers each pass and fast frames
// draw, the camera set-up from the scene box, the section clip planes and the drawing from
// another camera.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "../../../document/tests/DocumentFixture.h"
#include "../../../model/scene/render/tests/RecordingRenderer.h"
#include "ViewTestSupport.h"
#include "common/MInternalUnits.h"
#include "common/strings/LoadResourceText.h"
#include "document/DocumentHooks.h"
#include "document/StatusMessages.h"
#include "document/commands/LockedAreas.h"
#include "machines/MSAXMachine.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/win/modules/Module.h"
#include "model/projectmodel/Object.h"
#include "model/scene/database/GridParameters.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/Material.h"
#include "render/Render.h"
#include "slicing/properties/PersistentProperties.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/SupportStlSet.h"
#include "ui/view/FrameDrawing.h"

using CorvanCore::IntegerBox;

namespace {

// The lambda runs while the program's globals are initialised, before a test can open an OpenGL
// context, since Mesa looks at this variable when it picks its driver. The last argument replaces
// a value already set in the environment, so the pixel tests get the software rasteriser on
// machines with a GPU too.
const bool kSoftwareGl = [] {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return true;
}();

MStlBase* Cube(int32_t s)
{
    return viewtest::CubeMesh(s);
}

// Leaves the process-wide frame layers and render settings as it found them.
struct LayersReset {
    // It also runs when a failed ASSERT leaves the test early. That matters because several tests
    // install lambdas that hold references to their own locals; left in the process-wide slots,
    // they would be called by the next test's frame.
    ~LayersReset()
    {
        CCorvanView::FrameLayers() = ViewFrameLayers();
        CCorvanView::Hooks().applicationMode = nullptr;
    }
};

// Pixels are packed as 0x00RRGGBB, so shift 16 gives red, 8 green and 0 blue. For 0x00D02010,
// shift 16 yields 0xD0, which is 208.
int Channel(uint32_t dib, int shift)
{
    return int(dib >> shift & 0xFF);
}

// Each channel is held to the tolerance by itself and the top byte is ignored. With a tolerance of
// 2, 0x00102030 is near 0x00122032 but not near 0x00132030, whose red is 3 away.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance)
            return false;
    return true;
}

struct Screen {
    double x, y;
};
// Takes a model point through the camera's current view matrix to window pixels. The result is
// fractional, and it holds only until the camera changes, so callers project after the paint that
// set the camera up.
Screen Project(const CorvanCore::ViewPoint& view, double x, double y, double z)
{
    MMTransformMatrix toScreen;
    view.GetViewMatrix(toScreen);
    MMPoint3d<double> s;
    toScreen.Transform(s, MMPoint3d<double>(x, y, z), false);
    return {s.x, s.y};
}

// The columns the box [x0, x1] x [0, s] x [0, s] covers on the screen.
std::pair<double, double> Columns(const CorvanCore::ViewPoint& view, double x0, double x1, double s)
{
    // Starting with the bounds the wrong way round lets the first corner set both.
    double lo = 1e300, hi = -1e300;
    // The three bits of c choose the corner: c = 5 is binary 101, giving x1, 0, s. The picture of
    // a box is spanned by its corners, so the smallest and largest of the eight columns bound all
    // of it.
    for (int c = 0; c < 8; ++c) {
        const Screen p = Project(view, c & 1 ? x1 : x0, c & 2 ? s : 0, c & 4 ? s : 0);
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    return {lo, hi};
}

// The picture is stored row by row, kW pixels to a row, and At does not check its arguments. With
// nothing covered, minX stays at kW and maxX at -1, a range no drawn picture can give.
struct Coverage {
    std::vector<bool> covered;
    int minX = viewtest::kW, maxX = -1;
    bool At(int x, int y) const { return covered[size_t(y) * viewtest::kW + size_t(x)]; }
};
Coverage Cover(const std::vector<uint32_t>& shown, uint32_t background)
{
    Coverage c;
    c.covered.resize(shown.size());
    // The condition both stores the flag and tests it. The remainder by kW is the pixel's column:
    // index kW + 3 lies in row 1, column 3. Only columns are tracked, because the expected edges
    // come from Columns.
    for (size_t i = 0; i < shown.size(); ++i)
        if ((c.covered[i] = !Near(shown[i], background, 2))) {
            c.minX = std::min(c.minX, int(i % viewtest::kW));
            c.maxX = std::max(c.maxX, int(i % viewtest::kW));
        }
    return c;
}

// A red unit cube as the active data set's only part; the view draws it on the back-end.
struct CubeScene {
    viewtest::ViewRig rig;
    CorvanCore::DataSet* set = nullptr;
    // Internal units per millimetre, so the cube's edge is one millimetre long.
    const int32_t unit = int32_t(StdBase::MInternalUnits::Get());

    CubeScene()
    {
        CorvanCore::Database* database = rig.app.GetDatabase();
        set = database->GetActiveDataSet();
        auto* part = new CorvanCore::Part(Cube(unit));
        auto* properties = new PersistentProperties;
        properties->SetTyped<uint32_t>(L"PartMaterialColor", 0xFF0000D0u); // red in the low byte
        part->GetObject()->SetProperties(properties, true);
        CorvanCore::GetOrCreatePartMaterial(*part)->SetViewMode(1);
        database->MoveItemToDataSet(set, part, false);
        rig.view->SetPasses(rig.view->OwnPasses());
    }
    bool Use(int type) { return rig.Use(type); }
    std::vector<uint32_t> Paint() { return rig.PaintFull(); }
    // A COLORREF keeps red in its low byte while the painted pixels keep blue there, so the
    // channels are put together anew. The COLORREF 0x00030201 has red 1, green 2 and blue 3 and
    // becomes 0x00010203.
    uint32_t Background() const
    {
        const COLORREF c = rig.view->GetBackgroundColour();
        return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }
};

// One scene is painted three times: whole on OpenGL, cut by a section on OpenGL, then whole again
// in software. The first picture is the reference for the third, so everything changed in between
// has to be put back.
TEST(FrameChain, TheCubeIsLitOverTheBackgroundSectionsMoveItsEdgeAndBothBackEndsAgree)
{
    CubeScene scene;
    ASSERT_TRUE(scene.Use(kRenderOpenGLBufferObjects));
    const std::vector<uint32_t> mesa = scene.Paint();
    ASSERT_EQ(mesa.size(), size_t(viewtest::kW * viewtest::kH));
    const CorvanCore::ViewPoint& view = scene.set->GetViewPoint();
    EXPECT_EQ(view.GetStandardView(), 7);
    // With h as half the edge, the three points below are the centres of the faces x = s, y = 0
    // and z = 0.
    const double s = scene.unit, h = s / 2;
    // The faces view 7 turns to the camera show the lit red at their centres (the cube's
    // own centre falls on the corner where their edges meet).
    for (const auto& [x, y, z] : {std::tuple{s, h, h}, {h, 0.0, h}, {h, h, 0.0}}) {
        const Screen at = Project(view, x, y, z);
        ASSERT_TRUE(at.x >= 0 && at.x < viewtest::kW && at.y >= 0 && at.y < viewtest::kH) << at.x << "," << at.y;
        const uint32_t lit = mesa[size_t(at.y) * viewtest::kW + size_t(at.x)];
        // Strong red alone would also fit a light grey, so red must lead green and blue by more
        // than 60 as well. A pixel 0x00A02020 passes with 160 against 32; 0x00C8C8C8 fails with a
        // lead of 0.
        EXPECT_GT(Channel(lit, 16), 100) << std::hex << lit;
        EXPECT_GT(Channel(lit, 16) - Channel(lit, 8), 60) << std::hex << lit;
        EXPECT_GT(Channel(lit, 16) - Channel(lit, 0), 60) << std::hex << lit;
    }
    const uint32_t background = scene.Background();
    for (const auto& [x, y] :
         {std::pair{1, viewtest::kH - 2}, {viewtest::kW - 2, viewtest::kH - 2}, {viewtest::kW - 2, 30}})
        EXPECT_TRUE(Near(mesa[size_t(y) * viewtest::kW + size_t(x)], background, 2)) << x << "," << y;
    const Coverage whole = Cover(mesa, background);
    const auto [left, right] = Columns(view, 0, s, s);
    // The projected edge falls somewhere within a pixel while the coverage counts whole pixels,
    // hence the tolerance of one and a half.
    EXPECT_NEAR(whole.minX, left, 1.5);
    EXPECT_NEAR(whole.maxX, right, 1.5);

    // Section 1 keeps the half on the side of its normal.
    CorvanCore::SectionParameters& section = CorvanCore::GetOrCreateSectionData(*scene.set)->sections[0];
    // Both flags are needed: an enabled section without HideFront does not clip, as the section
    // cases further down show.
    section.Enable = section.HideFront = true;
    section.Position = int32_t(h);
    const Coverage cut = Cover(scene.Paint(), background);
    // The kept half runs from x = h to x = s, so only the box's lower x bound changes for the
    // expected columns.
    const auto [cutLeft, cutRight] = Columns(view, h, s, s);
    EXPECT_NEAR(cut.minX, cutLeft, 1.5);
    EXPECT_NEAR(cut.maxX, cutRight, 1.5);
    // The software picture is compared with the uncut one, so the section has to be off before
    // that paint.
    section.Enable = false;

    ASSERT_TRUE(scene.Use(kRenderSoftware));
    const Coverage soft = Cover(scene.Paint(), background);
    // Pixels the two cover differently lie on the software picture's edge.
    int differing = 0;
    // The outermost rows and columns are left out so that the three by three neighbourhood looked
    // up through At stays inside the picture.
    for (int y = 1; y + 1 < viewtest::kH; ++y)
        for (int x = 1; x + 1 < viewtest::kW; ++x) {
            if (soft.At(x, y) == whole.At(x, y))
                continue;
            ++differing;
            // A pixel is on the edge when one of its neighbours in the software picture has the
            // other state. Two rasterisers may disagree by one pixel along an outline, but an
            // outline shifted by several pixels leaves differing pixels with no edge beside them,
            // and those fail.
            bool edge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    edge = edge || soft.At(x + dx, y + dy) != soft.At(x, y);
            EXPECT_TRUE(edge) << x << "," << y;
        }
    // The window's own perimeter in pixels caps the number of disagreements, even if each of them
    // lies on an edge.
    EXPECT_LT(differing, 2 * (viewtest::kW + viewtest::kH));
}

// Each drawing names its pass: "3" or "2" after the layer's name.
struct Recorder {
    std::vector<std::string> calls;
    FrameLayer Layer(std::string name)
    {
        // The name is copied into the layer, but the recorder is held by its address, so it must
        // stay where it is for as long as the layer is installed.
        return [this, name](CorvanCore::IRenderingContext* context, CorvanCore::DataSet*) {
            calls.push_back(name + (context->Is3D() ? "3" : "2"));
        };
    }
};

// An item in the data set that writes down the pass it is drawn in. The call is recorded before
// the during hook runs, so a hook that throws still leaves its entry; with no hook set, the item
// only records.
struct RecordingItem : CorvanCore::IDataItem, CorvanCore::IRenderable {
    Recorder* recorder;
    std::function<void()> during;
    explicit RecordingItem(Recorder* r) : recorder(r) {}
    std::wstring GetDescription() const override { return L"recording"; }
    void Render(CorvanCore::IRenderingContext* context) override
    {
        recorder->calls.push_back(context->Is3D() ? "item3" : "item2");
        if (during)
            during();
    }
};

// The order of the members counts. The reset comes first and is therefore destroyed last, after
// the view, and the recorder must exist before the item, whose initialiser takes its address. The
// data set receives the item in the constructor, and the rig keeps the pointer just to set its
// hook.
struct PassRig {
    LayersReset reset;
    viewtest::ViewRig rig;
    Recorder recorder;
    RecordingItem* item = new RecordingItem(&recorder);

    PassRig()
    {
        ViewFrameLayers& layers = CCorvanView::FrameLayers();
        layers.layers = {recorder.Layer("locked"), recorder.Layer("grid")};
        layers.orientationIndicator = recorder.Layer("indicator");
        layers.overlayBeforeItems = {recorder.Layer("iges")};
        layers.rulers = recorder.Layer("rulers");
        layers.annotations = {recorder.Layer("alignment")};
        layers.mouseMode = recorder.Layer("mouse");
        rig.view->SetPasses(rig.view->OwnPasses());
        rig.app.GetDatabase()->MoveItemToDataSet(rig.app.GetDatabase()->GetActiveDataSet(), item, false);
    }
    std::vector<std::string> Paint(bool full)
    {
        // Clearing first makes the returned list the calls of this one paint. A redraw request
        // leads to both passes, an overlay request to the 2D pass alone, over the 3D picture that
        // is already there.
        recorder.calls.clear();
        if (full)
            rig.view->RequestRedraw();
        else
            rig.view->RequestOverlayRedraw();
        rig.Paint();
        return recorder.calls;
    }
};

using Calls = std::vector<std::string>;

// The lists are compared whole, so they fix the order of the layers as well as which ones take
// part. The item and the indicator appear in both passes. A fast frame keeps the item in both, the
// 3D indicator and the rulers, and drops the rest.
TEST(FramePasses, FullOverlayOnlyAndFastFramesDrawTheirLayers)
{
    PassRig pass;
    const Calls full{"item3", "locked3", "grid3",      "indicator3", "iges2",
                     "item2", "rulers2", "alignment2", "indicator2", "mouse2"};
    EXPECT_EQ(pass.Paint(true), full);
    EXPECT_EQ(pass.Paint(false), (Calls{"iges2", "item2", "rulers2", "alignment2", "indicator2", "mouse2"}));
    pass.rig.app.GetRenderSettings().fastFrame = true;
    EXPECT_EQ(pass.Paint(true), (Calls{"item3", "indicator3", "item2", "rulers2"}));
    // Fast frames go off again first, since the list that follows is a full frame's. It differs
    // from the first list by both indicator entries, the 3D and the 2D one.
    pass.rig.app.GetRenderSettings().fastFrame = false;
    pass.rig.preferences.SetValue(L"Visualisation/General", L"show_orientation_indicator", false);
    EXPECT_EQ(pass.Paint(true),
              (Calls{"item3", "locked3", "grid3", "iges2", "item2", "rulers2", "alignment2", "mouse2"}));
}

// The drawing works by putting the other camera's values into the data set's own view point for
// its duration. The item's hook reads that view point in mid-drawing and must see 45 degrees about
// x; afterwards the own 10, 20 and 30 must be back.
TEST(FramePasses, DrawingFromAnotherCameraGivesTheCameraBackAlsoWhenDrawingThrows)
{
    PassRig pass;
    CorvanCore::ViewPoint& own = pass.rig.app.GetDatabase()->GetActiveDataSet()->GetViewPoint();
    own.SetAngles(10, 20, 30);
    CorvanCore::ViewPoint other;
    other.SetViewportRect(0, 0, viewtest::kW, viewtest::kH);
    other.FitBox(IntegerBox(-1000, 1000, -1000, 1000, -1000, 1000));
    other.SetAngles(45, 0, 0);
    double seen[3]{};
    pass.item->during = [&] { own.GetAngles(seen[0], seen[1], seen[2]); };
    pass.rig.view->DrawViewPointInto(other, pass.rig.view->GetDisplaySurface(), nullptr);
    EXPECT_EQ(seen[0], 45);
    // Off screen: no status, rulers or mouse mode.
    EXPECT_EQ(pass.recorder.calls, (Calls{"item3", "locked3", "grid3", "indicator3"}));
    double a[3];
    own.GetAngles(a[0], a[1], a[2]);
    EXPECT_EQ((std::vector<double>{a[0], a[1], a[2]}), (std::vector<double>{10, 20, 30}));

    // The exception starts inside the item's Render and passes through DrawViewPointInto, so the
    // camera has to be given back while the stack unwinds and not just on the normal way out.
    pass.item->during = [] { throw std::runtime_error("drawing failed"); };
    EXPECT_THROW(pass.rig.view->DrawViewPointInto(other, pass.rig.view->GetDisplaySurface(), nullptr),
                 std::runtime_error);
    own.GetAngles(a[0], a[1], a[2]);
    EXPECT_EQ((std::vector<double>{a[0], a[1], a[2]}), (std::vector<double>{10, 20, 30}));
}

TEST(FrameCamera, AnEmptySceneGivesTheMarginedMillimetreBoxAndTheFirstSetUpTakesTheIsoView)
{
    LayersReset reset;
    viewtest::ViewRig rig;
    CorvanCore::DataSet& set = *rig.app.GetDatabase()->GetActiveDataSet();
    // With nothing to show, the box is one millimetre, 10000 units, to each side of the origin.
    // The margin is 1.25 percent of the size at each end: 20000 * 0.0125 = 250, which gives 10250.
    EXPECT_EQ(rig.view->SceneBox(set), IntegerBox(-10250, 10250, -10250, 10250, -10250, 10250));
    set.GetViewPoint().SetViewportRect(0, 0, viewtest::kW, viewtest::kH);
    // View 1 is set beforehand so that the 7 found afterwards can only come from SetupCamera. The
    // viewport is set by hand too, because no paint has run here to do it.
    set.GetViewPoint().SetStandardView(1);
    rig.view->SetupCamera(set, GetCurrentRenderFactoryStub()->GetRender());
    EXPECT_TRUE(set.GetViewPoint().IsProjectionValid());
    EXPECT_EQ(set.GetViewPoint().GetStandardView(), 7);
    const MMPoint3d<double> centre = set.GetViewPoint().GetCenter();
    EXPECT_EQ((std::vector<double>{centre.x, centre.y, centre.z}), (std::vector<double>{0, 0, 0}));
}

TEST(FrameCamera, TheDepthRangeIsThatOfTheTurnedBox)
{
    LayersReset reset;
    viewtest::ViewRig rig;
    CorvanCore::DataSet& set = *rig.app.GetDatabase()->GetActiveDataSet();
    CCorvanView::FrameLayers().itemBox = [](CorvanCore::DataSet*, IntegerBox& box, uint32_t) {
        box = IntegerBox(-20000, 20000, -40000, 40000, -10000, 10000);
    };
    CorvanCore::ViewPoint& view = set.GetViewPoint();
    view.SetViewportRect(0, 0, viewtest::kW, viewtest::kH);
    // The camera is fitted once to a tiny box, so the depths read later cannot be left over from
    // it and must be worked out by SetupCamera. The angles set in the loop have to survive that
    // call.
    view.FitBox(IntegerBox(-1, 1, -1, 1, -1, 1));
    struct Case {
        double angle;
        double depth; // half the range
    };
    // Unturned, the depth is the box's z: 10000 plus the margin of 20000 * 0.0125 = 250. Turned by
    // 90 degrees about x, the y extent points into the depth: 40000 + 80000 * 0.0125 = 41000.
    for (const Case& c : {Case{0, 10250}, Case{90, 41000}}) {
        view.SetAngles(c.angle, 0, 0);
        rig.view->SetupCamera(set, GetCurrentRenderFactoryStub()->GetRender());
        double window[6];
        view.GetViewWindow(window);
        EXPECT_NEAR(window[4], -c.depth, 1e-6) << c.angle;
        EXPECT_NEAR(window[5], c.depth, 1e-6) << c.angle;
    }
}

TEST(FrameCamera, TheItemBoxFlagsFollowTheApplicationMode)
{
    LayersReset reset;
    viewtest::ViewRig rig;
    uint32_t flags = 0;
    bool special = false;
    int mode = 0;
    // Stands in for the item box: it keeps the flags it is handed and leaves the box untouched.
    // The three lambdas refer to the locals, so changing mode or special in the loop is enough to
    // affect the next SceneBox call.
    CCorvanView::FrameLayers().itemBox = [&](CorvanCore::DataSet*, IntegerBox&, uint32_t f) { flags = f; };
    CCorvanView::FrameLayers().toolingProjectSpecial = [&] { return special; };
    CCorvanView::Hooks().applicationMode = [&] { return mode; };
    struct Case {
        int mode;
        bool special;
        uint32_t flags;
    };
    // Read against mode 0 with 0x120: mode 1 adds 0x1, mode 2 drops 0x20, and mode 6 drops 0x100,
    // but only while the special flag is set. In mode 0 the special flag changes nothing.
    for (const Case& c : {Case{0, false, 0x120}, Case{1, false, 0x121}, Case{2, false, 0x100}, Case{6, false, 0x120},
                          Case{6, true, 0x20}, Case{0, true, 0x120}}) {
        mode = c.mode;
        special = c.special;
        rig.view->SceneBox(*rig.app.GetDatabase()->GetActiveDataSet());
        EXPECT_EQ(flags, c.flags) << c.mode << " " << c.special;
    }
}

// The first four flags are the input, while on and plane are the outcome. The plane is compared
// only where on is true, so the other rows leave it empty.
struct PlaneCase {
    const char* what;
    bool enable, clip, flip, suppressed;
    bool on;
    float plane[4];
};

TEST(FrameSections, SectionsClipWhenEnabledWithTheirClippingFlagUnlessSuppressed)
{
    viewtest::ViewRig rig;
    CorvanCore::DataSet& set = *rig.app.GetDatabase()->GetActiveDataSet();
    IVRender* renderer = GetCurrentRenderFactoryStub()->GetRender();
    CorvanCore::SectionData& data = *CorvanCore::GetOrCreateSectionData(set);
    const PlaneCase cases[] = {
        {"clips", true, true, false, false, true, {0, 1, 0, -6000}},
        {"flipped", true, true, true, false, true, {0, -1, 0, 6000}},
        {"no clipping flag", true, false, false, false, false, {}},
        {"disabled", false, true, false, false, false, {}},
        {"suppressed", true, true, false, true, false, {}},
    };
    for (const PlaneCase& c : cases) {
        CorvanCore::SectionParameters& section = data.sections[1];
        section.Enable = c.enable;
        section.HideFront = c.clip;
        section.FlipFront = c.flip;
        // The position counts in lengths of the normal as given, while the plane's own normal is
        // scaled to unit length. The plane passes through 3000 * (0, 2, 0) = (0, 6000, 0), hence
        // (0, 1, 0, -6000). Flipping negates all four numbers.
        section.Position = 3000;
        section.NormalVector = MMPoint3d<double>(0, 2, 0); // not of unit length
        data.Suppressed = c.suppressed;
        {
            // The context stands for one pass, and the braces around it end that pass. The check
            // behind them relies on this: clip planes must be gone once the context is, or they
            // would cut whatever is drawn next.
            RenderingContext context(renderer, nullptr, &set.GetViewPoint());
            rig.view->ApplySectionPlanes(context);
            EXPECT_EQ(renderer->IsClipPlaneEnabled(1), c.on) << c.what;
            float p[4]{};
            if (c.on && renderer->GetClipPlane(1, &p[0], &p[1], &p[2], &p[3])) {
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(p[k], c.plane[k], 1e-3) << c.what << " " << k;
            }
        }
        EXPECT_FALSE(renderer->IsClipPlaneEnabled(1)) << c.what << ": the pass's end takes the plane away";
    }
}

TEST(FrameSections, TheSlicePreviewPlaneLiesAtItsHeightFacingAwayFromTheViewer)
{
    viewtest::ViewRig rig;
    CorvanCore::DataSet& set = *rig.app.GetDatabase()->GetActiveDataSet();
    IVRender* renderer = GetCurrentRenderFactoryStub()->GetRender();
    CorvanCore::SlicePreviewPlane preview{true, true, 25000, false};
    // The slot is process-wide and reads the local preview by reference. Later changes to preview
    // therefore reach the next ApplySectionPlanes call, and the slot has to be emptied before the
    // local goes.
    CorvanCore::SetSlicePreviewPlaneSlot([&] { return preview; });
    struct Case {
        double angle; // about x: 0 looks from above, 180 from below
        bool shown;
        float c;
    };
    for (const Case& c : {Case{0, true, -1}, Case{180, true, 1}, Case{0, false, 0}}) {
        set.GetViewPoint().SetAngles(c.angle, 0, 0);
        preview.shown = c.shown;
        RenderingContext context(renderer, nullptr, &set.GetViewPoint());
        rig.view->ApplySectionPlanes(context);
        // Besides the renderer's plane, the pass writes a record into the data set's section data.
        // It is checked for the hidden case too: the earlier rounds left it active, so it must be
        // switched off and not just left alone.
        const auto& record = CorvanCore::GetOrCreateSectionData(set)->previewPlane;
        EXPECT_EQ(renderer->IsClipPlaneEnabled(5), c.shown) << c.angle;
        EXPECT_EQ(record.active, c.shown);
        if (!c.shown)
            continue;
        float p[4]{};
        ASSERT_TRUE(renderer->GetClipPlane(5, &p[0], &p[1], &p[2], &p[3]));
        // Seen from above, the plane (0, 0, -1, 25000) keeps points with 25000 - z >= 0, the part
        // below the cut. Seen from below, the signs turn and the part above remains. The cut faces
        // the viewer both times.
        EXPECT_EQ((std::vector<float>{p[0], p[1], p[2], p[3]}), (std::vector<float>{0, 0, c.c, -c.c * 25000}));
        EXPECT_EQ(record.normal.z, c.c);
        EXPECT_EQ(record.height, 25000);
    }
    CorvanCore::SetSlicePreviewPlaneSlot(nullptr);
}

} // namespace

namespace {

TEST(FrameCamera, AShownGridSizesToTheItemsAndWidensTheSceneBox)
{
    LayersReset reset;
    viewtest::ViewRig rig;
    CorvanCore::DataSet& set = *rig.app.GetDatabase()->GetActiveDataSet();
    CCorvanView::FrameLayers().itemBox = [](CorvanCore::DataSet*, IntegerBox& box, uint32_t) {
        box = IntegerBox(-37000, 45000, 12000, 90000, 0, 0);
    };
    CorvanCore::GridParameters& grid = *CorvanCore::GetOrCreateGridParameters(set);
    // The items' box is first joined with the millimetre box around the origin. In y, 12000 to
    // 90000 becomes -10000 to 90000, and 1.25 percent of 100000 adds 1250 at each end. In x
    // nothing is joined on, and the margin is 82000 * 0.0125 = 1025.
    EXPECT_EQ(rig.view->SceneBox(set), IntegerBox(-38025, 46025, -11250, 91250, -10250, 10250));
    EXPECT_EQ(grid.extent, 100000) << "sized while hidden too";
    grid.visible = true;
    // The visible grid reaches 100000 to each side in x and y, which with the margin of 2500 gives
    // 102500. It is flat, so z stays as it was.
    EXPECT_EQ(rig.view->SceneBox(set), IntegerBox(-102500, 102500, -102500, 102500, -10250, 10250));
}

} // namespace

namespace {

// Free points are drawn as markers under the part's placement while the preference shows
// them, in full frames only.
TEST(FrameLayersOfTheView, FreePointsOfVisiblePartsWhileShown)
{
    LayersReset reset;
    viewtest::ViewRig rig;
    CorvanCore::Database& database = *rig.app.GetDatabase();
    CorvanCore::Part* part = viewtest::AddTrianglePart(database, database.GetActiveDataSet());
    part->GetStl()->AddPoint(1000, 2000, 3000, true);
    MMTransformMatrix moved;
    moved.SetTranslation(MMPoint3d<double>(500, 0, 0));
    part->SetTransformation(moved);
    scenetest::RecordingBackEnd backEnd;
    // Returns one x shift for each marker found, so an empty list means no marker and {500} means
    // exactly one, under the part's placement. The vertex itself stays at the mesh's x of 1000.
    // Its z of 8000 is the point's 3000 plus 5000 up to the apex.
    const auto markerBatches = [&] {
        backEnd.log.Clear();
        RenderingContext context(backEnd.renderer, nullptr, &database.GetActiveDataSet()->GetViewPoint());
        rig.view->Draw3DPass(context);
        std::vector<float> shifts;
        // The marker of the free point: a double pyramid whose first line starts at its
        // upper apex.
        for (const scenetest::Batch& b : backEnd.log.batches)
            if (b.kind == 'l' && b.vertices.size() == 16 && b.vertices[0].position[0] == 1000 &&
                b.vertices[0].position[2] == 8000)
                shifts.push_back(b.worldTranslation[0]);
        return shifts;
    };
    EXPECT_TRUE(markerBatches().empty());
    rig.preferences.SetValue(L"Visualisation/General", L"show_free_points", true);
    EXPECT_EQ(markerBatches(), std::vector<float>{500});
    part->SetVisible(false);
    EXPECT_TRUE(markerBatches().empty());
    // The part is shown again before fast frames are tried, so that the missing marker can only be
    // due to the fast frame.
    part->SetVisible(true);
    rig.app.GetRenderSettings().fastFrame = true;
    EXPECT_TRUE(markerBatches().empty());
    rig.app.GetRenderSettings().fastFrame = false;
}

} // namespace

namespace {

// The machine's locked areas: drawn in full frames with their material, taken into the
// camera's box while enabled, together with the machine's platform.
TEST(FrameLayersOfTheView, LockedAreasOfTheMachineDrawAndWidenTheSceneBox)
{
    LayersReset reset;
    viewtest::ViewRig rig;
    CorvanCore::DataSet& set = *rig.app.GetDatabase()->GetActiveDataSet();
    const IntegerBox empty = rig.view->SceneBox(set);
    auto* machine = new MachineLayer::MachineRP();
    // A box area 4 mm wide and 30 mm high far off the platform, at x = 20 m.
    MSAXMachine definition = machine->GetMachineDefinition();
    // The areas belong to a copy of the machine's definition. An edit here reaches the machine
    // only when the copy is set again below.
    LockedAreas::AreaDefinitions& areas = definition.GetLockedAreas().definitions;
    areas.areas[L"far"] = {LockedAreas::RectangleKind(), LockedAreas::Rectangle{20000, 0, 4, 4, 0, 30}};
    machine->SetMachineDefinition(definition);
    MachineLayer::SetMachine(&set, machine);
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    const IntegerBox withAreas = rig.view->SceneBox(set);
    // The area's centre is at 20000 mm and it is 4 mm wide, so its far side is at 20002 mm; the
    // box must go beyond that because of its margin.
    EXPECT_GT(withAreas[1], 20002 * mm);

    scenetest::RecordingBackEnd backEnd;
    // Counts the triangle vertices of batches that lie wholly within 2 mm of x = 20000 mm. The
    // area is put so far out that neither the platform nor anything else near the origin can be
    // counted with it.
    const auto areaVertices = [&] {
        backEnd.log.Clear();
        RenderingContext context(backEnd.renderer, nullptr, &set.GetViewPoint());
        rig.view->Draw3DPass(context);
        size_t n = 0;
        for (const scenetest::Batch& b : backEnd.log.batches)
            if (b.kind == 't' && !b.vertices.empty() &&
                std::all_of(b.vertices.begin(), b.vertices.end(), [&](const scenetest::Vertex& v) {
                    return std::abs(v.position[0] - 20000.0f * float(mm)) <= 2.0f * float(mm);
                }))
                n += b.vertices.size();
        return n;
    };
    // The box's twelve triangles.
    EXPECT_EQ(areaVertices(), 36u);
    rig.app.GetRenderSettings().fastFrame = true;
    EXPECT_EQ(areaVertices(), 0u);
    rig.app.GetRenderSettings().fastFrame = false;

    MSAXMachine disabled = machine->GetMachineDefinition();
    // Disabling goes through a copy of the definition as well, and the manager is brought up to
    // date before the next frame is drawn.
    disabled.GetLockedAreas().definitions.enabled = false;
    machine->SetMachineDefinition(disabled);
    LockedAreas::EnsureManager(machine);
    EXPECT_EQ(areaVertices(), 0u);
    const IntegerBox platformOnly = rig.view->SceneBox(set);
    EXPECT_LT(platformOnly[1], 20000 * mm);
    // The platform counts without its areas.
    EXPECT_GT(platformOnly[1], empty[1]);
}

} // namespace

namespace {

// The rulers' bands come off the 3D viewport (the left band shifts it, the bottom band
// shortens it) and the overlay pass paints them, in fast frames too.
TEST(FrameRulers, BandsComeOffTheViewportAndDrawInEveryOnScreenFrame)
{
    CubeScene scene;
    ASSERT_TRUE(scene.Use(kRenderSoftware));
    const uint32_t background = scene.Background();
    // The four numbers are left, top, width and height. A left band therefore changes two of them,
    // the start and the width, while a bottom band changes just the height.
    const auto viewport = [&] {
        int32_t r[4];
        scene.set->GetViewPoint().GetViewportRect(r);
        return std::vector<int32_t>(r, r + 4);
    };
    const int32_t band = ViewRulers::kBandWidth;
    // Pixels next to the axes, inside the left band and the bottom band.
    const size_t left = size_t(30) * viewtest::kW + size_t(band - 2);
    const size_t bottom = size_t(viewtest::kH - band + 2) * viewtest::kW + size_t(viewtest::kW - 20);
    struct Case {
        bool show, left, bottom, fast;
        std::vector<int32_t> viewport;
    };
    const Case cases[] = {
        {false, true, true, false, {0, 0, viewtest::kW, viewtest::kH}},
        {true, true, true, false, {band, 0, viewtest::kW - band, viewtest::kH - band}},
        {true, true, true, true, {band, 0, viewtest::kW - band, viewtest::kH - band}},
        {true, false, true, false, {0, 0, viewtest::kW, viewtest::kH - band}},
        {true, true, false, false, {band, 0, viewtest::kW - band, viewtest::kH}},
    };
    // Each paint uses its own preferences and speed, with fast frames switched off again straight
    // after it. The two sampled pixels must differ from the background exactly when their band is
    // shown, so a band left over from the case before would fail too.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.show << c.left << c.bottom << c.fast);
        scene.rig.preferences.SetValue(L"Visualisation/Rulers", L"show", c.show);
        scene.rig.preferences.SetValue(L"Visualisation/Rulers", L"left", c.left);
        scene.rig.preferences.SetValue(L"Visualisation/Rulers", L"bottom", c.bottom);
        scene.rig.app.GetRenderSettings().fastFrame = c.fast;
        const std::vector<uint32_t> shown = scene.Paint();
        scene.rig.app.GetRenderSettings().fastFrame = false;
        ASSERT_EQ(shown.size(), size_t(viewtest::kW * viewtest::kH));
        EXPECT_EQ(viewport(), c.viewport);
        EXPECT_EQ(scene.rig.view->GetRulerState().left, c.show && c.left);
        EXPECT_EQ(scene.rig.view->GetRulerState().bottom, c.show && c.bottom);
        EXPECT_EQ(!Near(shown[left], background, 2), c.show && c.left) << std::hex << shown[left];
        EXPECT_EQ(!Near(shown[bottom], background, 2), c.show && c.bottom) << std::hex << shown[bottom];
    }
}

} // namespace

namespace {

// Installs itself for its own lifetime. Beginning and setting a message are recorded alike, and a
// return to idle leaves its own mark, so the list gives the texts in the order they were shown.
struct StatusLines : DocumentHooks::IStatusMessages {
    StatusLines() { DocumentHooks::InstallStatusMessages(this); }
    ~StatusLines() override { DocumentHooks::InstallStatusMessages(nullptr); }
    void BeginStatusMessage(const std::wstring& text) override { lines.push_back(text); }
    void SetStatusMessage(const std::wstring& text) override { lines.push_back(text); }
    void PostIdleStatusMessage() override { lines.push_back(L"idle"); }
    std::vector<std::wstring> lines;
};

// Each on-screen pass shows its text from the language library while it draws and gives the
// idle text back.
TEST(FramePasses, EachPassShowsItsStatusTextWhileItDraws)
{
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    ResourceTextTable texts;
    // Only the three texts a paint needs are copied into the table: those of the two passes and
    // the idle one.
    for (uint32_t id : {38896u, 38897u, uint32_t(kIdleStatusText)}) {
        CString text;
        text.LoadString(english, id);
        texts.Set(id, std::wstring(text));
    }
    SetMResStringWrapper(&texts);
    {
        CubeScene scene;
        // Declared after the scene, so building the scene adds no lines and the recorder is
        // uninstalled before the scene goes. The inner block ends both before the text table is
        // withdrawn.
        StatusLines status;
        scene.Paint();
        const std::wstring idle = LoadResourceText(kIdleStatusText);
        // An empty idle text would equal the result of a failed look-up, and the comparison below
        // would then prove little.
        EXPECT_FALSE(idle.empty());
        EXPECT_EQ(status.lines, (std::vector<std::wstring>{L"Drawing the scene...", idle,
                                                            L"Drawing the annotations...", idle}));
    }
    SetMResStringWrapper(nullptr);
    FreeLibrary(english);
}

} // namespace

namespace {

// The active data set on a machine, its outer contours drawn in a colour of their own.
CorvanCore::DataSet& PreviewPlatform(viewtest::ViewRig& rig)
{
    // In bytes this colour is 0.6 * 255 = 153 red, 0 green and 0.2 * 255 = 51 blue. The tests find
    // the contour among all the recorded lines by those numbers.
    rig.preferences.SetValue(L"Visualisation/Colors/Slice_Preview", L"outer_contour", MColor(0.6f, 0, 0.2f, 1));
    CorvanCore::DataSet& set = *rig.app.GetDatabase()->GetActiveDataSet();
    MachineLayer::SetMachine(&set, new MachineLayer::MachineRP());
    return set;
}

// The slice preview's cuts of several parts, made on several threads, draw what each part's
// cut draws alone; a redraw at the same height draws them unchanged, another height moves
// them.
TEST(FrameSlicePreview, EveryPartsCutDrawsAsItDoesAloneAndFollowsTheHeight)
{
    LayersReset reset;
    viewtest::ViewRig rig;
    CorvanCore::Database& database = *rig.app.GetDatabase();
    CorvanCore::DataSet& set = PreviewPlatform(rig);
    std::vector<CorvanCore::Part*> parts;
    // The edges are 10000, 20000, 30000 and 40000, all standing on z = 0, so heights of 5000 and
    // 8000 both cut every cube.
    for (int32_t i = 0; i < 4; ++i) {
        auto* part = new CorvanCore::Part(doctest_support::CubeMesh(10000 * (i + 1), 30000 * i, 0, 0));
        database.MoveItemToDataSet(&set, part, false);
        parts.push_back(part);
    }
    CorvanCore::SlicePreviewPlane preview{true, false, 5000, false};
    CorvanCore::SetSlicePreviewPlaneSlot([&] { return preview; });
    scenetest::RecordingBackEnd backEnd;
    using Points = std::multiset<std::pair<float, float>>;
    const auto contour = [&] {
        backEnd.log.Clear();
        RenderingContext context(backEnd.renderer, nullptr, &set.GetViewPoint());
        rig.view->Draw3DPass(context);
        Points points;
        for (const scenetest::Batch& b : backEnd.log.batches)
            for (const scenetest::Vertex& v : b.vertices)
                if (b.kind == 'l' && v.hasColour && std::abs(int(v.colour[0]) - 153) <= 1 && v.colour[1] == 0 &&
                    std::abs(int(v.colour[2]) - 51) <= 1)
                    points.insert({v.position[0], v.position[1]});
        return points;
    };
    const Points all = contour();
    Points alone;
    // Showing one part at a time and pooling the points gives what the joint frame must equal. The
    // points are kept in a multiset, so a point drawn twice has to turn up twice on both sides.
    for (CorvanCore::Part* shown : parts) {
        for (CorvanCore::Part* part : parts)
            part->SetVisible(part == shown);
        const Points one = contour();
        EXPECT_FALSE(one.empty());
        alone.insert(one.begin(), one.end());
    }
    for (CorvanCore::Part* part : parts)
        part->SetVisible(true);
    EXPECT_FALSE(all.empty());
    EXPECT_EQ(all, alone);
    EXPECT_EQ(contour(), all) << "drawn again from the kept cuts";
    // The cubes have upright walls, so the cut's outline is the same at 8000 and the number of
    // points stays. The recorded positions still change, because the contours are drawn in
    // projection.
    preview.height = 8000;
    const Points higher = contour();
    EXPECT_EQ(higher.size(), all.size());
    EXPECT_NE(higher, all);
    preview.shown = false;
    EXPECT_TRUE(contour().empty());
    CorvanCore::SetSlicePreviewPlaneSlot(nullptr);
}

// A Zuduv machine's further contours: each a step further into the cut, as many as fit
// however many are asked for, drawn in the cut's own colours.
TEST(FrameSlicePreview, FurtherContoursStepIntoTheCutAsFarAsThePartReaches)
{
    LayersReset reset;
    viewtest::ViewRig rig;
    CorvanCore::Database& database = *rig.app.GetDatabase();
    CorvanCore::DataSet& set = PreviewPlatform(rig);
    database.MoveItemToDataSet(&set, new CorvanCore::Part(doctest_support::CubeMesh(10000)), false);
    CorvanCore::SlicePreviewPlane preview{true, false, 5000, false};
    CorvanCore::SetSlicePreviewPlaneSlot([&] { return preview; });
    scenetest::RecordingBackEnd backEnd;
    // The left- and rightmost point of each outer contour drawn, sorted; the contours drawn
    // in projection, so the steps are shares of the cut's own width.
    const auto spans = [&] {
        backEnd.log.Clear();
        RenderingContext context(backEnd.renderer, nullptr, &set.GetViewPoint());
        rig.view->Draw3DPass(context);
        std::vector<std::pair<float, float>> out;
        for (const scenetest::Batch& b : backEnd.log.batches) {
            // The span starts inside out, so a batch without a vertex in the contour's colour
            // stays that way and is dropped by the test after the loop.
            std::pair<float, float> span{INFINITY, -INFINITY};
            for (const scenetest::Vertex& v : b.vertices)
                if (b.kind == 'l' && v.hasColour && std::abs(int(v.colour[0]) - 153) <= 1 && v.colour[1] == 0)
                    span = {std::min(span.first, v.position[0]), std::max(span.second, v.position[0])};
            if (span.first <= span.second)
                out.push_back(span);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto alone = spans();
    ASSERT_EQ(alone.size(), 1u);
    const float left = alone[0].first, right = alone[0].second, width = right - left;
    ASSERT_GT(width, 0);
    preview.insideContours = 2;
    preview.insideOffset = 1000;
    const auto two = spans();
    ASSERT_EQ(two.size(), 3u);
    // Sorting by the left end puts the outermost contour first. The step of 1000 is a tenth of the
    // cube's 10000, so contour k lies k tenths of the width further in on both sides: 0, 0.1 and
    // 0.2.
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(two[k].first - left, width * 0.1f * float(k), width * 1e-3f) << k;
        EXPECT_NEAR(right - two[k].second, width * 0.1f * float(k), width * 1e-3f) << k;
    }
    // Far more than fit in a millimetre cube at 0.1 mm apart: only those that fit.
    preview.insideContours = 1000000;
    const size_t many = spans().size();
    // Insets of 0, 1000, 2000, 3000 and 4000 leave widths of 10000, 8000, 6000, 4000 and 2000. The
    // next, 5000, would leave nothing, so the outer contour and four more are drawn.
    EXPECT_EQ(many, 5u);
    preview.insideContours = 0;
    EXPECT_EQ(spans(), alone);
    CorvanCore::SetSlicePreviewPlaneSlot(nullptr);
}

// A part's supports are cut with the part, in the support colour, where they stand and
// placed as the part is; the preview's supports switch takes them away.
TEST(FrameSlicePreview, SupportsAreCutInTheirColourWhereTheyStandUnlessSwitchedOff)
{
    LayersReset reset;
    viewtest::ViewRig rig;
    CorvanCore::Database& database = *rig.app.GetDatabase();
    CorvanCore::DataSet& set = PreviewPlatform(rig);
    // As bytes, this is 0, 204 and 102, the values by which supportLines picks out the support's
    // lines.
    rig.preferences.SetValue(L"Visualisation/Colors/SliceViewer", L"Support", MColor(0, 0.8f, 0.4f, 1));
    // The part fills z from 10000 to 20000 and the support block made below z from 0 to 5000. A
    // cut at 2500 therefore meets the block alone and one at 15000 the part alone.
    auto* part = new CorvanCore::Part(doctest_support::CubeMesh(10000, 0, 0, 10000));
    database.MoveItemToDataSet(&set, part, false);
    MSupport* support = SupportAttachment::Create(nullptr, part->GetStl())->support;
    // A support block 0.5 mm wide beside the part, from the platform up to the part.
    MSupportSurface* surface = support->NewSurface(0);
    surface->meshes.AddItem()->raw.reset(doctest_support::CubeMesh(5000, 20000, 0, 0));
    // The box a surface's rebuild gives it.
    surface->box.Extend(20000, 0, 0);
    surface->box.Extend(25000, 5000, 5000);
    // The surface's box was filled in by hand, so the support is told that its own box is out of
    // date and has to be gathered again.
    support->boxDirty = true;
    CorvanCore::SlicePreviewPlane preview{true, false, 2500, false};
    CorvanCore::SetSlicePreviewPlaneSlot([&] { return preview; });
    // The preview reaches from the supports' foot while they are shown, else from the part's.
    int32_t lowest = -1, highest = -1;
    CorvanCore::SetSlicePreviewSpanSlot([&](bool any, int32_t low, int32_t high) {
        lowest = any ? low : -1;
        highest = any ? high : -1;
    });
    scenetest::RecordingBackEnd backEnd;
    // The drawn span along x of the lines in the support colour; empty when none.
    const auto supportLines = [&] {
        backEnd.log.Clear();
        RenderingContext context(backEnd.renderer, nullptr, &set.GetViewPoint());
        rig.view->Draw3DPass(context);
        std::vector<float> xs;
        for (const scenetest::Batch& b : backEnd.log.batches)
            for (const scenetest::Vertex& v : b.vertices)
                if (b.kind == 'l' && v.hasColour && v.colour[0] == 0 && std::abs(int(v.colour[1]) - 204) <= 1 &&
                    std::abs(int(v.colour[2]) - 102) <= 1)
                    xs.push_back(v.position[0]);
        std::sort(xs.begin(), xs.end());
        return xs;
    };
    const std::vector<float> standing = supportLines();
    ASSERT_FALSE(standing.empty()) << "the block stands at 0.25 mm";
    struct Case {
        const char* what;
        double height;
        bool supports;
        bool drawn;
        int32_t lowest;
    };
    // The first case draws no support line, yet the span still starts at 0, since the supports are
    // shown and merely not met at that height. Switching them off lifts the start to the part's
    // foot at 10000; the top stays at 20000 throughout.
    for (const Case& c : {Case{"above the block, in the part", 15000, true, false, 0},
                          Case{"switched off", 2500, false, false, 10000},
                          Case{"switched on again", 2500, true, true, 0}}) {
        preview.height = c.height;
        preview.supports = c.supports;
        EXPECT_EQ(!supportLines().empty(), c.drawn) << c.what;
        EXPECT_EQ(lowest, c.lowest) << c.what;
        EXPECT_EQ(highest, 20000) << c.what;
    }
    // Moved along x with its part, the cut moves too.
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(100000, 0, 0));
    part->SetTransformation(shift);
    const std::vector<float> moved = supportLines();
    ASSERT_FALSE(moved.empty());
    EXPECT_NE(moved, standing);
    EXPECT_EQ(moved.size(), standing.size());
    // Both slots refer to locals of this test and are emptied first. The support was attached to
    // the part's mesh by hand, so the test also removes it before the support module is shut down.
    CorvanCore::SetSlicePreviewPlaneSlot(nullptr);
    CorvanCore::SetSlicePreviewSpanSlot(nullptr);
    SupportAttachment::Remove(part->GetStl(), nullptr);
    ShutdownSupports();
}

} // namespace
