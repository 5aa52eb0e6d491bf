// The light product's simplified front end on the screen: the start puts the parts on a
// platform of the edition's machine, whose tab the view shows in front; the prepare-platform command shows its container with
// the first page chosen (its part list following parts that come and go, the pick-and-place
// page's mode kept when the view is set up again), a click on the list chooses another page
// and Close returns; the tools command shows the tools container the same way (its rescale
// page listing the parts, its rotate page not, outside the jewellery line, and turning the
// parts by the view's own angles shows them from above, and its bottom-plane button opening
// the bottom-plane tool); copies typed on
// the duplicate page and Apply put the copies on the platform, and its part list follows;
// the save-and-unload page exports the platform and takes the parts added since back off;
// the main window's buttons open the states' containers, and the offset page moves the
// part's surface as one step; the nesting page's progress cancels by its button; the Kyvern
// main window opens the tray container, whose surface-quality page makes a part glossy, and
// the Kyvern tools' bottom-plane page opens the tray module while shown; the
// jewellery main window's reduction opens the marking panel, whose list selects the part
// chosen and whose Close goes back to the main window, and its smoothing the refine-and-smooth
// window the same way; the Kyvern tools' Cancel closes the tray module too; closing the
// program with a container open ends the run in each simplified product.
#include <gtest/gtest.h>

#include "../x11/AppScreenHarness.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>

#include "document/FrontEndSlots.h"
#include "dyndialog/progress/CDlgProgress.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/KyvernProperties.h"
#include "machines/editions/pages/platform/BottomPlaneCopies.h"
#include "machines/editions/pages/kyvern/KyvernModule.h"
#include "machines/editions/tests/FakeJobServer.h"
#include "model/scene/parts/Part.h"
#include "ui/toolpages/view/ViewTabs.h"
#include "ui/view/CorvanView.h"
#include "ui/view/TabCtrlView.h"
#include "model/scene/parts/UniquePart.h"
#include "machines/MSAXMachine.h"
#include "kernel/mesh/core/MStlBase.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "tools/advanced/parttools/RefineAndSmoothJewel.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/bars/MStatusBar.h"

using app_screen::AppScreenHarness;
using app_screen::Step;

namespace {

// Posted to the frame as WM_COMMAND, the way a menu item would send them, so a case can enter a
// state without clicking a button of the front end's main window.
constexpr UINT kPreparePlatformCommand = 38720, kToolsCommand = 38588;
// kList and kApply are looked up in both the Prepare Platform and the Tools container, and kApply
// in the jewellery Export dialog too. If one of these ids changes, steps in several cases stop
// finding their control and time out.
constexpr int kList = 1340, kApply = 1321, kCopiesEdit = 5540, kNestingPartsEdit = 5575;
// kImportButton also serves as the mark by which ShownMainWindow recognises the light and Kyvern
// main windows, so it has to stay a direct child of those windows.
constexpr int kImportButton = 5750, kToolsButton = 5743, kRepairButton = 5751, kSaveButton = 3, kPlatformButton = 4;
constexpr int kOffsetEdit = 5563, kOffsetOutward = 5568;
constexpr int kSaveFolderEdit = 5570, kSaveMergeCheck = 5572;
// kRotateEdit is the first of three consecutive ids, one per axis: the rotate page's edits are
// reached as kRotateEdit + axis, that is 5560, 5561 and 5562. The next id, 5563, already belongs
// to the offset page.
constexpr int kAddPartList = 5542, kDuplicatePartList = 5546, kRescalePartList = 5547, kRotatePartList = 5548,
              kRotateEdit = 5560, kRotateBottomPlane = 5609;
constexpr UINT kBottomPlaneCommand = 32889;
constexpr int kCrowd = 400; // cubes added for a nesting that takes long

// The test program's folder with the light product's definition in place of its own.
std::string LightProgramFolder(const testsupport::TempFolder& folder, const std::string& product)
{
    // The jewellery line is a product line of its own.
    const std::string line = product == "Corvan Jewelry" ? product : "Corvan";
    // The calls that take ec report trouble through it instead of throwing, so one link that can't
    // be made does not end the set-up.
    std::error_code ec;
    // On Linux /proc/self/exe is a link to the running executable, so its parent is the folder the
    // test program was built into, whatever the working directory is.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    // Each entry is linked rather than copied, which keeps the set-up quick. The product
    // definition has to be left out: with a link of that name in place, the stream below would
    // write through it and overwrite the test program's own Corvan.mpd.
    for (const auto& entry : std::filesystem::directory_iterator(program, ec))
        if (entry.path().filename() != "Corvan.mpd")
            std::filesystem::create_symlink(entry.path(), std::filesystem::path(folder.Path()) / entry.path().filename(), ec);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the caller starts the program. "Corvan Light" gives product line Corvan, product
    // Corvan Light and title "Corvan Light %v"; "Corvan Jewelry" gives the same words for line and
    // product.
    std::ofstream(folder.Path() + "/Corvan.mpd")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductDefinition><ProductLine>" << line << "</ProductLine>"
           "<Product>" << product << "</Product><Title>" << product << " %v</Title><Language>English</Language>"
           "</ProductDefinition>\n";
    return folder.Path();
}

// The first shown top-level window that matches.
HWND ShownWindowWhere(const std::function<bool(HWND)>& match)
{
    // EnumWindows takes a plain function and one LPARAM, so its lambda can't capture. The
    // predicate and the result travel in this struct on the stack, which is sound because the
    // enumeration finishes before the function returns.
    struct Search {
        const std::function<bool(HWND)>& match;
        HWND found = nullptr;
    } search{match};
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            auto* s = reinterpret_cast<Search*>(l);
            // The predicate comes last, so it is asked just about windows that are visible and
            // mapped. Callers can therefore match on a title or a control id alone without meeting
            // hidden windows.
            if (IsWindowVisible(w) && AppScreenHarness::Mapped(w) && s->match(w)) {
                s->found = w;
                // FALSE stops the enumeration at the first match. Without a match found stays
                // null, which the steps read as "not there yet" and poll again.
                return FALSE;
            }
            return TRUE;
        },
        LPARAM(&search));
    return search.found;
}

// The buffer starts zeroed, so a window without text gives an empty string. Text beyond 255
// characters is cut, which matters to a caller that compares for equality.
std::wstring WindowText(HWND w)
{
    wchar_t text[256]{};
    GetWindowTextW(w, text, 256);
    return text;
}

HWND ShownWindowTitled(const std::wstring& title)
{
    // The whole title has to be equal. A container whose title carries the machine's name, such as
    // the Kyvern tray's, is found only with that name added.
    return ShownWindowWhere([&](HWND w) { return WindowText(w) == title; });
}

// An edition's main window: the shown window with the button (the light and Kyvern ones
// have the import button).
HWND ShownMainWindow(int button = kImportButton)
{
    // GetDlgItem looks at direct children only, so a button deeper down would not identify its
    // window. The jewellery main window is found by passing one of its own buttons, as it is not
    // recognised by the import button in these cases.
    return ShownWindowWhere([&](HWND w) { return GetDlgItem(w, button) != nullptr; });
}

// A question on the screen whose text begins so.
HWND ShownQuestion(const std::wstring& begins)
{
    constexpr int kQuestionText = 0xFFFF;
    return ShownWindowWhere([&](HWND w) {
        HWND label = GetDlgItem(w, kQuestionText);
        // rfind with position 0 can match only at the very start, which makes this a prefix test:
        // "Not all parts fit" matches a question that goes on after these words, but not one that
        // has them in the middle.
        return label && WindowText(label).rfind(begins, 0) == 0;
    });
}

// A shown control of the id somewhere below the window.
HWND ShownChild(HWND parent, int id)
{
    // EnumChildWindows visits descendants at every depth, where GetDlgItem stops at direct
    // children. That is how controls on a page inside a container are reached.
    struct Search {
        int id;
        HWND found = nullptr;
    } search{id};
    EnumChildWindows(
        parent,
        [](HWND w, LPARAM l) -> BOOL {
            auto* s = reinterpret_cast<Search*>(l);
            // IsWindowVisible is also false when a parent is hidden, so a control on a page that
            // is not in front does not count. The steps rely on this: finding a page's control
            // proves that the page is shown.
            if (GetDlgCtrlID(w) == s->id && IsWindowVisible(w)) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        LPARAM(&search));
    return search.found;
}

bool Enabled(HWND w)
{
    // A null handle counts as disabled, so a missing control fails an EXPECT_TRUE instead of
    // passing. Just the control's own style bit is read; a disabled parent does not change the
    // answer.
    return w && (GetWindowLongW(w, GWL_STYLE) & WS_DISABLED) == 0;
}

void ClickControl(HWND w)
{
    // This is a click at a place on the screen, not a message to the control. Whatever lies on top
    // at that point receives it, so the control must be shown and uncovered when this is called.
    AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(w)));
}

// Types the text over what the edit holds, as a person would.
void TypeOver(HWND edit, const std::string& text)
{
    // The click gives the edit the focus that the following keys need. The caret may land anywhere
    // in the old text, so End moves it behind the last character before anything is deleted.
    ClickControl(edit);
    AppScreenHarness::Key(0xff57); // End
    // Eight strokes clear up to eight characters, enough for counts, gaps and angles such as
    // "-123.4". A longer text would keep its beginning, so paths are set with SetWindowTextW
    // instead.
    for (int k = 0; k < 8; ++k)
        AppScreenHarness::Key(0xff08); // BackSpace
    // For plain ASCII the key symbol equals the character code. The cast keeps a char from being
    // widened as a negative number. Callers wait in a step of their own until the edit shows the
    // text before they click Apply.
    for (char c : text)
        AppScreenHarness::Key(static_cast<unsigned char>(c));
}

int SelectedItem(HWND list)
{
    // Starting from -1 makes the search begin at the first item. With nothing selected the answer
    // is -1, so a comparison with a page's index stays false until that page has been chosen.
    return int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

std::wstring ItemText(HWND list, int item)
{
    // The list copies the text into this buffer, so an item longer than 127 characters comes back
    // cut. The item's index goes in the message's WPARAM, the column in iSubItem.
    wchar_t text[128]{};
    LVITEMW lv{};
    lv.iSubItem = 0;
    lv.pszText = text;
    lv.cchTextMax = 128;
    SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(item), LPARAM(&lv));
    return text;
}

POINT ItemCentre(HWND list, int item)
{
    RECT r{};
    // LVM_GETITEMRECT reads the wanted part of the item from left before it fills the rectangle,
    // so this has to be set before the message is sent.
    r.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, WPARAM(item), LPARAM(&r));
    // The rectangle is in the list's client coordinates while Click expects screen ones. A label
    // from 4 to 84 across and 20 to 38 down has its centre at (44, 29), which ClientToScreen then
    // shifts by the list's place on the screen.
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    return p;
}

// The light (or another simplified) product started with one cube; empty, or what went wrong.
std::string StartLightWithCube(AppScreenHarness& run, const testsupport::TempFolder& program,
    const char* product = "Corvan Light")
{
    // The links and the definition live in this folder while the program runs. Each case therefore
    // declares the folder before the harness, so that it is destroyed after it.
    if (!program.IsValid())
        return "no program folder";
    // The folder has to be set before Start, since the definition in it decides which product the
    // run becomes.
    run.SetProgramFolder(LightProgramFolder(program, product));
    const std::string cube = run.Folder() + "/cube.stl";
    // One box from (0, 0, 0) to (10, 10, 10). Cases count on this single part: "one part on the
    // platform" is their starting point, and the offset case measures the width of 10.
    AppScreenHarness::WriteBoxes(cube, {{0, 0, 0, 10, 10, 10}});
    return run.Start({cube});
}

bool PickAndPlaceRunning()
{
    // A missing mouse manager counts as not running, so the step that polls this waits on rather
    // than dereferencing null.
    CorvanCore::IMouseManager* mice = CorvanCore::Application::Instance()->GetMouseManager();
    return mice && mice->IsModeActive(CorvanCore::MouseModes::PickAndPlace);
}

// The prepare-platform container once its first page is chosen.
Step ShowPreparePlatform(HWND& container, HWND& list, std::function<void()> then)
{
    // The step keeps references to the caller's container and list and fills them on every poll,
    // so both variables must outlive the run. Later steps use the handles found here.
    return {"the container shown with its first page",
        [&container, &list] {
            // The title alone is not enough: the window can be up before its first page is chosen.
            // Waiting for item 0 to be selected keeps the next action from clicking into a
            // container that is still being set up.
            container = ShownWindowTitled(L"Prepare Platform");
            list = container ? GetDlgItem(container, kList) : nullptr;
            return list && SelectedItem(list) == 0;
        },
        std::move(then)};
}

// Both containers are walked through in a single run because the transitions between them are part
// of what is checked. The variables container and list hold the Prepare Platform handles first and
// the Tools handles later, so a step moved across that border would look at the wrong window.
TEST(FrontEndScreen, LightStartShowsThePreparePlatformContainer)
{
    testsupport::TempFolder program{"corvan-light-"};
    AppScreenHarness run;
    ASSERT_EQ(StartLightWithCube(run, program), "");

    // The start data set: a platform of its own with a machine and the part's copy.
    CorvanCore::Database* database = CorvanCore::Application::Instance()->GetDatabase();
    // The checks below dereference this pointer, so a null one has to end the case here.
    ASSERT_NE(database, nullptr);
    CorvanCore::DataSet* platform = database->GetActiveDataSet();
    EXPECT_NE(platform, database->GetMainDataSet());
    EXPECT_NE(MachineLayer::GetMachine(platform), nullptr);
    EXPECT_EQ(CorvanCore::DataSet::CountParts(platform, false), 1u);
    // The view's tabs were built again for it, with its tab in front.
    auto* view = dynamic_cast<CCorvanView*>(run.Frame()->GetActiveView());
    ASSERT_TRUE(view && view->GetTabStrip());
    // The cast gives null when the tab in front is not a data-set tab, and the next assertion then
    // stops the case before the tab's data set is read.
    auto* front = dynamic_cast<DataSetTab*>(view->GetTabStrip()->GetController().GetActiveTab().get());
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->GetDataSet(), platform);

    // These live outside the run because a step's condition fills them and later steps use them. A
    // handle is valid only from the step that found it until its window is destroyed.
    HWND container = nullptr, list = nullptr, parts = nullptr;
    CorvanCore::Part* extra = nullptr;
    std::string typedAngles[3];
    std::size_t stepsBefore = 0;
    // Each step has a name, a condition that is polled and an action that runs once the condition
    // holds. Run gives back an empty text, or the name of the step whose condition never came
    // true, so the names double as failure messages.
    const std::string stuck = run.Run({
        {"the prepare-platform command", [] { return true; },
         [&] { PostMessageW(run.FrameWindow(), WM_COMMAND, kPreparePlatformCommand, 0); }},
        ShowPreparePlatform(container, list, [&] {
             // The page indexes used below are 0 add part, 1 duplicate, 2 nesting, 3 pick and
             // place and 4 save and unload. A page put in between would shift the clicks of
             // several cases.
             EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 5);
             EXPECT_EQ(ItemText(list, 0), L"Add Part");
             EXPECT_EQ(ItemText(list, 4), L"Save and Unload");
             EXPECT_FALSE(IsWindowVisible(GetDlgItem(container, kApply)));
             EXPECT_TRUE(DocumentFrontEnd::IsPreparePlatformActive());
             parts = ShownChild(container, kAddPartList);
             // An ASSERT inside an action returns from that lambda alone; the run carries on with
             // the next step. It compiles here because the lambda returns nothing.
             ASSERT_NE(parts, nullptr);
             EXPECT_EQ(SendMessageW(parts, CB_GETCOUNT, 0, 0), 1);
             // A part comes onto the platform from elsewhere: the shown list follows.
             CorvanCore::Part* first = nullptr;
             // The loop leaves the last part visited. With one part on the platform, as here, that
             // is the cube from the start.
             for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(platform))
                 first = part;
             extra = first->CreateVirtualCopy();
             // The copy goes in through the database, without a click on the page. The list can
             // reach two entries only by following the change, and detaching the copy in the next
             // step checks the way back to one.
             database->MoveItemToDataSet(platform, extra, false);
         }),
        {"the add-part list with the new part", [&] { return SendMessageW(parts, CB_GETCOUNT, 0, 0) == 2; },
         [&] { database->DetachItem(extra, false); }},
        {"the add-part list without it", [&] { return SendMessageW(parts, CB_GETCOUNT, 0, 0) == 1; },
         [&] { AppScreenHarness::Click(ItemCentre(list, 2)); }},
        {"the nesting page chosen",
         [&] { return SelectedItem(list) == 2; },
         [&] {
             // Shown and enabled on this page: Apply runs the nesting.
             HWND apply = GetDlgItem(container, kApply);
             EXPECT_TRUE(IsWindowVisible(apply));
             EXPECT_EQ(GetWindowLongW(apply, GWL_STYLE) & WS_DISABLED, 0);
             AppScreenHarness::Click(ItemCentre(list, 3));
         }},
        {"pick and place running on its page", [&] { return SelectedItem(list) == 3 && PickAndPlaceRunning(); },
         [&] {
             // The view set up again, as an import does it: its selection mode does not end
             // the page's pick and place for good.
             SendMessageW(run.Frame()->GetActiveView()->GetSafeHwnd(), WM_INITIALUPDATE, 0, 0);
             // SendMessageW returns after the view has handled the message, so the mode read here
             // is the one the set-up left behind, not the one before it.
             EXPECT_TRUE(PickAndPlaceRunning());
             AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(container, IDCANCEL))));
         }},
        {"the container closed", [&] { return !IsWindow(container); },
         [&] { PostMessageW(run.FrameWindow(), WM_COMMAND, kToolsCommand, 0); }},
        // The main state selected the part: the tools command runs.
        {"the tools container shown",
         [&] {
             // The Prepare Platform window is gone by now, so the same two variables are filled
             // again with the Tools container and its list.
             container = ShownWindowTitled(L"Tools");
             list = container ? GetDlgItem(container, kList) : nullptr;
             return list && SelectedItem(list) == 0;
         },
         [&] {
             // Eight pages in the light product. The indexes used in this file are 0 move, 1
             // rotate, 2 rescale, 5 offset and 7 colour; in the Kyvern tools index 5 is the
             // bottom-plane page instead.
             EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 8);
             EXPECT_EQ(ItemText(list, 0), L"Move");
             EXPECT_EQ(ItemText(list, 7), L"Color Part");
             AppScreenHarness::Click(ItemCentre(list, 2));
         }},
        {"the rescale page with the platform's parts",
         [&] { return SelectedItem(list) == 2 && ShownChild(container, kRescalePartList) != nullptr; },
         [&] {
             EXPECT_EQ(SendMessageW(ShownChild(container, kRescalePartList), CB_GETCOUNT, 0, 0), 1);
             AppScreenHarness::Click(ItemCentre(list, 1));
         }},
        {"the rotate page, which lists parts only in the jewellery line",
         [&] { return SelectedItem(list) == 1 && ShownChild(container, kRotateEdit) != nullptr; },
         [&] {
             // ShownChild gives null both for a list that does not exist and for one that is
             // hidden, so either way of leaving it out satisfies this check.
             EXPECT_EQ(ShownChild(container, kRotatePartList), nullptr);
             // The angles the view looks from, to a tenth of a degree, typed.
             double view[3];
             platform->GetViewPoint().GetAngles(view[0], view[1], view[2]);
             for (int axis = 0; axis < 3; ++axis) {
                 char text[16];
                 // Truncating first keeps the printf rounding from moving the angle up: 35.27
                 // becomes 352.7, then 352, then 35.2, where "%.1f" alone would give 35.3.
                 std::snprintf(text, sizeof text, "%.1f", std::trunc(view[axis] * 10.0) / 10.0);
                 typedAngles[axis] = text;
                 TypeOver(ShownChild(container, kRotateEdit + axis), text);
             }
         }},
        {"the view's angles typed",
         [&] {
             // Apply may be clicked only after the keystrokes for all three edits have arrived.
             // The typed texts are plain ASCII, so copying them character by character into a wide
             // string is enough for the comparison.
             for (int axis = 0; axis < 3; ++axis)
                 if (WindowText(ShownChild(container, kRotateEdit + axis)) !=
                     std::wstring(typedAngles[axis].begin(), typedAngles[axis].end()))
                     return false;
             return true;
         },
         [&] {
             // Read right before the click, so the "+ 1" in the next condition counts this Apply
             // alone.
             stepsBefore = app_screen::UndoSteps();
             ClickControl(GetDlgItem(container, kApply));
         }},
        {"the parts turned and seen from above",
         [&] {
             // The expected angles come from a separate view point set to standard view 5, not
             // from numbers written here. They are compared exactly, without a tolerance, although
             // the typed angles were cut to a tenth of a degree.
             CorvanCore::ViewPoint top;
             top.SetStandardView(5);
             double want[3], now[3];
             top.GetAngles(want[0], want[1], want[2]);
             platform->GetViewPoint().GetAngles(now[0], now[1], now[2]);
             return app_screen::UndoSteps() == stepsBefore + 1 && now[0] == want[0] && now[1] == want[1] &&
                    now[2] == want[2];
         },
         [&] {
             EXPECT_EQ(app_screen::LastKind(), 41);
             ClickControl(ShownChild(container, kRotateBottomPlane));
         }},
        {"the bottom-plane tool open",
         [&] {
             // The frame can hand out the tool's object before its window exists, so the pointer,
             // the handle and the mapping are tested in that order.
             CWnd* tool = run.Frame()->GetToolWindow(FrameToolWindow::BottomPlane);
             return tool && tool->m_hWnd && AppScreenHarness::Mapped(tool->m_hWnd);
         },
         [&] {
             PostMessageW(run.FrameWindow(), WM_COMMAND, kBottomPlaneCommand, 0);
             AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(container, IDCANCEL))));
         }},
        {"the tools container closed", [&] { return !IsWindow(container); },
         [&] {
             EXPECT_FALSE(DocumentFrontEnd::IsPreparePlatformActive());
             PostMessageW(run.FrameWindow(), WM_COMMAND, kPreparePlatformCommand, 0);
         }},
        // Left open: the program's end takes it with the front end.
        {"the container shown again", [&] { return ShownWindowTitled(L"Prepare Platform") != nullptr; }, [] {}},
    });
    EXPECT_EQ(stuck, "");
}

// The shown list a combo box has dropped, found at the box's field (just below it, or above
// it where the screen ends); earlier cases' boxes may have left theirs.
HWND DroppedListOf(HWND combo)
{
    const RECT field = AppScreenHarness::ScreenRect(combo);
    // Passing the list found last as the starting point makes FindWindowExW go on behind it, so
    // the loop passes every top-level ComboLBox, among them those of other boxes.
    for (HWND list = FindWindowExW(nullptr, nullptr, L"ComboLBox", nullptr); list;
         list = FindWindowExW(nullptr, list, L"ComboLBox", nullptr)) {
        // A list belongs to the box when both start at the same left edge and touch. For a field
        // 50 to 72 pixels down the screen, the list's top has to be 72 or its bottom 50.
        const RECT r = AppScreenHarness::ScreenRect(list);
        if (IsWindowVisible(list) && r.left == field.left && (r.top == field.bottom || r.bottom == field.top))
            return list;
    }
    return nullptr;
}

TEST(FrontEndScreen, TypedCopiesAndApplyOnTheDuplicatePageLeaveFourParts)
{
    testsupport::TempFolder program{"corvan-light-"};
    AppScreenHarness run;
    ASSERT_EQ(StartLightWithCube(run, program), "");
    CorvanCore::Database* database = CorvanCore::Application::Instance()->GetDatabase();
    CorvanCore::DataSet* platform = database->GetActiveDataSet();
    // Counted after the start, so steps the start itself may have recorded do not enter the
    // comparison.
    const std::size_t stepsBefore = app_screen::UndoSteps();

    HWND container = nullptr, list = nullptr, copies = nullptr;
    const std::string stuck = run.Run({
        {"the prepare-platform command", [] { return true; },
         [&] { PostMessageW(run.FrameWindow(), WM_COMMAND, kPreparePlatformCommand, 0); }},
        ShowPreparePlatform(container, list, [&] { AppScreenHarness::Click(ItemCentre(list, 1)); }),
        {"the duplicate page shown",
         [&] {
             // The && keeps copies from being looked up until the page is chosen, and the
             // assignment leaves it null while the edit is not shown, so the step goes on waiting.
             return SelectedItem(list) == 1 && (copies = ShownChild(container, kCopiesEdit)) != nullptr;
         },
         [&] {
             HWND apply = GetDlgItem(container, kApply);
             EXPECT_TRUE(IsWindowVisible(apply));
             EXPECT_EQ(GetWindowLongW(apply, GWL_STYLE) & WS_DISABLED, 0);
             HWND parts = ShownChild(container, kDuplicatePartList);
             ASSERT_NE(parts, nullptr);
             EXPECT_EQ(SendMessageW(parts, CB_GETCOUNT, 0, 0), 1);
             EXPECT_EQ(SendMessageW(parts, CB_GETCURSEL, 0, 0), 0) << "the selected part chosen";
             TypeOver(copies, "3");
         }},
        {"three typed",
         [&] {
             // The keys travel through the message queue, so the edit is read until it holds the
             // number. An Apply clicked earlier could take the value that was there before.
             wchar_t text[16]{};
             GetWindowTextW(copies, text, 16);
             return std::wstring(text) == L"3";
         },
         [&] { AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(container, kApply)))); }},
        {"four parts on the platform", [&] { return CorvanCore::DataSet::CountParts(platform, false) == 4u; },
         [&] {
             // Three copies were asked for and 1 + 3 = 4 parts are there, yet the undo count may
             // rise by just one: a single undo has to take them back together.
             EXPECT_EQ(app_screen::UndoSteps(), stepsBefore + 1) << "the copies are one step";
             EXPECT_EQ(app_screen::LastKind(), 32);
         }},
        {"the page's part list with the copies",
         [&] { return SendMessageW(ShownChild(container, kDuplicatePartList), CB_GETCOUNT, 0, 0) == 4; },
         [&] {
             // The edit still holds "3", which TypeOver deletes first. Without that the field
             // would read "310".
             TypeOver(copies, "10");
             AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(container, kApply))));
         }},
        // More parts than the list's own height holds: clicked open, it shows every one.
        {"the list following the ten more copies",
         [&] {
             // Four parts and ten copies of one part make 14. More are accepted, but the list must
             // then show exactly as many entries as the platform has parts.
             const std::size_t parts = CorvanCore::DataSet::CountParts(platform, false);
             return parts >= 14u && SendMessageW(ShownChild(container, kDuplicatePartList), CB_GETCOUNT, 0, 0) == LRESULT(parts);
         },
         [&] { AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(ShownChild(container, kDuplicatePartList)))); }},
        // The view may take the focus a moment after the copies, which closes a list that
        // dropped before: the field is clicked again then.
        {"the part list dropped",
         [&, polls = 0]() mutable {
             // polls is a member of this lambda, kept between calls, which is why the lambda is
             // mutable.
             HWND parts = ShownChild(container, kDuplicatePartList);
             if (DroppedListOf(parts))
                 return true;
             // A click on the field of an open box would close it again. So the click is repeated
             // on every 50th poll at most, and then only if the box says that its list is not
             // dropped.
             if (++polls % 50 == 0 && !SendMessageW(parts, CB_GETDROPPEDSTATE, 0, 0))
                 ClickControl(parts);
             return false;
         },
         [&] {
             HWND parts = ShownChild(container, kDuplicatePartList);
             // The condition has just found the list, so DroppedListOf gives a window here.
             const RECT r = AppScreenHarness::ScreenRect(DroppedListOf(parts));
             const LRESULT rows = SendMessageW(parts, CB_GETCOUNT, 0, 0);
             // Every row has to be visible without scrolling: 14 rows of, say, 16 pixels would
             // need a list of 14 * 16 + 2 = 226 pixels.
             EXPECT_EQ(r.bottom - r.top, LONG(rows * SendMessageW(parts, CB_GETITEMHEIGHT, 0, 0) + 2)) << rows << " rows";
             // Closed by message, so that the case does not leave an open list on the screen for
             // those that follow.
             SendMessageW(parts, CB_SHOWDROPDOWN, FALSE, 0);
         }},
    });
    EXPECT_EQ(stuck, "");
}

// The nesting page's Apply, clicked, places the platform's part with the typed gaps as one
// translation step. A second Apply on a crowded platform shows the search's progress; its
// Cancel, clicked, ends the search with every part where it was and no step; so does Escape
// pressed on the progress window in a third Apply.
TEST(FrontEndScreen, ApplyOnTheNestingPageMovesThePartAsOneStepAndItsProgressCancels)
{
    testsupport::TempFolder program{"corvan-light-"};
    AppScreenHarness run;
    ASSERT_EQ(StartLightWithCube(run, program), "");
    CorvanCore::DataSet* platform = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
    // The first nesting raises the count to stepsBefore + 1. Both cancelled searches must then
    // leave it at that value, so this is read once and not again before each Apply.
    const std::size_t stepsBefore = app_screen::UndoSteps();

    HWND container = nullptr, list = nullptr, gap = nullptr, progress = nullptr;
    std::vector<std::array<int32_t, 6>> placed;
    // One box of six integers per part, in the order the query visits them. The comparison later
    // goes index by index, so it relies on the query keeping its order while the platform's parts
    // stay the same.
    const auto placements = [&] {
        std::vector<std::array<int32_t, 6>> all;
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(platform)) {
            const CorvanCore::IntegerBox box = CorvanCore::GetExactPartBox(part);
            all.push_back({box[0], box[1], box[2], box[3], box[4], box[5]});
        }
        return all;
    };
    // The container is left out so that a button of its own with this id can't pass for the
    // progress window. The window found stays in progress, which searchEnded and the actions use,
    // so this condition has to run first in each search.
    const auto progressShown = [&] {
        progress = ShownWindowWhere(
            [&](HWND w) { return w != container && GetDlgItem(w, int(CDlgProgress::kCancel)) != nullptr; });
        return progress != nullptr;
    };
    // Both halves are needed: the progress window may go before the container is enabled again,
    // and a click on Apply in between would be lost.
    const auto searchEnded = [&] { return !IsWindow(progress) && Enabled(container); };
    const auto nothingChanged = [&] {
        EXPECT_EQ(app_screen::UndoSteps(), stepsBefore + 1) << "a cancelled search leaves no step";
        EXPECT_EQ(ShownQuestion(L"Not all parts fit"), nullptr) << "nothing is asked after a cancel";
        const std::vector<std::array<int32_t, 6>> now = placements();
        // The sizes are asserted first because the loop below indexes both lists with the same i.
        ASSERT_EQ(now.size(), placed.size());
        for (std::size_t i = 0; i < now.size(); ++i)
            EXPECT_TRUE(now[i] == placed[i]) << "part " << i << " stays where it was";
    };
    EXPECT_EQ(run.Run({
                  {"the prepare-platform command", [] { return true; },
                   [&] { PostMessageW(run.FrameWindow(), WM_COMMAND, kPreparePlatformCommand, 0); }},
                  ShowPreparePlatform(container, list, [&] { AppScreenHarness::Click(ItemCentre(list, 2)); }),
                  {"the nesting page shown",
                   [&] { return SelectedItem(list) == 2 && (gap = ShownChild(container, kNestingPartsEdit)) != nullptr; },
                   [&] {
                       EXPECT_TRUE(IsWindowVisible(GetDlgItem(container, kApply)));
                       TypeOver(gap, "2");
                   }},
                  {"the gap typed", [&] { return WindowText(gap) == L"2"; },
                   [&] { ClickControl(GetDlgItem(container, kApply)); }},
                  {"the nesting step recorded", [&] { return app_screen::UndoSteps() == stepsBefore + 1; },
                   [&] {
                       EXPECT_EQ(app_screen::LastKind(), 40);
                       ASSERT_EQ(CorvanCore::DataSet::CountParts(platform, false), 1u);
                       // Hundreds of cubes on the first one: placing them all keeps the search
                       // busy for many seconds.
                       CorvanCore::Part* cube = nullptr;
                       for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(platform))
                           cube = part;
                       // The copies are put in through the database and all lie where the cube
                       // lies, so the search has to find a place for 401 parts. They add no undo
                       // step, as nothingChanged still expects stepsBefore + 1 afterwards.
                       CorvanCore::Database* database = CorvanCore::Application::Instance()->GetDatabase();
                       for (int k = 0; k < kCrowd; ++k)
                           database->MoveItemToDataSet(platform, cube->CreateVirtualCopy(), false);
                       // Recorded after the copies are in and before Apply starts the search:
                       // earlier it would hold one box instead of 401, later it could hold places
                       // the search had already changed.
                       placed = placements();
                       ClickControl(GetDlgItem(container, kApply));
                   }},
                  {"the nesting's progress with its Cancel button", progressShown,
                   [&] {
                       // The disabled container is also what searchEnded watches: it becomes
                       // enabled again when the search is over.
                       EXPECT_FALSE(Enabled(container)) << "the container waits for the search";
                       AppScreenHarness::FocusOnScreen(progress);
                       ClickControl(GetDlgItem(progress, int(CDlgProgress::kCancel)));
                   }},
                  {"the search ended", searchEnded,
                   [&] {
                       nothingChanged();
                       ClickControl(GetDlgItem(container, kApply));
                   }},
                  {"the second search's progress", progressShown,
                   [&] {
                       // Escape goes to the window with the focus, so the progress window must
                       // have it before the key is sent; otherwise another window would get the
                       // key.
                       AppScreenHarness::FocusOnScreen(progress);
                       AppScreenHarness::Key(0xff1b); // Escape
                   }},
                  {"the search ended by Escape", searchEnded, nothingChanged},
              }),
              "");
}

// A step that never comes fails by its name, also when what the harness cancels asks back (the
// container with a new part asks whether to unload it) and when a question with only Yes and
// No is on the screen: the run comes back, nothing changed, and goes on.
TEST(FrontEndScreen, ATimedOutStepFailsByNameWhenTheWindowsItLeftAskBack)
{
    testsupport::TempFolder program{"corvan-light-"};
    AppScreenHarness run;
    ASSERT_EQ(StartLightWithCube(run, program), "");
    CorvanCore::DataSet* platform = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
    HWND container = nullptr, list = nullptr, copies = nullptr;
    // The copy is what makes the container ask on closing: with nothing added since it opened
    // there would be nothing to unload. A null action is allowed where a step has just to be
    // waited for.
    ASSERT_EQ(run.Run({
                  {"the prepare-platform command", [] { return true; },
                   [&] { PostMessageW(run.FrameWindow(), WM_COMMAND, kPreparePlatformCommand, 0); }},
                  ShowPreparePlatform(container, list, [&] { AppScreenHarness::Click(ItemCentre(list, 1)); }),
                  {"the duplicate page shown",
                   [&] { return SelectedItem(list) == 1 && (copies = ShownChild(container, kCopiesEdit)) != nullptr; },
                   [&] { TypeOver(copies, "1"); }},
                  {"one copy asked for", [&] { return WindowText(copies) == L"1"; },
                   [&] { ClickControl(GetDlgItem(container, kApply)); }},
                  {"the copy on the platform", [&] { return CorvanCore::DataSet::CountParts(platform, false) == 2u; },
                   nullptr},
              }),
              "");
    // The prompter's log records each question with the answer it got. This counts the questions
    // about leaving the container and checks on the way that each was answered No, the answer that
    // keeps the added part.
    const auto leavingQuestions = [] {
        int asked = 0;
        for (const hvn::win::Prompt& q : hvn::win::Prompter::Log())
            if (q.text.find(L"leaving the Prepare Platform") != std::wstring::npos) {
                EXPECT_EQ(q.answer, IDNO) << "the answer that unloads nothing";
                ++asked;
            }
        return asked;
    };
    // The log is shared by the whole process, so it is emptied before each stretch whose questions
    // are counted.
    hvn::win::Prompter::ClearLog();

    // The container's Cancel asks before it unloads the copy.
    const ULONGLONG start = GetTickCount64();
    // The condition can't come true, so this step times out by design and Run has to answer with
    // its name. The harness then cancels the open container, which raises the question counted
    // next.
    EXPECT_EQ(run.Run({{"a window that never shows", [] { return false; }, nullptr}}, 2), "a window that never shows");
    EXPECT_EQ(leavingQuestions(), 1);
    EXPECT_TRUE(run.Running());
    EXPECT_TRUE(IsWindow(container)) << "No keeps the container";

    // The question on the screen takes no Cancel.
    hvn::win::Prompter::ClearLog();
    // Here the container's own Cancel is clicked as a step, so the question is already on the
    // screen while the second step times out. The harness has to get rid of that question first,
    // which is why more than one may be logged.
    EXPECT_EQ(run.Run({{"the container's close", [] { return true; },
                        [&] { ClickControl(GetDlgItem(container, IDCANCEL)); }},
                       {"a window that never shows", [] { return false; }, nullptr}},
                      2),
              "a window that never shows");
    EXPECT_GE(leavingQuestions(), 1);
    EXPECT_LT(GetTickCount64() - start, 30'000u) << "the run came back soon";
    EXPECT_TRUE(IsWindow(container));
    EXPECT_EQ(CorvanCore::DataSet::CountParts(platform, false), 2u) << "nothing unloaded";
    // A modal window keeps its owner disabled, so an enabled frame shows that the loops of the
    // questions have ended.
    EXPECT_TRUE(Enabled(run.FrameWindow())) << "no modal loop left behind";

    // The run goes on: the container closes as a person answers Yes.
    hvn::win::Prompter::Script({IDYES});
    EXPECT_EQ(run.Run({{"the container's close", [] { return true; },
                        [&] { ClickControl(GetDlgItem(container, IDCANCEL)); }},
                       {"the container closed", [&] { return !IsWindow(container); }, nullptr}}),
              "");
    // The script is process-wide like the log; an answer left over would be given to a question of
    // a later case.
    hvn::win::Prompter::ClearScript();
    // The same close with Yes unloads the copy, and the cube that was there before the container
    // opened stays: 2 - 1 = 1.
    EXPECT_EQ(CorvanCore::DataSet::CountParts(platform, false), 1u);
}

TEST(FrontEndScreen, TheMainWindowsButtonsOpenTheContainersAndTheOffsetPageIsOneStep)
{
    testsupport::TempFolder program{"corvan-light-"};
    AppScreenHarness run;
    ASSERT_EQ(StartLightWithCube(run, program), "");
    CorvanCore::Database* database = CorvanCore::Application::Instance()->GetDatabase();
    CorvanCore::DataSet* platform = database->GetActiveDataSet();
    CorvanCore::Part* part = nullptr;
    for (CorvanCore::Part* p : CorvanCore::DataSetQuery<CorvanCore::Part>(platform))
        part = p;
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->GetStl(), nullptr);
    // Measured on the mesh before anything is changed. Just the ratio to the later width is used,
    // so the mesh's own unit does not matter.
    const double widthBefore = part->GetStl()->GetBoundingBoxMaxX() - part->GetStl()->GetBoundingBoxMinX();
    std::size_t stepsBefore = 0;

    HWND main = nullptr, container = nullptr, list = nullptr, distance = nullptr;
    const std::string stuck = run.Run({
        {"the main window shown at the start", [&] { return (main = ShownMainWindow()) != nullptr; },
         [&] {
             // No placement recorded yet: beside the view at the main window's top left, not
             // over the middle of the view.
             POINT corner{16, 96};
             // The offset of 16 and 96 is from the frame's client corner, while ScreenRect gives
             // screen coordinates, so the point is converted before the comparison.
             ClientToScreen(run.FrameWindow(), &corner);
             EXPECT_EQ(AppScreenHarness::ScreenRect(main).left, corner.x);
             EXPECT_EQ(AppScreenHarness::ScreenRect(main).top, corner.y);
             for (int id : {kImportButton, kToolsButton, kRepairButton, kSaveButton, kPlatformButton}) {
                 HWND button = GetDlgItem(main, id);
                 EXPECT_TRUE(button && IsWindowVisible(button)) << id;
                 // One part on the platform, selected by the main state: every button can run.
                 EXPECT_TRUE(Enabled(button)) << id;
             }
             ClickControl(GetDlgItem(main, kPlatformButton));
         }},
        ShowPreparePlatform(container, list, [&] {
            // In this product the main window is hidden and not destroyed, so the handle in main
            // stays good and the later step can wait for that same window to show again.
            EXPECT_FALSE(IsWindowVisible(main)) << "the main window makes way for the state's";
            ClickControl(GetDlgItem(container, IDCANCEL));
        }),
        {"back in the main state", [&] { return !IsWindow(container) && IsWindowVisible(main); },
         [&] { ClickControl(GetDlgItem(main, kToolsButton)); }},
        {"the tools container shown",
         [&] {
             container = ShownWindowTitled(L"Tools");
             list = container ? GetDlgItem(container, kList) : nullptr;
             return list && SelectedItem(list) == 0;
         },
         [&] {
             EXPECT_EQ(ItemText(list, 5), L"Offset");
             AppScreenHarness::Click(ItemCentre(list, 5));
         }},
        {"the offset page shown",
         [&] { return SelectedItem(list) == 5 && (distance = ShownChild(container, kOffsetEdit)) != nullptr; },
         [&] {
             EXPECT_TRUE(Enabled(GetDlgItem(container, kApply)));
             ClickControl(ShownChild(container, kOffsetOutward));
             TypeOver(distance, "0.3");
         }},
        {"the distance typed",
         [&] {
             wchar_t text[16]{};
             GetWindowTextW(distance, text, 16);
             return std::wstring(text) == L"0.3";
         },
         [&] {
             stepsBefore = app_screen::UndoSteps();
             ClickControl(GetDlgItem(container, kApply));
         }},
        // The step is listed while it runs, and its progress window lets this check run
        // inside it: done is when that window has gone too.
        {"the offset done",
         [&] {
             // Checking for the progress window after the step count would not be enough on its
             // own if the container matched as well, hence the exclusion, as in the nesting case.
             const HWND progress = ShownWindowWhere(
                 [&](HWND w) { return w != container && GetDlgItem(w, int(CDlgProgress::kCancel)) != nullptr; });
             return app_screen::UndoSteps() == stepsBefore + 1 && !progress;
         },
         [&] {
             EXPECT_EQ(app_screen::LastKind(), 61);
             // The mesh is fetched again, since the offset may have given the part another one.
             // Growing 0.3 on both sides makes 10 + 2 * 0.3 = 10.6, a ratio of 1.06. With the
             // tolerance of 0.02, growth on one side (1.03) or a shrink (0.94) fails.
             const double width = part->GetStl()->GetBoundingBoxMaxX() - part->GetStl()->GetBoundingBoxMinX();
             // The 10 mm cube: both sides out by 0.3 mm.
             EXPECT_NEAR(width / widthBefore, 10.6 / 10.0, 0.02);
             EXPECT_EQ(CorvanCore::DataSet::CountParts(platform, false), 1u);
         }},
    });
    EXPECT_EQ(stuck, "");
}

TEST(FrontEndScreen, SaveAndUnloadExportsThePlatformAndUnloadsThePartsAdded)
{
    testsupport::TempFolder program{"corvan-light-"};
    AppScreenHarness run;
    ASSERT_EQ(StartLightWithCube(run, program), "");
    CorvanCore::Database* database = CorvanCore::Application::Instance()->GetDatabase();
    CorvanCore::DataSet* platform = database->GetActiveDataSet();
    const std::filesystem::path out = std::filesystem::path(run.Folder()) / "out";
    std::filesystem::create_directories(out);
    // The test has no machine file: the default machine's envelope is made roomy enough for
    // the cube and its copy, so that the page's envelope check lets the export go on.
    MachineLayer::IMachine* machine = MachineLayer::GetMachine(platform);
    ASSERT_NE(machine, nullptr);
    // A reference into the machine's own definition: the assignments below change the machine in
    // use, with no setter call after them. They have to come before the run, as the page checks
    // the parts against this envelope on Apply.
    MSAXMachinePlatform& room = machine->GetMachineDefinition().GetPlatform();
    room.shape = 0;
    room.envelope.Dx = room.envelope.Dy = room.envelope.Dz = 1'000'000;
    // Half the envelope's width back in x and y puts the origin in the middle: from -500'000 it
    // reaches to 500'000. In z it starts a little below zero, so a part standing on zero is not at
    // the border.
    room.position[0] = room.position[1] = -500'000;
    room.position[2] = -1'000;

    HWND main = nullptr, container = nullptr, list = nullptr, copies = nullptr, folder = nullptr;
    const std::string stuck = run.Run({
        {"the main window shown", [&] { return (main = ShownMainWindow()) != nullptr; },
         [&] { ClickControl(GetDlgItem(main, kPlatformButton)); }},
        ShowPreparePlatform(container, list, [&] { AppScreenHarness::Click(ItemCentre(list, 1)); }),
        {"the duplicate page shown",
         [&] { return SelectedItem(list) == 1 && (copies = ShownChild(container, kCopiesEdit)) != nullptr; },
         [&] {
             TypeOver(copies, "1");
         }},
        {"one copy asked for",
         [&] {
             wchar_t text[16]{};
             GetWindowTextW(copies, text, 16);
             return std::wstring(text) == L"1";
         },
         [&] { ClickControl(GetDlgItem(container, kApply)); }},
        {"the copy on the platform", [&] { return CorvanCore::DataSet::CountParts(platform, false) == 2u; },
         [&] { AppScreenHarness::Click(ItemCentre(list, 4)); }},
        {"the save-and-unload page shown",
         [&] { return SelectedItem(list) == 4 && (folder = ShownChild(container, kSaveFolderEdit)) != nullptr; },
         [&] {
             // The path is set directly: the edit may hold a folder name longer than the eight
             // characters TypeOver can remove.
             SetWindowTextW(folder, out.wstring().c_str());
             HWND merge = ShownChild(container, kSaveMergeCheck);
             // A click toggles the box, so it is clicked only when it is checked; otherwise this
             // would switch merging on. A page without the box needs nothing done.
             if (merge && SendMessageW(merge, BM_GETCHECK, 0, 0) == BST_CHECKED)
                 ClickControl(merge);
         }},
        {"the parts kept apart",
         [&] {
             // The click takes effect later, so Apply waits until the box really reads as
             // unchecked.
             HWND merge = ShownChild(container, kSaveMergeCheck);
             return !merge || SendMessageW(merge, BM_GETCHECK, 0, 0) != BST_CHECKED;
         },
         [&] { ClickControl(GetDlgItem(container, kApply)); }},
        {"the container closed after the export", [&] { return !IsWindow(container); },
         [&] {
             // The cube was there before the container opened: only the copy goes.
             EXPECT_EQ(CorvanCore::DataSet::CountParts(platform, false), 1u);
             std::error_code ec;
             EXPECT_FALSE(std::filesystem::is_empty(out, ec)) << "the platform was written";
         }},
        {"back in the main state", [&] { return IsWindowVisible(main) != FALSE; }, [] {}},
    });
    EXPECT_EQ(stuck, "");
}

// The jewellery main window's Export saves the job where the person says (the printer
// software is not on this computer); New Project saves the changed platform as the job the
// person names, then every part goes and the front end starts afresh.
TEST(FrontEndScreen, TheJewelleryExportAndNewProjectSaveTheJob)
{
    // Ids of the jewellery product alone. kNewProjectButton also identifies its main window in the
    // call to ShownMainWindow.
    constexpr int kNewProjectButton = 6534, kExportButton = 6565, kJobPathEdit = 6542, kOptionSlice = 6556;
    testsupport::TempFolder program{"corvan-jewelry-"};
    AppScreenHarness run;
    ASSERT_EQ(StartLightWithCube(run, program, "Corvan Jewelry"), "");
    CorvanCore::Database* database = CorvanCore::Application::Instance()->GetDatabase();
    const std::filesystem::path job = std::filesystem::path(run.Folder()) / "jobs" / "ring";
    // The active data set is asked for on each call, because starting a new project may put
    // another one in its place; a pointer kept from the start could be out of date.
    const auto platformParts = [database] {
        return CorvanCore::DataSet::CountParts(database->GetActiveDataSet(), false);
    };

    const std::filesystem::path exported = std::filesystem::path(run.Folder()) / "exported" / "first.cjp";
    HWND main = nullptr, box = nullptr, exportDialog = nullptr, jobPath = nullptr;
    const std::string stuck = run.Run({
        {"the jewellery main window shown", [&] { return (main = ShownMainWindow(kNewProjectButton)) != nullptr; },
         [&] {
             EXPECT_EQ(platformParts(), 1u);
             EXPECT_TRUE(Enabled(GetDlgItem(main, kExportButton))) << "the part is selected";
             ClickControl(GetDlgItem(main, kExportButton));
         }},
        // No printer software on this computer: it says so, and the job can still be saved.
        {"the missing printer software told", [&] { return (box = ShownQuestion(L"Formsmith")) != nullptr; },
         [&] { ClickControl(GetDlgItem(box, IDOK)); }},
        {"the export dialog shown",
         [&] {
             // The dialog can be found before its edit is shown, so the step waits for both.
             exportDialog = ShownWindowTitled(L"Export");
             return exportDialog && (jobPath = ShownChild(exportDialog, kJobPathEdit)) != nullptr;
         },
         [&] {
             EXPECT_FALSE(Enabled(ShownChild(exportDialog, kOptionSlice))) << "the printer software's choices";
             SetWindowTextW(jobPath, exported.wstring().c_str());
             ClickControl(GetDlgItem(exportDialog, kApply));
         }},
        {"the job exported", [&] { return !IsWindow(exportDialog); },
         [&] {
             std::error_code ec;
             EXPECT_GT(std::filesystem::file_size(exported, ec), 0u) << "the job file";
             EXPECT_EQ(platformParts(), 1u) << "the export keeps the parts";
             EXPECT_TRUE(Enabled(GetDlgItem(main, kNewProjectButton)));
             for (CorvanCore::Part* p : CorvanCore::DataSetQuery<CorvanCore::Part>(database->GetActiveDataSet()))
                 p->GetOriginalFileInfo()->SetSyncState(true);
             // Yes to saving, then the job's name typed without its extension.
             hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDYES, nullptr, L""},
                 hvn::win::PromptStep{IDOK, nullptr, job.wstring()}});
             ClickControl(GetDlgItem(main, kNewProjectButton));
         }},
        {"the job saved and the platform empty",
         [&] { return hvn::win::Prompter::StepsLeft() == 0 && platformParts() == 0u; },
         [&] {
             std::error_code ec;
             EXPECT_GT(std::filesystem::file_size(job.string() + ".cjp", ec), 0u) << "the job file";
             // The main data set is checked as well as the platform, since parts left there would
             // still belong to the old project.
             EXPECT_EQ(CorvanCore::DataSet::CountParts(database->GetMainDataSet(), false), 0u);
         }},
        {"the main window still shown", [&] { return IsWindowVisible(main) != FALSE; }, nullptr},
    });
    hvn::win::Prompter::ClearScript();
    EXPECT_EQ(stuck, "");
}

} // namespace

// What an update request sets, as the menus would show it.
class EnableRecorder final : public CCmdUI {
public:
    // Keeps the state a handler sets instead of passing it on to a menu item, so a test can ask
    // whether a command is available without opening a menu.
    void Enable(BOOL on) override { enabled = on != FALSE; }
    // Starts as false, so a command that no handler answers reads as disabled.
    bool enabled = false;
};

TEST(FrontEndScreen, TheKyvernTrayContainerShowsItsPagesAndAppliesASurfaceQuality)
{
    // Commands for two steps of the tray module. The list indexes below name the pages these
    // commands are expected to show, 3 for surface quality and 6 for nesting.
    constexpr UINT kNestingStep = 38722, kSurfaceQualityStep = 38723;
    constexpr int kGlossyRadio = 5876, kQualityList = 5895, kSurfaceQualityItem = 3, kNestingItem = 6;
    testsupport::TempFolder program{"corvan-kyvern-"};
    // The printer maker's job manager, which the module reaches before it opens.
    kyvern_test::FakeJobServer jobManager;
    // Registered before the program starts and declared before the harness, so the fake server
    // stays reachable until the run has been taken down.
    kyvern_test::FakeJobServerRegistration registration(jobManager);
    AppScreenHarness run;
    ASSERT_EQ(StartLightWithCube(run, program, "Corvan Kyvern"), "");
    CorvanCore::Database* database = CorvanCore::Application::Instance()->GetDatabase();
    MachineLayer::IMachine* machine = MachineLayer::GetActiveMachine(database);
    ASSERT_NE(machine, nullptr);
    CorvanCore::Part* part = nullptr;
    for (CorvanCore::Part* p : CorvanCore::DataSetQuery<CorvanCore::Part>(database->GetActiveDataSet()))
        part = p;
    ASSERT_NE(part, nullptr);
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part);
    ASSERT_NE(material, nullptr);
    // A copy taken before the module opens. The module recolours the part while it is open, so the
    // original has to be kept here to check that it comes back.
    const MColor own = material->GetColor();
    // Sends the update request along the frame's own command route, as MFC does for a menu, and
    // reads the answer from the recorder. A fresh recorder for each call keeps an earlier answer
    // from showing through.
    const auto stepEnabled = [&run] {
        EnableRecorder ui;
        ui.m_nID = kNestingStep;
        CWnd::FromHandle(run.FrameWindow())->OnCmdMsg(kNestingStep, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        return ui.enabled;
    };

    const std::filesystem::path project = std::filesystem::path(run.Folder()) / "tray.corvan";
    std::size_t stepsBefore = 0;
    RECT moved{};
    const auto FrameTitle = [&run] {
        wchar_t text[160]{};
        GetWindowTextW(run.FrameWindow(), text, 160);
        return std::wstring(text);
    };
    HWND main = nullptr, container = nullptr, list = nullptr, glossy = nullptr, parts = nullptr, tray = nullptr;
    const std::string stuck = run.Run({
        {"the Kyvern main window shown", [&] { return (main = ShownMainWindow()) != nullptr; },
         [&] {
             EXPECT_FALSE(stepEnabled()) << "the tray steps need a Kyvern machine";
             // The definition is changed in place and the next line asks again at once: the
             // availability of the steps follows the machine's class with no event in between.
             machine->GetMachineDefinition().SetMachineClass(L"Kyvern");
             EXPECT_TRUE(stepEnabled());
             EXPECT_TRUE(Enabled(GetDlgItem(main, kPlatformButton)));
             EXPECT_TRUE(Enabled(GetDlgItem(main, kSaveButton)));
             EXPECT_EQ(FrameTitle(), L"Corvan Kyvern - " + machine->GetMachineDefinition().GetName());
             ClickControl(GetDlgItem(main, kPlatformButton));
         }},
        {"the tray container shown on its add-part page",
         [&] {
             // The machine's name is read on each poll, so the expected title is the one for the
             // machine as it is at that moment.
             container = ShownWindowTitled(L"Prepare Tray - " + machine->GetMachineDefinition().GetName());
             list = container ? GetDlgItem(container, kList) : nullptr;
             return list && SelectedItem(list) == 0;
         },
         [&] {
             EXPECT_FALSE(IsWindowVisible(main)) << "the container takes the main window's place";
             EXPECT_EQ(CorvanCore::GetSurfaceQuality(*part), 0) << "the preference's quality";
             // 185/255 is about 0.7255. The tolerance of 0.001 is smaller than one colour step of
             // 1/255, about 0.0039, so the neighbouring values 184 and 186 would fail.
             EXPECT_NEAR(material->GetColor().red, 185.0f / 255.0f, 1e-3) << "shown matte";
             AppScreenHarness::Click(ItemCentre(list, kSurfaceQualityItem));
         }},
        {"the surface-quality page shown",
         [&] {
             return SelectedItem(list) == kSurfaceQualityItem && (glossy = ShownChild(container, kGlossyRadio)) != nullptr;
         },
         [&] {
             parts = ShownChild(container, kQualityList);
             ASSERT_NE(parts, nullptr);
             EXPECT_EQ(SendMessageW(parts, LB_GETCOUNT, 0, 0), 1);
             EXPECT_TRUE(Enabled(GetDlgItem(container, kApply)));
             // Deselected first; otherwise the next condition would hold before the click in the
             // list had done anything.
             part->SetSelected(false);
             // The part chosen in the page's list becomes the selected one.
             RECT item{};
             // The item's rectangle is relative to the list box, so its centre is converted to
             // screen coordinates before the click.
             SendMessageW(parts, LB_GETITEMRECT, 0, LPARAM(&item));
             POINT centre = app_screen::Centre(item);
             ClientToScreen(parts, &centre);
             AppScreenHarness::Click(centre);
         }},
        {"the part chosen in the list", [&] { return part->IsSelected(); },
         [&] {
             // The page shows the chosen part's quality again when the program reports the
             // selection, at its next quiet moment: that comes before the person's next click.
             run.Settle();
             ClickControl(glossy);
         }},
        {"glossy chosen", [&] { return SendMessageW(glossy, BM_GETCHECK, 0, 0) == BST_CHECKED; },
         [&] { ClickControl(GetDlgItem(container, kApply)); }},
        {"the part made glossy", [&] { return CorvanCore::GetSurfaceQuality(*part) == 1; },
         [&] {
             EXPECT_EQ(material->GetColor().red, 0.0f);
             EXPECT_EQ(material->GetColor().green, 1.0f);
             // Sent while the container is already open: the command has to change the page in
             // that window. The next step reads the same list handle, so a container opened anew
             // would not pass.
             PostMessageW(run.FrameWindow(), WM_COMMAND, kNestingStep, 0);
         }},
        {"the nesting step shows its page", [&] { return SelectedItem(list) == kNestingItem; },
         [&] {
             EXPECT_TRUE(Enabled(GetDlgItem(container, kApply))) << "the nesting page applies";
             ClickControl(GetDlgItem(container, IDCANCEL));
         }},
        {"back in the main window", [&] { return !IsWindow(container) && IsWindowVisible(main); },
         [&] {
             // Kept in whole steps of 1/255, as the module packs it.
             EXPECT_NEAR(material->GetColor().red, own.red, 1.0f / 255.0f) << "the part's own colour back";
             EXPECT_NEAR(material->GetColor().green, own.green, 1.0f / 255.0f);
             EXPECT_NEAR(material->GetColor().blue, own.blue, 1.0f / 255.0f);
             EXPECT_EQ(material->GetColor().alpha, own.alpha);
             EXPECT_EQ(CorvanCore::GetSurfaceQuality(*part), 1) << "the quality stays with the part";
             // A copy is renamed and then given back through SetMachineDefinition, unlike the
             // class above, which was changed in place. The next step waits for the title to
             // follow this call.
             MSAXMachine renamed = machine->GetMachineDefinition();
             renamed.SetName(L"Second Tray");
             machine->SetMachineDefinition(renamed);
         }},
        {"the title names the other machine", [&] { return FrameTitle() == L"Corvan Kyvern - Second Tray"; },
         [&] {
             // Where the person puts the main window it comes back, also when the tools
             // state made it go.
             moved = AppScreenHarness::ScreenRect(main);
             OffsetRect(&moved, 120, 80);
             SetWindowPos(main, nullptr, moved.left, moved.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
             // The tools command needs a selected part, so the selection is made sure of before
             // the command is posted.
             for (CorvanCore::Part* p : CorvanCore::DataSetQuery<CorvanCore::Part>(database->GetActiveDataSet()))
                 p->SetSelected(true);
             PostMessageW(run.FrameWindow(), WM_COMMAND, kToolsCommand, 0);
         }},
        {"the tools container shown in place of the main window",
         [&] { return (container = ShownWindowTitled(L"Tools")) != nullptr && !IsWindow(main); },
         [&] { PostMessageW(run.FrameWindow(), WM_COMMAND, kSurfaceQualityStep, 0); }},
        {"the tray container shown beside the tools",
         [&] { return (tray = ShownWindowTitled(L"Prepare Tray - Second Tray")) != nullptr; },
         [&] {
             EXPECT_TRUE(Corvan::Editions::KyvernModule::Instance().IsOpen());
             EXPECT_EQ(material->GetColor().green, 1.0f) << "shown glossy while the module is open";
             // Out of the way of the tools' Cancel.
             const RECT tools = AppScreenHarness::ScreenRect(container);
             // ClickControl hits whatever is on top at the button's place, so the tray is moved 8
             // pixels to the right of the tools before their Cancel is clicked.
             SetWindowPos(tray, nullptr, tools.right + 8, tools.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
             ClickControl(GetDlgItem(container, IDCANCEL));
         }},
        {"the main window back", [&] { return !IsWindow(container) && (main = ShownMainWindow()) != nullptr; },
         [&] {
             // The tools' Cancel ends through the module: its tray container goes and the
             // parts get the colours they had before it opened.
             EXPECT_FALSE(IsWindow(tray));
             EXPECT_FALSE(Corvan::Editions::KyvernModule::Instance().IsOpen());
             EXPECT_NEAR(material->GetColor().red, own.red, 1.0f / 255.0f) << "the part's own colour back";
             EXPECT_NEAR(material->GetColor().green, own.green, 1.0f / 255.0f);
             const RECT back = AppScreenHarness::ScreenRect(main);
             EXPECT_EQ(back.left, moved.left);
             EXPECT_EQ(back.top, moved.top);
             EXPECT_EQ(FrameTitle(), L"Corvan Kyvern - Second Tray") << "named once";
             // The count and the file prompt's answer both have to be ready before Save is
             // clicked, since that one click asks for the name, writes the project and unloads the
             // parts.
             stepsBefore = app_screen::UndoSteps();
             hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, project.wstring()}});
             ClickControl(GetDlgItem(main, kSaveButton));
         }},
        {"the project saved and the parts unloaded",
         [&] { return CorvanCore::DataSet::CountParts(database->GetActiveDataSet(), false) == 0u; },
         [&] {
             std::error_code ec;
             EXPECT_GT(std::filesystem::file_size(project, ec), 0u) << "the project file";
             EXPECT_EQ(app_screen::UndoSteps(), stepsBefore + 1) << "one step takes the parts back";
             EXPECT_EQ(app_screen::LastKind(), 9);
         }},
    });
    hvn::win::Prompter::ClearScript();
    EXPECT_EQ(stuck, "");
}

TEST(FrontEndScreen, TheJewelleryReductionAndSmoothButtonsOpenTheirToolsAndTheirClosesReturn)
{
    constexpr int kReductionButton = 6560, kSmoothButton = 6563, kPartList = 6537, kSurfaceButton = 1384;
    constexpr UINT kMarkSurfaceCommand = 33232;
    testsupport::TempFolder program{"corvan-jewellery-"};
    AppScreenHarness run;
    ASSERT_EQ(StartLightWithCube(run, program, "Corvan Jewelry"), "");
    CorvanCore::Database* database = CorvanCore::Application::Instance()->GetDatabase();
    CorvanCore::Part* part = nullptr;
    for (CorvanCore::Part* p : CorvanCore::DataSetQuery<CorvanCore::Part>(database->GetActiveDataSet()))
        part = p;
    ASSERT_NE(part, nullptr);
    // Stricter than ShownMainWindow: the control itself has to be visible, not just present in a
    // shown window. The pair carries the id in and the window found out through the single LPARAM.
    const auto findShown = [](int control) {
        std::pair<int, HWND> search{control, nullptr};
        EnumWindows(
            [](HWND w, LPARAM l) -> BOOL {
                auto* s = reinterpret_cast<std::pair<int, HWND>*>(l);
                HWND child = GetDlgItem(w, s->first);
                if (child && IsWindowVisible(child) && IsWindowVisible(w) && AppScreenHarness::Mapped(w)) {
                    s->second = w;
                    return FALSE;
                }
                return TRUE;
            },
            LPARAM(&search));
        return search.second;
    };
    app_screen::CommandRecorder recorder;
    // The recorder takes part in the frame's command handling only while this holds a value. It is
    // declared after the recorder, so it is destroyed first and does not outlast what it points
    // to.
    std::optional<CMainFrame::TemporaryCommandTarget> recording;

    HWND main = nullptr, panel = nullptr, list = nullptr, refine = nullptr;
    const std::string stuck = run.Run({
        {"the jewellery main window shown", [&] { return (main = findShown(kReductionButton)) != nullptr; },
         [&] {
             EXPECT_TRUE(part->IsSelected()) << "the main state selects the visible parts";
             EXPECT_TRUE(Enabled(GetDlgItem(main, kReductionButton)));
             ClickControl(GetDlgItem(main, kReductionButton));
         }},
        {"the marking panel shown", [&] { return (panel = findShown(kPartList)) != nullptr; },
         [&] {
             // FromHandle gives the object attached to the handle, so equal pointers prove that
             // this is the frame's own window and not a second one that looks the same.
             EXPECT_EQ(CWnd::FromHandle(panel), run.Frame()->GetToolWindow(FrameToolWindow::TriangleReduction))
                 << "the frame's own reduction window";
             EXPECT_FALSE(IsWindowVisible(main)) << "the main window makes way for the reduction state";
             list = GetDlgItem(panel, kPartList);
             EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 1);
             EXPECT_FALSE(part->IsSelected()) << "the jewellery reduction state starts with none selected";
             ClickControl(list);
         }},
        {"the part list dropped", [&] { return SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0) != 0; },
         [&] {
             const RECT combo = AppScreenHarness::ScreenRect(list);
             const int row = int(SendMessageW(list, CB_GETITEMHEIGHT, 0, 0));
             // Half a row below the field is the middle of the first entry when the list drops
             // downwards: with the field's bottom at 72 and rows of 16 pixels the click lands at
             // 80.
             AppScreenHarness::Click({(combo.left + combo.right) / 2, combo.bottom + row / 2});
         }},
        {"the part chosen in the list is the one selected", [&] { return part->IsSelected(); },
         [&] {
             // Installed right before the click, so the command the next step waits for can only
             // come from the surface button.
             recording.emplace(&recorder);
             ClickControl(GetDlgItem(panel, kSurfaceButton));
         }},
        {"the surface button starts the frame's surface marking",
         [&] { return recorder.Heard(kMarkSurfaceCommand); },
         [&] {
             // Taken off before the panel is closed, so that the frame's commands from here on go
             // their usual way again.
             recording.reset();
             ClickControl(GetDlgItem(panel, IDCANCEL));
         }},
        {"back in the main state", [&] { return !IsWindowVisible(panel) && IsWindowVisible(main); },
         [&] {
             EXPECT_TRUE(Enabled(GetDlgItem(main, kSmoothButton)));
             ClickControl(GetDlgItem(main, kSmoothButton));
         }},
        {"the jewellery refine-and-smooth window shown",
         [&] {
             // The cast accepts just the jewellery kind of the window: if the plain one were open,
             // the result would be null and the step would time out. The window is looked up on
             // each poll because it may not have been created yet.
             auto* jewel = dynamic_cast<CDlgRefineAndSmoothJewel*>(CDlgRefineAndSmoothParts::Instance());
             refine = jewel && jewel->m_hWnd && IsWindowVisible(jewel->m_hWnd) ? jewel->m_hWnd : nullptr;
             return refine != nullptr;
         },
         [&] {
             EXPECT_FALSE(IsWindowVisible(main)) << "the main window makes way for the smoothing state";
             EXPECT_FALSE(part->IsSelected()) << "the jewellery smoothing state starts with none selected";
             ClickControl(GetDlgItem(refine, IDCANCEL));
         }},
        {"back in the main state after smoothing", [&] { return !IsWindow(refine) && IsWindowVisible(main); },
         [&] { EXPECT_TRUE(part->IsSelected()) << "the main state selects the visible parts again"; }},
    });
    EXPECT_EQ(stuck, "");
}

TEST(FrontEndScreen, ClosingTheProgramWithAContainerOpenEndsTheRunInEverySimplifiedProduct)
{
    constexpr int kJewelleryLoadButton = 6559;
    // Each pass has its own folder and harness, both destroyed at its end, so every product starts
    // as a new run. The trace adds the product's name to any failure in the pass.
    for (const char* product : {"Corvan Light", "Corvan Meridex", "Corvan Kyvern", "Corvan Jewelry"}) {
        SCOPED_TRACE(product);
        testsupport::TempFolder program{"corvan-end-"};
        AppScreenHarness run;
        ASSERT_EQ(StartLightWithCube(run, program, product), "");
        // Kept in a variable because it is still needed after the frame has been destroyed, for
        // the check that the window is really gone.
        const HWND frame = run.FrameWindow();
        HWND main = nullptr;
        const std::string stuck = run.Run({
            {"the front end's main window shown",
             [&] {
                 // The jewellery main window has no import button, so either id is accepted. No
                 // machine is given the Kyvern class in this case, so the Kyvern product opens the
                 // Prepare Platform container here and not the tray.
                 main = ShownWindowWhere([&](HWND w) {
                     return GetDlgItem(w, kImportButton) != nullptr || GetDlgItem(w, kJewelleryLoadButton) != nullptr;
                 });
                 return main != nullptr;
             },
             [&] { PostMessageW(frame, WM_COMMAND, kPreparePlatformCommand, 0); }},
            {"the container shown", [&] { return ShownWindowTitled(L"Prepare Platform") != nullptr; },
             [&] { PostMessageW(frame, WM_CLOSE, 0, 0); }},
            {"the run ended", [&] { return run.Ended(); }, nullptr},
        });
        EXPECT_EQ(stuck, "");
        EXPECT_FALSE(IsWindow(frame));
        EXPECT_FALSE(IsWindow(main)) << "the front end's window went with the program";
    }
}

// What an update request checks, as the menus would show it.
class CheckRecorder final : public CCmdUI {
public:
    // The check state is a number that can also mean "undetermined"; anything but 0 counts as
    // checked. Without an answer from a handler the value stays false.
    void SetCheck(int check) override { checked = check != 0; }
    bool checked = false;
};

TEST(FrontEndScreen, TheKyvernToolsBottomPlanePageOpensTheTrayModuleWhileShownAndTheToolsStay)
{
    constexpr UINT kBottomPlaneStep = 38748;
    constexpr int kBottomPlaneItem = 5, kTranslateItem = 0, kPickButton = 5815;
    testsupport::TempFolder program{"corvan-kyvern-"};
    kyvern_test::FakeJobServer jobManager;
    // What the fake server reports has to be set before the program starts, since the module asks
    // for it when it opens.
    jobManager.serverText = L"Clear resin";
    jobManager.hasServerText = 1;
    kyvern_test::FakeJobServerRegistration registration(jobManager);
    AppScreenHarness run;
    ASSERT_EQ(StartLightWithCube(run, program, "Corvan Kyvern"), "");
    CorvanCore::Database* database = CorvanCore::Application::Instance()->GetDatabase();
    MachineLayer::IMachine* machine = MachineLayer::GetActiveMachine(database);
    ASSERT_NE(machine, nullptr);
    // "no bar" keeps a missing status bar apart from an empty pane, so a failed comparison shows
    // which of the two it was.
    const auto statusPane = [&run] {
        MStatusBar* bar = run.Frame() ? run.Frame()->GetStatusBar() : nullptr;
        return bar && bar->m_hWnd ? std::wstring(static_cast<LPCWSTR>(bar->GetPaneText(1))) : std::wstring(L"no bar");
    };
    // One object for the whole process. The reference stays good while the module opens and
    // closes, so later steps can ask it for its state directly.
    Corvan::Editions::KyvernModule& module = Corvan::Editions::KyvernModule::Instance();
    const auto stepChecked = [&run] {
        CheckRecorder ui;
        ui.m_nID = kBottomPlaneStep;
        CWnd::FromHandle(run.FrameWindow())->OnCmdMsg(kBottomPlaneStep, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        return ui.checked;
    };
    const auto trayContainer = [&] {
        return ShownWindowTitled(L"Prepare Tray - " + machine->GetMachineDefinition().GetName());
    };
    // Where the main window loads the bottom-plane tool's settings from: the front end's copy
    // it names, or none (the preferences).
    const auto settingsCopy = [&run]() -> const IBottomPlaneStore* {
        BottomPlaneParameters settings;
        // False means that the frame names no copy of its own, which is reported as null.
        // Otherwise the store's address is returned, so the checks below can tell by identity
        // which state's copy is in use.
        if (!run.Frame() || !run.Frame()->ReadBottomPlane(settings))
            return nullptr;
        EXPECT_EQ(settings.positioning, 1) << "a copy keeps the bottom's height";
        return MainFrameHooks::FrameHost().GetFrontEndBottomPlaneStore();
    };
    HWND main = nullptr, tools = nullptr, list = nullptr;
    const std::string stuck = run.Run({
        {"the Kyvern main window shown", [&] { return (main = ShownMainWindow()) != nullptr; },
         [&] {
             machine->GetMachineDefinition().SetMachineClass(L"Kyvern");
             PostMessageW(run.FrameWindow(), WM_COMMAND, kToolsCommand, 0);
         }},
        {"the tools dialog shown",
         [&] {
             tools = ShownWindowTitled(L"Tools");
             list = tools ? GetDlgItem(tools, kList) : nullptr;
             return list && SelectedItem(list) == kTranslateItem;
         },
         [&] {
             // Showing the tools is not enough to open the module; it must still be closed while
             // the translate page is in front.
             EXPECT_FALSE(module.IsOpen());
             AppScreenHarness::Click(ItemCentre(list, kBottomPlaneItem));
         }},
        {"the bottom-plane page shown with the tray module open on its kind",
         [&] { return SelectedItem(list) == kBottomPlaneItem && ShownChild(tools, kPickButton) && module.IsOpen(); },
         [&] {
             EXPECT_EQ(module.PageKind(), 4);
             // The store changes with the page: the Kyvern block while the bottom-plane page is
             // shown, the front end's record on another tools page, and none once the main window
             // is back.
             EXPECT_EQ(settingsCopy(), &Corvan::Editions::TheKyvernBottomPlaneBlock());
             EXPECT_TRUE(stepChecked()) << "the frame's bottom-plane step follows the page";
             const std::wstring reported = statusPane();
             EXPECT_EQ(reported.substr(0, 5), L"     ");
             // Searched for anywhere in the pane, because other text may stand between the leading
             // blanks and the server's name.
             EXPECT_NE(reported.find(L": Clear resin"), std::wstring::npos) << "what the job manager names";
             EXPECT_EQ(trayContainer(), nullptr) << "the tools dialog is the module's only window";
             EXPECT_TRUE(IsWindowVisible(tools));
             EXPECT_TRUE(Enabled(GetDlgItem(tools, kApply)));
             AppScreenHarness::Click(ItemCentre(list, kTranslateItem));
         }},
        {"another page shown and the module closed",
         [&] { return SelectedItem(list) == kTranslateItem && !module.IsOpen(); },
         [&] {
             // Leaving the page closes the module, and the tools window has to survive that,
             // unlike in the tray case, where Cancel in the tools closes both.
             EXPECT_TRUE(IsWindow(tools) && IsWindowVisible(tools)) << "closing the module keeps the tools";
             EXPECT_FALSE(IsWindowVisible(main));
             EXPECT_EQ(settingsCopy(), &Corvan::Editions::TheFrontEndBottomPlaneRecord()) << "the tools state's";
             EXPECT_FALSE(stepChecked());
             // Opened a second time so that the next Cancel finds the module open: closing it
             // along with the tools is a different path from closing it by a change of page.
             AppScreenHarness::Click(ItemCentre(list, kBottomPlaneItem));
         }},
        {"the module open again", [&] { return SelectedItem(list) == kBottomPlaneItem && module.IsOpen(); },
         [&] { ClickControl(GetDlgItem(tools, IDCANCEL)); }},
        {"the main window back and the module closed with the tools",
         [&] { return !IsWindow(tools) && (main = ShownMainWindow()) != nullptr; },
         [&] {
             EXPECT_FALSE(module.IsOpen());
             // -1 is the kind reported while no page of the module is open, against 4 while the
             // bottom-plane page was shown.
             EXPECT_EQ(module.PageKind(), -1);
             EXPECT_EQ(trayContainer(), nullptr);
             EXPECT_EQ(settingsCopy(), nullptr) << "the main state leaves them to the preferences";
         }},
    });
    EXPECT_EQ(stuck, "");
}
