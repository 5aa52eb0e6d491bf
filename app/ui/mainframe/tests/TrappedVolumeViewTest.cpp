// The trapped-volume results' view helpers: see-through parts switched and put back, the
// camera zoomed onto items.
#include <gtest/gtest.h>

#include "document/tests/DocumentFixture.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/Material.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/TrappedVolumeView.h"
#include "ui/mainframe/tests/CountingView.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "ui/view/CorvanView.h"

using namespace doctest_support;

namespace {

// The helpers under test take no frame, so the fixture makes its own frame the application's main
// window and installs a host for it. Each test then sets a view of its own as the active one.
class TrappedVolumeViewTest : public DocumentTest {
protected:
    TrappedVolumeViewTest()
    {
        MainFrameHooks::InstallFrameHost(&host);
        winApp.m_pMainWnd = &frame;
    }
    // The application and the frame hooks hold plain pointers to members of this fixture, so both
    // are cleared before those members are destroyed.
    ~TrappedVolumeViewTest() override
    {
        frame.SetActiveView(nullptr, FALSE);
        winApp.m_pMainWnd = nullptr;
        MainFrameHooks::InstallFrameHost(nullptr);
    }
    CorvanCore::Part* Add(int32_t x)
    {
        // Handed over to the data set on the next line; tests use the returned pointer without
        // deleting it.
        auto* part = new CorvanCore::Part(CubeMesh(10, x, 0, 0));
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        return part;
    }
    // Copies the six numbers into a vector, so that two camera states can be compared whole with
    // ==.
    static std::vector<double> Window(const CorvanCore::ViewPoint& vp)
    {
        double w[6];
        vp.GetViewWindow(w);
        return {w, w + 6};
    }

    frametest::Host host;
    CMainFrame frame;
};

} // namespace

TEST_F(TrappedVolumeViewTest, TransparencySwitchedAndRestored)
{
    CCorvanView view;
    frame.SetActiveView(&view, FALSE);
    TrappedVolumeView::SetPartTransparency(true); // no part anywhere: stays off
    EXPECT_FALSE(TrappedVolumeView::IsPartTransparencyOn());

    CorvanCore::Part* part = Add(0);
    TrappedVolumeView::SetPartTransparency(true);
    EXPECT_TRUE(TrappedVolumeView::IsPartTransparencyOn());
    EXPECT_TRUE(CorvanCore::GetOrCreatePartMaterial(*part)->IsTransparent());

    // With true as the second argument the new level is ignored and the view keeps its own. With
    // false it reaches both the view and the part's material.
    const float level = view.GetTransparency();
    TrappedVolumeView::SetPartTransparencyLevel(level + 0.25f, true);
    EXPECT_EQ(view.GetTransparency(), level);
    TrappedVolumeView::SetPartTransparencyLevel(0.25f, false);
    EXPECT_EQ(view.GetTransparency(), 0.25f);
    EXPECT_EQ(CorvanCore::GetOrCreatePartMaterial(*part)->GetTransparency(), 0.25f);

    // Here too true means leave things as they are: the mode stays on although the first argument
    // is false. Only the second call switches it off.
    TrappedVolumeView::RestorePartTransparency(false, true);
    EXPECT_TRUE(TrappedVolumeView::IsPartTransparencyOn());
    TrappedVolumeView::RestorePartTransparency(false, false);
    EXPECT_FALSE(TrappedVolumeView::IsPartTransparencyOn());
    EXPECT_FALSE(CorvanCore::GetOrCreatePartMaterial(*part)->IsTransparent());
}

TEST_F(TrappedVolumeViewTest, ZoomToItemsUnitesTheirBoxes)
{
    CountingView view;
    view.set = Db()->GetActiveDataSet();
    frame.SetActiveView(&view, FALSE);
    CorvanCore::ViewPoint& camera = Db()->GetActiveDataSet()->GetViewPoint();
    // An empty list must neither move the camera nor cause a full update, so the window is
    // compared before and after.
    const std::vector<double> before = Window(camera);
    TrappedVolumeView::ZoomToItems({});
    EXPECT_EQ(Window(camera), before);
    EXPECT_EQ(view.full, 0);

    CorvanCore::Part* left = Add(0);
    CorvanCore::Part* right = Add(100);
    TrappedVolumeView::ZoomToItems({left, right});
    EXPECT_EQ(view.full, 1);
    CorvanCore::IntegerBox a, b;
    left->GetBoundingBox(a, false, MMTransformMatrix());
    right->GetBoundingBox(b, false, MMTransformMatrix());
    // The united box runs from the low x of the left cube to the high x of the right one. The sum
    // is made in 64 bits so it cannot overflow, and halved as a whole number before the conversion
    // to double.
    EXPECT_EQ(camera.GetCenter().x, double((int64_t(a[0]) + b[1]) / 2));
}
