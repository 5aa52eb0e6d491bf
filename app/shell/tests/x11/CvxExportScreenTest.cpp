// The compressed-mesh export as a person reaches it: with every part selected, the export
// command (33504) shows the dialog listing them all ticked; a click on a row's box unticks
// it, Select all ticks it again, and Cancel closes the dialog. Saving the project as
// compressed meshes with "Selected parts" chosen by mouse in the save dialog offers only the
// selected part ticked. Saving two parts (File > Part > Save) offers, in the first part's
// dialog, to save the other part the same way; "Ask for each part" chosen by mouse brings a
// dialog for the second part too.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "PartListOnScreen.h"

#include "exchange/cvx/CvxDialogs.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Window.h"

using app_screen::ActiveParts;
using app_screen::AppScreenHarness;

namespace {

// Drives the running program through its compressed-mesh and part-saving dialogs with real clicks
// and keys, and checks what the lists show. The tests hand the harness a sequence of steps, where
// a step's condition is waited for before its action runs, and an empty result means that the
// sequence got to its end. Window handles found in one step are kept in locals that the later
// steps capture by reference, so the steps must stay in order. The helpers turn list and combo
// geometry into screen points, and a scope guard puts the shared run's selection and part names
// back.
class CvxExportScreenTest : public app_screen::SharedRunTest {};

// The ticks the list shows, row by row.
std::vector<bool> Ticks(HWND list)
{
    // Stays empty when the handle is null or belongs to no permanent report control, so callers
    // that poll must allow for an empty result before indexing it.
    std::vector<bool> ticks;
    auto* report = dynamic_cast<MCtrlReport*>(CWnd::FromHandlePermanent(list));
    const int rows = int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // A row without a cell in column 0 adds nothing, so an index into the result matches the row
    // number only while the rows before it have their cells.
    for (int i = 0; report && i < rows; ++i)
        if (const MCtrlReportCell* cell = report->GET_CELL(i, 0))
            ticks.push_back(cell->GetFlag());
    return ticks;
}

// Where a person clicks the box of the first row: inside the check column.
POINT FirstRowBox(HWND list)
{
    // The message reads the wanted portion of the item from the left field and then overwrites the
    // whole rectangle, so the code must be stored there before sending.
    RECT row{};
    row.left = LVIR_BOUNDS;
    ::SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    // The point lies 20 pixels in from the row's left edge and halfway down it: a row from 24 to
    // 44 gives 34. It is still in client coordinates here, while the clicks take screen ones.
    POINT at{row.left + 20, (row.top + row.bottom) / 2};
    ::ClientToScreen(list, &at);
    return at;
}

TEST_F(CvxExportScreenTest, TheExportDialogTicksByClickAndSelectAllAndCancelCloses)
{
    ASSERT_GE(ActiveParts().size(), 1u);
    HWND dialog = nullptr, list = nullptr;
    size_t rows = 0;
    const std::string stuck = harness->Run({
        {"the program ready", [&] { return ::IsWindowVisible(frame) != FALSE; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 57642, 0); }}, // Edit.SelectAll
        {"every part selected", app_screen::EveryActivePartSelected,
         [&] { ::PostMessageW(frame, WM_COMMAND, 33504, 0); }},
        {"the export dialog on the screen",
         [&] {
             // Looked up again whenever the condition is tried; a window that exists but is not
             // yet mapped could not be clicked, so both are required.
             dialog = ::FindWindowW(nullptr, L"Export Compressed Mesh");
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             list = ::GetDlgItem(dialog, int(CDlgExportCvx::kList));
             // Remembered for the later steps, which compare the ticks against this count.
             rows = ActiveParts().size();
             // Comparing whole vectors checks the number of rows as well as their ticks, so an
             // empty list fails too, there being at least one part.
             EXPECT_EQ(Ticks(list), std::vector<bool>(rows, true)) << "every selected part offered, ticked";
             EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, int(CDlgExportCvx::kPassword))));
             AppScreenHarness::FocusOnScreen(dialog);
             AppScreenHarness::Click(FirstRowBox(list));
         }},
        {"the first row unticked", [&] { return !Ticks(list).empty() && !Ticks(list)[0]; },
         [&] {
             const std::vector<bool> ticks = Ticks(list);
             // With three parts the ticks are now false, true, true, which counts 2. The cast
             // keeps the subtraction signed, like the result of the count.
             EXPECT_EQ(std::count(ticks.begin(), ticks.end(), true), long(rows) - 1) << "only that row";
             AppScreenHarness::Click(
                 app_screen::Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(CDlgExportCvx::kSelectAll)))));
         }},
        {"select all ticked it again", [&] { return Ticks(list) == std::vector<bool>(rows, true); },
         [&] { AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL)))); }},
        {"the dialog closed", [&] { return !::IsWindow(dialog); }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

// The save dialog's combo box that is not its own list of types.
HWND ProgramCombo(HWND dialog)
{
    // Walks the direct children only, and the first match wins.
    for (HWND w = ::GetWindow(dialog, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        wchar_t cls[32]{};
        ::GetClassNameW(w, cls, 32);
        // The class name is compared whole, so an extended combo box, whose class name merely
        // begins the same way, is not taken.
        if (std::wstring(cls) == L"ComboBox" && ::GetDlgCtrlID(w) != 105)
            return w;
    }
    // Null keeps the calling step waiting, since its condition needs a combo box.
    return nullptr;
}

// Where a person clicks the second row of a combo box's dropped list.
POINT SecondRow(HWND combo)
{
    // Both rectangles come back in screen coordinates, so they can be subtracted from each other
    // and the result clicked directly.
    RECT field{}, dropped{};
    ::GetWindowRect(combo, &field);
    ::SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    // An empty combo box gives 0 and a failed message -1; the floor of 1 keeps the division below
    // valid.
    const LRESULT count = std::max<LRESULT>(1, ::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    // The dropped rectangle includes the field, so the list's height is what lies below the field,
    // less 2 pixels. With the field ending at 100, the list at 142 and two rows, a row is (142 -
    // 100 - 2) / 2 = 20 high.
    const int row = int((dropped.bottom - field.bottom - 2) / count);
    // Skips one whole row and half of the next: in that example 100 + 1 + 20 + 10 = 131, the
    // middle of the second row.
    return POINT{(field.left + field.right) / 2, field.bottom + 1 + row + row / 2};
}

size_t SelectedParts()
{
    // Read afresh on each call, so a step can poll it.
    const std::vector<CorvanCore::Part*> parts = ActiveParts();
    return size_t(std::count_if(parts.begin(), parts.end(), [](CorvanCore::Part* p) { return p->IsSelected(); }));
}

// The run's selection and its parts' names, given back when the case ends: later cases start
// from them (a part saved to a file takes the file's name).
class KeptSelection {
public:
    // Stores both values of a part at the same index, in the order the active parts are listed;
    // the destructor relies on that order.
    KeptSelection()
    {
        for (CorvanCore::Part* part : ActiveParts()) {
            m_before.push_back(part->IsSelected());
            m_names.push_back(part->GetName());
        }
    }
    // Runs on an early return from a failed assertion as well. The index is bounded by both lists,
    // so parts added or removed meanwhile cannot lead it out of range.
    ~KeptSelection()
    {
        const std::vector<CorvanCore::Part*> all = ActiveParts();
        for (size_t i = 0; i < all.size() && i < m_before.size(); ++i) {
            all[i]->SetSelected(m_before[i]);
            all[i]->SetName(m_names[i]);
        }
    }
    // A copy would put the state back a second time, at the end of its own life.
    KeptSelection(const KeptSelection&) = delete;
    KeptSelection& operator=(const KeptSelection&) = delete;
    // Only the first `count` parts selected.
    static void SelectFirst(size_t count)
    {
        const std::vector<CorvanCore::Part*> all = ActiveParts();
        // Also deselects the rest: a count of 1 over three parts gives true, false, false. A count
        // beyond the number of parts selects them all.
        for (size_t i = 0; i < all.size(); ++i)
            all[i]->SetSelected(i < count);
    }

private:
    std::vector<bool> m_before;
    std::vector<std::wstring> m_names;
};

TEST_F(CvxExportScreenTest, SavingAsCompressedMeshesWithSelectedPartsChosenInTheSaveDialogTicksOnlyThoseParts)
{
    const size_t parts = ActiveParts().size();
    // With a single part, "only the selected one" and "all of them" would look the same.
    ASSERT_GE(parts, 2u);
    HWND save = nullptr, combo = nullptr, dialog = nullptr;
    std::wstring label;
    // Declared before the first step changes the selection, so that it records the state the run
    // had.
    const KeptSelection kept;
    const testsupport::TempFolder temp{"cvx-selected-"};
    ASSERT_TRUE(temp.IsValid());
    const std::string folder = temp.Path();
    const std::string stuck = harness->Run({
        {"the program ready", [&] { return ::IsWindowVisible(frame) != FALSE; },
         [] { KeptSelection::SelectFirst(1); }},
        {"one part selected", [&] { return SelectedParts() == 1; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 57604, 0); }}, // File.Save As
        {"the save dialog shows the program's choice of parts",
         [&] {
             save = ::FindWindowW(nullptr, L"Save As");
             combo = save ? ProgramCombo(save) : nullptr;
             return combo && ::IsWindowVisible(combo) && AppScreenHarness::Mapped(save);
         },
         [&] {
             for (HWND w = ::GetWindow(save, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
                 wchar_t text[64]{};
                 ::GetWindowTextW(w, text, 64);
                 // The label stays empty if no child carries this text; the check after the run
                 // then reports it.
                 if (std::wstring(text) == L"Parts to save")
                     label = text;
             }
             AppScreenHarness::FocusOnScreen(save);
             AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(combo)));
         }},
        {"its list drops", [&] { return ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; },
         [&] { AppScreenHarness::Click(SecondRow(combo)); }},
        {"selected parts chosen",
         [&] {
             // Waits for the list to close as well as for index 1, the second row, so that the
             // next click meets a closed list.
             return ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0 &&
                    ::SendMessageW(combo, CB_GETCURSEL, 0, 0) == 1;
         },
         [&] {
             AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(::GetDlgItem(save, 105))));
         }},
        {"the types drop", [&] { return ::SendMessageW(::GetDlgItem(save, 105), CB_GETDROPPEDSTATE, 0, 0) != 0; },
         [&] { AppScreenHarness::Click(SecondRow(::GetDlgItem(save, 105))); }},
        {"compressed meshes chosen",
         [&] { return ::SendMessageW(::GetDlgItem(save, 105), CB_GETCURSEL, 0, 0) == 1; },
         [&] {
             ::SetDlgItemTextW(save, 104, hvn::win::Utf8ToWide(folder + "/chosen").c_str());
             ::SetFocus(::GetDlgItem(save, 104));
             // The key goes to the control with the focus, hence the focus is put in the name box
             // first.
             AppScreenHarness::Key(XK_Return);
         }},
        {"the export dialog on the screen",
         [&] {
             dialog = ::FindWindowW(nullptr, L"Export Compressed Mesh");
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             const std::vector<bool> ticks = Ticks(::GetDlgItem(dialog, int(CDlgExportCvx::kList)));
             // The list still offers the unselected parts, only without a tick: with three parts,
             // three rows and one tick. These checks do not stop the step, so Cancel is clicked
             // even when one fails.
             EXPECT_EQ(ticks.size(), parts);
             EXPECT_EQ(std::count(ticks.begin(), ticks.end(), true), 1) << "only the selected part ticked";
             AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL))));
         }},
        {"the dialog closed", [&] { return !::IsWindow(dialog); }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
    EXPECT_EQ(label, L"Parts to save");
}

// The names (without extension) of the files in the folder.
std::vector<std::string> Written(const std::string& folder)
{
    std::vector<std::string> names;
    // Errors end the loop instead of throwing, so a folder that cannot be read gives no names or
    // only those read so far. That suits a step that polls while a file is being written.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().stem().string());
    return names;
}

TEST_F(CvxExportScreenTest, SavingTwoPartsOffersToSaveTheOtherLikeTheFirstAndAsksForEachWhenChosen)
{
    ASSERT_GE(ActiveParts().size(), 2u);
    HWND first = nullptr, second = nullptr, combo = nullptr;
    std::wstring offered;
    // Matters doubly here, since this case really saves a part and so may change its name.
    const KeptSelection kept;
    const testsupport::TempFolder temp{"parts-each-"};
    ASSERT_TRUE(temp.IsValid());
    const std::string folder = temp.Path();
    const std::string stuck = harness->Run({
        {"the program ready", [&] { return ::IsWindowVisible(frame) != FALSE; },
         [] { KeptSelection::SelectFirst(2); }},
        {"two parts selected", [&] { return SelectedParts() == 2; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 32865, 0); }}, // File.Part.Save
        {"the first part's dialog offers to save the other the same way",
         [&] {
             first = ::FindWindowW(nullptr, L"Save Part");
             combo = first ? ProgramCombo(first) : nullptr;
             return combo && ::IsWindowVisible(combo) && AppScreenHarness::Mapped(first);
         },
         [&] {
             // The message carries no buffer size, so the row's text must fit with its terminator;
             // the expected one has 33 characters.
             wchar_t text[64]{};
             ::SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
             // Row 0 is read before the second row is chosen, and compared after the run.
             offered = text;
             AppScreenHarness::FocusOnScreen(first);
             AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(combo)));
         }},
        {"its list drops", [&] { return ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; },
         [&] { AppScreenHarness::Click(SecondRow(combo)); }},
        {"asking for each part chosen",
         [&] {
             return ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0 &&
                    ::SendMessageW(combo, CB_GETCURSEL, 0, 0) == 1;
         },
         [&] {
             ::SetDlgItemTextW(first, 104, hvn::win::Utf8ToWide(folder + "/first").c_str());
             AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(::GetDlgItem(first, IDOK))));
         }},
        {"the second part's own dialog",
         [&] {
             // The first part is written before the second one's dialog opens.
             second = ::FindWindowW(nullptr, L"Save Part");
             // Both dialogs have the same caption, so the lookup alone could return the first one
             // again. The file count tells them apart: 0 until the first part is written, then 1.
             return Written(folder).size() == 1 && second && AppScreenHarness::Mapped(second);
         },
         [&] {
             AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(::GetDlgItem(second, IDCANCEL))));
         }},
        {"the dialog closed", [&] { return !::IsWindow(second); }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
    EXPECT_EQ(offered, L"Save the other parts the same way");
    // The extension is stripped before comparing, and the exact list also shows that cancelling
    // left no second file behind.
    EXPECT_EQ(Written(folder), std::vector<std::string>{"first"}) << "the second part's dialog was cancelled";
}

} // namespace
