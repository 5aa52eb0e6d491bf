// The angle and information modes over the square of the mouse tests' scene seen from above
// (one unit per pixel, the picker real): the click order of each angle kind, the corner of
// three points, an axis of the active system as the second leg, the one undo step of a
// commit, and the record the information mode shows.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../../../../ui/mouse/tests/ToolingTestSupport.h"
#include "measure/drawing/MeasurementAngle.h"
#include "measure/ui/AngleMode.h"
#include "measure/ui/InfoMode.h"
#include "measure/drawing/MeasurementRadius.h"
#include "measure/ui/RadiusMode.h"
#include "measure/items/AnnotationTextItem.h"
#include "measure/ui/AnnotationTextDialog.h"
#include "measure/Measurements.h"
#include "measure/ui/TextMode.h"
#include "measure/features/CoordinateSystem.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/items/MeasureInfo.h"
#include "model/scene/parts/Part.h"

using Measure::MeasurementKind;
using Measure::MMouseMeasureAngle;
using Measure::RPMeasurement;

namespace {

// Puts the angle mode in charge of a scene with one square. Tests configure the kinds of the two
// legs, send moves and clicks in window pixels, and then check the mode's state, the measurements
// in the view and the recorded undo kinds.
class AngleMode : public toolingtest::Scene {
protected:
    AngleMode()
    {
        // The mode is registered before it is activated by its index. The destructor takes the
        // registration back, so it does not carry over into other fixtures.
        Measure::RegisterAngleMode(true);
        part = view.AddPart(50, 0, 0, 0);
        mode = Activate<MMouseMeasureAngle>(MMouseMeasureAngle::kIndex);
    }
    ~AngleMode() override { Measure::RegisterAngleMode(false); }
    void MoveAndClick(POINT at)
    {
        // The move comes first, so the click lands where the cursor already is, as with a real
        // mouse.
        mouse->OnMouseMove(0, at);
        Click(at);
    }

    CorvanCore::Part* part = nullptr;
    MMouseMeasureAngle* mode = nullptr;
};

// Window corners and edge middles of the square about the origin, 100 units wide.
constexpr POINT kLowLeft{100, 200}, kLowRight{200, 200}, kHighRight{200, 100}, kLowEdge{150, 200},
    kRightEdge{200, 150};

// Runs the cases one after another in the same scene without clearing it, which also shows that a
// finished angle leaves the mode ready for another with different kinds.
TEST_F(AngleMode, EachKindTakesItsClicksAndCommitsOneStep)
{
    const struct {
        const char* name;
        // The option is 0 when the second leg is clicked, or names an axis that stands in for it.
        // The axis case therefore has one pick before the label where the two edges have two.
        int32_t first, second, option;
        std::vector<POINT> clicks; // the last places the label
        MeasurementKind kind;
        double degrees;
    } cases[] = {
        {"three points: first, corner, second", MMouseMeasureAngle::KIND_POINT, MMouseMeasureAngle::KIND_POINT, 0,
         {kLowLeft, kLowRight, kHighRight, {240, 240}}, MeasurementKind::Angle3Points, 90},
        {"two edges", MMouseMeasureAngle::KIND_LINE, MMouseMeasureAngle::KIND_LINE, 0,
         {kLowEdge, kRightEdge, {240, 240}}, MeasurementKind::AngleLineToLine, 90},
        {"an edge and the Y axis", MMouseMeasureAngle::KIND_LINE, MMouseMeasureAngle::KIND_LINE,
         MMouseMeasureAngle::AXIS_Y, {kLowEdge, {240, 240}}, MeasurementKind::AngleLineToLine, 90},
    };
    // Counts the measurements over all cases, since earlier ones stay in the view. The count must
    // hold during the picks and grow by one at the label click.
    size_t made = 0;
    for (const auto& c : cases) {
        mode->Configure(c.first, c.second, c.option, {true, true, true});
        // Runs over all clicks but the last. Writing i + 1 < size instead of i < size - 1 avoids
        // unsigned wraparound if a list were empty.
        for (size_t i = 0; i + 1 < c.clicks.size(); ++i) {
            MoveAndClick(c.clicks[i]);
            EXPECT_EQ(view.Items<RPMeasurement>().size(), made) << c.name << ": nothing before the label";
        }
        EXPECT_EQ(mode->GetState(), MMouseMeasureAngle::WAIT_LABEL) << c.name;
        MoveAndClick(c.clicks.back());
        const std::vector<RPMeasurement*> items = view.Items<RPMeasurement>();
        // Stops the test when nothing was added, because back() on an empty list is undefined.
        ASSERT_EQ(items.size(), ++made) << c.name;
        const auto* angle = dynamic_cast<const Measure::RPMeasurementAngle*>(items.back());
        ASSERT_NE(angle, nullptr) << c.name;
        EXPECT_EQ(angle->kind, c.kind) << c.name;
        // In the first case the legs run from the corner (200, 200) to (100, 200) and to (200,
        // 100), one horizontal and one vertical, hence 90 degrees.
        EXPECT_NEAR(angle->GetAngle()->GetAngleDegrees(), c.degrees, 1e-9) << c.name;
        EXPECT_EQ(mode->GetState(), MMouseMeasureAngle::WAIT_FIRST) << c.name << ": ready for the next";
    }
    // One entry for each commit and none for the picks between: three cases give three entries.
    EXPECT_EQ(Kinds(), std::vector<int32_t>(made, MMouseMeasureAngle::kUndoKind));

    // The three points' corner is the second click.
    const RPMeasurement* points = view.Items<RPMeasurement>().front();
    // The corner sits in the third slot although it was clicked second, so slot order is not click
    // order. Window y grows downwards: pixel (200, 200) about the centre (150, 150) becomes (50,
    // -50).
    const auto* corner = dynamic_cast<const Measure::RPMeasurementPoint*>(points->features[2]);
    ASSERT_NE(corner, nullptr);
    EXPECT_DOUBLE_EQ(corner->GetPoint().x, 50.0);
    EXPECT_DOUBLE_EQ(corner->GetPoint().y, -50.0);
}

// The square covers pixels 100 to 200 in both directions, so (290, 20) hits nothing. The miss is
// tried both before the first pick and between the two.
TEST_F(AngleMode, ClicksOnNothingAndLeavingMidwayAddNothing)
{
    mode->Configure(MMouseMeasureAngle::KIND_LINE, MMouseMeasureAngle::KIND_LINE, 0, {true, true, true});
    MoveAndClick({290, 20});
    EXPECT_EQ(mode->GetState(), MMouseMeasureAngle::WAIT_FIRST);
    MoveAndClick(kLowEdge);
    MoveAndClick({290, 20});
    EXPECT_EQ(mode->GetState(), MMouseMeasureAngle::WAIT_SECOND) << "a miss does not advance";
    // Drops the half-made angle. The first leg had been picked by then, so the empty lists below
    // show that a pick alone leaves neither an item nor an undo step.
    mode->Reset();
    EXPECT_TRUE(view.Items<RPMeasurement>().empty());
    EXPECT_TRUE(Kinds().empty());
}

// The radius mode through three corners of the square: the circle about the centre with
// half the diagonal as radius, shown as the page's choice says.
class RadiusMode : public toolingtest::Scene {
protected:
    RadiusMode()
    {
        // Registration precedes activation, and the destructor undoes it.
        Measure::RegisterRadiusMode(true);
        part = view.AddPart(50, 0, 0, 0);
        mode = Activate<Measure::MMouseMeasureRadius>(Measure::MMouseMeasureRadius::kIndex);
    }
    ~RadiusMode() override { Measure::RegisterRadiusMode(false); }
    void MoveAndClick(POINT at)
    {
        mouse->OnMouseMove(0, at);
        Click(at);
    }

    CorvanCore::Part* part = nullptr;
    Measure::MMouseMeasureRadius* mode = nullptr;
};

TEST_F(RadiusMode, ThreePointsMakeTheCircleShownAsRadiusOrDiameter)
{
    size_t made = 0;
    // Two rounds with the same clicks, so the display choice is the one thing that differs. The
    // first measurement stays in the view, which is why the count carries over.
    for (bool diameter : {false, true}) {
        mode->Configure(Measure::MMouseMeasureRadius::KIND_POINT, diameter);
        MoveAndClick(kLowLeft);
        // A miss in the middle of the picks: the first point must survive it, as the two clicks
        // that follow complete the circle.
        MoveAndClick({290, 20});
        EXPECT_EQ(mode->GetState(), Measure::MMouseMeasureRadius::WAIT_SECOND) << "a miss does not advance";
        MoveAndClick(kLowRight);
        MoveAndClick(kHighRight);
        EXPECT_EQ(mode->GetState(), Measure::MMouseMeasureRadius::WAIT_LABEL);
        EXPECT_EQ(view.Items<RPMeasurement>().size(), made) << "nothing before the label";
        MoveAndClick({240, 240});
        const std::vector<RPMeasurement*> items = view.Items<RPMeasurement>();
        ASSERT_EQ(items.size(), ++made);
        const auto* item = dynamic_cast<const Measure::RPMeasurementRadius*>(items.back());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->kind, MeasurementKind::Radius3Points);
        const Measure::MMeasurementRadius* radius = item->GetRadius();
        // The corner at kLowRight is a right angle, so the diagonal between the other two points
        // is the diameter: 100 * sqrt(2), about 141.42, and half of it is about 70.71. The stored
        // radius is the same in both rounds.
        EXPECT_NEAR(radius->GetRadius(), 50.0 * std::sqrt(2.0), 1e-9);
        EXPECT_EQ(radius->showAsDiameter, diameter);
        // The extension lines go with the diameter display: on in the second round, off in the
        // first.
        EXPECT_EQ(radius->useExtensionLines, diameter);
        EXPECT_EQ(mode->GetState(), Measure::MMouseMeasureRadius::WAIT_FIRST);
    }
    EXPECT_EQ(Kinds(), std::vector<int32_t>(made, Measure::MMouseMeasureRadius::kUndoKind));
    // A square has no round edge: an arc pick finds nothing and adds nothing.
    mode->Configure(Measure::MMouseMeasureRadius::KIND_ARC, false);
    // The click does hit an edge, but a straight one, so the mode must go on waiting for its first
    // pick.
    MoveAndClick(kLowEdge);
    EXPECT_EQ(mode->GetState(), Measure::MMouseMeasureRadius::WAIT_FIRST);
    EXPECT_EQ(view.Items<RPMeasurement>().size(), made);
}

} // namespace

namespace {

// The information mode over the same square: the record under the cursor, kept out of the
// model, and a click that gives the view back to the mode before.
class InfoMode : public toolingtest::Scene {
protected:
    InfoMode()
    {
        Measure::RegisterInfoMode(true);
        part = view.AddPart(50, 0, 0, 0);
        // Another mode is made active first, so that there is one to go back to when a click
        // leaves the information mode.
        Activate<MMOUSE>(11);
        mode = Activate<Measure::MMouseMeasureInfo>(Measure::MMouseMeasureInfo::kIndex);
    }
    ~InfoMode() override { Measure::RegisterInfoMode(false); }

    CorvanCore::Part* part = nullptr;
    Measure::MMouseMeasureInfo* mode = nullptr;
};

TEST_F(InfoMode, ShowsWhatLiesUnderTheCursorAndAClickLeaves)
{
    ASSERT_NE(mode, nullptr);
    // Each row asks for one kind at one pixel and names the record kind expected back. The plane
    // is asked for at (130, 170), 30 pixels inside the nearest edges, so that no edge or corner
    // lies close by.
    const struct {
        int32_t kind;
        POINT at;
        int32_t record;
    } cases[] = {
        {Measure::MMouseMeasureInfo::KIND_POINT, {290, 20}, 0}, // over nothing: an empty record
        {Measure::MMouseMeasureInfo::KIND_PLANE, {290, 20}, 0},
        {Measure::MMouseMeasureInfo::KIND_POINT, kLowLeft, 6},
        {Measure::MMouseMeasureInfo::KIND_LINE, kLowEdge, 7},
        {Measure::MMouseMeasureInfo::KIND_PLANE, {130, 170}, 9},
    };
    for (const auto& c : cases) {
        mode->Configure(c.kind);
        // The record is asked for directly. A click would end the mode, so the real click waits
        // until the end of the test.
        const CorvanCore::MeasureInfo info = mode->InfoAt(c.at);
        EXPECT_EQ(info.kind, c.record) << c.kind << " at " << c.at.x;
        if (c.record == 9) {
            // The absolute value is compared because the normal may point either way along z.
            EXPECT_FLOAT_EQ(std::fabs(info.vector[2]), 1.0f) << "the square's normal";
            for (const int32_t* corner : {info.first, info.second, info.third})
                EXPECT_EQ(corner[2], 0) << "the corners as the mesh stores them";
        }
    }
    // Asking for records must leave the model and the undo list as they were.
    EXPECT_TRUE(view.Items<RPMeasurement>().empty());
    EXPECT_TRUE(Kinds().empty());

    // In compact storage the normal's components are whole steps of 1/127.
    part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Compact);
    // The switch has to be confirmed: a normal along z has the components 0 and 1 or -1, which
    // pass the step check below in the other storage as well.
    ASSERT_EQ(part->GetStl()->GetStorageState(), MStlStorageState::Compact);
    mode->Configure(Measure::MMouseMeasureInfo::KIND_PLANE);
    const CorvanCore::MeasureInfo compact = mode->InfoAt({130, 170});
    EXPECT_EQ(compact.kind, 9);
    // A component that is a whole number of steps gives an integer when multiplied by 127: 1 gives
    // 127 and 0 gives 0.
    for (float component : compact.vector)
        EXPECT_FLOAT_EQ(component * 127.0f, std::round(component * 127.0f));
    EXPECT_FLOAT_EQ(std::fabs(compact.vector[2]), 1.0f);

    // Checks that the information mode is no longer active after the click, without naming the
    // mode that follows it.
    Click(kLowLeft);
    EXPECT_NE(mouse->GetActiveModeIndex(), Measure::MMouseMeasureInfo::kIndex);
}

} // namespace

namespace {

// The text mode over the same square, its dialog answered by the test: a text on a corner,
// a free text at the click, and a cancelled one that adds nothing.
class TextMode : public toolingtest::Scene {
protected:
    TextMode()
    {
        Measure::RegisterAnnotationTextMode(true);
        part = view.AddPart(50, 0, 0, 0);
        mode = Activate<Measure::MMouseMeasureAnnotationText>(Measure::MMouseMeasureAnnotationText::kIndex);
        // The runner is shared by all instances of the mode and stands in for the user. The lambda
        // reads the fixture's fields when it is called, so a test can change the typed text or the
        // answer between clicks.
        Measure::MMouseMeasureAnnotationText::DialogRunner() = [this](Measure::CDlgAnnotationText& dialog) {
            ++dialogs;
            dialog.text = typed;
            dialog.fixedPosition = fixed;
            return answer;
        };
    }
    ~TextMode() override
    {
        // The stored lambda points to this fixture and must not outlive it. The anchoring choice
        // is shared too, and a test turns it off, so it is put back here.
        Measure::MMouseMeasureAnnotationText::DialogRunner() = nullptr;
        Measure::MMouseMeasureAnnotationText::Anchored() = true;
        Measure::RegisterAnnotationTextMode(false);
    }
    void MoveAndClick(POINT at)
    {
        mouse->OnMouseMove(0, at);
        Click(at);
    }
    // Builds the list anew on each call, so call it again after a click rather than keeping an
    // earlier result.
    std::vector<Measure::RPAnnotationText*> Texts() { return view.Items<Measure::RPAnnotationText>(); }

    CorvanCore::Part* part = nullptr;
    Measure::MMouseMeasureAnnotationText* mode = nullptr;
    int dialogs = 0;
    int answer = IDOK;
    // Stays false in these tests, which is why the attached text is expected to have no fixed
    // point.
    bool fixed = false;
    std::wstring typed = L"note";
};

TEST_F(TextMode, AnAttachedAndAFreeTextEachOneStepAndCancelAddsNothing)
{
    ASSERT_NE(mode, nullptr);
    MoveAndClick({290, 20});
    EXPECT_EQ(mode->GetState(), Measure::MMouseMeasureFeatures::WAIT_FIRST) << "nothing to hang on";
    MoveAndClick(kLowLeft);
    EXPECT_EQ(mode->GetState(), Measure::MMouseMeasureFeatures::WAIT_LABEL);
    // Picking the anchor opens no dialog; that waits for the click that places the text.
    EXPECT_EQ(dialogs, 0);
    MoveAndClick({60, 250});
    ASSERT_EQ(dialogs, 1);
    ASSERT_EQ(Texts().size(), 1u);
    Measure::RPAnnotationText* attached = Texts()[0];
    EXPECT_EQ(attached->GetText()->GetLabelTemplate(), L"note");
    EXPECT_TRUE(attached->GetText()->showConnection && attached->GetText()->showArrow);
    EXPECT_TRUE(attached->GetText()->hideNearConnection);
    EXPECT_FALSE(attached->HasFixedPoint());
    ASSERT_NE(attached->features[0], nullptr);
    EXPECT_EQ(attached->features[0]->pickedItem, part) << "the anchor lies on the square";
    // The anchor feature must be in the same data set as the text that refers to it.
    EXPECT_EQ(attached->features[0]->GetDataSet(), attached->GetDataSet());
    // Built from the view point, this system gives the text position in window pixels, so it can
    // be compared directly with the click at (60, 250).
    const Measure::RPCoordinateSystem pixels(view.set.GetViewPoint());
    const Measure::MPoint at = attached->GetText()->GetTextPosition(pixels);
    EXPECT_NEAR(at.x, 60, 1e-6);
    EXPECT_NEAR(at.y, 250, 1e-6) << "the box centre at the click";

    // Free: one click opens the dialog; the text stays at the click, its anchor out of the way.
    Measure::MMouseMeasureAnnotationText::Anchored() = false;
    // This pixel lies outside the square. Without anchoring no pick is needed, so a single click
    // on empty space is enough.
    MoveAndClick({30, 40});
    ASSERT_EQ(dialogs, 2);
    ASSERT_EQ(Texts().size(), 2u);
    Measure::RPAnnotationText* free = Texts()[1];
    ASSERT_NE(free->GetText()->GetFixedPoint(), nullptr);
    EXPECT_EQ(free->GetText()->GetFixedPoint()->GetPoint(), Measure::MPoint(30, 40, 0));
    EXPECT_FALSE(free->GetText()->showConnection || free->GetText()->showArrow);
    const auto* anchor = dynamic_cast<const Measure::IPoint*>(free->GetText()->GetStubFrom());
    ASSERT_NE(anchor, nullptr);
    // The free text still has a start point, but it lies far outside the window, and the
    // connection and arrow that would lead to it are off.
    EXPECT_EQ(anchor->GetPoint(), Measure::MPoint(-1000, -1000, 0));
    // Two texts, two steps: the anchor pick and the misses recorded nothing.
    EXPECT_EQ(Kinds(), std::vector<int32_t>(2, Measure::MMouseMeasureFeatures::kUndoKind));

    // Cancelled: nothing is added and the mode before comes back.
    answer = IDCANCEL;
    MoveAndClick({30, 40});
    // The third dialog did open, so the unchanged counts below come from the cancel and not from a
    // click that was ignored.
    EXPECT_EQ(dialogs, 3);
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Kinds().size(), 2u);
}

// A double click on an existing text opens its properties with its text and colour; a
// change is one step that undo takes back whole; OK without a change adds no step.
TEST_F(TextMode, TheDoubleClickedTextIsEditedInOneUndoStep)
{
    ASSERT_NE(mode, nullptr);
    MoveAndClick(kLowLeft);
    MoveAndClick({60, 250});
    ASSERT_EQ(Texts().size(), 1u);
    Measure::RPAnnotationText* text = Texts()[0];
    // Set directly, without an undo step, to a colour that differs from the one the dialog will
    // return.
    text->GetText()->textColor = 0x00112233;
    EXPECT_EQ(Measure::TextAnnotationAt(*view.GetDataSet(), 200, 40), nullptr) << "beside the box";
    ASSERT_EQ(Measure::TextAnnotationAt(*view.GetDataSet(), 60, 250), text);
    // The editor is called several times below, so the test stops here if none is set.
    ASSERT_TRUE(Measure::AnnotationPropertiesEditor()) << "filled with the text mode";

    std::wstring shown;
    uint32_t shownColour = 0;
    bool locked = true;
    std::wstring face;
    // Replaces the fixture's runner. It notes what the editor put into the dialog before
    // overwriting it, and touches the font only when a face is given. It refers to locals of this
    // test, so it must not be called after the test body ends.
    Measure::MMouseMeasureAnnotationText::DialogRunner() = [&](Measure::CDlgAnnotationText& dialog) {
        shown = dialog.text;
        shownColour = uint32_t(dialog.colour);
        locked = dialog.fontLocked;
        dialog.text = typed;
        dialog.colour = 0x00445566;
        if (!face.empty()) {
            MLogFont::SetFaceName(dialog.chosenFont, face);
            dialog.chosenFont.lfWeight = 700;
        }
        return answer;
    };
    const size_t steps = Kinds().size();
    // The same text as before, so the colour is the only difference, and that alone must make a
    // step.
    typed = L"note";
    EXPECT_TRUE(Measure::AnnotationPropertiesEditor()(*text, nullptr));
    EXPECT_EQ(Kinds().size(), steps + 1) << "the colour changed";
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(text->GetText()->textColor, 0x00112233u);

    // Now text and colour change together. A single undo must bring back both, which shows that
    // they were recorded as one step.
    typed = L"edited";
    EXPECT_TRUE(Measure::AnnotationPropertiesEditor()(*text, nullptr));
    EXPECT_EQ(shown, L"note");
    EXPECT_EQ(shownColour, 0x00112233u);
    EXPECT_FALSE(locked) << "the font can be chosen";
    EXPECT_EQ(text->GetText()->GetLabelTemplate(), L"edited");
    EXPECT_EQ(text->GetText()->textColor, 0x00445566u);
    // Guards back(), which is undefined on an empty list.
    ASSERT_FALSE(Kinds().empty());
    EXPECT_EQ(Kinds().back(), 151);
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(text->GetText()->GetLabelTemplate(), L"note");
    EXPECT_EQ(text->GetText()->textColor, 0x00112233u);

    // Only the font chosen anew: one step, and undo gives the text its old face and weight.
    const LOGFONTW oldFont = text->GetText()->LabelFont().GetLogFont();
    // Text and colour are set to exactly what the dialog will return, so the font is the one thing
    // left to change.
    text->GetText()->textColor = 0x00445566;
    typed = L"note";
    face = L"Courier New";
    const size_t beforeFont = Kinds().size();
    EXPECT_TRUE(Measure::AnnotationPropertiesEditor()(*text, nullptr));
    EXPECT_EQ(Kinds().size(), beforeFont + 1);
    // Both sides are compared as strings, because comparing the raw face name array would compare
    // addresses.
    EXPECT_EQ(std::wstring(text->GetText()->LabelFont().GetLogFont().lfFaceName), L"Courier New");
    EXPECT_EQ(text->GetText()->LabelFont().GetLogFont().lfWeight, 700);
    EXPECT_EQ(text->GetText()->GetLabelTemplate(), L"note");
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(std::wstring(text->GetText()->LabelFont().GetLogFont().lfFaceName), std::wstring(oldFont.lfFaceName));
    EXPECT_EQ(text->GetText()->LabelFont().GetLogFont().lfWeight, oldFont.lfWeight);
    // From here on the dialog leaves the font alone, so the checks that follow depend on text and
    // colour only.
    face.clear();

    // Cancel, an empty text and OK on what is there change nothing.
    text->GetText()->textColor = 0x00112233;
    const size_t before = Kinds().size();
    // The dialog still returns a different colour, so without the cancel this would have been a
    // change.
    answer = IDCANCEL;
    EXPECT_FALSE(Measure::AnnotationPropertiesEditor()(*text, nullptr));
    answer = IDOK;
    // An empty text is refused even with OK, and the different colour that comes with it is not
    // applied as a step either.
    typed.clear();
    EXPECT_FALSE(Measure::AnnotationPropertiesEditor()(*text, nullptr));
    // Now the text holds the same words and colour that the dialog returns, so OK finds nothing to
    // change and reports false.
    text->GetText()->textColor = 0x00445566;
    typed = L"note";
    EXPECT_FALSE(Measure::AnnotationPropertiesEditor()(*text, nullptr));
    // One count covers all three attempts: none of them may have added a step.
    EXPECT_EQ(Kinds().size(), before);
    EXPECT_EQ(text->GetText()->GetLabelTemplate(), L"note");
}

} // namespace
