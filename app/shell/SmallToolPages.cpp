#include "shell/SmallToolPages.h"

#include "measure/ui/DistancePage.h"
#include "ui/mainframe/windows/ToolPageState.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/toolpages/smallpages/ToolPageCompanyLogo.h"
#include "ui/toolpages/smallpages/ToolPageGrid.h"
#include "ui/toolpages/smallpages/ToolPagePartORDRIXInfo.h"
#include "ui/toolpages/smallpages/ToolPageRealMeasurements.h"
#include "ui/toolpages/smallpages/ToolPageTextures.h"
#include "ui/toolpages/smallpages/TopBar.h"

namespace {

template <class Page>
CToolSheetManager::PageFactory SmallPageFactory(bool install)
{
    return install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* { return new Page(); }) : nullptr;
}

// The distance page as the frame's measurement page: its kind and its first choice, which
// tells the box measuring (64) from the distance mode.
class DistancePageAccess : public ToolPages::IMeasurePage {
public:
    Kind GetKind() const override { return Kind::Distance; }
    int32_t GetValue(int32_t which) const override
    {
        const auto* page = Page();
        if (!page)
            return 0;
        return which == 0 ? page->GetFirstKind() : which == 1 ? page->GetSecondKind() : page->GetSecondOption();
    }
    void RefreshControls() override {}
    static Measure::CToolPageMeasureDistance* Page()
    {
        return dynamic_cast<Measure::CToolPageMeasureDistance*>(CMeasurementGroupedDockPropertyPage::GetActivePage());
    }
};

} // namespace

void InstallSmallToolPageFactories(bool install)
{
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::Grid, SmallPageFactory<CToolPageGrid>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::MeasureReal,
                                           SmallPageFactory<CToolPageRealMeasurements>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::PartOrdrixInfo,
                                           SmallPageFactory<CToolPagePartORDRIXInfo>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::CompanyLogo,
                                           SmallPageFactory<CToolPageCompanyLogo>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::Textures,
                                           SmallPageFactory<Textures::CToolPageTextures>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::MeasureDistance,
                                           SmallPageFactory<Measure::CToolPageMeasureDistance>(install));
    Measure::InstallMeasurementTools(install);
    static DistancePageAccess distanceAccess;
    ToolPages::GetToolPageAccess().activeMeasurePage =
        install ? std::function<ToolPages::IMeasurePage*()>([]() -> ToolPages::IMeasurePage* {
            return DistancePageAccess::Page() ? &distanceAccess : nullptr;
        })
                : nullptr;
    CMainFrame::RegisterTopBarFactory(
        install ? CMainFrame::TopBarFactory([] { return std::unique_ptr<CSimpleToolbar>(new CTopBar()); }) : nullptr);
}
