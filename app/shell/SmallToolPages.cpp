#include "shell/SmallToolPages.h"

#include <type_traits>

#include "exchange/ordrix/OrdrixBridge.h"
#include "exchange/tags/PartTagsPage.h"
#include "exchange/tags/QuenlyPartTags.h"
#include "measure/ui/AllInOnePage.h"
#include "measure/ui/AnglePage.h"
#include "measure/ui/AnnotationPage.h"
#include "measure/ui/DistancePage.h"
#include "measure/ui/InfoPage.h"
#include "measure/ui/RadiusPage.h"
#include "measure/ui/ReportPage.h"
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

// A measuring page as the frame's measurement page: its kind and its choices (the distance
// page's first kind 64 tells the box measuring from the distance mode).
template <class Page, ToolPages::IMeasurePage::Kind kKind>
class MeasurePageAccess : public ToolPages::IMeasurePage {
public:
    static Page* Current() { return dynamic_cast<Page*>(CMeasurementGroupedDockPropertyPage::GetActivePage()); }
    Kind GetKind() const override { return kKind; }
    int32_t GetValue(int32_t which) const override
    {
        const auto* page = Current();
        if (!page)
            return 0;
        return which == 0 ? page->GetFirstKind() : which == 1 ? page->GetSecondKind() : page->GetSecondOption();
    }
    // A running distance mode's state goes back onto its page; the other pages do not take
    // one yet.
    void TakeValue(int32_t which, int32_t value, int32_t third) override
    {
        if constexpr (std::is_base_of_v<Measure::CToolPageMeasureDistance, Page>) {
            if (Page* page = Current())
                which == 0 ? page->TakeFirstKind(value, third) : page->TakeSecondKind(value, third);
        }
    }
    void RefreshControls() override
    {
        if constexpr (std::is_base_of_v<Measure::CToolPageMeasureDistance, Page>) {
            if (Page* page = Current())
                page->RefreshControls();
        }
    }
};

using AllInOnePageAccess =
    MeasurePageAccess<Measure::CToolPageMeasureAllInOne, ToolPages::IMeasurePage::Kind::AllInOne>;
using DistancePageAccess = MeasurePageAccess<Measure::CToolPageMeasureDistance, ToolPages::IMeasurePage::Kind::Distance>;
using AnglePageAccess = MeasurePageAccess<Measure::CToolPageMeasureAngle, ToolPages::IMeasurePage::Kind::Angle>;
using RadiusPageAccess = MeasurePageAccess<Measure::CToolPageMeasureRadius, ToolPages::IMeasurePage::Kind::Radius>;
using InfoPageAccess = MeasurePageAccess<Measure::CToolPageMeasureInfo, ToolPages::IMeasurePage::Kind::Information>;
using AnnotationPageAccess =
    MeasurePageAccess<Measure::CToolPageMeasureAnnotation, ToolPages::IMeasurePage::Kind::Annotation>;

constexpr UINT kNoOrderSystemText = 49403;

} // namespace

void InstallSmallToolPageFactories(bool install)
{
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::Grid, SmallPageFactory<CToolPageGrid>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::MeasureReal,
                                           SmallPageFactory<CToolPageRealMeasurements>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::PartOrdrixInfo,
                                           SmallPageFactory<CToolPagePartORDRIXInfo>(install));
    // The page shows what the order system tells of a part; without its connection there is
    // nothing to show, and the command says so.
    CToolSheetManager::RegisterPageRefusal(CToolSheetManager::PartOrdrixInfo,
                                           install ? CToolSheetManager::PageRefusal([] {
                                               if (Ordrix::IsProxyInstalled())
                                                   return std::wstring();
                                               CString why;
                                               why.LoadString(kNoOrderSystemText);
                                               return std::wstring(why.GetString());
                                           })
                                                   : CToolSheetManager::PageRefusal());
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::PartTags,
                                           SmallPageFactory<PartTags::CToolPageQuenlyPartTags>(install));
    PartTags::InstallPartTagsProperty(install);
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::CompanyLogo,
                                           SmallPageFactory<CToolPageCompanyLogo>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::Textures,
                                           SmallPageFactory<Textures::CToolPageTextures>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::MeasureDistance,
                                           SmallPageFactory<Measure::CToolPageMeasureDistance>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::MeasureAllInOne,
                                           SmallPageFactory<Measure::CToolPageMeasureAllInOne>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::MeasureAngle,
                                           SmallPageFactory<Measure::CToolPageMeasureAngle>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::MeasureRadius,
                                           SmallPageFactory<Measure::CToolPageMeasureRadius>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::MeasureInfo,
                                           SmallPageFactory<Measure::CToolPageMeasureInfo>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::MeasureAnnotation,
                                           SmallPageFactory<Measure::CToolPageMeasureAnnotation>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::MeasureReport,
                                           SmallPageFactory<Measure::CToolPageMeasureReport>(install));
    Measure::InstallMeasurementTools(install);
    static AllInOnePageAccess allInOneAccess;
    static DistancePageAccess distanceAccess;
    static AnglePageAccess angleAccess;
    static RadiusPageAccess radiusAccess;
    static InfoPageAccess infoAccess;
    static AnnotationPageAccess annotationAccess;
    ToolPages::GetToolPageAccess().activeMeasurePage =
        install ? std::function<ToolPages::IMeasurePage*()>([]() -> ToolPages::IMeasurePage* {
            // The all-in-one page is a distance page too: asked first.
            if (AllInOnePageAccess::Current())
                return &allInOneAccess;
            if (DistancePageAccess::Current())
                return &distanceAccess;
            if (AnglePageAccess::Current())
                return &angleAccess;
            if (RadiusPageAccess::Current())
                return &radiusAccess;
            if (AnnotationPageAccess::Current())
                return &annotationAccess;
            return InfoPageAccess::Current() ? &infoAccess : nullptr;
        })
                : nullptr;
    // A state goes to the page of its kind while that page is the one in use.
    ToolPages::GetToolPageAccess().measurePage =
        install ? std::function<ToolPages::IMeasurePage*(ToolPages::IMeasurePage::Kind)>(
                      [](ToolPages::IMeasurePage::Kind kind) -> ToolPages::IMeasurePage* {
                          ToolPages::IMeasurePage* active = ToolPages::GetToolPageAccess().activeMeasurePage();
                          // The all-in-one page takes what is meant for the distance page.
                          const bool distance = kind == ToolPages::IMeasurePage::Kind::Distance && active &&
                                                active->GetKind() == ToolPages::IMeasurePage::Kind::AllInOne;
                          return active && (active->GetKind() == kind || distance) ? active : nullptr;
                      })
                : nullptr;
    CMainFrame::RegisterTopBarFactory(
        install ? CMainFrame::TopBarFactory([] { return std::unique_ptr<CSimpleToolbar>(new CTopBar()); }) : nullptr);
}
