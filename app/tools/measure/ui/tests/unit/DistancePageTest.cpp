// The distance page's first menu decides what the rest may offer: the bounding box has no
// second feature or components and starts its own mode, the wall's other side is a point,
// and the active system's axes and planes follow only a point.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../../../../ui/mouse/tests/ToolingTestSupport.h"
#include "measure/ui/DistanceMode.h"
#include "measure/ui/AllInOnePage.h"
#include "measure/ui/DistancePage.h"
#include "measure/ui/MeasurementPages.h"
#include "measure/items/MeasurementKinds.h"
#include "measure/Measurements.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "ui/toolpages/tests/ToolPagesTestSupport.h"

namespace {

using Page = Measure::CToolPageMeasureDistance;

class DistancePage : public toolingtest::Scene {
protected:
    DistancePage()
    {
        Measure::RegisterDistanceMode(true);
        english = LoadLibraryW(L"Corvan_English.dll");
        resources = AfxGetResourceHandle();
        if (english)
            AfxSetResourceHandle(english);
    }
    ~DistancePage() override
    {
        AfxSetResourceHandle(resources);
        if (english)
            FreeLibrary(english);
        Measure::RegisterDistanceMode(false);
    }
    static bool Offers(const MButtonMenu& menu, int32_t item)
    {
        return std::any_of(menu.Items().begin(), menu.Items().end(),
                           [item](const MButtonMenuItem& i) { return i.m_data == item; });
    }

    HMODULE english = nullptr;
    HINSTANCE resources = nullptr;
    CWinApp winApp{L"DistancePage"};
};

TEST_F(DistancePage, TheFirstFeatureDecidesWhatTheOtherMenusOffer)
{
    ASSERT_NE(english, nullptr);
    // The view's modes, as the frame makes them for its view.
    for (int index : {Page::kPageMode, Page::kBoxMode})
        ASSERT_NE(mouse->GetOrCreateMode(&view, index), nullptr) << index;
    toolpagestest::PageHost host{L"Measure"};
    Page page;
    host.Show(page);
    ASSERT_TRUE(page.m_hWnd);

    const struct {
        int32_t first;
        bool secondEnabled, componentsEnabled, systemItems;
        int mode;
    } cases[] = {
        {Page::ITEM_POINT, true, true, true, Page::kPageMode},
        {Page::ITEM_LINE, true, true, false, Page::kPageMode},
        {Page::ITEM_THROUGH, false, true, false, Page::kPageMode},
        {Page::ITEM_BOX, false, false, false, Page::kBoxMode},
        {Page::ITEM_ARC, true, true, false, Page::kPageMode},
    };
    for (const auto& c : cases) {
        page.ChooseFirst(c.first);
        EXPECT_EQ(page.SecondMenu().ENABLED(), c.secondEnabled) << c.first;
        EXPECT_EQ(page.ComponentsMenu().ENABLED(), c.componentsEnabled) << c.first;
        for (int32_t system = 8; system <= 13; ++system)
            EXPECT_EQ(Offers(page.SecondMenu(), system), c.systemItems) << c.first << " " << system;
        EXPECT_EQ(mouse->GetActiveModeIndex(), c.mode) << c.first;
    }

    // A plane of the active system stays chosen only while the first feature is a point.
    page.ChooseFirst(Page::ITEM_POINT);
    page.ChooseSecond(11);
    EXPECT_EQ(page.GetSecondOption(), 4);
    page.ChooseFirst(Page::ITEM_LINE);
    EXPECT_EQ(page.GetSecondItem(), Page::ITEM_POINT);
    EXPECT_EQ(page.GetSecondOption(), 0);
    // The wall's other side is a point found through the part, whatever was chosen before.
    page.ChooseSecond(Page::ITEM_PLANE);
    page.ChooseFirst(Page::ITEM_THROUGH);
    EXPECT_EQ(page.GetSecondItem(), Page::ITEM_POINT);
    EXPECT_EQ(page.GetSecondOption(), Measure::MMouseMeasureDistance::THROUGH_PART);
    host.box.RemovePage(&page, false);
}

// A running mode's state shown on the page selects the items that give it and starts no
// other mode; the buttons show which feature is being picked, and none once measuring ends.
TEST_F(DistancePage, ARunningModesStateShowsOnTheMenus)
{
    ASSERT_NE(english, nullptr);
    for (int index : {Page::kPageMode, Page::kBoxMode})
        ASSERT_NE(mouse->GetOrCreateMode(&view, index), nullptr) << index;
    view.AddPart(50, 0, 0, 0);
    toolpagestest::PageHost host{L"Measure"};
    Page page;
    host.Show(page);
    ASSERT_TRUE(page.m_hWnd);
    page.ChooseFirst(Page::ITEM_POINT);
    auto* mode = dynamic_cast<Measure::MMouseMeasureDistance*>(mouse->GetActiveMode());
    ASSERT_NE(mode, nullptr);
    const auto pressed = [&page] { return std::make_pair(page.FirstMenu().GET_CHECK(), page.SecondMenu().GET_CHECK()); };
    EXPECT_EQ(pressed(), std::make_pair(true, false));
    mouse->OnMouseMove(0, {100, 200});
    Click({100, 200}); // a corner of the square: the first point
    ASSERT_EQ(mode->GetState(), Measure::MMouseMeasureDistance::WAIT_SECOND);
    EXPECT_EQ(pressed(), std::make_pair(false, true));
    mode->OnCancel();
    EXPECT_EQ(pressed(), std::make_pair(true, false));

    const struct {
        int32_t firstKind, secondKind, special;
        int32_t firstItem, secondItem;
        bool secondEnabled;
    } cases[] = {
        {1, 1, 7, Page::ITEM_THROUGH, Page::ITEM_POINT, false},
        {64, 0, 0, Page::ITEM_BOX, Page::ITEM_POINT, false},
        {1, 8, 2, Page::ITEM_POINT, 9, true},
        {1, 32, 6, Page::ITEM_POINT, 13, true},
        {8, 2, 0, Page::ITEM_LINE, Page::ITEM_ARC, true},
        {3, 5, 0, Page::ITEM_LINE, Page::ITEM_ARC, true}, // kinds no item gives
    };
    for (const auto& c : cases) {
        page.TakeFirstKind(c.firstKind, c.special);
        page.TakeSecondKind(c.secondKind, c.special);
        EXPECT_EQ(page.GetFirstItem(), c.firstItem) << c.firstKind;
        EXPECT_EQ(page.GetSecondItem(), c.secondItem) << c.firstKind;
        EXPECT_EQ(page.SecondMenu().ENABLED(), c.secondEnabled) << c.firstKind;
        EXPECT_EQ(mouse->GetActiveMode(), mode) << "shown, not restarted: " << c.firstKind;
    }
    EXPECT_FALSE(page.SecondMenu().GET_CHECK()) << "a second kind of 0 releases the button";

    mouse->PopMode(true);
    EXPECT_EQ(pressed(), std::make_pair(false, false)) << "measuring ended";
    host.box.RemovePage(&page, false);
}

// The check box hides every measurement of the document: drawn no more, clicked no more
// and not deletable, the delete button greyed; unchecked, all comes back. The all-in-one
// page, opened, shows them again.
TEST_F(DistancePage, TheCheckBoxHidesTheMeasurementsAndTheirDeletion)
{
    ASSERT_NE(english, nullptr);
    for (int index : {Page::kPageMode, Page::kBoxMode})
        ASSERT_NE(mouse->GetOrCreateMode(&view, index), nullptr) << index;
    auto* from = new Measure::RPMeasurementPoint(MMPoint3d<double>(0, 0, 0));
    auto* to = new Measure::RPMeasurementPoint(MMPoint3d<double>(10, 0, 0));
    CorvanCore::DataSet& set = *db.GetMainDataSet();
    for (Measure::IMeasurementFeature* f : {static_cast<Measure::IMeasurementFeature*>(from),
                                            static_cast<Measure::IMeasurementFeature*>(to)})
        db.MoveItemToDataSet(&set, f, false);
    Measure::RPMeasurement* distance =
        Measure::MakeMeasurement(Measure::MeasurementKind::DistancePointToPoint, from, to);
    db.MoveItemToDataSet(&set, distance, false);
    distance->selected = true;

    toolpagestest::PageHost host{L"Measure"};
    Page page;
    host.Show(page);
    CWnd* check = page.GetDlgItem(int(Page::kHideMeasurementsCheck));
    CWnd* button = page.GetDlgItem(int(Page::kDeleteSelectedButton));
    ASSERT_TRUE(check && button);
    const auto click = [&] {
        check->SendMessage(BM_CLICK, 0, 0);
    };
    EXPECT_EQ(page.IsDlgButtonChecked(int(Page::kHideMeasurementsCheck)), UINT(BST_UNCHECKED));
    EXPECT_TRUE(button->IsWindowEnabled());

    click();
    EXPECT_FALSE(Measure::AreMeasurementsShown(&db));
    EXPECT_FALSE(button->IsWindowEnabled()) << "nothing the user sees to delete";
    EXPECT_FALSE(Measure::DeleteSelectedMeasurements(set));
    EXPECT_EQ(view.Items<Measure::RPMeasurement>().size(), 1u);

    click();
    EXPECT_TRUE(Measure::AreMeasurementsShown(&db));
    EXPECT_TRUE(button->IsWindowEnabled());

    click();
    ASSERT_FALSE(Measure::AreMeasurementsShown(&db));
    {
        Measure::CToolPageMeasureAllInOne allInOne;
        toolpagestest::PageHost other{L"All"};
        other.Show(allInOne);
        EXPECT_TRUE(Measure::AreMeasurementsShown(&db)) << "opened unchecked";
        EXPECT_EQ(allInOne.IsDlgButtonChecked(int(Page::kHideMeasurementsCheck)), UINT(BST_UNCHECKED));
        other.box.RemovePage(&allInOne, false);
    }
    host.box.RemovePage(&page, false);
}

} // namespace
