#include "shell/SmallToolPages.h"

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
    CMainFrame::RegisterTopBarFactory(
        install ? CMainFrame::TopBarFactory([] { return std::unique_ptr<CSimpleToolbar>(new CTopBar()); }) : nullptr);
}
