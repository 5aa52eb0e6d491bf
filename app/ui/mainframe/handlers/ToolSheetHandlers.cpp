// The frame's show-all commands of the tool-sheet groups and the toggles of the single
// fixture pages.
#include "ui/guiframework/MGuiRegistrar.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/ToolSheetCommands.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/mainframe/handlers/FrameBinding.h"

namespace FrameHandling {

namespace {

// The group's box is titled as its show-all command reads.
std::wstring SheetTitle(const ToolSheetCommands::ToolSheet& sheet)
{
    return CToolSheetManager::GetSheetCaption(sheet.name, sheet.group);
}

template <uint32_t Command>
void OnToolSheet(CMainFrame& frame)
{
    CToolSheetManager* manager = frame.GetToolSheetManager();
    if (!manager)
        return;
    for (const ToolSheetCommands::ToolSheet& sheet : ToolSheetCommands::GetToolSheets())
        if (sheet.command == Command)
            ToolSheetCommands::ShowToolSheet(*manager, SheetTitle(sheet), sheet.pages);
    if (Command == 38461)
        ToolSheetCommands::HidePage(*manager, ToolSheetCommands::kSectionPage);
}

constexpr uint32_t kFixtureSheet = 38738;

const wchar_t* FixturePageName(CToolSheetManager::Kind kind)
{
    switch (kind) {
    case CToolSheetManager::HoldrexFixtures:
        return L"Holdrex.View.Toolsheet.Fixtures";
    case CToolSheetManager::HoldrexBeams:
        return L"Holdrex.View.Toolsheet.Beams";
    default:
        return L"Holdrex.View.Toolsheet.Baseplates";
    }
}

// A page not made yet (the fixture sheet was never opened) is made in the fixture sheet's
// box and shown: a toggle with nothing to toggle would leave the entry doing nothing.
template <CToolSheetManager::Kind Kind>
void OnFixturePage(CMainFrame& frame)
{
    CToolSheetManager* manager = frame.GetToolSheetManager();
    if (!manager)
        return;
    if (CDockToolPage* page = manager->GetPage(Kind); page && page->m_hWnd) {
        ToolSheetCommands::TogglePage(*manager, page);
        return;
    }
    for (const ToolSheetCommands::ToolSheet& sheet : ToolSheetCommands::GetToolSheets())
        if (sheet.command == kFixtureSheet)
            ToolSheetCommands::ShowToolSheet(*manager, SheetTitle(sheet), {FixturePageName(Kind)});
}

template <CToolSheetManager::Kind Kind>
void OnUpdateFixturePage(CMainFrame& frame, CCmdUI& ui)
{
    CToolSheetManager* manager = frame.GetToolSheetManager();
    CDockToolPage* page = manager ? manager->GetPage(Kind) : nullptr;
    EnableAndTick(ui, {}, page && page->m_hWnd && manager->IsInSight(page));
}

} // namespace

void BindToolSheetHandlers(Binder& b)
{
    b.Command(38461, &OnToolSheet<38461>);
    b.Command(38465, &OnToolSheet<38465>);
    b.Command(38466, &OnToolSheet<38466>);
    b.Command(38467, &OnToolSheet<38467>);
    b.Command(38585, &OnToolSheet<38585>);
    b.Command(kFixtureSheet, &OnToolSheet<kFixtureSheet>);
    b.Command(32856, &OnToolSheet<32856>);
    b.Command(32854, &OnToolSheet<32854>);
    b.Both(33534, &OnFixturePage<CToolSheetManager::HoldrexFixtures>, &OnUpdateFixturePage<CToolSheetManager::HoldrexFixtures>);
    b.Both(161, &OnFixturePage<CToolSheetManager::HoldrexBaseplates>, &OnUpdateFixturePage<CToolSheetManager::HoldrexBaseplates>);
    b.Both(5173, &OnFixturePage<CToolSheetManager::HoldrexBeams>, &OnUpdateFixturePage<CToolSheetManager::HoldrexBeams>);
}

} // namespace FrameHandling
