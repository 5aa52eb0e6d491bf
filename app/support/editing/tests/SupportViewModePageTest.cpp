// The support view-mode page over the data sets' own view parameters: the boxes write their
// bits at once, the outline box follows the surface box, the shading commands change only
// what they name and are heard only when they changed something, and another data set's
// activation shows its settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../../../model/operations/tests/PartOperationsTestSupport.h"
#include "../../../ui/toolpages/tests/ToolPagesTestSupport.h"
#include "model/scene/database/DataSet.h"
#include "platform/win/window/Input.h"
#include "support/MSupport.h"
#include "support/SupportServices.h"
#include "support/editing/pages/SupportViewModePage.h"
#include "support/items/ViewParameters.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using SupportGeneration::ViewParameters;

class SupportViewModePage : public partops::Scene {
protected:
    SupportViewModePage()
    {
        InstallSupportServices();
        db.ActivateDataSet(db.GetMainDataSet());
        page = std::make_unique<CToolPageSupportViewMode>();
        host.Show(*page);
    }
    ~SupportViewModePage() override
    {
        host.box.RemovePage(page.get(), true);
        page.reset();
        MSupport::SetPerforationsShown(true);
        RemoveSupportServices();
    }
    uint32_t Flags() const { return SupportGeneration::GetViewParameters()->displayFlags; }
    void Click(UINT box, bool on)
    {
        page->CheckDlgButton(int(box), on ? BST_CHECKED : BST_UNCHECKED);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(box, BN_CLICKED), 0);
    }
    bool Checked(UINT box) const { return page->IsDlgButtonChecked(int(box)) == BST_CHECKED; }
    bool Enabled(UINT id) const { return page->GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
    size_t FlagNotifications()
    {
        const std::vector<std::string> all = heard.Take();
        return size_t(std::count_if(all.begin(), all.end(), [](const std::string& s) { return s.rfind("doc:35:", 0) == 0; }));
    }

    preferencestest::TestRoot m_test{"corvan-supportviewpage-"};
    toolpagestest::PageHost host{L"Support"};
    std::unique_ptr<CToolPageSupportViewMode> page;
};

} // namespace

TEST(SupportViewModeImage, TheButtonShowsTheViewMode)
{
    struct Case {
        uint32_t flags;
        int image;
    } cases[] = {{0x01, 0}, {0x03, 3}, {0x02, 3}, {0x41, 6}, {0x00, 6}, {0x1D, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CToolPageSupportViewMode::ButtonImage(c.flags), c.image) << std::hex << c.flags;
}

TEST_F(SupportViewModePage, TheBoxesWriteTheirBitsAndTheOutlineFollowsTheSurface)
{
    ASSERT_TRUE(page->m_hWnd) << "template 1177 is there";
    ASSERT_EQ(Flags(), ViewParameters::kDefaultFlags);
    EXPECT_TRUE(Checked(CToolPageSupportViewMode::kShowSurface));
    EXPECT_TRUE(Checked(CToolPageSupportViewMode::kSurfaceOutline));
    EXPECT_TRUE(Enabled(CToolPageSupportViewMode::kSurfaceOutline));

    Click(CToolPageSupportViewMode::kShowSurface, false);
    EXPECT_FALSE(Flags() & ViewParameters::ShowSurface);
    EXPECT_FALSE(Enabled(CToolPageSupportViewMode::kSurfaceOutline)) << "disabled at once";
    EXPECT_TRUE(Checked(CToolPageSupportViewMode::kSurfaceOutline)) << "keeps its state";
    EXPECT_TRUE(Flags() & ViewParameters::SurfaceAsOutline) << "and its bit";

    const struct {
        UINT box;
        uint32_t bit;
    } boxes[] = {{CToolPageSupportViewMode::kProjectedSupport, ViewParameters::ShowProjectedSupport},
                 {CToolPageSupportViewMode::kAutoSelection, ViewParameters::SectionCut}};
    for (const auto& b : boxes) {
        const bool was = (Flags() & b.bit) != 0;
        Click(b.box, !was);
        EXPECT_EQ((Flags() & b.bit) != 0, !was) << b.box;
    }
    Click(CToolPageSupportViewMode::kHighlight, true);
    EXPECT_TRUE(SupportGeneration::GetViewParameters()->highlightSurface);
    Click(CToolPageSupportViewMode::kPerforations, false);
    EXPECT_FALSE(SupportGeneration::GetViewParameters()->showPerforations);
}

TEST_F(SupportViewModePage, HideThenShowReturnsTheModeAndUnchangedFlagsAreNotHeard)
{
    page->RunShadingCommand(CToolPageSupportViewMode::kShadeTriangles);
    EXPECT_EQ(Flags() & 0x43, 0x03u);
    EXPECT_EQ(page->GetButtonImage(), 3);
    EXPECT_EQ(FlagNotifications(), 1u);
    const uint32_t before = Flags();

    page->RunShadingCommand(CToolPageSupportViewMode::kHide);
    EXPECT_EQ(page->GetButtonImage(), 6);
    page->RunShadingCommand(CToolPageSupportViewMode::kShow);
    EXPECT_EQ(Flags(), before);
    EXPECT_EQ(page->GetButtonImage(), 3);
    EXPECT_EQ(FlagNotifications(), 2u);

    page->RunShadingCommand(CToolPageSupportViewMode::kShow);
    EXPECT_EQ(FlagNotifications(), 0u) << "nothing changed";
    EXPECT_TRUE(manager.GetUndoList().empty()) << "a display choice keeps no undo";
}

TEST_F(SupportViewModePage, AnotherDataSetShowsItsOwnSettings)
{
    auto* side = new CorvanCore::DataSet();
    db.AddDataSet(side);
    ViewParameters own;
    own.displayFlags = ViewParameters::Shaded | ViewParameters::ShowProjectedSupport;
    own.showPerforations = false;
    SupportGeneration::SetViewParameters(&own, side);
    db.ActivateDataSet(side);
    EXPECT_FALSE(Checked(CToolPageSupportViewMode::kShowSurface));
    EXPECT_TRUE(Checked(CToolPageSupportViewMode::kProjectedSupport));
    EXPECT_FALSE(Checked(CToolPageSupportViewMode::kPerforations));
    db.ActivateDataSet(db.GetMainDataSet());
    EXPECT_TRUE(Checked(CToolPageSupportViewMode::kShowSurface));
    EXPECT_TRUE(Checked(CToolPageSupportViewMode::kPerforations));
}
