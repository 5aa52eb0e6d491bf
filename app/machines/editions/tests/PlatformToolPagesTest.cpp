// The auto-nesting page's gaps and its placement as one undo step, and the boolean page's
// operands (exclusive lists, red and green looks given back) and its run into a new part, the
// colour page painting and unpainting marked triangles, the polyline cut with its choices, the
// teeth cut's lengths from the slider and their run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../../tools/creation/tests/CreationTestSupport.h"
#include "../../../model/scene/tests/SceneTestSupport.h"
#include "common/MInternalUnits.h"
#include "common/progress/MProgress.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "machines/editions/pages/tools/BooleanPage.h"
#include "machines/editions/pages/tools/ColourPage.h"
#include "machines/editions/pages/platform/NestingPage.h"
#include "machines/editions/pages/platform/PlacementPages.h"
#include "machines/editions/pages/tools/PolylineCutPage.h"
#include "machines/editions/pages/tools/TeethCutPage.h"
#include "tools/creation/cut/CutRun.h"
#include "model/operations/assemblies/CompositeTranslation.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/StlMarking.h"
#include "tools/modification/marking/PaintPartDialog.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "platform/win/window/Prompter.h"

using namespace Corvan::Editions;
using CorvanCore::Part;

namespace {

// That makes 10000 internal units to the millimetre, the same scale the cut tests below pass as
// 10000.0.
constexpr int32_t kSide = 100000; // 10 mm

class PlatformToolPages : public creationtest::DialogTest {
protected:
    PlatformToolPages() { CorvanCore::InstallCompositeTranslation(); }

    // Puts a cube of side kSide into the active data set. The offset goes into the part's
    // transformation and not into the mesh, so positions have to be read through Box.
    Part* Add(const wchar_t* name, int32_t x, int32_t y = 0)
    {
        auto* part = new Part(creationtest::Cube(kSide));
        db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
        part->SetName(name);
        MMTransformMatrix m;
        m.SetTranslation(MMPoint3d<double>(x, y, 0));
        part->SetTransformation(m);
        return part;
    }
    std::vector<Part*> Parts() const { return creationtest::PartsOf(db.GetActiveDataSet()); }
    // Bounds come in pairs, low then high: 0 and 1 for x, 2 and 3 for y. The gap and undo checks
    // rely on this order.
    static CorvanCore::IntegerBox Box(Part* part)
    {
        CorvanCore::IntegerBox box;
        part->GetBoundingBox(box, true, MMTransformMatrix());
        return box;
    }
    static MColor Colour(Part* part) { return CorvanCore::GetOrCreatePartMaterial(*part)->GetColor(); }
};

} // namespace

TEST(NestingPage, GapsOutsideTheRangeAreRefusedInOrderAndTheBoundsAccepted)
{
    struct Case {
        double parts, border;
        unsigned refusal;
    };
    // The parts gap is judged before the border gap: rows three and four have a bad border too,
    // yet report the parts gap. Both 0 and kMaxNestingGap are still allowed, and a refusal of 0
    // means the gaps are accepted.
    const Case cases[] = {
        {0.0, 0.0, 0},
        {kMaxNestingGap, kMaxNestingGap, 0},
        {-0.001, -1.0, kPartsGapTooSmall},
        {kMaxNestingGap + 0.001, -1.0, kPartsGapTooLarge},
        {5.0, -0.001, kBorderGapTooSmall},
        {5.0, kMaxNestingGap + 1.0, kBorderGapTooLarge},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NestingGapsRefusal(c.parts, c.border), c.refusal) << c.parts << " " << c.border;
    // The message is the given words followed by the limit that was broken, the upper one here and
    // the lower one in the next check.
    EXPECT_EQ(NestingGapsMessage(kBorderGapTooLarge, L"at most"), L"at most 100000");
    EXPECT_EQ(NestingGapsMessage(kPartsGapTooSmall, L"at least"), L"at least 0");
}

TEST_F(PlatformToolPages, NestingSeparatesOverlappingPartsByTheGapAsOneStepThatUndoes)
{
    Part* a = Add(L"a", 0);
    // Half a side for b, and a third by a quarter for c, make each pair overlap at the start, so
    // nesting has to move parts to pass.
    Part* b = Add(L"b", kSide / 2);
    Part* c = Add(L"c", kSide / 3, kSide / 4);
    b->SetSelected(true);
    // Taken before the run, as the undo check at the end compares against these exact numbers.
    const CorvanCore::IntegerBox before[3] = {Box(a), Box(b), Box(c)};
    const double unitsPerMm = double(StdBase::MInternalUnits::Get());

    // The gaps are given in millimetres, 3 between parts and 5 at the border, with the factor that
    // turns them into internal units.
    ASSERT_EQ(NestActivePlatform(3.0, 5.0, unitsPerMm), ::NestingOutcome::Placed);
    ASSERT_FALSE(operations.GetUndoList().empty());
    const CorvanCore::IntegerBox after[3] = {Box(a), Box(b), Box(c)};
    const int64_t gap = int64_t(3 * unitsPerMm);
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            // Two boxes keep the gap when it fits between them along x or along y; one axis is
            // enough. Both orders are tried, since nesting may put either part first.
            const bool apartX = after[i][1] + gap <= after[j][0] || after[j][1] + gap <= after[i][0];
            const bool apartY = after[i][3] + gap <= after[j][2] || after[j][3] + gap <= after[i][2];
            EXPECT_TRUE(apartX || apartY) << i << " and " << j << " keep the gap";
        }
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected()) << "the selection stays as it was";

    EXPECT_TRUE(operations.Undo());
    EXPECT_TRUE(operations.GetUndoList().empty()) << "every move is in the one step";
    const CorvanCore::IntegerBox undone[3] = {Box(a), Box(b), Box(c)};
    // The six bounds must match exactly, with no tolerance: undo has to restore the old positions
    // and not merely come close.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(undone[i][k], before[i][k]) << i;
}

TEST_F(PlatformToolPages, AnEmptyPlatformNestsNothing)
{
    EXPECT_EQ(NestActivePlatform(3.0, 5.0, 1000.0), ::NestingOutcome::NotPlaced);
    EXPECT_TRUE(operations.GetUndoList().empty());
}

// Cancel pressed while the search runs (the progress's first report): nothing moves, no step
// is left and no larger platform is offered, whether the parts would have fitted or not.
TEST_F(PlatformToolPages, ACancelledNestingMovesNothingAndAsksNothing)
{
    // Stands in for the user pressing Cancel: it raises the abort flag at each report, so the flag
    // is already set after the first one. The count lets the test check that progress was reported
    // at all.
    struct CancelAtFirstReport : IProgressSink {
        void OnProgressChanged() override
        {
            ++reports;
            MProgress::SetAbortFlag(true);
        }
        int reports = 0;
    };
    // 5000 mm in internal units, the side of the cube that is added for the pass where the parts
    // do not fit.
    const int32_t tooLarge = 5000 * int32_t(StdBase::MInternalUnits::Get()); // 5 m
    std::vector<Part*> parts{Add(L"a", 0), Add(L"b", kSide / 2)};
    // The order matters: the huge part added in the second pass stays on the platform, so the
    // fitting case has to come first.
    for (const bool fits : {true, false}) {
        if (!fits) {
            auto* huge = new Part(creationtest::Cube(tooLarge));
            db.MoveItemToDataSet(db.GetActiveDataSet(), huge, false);
            parts.push_back(huge);
        }
        std::vector<CorvanCore::IntegerBox> before;
        for (Part* part : parts)
            before.push_back(Box(part));
        // Emptied for each pass, so a question found in the log afterwards can only come from this
        // nesting.
        hvn::win::Prompter::ClearLog();
        CancelAtFirstReport sink;
        MProgressManager::SetSink(&sink);
        const ::NestingOutcome outcome = NestActivePlatform(3.0, 5.0, double(StdBase::MInternalUnits::Get()));
        // The sink is local to this pass and must be unhooked before it goes out of scope, or
        // later progress would call a dead object. The abort flag outlives the run too and would
        // cancel the next pass if it stayed set.
        MProgressManager::SetSink(nullptr);
        MProgress::ResetAbortFlag();

        EXPECT_EQ(outcome, ::NestingOutcome::Cancelled) << fits;
        // Without a report the flag would not have been raised by this sink, so the cancelled
        // result would prove nothing.
        EXPECT_GT(sink.reports, 0);
        EXPECT_TRUE(operations.GetUndoList().empty()) << fits;
        EXPECT_TRUE(hvn::win::Prompter::Log().empty()) << "no question after a cancel";
        for (size_t i = 0; i < parts.size(); ++i)
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(Box(parts[i])[k], before[i][k]) << fits << " part " << i;
    }
}

TEST_F(PlatformToolPages, BooleanOperandsLeaveTheOtherListAndGetTheirLooksBack)
{
    Part* a = Add(L"a", 0);
    Add(L"b", kSide / 2);
    Part* hidden = Add(L"h", 0);
    hidden->SetVisible(false);
    a->SetSelected(true);
    // Read before any part becomes an operand, because choosing one recolours it.
    const MColor own = Colour(a);

    BooleanOperands operands;
    BooleanOperands::Lists lists = operands.FillLists();
    EXPECT_EQ(lists.first, (std::vector<std::wstring>{L"a", L"b"})) << "hidden parts are not offered";
    EXPECT_FALSE(a->IsSelected()) << "a selected part that is no operand is deselected";

    // Choosing an operand selects the part and paints it red, which the next three checks confirm.
    operands.Choose(0, L"a");
    EXPECT_TRUE(a->IsSelected());
    EXPECT_EQ(Colour(a).red, 1.0f);
    EXPECT_EQ(Colour(a).green, 0.0f);
    lists = operands.FillLists();
    EXPECT_EQ(lists.first, (std::vector<std::wstring>{L"a", L"b"}));
    // Refilling keeps the choice: index 0 is still "a" in the first list.
    EXPECT_EQ(lists.firstChoice, 0);
    EXPECT_EQ(lists.second, (std::vector<std::wstring>{L"b"})) << "the first operand is missing from the second list";

    // Dropping the choice must take back everything Choose did: the operand, the selection and the
    // red look.
    operands.Choose(0, L"");
    EXPECT_EQ(operands.Operand(0), nullptr);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(Colour(a).red, own.red);
    EXPECT_EQ(Colour(a).green, own.green);
}

TEST_F(PlatformToolPages, BooleanOfTwoOverlappingCubesMakesAClosedPartAsOneStepThatUndoes)
{
    Part* a = Add(L"a", 0);
    Part* b = Add(L"b", kSide / 2);
    // Already has the name the result would take, which forces the numbered "bool_1" further down.
    // At three sides away it does not touch the other two cubes.
    Part* c = Add(L"bool", 3 * kSide);
    const MColor own = Colour(b);
    BooleanOperands operands;
    operands.FillLists();
    operands.Choose(0, L"a");
    // Run needs exactly two selected parts. The count covers the platform's selection and not just
    // the operands, so selecting c by hand below blocks the run as well.
    EXPECT_FALSE(operands.Run(0)) << "one selected part does nothing";
    operands.Choose(1, L"b");
    c->SetSelected(true);
    EXPECT_FALSE(operands.Run(0)) << "three selected parts do nothing";
    c->SetSelected(false);
    EXPECT_TRUE(operations.GetUndoList().empty());

    ASSERT_TRUE(operands.Run(0));
    std::vector<Part*> parts = Parts();
    // The operands stay on the platform: three parts plus the result make four, and the undo takes
    // it back to three.
    ASSERT_EQ(parts.size(), 4u);
    // The new part is the last one in the data set.
    Part* result = parts.back();
    EXPECT_EQ(result->GetName(), L"bool_1") << "the result's name is free";
    EXPECT_EQ(creationtest::OpenEdges(*result->GetStl()), 0);
    const double cube = double(kSide) * kSide * kSide;
    // The cubes share half their volume, so joining them gives 1 + 1 - 0.5 = 1.5 cubes. Operation
    // 0 is therefore the union.
    EXPECT_NEAR(creationtest::Volume(*result->GetStl()), 1.5 * cube, 1e-6 * cube);
    EXPECT_EQ(Colour(b).green, own.green) << "the operands look as before";
    EXPECT_EQ(Colour(b).red, own.red);
    EXPECT_EQ(operands.Operand(0), nullptr);

    EXPECT_TRUE(operations.Undo());
    EXPECT_EQ(Parts().size(), 3u);
    (void)a;
}

TEST_F(PlatformToolPages, TheColourPagePaintsAndUnpaintsTheMarkedTrianglesOneStepEach)
{
    Part* a = Add(L"a", 0);
    Add(L"b", 2 * kSide);
    EXPECT_EQ(ColourMarkedTrianglesOfPlatform(false), kNothingMarkedToColour) << "nothing marked, nothing to paint";
    MStlBase& mesh = *a->GetStl();
    const std::vector<MStlTriangle*> triangles = scenetest::Triangles(mesh);
    a->GetMarking()->Mark(triangles[1]);
    // The paint colour is state shared through the dialog class, so the page function needs no
    // colour argument and reads what is set here.
    CDlgPaintPart::PaintColour() = 0x00336699u;

    {
        // A step the program's checks refuse (the user said no to one of their questions)
        // is told as such, and changes nothing.
        struct Refusing : CorvanCore::IContractValidator {
            bool Validate(const std::vector<CorvanCore::IDataItem*>&) override { return false; }
            std::wstring GetValidatorId() const override { return L"refusing"; }
            bool IsActiveByDefault() const override { return true; }
        };
        CorvanCore::ContractValidatorRegistry refusing;
        refusing.Register(std::make_shared<Refusing>(), CorvanCore::ContractUnkinded);
        // The current registry is kept and put back after the call. The replacement is a local
        // object, and leaving it installed would refuse the later steps and then leave a dangling
        // pointer.
        CorvanCore::ContractValidatorRegistry* own = CorvanCore::GetApplicationContractValidators();
        CorvanCore::SetApplicationContractValidators(&refusing);
        // A refused step has its own code, different from the one for nothing marked, so the two
        // cases can be told apart.
        EXPECT_EQ(ColourMarkedTrianglesOfPlatform(false), kMarkedTrianglesNotColoured);
        CorvanCore::SetApplicationContractValidators(own);
        EXPECT_EQ(GetTriangleColor(mesh, triangles[1]), STL_NO_COLOR);
        EXPECT_TRUE(operations.GetUndoList().empty());
    }

    // The triangle is not marked again here: the refused step left the mark in place, and a result
    // of 0 means success.
    ASSERT_EQ(ColourMarkedTrianglesOfPlatform(false), 0u);
    EXPECT_EQ(GetTriangleColor(mesh, triangles[1]), 0x00336699u);
    EXPECT_EQ(GetTriangleColor(mesh, triangles[0]), STL_NO_COLOR);
    // The erasing flag follows the argument of the last call: false after painting, true after
    // unpainting below.
    EXPECT_FALSE(CDlgPaintPart::Erasing());

    a->GetMarking()->Mark(triangles[1]);
    ASSERT_EQ(ColourMarkedTrianglesOfPlatform(true), 0u);
    EXPECT_EQ(GetTriangleColor(mesh, triangles[1]), STL_NO_COLOR);
    EXPECT_TRUE(CDlgPaintPart::Erasing());

    ASSERT_TRUE(operations.Undo());
    // The triangles are fetched again after the undo, because it may replace the mesh's contents
    // and the pointers taken earlier would no longer be good.
    EXPECT_EQ(GetTriangleColor(mesh, scenetest::Triangles(mesh)[1]), 0x00336699u) << "undo gives the colour back";
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(GetTriangleColor(mesh, scenetest::Triangles(mesh)[1]), STL_NO_COLOR);
    // The flag is static and would carry over into later tests if it stayed true.
    CDlgPaintPart::Erasing() = false;
}

TEST_F(PlatformToolPages, TheColourPageStartsFromThePaintColourRemembered)
{
    // The preference has to be stored before the page is built, since the constructor reads it.
    // The odd colour set next shows that the constructor really overwrites it.
    SetPreferenceValue<MColor>(CDlgPaintPart::kChapter, CDlgPaintPart::kKey, MColor(0.0f, 0.5f, 1.0f, 1.0f));
    CDlgPaintPart::PaintColour() = RGB(9, 9, 9);
    CDlgSubPageColorPart page(5498, main);
    // Half gives 0.5 x 255 + 0.5 = 128 and full gives 255.5, cut to 255.
    EXPECT_EQ(CDlgPaintPart::PaintColour(), RGB(0, 128, 255)) << "each channel as c x 255 + 0.5";
}

TEST_F(PlatformToolPages, ThePolylineCutTakesThePagesChoicesAndCutsAsOneStepThatUndoes)
{
    Part* cube = Add(L"cube", 0);
    cube->SetSelected(true);
    MCutData data;
    // Lengths are multiplied by the units factor: a radius of 0.5 becomes 0.5 x 10000 = 5000.
    ApplyPolylineCutChoices(data, {true, 0.5, true, -2.0}, 10000.0);
    EXPECT_EQ(data.mode, MCutData::MODE_POLYLINE);
    EXPECT_TRUE(data.polylineRoundingOn);
    EXPECT_EQ(data.polylineRoundingRadius, 5000);
    EXPECT_TRUE(data.polylineClearanceOn);
    EXPECT_EQ(data.polylineClearance, 0) << "a negative clearance counts as none";

    // Applied again with default choices, so the rounding and clearance tested above do not shape
    // the cut that follows.
    ApplyPolylineCutChoices(data, {}, 10000.0);
    // A square from 25000 to 75000, well inside the cube's 100000 side, so the outline does not
    // touch the cube's edges.
    for (const auto& p : {std::pair{25000, 25000}, {25000, 75000}, {75000, 75000}, {75000, 25000}})
        data.AddModelPoint(p.first, p.second);
    data.ClosePolyline();
    ASSERT_TRUE(CutTool::RunCut(data));
    // One part is the punched-out core and the other the cube with the hole; both must be closed
    // meshes.
    ASSERT_EQ(Parts().size(), 2u) << "the square is punched out";
    for (Part* part : Parts())
        EXPECT_EQ(creationtest::OpenEdges(*part->GetStl()), 0);
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(Parts().size(), 1u);
    EXPECT_NEAR(creationtest::Volume(*cube->GetStl()), double(kSide) * kSide * kSide, 1.0);
}

TEST(TeethCutPage, TheSliderAndShapeGiveTheSevenLengths)
{
    struct Case {
        int type, position;
        bool rounded;
        TeethLengths lengths;
    };
    // The fifth length is the clearance, passed through as given. Rounding in row two sets the
    // first length to 2 and takes the same 2 off the sixth, 10 - 2 = 8.
    const Case cases[] = {
        {0, 100, false, {0, 0, 10, 8, 1.5f, 10, 2}},
        {0, 100, true, {2, 0, 10, 8, 1.5f, 8, 2}},
        {1, 200, false, {300, 0, 600, 100, 1.5f, 300, 20}},
        {2, 100, false, {25, 0, 40, 10, 1.5f, 15, 2}},
    };
    for (const Case& c : cases) {
        const TeethLengths got = TeethPageLengths(c.type, c.position, c.rounded, 1.5f);
        for (int k = 0; k < 7; ++k)
            EXPECT_NEAR(got[k], c.lengths[k], 1e-4) << c.type << " " << c.position << " length " << k + 1;
    }
    // At position 1 the lengths are scaled by 1.1 - 10^(-0.01), about 0.1228, so the interval of
    // 10 shrinks to about 1.23. The same curve gives 1.1 - 0.1 = 1 at position 100, where row one
    // shows the full 10.
    const float low = 1.1f - std::pow(10.0f, -0.01f);
    EXPECT_NEAR(TeethPageLengths(0, 1, false, 0)[2], 10 * low, 1e-5) << "about 0.123 at the slider's low end";
    EXPECT_NEAR(TeethPageLengths(0, -5, false, 0)[2], 10 * low, 1e-5) << "positions below the range count as 1";
}

// Parts loaded, replaced, cut or deselected under a drawn cut polyline make it stale; other
// notices leave it.
TEST(CutPages, TheNoticesThatMakeADrawnPolylineStale)
{
    namespace N = CorvanCore::Notifications;
    // These older notices are told apart by their number: 1, 2 and 33 make the polyline stale, 9
    // and 20 do not.
    N::Old::Notification loaded(nullptr, 1), two(nullptr, 2), replaced(nullptr, 33), moved(nullptr, 9),
        marked(nullptr, 20);
    // The flags of a finished step can be combined. The selection flag alone decides here: with it
    // the polyline is stale even though items were added, without it added parts do not matter.
    N::OperationCompleted selection(N::SelectionChanged | N::ItemAdded), added(N::ItemAdded | N::PartAdded);
    // A bare selection notice is not enough; a changed selection counts when a completed step
    // reports it.
    N::ChangeNotificationT<CorvanCore::ISelectable> selectionAlone(nullptr);
    const struct {
        INotification* notice;
        bool stale;
    } cases[] = {{&loaded, true}, {&two, true}, {&replaced, true}, {&selection, true}, {&moved, false},
        {&marked, false}, {&added, false}, {&selectionAlone, false}};
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(MakesCutPolylineStale(cases[i].notice), cases[i].stale) << i;
}

// The part lists follow new and deleted parts and the selection; those of the add-part,
// rescale and rotate pages also every document notice and parts shown or hidden, the
// duplicate page's not; a step's summary counts by what changed in it. A data set made
// current or changed alone touches none.
TEST(PagePartLists, TheNoticesThatRefillThem)
{
    namespace N = CorvanCore::Notifications;
    N::Old::Notification document(nullptr, 9);
    N::NewObjectNotificationT<CorvanCore::IDataItem> added(nullptr);
    N::ObjectDeletedNotificationT<CorvanCore::IDataItem> deleted(nullptr);
    N::ChangeNotificationT<CorvanCore::ISelectable> selected(nullptr);
    N::ChangeNotificationT<CorvanCore::IVisible> shown(nullptr);
    N::DataSetActivated activated;
    N::ChangeNotificationT<CorvanCore::DataSet> changed(nullptr);
    N::OperationCompleted copied(N::ItemAdded | N::PartAdded), hidden(N::VisibilityChanged),
        rearranged(N::DataSetChanged);
    const struct {
        INotification* notice;
        bool everything, selectionAndObjects;
    } cases[] = {{&document, true, false}, {&added, true, true}, {&deleted, true, true}, {&selected, true, true},
        {&shown, true, false}, {&activated, false, false}, {&changed, false, false}, {&copied, true, true},
        {&hidden, true, false}, {&rearranged, false, false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // True stands for the pages that follow every document notice and visibility, false for
        // the duplicate page, which follows just the selection and new or deleted objects.
        EXPECT_EQ(ChangesPartList(cases[i].notice, true), cases[i].everything) << i;
        EXPECT_EQ(ChangesPartList(cases[i].notice, false), cases[i].selectionAndObjects) << i;
    }
}

TEST_F(PlatformToolPages, TeethCutTheCubeAlongTheLineAsOneStepThatUndoes)
{
    Part* cube = Add(L"cube", 0);
    cube->SetSelected(true);
    MCutData data;
    // Type 1 at position 100 has an interval of 60, stored as 60 x 10000 = 600000.
    ApplyTeethLengths(data, TeethPageLengths(1, 100, false, 0.5f), false, true, 10000.0);
    EXPECT_EQ(data.mode, MCutData::MODE_STRAIGHT);
    EXPECT_EQ(data.toothLengths[2], 600000) << "the interval, 60 mm";
    // The clearance is the fifth of the seven page lengths but is stored apart in teethClearance,
    // so the base moves up to index 4 of toothLengths.
    EXPECT_EQ(data.toothLengths[4], 300000) << "the base, 30 mm";
    EXPECT_EQ(data.teethClearance, 5000);

    // The 60 mm interval is far wider than the 10 mm cube. Position 1 shrinks it to about 60 x
    // 0.1228 = 7.4 mm, so the teeth suit the cube.
    ApplyTeethLengths(data, TeethPageLengths(1, 1, false, 0.0f), false, false, 10000.0);
    // The line runs from x = -10000 to 110000 at y = 40000, past the cube on both sides, so it
    // cuts right through and leaves two parts.
    data.SetStraightPoint(-10000, 40000);
    data.constrainedPixel = MCutData::Point(110000, 40000);
    data.SetStraightPoint(110000, 40000);
    ASSERT_TRUE(CutTool::RunCut(data));
    ASSERT_EQ(Parts().size(), 2u);
    for (Part* part : Parts())
        EXPECT_EQ(creationtest::OpenEdges(*part->GetStl()), 0);
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(Parts().size(), 1u);
}
