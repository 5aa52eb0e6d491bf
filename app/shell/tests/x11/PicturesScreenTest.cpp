// The pictures the program's frame shows, read back from the screen: the flow bar's steps,
// each of its five sub-toolbars in turn, the view bar, the top bar, each menu's entries, the
// view page's three buttons and the fix wizard's picture buttons page by page.
// Every image is a picture (at least 8 colours, none on over 70 % of it), and no two
// commands (or states) show the same image.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "FixWizardOnScreen.h"

#include <X11/keysym.h>

#include "guicontrols/buttons/MButtonBitmap.h"
#include "guicontrols/menus/MMenuEnhancer.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/toolpages/smallpages/TopBar.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Display.h"
#include "ui/controlkit/toolbars/FlowToolbar.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/mainframe/tests/PictureCheck.h"
#include "ui/mainframe/toolbars/FixedToolbars.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/fix/FixWizardDialog.h"
#include "ui/fix/FixWizardRecord.h"
#include "ui/toolpages/view/ToolPageView.h"

using app_screen::AppScreenHarness;

namespace {

// The toolbar draws an image this far inside a button whose caption sits beside or below it.
constexpr int kImageInset = 3;

struct Shown {
    std::string where;
    UINT command;
    int size;
    std::vector<unsigned long> pixels;
};

// The `size`-pixel square of the screen area with the most colours (where a picture lies in
// a button larger than it), and that count.
size_t RichestSquare(const CRect& area, int size, std::vector<unsigned long>& pixels)
{
    const int width = area.Width(), height = area.Height();
    std::vector<unsigned long> read;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            read.push_back(x11_test::ScreenPixel(area.left + x, area.top + y));
    size_t best = 0;
    for (int dy = 0; dy + size <= height; ++dy)
        for (int dx = 0; dx + size <= width; ++dx) {
            std::vector<unsigned long> square;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    square.push_back(read[size_t((dy + y) * width + dx + x)]);
            std::vector<unsigned long> sorted = square;
            std::sort(sorted.begin(), sorted.end());
            const size_t colours = size_t(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
            if (colours > best) {
                best = colours;
                pixels = std::move(square);
            }
        }
    return best;
}

// Each button's image as the screen shows it, where the toolbar draws it: centred without a
// caption, at the left with one beside it (a list bar), at the top with one below.
void ReadButtons(CSimpleToolbar& bar, const std::string& where, std::vector<Shown>& out)
{
    const int size = bar.GetImageSize();
    const bool list = (bar.GetStyle() & TBSTYLE_LIST) != 0;
    for (int i = 0; i < bar.GetCount(); ++i) {
        TBBUTTON b{};
        if (!bar.GetButton(i, &b) || (b.fsStyle & (BTNS_SEP | CFlowToolbar::kConnectorStyle)) || b.idCommand == 0 ||
            (b.fsState & TBSTATE_HIDDEN))
            continue;
        // A disabled button shows the strip's grey shadow, which is flat by design.
        if (!(b.fsState & TBSTATE_ENABLED)) {
            std::printf("not judged, disabled: %s %d\n", where.c_str(), b.idCommand);
            continue;
        }
        wchar_t text[200] = {};
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
        info.pszText = text;
        info.cchText = 200;
        bar.SendMessage(TB_GETBUTTONINFOW, WPARAM(i), reinterpret_cast<LPARAM>(&info));
        CRect r;
        bar.SendMessage(TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        bar.ClientToScreen(&r);
        // Where the image should lie; the search looks a few pixels around it (the bar's
        // own look may inset it) and takes the square with the most colours.
        POINT at{r.left + (r.Width() - size) / 2, r.top + (r.Height() - size) / 2};
        if (text[0] && list)
            at.x = r.left + kImageInset;
        else if (text[0])
            at.y = r.top + kImageInset;
        constexpr int kSearch = 4;
        Shown s{where + " " + std::to_string(b.idCommand), UINT(b.idCommand), size, {}};
        const size_t best = RichestSquare(CRect(at.x - kSearch, at.y - kSearch, at.x + size + kSearch,
                                                at.y + size + kSearch),
                                          size, s.pixels);
        if (std::getenv("PICTURES_DEBUG"))
            std::printf("%s at %d,%d rect %d,%d-%d,%d state %d style %d colours %zu\n", s.where.c_str(), int(at.x),
                        int(at.y), int(r.left), int(r.top), int(r.right), int(r.bottom), int(b.fsState),
                        int(b.fsStyle), best);
        out.push_back(std::move(s));
    }
}

// Where a window leaves its background unpainted, or a control takes a colour from outside
// the surface it samples, a solid block of pure red or black shows. Text and frames are thin:
// no 12-pixel square of either colour belongs to the look.
void ExpectNoBareArea(const RECT& area, const std::string& where)
{
    constexpr int kBlock = 12;
    const int width = area.right - area.left, height = area.bottom - area.top;
    const std::vector<unsigned long> pixels = AppScreenHarness::ScreenPixels(area);
    ASSERT_EQ(pixels.size(), size_t(width) * size_t(height)) << where << ": the screen could not be read";
    for (const unsigned long bare : {0xFF0000ul, 0x000000ul}) {
        // Per column, how many pixels of that colour end at the row in a run.
        std::vector<int> run(size_t(width), 0);
        for (int y = 0; y < height; ++y) {
            int across = 0;
            for (int x = 0; x < width; ++x) {
                int& down = run[size_t(x)];
                down = pixels[size_t(y) * size_t(width) + size_t(x)] == bare ? down + 1 : 0;
                across = down >= kBlock ? across + 1 : 0;
                if (across >= kBlock) {
                    ADD_FAILURE() << where << ": a bare " << (bare ? "red" : "black") << " area ends at "
                                  << area.left + x << "," << area.top + y;
                    return;
                }
            }
        }
    }
}

class PicturesScreenTest : public app_screen::SharedRunTest {};

TEST_F(PicturesScreenTest, EveryToolbarPictureIsAPictureAndEachCommandShowsItsOwn)
{
    AppScreenHarness& harness = *this->harness;
    CMainFrame* mainFrame = harness.Frame();
    ASSERT_NE(mainFrame, nullptr);
    CFlowToolbar* flow = FixedToolbars::FindFlowToolbar(*mainFrame);
    ASSERT_NE(flow, nullptr);
    CSimpleToolbar* view = nullptr;
    CTopBar* top = nullptr;
    for (CControlBar* bar : mainFrame->GetControlBars())
        if (auto* t = dynamic_cast<CTopBar*>(bar))
            top = t;
        else if (auto* s = dynamic_cast<CSimpleToolbar*>(bar); s && s != flow && s->GetParent() != flow)
            view = view ? view : s;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(top->IsWindowVisible()) << "the top bar is hidden";
    harness.PumpUntil([] { return false; }, 1); // the first paint of every bar

    std::vector<Shown> shown;
    ReadButtons(*flow, "flow step", shown);
    ReadButtons(*view, "view bar", shown);
    const size_t beforeTop = shown.size();
    ReadButtons(*top, "top bar", shown);
    EXPECT_GE(shown.size() - beforeTop, 3u) << "the top bar's enabled buttons: Options and Help at least";
    const struct {
        UINT step;
        const char* name;
    } steps[] = {{FixedToolbars::kPlatformStep, "platform"},
                 {FixedToolbars::kPartsStep, "parts"},
                 {FixedToolbars::kPositionStep, "position"},
                 {FixedToolbars::kVerifyStep, "verify"},
                 {FixedToolbars::kReportStep, "report"}};
    for (const auto& s : steps) {
        CSimpleToolbar* sub = flow->GetSubToolbar(s.step);
        ASSERT_NE(sub, nullptr) << s.name;
        flow->ShowSubToolbar(s.step, true);
        harness.PumpUntil([&] { return sub->IsWindowVisible() != FALSE; }, 5);
        harness.PumpUntil([] { return false; }, 1);
        ReadButtons(*sub, std::string(s.name) + " step", shown);
        flow->ShowSubToolbar(s.step, false);
        harness.PumpUntil([&] { return sub->IsWindowVisible() == FALSE; }, 5);
    }
    ASSERT_GE(shown.size(), 15u) << "the enabled steps, the view bar and what the sub-toolbars enable";

    for (const Shown& s : shown) {
        const bool picture = frametest::LooksLikeAPicture(s.pixels);
        EXPECT_TRUE(picture) << s.where << " shows no picture: " << [&] {
            std::string row;
            for (size_t k = 0; k < s.pixels.size(); k += size_t(s.size))
                row += std::to_string(s.pixels[k]) + (k + size_t(s.size) < s.pixels.size() ? " " : "");
            return row;
        }();
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i].command != shown[j].command && shown[i].size == shown[j].size)
                EXPECT_NE(shown[i].pixels, shown[j].pixels) << shown[i].where << " and " << shown[j].where;
}

// The view page's buttons show the state the page follows, one picture per state: the
// shading, bad edges and flipped triangles buttons differ from each other, and the flipped
// triangles button changes its picture with its state.
TEST_F(PicturesScreenTest, TheViewPageButtonsShowTheirStates)
{
    AppScreenHarness& harness = *this->harness;
    CToolSheetManager* sheets = harness.Frame()->GetToolSheetManager();
    auto* page = dynamic_cast<CToolPageView*>(sheets->CreateToolPageByName(CToolPageView::kToolSheetId, true));
    ASSERT_NE(page, nullptr) << "the layout holds no view page";
    // The page's own entry of View > Tool sheets, as a person opens it from wherever the run
    // left it: a box folded, hidden by a mode's layout, or another tab in front. The entry
    // brings a page out of sight forward; one in sight in a folded box goes with the first
    // choice and comes back, its box open, with the second.
    constexpr UINT kViewSheet = 38274;
    const auto choose = [&] { ::PostMessageW(harness.FrameWindow(), WM_COMMAND, kViewSheet, 0); };
    const auto forward = [&] {
        CDockToolBox* box = page->GetParentToolBox();
        return box && sheets->IsShown(page) && box->GetActivePage() == page && !box->IsMinimized() && page->m_hWnd &&
               ::IsWindowVisible(page->m_hWnd);
    };
    if (!forward()) {
        if (sheets->IsInSight(page))
            choose();
        choose();
    }
    ASSERT_TRUE(harness.PumpUntil(forward, 10)) << "the view page did not show";
    harness.PumpUntil([] { return false; }, 1);

    constexpr int kIcon = 16; // the theme's icon inside each wider cell
    const auto read = [&](UINT id, const std::string& where) {
        Shown s{where, id, kIcon, {}};
        CRect r;
        ::GetWindowRect(::GetDlgItem(page->m_hWnd, int(id)), &r);
        RichestSquare(r, kIcon, s.pixels);
        EXPECT_TRUE(frametest::LooksLikeAPicture(s.pixels)) << where << " shows no picture";
        return s;
    };
    const int flipped = page->GetFlippedState();
    const Shown buttons[] = {read(CToolPageView::kShadingButton, "shading"),
                             read(CToolPageView::kBadEdgesButton, "bad edges"),
                             read(CToolPageView::kFlippedButton, "flipped triangles")};
    for (size_t i = 0; i < std::size(buttons); ++i)
        for (size_t j = i + 1; j < std::size(buttons); ++j)
            EXPECT_NE(buttons[i].pixels, buttons[j].pixels) << buttons[i].where << " and " << buttons[j].where;

    // The menu's other state, as its item would choose it; then the state it had.
    const UINT other = flipped == 2 ? CToolPageView::kFlippedOn : CToolPageView::kFlippedNative;
    page->SendMessage(WM_COMMAND, MAKEWPARAM(other, 0), 0);
    harness.PumpUntil([] { return false; }, 1);
    EXPECT_NE(page->GetFlippedState(), flipped);
    const Shown changed = read(CToolPageView::kFlippedButton, "flipped triangles, other state");
    EXPECT_NE(changed.pixels, buttons[2].pixels) << "the flipped triangles button kept its picture";
    page->SendMessage(WM_COMMAND, MAKEWPARAM(CToolPageView::kFlippedOff + UINT(flipped), 0), 0);
    harness.PumpUntil([] { return false; }, 1);
    EXPECT_EQ(page->GetFlippedState(), flipped);
}

// The fix wizard as F6 opens it over a selected part, each page chosen by a click on its row
// of the page list: every enabled picture button shows its cell of the wizard's strip as a
// picture, and two buttons of one page with different cells show different pictures.
TEST_F(PicturesScreenTest, TheFixWizardsButtonsShowTheirPictures)
{
    app_screen::FixWizardOnScreen fix(*this->harness);
    ASSERT_EQ(fix.Open(), "");
    CDlgFixWizard* wizard = fix.Wizard();

    constexpr int kCell = 20, kIcon = 16;
    size_t judged = 0;
    for (int row = 0; row < fix.List()->GetItemCount(); ++row) {
        if (fix.IsSeparator(row))
            continue;
        ASSERT_NE(fix.ShowRow(row), nullptr) << "row " << row << " showed no page";
        const std::string where = "page " + std::to_string(wizard->GetCurrentPage()->GetKey());

        // The page's buttons and the wizard's own (Go), each where it draws its cell: at the
        // left, inside the frame's margin, centred in height.
        std::vector<HWND> windows;
        ::EnumChildWindows(
            wizard->m_hWnd,
            [](HWND child, LPARAM into) {
                reinterpret_cast<std::vector<HWND>*>(into)->push_back(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        std::vector<std::pair<int, Shown>> shown;
        for (HWND w : windows) {
            auto* button = dynamic_cast<MButtonBitmap*>(CWnd::FromHandlePermanent(w));
            // A button without a strip (Close, Help) draws its caption only.
            if (!button || !::IsWindowVisible(w) || !button->_DRAW_BITMAP())
                continue;
            // A drop container's fold button draws a two-colour arrow, not a picture: the
            // dialogs' screen test judges it.
            if (dynamic_cast<CDropContainer*>(CWnd::FromHandlePermanent(::GetParent(w))))
                continue;
            const std::string name = where + " button " + std::to_string(::GetDlgCtrlID(w));
            if (!::IsWindowEnabled(w)) {
                std::printf("not judged, disabled: %s\n", name.c_str());
                continue;
            }
            CRect client;
            button->GetClientRect(&client);
            const int margin = (button->GetStyle() & BS_FLAT) ? 0 : 4;
            CPoint at(margin, (client.Height() - kCell) / 2);
            button->ClientToScreen(&at);
            // Where another window lies over the cell, a person does not see it either.
            POINT middle{at.x + kCell / 2, at.y + kCell / 2};
            ::ScreenToClient(wizard->m_hWnd, &middle);
            EXPECT_EQ(hvn::win::WindowShownAt(wizard->m_hWnd, middle), w) << name << " lies under another window";
            Shown s{name, 0, kIcon, {}};
            const size_t colours = RichestSquare(CRect(at, CSize(kCell, kCell)), kIcon, s.pixels);
            EXPECT_TRUE(frametest::LooksLikeAPicture(s.pixels))
                << name << " (cell " << button->GetCurrentBitmap() << ") shows no picture at " << at.x << "," << at.y
                << ": " << colours << " colours";
            shown.emplace_back(button->GetCurrentBitmap(), std::move(s));
        }
        ExpectNoBareArea(AppScreenHarness::ScreenRect(wizard->m_hWnd), where);
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                if (shown[i].first != shown[j].first)
                    EXPECT_NE(shown[i].second.pixels, shown[j].second.pixels)
                        << shown[i].second.where << " and " << shown[j].second.where;
        judged += shown.size();
    }
    EXPECT_GE(judged, 15u) << "the pages' picture buttons";

    EXPECT_TRUE(fix.Close()) << "Close left it open";
}

} // namespace

namespace {

// How well the `size`-pixel square `picture` (read from a button) is found in the screen
// area: the best share, over the places the square fits, of its drawn pixels (those off its
// own background, its most frequent colour) the area shows within a few steps of each
// channel. The two faces an icon's soft edges are blended on may differ; its drawing does not.
double BestMatch(const std::vector<unsigned long>& picture, int size, const RECT& area)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    const std::vector<unsigned long> shown = AppScreenHarness::ScreenPixels(area);
    if (picture.size() != size_t(size) * size_t(size) || shown.size() != size_t(width) * size_t(height))
        return 0;
    std::vector<unsigned long> sorted = picture;
    std::sort(sorted.begin(), sorted.end());
    unsigned long background = 0;
    size_t longest = 0;
    for (size_t i = 0; i < sorted.size();) {
        const size_t j = size_t(std::upper_bound(sorted.begin(), sorted.end(), sorted[i]) - sorted.begin());
        if (j - i > longest)
            longest = j - i, background = sorted[i];
        i = j;
    }
    const auto near = [](unsigned long a, unsigned long b, int steps) {
        for (int shift : {16, 8, 0})
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > steps)
                return false;
        return true;
    };
    double best = 0;
    for (int dy = 0; dy + size <= height; ++dy)
        for (int dx = 0; dx + size <= width; ++dx) {
            size_t drawn = 0, same = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const unsigned long p = picture[size_t(y * size + x)];
                    if (near(p, background, 24))
                        continue;
                    ++drawn;
                    same += near(p, shown[size_t((dy + y) * width + dx + x)], 40);
                }
            if (drawn)
                best = std::max(best, double(same) / double(drawn));
        }
    return best;
}

// The steps after Escape closed a menu: Escape leaves the bar's item chosen for the keys; a
// click on the status bar, where no tool starts, gives the bar back to the next click.
std::array<app_screen::Step, 2> Closed(CMainFrame* frame)
{
    return {app_screen::Step{"the menu closed", [] { return AppScreenHarness::MenuPopup() == nullptr; },
                             [frame] {
                                 const RECT main = AppScreenHarness::ScreenRect(frame->GetSafeHwnd());
                                 AppScreenHarness::Click(POINT{(main.left + main.right) / 2, main.bottom - 8});
                             }},
            app_screen::Step{"the status bar clicked", [] { return true; }, {}}};
}

} // namespace

// A command in a menu shows the picture its button shows on a sub-toolbar: File > Import is
// the Parts step's Import, and not its Save.
TEST_F(PicturesScreenTest, AMenuEntryShowsThePictureOfItsSubToolbarButton)
{
    AppScreenHarness& harness = *this->harness;
    CMainFrame* frame = harness.Frame();
    ASSERT_NE(frame, nullptr);
    CFlowToolbar* flow = FixedToolbars::FindFlowToolbar(*frame);
    ASSERT_NE(flow, nullptr);
    // The step bar's buttons carry the main registrar's own ids of File.Part.Import and
    // File.Part.Save; the menu finds the entry by the command's name.
    constexpr int32_t import = 32925, save = 32865;

    CSimpleToolbar* parts = flow->GetSubToolbar(FixedToolbars::kPartsStep);
    ASSERT_NE(parts, nullptr);
    flow->ShowSubToolbar(FixedToolbars::kPartsStep, true);
    harness.PumpUntil([&] { return parts->IsWindowVisible() != FALSE; }, 5);
    harness.PumpUntil([] { return false; }, 1);
    std::vector<Shown> buttons;
    ReadButtons(*parts, "parts step", buttons);
    flow->ShowSubToolbar(FixedToolbars::kPartsStep, false);
    harness.PumpUntil([&] { return parts->IsWindowVisible() == FALSE; }, 5);
    const auto button = [&](int32_t command) -> const Shown* {
        for (const Shown& b : buttons)
            if (b.command == UINT(command) && b.size == 16)
                return &b;
        return nullptr;
    };
    ASSERT_NE(button(import), nullptr) << "the Parts step shows Import at 16 pixels";
    ASSERT_NE(button(save), nullptr) << "and Save";

    HMENU file = nullptr;
    RECT entry{};
    double same = 0, other = 0;
    const std::string stuck = harness.Run(
        {{"the frame at rest", [] { return true; },
          [&] { file = AppScreenHarness::OpenMenuHolding(frame, L"File.Part.Import"); }},
         {"Import's entry drawn as its button",
          [&] {
              const int at = file && AppScreenHarness::MenuPopup()
                                 ? AppScreenHarness::MenuPosition(frame, file, L"File.Part.Import")
                                 : -1;
              if (at < 0 || !::GetMenuItemRect(frame->GetSafeHwnd(), file, UINT(at), &entry))
                  return false;
              // The entry's picture column, left of its text.
              const RECT column{entry.left, entry.top, entry.left + 24, entry.bottom};
              same = BestMatch(button(import)->pixels, 16, column);
              other = BestMatch(button(save)->pixels, 16, column);
              return same >= 0.9;
          },
          [] { AppScreenHarness::Key(XK_Escape); }},
         Closed(frame)[0],
         Closed(frame)[1]},
        10);
    if (AppScreenHarness::MenuPopup())
        AppScreenHarness::Key(XK_Escape);
    EXPECT_EQ(stuck, "") << "Import's entry matches its button in " << same * 100 << " % of the drawn pixels";
    EXPECT_LT(other, 0.6) << "the entry looks like Save's button too: the comparison tells nothing";
}

// Each menu of the menu bar opened by a click, as a person opens it: every enabled entry the
// menus draw with a picture shows one (at least 8 colours) in its picture column, and two
// entries of one menu for different commands show different pictures unless the picture map
// gives one command's cell the other's picture.
TEST_F(PicturesScreenTest, EveryMenuEntryWithAPictureShowsOneOfItsOwn)
{
    AppScreenHarness& harness = *this->harness;
    CMainFrame* frame = harness.Frame();
    ASSERT_NE(frame, nullptr);
    MGuiController* controller = frame->GetController();
    ASSERT_NE(controller, nullptr);
    const MMenuEnhancer* pictures = controller->GetMenuEnhancer();
    ASSERT_NE(pictures, nullptr) << "the menus draw no pictures";
    HMENU bar = ::GetMenu(frame->GetSafeHwnd());
    ASSERT_NE(bar, nullptr);

    // Commands whose pictures are one on purpose: the move and rotate tools and their
    // interactive forms, the view's pan and the move tool.
    const auto sharing = [&](UINT a, UINT b) {
        const std::vector<std::vector<const wchar_t*>> alike = {
            {L"Tools.Translate", L"Tools.InteractiveTranslate", L"View.Pan"},
            {L"Tools.Rotate", L"Tools.InteractiveRotate"}};
        for (const auto& group : alike) {
            bool hasA = false, hasB = false;
            for (const wchar_t* name : group) {
                const int32_t id = controller->GetCommandId(name);
                hasA = hasA || UINT(id) == a;
                hasB = hasB || UINT(id) == b;
            }
            if (hasA && hasB)
                return true;
        }
        return false;
    };

    size_t judged = 0;
    for (int menu = 0; menu < ::GetMenuItemCount(bar); ++menu) {
        HMENU popup = ::GetSubMenu(bar, menu);
        if (!popup)
            continue;
        wchar_t title[100] = {};
        ::GetMenuStringW(bar, UINT(menu), title, 100, MF_BYPOSITION);
        const std::string where = "menu " + std::to_string(menu) + " (" + hvn::win::WideToUtf8(title) + ")";
        RECT item{};
        if (!::GetMenuItemRect(frame->GetSafeHwnd(), bar, UINT(menu), &item) || item.right <= item.left)
            continue; // a menu the bar does not show
        std::vector<Shown> entries;
        unsigned long long openedAt = 0;
        const std::string stuck = harness.Run(
            {{"the frame at rest", [] { return true; }, [&] { AppScreenHarness::Click(app_screen::Centre(item)); }},
             {"the menu open",
              [&] {
                  if (!AppScreenHarness::MenuPopup())
                      return false;
                  openedAt = openedAt ? openedAt : ::GetTickCount64();
                  return ::GetTickCount64() > openedAt + 300; // its entries drawn
              },
              [&] {
                  for (int at = 0; at < ::GetMenuItemCount(popup); ++at) {
                      const UINT id = ::GetMenuItemID(popup, at);
                      const _MMenuItem* record = id && id != UINT(-1) ? pictures->FindMenuItem(int(id)) : nullptr;
                      RECT entry{};
                      if (!record || record->image < 0 ||
                          !::GetMenuItemRect(frame->GetSafeHwnd(), popup, UINT(at), &entry))
                          continue;
                      const std::string name = where + " entry " + std::to_string(at) + " \"" +
                                               hvn::win::WideToUtf8(record->text.GetString()) + "\" (cell " +
                                               std::to_string(record->image) + ")";
                      // A disabled entry shows its picture embossed, flat by design.
                      if (::GetMenuState(popup, UINT(at), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) {
                          std::printf("not judged, disabled: %s\n", name.c_str());
                          continue;
                      }
                      Shown s{name, id, 16, {}};
                      // The picture column, left of the entry's text.
                      RichestSquare(CRect(entry.left, entry.top, entry.left + 24, entry.bottom), 16, s.pixels);
                      entries.push_back(std::move(s));
                  }
                  AppScreenHarness::Key(XK_Escape);
              }},
             Closed(frame)[0],
             Closed(frame)[1]},
            10);
        if (AppScreenHarness::MenuPopup())
            AppScreenHarness::Key(XK_Escape);
        ASSERT_EQ(stuck, "") << where;
        // A menu's 16 pixel pictures are drawn thin on a wide margin: judged by their colours.
        for (const Shown& e : entries) {
            std::vector<unsigned long> colours = e.pixels;
            std::sort(colours.begin(), colours.end());
            EXPECT_GE(std::unique(colours.begin(), colours.end()) - colours.begin(), 8)
                << e.where << " shows no picture";
        }
        for (size_t i = 0; i < entries.size(); ++i)
            for (size_t j = i + 1; j < entries.size(); ++j)
                if (entries[i].command != entries[j].command && !sharing(entries[i].command, entries[j].command))
                    EXPECT_NE(entries[i].pixels, entries[j].pixels) << entries[i].where << " and " << entries[j].where;
        judged += entries.size();
    }
    EXPECT_GE(judged, 10u) << "the menus' enabled entries with pictures";
}

TEST_F(PicturesScreenTest, TheMainWindowCarriesTheProgramsIconInBothSizes)
{
    CMainFrame* frame = this->harness->Frame();
    ASSERT_NE(frame, nullptr);
    // What the window manager shows in the title bar and the task bar: a picture on at least
    // a quarter of the square, the rest transparent.
    for (auto [kind, size] : {std::pair{1, 32}, std::pair{0, 16}}) {
        SCOPED_TRACE(size);
        const auto icon = reinterpret_cast<HICON>(::SendMessageW(frame->GetSafeHwnd(), WM_GETICON, kind, 0));
        std::vector<uint32_t> pixels, opaque;
        int cx = 0, cy = 0;
        ASSERT_TRUE(hvn::win::IconPixels(icon, cx, cy, pixels));
        EXPECT_EQ(cx, size);
        EXPECT_EQ(cy, size);
        for (uint32_t p : pixels)
            if ((p >> 24) >= 128)
                opaque.push_back(p);
        EXPECT_GE(opaque.size() * 4, pixels.size());
        EXPECT_TRUE(frametest::LooksLikeAPicture(opaque));
    }
}
