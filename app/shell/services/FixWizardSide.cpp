/*
 * Joins the fix wizard and the fix tool pages to the main frame in both directions. The frame
 * starts and refreshes the wizard through one shared side object, and reaches the tool pages
 * through adapters that are made on demand, one per page address. The other way, the marking tools
 * and the closing wizard reach the frame through callbacks that look up the main window when
 * called. Running the wizard enters a front-end state, which is left at once if no wizard opened
 * and otherwise by the closed handler. Joining and separating run the same steps in opposite
 * order.
 */
#include "shell/services/FixWizardSide.h"

#include <map>
#include <memory>
#include <vector>

#include "model/scene/database/DataSetView.h"
#include "platform/mfc/CWinApp.h"
#include "ui/fix/FixWizardRecord.h"
#include "ui/fix/MarkingTools.h"
#include "ui/fix/profiles/FixWizardPageProfiles.h"
#include "ui/fix/toolpages/FixToolPages.h"
#include "ui/mainframe/commands/FixToolModes.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/mainframe/windows/ToolPageState.h"
#include "ui/mainframe/fix/FixWizardHooks.h"
#include "shell/services/SimplifiedFrontEnd.h"

namespace Corvan {

namespace {

class WizardSide : public FixWizardHooks::IFixWizardSide {
public:
    void Run() override
    {
        // Entered before the command, so the state is in place while the wizard opens. If a wizard
        // exists afterwards, leaving the state is up to the closed handler set in
        // JoinFixWizardToFrame.
        EnterFrontEndFixWizardState();
        Fix::RunFixWizardCommand();
        // A wizard that did not open has no end to report.
        if (!Fix::GetFixWizard())
            ReturnFromFrontEndFixWizardState();
    }
    void BroadcastUnitChanged() override { Fix::BroadcastFixWizardUnitChanged(); }
    void ActivatePage(int key) override { Fix::ActivateFixWizardPage(key); }
    void RefreshPage(int key) override { Fix::RefreshFixWizardPage(key); }
    void ClearMarkingTask() override { Fix::ClearFixWizardMarkingTask(); }
};

// Lives as long as the program, so the pointer installed in the hooks stays valid until separation
// replaces it with null.
WizardSide g_side;

// The frame's view of a fix tool page: the page's mode buttons by position, its data.
class FixPageSide : public ToolPages::IFixToolPage {
public:
    explicit FixPageSide(CToolPageFixBase& page) : m_page(&page) {}
    void Point(CToolPageFixBase& page) { m_page = &page; }
    Kind GetKind() const override
    {
        switch (m_page->GetFixKind()) {
        case CToolPageFixBase::Kind::Basic: return Kind::Basic;
        case CToolPageFixBase::Kind::Triangle: return Kind::Triangle;
        case CToolPageFixBase::Kind::Hole: return Kind::Hole;
        case CToolPageFixBase::Kind::Point: return Kind::Point;
        case CToolPageFixBase::Kind::Automatic: return Kind::Automatic;
        // Page kinds without a case above are all reported as Other.
        default: return Kind::Other;
        }
    }
    int32_t GetChosenTool() const override { return m_page->GetPressedModeButton(); }
    void SetChosenTool(int32_t tool) override
    {
        // Sets all three buttons, so that at most one stays pressed: tool 2 gives off, on, off,
        // and a number outside 1 to 3, such as 0, releases them all.
        for (int32_t position = 1; position <= 3; ++position)
            m_page->SetModeButton(position, position == tool);
    }
    void SetMarkingButton(int32_t position, bool checked) override { m_page->SetModeButton(position, checked); }
    void ReadControls() override
    {
        // The page base is cast to CWnd, and UpdateData needs a real window, so a page not yet
        // created is skipped. TRUE moves the controls' values into the page's members.
        if (auto* window = dynamic_cast<CWnd*>(m_page); window && window->m_hWnd)
            window->UpdateData(TRUE);
    }
    void ShowData() override
    {
        // FALSE goes the other way, from the members to the controls, under the same condition.
        if (auto* window = dynamic_cast<CWnd*>(m_page); window && window->m_hWnd)
            window->UpdateData(FALSE);
    }
    void ReloadFromProfile() override { m_page->UpdateFromProfile(); }

private:
    // Not owned. The adapter can outlive its page, so its methods may be called only while the
    // page exists.
    CToolPageFixBase* m_page;
};

// Sets the order of the list ExistingFixPages returns. It names the same kinds as
// InstallFixToolPages registers; a kind added only there would get a page that the list leaves
// out.
constexpr CToolSheetManager::Kind kFixPageKinds[] = {
    CToolSheetManager::FixAutomatic, CToolSheetManager::FixBasic,    CToolSheetManager::FixHole,
    CToolSheetManager::FixTriangle,  CToolSheetManager::FixShells,   CToolSheetManager::FixOverlaps,
    CToolSheetManager::FixPoint,
};

// One side per page address, pointed at the page it is asked for (a page made anew after a
// mode switch may take a former page's address).
ToolPages::IFixToolPage* SideOf(CToolPageFixBase* page)
{
    static std::map<CToolPageFixBase*, std::unique_ptr<FixPageSide>> sides;
    if (!page)
        return nullptr;
    // Looking up a new address inserts an empty entry, which the reference lets the next step fill
    // in place. Each side is held by its own pointer, so one returned earlier does not move when
    // the map grows.
    std::unique_ptr<FixPageSide>& side = sides[page];
    if (!side)
        side = std::make_unique<FixPageSide>(*page);
    side->Point(*page);
    return side.get();
}

std::vector<ToolPages::IFixToolPage*> ExistingFixPages()
{
    std::vector<ToolPages::IFixToolPage*> out;
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CToolSheetManager* sheets = frame ? frame->GetToolSheetManager() : nullptr;
    if (!sheets)
        return out;
    // A null page, or one that is not a fix page, casts to null, gets no side and is left out.
    // With only the point and basic pages present, the list holds basic, then point.
    for (CToolSheetManager::Kind kind : kFixPageKinds)
        if (ToolPages::IFixToolPage* side = SideOf(dynamic_cast<CToolPageFixBase*>(sheets->GetPage(kind))))
            out.push_back(side);
    return out;
}

template <class Page>
CToolSheetManager::PageFactory FixPageFactory(bool install)
{
    // The factory type is spelled out because a lambda and nullptr share no common type. Without
    // install the result is an empty factory, and registering that takes the page's former one
    // away.
    return install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* { return new Page(); }) : nullptr;
}

void InstallFixToolPages(bool install)
{
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::FixAutomatic, FixPageFactory<CToolPageFixAutomatic>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::FixBasic, FixPageFactory<CToolPageFixNormal>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::FixHole, FixPageFactory<CToolPageFixHole>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::FixTriangle, FixPageFactory<CToolPageFixTriangle>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::FixShells, FixPageFactory<CToolPageFixShell>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::FixOverlaps, FixPageFactory<CToolPageFixOverlap>(install));
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::FixPoint, FixPageFactory<CToolPageFixPoint>(install));
    // A reference to the shared access object: the assignments below change what its other users
    // call.
    ToolPages::ToolPageAccess& access = ToolPages::GetToolPageAccess();
    access.activeFixPage = install ? std::function<ToolPages::IFixToolPage*()>(
                                         [] { return SideOf(Fix::GetCurrentFixToolPage()); })
                                   : nullptr;
    access.fixPages = install ? std::function<std::vector<ToolPages::IFixToolPage*>()>(ExistingFixPages) : nullptr;
    Fix::SetFixToolPagesReload(install ? std::function<void()>(ToolPages::ReloadFixPagesFromProfile) : nullptr);
}

} // namespace

void JoinFixWizardToFrame()
{
    FixWizardHooks::InstallFixWizardSide(&g_side);
    InstallFixToolPages(true);
    // The callbacks are matched by position: the active data-set view, the chosen tool's code,
    // then switching the mouse mode for a view.
    Fix::InstallMarkingToolFrame({
        [] {
            auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
            return frame ? dynamic_cast<CorvanCore::DataSetView*>(frame->GetActiveView()) : nullptr;
        },
        [] {
            // Stays 0 when the call sets no code.
            int32_t code = 0;
            ToolPages::GetFixToolCode(code);
            return int(code);
        },
        [](CorvanCore::DataSetView* view) { ActivateMouseModeForToolPage(view); },
    });
    // The frame hears of the closing first, then the front-end state is left; the second step runs
    // even when there is no main frame.
    Fix::SetFixWizardClosedHandler([] {
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            frame->OnFixWizardClosed();
        ReturnFromFrontEndFixWizardState();
    });
}

void SeparateFixWizardFromFrame()
{
    // The reverse of joining: the callbacks into the frame go first, and the side through which
    // the frame calls the wizard goes last.
    Fix::SetFixWizardClosedHandler(nullptr);
    Fix::InstallMarkingToolFrame({});
    InstallFixToolPages(false);
    FixWizardHooks::InstallFixWizardSide(nullptr);
}

} // namespace Corvan
