#pragma once
// Bringing a whole group of tool pages into one tool box: the box is the one titled with
// the group's caption (made when none is), each page is made on demand, first shown where
// it sits (so that its old box shows or hides as its tabs say) and then moved over. Also
// the toggle of one page in its box.
#include <cstdint>
#include <string>
#include <vector>

class CDockToolPage;
class CToolSheetManager;

namespace ToolSheetCommands {

struct ToolSheet {
    uint32_t command;
    const wchar_t* name;
    std::vector<std::wstring> pages;
    // The group command the sheet is named after, whose label titles the box where the
    // edition registers no such command (0: none).
    uint32_t group = 0;
};
// The frame's show-all commands with their groups, pages in tab order.
const std::vector<ToolSheet>& GetToolSheets();
// The page that the view group's command leaves hidden.
inline constexpr const wchar_t* kSectionPage = L"View.Toolsheet.View.Section";

// The last page of the list ends up active in the box; names the manager cannot make are
// skipped.
void ShowToolSheet(CToolSheetManager& manager, const std::wstring& title, const std::vector<std::wstring>& pages);
// Hidden when it exists and sits in a box; a box left without a tab is hidden too.
void HidePage(CToolSheetManager& manager, const std::wstring& name);
// A shown page is hidden, any other one in a box shown; nothing without a page.
void TogglePage(CToolSheetManager& manager, CDockToolPage* page);

} // namespace ToolSheetCommands
