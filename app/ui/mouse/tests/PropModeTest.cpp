// The prop mode: two points on one part make a prop through the controller, a point on a
// prop starts on its axis, the preview switch only silences the hover, Escape forgets the
// first point, props are deleted by a click, and no pick rewrites the snapping preferences.
#include <gtest/gtest.h>

#include <map>

#include "ToolingTestSupport.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "ui/mouse/tooling/PropMode.h"

using P = MMPoint3d<double>;
using PropGeneration::PropDataItem;

namespace proptest {

// One recorded CreateProp call. The recorder fills it by position, so the fields must stay in the
// order of that method's parameters. The pointers are borrowed.
struct Made {
    PropDataItem* endProp;
    P start, end;
    CorvanCore::Part* part;
    PropDataItem* startProp;
};

// Records instead of building: a call is appended to a list for the test to read back, and
// CreateProp reports success without adding any item to the scene.
class Controller : public PropGeneration::IPropController {
public:
    bool IsPreviewOn() const override { return preview; }
    bool CreateProp(PropDataItem* endProp, const P& start, const P& end, CorvanCore::Part* part,
                    PropDataItem* startProp) override
    {
        made.push_back({endProp, start, end, part, startProp});
        return true;
    }
    void DrawStartPreview(CorvanCore::IRenderingContext*, const P& point, const P& normal, bool onProp,
                          const MMTransformMatrix&) override
    {
        starts.push_back({point, normal, onProp});
    }
    void DrawPropPreview(const MMTransformMatrix&, const P& start, const P& end, bool startOnPart, bool endOnPart,
                         CorvanCore::IRenderingContext*) override
    {
        props.push_back({start, end, startOnPart, endOnPart});
    }
    struct Start {
        P point, normal;
        bool onProp;
    };
    struct Preview {
        P start, end;
        bool startOnPart, endOnPart;
    };
    bool preview = true;
    std::vector<Made> made;
    std::vector<Start> starts;
    std::vector<Preview> props;
};

const wchar_t* const kSnapping[] = {L"points_stl_surface",
                                    L"points_sections",
                                    L"points_with_triangles",
                                    L"points_without_triangles",
                                    L"points_wireframe",
                                    L"points_bad_edges",
                                    L"points_grid"};

class Props : public toolingtest::Scene {
protected:
    Props()
    {
        // Must come before Activate below: with no controller set, activating the prop mode does
        // not leave it active.
        PropGeneration::IPropController::SetInstance(&controller);
        left = view.AddPart(40, -60, 0);
        right = view.AddPart(40, 60, 0);
        // A prop of the left part, lying apart from both: its axis runs along y = 100.
        prop = new PropDataItem();
        // Ties the prop to the left part, so a first point picked on the prop also fixes left as
        // the part the end point must lie on.
        prop->part = left;
        prop->points[0].local = P(-20, 100, 0);
        prop->points[1].local = P(20, 100, 0);
        prop->mesh = std::make_unique<MStlBase>();
        // A flat strip, x from -20 to 20 and y from 95 to 105, five units to each side of the
        // axis. The corners run counter-clockwise seen from +z, which gives the normal (0, 0, 1)
        // that the hover test expects.
        const int32_t a[3] = {-20, 95, 0}, b[3] = {20, 95, 0}, c[3] = {20, 105, 0}, d[3] = {-20, 105, 0};
        prop->mesh->AddTriangle(a, b, c);
        prop->mesh->AddTriangle(a, c, d);
        db.MoveItemToDataSet(db.GetMainDataSet(), prop, false);
        // Not the defaults, so that a rewrite to defaults would show.
        for (const wchar_t* name : {L"points_grid", L"points_with_triangles"})
            EXPECT_TRUE(preferences.SetValue(L"Snapping", name, CorvanCore::PreferenceValue(true)));
        EXPECT_TRUE(preferences.SetValue(L"Snapping", L"points_stl_surface", CorvanCore::PreferenceValue(false)));
        // Taken before the mode is activated, so a preference changed by the activation itself
        // would also show in the later comparisons.
        snapping = Snapping();
        mode = Activate<MMousePropGeneration>(MMousePropGeneration::kIndex);
    }
    // The controller is a member and dies right after this body, so the global pointer is cleared
    // first; otherwise it would dangle while the base fixture is torn down.
    ~Props() override { PropGeneration::IPropController::SetInstance(nullptr); }
    // Reads the names in kSnapping, taking false for one that is not set, so two snapshots have
    // the same keys and can be compared as whole maps.
    std::map<std::wstring, bool> Snapping()
    {
        std::map<std::wstring, bool> out;
        for (const wchar_t* name : kSnapping)
            out[name] = CorvanCore::GetPreference<bool>(L"Snapping", name, false);
        return out;
    }
    // Starts placing from a known state: old picks dropped, the start point awaited, and moves
    // tracked with no button held, which the hover checks depend on.
    void Place()
    {
        mode->ResetPicks();
        mode->SetSubMode(PropSubMode::PickStart);
        mode->SetTrackOnlyWhileDown(false);
    }
    // Draws the overlay once into a temporary context. The outcome is read from the controller's
    // lists, so one call adds at most the previews of the current hover.
    void Draw()
    {
        CorvanCore::FixedRenderingContext context;
        mode->DrawOverlay(&context);
    }

    Controller controller;
    CorvanCore::Part* left = nullptr;
    CorvanCore::Part* right = nullptr;
    PropDataItem* prop = nullptr;
    std::map<std::wstring, bool> snapping;
    MMousePropGeneration* mode = nullptr;
};

// Pixels: x = 150 + model x, y = 150 - model y.
constexpr POINT kOnLeft{150 - 60, 150 - 10}, kOnLeftElsewhere{150 - 50, 150 + 20}, kOnRight{150 + 60, 150},
    kOnProp{150 + 5, 150 - 102};

TEST_F(Props, TwoPointsOfOnePartMakeAPropAndAnotherPartIsIgnored)
{
    ASSERT_NE(mode, nullptr);
    Place();
    Click(kOnLeft);
    EXPECT_EQ(mode->GetSubMode(), PropSubMode::PickEnd);
    // A click on the wrong part is ignored rather than treated as a new start: the mode still
    // waits for the end, and part and start point stay as they were.
    Click(kOnRight);
    EXPECT_EQ(mode->GetSubMode(), PropSubMode::PickEnd);
    EXPECT_EQ(mode->GetPart(), left);
    EXPECT_EQ(mode->GetStartPoint(), P(-60, 10, 0));
    EXPECT_TRUE(controller.made.empty());

    Click(kOnLeftElsewhere);
    ASSERT_EQ(controller.made.size(), 1u);
    const Made& made = controller.made[0];
    EXPECT_EQ(made.part, left);
    // Pixel (90, 140) is model (90 - 150, 150 - 140) = (-60, 10); the end pixel (100, 170) gives
    // (-50, -20) in the same way.
    EXPECT_EQ(made.start, P(-60, 10, 0));
    EXPECT_EQ(made.end, P(-50, -20, 0));
    EXPECT_EQ(made.startProp, nullptr);
    EXPECT_EQ(made.endProp, nullptr);
    // After a creation the mode waits for the next start point with no part held, so props can be
    // placed one after another.
    EXPECT_EQ(mode->GetSubMode(), PropSubMode::PickStart);
    EXPECT_EQ(mode->GetPart(), nullptr);
    EXPECT_EQ(Snapping(), snapping);
}

TEST_F(Props, APointOnAPropStartsOnItsAxis)
{
    Place();
    mouse->OnMouseMove(0, kOnProp);
    Draw();
    ASSERT_EQ(controller.starts.size(), 1u);
    EXPECT_TRUE(controller.starts[0].onProp);
    // Before the click the preview marks the point under the cursor, (5, 102), not yet its
    // projection onto the axis.
    EXPECT_EQ(controller.starts[0].point, P(5, 102, 0));
    EXPECT_EQ(controller.starts[0].normal, P(0, 0, 1));

    Click(kOnProp);
    EXPECT_EQ(mode->GetStartProp(), prop);
    EXPECT_EQ(mode->GetPart(), left);
    mouse->OnMouseMove(0, kOnLeft);
    Draw();
    ASSERT_EQ(controller.props.size(), 1u);
    // Once clicked, the previewed prop starts at (5, 100): the picked point (5, 102) moved square
    // onto the axis y = 100.
    EXPECT_EQ(controller.props[0].start, P(5, 100, 0));
    EXPECT_FALSE(controller.props[0].startOnPart);
    EXPECT_TRUE(controller.props[0].endOnPart);
    // Hovering the other part previews nothing.
    mouse->OnMouseMove(0, kOnRight);
    EXPECT_FALSE(mode->IsPreviewValid());

    Click(kOnLeft);
    ASSERT_EQ(controller.made.size(), 1u);
    EXPECT_EQ(controller.made[0].start, P(5, 102, 0)) << "the clicked point goes to the controller";
    EXPECT_EQ(controller.made[0].startProp, prop);
    EXPECT_EQ(Snapping(), snapping);
}

// The two hovers and draws match those that would record a start and a prop preview with the
// switch on, so the empty lists come from the switch alone.
TEST_F(Props, WithThePreviewOffHoverDrawsNothingButClicksStillCreate)
{
    controller.preview = false;
    Place();
    mouse->OnMouseMove(0, kOnLeft);
    Draw();
    Click(kOnLeft);
    mouse->OnMouseMove(0, kOnLeftElsewhere);
    Draw();
    Click(kOnLeftElsewhere);
    EXPECT_TRUE(controller.starts.empty());
    EXPECT_TRUE(controller.props.empty());
    EXPECT_EQ(controller.made.size(), 1u);
}

TEST_F(Props, EscapeForgetsTheFirstPoint)
{
    Place();
    Click(kOnLeft);
    ASSERT_EQ(mode->GetSubMode(), PropSubMode::PickEnd);
    mouse->OnCancel();
    // Escape ends in Idle, not back at PickStart, and the tracking flag that Place cleared is set
    // again.
    EXPECT_EQ(mode->GetSubMode(), PropSubMode::Idle);
    EXPECT_EQ(mode->GetPart(), nullptr);
    EXPECT_TRUE(mode->GetTrackOnlyWhileDown());
}

TEST_F(Props, ADeleteClickRemovesTheProp)
{
    mode->SetSubMode(PropSubMode::Delete);
    // There is no prop under this point, so the click must delete nothing, not even a prop that
    // belongs to the clicked part.
    Click(kOnLeft);
    EXPECT_EQ(view.Items<PropDataItem>().size(), 1u);
    // The fixture's prop pointer must not be used after this click, since the item has left the
    // view.
    Click(kOnProp);
    EXPECT_TRUE(view.Items<PropDataItem>().empty());
    EXPECT_EQ(Snapping(), snapping);
}

TEST_F(Props, ASwitchToAnotherToolOrNoControllerTakesTheModeOffTheStack)
{
    // A camera mode over it keeps it; another tool takes it off.
    CameraThenOtherTool([&] { EXPECT_EQ(mouse->GetActiveModeIndex(), MMousePropGeneration::kIndex); });
    EXPECT_EQ(mouse->GetStack().size(), 1u);
    // With the controller gone, the activation request must end with mode 11 active instead of the
    // prop mode.
    PropGeneration::IPropController::SetInstance(nullptr);
    mouse->ActivateMode(MMousePropGeneration::kIndex);
    EXPECT_EQ(mouse->GetActiveModeIndex(), 11);
}

TEST(PropAxis, AShortPropProjectsOntoItsMiddle)
{
    PropDataItem prop;
    prop.points[0].local = P(0, 0, 0);
    prop.points[1].local = P(10, 0, 0);
    // The axis runs from x = 0 to x = 10, and x = 15 lies 1.5 lengths along it; the result keeps
    // that 15 and only drops the offset of 3 in y.
    EXPECT_EQ(PropGeneration::ProjectOntoProp(prop, P(15, 3, 0)), P(15, 0, 0)) << "beyond the end: not clamped";
    // Both ends now coincide, so there is no direction to project along and a division by the
    // squared length would be by zero. The expected answer is the common point.
    prop.points[1].local = P(0, 0, 0);
    EXPECT_EQ(PropGeneration::ProjectOntoProp(prop, P(15, 3, 0)), P(0, 0, 0));
}

} // namespace proptest
