// The delete button of each measurement page removes its own kind of items: the distance,
// all-in-one and information pages the measurements, the annotation page the annotations.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "measure/ui/AllInOnePage.h"
#include "measure/ui/AnnotationPage.h"
#include "measure/ui/DistancePage.h"
#include "measure/ui/InfoPage.h"
#include "measure/ui/MeasurementPages.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"
#include "ui/toolpages/tests/ToolPagesTestSupport.h"

namespace {

using namespace Measure;

// Four pages are hosted in turn and their delete button is pressed by a sent WM_COMMAND. The
// deleting service is replaced by a recorder, so the test sees which filter was passed without any
// items having to exist.
TEST(PageDeleteFilters, EachPageDeletesItsOwnKindOfItems)
{
    preferencestest::TestRoot root{"corvan-pagefilters-"};
    InstallMeasurementPageServices();
    std::vector<int32_t> filters;
    // Assigned after the install call so that this one service is overridden. The recorder
    // captures the local vector by reference and must not outlive this test.
    GetMeasurementPageServices().deleteAllMeasurements = [&](int32_t filter) {
        filters.push_back(filter);
        return 2;
    };
    struct Case {
        std::unique_ptr<CMeasurementGroupedDockPropertyPage> page;
        int32_t filter;
    };
    Case cases[4];
    cases[0] = {std::make_unique<CToolPageMeasureDistance>(), CMeasurementGroupedDockPropertyPage::kDeleteMeasurements};
    cases[1] = {std::make_unique<CToolPageMeasureAllInOne>(), CMeasurementGroupedDockPropertyPage::kDeleteMeasurements};
    cases[2] = {std::make_unique<CToolPageMeasureInfo>(), CMeasurementGroupedDockPropertyPage::kDeleteMeasurements};
    cases[3] = {std::make_unique<CToolPageMeasureAnnotation>(), CMeasurementGroupedDockPropertyPage::kDeleteAnnotations};
    for (size_t i = 0; i < 4; ++i) {
        Case& c = cases[i];
        toolpagestest::PageHost host{L"Measure"};
        host.Show(*c.page);
        ASSERT_TRUE(c.page->m_hWnd);
        // Cleared before the click, so the comparison with a one-element vector also proves that
        // the click called the service exactly once.
        filters.clear();
        // Put there so that the empty text checked after the click shows that deleting cleared it.
        c.page->SetInfoText(L"shown");
        c.page->SendMessage(WM_COMMAND, MAKEWPARAM(CMeasurementGroupedDockPropertyPage::kDeleteAllButton, BN_CLICKED), 0);
        EXPECT_EQ(filters, std::vector<int32_t>{c.filter}) << "page " << i;
        EXPECT_TRUE(c.page->GetInfoText().empty());
        // The host dies at the end of this pass while the page lives on in the array, so the page
        // is taken out of the box first.
        host.box.RemovePage(c.page.get(), false);
    }
    // The services and hooks are global; replacing them with default ones drops the recorder
    // before the vector it refers to goes away.
    GetMeasurementPageServices() = MeasurementPageServices();
    GetMeasurementPageHooks() = MeasurementPageHooks();
}

} // namespace
