// The frame's side of the fix wizard: what it does when the wizard closes, the fix pages'
// refresh after the hole tools, and the way of the marking modes to the Holes page.
#include "document/DocumentHooks.h"
#include "platform/mfc/CDocView.h"
#include "ui/guiframework/FrameRelays.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/windows/ToolPageState.h"
#include "ui/mainframe/fix/FixWizardHooks.h"
#include "ui/mainframe/handlers/FrameServices.h"

namespace {

using PageKind = ToolPages::IFixToolPage::Kind;

std::vector<ToolPages::IFixToolPage*> FixPages()
{
    const auto& pages = ToolPages::GetToolPageAccess().fixPages;
    return pages ? pages() : std::vector<ToolPages::IFixToolPage*>{};
}

bool WizardOpen() { return DocumentHooks::GetFixUtilities().IsFixWizardRunning(); }

} // namespace

void CMainFrame::OnFixWizardClosed()
{
    // The wizard's record has already forgotten it; a tool chosen for it goes with it.
    ToolPages::SetFixToolCode(0);
    if (CView* view = GetActiveView(); view && view->m_hWnd)
        view->SetFocus();
    // The wizard may have changed the fix profile the pages show: the automatic page takes
    // it again, the triangle and hole pages show their own values again.
    for (ToolPages::IFixToolPage* page : FixPages()) {
        if (!page)
            continue;
        switch (page->GetKind()) {
        case PageKind::Automatic:
            page->ReadControls();
            page->ReloadFromProfile();
            break;
        case PageKind::Triangle:
        case PageKind::Hole:
            page->ReadControls();
            page->ShowData();
            break;
        default:
            break;
        }
    }
    RefreshFixPages();
}

void CMainFrame::RefreshFixPages()
{
    if (CWnd* options = GetToolWindow(FrameToolWindow::FillHoleOptions); options && options->m_hWnd)
        if (auto* reader = dynamic_cast<ISettingsReader*>(options))
            reader->ReadSettings();
    for (ToolPages::IFixToolPage* page : FixPages())
        if (page && page->GetKind() == PageKind::Hole)
            page->ReloadFromProfile();
    if (FixWizardHooks::IFixWizardSide* wizard = FixWizardHooks::GetFixWizardSide(); wizard && WizardOpen())
        wizard->RefreshPage(FixWizardHooks::kHolesPage);
}

bool CMainFrame::CanRunFixWizard()
{
    return FrameHandling::Services().GetFact(FrameHandling::Fact::SelectedParts) > 0;
}

void CMainFrame::ActivateFixWizardHolesPage()
{
    if (FixWizardHooks::IFixWizardSide* wizard = FixWizardHooks::GetFixWizardSide(); wizard && WizardOpen())
        wizard->ActivatePage(FixWizardHooks::kHolesPage);
}
