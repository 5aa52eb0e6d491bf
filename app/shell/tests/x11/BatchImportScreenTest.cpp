// The batch import as a person reaches it in the running program: File > Batch Import (38669)
// shows its dialog; with two STL files of a scripted folder in its list and the results
// going into a folder of its own, Run closes it and shows the report, whose details list
// each written file. In its parameters dialog, automatic fixing greys the manual controls. A
// password-protected compressed mesh is listed once its password, typed into the question
// for it, opens the file, and the run reads it with that password.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "PartListOnScreen.h"

#include "document/parts/CvxExport.h"

#include "exchange/batch/BatchImportDialog.h"
#include "exchange/batch/ParametersDialog.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

#include <X11/keysym.h>

using app_screen::AppScreenHarness;

namespace {

namespace fs = std::filesystem;

// The result is in screen coordinates, as AppScreenHarness::Click is given them throughout; a
// caller that needs client coordinates converts it with ScreenToClient. A window from (100, 40) to
// (180, 64) gives (140, 52).
POINT MiddleOf(HWND window)
{
    const RECT r = AppScreenHarness::ScreenRect(window);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::wstring TextOf(HWND window)
{
    // Zeroed first, so the result is an empty string when the call writes nothing. Longer texts
    // are cut to 4095 characters and the terminator, which also bounds what the searches in the
    // report's details can see.
    wchar_t text[4096] = {};
    ::GetWindowTextW(window, text, 4096);
    return text;
}

// The first child window of a dialog with exactly this caption.
HWND ChildWithText(HWND dialog, const std::wstring& text)
{
    // Passing the previous child continues the walk after it. Only direct children are visited,
    // hidden ones included, so a hit does not mean that the control is on the screen.
    for (HWND child = ::FindWindowExW(dialog, nullptr, nullptr, nullptr); child;
         child = ::FindWindowExW(dialog, child, nullptr, nullptr))
        if (TextOf(child) == text)
            return child;
    return nullptr;
}

// Writes a binary STL file of one facet: 80 bytes of header, a 4-byte count, 48 bytes of floats
// and 2 attribute bytes, 134 bytes in all.
void WriteTriangle(const fs::path& path)
{
    // A blank header, because a text STL begins with the word "solid" and the file must not look
    // like one.
    std::string bytes(80, ' ');
    const uint32_t one = 1;
    bytes.append(reinterpret_cast<const char*>(&one), 4);
    // The normal (0, 0, 1), then the corners (0, 0, 0), (10, 0, 0) and (0, 10, 0), which run
    // counter-clockwise seen from +z and so agree with the normal.
    const float values[12] = {0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 10, 0};
    bytes.append(reinterpret_cast<const char*>(values), sizeof values);
    bytes.append(2, '\0');
    // The unnamed stream is closed at the end of the statement, so the file is complete on disk
    // when the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The program shared by the screen tests, with the steps every batch run starts and ends by.
class BatchImportScreenTest : public app_screen::SharedRunTest {
protected:
    // A step is a name, a condition to wait for and an action to take once it holds. The command
    // is posted, not sent, so the action returns before the dialog opens and the script can go on
    // while it is up.
    app_screen::Step ProgramReady()
    {
        return {"the program ready", [this] { return ::IsWindowVisible(frame) != FALSE; },
                [this] { ::PostMessageW(frame, WM_COMMAND, CDlgBatchImport::kCommand, 0); }};
    }
    // Also stores the handle it finds in the fixture, where the following actions read it, so this
    // condition has to come before any step that uses the dialog. FindWindowW compares the whole
    // caption, so the report's longer title does not match here.
    bool DialogShown()
    {
        dialog = ::FindWindowW(nullptr, L"Batch Import");
        return dialog && AppScreenHarness::Mapped(dialog);
    }
    bool ReportShown()
    {
        report = ::FindWindowW(nullptr, L"Batch Import Report");
        return report && AppScreenHarness::Mapped(report);
    }
    // Usable only between ReportShown, which sets the handle, and the click that closes the
    // report.
    std::wstring ReportText(UINT id) const { return TextOf(::GetDlgItem(report, int(id))); }
    // A last step without an action: it keeps the script waiting until the window is really gone,
    // so the next test on the shared program does not start with the report still open.
    app_screen::Step ReportClosed()
    {
        return {"the report closed", [this] { return !::IsWindow(report); }, [] {}};
    }

    // Null at the start of each test, since gtest builds a new fixture object for each one; the
    // two Shown conditions fill them.
    HWND dialog = nullptr, report = nullptr;
};

TEST_F(BatchImportScreenTest, TheCommandOpensTheDialogAndRunShowsTheReport)
{

    const testsupport::TempFolder temp("batch-screen-");
    const fs::path folder = temp.Path();
    // Created beforehand, apart from the sources, so the output paths checked below cannot be
    // confused with the input folder.
    fs::create_directories(folder / "out");
    WriteTriangle(folder / "gear.stl");
    WriteTriangle(folder / "lever.stl");

    // The result is empty when the script got through; otherwise it is the text printed by the
    // check at the end. The lambdas capture locals by reference, which is sound because Run
    // finishes before they go out of scope.
    const std::string stuck = harness->Run({
        ProgramReady(),
        {"the batch dialog on the screen",
         [&] { return DialogShown(); },
         [&] {
             // The dialog's own object is needed to hand over the paths directly, without going
             // through a file chooser.
             auto* batch = dynamic_cast<CDlgBatchImport*>(CWnd::FromHandle(dialog));
             // A failed ASSERT leaves only this lambda, not the test; the script then goes on to
             // wait for the report.
             ASSERT_NE(batch, nullptr);
             batch->AddFiles({(folder / "gear.stl").wstring(), (folder / "lever.stl").wstring()});
             ::SetWindowTextW(::GetDlgItem(dialog, int(CDlgBatchImport::kFolder)), (folder / "out").wstring().c_str());
             EXPECT_EQ(batch->Rows().size(), 2u);
             AppScreenHarness::Click(MiddleOf(::GetDlgItem(dialog, IDOK)));
         }},
        {"the report on the screen",
         [&] { return ReportShown(); },
         [&] {
             EXPECT_FALSE(::IsWindow(dialog));
             const std::wstring details = ReportText(CDlgBatchImportReport::kDetails);
             // The output keeps the source's stem and changes the extension: gear.stl becomes
             // out/gear.corvan. The report's line and the file on disk are checked separately, as
             // one could be there without the other.
             for (const char* name : {"gear.corvan", "lever.corvan"}) {
                 EXPECT_NE(details.find(L"Output file: " + (folder / "out" / name).wstring()), std::wstring::npos)
                     << name << " in " << hvn::win::WideToUtf8(details);
                 EXPECT_TRUE(fs::exists(folder / "out" / name)) << name;
             }
             EXPECT_NE(ReportText(CDlgBatchImportReport::kSummary).find(L"2 parts imported"),
                       std::wstring::npos);
             AppScreenHarness::Click(MiddleOf(::GetDlgItem(report, IDOK)));
         }},
        ReportClosed(),
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

// A person makes the dialog larger: the list and the folder edit take the new room, the
// buttons under the list and the folder choice follow the lower edge, the browse and run
// buttons the lower right corner; everything stays on the screen where it was put.
TEST_F(BatchImportScreenTest, ItsControlsFollowTheDialogsResize)
{
    // The order matters: the rows of the expected table below match it by index, and indices 0 and
    // 1 are used directly as the list and its container.
    const UINT ids[] = {CDlgBatchImport::kList, CDlgBatchImport::kFrame, CDlgBatchImport::kAdd,
                        CDlgBatchImport::kIntoSourceFolder, CDlgBatchImport::kFolder, CDlgBatchImport::kBrowse,
                        IDOK, IDCANCEL};
    std::vector<RECT> before;
    // Measures the controls relative to the dialog's upper left corner, so only changes inside the
    // dialog count. With the dialog at (200, 100), a control at (210, 130) is recorded at (10,
    // 30).
    auto rectsNow = [&] {
        std::vector<RECT> rects;
        for (UINT id : ids) {
            RECT r = AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(id)));
            const RECT d = AppScreenHarness::ScreenRect(dialog);
            ::OffsetRect(&r, -d.left, -d.top);
            rects.push_back(r);
        }
        return rects;
    };
    // Two different amounts, so that a control following the wrong axis fails the comparison.
    const int dx = 120, dy = 80;
    const std::string stuck = harness->Run({
        ProgramReady(),
        {"the batch dialog made larger",
         [&] { return DialogShown(); },
         [&] {
             before = rectsNow();
             RECT r;
             ::GetWindowRect(dialog, &r);
             ::SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
             // Read in the same action as the resize, so the controls must already have been laid
             // out when SetWindowPos returns.
             const std::vector<RECT> after = rectsNow();
             // {left, top, right, bottom} each control's change: moved, grown or both. The
             // list's container takes the dialog's width by its own rule (kAny): it must
             // still hold the list.
             constexpr int kAny = INT_MIN;
             // Read the folder edit's row {0, dy, dx, dy} as: left edge kept, right edge 120
             // further, top and bottom 80 lower, so it moves down and widens at the same height.
             const int expected[][4] = {{0, 0, dx, dy}, {0, 0, kAny, dy}, {0, dy, 0, dy}, {0, dy, 0, dy},
                                        {0, dy, dx, dy}, {dx, dy, dx, dy}, {dx, dy, dx, dy}, {dx, dy, dx, dy}};
             for (size_t i = 0; i < std::size(ids); ++i) {
                 SCOPED_TRACE(ids[i]);
                 const LONG change[4] = {after[i].left - before[i].left, after[i].top - before[i].top,
                                         after[i].right - before[i].right, after[i].bottom - before[i].bottom};
                 for (int side = 0; side < 4; ++side)
                     if (expected[i][side] != kAny)
                         EXPECT_EQ(change[side], expected[i][side]) << "side " << side;
             }
             EXPECT_GE(after[1].right, after[0].right) << "the container holds the list";
         }},
        {"the run button shown at the new corner",
         [&] {
             HWND ok = ::GetDlgItem(dialog, IDOK);
             // WindowShownAt is given a point in the dialog's client area, so the screen position
             // is converted first. It has to report the button itself, which fails if another
             // window covers that spot.
             POINT centre = MiddleOf(ok);
             ::ScreenToClient(dialog, &centre);
             return hvn::win::WindowShownAt(dialog, centre) == ok;
         },
         [&] { AppScreenHarness::Click(MiddleOf(::GetDlgItem(dialog, IDCANCEL))); }},
        {"the batch dialog closed", [&] { return !::IsWindow(dialog); }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

TEST_F(BatchImportScreenTest, AutomaticFixingGreysTheManualControls)
{

    HWND parameters = nullptr, automatic = nullptr, manual = nullptr, stitch = nullptr;
    // Looks the controls up anew on each call. Being found is not enough, as controls of a hidden
    // page are found too; the visible Stitch control tells that the fixing page is in front.
    auto find = [&] {
        automatic = ChildWithText(parameters, L"Automatic fixing");
        manual = ChildWithText(parameters, L"Manual fixing");
        stitch = ChildWithText(parameters, L"Stitch");
        return automatic && manual && stitch && ::IsWindowVisible(stitch);
    };
    const std::string stuck = harness->Run({
        ProgramReady(),
        {"the batch dialog with an enabled parameters button",
         [&] { return DialogShown(); },
         [&] {
             HWND button = ::GetDlgItem(dialog, int(CDlgBatchImport::kParameters));
             EXPECT_TRUE(::IsWindowEnabled(button));
             AppScreenHarness::Click(MiddleOf(button));
         }},
        {"the parameters dialog with its three pages",
         [&] {
             parameters = ::FindWindowW(nullptr, L"Batch Import Parameters");
             return parameters && AppScreenHarness::Mapped(parameters);
         },
         [&] {
             HWND tree = ::GetDlgItem(parameters, int(CDlgBatchImportParameters::kTree));
             HWND unused = ChildWithText(parameters, L"Units of STL files");
             EXPECT_TRUE(unused && ::IsWindowVisible(unused)) << "the STL page is shown first";
             auto* treeCtrl = static_cast<CTreeCtrl*>(CWnd::FromHandle(tree));
             // The root item is the first page's entry, so its next sibling is the second one; the
             // caption check below confirms it before the page is judged.
             HTREEITEM fixing = treeCtrl->GetNextSiblingItem(treeCtrl->GetRootItem());
             ASSERT_NE(fixing, nullptr);
             EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(treeCtrl->GetItemText(fixing))), L"Fixing");
             treeCtrl->SelectItem(fixing);
         }},
        {"the fixing page shown", find,
         [&] {
             EXPECT_FALSE(::IsWindowVisible(ChildWithText(parameters, L"Units of STL files")));
             EXPECT_FALSE(::IsWindowEnabled(stitch)) << "automatic fixing is the default";
             AppScreenHarness::Click(MiddleOf(manual));
         }},
        {"manual fixing enables the manual controls", [&] { return ::IsWindowEnabled(stitch) != FALSE; },
         [&] {
             // The two choices exclude each other: clicking the manual one must also have cleared
             // the automatic one.
             EXPECT_EQ(::SendMessageW(automatic, BM_GETCHECK, 0, 0), BST_UNCHECKED);
             AppScreenHarness::Click(MiddleOf(automatic));
         }},
        {"automatic fixing greys them again", [&] { return !::IsWindowEnabled(stitch); },
         [&] { AppScreenHarness::Click(MiddleOf(::GetDlgItem(parameters, IDCANCEL))); }},
        {"the parameters dialog closed", [&] { return !::IsWindow(parameters); },
         [&] { AppScreenHarness::Click(MiddleOf(::GetDlgItem(dialog, IDCANCEL))); }},
        {"the batch dialog closed", [&] { return !::IsWindow(dialog); }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

TEST_F(BatchImportScreenTest, AProtectedCompressedMeshIsListedWithThePasswordTypedForIt)
{
    // The first active part is what gets exported below, so an empty list has to stop the test
    // before it is indexed.
    ASSERT_FALSE(app_screen::ActiveParts().empty());

    const testsupport::TempFolder temp("batch-locked-");
    const fs::path folder = temp.Path();
    fs::create_directories(folder / "out");
    const std::wstring locked = (folder / "locked.cvx").wstring();
    ASSERT_TRUE(WriteCvxFile(locked, L"s3cret", {app_screen::ActiveParts()[0]}, false));

    HWND question = nullptr;
    // Kept outside the steps because a later condition reads the rows through it, after the
    // question has closed.
    CDlgBatchImport* batch = nullptr;
    const std::string stuck = harness->Run({
        ProgramReady(),
        {"the batch dialog on the screen",
         [&] { return DialogShown(); },
         [&] {
             batch = dynamic_cast<CDlgBatchImport*>(CWnd::FromHandle(dialog));
             ASSERT_NE(batch, nullptr);
             // Returns once the password question has been answered.
             batch->AddFiles({locked});
         }},
        {"the password question on the screen",
         [&] {
             // The caption carries the bare file name, not the full path that was handed to
             // AddFiles.
             question = ::FindWindowW(nullptr, L"Password for locked.cvx");
             return question && AppScreenHarness::Mapped(question);
         },
         [&] {
             HWND edit = ::GetDlgItem(question, int(CDlgPasswordForFile::kPassword));
             // Focus and the click come before the keys, so that the typed characters go into the
             // password edit.
             AppScreenHarness::FocusOnScreen(question);
             AppScreenHarness::Click(MiddleOf(edit));
             for (unsigned long key : {XK_s, XK_3, XK_c, XK_r, XK_e, XK_t})
                 AppScreenHarness::Key(key);
         }},
        {"the password typed",
         [&] { return TextOf(::GetDlgItem(question, int(CDlgPasswordForFile::kPassword))) == L"s3cret"; },
         [&] { AppScreenHarness::Click(MiddleOf(::GetDlgItem(question, IDOK))); }},
        {"the file listed", [&] { return !::IsWindow(question) && batch->Rows().size() == 1; },
         [&] {
             ::SetWindowTextW(::GetDlgItem(dialog, int(CDlgBatchImport::kFolder)), (folder / "out").wstring().c_str());
             // No later step answers a password question, so a second one during the run would
             // leave the script waiting for the report.
             AppScreenHarness::Click(MiddleOf(::GetDlgItem(dialog, IDOK)));
         }},
        {"the report on the screen",
         [&] { return ReportShown(); },
         [&] {
             EXPECT_TRUE(fs::exists(folder / "out" / "locked.corvan"));
             EXPECT_NE(ReportText(CDlgBatchImportReport::kSummary).find(L"1 parts imported"),
                       std::wstring::npos);
             // Here npos is the passing result: the details must not show the password in plain
             // text.
             EXPECT_EQ(ReportText(CDlgBatchImportReport::kDetails).find(L"s3cret"),
                       std::wstring::npos);
             AppScreenHarness::Click(MiddleOf(::GetDlgItem(report, IDOK)));
         }},
        ReportClosed(),
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

} // namespace
