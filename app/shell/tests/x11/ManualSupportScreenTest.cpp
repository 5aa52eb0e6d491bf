// Supports placed by hand as a person does it in the running program: Modules > Support >
// Enter manual puts the program into the support module (its menus, bars and surface pages);
// Tools > Add point support and a click on the selected part make a point support in one
// undo step, and the view shows it; Edit > Undo takes it away again, and File > Exit leads
// back to the main module. The same round trip leaves the View box on the screen when boxes
// were made while the program ran.
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include "kernel/mesh/core/MStlBase.h"
#include "machines/MSAXMachine.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/window/Window.h"
#include "support/MSupport.h"
#include "support/SupportServices.h"
#include "support/editing/edit2d/DlgEdit2D.h"
#include "support/editing/pages/SupportSurfaceListPage.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/guiframework/MGuiManaged.h"
#include "ui/mainframe/windows/ToolSheetManager.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::LastKind;
using app_screen::SharedRunTest;
using app_screen::UndoSteps;

namespace {

constexpr int32_t kPointSupportKind = 146;
constexpr UINT kBottomView = 32791, kIsoView = 32792, kBuildPlatform = 32887;
constexpr int32_t kRaise = 100000; // 10 mm

CorvanCore::DataSet* ActiveSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase()->GetActiveDataSet() : nullptr;
}

// A bar menu's entry that is a sub-menu holding the command: the bar's index, the entry's
// position and the sub-menu.
struct SubMenuEntry {
    int bar = -1;
    int position = -1;
    HMENU menu = nullptr;
};

SubMenuEntry FindSubMenuHolding(CMainFrame* frame, const wchar_t* command)
{
    HMENU bar = ::GetMenu(frame->GetSafeHwnd());
    for (int i = 0; bar && i < ::GetMenuItemCount(bar); ++i) {
        HMENU popup = ::GetSubMenu(bar, i);
        for (int j = 0; popup && j < ::GetMenuItemCount(popup); ++j)
            if (HMENU sub = ::GetSubMenu(popup, j); sub && AppScreenHarness::MenuPosition(frame, sub, command) >= 0)
                return {i, j, sub};
    }
    return {};
}

// Clicks the bar's menu open whose sub-menu holds Enter manual (Modules).
void OpenMenuOfEnterManual(AppScreenHarness& harness, HWND frame, SubMenuEntry& support, HMENU& modules)
{
    support = FindSubMenuHolding(harness.Frame(), L"Support.Enter.Manual");
    ASSERT_GE(support.bar, 0) << "a sub-menu holds Enter manual";
    modules = ::GetSubMenu(::GetMenu(frame), support.bar);
    RECT item{};
    ::GetMenuItemRect(frame, ::GetMenu(frame), UINT(support.bar), &item);
    AppScreenHarness::Click(Centre(item));
}

// The screen rectangle of an entry of an open pop-up; empty while that pop-up is closed.
RECT OpenEntry(HWND frame, HMENU popup, int position)
{
    RECT r{};
    if (position < 0 || !::GetMenuItemRect(frame, popup, UINT(position), &r))
        return RECT{};
    return r;
}

bool IsOpen(HWND frame, HMENU popup, int position)
{
    const RECT r = OpenEntry(frame, popup, position);
    return ::IsRectEmpty(&r) == FALSE;
}

bool Greyed(HMENU popup, int position)
{
    return (::GetMenuState(popup, UINT(position), MF_BYPOSITION) & MF_GRAYED) != 0;
}

// Once the pop-up shows, a click on the command's entry, which must not be greyed.
app_screen::Step ChooseFromMenu(const char* what, AppScreenHarness& harness, HWND frame, const HMENU& menu,
                                const wchar_t* command)
{
    const auto at = [&harness, &menu, command] {
        return AppScreenHarness::MenuPosition(harness.Frame(), menu, command);
    };
    return {what, [frame, &menu, at] { return IsOpen(frame, menu, at()); },
            [frame, &menu, at, what] {
                ASSERT_FALSE(Greyed(menu, at())) << what << ": the entry is greyed";
                AppScreenHarness::Click(Centre(OpenEntry(frame, menu, at())));
            }};
}

// The pixels of the rectangle that differ from the picture taken before.
int ChangedPixels(const std::vector<unsigned long>& before, const RECT& r)
{
    const std::vector<unsigned long> now = AppScreenHarness::ScreenPixels(r);
    if (now.size() != before.size())
        return -1;
    int changed = 0;
    for (size_t i = 0; i < now.size(); ++i)
        changed += now[i] != before[i];
    return changed;
}

// The captions of the menu bar's items as the bar shows them.
std::vector<std::wstring> BarCaptions(HWND frame)
{
    std::vector<std::wstring> captions;
    HMENU bar = ::GetMenu(frame);
    for (int i = 0; bar && i < ::GetMenuItemCount(bar); ++i) {
        wchar_t text[64] = {};
        ::GetMenuStringW(bar, UINT(i), text, 64, MF_BYPOSITION);
        captions.emplace_back(text);
    }
    return captions;
}

bool InModule(int32_t module, const wchar_t* mode)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    auto* managed = dynamic_cast<MGuiManaged*>(AfxGetMainWnd());
    return application && application->GetActiveModule() == module && managed && managed->GetCurrentModeName() == mode;
}

// A wait of its own length, for the view to settle after the pointer moved.
std::function<bool()> After(std::chrono::steady_clock::time_point& since, int milliseconds)
{
    return [&since, milliseconds] {
        return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(milliseconds);
    };
}

using ManualSupportScreen = SharedRunTest;

TEST_F(ManualSupportScreen, EnterManualPlaceAPointSeeItUndoItAndExit)
{
    CorvanCore::Part* block = nullptr;
    SubMenuEntry support;
    HMENU modules = nullptr, tools = nullptr, edit = nullptr, file = nullptr;
    RECT viewRect{};
    POINT underneath{}, parked{};
    std::vector<unsigned long> picture;
    std::chrono::steady_clock::time_point moved;
    size_t before = 0;
    int shownChange = 0, leftAfterUndo = -1;
    bool surfacePageShown = false, editorMadeHidden = false, exitInMenu = false;
    const std::vector<std::wstring> mainBar = BarCaptions(frame);
    std::vector<std::wstring> supportBar, backBar;
    const auto view = [&] { return harness->Frame()->GetActiveView(); };
    const auto pointTool = [] {
        CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
        return mouse && mouse->GetActiveModeIndex() == CorvanCore::MouseModes::Support;
    };
    const std::string stuck = harness->Run({
        {"the block selected alone, a machine on the platform",
         [&] {
             const std::vector<CorvanCore::Part*> parts = CorvanCore::ItemsOf<CorvanCore::Part>(ActiveSet());
             block = parts.empty() ? nullptr : parts.front();
             return block != nullptr;
         },
         [&] {
             for (CorvanCore::Part* part : CorvanCore::ItemsOf<CorvanCore::Part>(ActiveSet()))
                 part->SetSelected(part == block);
             // Supports stand under faces turned downwards: the block raised 10 mm over the
             // platform and seen from below.
             block->GetStl()->Translate(0, 0, kRaise);
             block->DiscardRenderingData();
             ::PostMessageW(frame, WM_COMMAND, kBottomView, 0);
             // The program reports the part moved at its next quiet moment: before the person
             // goes on, as the moves of a tool would be.
             harness->Settle();
             ASSERT_EQ(SupportGeneration::GetPartSupport(block), nullptr);
             MachineLayer::SetMachine(ActiveSet(), new MachineLayer::MachineRP());
             OpenMenuOfEnterManual(*harness, frame, support, modules);
         }},
        {"Modules open", [&] { return IsOpen(frame, modules, support.position); },
         [&] { AppScreenHarness::Click(Centre(OpenEntry(frame, modules, support.position))); }},
        ChooseFromMenu("Modules > Support open", *harness, frame, support.menu, L"Support.Enter.Manual"),
        {"in the support module, its mode shown",
         [&] { return !AppScreenHarness::MenuPopup() && InModule(1, L"Support"); },
         [&] {
             CDlgEdit2D* editor = CDlgEdit2D::Instance();
             editorMadeHidden = editor && editor->m_hWnd && !editor->IsWindowVisible();
             EXPECT_NE(SupportGeneration::GetPartSupport(block), nullptr) << "the block has a support to edit";
             harness->Settle();
             // Seen from below, the platform would take the clicks meant for the block.
             ::PostMessageW(frame, WM_COMMAND, kBuildPlatform, 0);
         }},
        {"the surface list page on the screen, the platform hidden",
         [&] {
             MachineLayer::IMachine* machine = MachineLayer::GetMachine(ActiveSet());
             if (!machine || machine->IsVisible())
                 return false;
             CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
             auto* page = sheets ? dynamic_cast<CToolPageSupportSurfaceList*>(
                                       sheets->GetPage(CToolSheetManager::SupportSurfaceList))
                                 : nullptr;
             return page && page->m_hWnd && ::IsWindowVisible(page->m_hWnd) &&
                    AppScreenHarness::Mapped(::GetAncestor(page->m_hWnd, GA_ROOT));
         },
         [&] {
             surfacePageShown = true;
             supportBar = BarCaptions(frame);
             file = ::GetSubMenu(::GetMenu(frame), 0);
             exitInMenu = AppScreenHarness::MenuPosition(harness->Frame(), file, L"Support.Exit") >= 0;
             tools = AppScreenHarness::OpenMenuHolding(harness->Frame(), L"Support.Tools.AddPointSupport");
             ASSERT_NE(tools, nullptr) << "the support mode's Tools menu";
         }},
        ChooseFromMenu("Tools open", *harness, frame, tools, L"Support.Tools.AddPointSupport"),
        // The pointer rests beside the parts while the picture without the support is taken.
        {"placing points", [&] { return !AppScreenHarness::MenuPopup() && pointTool(); },
         [&] {
             viewRect = AppScreenHarness::ScreenRect(view()->m_hWnd);
             parked = POINT{viewRect.left + 12, viewRect.bottom - 12};
             AppScreenHarness::MoveTo(parked);
             moved = std::chrono::steady_clock::now();
         }},
        {"the view settled", After(moved, 1500),
         [&] {
             picture = AppScreenHarness::ScreenPixels(viewRect);
             ASSERT_FALSE(picture.empty());
             // A point of the bottom face clear of the cube in the block's corner.
             MStlBase& mesh = *block->GetStl();
             const MMPoint3d<double> bottom((mesh.GetBoundingBoxMinX() + mesh.GetBoundingBoxMaxX() * 3) / 4,
                                            (mesh.GetBoundingBoxMinY() + mesh.GetBoundingBoxMaxY()) / 2,
                                            mesh.GetBoundingBoxMinZ());
             auto* shown = dynamic_cast<CorvanCore::DataSetView*>(view());
             ASSERT_NE(shown, nullptr);
             MMPoint3d<double> at;
             shown->GetViewTransformation().Transform(at, bottom, false);
             underneath = POINT{LONG(std::lround(at.x)), LONG(std::lround(at.y))};
             ::ClientToScreen(view()->m_hWnd, &underneath);
             before = UndoSteps();
             AppScreenHarness::Click(underneath);
         }},
        {"one point support step",
         [&] {
             MSupport* made = SupportGeneration::GetPartSupport(block);
             return UndoSteps() == before + 1 && made && made->SurfaceCount() == 1;
         },
         [&] {
             EXPECT_EQ(LastKind(), kPointSupportKind);
             AppScreenHarness::MoveTo(parked);
             moved = std::chrono::steady_clock::now();
         }},
        {"the point support on the screen",
         [&] { return After(moved, 300)() && ChangedPixels(picture, viewRect) > 30; },
         [&] {
             shownChange = ChangedPixels(picture, viewRect);
             // The program's report of the step at its next quiet moment leaves the tool on
             // for the next point.
             harness->Settle();
             EXPECT_TRUE(pointTool());
             edit = AppScreenHarness::OpenMenuHolding(harness->Frame(), L"Edit.Undo");
             ASSERT_NE(edit, nullptr);
         }},
        ChooseFromMenu("Edit open", *harness, frame, edit, L"Edit.Undo"),
        {"the step undone",
         [&] {
             MSupport* left = SupportGeneration::GetPartSupport(block);
             return !AppScreenHarness::MenuPopup() && UndoSteps() == before && left && left->SurfaceCount() == 0;
         },
         [&] {
             AppScreenHarness::MoveTo(parked);
             moved = std::chrono::steady_clock::now();
         }},
        {"the picture as before the point",
         [&] { return After(moved, 300)() && ChangedPixels(picture, viewRect) == 0; },
         [&] {
             leftAfterUndo = 0;
             file = AppScreenHarness::OpenMenuHolding(harness->Frame(), L"Support.Exit");
             ASSERT_NE(file, nullptr);
         }},
        ChooseFromMenu("File open", *harness, frame, file, L"Support.Exit"),
        {"back in the main module", [&] { return !AppScreenHarness::MenuPopup() && InModule(0, L"Main"); },
         [&] { backBar = BarCaptions(frame); }},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << " (changed pixels "
                               << (picture.empty() ? -1 : ChangedPixels(picture, viewRect)) << ")";
    EXPECT_TRUE(editorMadeHidden) << "the 2D editor is made, hidden, on entering";
    EXPECT_TRUE(surfacePageShown);
    EXPECT_TRUE(exitInMenu) << "the support mode's File menu ends in Exit";
    // The bar shows the mode of the module: Support's menus inside, Main's again after.
    EXPECT_EQ(mainBar.size(), 7u);
    EXPECT_FALSE(supportBar.empty());
    EXPECT_NE(supportBar, mainBar);
    EXPECT_EQ(backBar, mainBar);
    EXPECT_GT(shownChange, 30);
    EXPECT_EQ(leftAfterUndo, 0);
    EXPECT_FALSE(pointTool()) << "the placement ends with the module";
    EXPECT_EQ(SupportGeneration::GetPartSupport(block), nullptr) << "the support left empty goes";
    if (CDlgEdit2D* editor = CDlgEdit2D::Instance(); editor && editor->m_hWnd)
        EXPECT_FALSE(editor->IsWindowVisible());

    // The run goes on for the other screen tests: no machine, nothing selected, main module.
    if (AppScreenHarness::MenuPopup())
        AppScreenHarness::Key(XK_Escape);
    if (harness->App().GetActiveModule() != 0)
        harness->App().SwitchModule(harness->App().GetActiveModule(), 0);
    MachineLayer::SetMachine(ActiveSet(), nullptr);
    if (block) {
        block->GetStl()->Translate(0, 0, -kRaise);
        block->DiscardRenderingData();
        block->SetSelected(false);
    }
    ::PostMessageW(frame, WM_COMMAND, kIsoView, 0);
}


// Boxes made while the program runs (a page's first command makes one) take ids of the
// range the layouts' boxes hold fixed ids in. A second made box that took the View box's id
// made the layout's records and places land in one box after a module round trip, and the
// View box was gone from the screen. Two boxes made as at the program's start, then Modules >
// Support > Enter manual and File > Exit: the View box stands on the screen again, with its
// own title and its View page, and every box keeps an id of its own.
TEST_F(ManualSupportScreen, BoxesMadeAtRunTimeLeaveTheViewBoxOnTheScreenAfterARoundTrip)
{
    constexpr UINT kViewBoxId = 61440, kViewPageCommand = 38274;
    CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
    ASSERT_NE(sheets, nullptr);
    const auto viewBox = [&] { return dynamic_cast<CDockToolBox*>(harness->Frame()->GetControlBar(kViewBoxId)); };
    const auto viewBoxShown = [&] {
        CDockToolBox* box = viewBox();
        CDockToolPage* page = sheets->GetPage(CToolSheetManager::View);
        if (!box || !page || page->GetParentToolBox() != box || !sheets->IsShown(page) || !box->m_hWnd)
            return false;
        const RECT r = AppScreenHarness::ScreenRect(box->m_hWnd);
        return ::IsWindowVisible(box->m_hWnd) && AppScreenHarness::Mapped(::GetAncestor(box->m_hWnd, GA_ROOT)) &&
               !::IsRectEmpty(&r);
    };
    const auto title = [](CDockToolBox* box) {
        wchar_t text[128] = {};
        ::GetWindowTextW(box->m_hWnd, text, 128);
        return std::wstring(text);
    };
    CorvanCore::Part* block = nullptr;
    SubMenuEntry support;
    HMENU modules = nullptr, file = nullptr;
    std::wstring viewTitle;
    const std::string stuck = harness->Run({
        {"the block, a machine on the platform",
         [&] {
             const std::vector<CorvanCore::Part*> parts = CorvanCore::ItemsOf<CorvanCore::Part>(ActiveSet());
             block = parts.empty() ? nullptr : parts.front();
             return block != nullptr && viewBox() != nullptr;
         },
         [&] {
             for (CorvanCore::Part* part : CorvanCore::ItemsOf<CorvanCore::Part>(ActiveSet()))
                 part->SetSelected(part == block);
             MachineLayer::SetMachine(ActiveSet(), new MachineLayer::MachineRP());
             if (!viewBoxShown())
                 ::SendMessageW(frame, WM_COMMAND, kViewPageCommand, 0);
         }},
        {"the View box on the screen", viewBoxShown,
         [&] {
             viewTitle = title(viewBox());
             // The counter as the program starts with it.
             CDockToolBox::SetId(CDockToolBox::kFirstDynamicId);
             ASSERT_NE(sheets->CreateToolBox(L"Made first", 0), nullptr);
             ASSERT_NE(sheets->CreateToolBox(L"Made second", 0), nullptr);
             OpenMenuOfEnterManual(*harness, frame, support, modules);
         }},
        {"Modules open", [&] { return IsOpen(frame, modules, support.position); },
         [&] { AppScreenHarness::Click(Centre(OpenEntry(frame, modules, support.position))); }},
        ChooseFromMenu("Modules > Support open", *harness, frame, support.menu, L"Support.Enter.Manual"),
        {"in the support module", [&] { return !AppScreenHarness::MenuPopup() && InModule(1, L"Support"); },
         [&] {
             file = AppScreenHarness::OpenMenuHolding(harness->Frame(), L"Support.Exit");
             ASSERT_NE(file, nullptr);
         }},
        ChooseFromMenu("File open", *harness, frame, file, L"Support.Exit"),
        {"back in the main module", [&] { return !AppScreenHarness::MenuPopup() && InModule(0, L"Main"); }, {}},
        {"the View box on the screen again", viewBoxShown, {}},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    if (CDockToolBox* box = viewBox())
        EXPECT_EQ(title(box), viewTitle) << "the View box keeps its own title";
    std::vector<UINT> ids;
    for (CDockToolBox* box : sheets->GetToolBoxes())
        ids.push_back(box->GetDlgCtrlID());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "two boxes under one id";

    if (AppScreenHarness::MenuPopup())
        AppScreenHarness::Key(XK_Escape);
    if (harness->App().GetActiveModule() != 0)
        harness->App().SwitchModule(harness->App().GetActiveModule(), 0);
    MachineLayer::SetMachine(ActiveSet(), nullptr);
    if (block)
        block->SetSelected(false);
}

// A tool sheet's command makes its box at run time, titled with the sheet's caption, also
// in an edition that registers no command of that name. The command, then Modules >
// Support > Enter manual and File > Exit by clicks: the box is back once, with its title, and the
// command finds it again. Closed by the person, it stays closed in the later layouts of a
// mode that had recorded it shown (the quotation module's).
TEST_F(ManualSupportScreen, AToolSheetsBoxComesBackOnceWithItsTitleAndStaysClosedOnceClosed)
{
    constexpr int32_t kQuotationModule = 6;
    CMainFrame* main = harness->Frame();
    CToolSheetManager* sheets = main->GetToolSheetManager();
    ASSERT_NE(sheets, nullptr);
    // The desktop edition registers no command of the sheet's name nor its show-all command,
    // so no menu can hold it: the frame hears the command as an entry would send it.
    constexpr UINT kAnnotationCommand = 38585;
    const std::wstring title = L"Annotation"; // the sheet's caption as the language library gives it

    const auto boxesTitled = [&] {
        std::vector<CDockToolBox*> found;
        for (CDockToolBox* box : sheets->GetToolBoxes()) {
            wchar_t text[128] = {};
            ::GetWindowTextW(box->m_hWnd, text, 128);
            if (title == text)
                found.push_back(box);
        }
        return found;
    };
    const auto shownOnce = [&] {
        const std::vector<CDockToolBox*> found = boxesTitled();
        return found.size() == 1 && ::IsWindowVisible(found.front()->m_hWnd) && found.front()->GetTabCount() > 0;
    };
    const auto sendAnnotation = [&](const char* done, std::function<bool()> then) {
        return std::vector<app_screen::Step>{
            {"no menu open", [] { return !AppScreenHarness::MenuPopup(); },
             [&] { ::PostMessageW(frame, WM_COMMAND, kAnnotationCommand, 0); }},
            {done, then, {}},
        };
    };
    // The support module is entered with a part selected and a machine on the platform.
    CorvanCore::Part* block = nullptr;
    const std::vector<CorvanCore::Part*> parts = CorvanCore::ItemsOf<CorvanCore::Part>(ActiveSet());
    ASSERT_FALSE(parts.empty());
    block = parts.front();
    for (CorvanCore::Part* part : parts)
        part->SetSelected(part == block);
    MachineLayer::SetMachine(ActiveSet(), new MachineLayer::MachineRP());
    SubMenuEntry support;
    HMENU modules = nullptr, file = nullptr;
    std::vector<app_screen::Step> steps = sendAnnotation("the Annotation box on the screen", shownOnce);
    const std::vector<app_screen::Step> trip = {
        {"to the support module",
         [] { return true; }, [&] { OpenMenuOfEnterManual(*harness, frame, support, modules); }},
        {"Modules open", [&] { return IsOpen(frame, modules, support.position); },
         [&] { AppScreenHarness::Click(Centre(OpenEntry(frame, modules, support.position))); }},
        ChooseFromMenu("Modules > Support open", *harness, frame, support.menu, L"Support.Enter.Manual"),
        {"in the support module", [&] { return !AppScreenHarness::MenuPopup() && InModule(1, L"Support"); },
         [&] {
             EXPECT_FALSE(shownOnce()) << "the main mode's own box stays out of the support layout";
             file = AppScreenHarness::OpenMenuHolding(harness->Frame(), L"Support.Exit");
             ASSERT_NE(file, nullptr);
         }},
        ChooseFromMenu("File open", *harness, frame, file, L"Support.Exit"),
        {"back in the main module", [&] { return !AppScreenHarness::MenuPopup() && InModule(0, L"Main"); }, {}},
        {"the Annotation box on the screen again, once", shownOnce, {}},
    };
    steps.insert(steps.end(), trip.begin(), trip.end());
    const std::vector<app_screen::Step> again = sendAnnotation("the command finds its box", shownOnce);
    steps.insert(steps.end(), again.begin(), again.end());
    std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << " (boxes titled " << boxesTitled().size() << ")";

    // The quotation module takes the main mode's boxes as they stand and keeps its layout of
    // them; the person closes the box in between, as its close button does.
    const std::vector<CDockToolBox*> made = boxesTitled();
    if (stuck.empty() && made.size() == 1) {
        auto& app = harness->App();
        app.SwitchModule(0, kQuotationModule);
        harness->Settle();
        app.SwitchModule(kQuotationModule, 0);
        harness->Settle();
        ASSERT_TRUE(shownOnce());
        main->ShowControlBar(made.front(), FALSE, FALSE);
        app.SwitchModule(0, kQuotationModule);
        harness->Settle();
        EXPECT_FALSE(::IsWindowVisible(made.front()->m_hWnd)) << "closed, in the quotation module";
        app.SwitchModule(kQuotationModule, 0);
        harness->Settle();
        EXPECT_FALSE(::IsWindowVisible(made.front()->m_hWnd)) << "closed, back in the main module";
        EXPECT_EQ(boxesTitled().size(), 1u);
    }

    if (AppScreenHarness::MenuPopup())
        AppScreenHarness::Key(XK_Escape);
    if (harness->App().GetActiveModule() != 0)
        harness->App().SwitchModule(harness->App().GetActiveModule(), 0);
    for (CDockToolBox* box : boxesTitled())
        main->ShowControlBar(box, FALSE, FALSE);
    MachineLayer::SetMachine(ActiveSet(), nullptr);
    block->SetSelected(false);
}

} // namespace
