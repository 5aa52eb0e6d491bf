// The trapped-volume dialogs from their templates: the settings dialog's grid step, its
// warning and its range; the results window over parts with cavities (one row per pocket,
// numbered per part), what the list's buttons do, and how the model's changes and closing
// take the pockets out again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../../kernel/mesh/tests/MeshFixtures.h"
#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/TrappedVolumeItem.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/analysis/TrappedVolumesDetect.h"
#include "ui/tooldialogs/analysis/TrappedVolumesResults.h"
#include "ui/tooldialogs/tests/ToolDialogsTestSupport.h"

namespace {

using namespace TrappedVolumesDetection;
using Detect = CDlgTrappedVolumesDetect;
using Results = CDlgTrappedVolumesResults;
// Internal units per millimetre.
constexpr int32_t kTvMm = 10000;

// The fixture plays the main frame for the results window. The window reaches the frame through a
// set of callbacks, and these keep their state in `transparent`, `level` and `zooms`, where the
// tests can read what was asked for and what was given back.
class TrappedVolumeDialogs : public ::testing::Test {
protected:
    TrappedVolumeDialogs()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
        document.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
        FrameHelpers frame;
        frame.isTransparencyModeOn = [this] { return transparent; };
        frame.setTransparencyMode = [this](bool on) { transparent = on; };
        frame.transparencyLevel = [this] { return level; };
        // The two restoring callbacks write only if their flag is false, so a state marked as
        // locked or changed is left as it is.
        frame.restoreTransparency = [this](float l, bool locked) {
            if (!locked)
                level = l;
        };
        frame.restoreTransparencyMode = [this](bool on, bool changed) {
            if (!changed)
                transparent = on;
        };
        // Stores the number of items per call, so both the number of zooms and their extent can be
        // checked.
        frame.zoomToItems = [this](const std::vector<CorvanCore::IDataItem*>& items) { zooms.push_back(items.size()); };
        SetFrameHelpers(frame);
    }
    ~TrappedVolumeDialogs() override
    {
        // The window goes first: closing calls the restoring callbacks and removes the pockets, so
        // callbacks and database must still be there.
        if (Results* results = Results::GetInstance())
            results->DestroyWindow();
        // The callbacks hold `this`, so they must not stay registered beyond the fixture.
        SetFrameHelpers({});
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        CorvanCore::SetDocumentNotifier(nullptr);
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    // A 40 mm cube with cubic cavities of the given sides (mm), side by side along X.
    CorvanCore::Part* AddHollowPart(const std::vector<int32_t>& cavities, const wchar_t* name)
    {
        auto* mesh = new MStlBase();
        // The first cavity begins 5 mm from the wall, and 5 mm are left after each one. For {10,
        // 20} they span 5 to 15 and 20 to 40 mm, and x ends at 45.
        int32_t x = 5 * kTvMm;
        for (int32_t side : cavities) {
            fixtures::AddCube(*mesh, side * kTvMm, x, 5 * kTvMm, 5 * kTvMm, true);
            x += (side + 5) * kTvMm;
        }
        // The body grows in X when the cavities need it: 45 mm for {10, 20}, but 40 for {20},
        // where x ends at 30. A cavity's side must stay below 35 mm to keep a wall in Y and Z.
        fixtures::AddBox(*mesh, 0, 0, 0, std::max(x, 40 * kTvMm), 40 * kTvMm, 40 * kTvMm);
        auto* part = new CorvanCore::Part(mesh);
        part->SetName(name);
        Db().MoveItemToDataSet(Db().GetActiveDataSet(), part, false);
        part->SetSelected(true);
        return part;
    }
    std::vector<TrappedVolumeItem*> Items() { return CollectItems(Db().GetActiveDataSet()); }
    // Works off this thread's queue until it is empty. Needed where the window closes by a posted
    // message and not within the call that caused it.
    static void Pump()
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // Runs the settings dialog: `act` sees it open, then OK; a refused OK leaves it to Cancel.
    INT_PTR Run(Detect& dialog, const std::function<void(HWND)>& act) { return tooldialogstest::RunThenOk(dialog, act); }
    // Setting the text of a single-line edit also notifies its parent, so the dialog reacts as it
    // does to typing.
    static void Type(HWND d, UINT id, const wchar_t* text) { ::SetWindowTextW(::GetDlgItem(d, int(id)), text); }
    // CB_SETCURSEL changes the choice without telling the parent, so the notification is sent by
    // hand.
    static void Choose(HWND d, int choice)
    {
        ::SendMessageW(::GetDlgItem(d, int(Detect::kGridChoice)), CB_SETCURSEL, WPARAM(choice), 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(Detect::kGridChoice, CBN_SELCHANGE),
                       LPARAM(::GetDlgItem(d, int(Detect::kGridChoice))));
    }
    // Reads the control's own style bit. IsWindowVisible would also depend on the windows around
    // it.
    static bool Shown(HWND d, UINT id)
    {
        return (::GetWindowLongW(::GetDlgItem(d, int(id)), GWL_STYLE) & WS_VISIBLE) != 0;
    }
    template <class T>
    static T Stored(const wchar_t* name, T fallback)
    {
        return CorvanCore::GetPreference<T>(kChapter, name, fallback);
    }
    static void Store(const wchar_t* name, const CorvanCore::PreferenceValue& value)
    {
        CorvanCore::IPreferences::GetInstance()->SetValue(kChapter, name, value);
    }
    static std::wstring Cell(Results& r, int row, int column)
    {
        const MCtrlReportCell* cell = r.GetList().GET_CELL(row, column);
        // A missing cell gives "?", so a wrong row shows up as a failed comparison and not as a
        // null access.
        return cell ? cell->GetText().C_STR() : L"?";
    }
    // Presses the button in the middle of a cell. The message is sent, so the list has handled it
    // when this returns.
    static void Click(Results& r, int row, int column)
    {
        RECT rect{};
        ASSERT_TRUE(r.GetList().GetSubItemRect(row, column, LVIR_BOUNDS, rect));
        // For column 0 the list reports the bounds of the entire row, whose middle would lie in
        // another column. The width is cut to the column itself.
        if (column == 0)
            rect.right = rect.left + r.GetList().GetColumnWidth(0);
        r.GetList().SendMessage(WM_LBUTTONDOWN, 0,
                                MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    }
    // Opening runs the detection and fills the list before it returns. The reference is good only
    // until the window is destroyed.
    Results& OpenResults()
    {
        Results::Open(&main);
        Results* results = Results::GetInstance();
        EXPECT_NE(results, nullptr);
        return *results;
    }

    CWinApp app{L"TrappedVolumeDialogs"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    MNotifier document;
    CWnd main;
    bool transparent = false;
    // An arbitrary start value that closing the window has to leave in place.
    float level = 0.25f;
    std::vector<size_t> zooms;
};

// The list position and the stored code are two different numberings. Several codes can show as
// the same choice, and OK then writes that choice's one code: 1 and 3 both show as coarse and are
// saved as 4, even if the user changes nothing.
TEST_F(TrappedVolumeDialogs, TheGridStepChoiceIsStoredAsItsCode)
{
    struct Case {
        int32_t storedCode;
        int pick; // -1 keeps what shows
        int shown;
        int32_t savedCode;
    } cases[] = {{0, -1, Detect::kFinest, 0},
                 {2, -1, Detect::kFine, 2},
                 {1, -1, Detect::kCoarse, 4},
                 {3, -1, Detect::kCoarse, 4},
                 {4, Detect::kUserDefined, Detect::kCoarse, 5},
                 {5, Detect::kFinest, Detect::kUserDefined, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedCode);
        Store(L"algorithm_preciseness", c.storedCode);
        Detect dialog(&main);
        // -2 is neither a position nor the combo box's -1 for no selection, so it would reveal
        // that the callback did not run.
        int shown = -2;
        EXPECT_EQ(Run(dialog,
                      [&](HWND d) {
                          // Read before the pick, so it is the choice that came from the stored
                          // code.
                          shown = int(::SendMessageW(::GetDlgItem(d, int(Detect::kGridChoice)), CB_GETCURSEL, 0, 0));
                          if (c.pick >= 0)
                              Choose(d, c.pick);
                      }),
                  IDOK);
        EXPECT_EQ(shown, c.shown);
        // The fallback -1 is not among the codes, so a value that was not stored cannot pass.
        EXPECT_EQ(Stored<int32_t>(L"algorithm_preciseness", -1), c.savedCode);
    }
}

// The warning follows the text while typing, the range is checked on OK. Below 0.1 mm the warning
// shows, but the step is still accepted down to the lower bound.
TEST_F(TrappedVolumeDialogs, AFineUserStepWarnsAndOneTooFineIsRefused)
{
    // Code 5 is the user-defined choice, the one for which the typed step counts.
    Store(L"algorithm_preciseness", int32_t(5));
    struct Case {
        const wchar_t* typed;
        bool warning;
    } cases[] = {{L"0,05", true}, {L"0.1", false}, {L"0.0999", true}, {L"1", false}, {L"abc", false}};
    Detect dialog(&main);
    std::vector<bool> warned;
    EXPECT_EQ(Run(dialog,
                  [&](HWND d) {
                      for (const Case& c : cases) {
                          // Typing 1 first takes the warning away, so each case shows its own
                          // effect and not what the one before left.
                          Type(d, Detect::kUserStep, L"1");
                          Type(d, Detect::kUserStep, c.typed);
                          warned.push_back(Shown(d, Detect::kFineStepWarning));
                      }
                      Type(d, Detect::kUserStep, L"0.25");
                  }),
              IDOK);
    ASSERT_EQ(warned.size(), std::size(cases));
    for (size_t i = 0; i < warned.size(); ++i)
        EXPECT_EQ(warned[i], cases[i].warning) << i;
    // Stored in internal units: 0.25 mm * 10000 = 2500.
    EXPECT_DOUBLE_EQ(Stored<double>(L"user_defined_grid_step", 0), 2500.0);

    // 0.005 mm lies below the 0.01 mm bound: the range message, and the dialog stays open.
    hvn::win::Prompter::ClearLog();
    Detect refused(&main);
    // The refused OK leaves the dialog open and the helper then cancels it, hence IDCANCEL.
    EXPECT_EQ(Run(refused, [&](HWND d) { Type(d, Detect::kUserStep, L"0.005"); }), IDCANCEL);
    EXPECT_FALSE(hvn::win::Prompter::Log().empty());
    // The refused step has not replaced the one saved before.
    EXPECT_DOUBLE_EQ(Stored<double>(L"user_defined_grid_step", 0), 2500.0);
}

// Numbers start again at 1 for each part, and the larger pocket comes first: part two is built as
// {10, 20}, yet its 20 mm cavity (20 * 20 * 20 = 8000) is number 1 and the 10 mm one (1000) number
// 2. A part without cavities gets no row.
TEST_F(TrappedVolumeDialogs, ResultsListEveryPocketNumberedPerPart)
{
    AddHollowPart({20}, L"one");
    AddHollowPart({10, 20}, L"two");
    CorvanCore::Part* solid = AddHollowPart({}, L"solid");
    Results& results = OpenResults();
    EXPECT_TRUE(results.IsWindowVisible());
    EXPECT_TRUE(transparent) << "parts turn see-through";
    ASSERT_EQ(results.GetList().GetItemCount(), 3);
    const std::vector<std::vector<std::wstring>> expected = {{L"1", L"one", L"8000.000"},
                                                             {L"1", L"two", L"8000.000"},
                                                             {L"2", L"two", L"1000.000"}};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ((std::vector<std::wstring>{Cell(results, r, Results::kNumber), Cell(results, r, Results::kPartName),
                                             Cell(results, r, Results::kVolume)}),
                  expected[size_t(r)])
            << r;
    CString count;
    results.GetDlgItemText(int(Results::kCount), count);
    EXPECT_EQ(std::wstring(count.GetString()), L"Trapped volumes found: 3");

    // The first row is chosen: with isolate on, only its part shows.
    EXPECT_FALSE(solid->IsVisible());
    EXPECT_TRUE(Items()[0]->IsSelected());

    // Closing gives every pocket back and the view its state.
    results.DestroyWindow();
    // From here on `results` must not be used, as its window is gone.
    EXPECT_EQ(Results::GetInstance(), nullptr);
    EXPECT_TRUE(Items().empty());
    EXPECT_FALSE(transparent);
    EXPECT_FLOAT_EQ(level, 0.25f);
    EXPECT_TRUE(solid->IsVisible());
}

TEST_F(TrappedVolumeDialogs, TheListGrowsWithTheWindowAndVolumesFollowTheUnit)
{
    AddHollowPart({20}, L"part");
    Results& results = OpenResults();
    CRect window, list, close;
    results.GetWindowRect(&window);
    results.GetList().GetWindowRect(&list);
    results.GetDlgItem(IDCANCEL)->GetWindowRect(&close);
    // The upper left corner stays in place, so a shift of the button on the screen can only come
    // from the layout.
    results.SetWindowPos(nullptr, 0, 0, window.Width() + 100, window.Height() + 80, SWP_NOMOVE | SWP_NOZORDER);
    CRect grown, moved;
    results.GetList().GetWindowRect(&grown);
    results.GetDlgItem(IDCANCEL)->GetWindowRect(&moved);
    EXPECT_EQ(grown.Width(), list.Width() + 100);
    EXPECT_EQ(grown.Height(), list.Height() + 80);
    EXPECT_EQ(moved.left - close.left, 100);
    EXPECT_EQ(moved.top - close.top, 80);

    EXPECT_EQ(Cell(results, 0, Results::kVolume), L"8000.000");
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    // 8000 cubic millimetres divided by 16387.064 per cubic inch give 0.4882. The cell follows the
    // unit without the list being filled again.
    EXPECT_EQ(Cell(results, 0, Results::kVolume), L"0.4882");
}

// A part that cannot be examined must not look like one without pockets. The window still opens
// with an empty list, and one message names the part.
TEST_F(TrappedVolumeDialogs, APartTooLargeForTheGridIsNamedNotPassedOver)
{
    Store(L"algorithm_preciseness", int32_t(0)); // 0.1 mm
    auto* mesh = new MStlBase();
    fixtures::AddCornerTetrahedron(*mesh, 100 * kTvMm); // a thousand million cells
    auto* large = new CorvanCore::Part(mesh);
    large->SetName(L"large");
    Db().MoveItemToDataSet(Db().GetActiveDataSet(), large, false);
    large->SetSelected(true);
    hvn::win::Prompter::ClearLog();
    Results& results = OpenResults();
    EXPECT_EQ(results.GetList().GetItemCount(), 0);
    const std::vector<hvn::win::Prompt> asked = hvn::win::Prompter::Log();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text,
              L"The trapped volumes of \"large\" were not detected: the grid step is too fine for the part's size.");
}

TEST_F(TrappedVolumeDialogs, TheUsersAbortStopsTheDetection)
{
    AddHollowPart({20}, L"first");
    AddHollowPart({20}, L"second");
    // Raised before opening, so the detection meets it at once. The flag is static and is taken
    // back right after, or it would stop later detections too.
    MProgress::SetAbortFlag(true);
    hvn::win::Prompter::ClearLog();
    Results& results = OpenResults();
    MProgress::SetAbortFlag(false);
    EXPECT_EQ(results.GetList().GetItemCount(), 0);
    EXPECT_TRUE(hvn::win::Prompter::Log().empty()) << "a stop is no failure to report";
}

// A pocket's box is given in the platform's coordinates, not in those of the mesh.
TEST_F(TrappedVolumeDialogs, PocketsArePlacedLikeTheirPart)
{
    CorvanCore::Part* part = AddHollowPart({20}, L"moved");
    part->Translate(100 * kTvMm, 0, -30 * kTvMm);
    OpenResults();
    ASSERT_EQ(Items().size(), 1u);
    const CorvanCore::IntegerBox& box = Items()[0]->box;
    // The cavity spans 5 to 25 mm in the mesh. Shifted by 100 in X that is 105 to 125, and by -30
    // in Z it is -25 to -5.
    EXPECT_EQ(box.v[0], 105 * kTvMm);
    EXPECT_EQ(box.v[1], 125 * kTvMm);
    EXPECT_EQ(box.v[4], -25 * kTvMm);
    EXPECT_EQ(box.v[5], -5 * kTvMm);
    EXPECT_EQ(Items()[0]->GetPart(), part);
}

// Two things decide whether a pocket shows: its own switch in the list, and isolation, which
// leaves only the chosen row's part and pocket in view.
TEST_F(TrappedVolumeDialogs, TheShownColumnAndIsolateSwitchWhatShows)
{
    CorvanCore::Part* first = AddHollowPart({20}, L"first");
    CorvanCore::Part* second = AddHollowPart({20}, L"second");
    Results& results = OpenResults();
    ASSERT_EQ(Items().size(), 2u);
    EXPECT_FALSE(second->IsVisible()) << "isolated with the first row";
    EXPECT_FALSE(Items()[1]->IsVisible());
    // A click flips the switch, so the second one brings the pocket back.
    Click(results, 0, Results::kShown);
    EXPECT_FALSE(Items()[0]->IsVisible());
    Click(results, 0, Results::kShown);
    EXPECT_TRUE(Items()[0]->IsVisible());
    // Isolate off shows every pocket and its part.
    ::SendMessageW(::GetDlgItem(results.m_hWnd, int(Results::kIsolate)), BM_SETCHECK, BST_UNCHECKED, 0);
    // BM_SETCHECK changes the box without a notification, so the click is reported to the window
    // by hand.
    results.SendMessage(WM_COMMAND, MAKEWPARAM(Results::kIsolate, BN_CLICKED), 0);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_TRUE(second->IsVisible());
    EXPECT_TRUE(Items()[1]->IsVisible());
    EXPECT_TRUE(results.GetList().GET_CELL(1, Results::kShown)->GetFlag());
}

TEST_F(TrappedVolumeDialogs, TheDeleteColumnTakesTheChosenRows)
{
    AddHollowPart({10, 10, 10}, L"three");
    Results& results = OpenResults();
    ASSERT_EQ(results.GetList().GetItemCount(), 3);
    // On an unchosen row: that row alone.
    Click(results, 2, Results::kDelete);
    // The first row is chosen on opening, yet only the clicked third row goes: a click outside the
    // choice does not touch the chosen rows.
    EXPECT_EQ(results.GetList().GetItemCount(), 2);
    EXPECT_EQ(Items().size(), 2u);
    CString count;
    results.GetDlgItemText(int(Results::kCount), count);
    EXPECT_EQ(std::wstring(count.GetString()), L"Trapped volumes found: 2");
    // On a row of a multiple choice: every chosen row.
    results.GetList().SelectAll();
    Click(results, 1, Results::kDelete);
    EXPECT_EQ(results.GetList().GetItemCount(), 0);
    EXPECT_TRUE(Items().empty());
}

TEST_F(TrappedVolumeDialogs, TheZoomColumnZoomsOnceOverTheChosenRows)
{
    AddHollowPart({10, 10}, L"two");
    Results& results = OpenResults();
    results.GetList().SelectAll();
    // Drops any zoom made while opening or selecting, so only the click is counted.
    zooms.clear();
    Click(results, 0, Results::kZoom);
    // One call with two items. A zoom per row would have left {1, 1}.
    EXPECT_EQ(zooms, (std::vector<size_t>{2}));
}

TEST_F(TrappedVolumeDialogs, TheModelsChangesTakePocketsOut)
{
    CorvanCore::Part* first = AddHollowPart({20}, L"first");
    AddHollowPart({20}, L"second");
    Results& results = OpenResults();
    ASSERT_EQ(results.GetList().GetItemCount(), 2);

    // A deleted part's pockets leave the list at once.
    Db().RemoveItem(first, false);
    // Checked without pumping messages: the row has to go within the removal itself, before
    // anything can use the deleted part.
    EXPECT_EQ(results.GetList().GetItemCount(), 1);
    EXPECT_EQ(Cell(results, 0, Results::kPartName), L"second");

    // Another data set closes the window, and every pocket goes.
    auto* other = new CorvanCore::DataSet();
    Db().AddDataSet(other);
    Db().ActivateDataSet(other);
    // In contrast to the removed row, the window closes only once the queue is worked off.
    Pump();
    EXPECT_EQ(Results::GetInstance(), nullptr);
    // The main data set is asked directly, because Items() looks at the active one, which is now
    // `other`.
    EXPECT_TRUE(CollectItems(Db().GetMainDataSet()).empty());
}

// Clearing takes away the parts and pockets that the rows stand for, so the window has to close by
// itself, again after the queue has run.
TEST_F(TrappedVolumeDialogs, ClearingTheDatabaseClosesTheResults)
{
    AddHollowPart({20}, L"part");
    OpenResults();
    Db().Clear();
    Pump();
    EXPECT_EQ(Results::GetInstance(), nullptr);
}

} // namespace
