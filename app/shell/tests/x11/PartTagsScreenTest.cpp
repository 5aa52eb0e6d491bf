// The job tool's part tags as a person reaches them: the part tool sheet (View.Toolsheet.Part,
// 38466) makes and shows the page, whose own command 38305 then toggles it; with every part selected, Add... asks for a name, and the name typed and
// confirmed with Enter is listed for the shown part and carried by each selected part.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "PageScrollOnScreen.h"
#include "PartListOnScreen.h"

#include "exchange/tags/PartTagsPage.h"
#include "exchange/tags/QuenlyPartTags.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/mainframe/windows/ToolSheetManager.h"

using app_screen::ActiveParts;
using app_screen::AppScreenHarness;

namespace {

class PartTagsScreenTest : public app_screen::SharedRunTest {};

std::wstring LineOf(HWND list, int line)
{
    wchar_t text[256] = {};
    ::SendMessageW(list, LB_GETTEXT, WPARAM(line), LPARAM(text));
    return text;
}

TEST_F(PartTagsScreenTest, TheTextEntryAddsAListedTagToEverySelectedPart)
{
    CToolSheetManager* sheets = harness->Frame() ? harness->Frame()->GetToolSheetManager() : nullptr;
    ASSERT_NE(sheets, nullptr);
    const std::vector<CorvanCore::Part*> parts = ActiveParts();
    ASSERT_GE(parts.size(), 2u);
    const std::wstring tag = L"ab";
    for (CorvanCore::Part* part : parts) {
        auto& tags = PartTags::GetOrCreateQuenlyPartTags(*part)->tags;
        tags.erase(PartTags::RemoveTag(tags.begin(), tags.end(), tag), tags.end());
    }

    PartTags::CToolPageQuenlyPartTags* page = nullptr;
    HWND entry = nullptr, list = nullptr;
    unsigned long long turn = 0; // the last notch of the wheel over the page's bar
    const std::string stuck = harness->Run({
        {"the program ready", [&] { return ::IsWindowVisible(frame) != FALSE; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 38466, 0); }}, // View.Toolsheet.Part
        {"the part-tags page made and shown in the part sheet",
         [&] {
             page = dynamic_cast<PartTags::CToolPageQuenlyPartTags*>(sheets->GetPage(CToolSheetManager::PartTags));
             return page && page->m_hWnd && sheets->IsShown(page);
         },
         [&] {
             // Its box may show another of its tabs: the person picks the page's tab.
             if (CDockToolBox* box = page->GetParentToolBox())
                 box->Activate(page);
         }},
        {"the part-tags page in front", [&] { return page->IsWindowVisible() != FALSE; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 57642, 0); }}, // Edit.SelectAll
        {"every part selected", app_screen::EveryActivePartSelected, [] {}},
        // A page taller than its box scrolls inside it: the wheel brings the button in sight.
        {"Add in sight",
         [&] {
             return app_screen::InSightOrWheel(::GetDlgItem(page->m_hWnd, int(PartTags::CToolPageQuenlyPartTags::kAdd)),
                                               turn);
         },
         [&] {
             list = ::GetDlgItem(page->m_hWnd, int(PartTags::CToolPageQuenlyPartTags::kTagList));
             // The button lies inside the page, where a person sees it.
             const RECT add = AppScreenHarness::ScreenRect(
                 ::GetDlgItem(page->m_hWnd, int(PartTags::CToolPageQuenlyPartTags::kAdd)));
             EXPECT_LE(add.bottom, AppScreenHarness::ScreenRect(page->m_hWnd).bottom);
             AppScreenHarness::Click(app_screen::Centre(add));
         }},
        {"the tag name entry with a greyed OK",
         [&] {
             entry = ::FindWindowW(nullptr, L"Add Tag");
             return entry && AppScreenHarness::Mapped(entry);
         },
         [&] {
             EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(entry, IDOK))) << "an empty name cannot be confirmed";
             AppScreenHarness::FocusOnScreen(entry);
             AppScreenHarness::Key(XK_a);
             AppScreenHarness::Key(XK_b);
         }},
        {"OK enabled by the typed name", [&] { return ::IsWindowEnabled(::GetDlgItem(entry, IDOK)) != FALSE; },
         [&] { AppScreenHarness::Key(XK_Return); }},
        {"the entry closed and the tag listed",
         [&] { return !::IsWindow(entry) && ::SendMessageW(list, LB_GETCOUNT, 0, 0) > 0; },
         [&] {
             const int count = int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
             EXPECT_EQ(LineOf(list, count - 1), tag);
             for (CorvanCore::Part* part : ActiveParts())
                 EXPECT_TRUE(PartTags::GetOrCreateQuenlyPartTags(*part)->Contains(tag)) << "a selected part lacks it";
         }},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

} // namespace
