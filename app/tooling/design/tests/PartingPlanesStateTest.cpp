// The parting-planes page's rules over a field's surface list: stepping, choosing by
// number, the fill types it offers and the undo kinds announced before each change.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include <list>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "tooling/kernel/calculation/MtlPlaneLinking.h"
#include "tooling/design/pages/PartingPlanesHooks.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/design/pages/PartingPlanesState.h"
#include "tooling/kernel/calculation/MtlProjectionSplit.h"

namespace {

using ToolingDesign::PartingPlanesState;

struct Page {
    explicit Page(int surfaces)
    {
        for (int i = 0; i < surfaces; ++i)
            field.RootPartingSurfaces().Append();
        state.snapshot = [this](int32_t kind) { kinds.push_back(kind); };
        state.Attach(&field);
    }
    M2dField field;
    PartingPlanesState state;
    std::vector<int32_t> kinds;
    // A contour of the current surface through the corners (in mm), each on its own element.
    MtlPartingBorderContour* AddContourMm(const std::vector<std::pair<int, int>>& corners)
    {
        const double mm = StdBase::MInternalUnits::Get();
        MtlPartingSurfaceList& list = field.RootPartingSurfaces();
        MtlPartingBorder& border = state.Current()->Border();
        MtlPartingBorderContour* c = border.AppendNewContour();
        for (uint32_t i = 0; i < corners.size(); ++i)
            border.AppendPoint(MtlPartingBorder::NewPoint(list.PointElements().FindOrAdd(i, i), corners[i].first * mm,
                                                          corners[i].second * mm));
        return c;
    }
};

} // namespace

TEST(PartingPlanesState, StepsThroughTheSurfacesAndAnnouncesEachChange)
{
    using Step = PartingPlanesState::Step;
    struct Case {
        const char* what;
        int surfaces, from;
        Step step;
        bool changed;
        int32_t to;
    } cases[] = {{"one surface: next only shows the status", 1, 1, Step::Next, false, 1},
                 {"one surface: previous likewise", 1, 1, Step::Previous, false, 1},
                 {"first on the first", 3, 1, Step::First, false, 1},
                 {"last on the last", 3, 3, Step::Last, false, 3},
                 {"next", 3, 1, Step::Next, true, 2},
                 {"next wraps to the first", 3, 3, Step::Next, true, 1},
                 {"previous wraps to the last", 3, 1, Step::Previous, true, 3},
                 {"last", 3, 1, Step::Last, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page page(c.surfaces);
        page.state.SelectNumber(c.from);
        page.kinds.clear();
        EXPECT_EQ(page.state.Go(c.step), c.changed);
        EXPECT_EQ(page.state.CurrentNumber(), c.to);
        EXPECT_EQ(page.kinds, c.changed ? std::vector<int32_t>{1013} : std::vector<int32_t>{});
    }
}

TEST(PartingPlanesState, AttachCountsAndAnUnknownNumberSelectsTheFirst)
{
    Page page(4);
    EXPECT_EQ(page.state.CountText(), L"# 4");
    EXPECT_EQ(page.state.CurrentNumber(), 1);
    EXPECT_EQ(page.state.SurfaceDisplay(), 1);
    EXPECT_TRUE(page.field.GetAutoFill());
    page.state.SelectNumber(3);
    EXPECT_EQ(page.state.CurrentNumber(), 3);
    page.state.SelectNumber(9);
    EXPECT_EQ(page.state.CurrentNumber(), 1);
    EXPECT_EQ(page.kinds, (std::vector<int32_t>{1013, 1013}));

    // Attached again, the remembered number stays current while it exists.
    page.state.SelectNumber(2);
    page.state.Detach();
    page.state.Attach(&page.field);
    EXPECT_EQ(page.state.CurrentNumber(), 2);
    page.state.SetSurfaceDisplay(0);
    EXPECT_FALSE(page.field.GetAutoFill());
}

TEST(PartingPlanesState, FillTypesTheyCannotOfferYetLeaveTheSurface)
{
    Page page(1);
    MtlPartingSurface* surface = page.state.Current();
    ASSERT_NE(surface, nullptr);
    const int32_t before = surface->fillType;
    for (int32_t type : {3, 4, 7}) {
        EXPECT_EQ(page.state.ChooseFillType(type), PartingPlanesState::FillResult::NotHere);
        EXPECT_EQ(page.state.FillTypeIndex(), before);
    }
    EXPECT_EQ(page.state.ChooseFillType(8), PartingPlanesState::FillResult::NoWidth) << "width 0";
    EXPECT_EQ(surface->fillType, before);
    EXPECT_TRUE(page.kinds.empty()) << "nothing changed, nothing announced";
    page.state.ChooseFillType(2);
    EXPECT_EQ(surface->fillType, 2);
    EXPECT_EQ(page.state.FillTypeIndex(), 2);
    EXPECT_EQ(page.kinds, std::vector<int32_t>{1016});
}

TEST(PartingPlanesState, AnUnjoinedSurfaceHasNoHeightsToShow)
{
    Page page(2);
    EXPECT_FALSE(page.state.Heights().shown) << "no range yet";
    EXPECT_TRUE(page.state.Heights().joined);
    page.state.Current()->joined = false;
    const PartingPlanesState::RangeHeights heights = page.state.Heights();
    EXPECT_FALSE(heights.joined);
    EXPECT_FALSE(heights.shown);
}

TEST(PartingPlanesState, RangedFillIsClampedToTheCountAndKeepsTheCurrentSurface)
{
    Page page(3);
    page.state.SelectNumber(2);
    page.kinds.clear();
    page.state.SetRange(2, 9);
    EXPECT_EQ(page.state.rangeTo, 3);
    EXPECT_EQ(page.state.CurrentNumber(), 2);
    page.state.FillRange(1);
    std::vector<int32_t> types;
    for (const MtlPartingSurface& s : page.field.RootPartingSurfaces().Surfaces())
        types.push_back(s.fillType);
    EXPECT_EQ(types, (std::vector<int32_t>{4, 1, 1}));
    EXPECT_EQ(page.kinds, std::vector<int32_t>{1016});
}

TEST(PartingPlanesState, WindowsFinishTheirPendingEntry)
{
    Page page(3);
    std::list<MtlPartingSurface>& surfaces = page.field.RootPartingSurfaces().Surfaces();
    // The direction window on the range 1..2.
    page.state.SetRange(1, 2);
    page.state.pendingPick = 3;
    page.state.FinishPick(0, -1);
    EXPECT_EQ(page.state.pendingPick, 0);
    EXPECT_EQ(surfaces.front().fillType, 3);
    EXPECT_EQ(surfaces.front().projectionDirection[1], -1);
    EXPECT_EQ(surfaces.back().fillType, 4) << "outside the range";
    // The height window on the current surface.
    page.state.SelectNumber(3);
    page.kinds.clear();
    page.state.pendingHeight = 1;
    page.state.FinishHeight(5000, false);
    EXPECT_EQ(surfaces.back().plane[3], 5000);
    EXPECT_EQ(surfaces.back().plane[2], 1);
    EXPECT_EQ(page.kinds, std::vector<int32_t>{1016});
    // Nothing pending: nothing changes and nothing is announced.
    page.state.FinishHeight(7000, false);
    page.state.FinishPick(1, 0);
    EXPECT_EQ(surfaces.back().plane[3], 5000);
    EXPECT_EQ(page.kinds, std::vector<int32_t>{1016});
}

TEST(PartingPlanesState, AutomaticProjectionNeedsTheFirstSurfaceWithTwoContours)
{
    Page page(2);
    MtlPartingSurface& first = page.field.RootPartingSurfaces().Surfaces().front();
    EXPECT_FALSE(page.state.CanProjectAutomatically()) << "no contour";
    first.Border().AddContour();
    first.Border().AddContour();
    EXPECT_TRUE(page.state.CanProjectAutomatically());
    page.state.SelectNumber(2);
    page.state.Current()->Border().AddContour();
    page.state.Current()->Border().AddContour();
    EXPECT_FALSE(page.state.CanProjectAutomatically()) << "not the first surface";
}

// The window's cut boxes reach the split corner by corner; a corner with neither box goes
// with its first chord cut, as a split needs one cut per corner.
TEST(PartingPlanesState, TheAutomaticSplitTakesACornerWithoutCutsAsItsFirstChord)
{
    Page page(1);
    MtlProjectionSplit split(page.state.Current());
    const std::array<uint8_t, 8> cuts{0, 0, 0, 1, 1, 0, 1, 1};
    EXPECT_FALSE(page.state.RunAutomaticSplit(split, cuts, nullptr)) << "a surface without contours";
    const std::array<std::pair<int, int>, 4> expected{{{1, 0}, {0, 1}, {1, 0}, {1, 1}}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(split.GetSlot(k).cutFirst, expected[size_t(k)].first) << k;
        EXPECT_EQ(split.GetSlot(k).cutSecond, expected[size_t(k)].second) << k;
    }
}

// The parting lines taken from a surface the person chooses: the choices are the program's
// own pick and each top-level feature of the part; the chosen one's rim becomes a plane, as
// one search step; a part without features offers nothing and an unknown index does nothing.
TEST(PartingPlanesState, PartingLinesComeFromTheChosenFeature)
{
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    MStlBase part;
    std::vector<MStlSurface*> surfaces;
    for (int i = 0; i < 3; ++i)
        surfaces.push_back(part.GetSurfaceList().NewFeature()->NewSurface());
    const int32_t x1 = 100 * mm, y1 = 60 * mm, z1 = 40 * mm;
    const int32_t v[8][3] = {{0, 0, 0}, {x1, 0, 0}, {x1, y1, 0}, {0, y1, 0}, {0, 0, z1}, {x1, 0, z1}, {x1, y1, z1}, {0, y1, z1}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    // Feature 0 the walls, 1 the bottom, 2 the top.
    for (int i = 0; i < 12; ++i)
        part.AddTriangle(v[f[i][0]], v[f[i][1]], v[f[i][2]], surfaces[size_t(i < 2 ? 1 : i < 4 ? 2 : 0)]);
    M2dField root;
    root.AttachMesh(&part, 0, 0);
    PartingPlanesState state;
    std::vector<int32_t> kinds;
    state.snapshot = [&kinds](int32_t kind) { kinds.push_back(kind); };
    EXPECT_TRUE(state.FeatureChoices().empty()) << "no field";
    state.Attach(&root);
    EXPECT_EQ(state.FeatureChoices(), (std::vector<int32_t>{-2, 0, 1, 2}));
    MtlNearLineTable nearLine;
    EXPECT_FALSE(state.PartFromFeature(3, nearLine));
    EXPECT_FALSE(state.PartFromFeature(-1, nearLine)) << "the search of the whole part is not a surface";
    EXPECT_TRUE(kinds.empty());
    for (int32_t index : {2, -2}) {
        SCOPED_TRACE(index);
        kinds.clear();
        ASSERT_TRUE(state.PartFromFeature(index, nearLine));
        EXPECT_EQ(kinds, std::vector<int32_t>{PartingPlanesState::kSearchKind});
        ASSERT_EQ(root.PartingSurfaces().size(), 2u) << "the box's plane and the top's rim";
        const MtlPartingBorderContour* rim = root.PartingSurfaces().Surfaces().back().Border().head;
        ASSERT_NE(rim, nullptr);
        EXPECT_EQ(rim->head->data.height, z1) << "the rim of the top";
        EXPECT_EQ(state.CurrentNumber(), 1);
    }
    MStlBase bare;
    bare.AddTriangle(v[0], v[1], v[2]);
    M2dField plain;
    plain.AttachMesh(&bare, 0, 0);
    state.Attach(&plain);
    EXPECT_TRUE(state.FeatureChoices().empty()) << "a part without features offers none";
}

// A height change that leaves a horizontal surface's border level moves its plane there at
// once, so that the fill follows; a border left uneven, or another fill, keeps the plane.
TEST(PartingPlanesState, AHorizontalSurfaceFollowsItsBorderWhenTheBorderIsLevel)
{
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    using Typed = PartingPlanesState::Typed;
    struct Case {
        const char* what;
        int32_t fillType;
        bool wholeContour;
        double plane; // the plane's height afterwards, in mm
    } cases[] = {
        {"horizontal, the whole contour", 4, true, 7},
        {"horizontal, part of the contour", 4, false, 3},
        {"another fill", 1, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page page(1);
        page.field.SetAutoFill(false);
        page.AddContourMm({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        MtlPartingSurface& s = *page.state.Current();
        s.SetHorizontalPlane(3.0 * mm, true);
        s.fillType = c.fillType;
        s.SetSelectionPosition(s.selection.start, 0, 0);
        s.SetSelectionPosition(s.selection.end, 0, c.wholeContour ? 0 : 2);
        s.selection.wholeContour = c.wholeContour;
        ASSERT_TRUE(page.state.SetTypedHeight(Typed::Range, 7 * mm));
        EXPECT_EQ(s.plane[3], c.plane * mm);
        EXPECT_EQ(s.plane[2], 1.0);
    }
}

// Heights typed on the page: the range's start, its end or the whole run, the points that
// share an element on a neighbouring surface following; each one step of the height kind,
// and nothing on a surface whose sides are not joined.
TEST(PartingPlanesState, TypedHeightsReachTheRangeAndTheLinkedPoints)
{
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    Page page(2);
    page.field.SetAutoFill(false);
    const std::vector<std::pair<int, int>> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    MtlPartingBorderContour* own = page.AddContourMm(square);
    page.state.SelectNumber(2);
    MtlPartingBorderContour* neighbour = page.AddContourMm(square);
    page.state.SelectNumber(1);
    MtlPartingSurface& s = *page.state.Current();
    s.SetSelectionPosition(s.selection.start, 0, 0);
    s.SetSelectionPosition(s.selection.end, 0, 2);
    const auto heights = [mm](const MtlPartingBorderContour* c) {
        std::vector<int32_t> h;
        const MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next)
            h.push_back(p->data.height / (mm / 10));
        return h;
    };
    using Typed = PartingPlanesState::Typed;
    struct Case {
        Typed which;
        int32_t height;
        std::vector<int32_t> expected; // tenths of a millimetre
    } cases[] = {{Typed::Start, 5 * mm, {50, 0, 0, 0}},
                 {Typed::End, -2 * mm, {50, 0, -20, 0}},
                 {Typed::Range, 7 * mm, {70, 70, 70, 0}}};
    page.kinds.clear();
    for (const Case& c : cases) {
        EXPECT_TRUE(page.state.SetTypedHeight(c.which, c.height));
        EXPECT_EQ(heights(own), c.expected);
        EXPECT_EQ(heights(neighbour), c.expected) << "linked points follow";
    }
    EXPECT_EQ(page.kinds, (std::vector<int32_t>{1017, 1017, 1017}));
    EXPECT_TRUE(page.state.Heights().flat);
    s.joined = false;
    EXPECT_FALSE(page.state.SetTypedHeight(Typed::Range, 1));
    EXPECT_EQ(heights(own), (std::vector<int32_t>{70, 70, 70, 0}));
    EXPECT_EQ(page.kinds.size(), 3u);
}

// The range's ends stepped along their contour, and its shape: the steps record nothing,
// each shape change is one step of its kind.
TEST(PartingPlanesState, RangeStepsMoveItsEndsAndShapesAreStepsOfTheirKinds)
{
    Page page(1);
    page.AddContourMm({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    MtlPartingSurface& s = *page.state.Current();
    const auto place = [&s](int start, int end, bool whole) {
        s.SetSelectionPosition(s.selection.start, 0, uint32_t(start));
        s.SetSelectionPosition(s.selection.end, 0, uint32_t(end));
        s.selection.wholeContour = whole;
    };
    const auto index = [&s](const MtlPartingBorderPoint* p) {
        int i = 0;
        for (const MtlPartingBorderPoint* q = s.Border().head->head; q != p && i < 4; q = q->next)
            ++i;
        return i;
    };
    using RangeStep = PartingPlanesState::RangeStep;
    struct Case {
        const char* what;
        int start, end;
        bool whole;
        RangeStep step;
        int toStart, toEnd;
        bool toWhole;
    } cases[] = {
        {"a single point moves back whole", 1, 1, false, RangeStep::StartBack, 0, 0, false},
        {"a single point moves on whole", 1, 1, false, RangeStep::StartForward, 2, 2, false},
        {"the start back onto the end: the whole contour", 3, 2, false, RangeStep::StartBack, 2, 2, true},
        {"the start on onto the end: a single point", 1, 2, false, RangeStep::StartForward, 2, 2, false},
        {"the start back before the first point", 0, 2, false, RangeStep::StartBack, 3, 2, true},
        {"the end back", 1, 3, false, RangeStep::EndBack, 1, 2, false},
        {"the end on onto the start: the whole contour", 1, 0, false, RangeStep::EndForward, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        place(c.start, c.end, c.whole);
        EXPECT_TRUE(page.state.StepRange(c.step));
        EXPECT_EQ(index(s.selection.start.point), c.toStart);
        EXPECT_EQ(index(s.selection.end.point), c.toEnd);
        EXPECT_EQ(s.selection.wholeContour, c.toWhole);
    }
    EXPECT_TRUE(page.kinds.empty()) << "stepping the range is no undo step";

    using RangeShape = PartingPlanesState::RangeShape;
    place(1, 3, false);
    EXPECT_TRUE(page.state.ShapeRange(RangeShape::Reverse));
    EXPECT_EQ(index(s.selection.start.point), 3);
    EXPECT_EQ(index(s.selection.end.point), 1);
    EXPECT_TRUE(page.state.ShapeRange(RangeShape::WholeContour));
    EXPECT_EQ(s.selection.end.point, s.selection.start.point);
    EXPECT_TRUE(s.selection.wholeContour);
    EXPECT_TRUE(page.state.ShapeRange(RangeShape::Reverse)) << "the whole contour reversed is its start alone";
    EXPECT_TRUE(page.state.RangeIsSinglePoint());
    place(1, 3, false);
    EXPECT_TRUE(page.state.ShapeRange(RangeShape::SinglePoint));
    EXPECT_EQ(index(s.selection.end.point), 1);
    EXPECT_TRUE(page.state.RangeIsSinglePoint());
    EXPECT_EQ(page.kinds, (std::vector<int32_t>{1011, 1009, 1011, 1010}));

    s.joined = false;
    EXPECT_FALSE(page.state.StepRange(RangeStep::StartForward)) << "an unjoined surface has no line to step along";
    s.selection.start = {};
    EXPECT_FALSE(page.state.ShapeRange(RangeShape::Reverse));
    EXPECT_EQ(page.kinds.size(), 4u);
}

// Laying every surface flat: the plane at its lower side's lowest height, the side's
// triangles onto it, one step; nothing to lay flat records nothing.
TEST(PartingPlanesState, FlattenAllLaysEverySideOntoItsDefaultPlane)
{
    Page page(0);
    EXPECT_FALSE(page.state.FlattenAll()) << "no surfaces";
    MtlPartingSurface& s = page.field.RootPartingSurfaces().Append();
    M2dField& lower = page.field.EnsureChild(FIELD_KIND_LOWER);
    s.lowerSide = lower.SingleSurfaces().AddSide();
    M2dFieldTriangle t;
    t.corners[0] = lower.FindOrAddPoint(0, 0, 0, 0);
    t.corners[1] = lower.FindOrAddPoint(0, 10, 0, 0);
    t.corners[2] = lower.FindOrAddPoint(10, 0, 0, 0);
    M2dFieldZData heights;
    heights.z[0] = 300, heights.z[1] = 100, heights.z[2] = 200;
    t.zdata.Insert(heights);
    s.lowerSide->Triangles().push_back(t);
    EXPECT_TRUE(page.state.FlattenAll());
    EXPECT_EQ(s.plane[2], 1);
    EXPECT_EQ(s.plane[3], 100);
    const M2dFieldZData& laid = s.lowerSide->Triangles().front().zdata[0];
    EXPECT_EQ(std::vector<int32_t>(laid.z, laid.z + 3), (std::vector<int32_t>{100, 100, 100}));
    EXPECT_EQ(page.kinds, std::vector<int32_t>{1016});
    page.state.Detach();
    EXPECT_FALSE(page.state.FlattenAll());
    EXPECT_EQ(page.kinds.size(), 1u);
}

// The frame's plane helpers reach the page that exists: a picked surface becomes current
// once (the picking mode recorded the step), the count and the pick scope come from it.
// A split of the current surface along its range is one step of its kind, a refused chord
// none; joining the two pieces again at the chord is one step too and forgets the
// near-line records of the piece that went.
TEST(PartingPlanesState, SplitAndJoinAreOneStepEachAndRefusalsRecordNothing)
{
    Page page(1);
    page.field.SetAutoFill(false);
    MtlPartingSurfaceList& list = page.field.RootPartingSurfaces();
    MtlPartingSurface& surface = *page.state.Current();
    // A 100 by 100 rectangle with points halfway along its bottom and top.
    const int corners[6][2] = {{0, 0}, {0, 100}, {50, 100}, {100, 100}, {100, 0}, {50, 0}};
    for (uint32_t i = 0; i < 6; ++i)
        surface.Border().AppendPoint(
            MtlPartingBorder::NewPoint(list.PointElements().FindOrAdd(i, i), corners[i][0], corners[i][1]));
    MtlPartingBorderContour* c = surface.Border().head;
    const auto point = [c](int i) {
        MtlPartingBorderPoint* p = c->head;
        while (i--)
            p = p->next;
        return p;
    };
    surface.selection.start = {&surface, c, point(0)};
    surface.selection.end = {&surface, c, point(1)};
    EXPECT_EQ(page.state.SplitAtRange(), 2);
    EXPECT_TRUE(page.kinds.empty());
    EXPECT_EQ(page.state.Count(), 1);

    MtlPartingBorderPoint* start = point(5);
    surface.selection.start = {&surface, c, start};
    surface.selection.end = {&surface, c, point(2)};
    EXPECT_FALSE(page.state.RangeBridges());
    MtlNearLineTable nearLine;
    EXPECT_EQ(page.state.SplitAtRange(&nearLine), 0);
    EXPECT_EQ(page.kinds, std::vector<int32_t>{PartingPlanesState::kSplitKind});
    EXPECT_EQ(page.state.Count(), 2);
    EXPECT_EQ(page.state.CurrentNumber(), 1);
    EXPECT_TRUE(page.state.RangeIsSinglePoint());
    EXPECT_EQ(surface.selection.start.point, start);
    EXPECT_EQ(nearLine.size(), 2u);

    EXPECT_TRUE(page.state.JoinAtRangeStart(&nearLine));
    EXPECT_EQ(page.kinds, (std::vector<int32_t>{PartingPlanesState::kSplitKind, PartingPlanesState::kJoinKind}));
    EXPECT_EQ(page.state.Count(), 1);
    EXPECT_EQ(c->pointCount, 6u);
    EXPECT_DOUBLE_EQ(c->GetArea(), 10000.0);
    EXPECT_EQ(nearLine.size(), 1u);
    EXPECT_EQ(nearLine.count(&surface), 1u);
    // Nothing meets it now: no step.
    EXPECT_FALSE(page.state.JoinAtRangeStart(&nearLine));
    EXPECT_EQ(page.kinds.size(), 2u);
}

TEST(PartingPlanesHooks, TheFramesHooksWorkOnThePageThatExists)
{
    struct Field : ToolingPages::IToolingField {
        void SetMinimumGap(int32_t) override {}
    } kept;
    ToolingPages::InstallHooks({&kept, nullptr, nullptr, nullptr});
    ToolingDesign::InstallPartingPlanesHooks();
    const ToolingPages::Hooks& hooks = ToolingPages::GetHooks();
    ASSERT_TRUE(hooks.planes && hooks.page);
    EXPECT_EQ(hooks.field, &kept);
    EXPECT_FALSE(hooks.planes->SelectPlane(1)) << "no page yet";
    EXPECT_EQ(hooks.planes->GetCount(), 0);
    {
        ToolingDesign::CToolPageMouldPartingPlanes page;
        M2dField field;
        for (int i = 0; i < 3; ++i)
            field.RootPartingSurfaces().Append();
        std::vector<int32_t> kinds;
        page.State().snapshot = [&](int32_t kind) { kinds.push_back(kind); };
        page.AttachField(&field);
        EXPECT_EQ(hooks.planes->GetCount(), 3);
        struct Case {
            int32_t plane;
            bool changed;
            int32_t current;
        } cases[] = {{2, true, 2}, {2, false, 2}, {9, false, 2}, {0, false, 2}, {3, true, 3}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.plane);
            EXPECT_EQ(hooks.planes->SelectPlane(c.plane), c.changed);
            EXPECT_EQ(hooks.planes->GetCurrentNumber(), c.current);
        }
        EXPECT_TRUE(kinds.empty()) << "the picking mode records the step, not the page";
        page.State().SetBorderDisplay(1);
        EXPECT_EQ(hooks.page->GetSplitSwitch(), 1);
        page.State().SetBorderDisplay(2);
        EXPECT_EQ(hooks.page->GetSplitSwitch(), 2);
        // A picked point goes into the current surface's line with its height; far from every
        // line nothing is found.
        MtlPartingSurface* current = page.State().Current();
        MtlPartingBorder& border = current->Border();
        border.AppendNewContour();
        for (auto [x, y] : {std::pair{0, 0}, {0, 100000}, {100000, 100000}})
            border.AppendPoint(MtlPartingBorder::NewPoint(field.RootPartingSurfaces().PointElements().Free(), x, y));
        struct Split {
            double at[3];
            bool list, found;
            uint32_t points;
        } splits[] = {{{5, 50000, 70}, false, true, 4}, {{60000, 99996, -20}, true, true, 5}, {{80000, 20000, 0}, false, false, 5}};
        for (const Split& c : splits) {
            SCOPED_TRACE(c.at[1]);
            ToolingPages::PlanePiece piece;
            const bool found = c.list ? hooks.planes->SplitList(c.at, 10, piece) : hooks.planes->SplitSurface(c.at, 10, false, piece);
            EXPECT_EQ(found, c.found);
            EXPECT_EQ(border.head->pointCount, c.points);
            if (found) {
                EXPECT_EQ(piece.first, 3);
                EXPECT_EQ(piece.second, int32_t(c.at[2]));
            }
        }
        EXPECT_FALSE(hooks.planes->MergeWithNeighbour()) << "the new point has no twin";
        page.DetachField();
    }
    EXPECT_EQ(hooks.planes->GetCount(), 0);
    ToolingPages::InstallHooks({});
}

// The direction picks of the projections: each is one step of the pick kind; the pick for
// the projection with cuts cuts the rectangle along the ray from the range's end.
TEST(PartingPlanesState, APickedProjectionIsOneStepAndTheCutFromTheRangesEndSplitsAlongTheRay)
{
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    Page page(1);
    page.field.SetAutoFill(false);
    MtlPartingSurface& surface = *page.state.Current();
    // 100 by 40 mm, clockwise, with a point halfway along its top.
    MtlPartingBorderContour* c = page.AddContourMm({{0, 0}, {0, 40}, {50, 40}, {100, 40}, {100, 0}});
    MtlPartingBorderPoint* top = c->head->next->next;
    top->data.height = 7 * mm;
    surface.selection.start = surface.selection.end = {&surface, c, top};
    page.state.pendingPick = 1;
    EXPECT_EQ(page.state.FinishPick(0, -1), 0);
    EXPECT_EQ(page.kinds, std::vector<int32_t>{PartingPlanesState::kPickKind});
    EXPECT_EQ(page.state.pendingPick, 0);
    ASSERT_EQ(c->pointCount, 6u);
    EXPECT_EQ(c->head->previous->x, 50 * mm); // the image on the bottom
    EXPECT_EQ(c->head->previous->data.height, 7 * mm);

    page.state.pendingPick = 4;
    MtlNearLineTable nearLine;
    EXPECT_EQ(page.state.FinishPick(0, -1, &nearLine), 0);
    EXPECT_EQ(page.kinds, (std::vector<int32_t>{PartingPlanesState::kPickKind, PartingPlanesState::kPickKind}));
    EXPECT_EQ(page.state.Count(), 2);
    EXPECT_EQ(page.state.CurrentNumber(), 1);
    EXPECT_EQ(c->pointCount, 4u);
}

// The offset cut from the range's contour is one step of the split kind and adds the rest
// as a surface; a distance that is not positive records nothing.
TEST(PartingPlanesState, TheOffsetCutIsOneStepAndARefusalRecordsNothing)
{
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    Page page(1);
    page.field.SetAutoFill(false);
    MtlPartingSurface& surface = *page.state.Current();
    MtlPartingBorderContour* c = page.AddContourMm({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    surface.selection.start = surface.selection.end = {&surface, c, c->head};
    EXPECT_EQ(page.state.OffsetCutCurrent(0, false, 0, 0.2, false), 8);
    EXPECT_TRUE(page.kinds.empty());
    EXPECT_EQ(page.state.OffsetCutCurrent(10 * mm, false, 0, 0.2, false), 0);
    EXPECT_EQ(page.kinds, std::vector<int32_t>{PartingPlanesState::kSplitKind});
    EXPECT_EQ(page.state.Count(), 2);
    EXPECT_EQ(page.state.CurrentNumber(), 1);
    EXPECT_EQ(surface.Border().contourCount, 2u);
}

// A freeform grid with too many points is refused before anything changes, on the current
// surface or on any surface of the numbered range; a sound one fills and is one step.
TEST(PartingPlanesState, AFreeformGridTooFineChangesNothing)
{
    using Result = PartingPlanesState::FillResult;
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    for (const bool range : {false, true}) {
        SCOPED_TRACE(range ? "range" : "current");
        Page page(2);
        page.AddContourMm({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
        page.state.SelectNumber(2);
        page.AddContourMm({{0, 0}, {0, 10}, {10000, 10}, {10000, 0}});
        page.state.SelectNumber(range ? 1 : 2);
        page.state.rangeFrom = 1;
        page.state.rangeTo = 2;
        page.kinds.clear();
        MtlBubbleParameters fine = MtlBubbleParameters::Defaults();
        fine.gridStepX = fine.gridStepY = mm / 100;
        const MtlBubbleParameters before = page.state.Current()->bubble;
        EXPECT_EQ(page.state.SetFreeform(fine, range), Result::GridTooFine);
        EXPECT_TRUE(page.kinds.empty());
        for (MtlPartingSurface& s : page.field.RootPartingSurfaces().Surfaces()) {
            EXPECT_EQ(s.bubble, before) << s.number;
            EXPECT_NE(s.fillType, 7) << s.number;
        }
        fine.gridStepX = fine.gridStepY = 10 * mm;
        EXPECT_EQ(page.state.SetFreeform(fine, range), Result::Filled);
        EXPECT_EQ(page.kinds, std::vector<int32_t>{1016});
        EXPECT_EQ(page.state.Current()->fillType, 7);
    }
}
