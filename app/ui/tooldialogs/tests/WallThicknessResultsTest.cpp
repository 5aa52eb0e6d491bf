// The wall-thickness results from their template: one row per thin area numbered per part,
// the header's check picture and the marks it stands for, deleting areas, recomputing
// through the analysis, and the list kept valid while meshes change and data sets switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../kernel/mesh/tests/MeshFixtures.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "ui/tooldialogs/wallthickness/WallThicknessResults.h"

namespace {

using Dlg = CDlgWallThicknessResults;

// Google Test builds a new fixture for each test, so every test starts with its own application,
// database, main window and dialog, and no rows, marks or visibility carry over from one test to
// the next.
class WallThicknessResults : public ::testing::Test {
protected:
    // Checks here use EXPECT because a constructor cannot hold ASSERT, which returns from the
    // function it stands in. The window, notifier and frame hooks are set before the dialog is
    // created, so it finds them in place from its first message on.
    WallThicknessResults()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
        document.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
        WallThickness::Frame frame;
        // Instead of moving a view, the hook stores each requested box, so a test can read what
        // was zoomed to.
        frame.zoomToBox = [this](const CorvanCore::IntegerBox& box) { zooms.push_back(box); };
        WallThickness::SetFrame(frame);
        first = AddStrip(L"first");
        second = AddStrip(L"second");
        EXPECT_TRUE(dialog.Create(Dlg::kTemplate, &main));
    }
    ~WallThicknessResults() override
    {
        // The dialog window goes first, while the hooks and the main window it was created on
        // still exist. The zoom hook captures this fixture and must not stay installed after it.
        dialog.DestroyWindow();
        WallThickness::SetFrame({});
        // The recompute test installs an analysis that is a local variable of its own body, so the
        // pointer has to be cleared before another test could reach it.
        WallThickness::InstallAnalysis(nullptr);
        CorvanCore::SetDocumentNotifier(nullptr);
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    // Four squares of 10 units in a row along X, two triangles each (square i: 2i, 2i + 1).
    CorvanCore::Part* AddStrip(const wchar_t* name)
    {
        // Neighbouring squares meet in two corners: square 0 ends at x = 10 where square 1 begins,
        // and square 3 ends at x = 40. The fixed order of adding gives square 3 the triangles 6
        // and 7, the indices the tests pass as areas.
        auto* mesh = new MStlBase();
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t a[3] = {10 * i, 0, 0}, b[3] = {10 * i + 10, 0, 0}, c[3] = {10 * i + 10, 10, 0},
                          e[3] = {10 * i, 10, 0};
            mesh->AddTriangle(a, b, c);
            mesh->AddTriangle(a, c, e);
        }
        auto* part = new CorvanCore::Part(mesh);
        part->SetName(name);
        Db().MoveItemToDataSet(Db().GetActiveDataSet(), part, false);
        return part;
    }
    // Squares 0, 1 and 3 of the first part, square 0 of the second.
    void ShowFour() { dialog.ShowResults({}, {{first, {0, 1}}, {first, {2, 3}}, {first, {6, 7}}, {second, {0, 1}}}); }
    static std::vector<MStlTriangle*> Triangles(CorvanCore::Part& part)
    {
        std::vector<MStlTriangle*> out;
        part.GetStl()->ForEachTriangle([&out](MStlTriangle* t) { out.push_back(t); });
        return out;
    }
    // Every area in these tests is one square of two triangles, so the count is twice the number
    // of checked rows of that part.
    static int CountMarked(CorvanCore::Part& part)
    {
        int n = 0;
        for (MStlTriangle* t : Triangles(part))
            n += part.GetMarking()->IsMarked(t) ? 1 : 0;
        return n;
    }
    // SendMessage returns only after the list has handled the press, so results can be checked on
    // the next line. A failed ASSERT leaves this helper alone, and the calling test goes on.
    void Click(int row, int column)
    {
        RECT rect{};
        ASSERT_TRUE(dialog.GetList().GetSubItemRect(row, column, LVIR_BOUNDS, rect));
        // For column 0 the list control returns the bounds of the whole row. Without this cut the
        // middle of the rectangle would fall into a later column and press the wrong cell.
        if (column == 0)
            rect.right = rect.left + dialog.GetList().GetColumnWidth(0);
        dialog.GetList().SendMessage(WM_LBUTTONDOWN, 0,
                                     MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    }
    // A missing cell gives "?", so a wrong row shows up as a failed comparison instead of a null
    // access.
    std::wstring Cell(int row, int column)
    {
        const MCtrlReportCell* cell = dialog.GetList().GET_CELL(row, column);
        return cell ? cell->GetText().C_STR() : L"?";
    }
    static void MovePoint(CorvanCore::Part& part, int32_t x, int32_t y, int32_t z)
    {
        // Moves the first point found at the given place and stops. It looks only at height 0, so
        // a corner that was already lifted is not found again, and a position without a point
        // changes nothing.
        for (MStlTriangle* t : Triangles(part))
            for (MStlPoint* p : t->points)
                if (p->x == x && p->y == y && p->z == 0) {
                    p->SetPosition(x, y, z);
                    return;
                }
    }
    // Tells the database's listeners that an operation has ended. The data set test sends it after
    // each switch, before it looks at the dialog.
    void Idle() { CorvanCore::SendOperationCompleted(*Db().GetNotificationProxy()); }

    CWinApp app{L"WallThicknessResults"};
    CorvanCore::Application application;
    OperationManager operations;
    MNotifier document;
    CWnd main;
    CorvanCore::Part* first = nullptr;
    CorvanCore::Part* second = nullptr;
    std::vector<CorvanCore::IntegerBox> zooms;
    // Declared last, so it is destroyed first, while the main window, the database and the parts
    // its rows refer to are still there.
    Dlg dialog{&main};
};

TEST_F(WallThicknessResults, RowsAreNumberedPerPartAndMarkTheirAreas)
{
    ShowFour();
    EXPECT_TRUE(dialog.IsWindowVisible());
    ASSERT_EQ(dialog.GetList().GetItemCount(), 4);
    std::vector<std::wstring> numbers, names;
    for (int r = 0; r < 4; ++r) {
        numbers.push_back(Cell(r, Dlg::kNumber));
        names.push_back(Cell(r, Dlg::kPartName));
    }
    // The number starts again with each part: three areas of the first part give 1, 2, 3, and the
    // only area of the second is 1 again.
    EXPECT_EQ(numbers, (std::vector<std::wstring>{L"1", L"2", L"3", L"1"}));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"first", L"first", L"first", L"second"}));
    EXPECT_EQ(CountMarked(*first), 6);
    EXPECT_EQ(CountMarked(*second), 2);
    CString count;
    dialog.GetDlgItemText(int(Dlg::kCount), count);
    EXPECT_EQ(std::wstring(count.GetString()), L"Thin areas: 4");
}

TEST_F(WallThicknessResults, TheHeaderShowsWhetherAllSomeOrNoRowsAreChecked)
{
    dialog.ShowResults({}, {{first, {0, 1}}, {first, {2, 3}}, {first, {6, 7}}});
    EXPECT_EQ(dialog.GetHeader().GetPicture(), CCheckHeadCtrl::kAll);
    // Unchecking one of three rows takes its two triangles out of the marking: 6 - 2 = 4. The next
    // two clicks bring it to 2 and then 0.
    Click(0, Dlg::kMarked);
    EXPECT_EQ(dialog.GetHeader().GetPicture(), CCheckHeadCtrl::kMixed);
    EXPECT_EQ(CountMarked(*first), 4);
    Click(1, Dlg::kMarked);
    Click(2, Dlg::kMarked);
    EXPECT_EQ(dialog.GetHeader().GetPicture(), CCheckHeadCtrl::kNone);
    EXPECT_EQ(CountMarked(*first), 0);
    // The header's click checks every row again.
    dialog.OnHeaderCheckClicked();
    EXPECT_EQ(dialog.GetHeader().GetPicture(), CCheckHeadCtrl::kAll);
    EXPECT_EQ(CountMarked(*first), 6);
}

TEST_F(WallThicknessResults, DeletingAPartsLastAreaRemovesItsResult)
{
    ShowFour();
    EXPECT_EQ(dialog.CountPartResults(), 2u);
    // Row 3 is the second part's only area. No test step switches isolate on, so this also shows
    // that it is on from the start.
    dialog.GetList().SelectSingleItem(3);
    EXPECT_FALSE(first->IsVisible()) << "the chosen row's part is isolated";
    EXPECT_TRUE(second->IsVisible());
    dialog.GetList().DeselectAll();
    Click(3, Dlg::kDelete);
    EXPECT_EQ(dialog.GetList().GetItemCount(), 3);
    EXPECT_EQ(dialog.CountPartResults(), 1u);
    EXPECT_EQ(CountMarked(*second), 0);
    // Nothing chosen with isolate on: every result part shows again.
    EXPECT_TRUE(first->IsVisible());
    Click(0, Dlg::kZoom);
    ASSERT_EQ(zooms.size(), 1u);
    // Square 0 reaches from 0 to 10 along X and the whole strip to 40, so the box must come from
    // the row's area and not from its part.
    EXPECT_EQ(zooms[0][0], 0);
    EXPECT_EQ(zooms[0][1], 10);
}

TEST_F(WallThicknessResults, AReplacedMeshDropsItsRowsAndTheCount)
{
    ShowFour();
    // The revision changes before the notification goes out, so the dialog can already see the
    // difference when it is told. No messages are pumped in between, so the rows must be gone when
    // the call returns.
    CorvanCore::MarkMeshRevisionChanged(second->GetStl());
    CorvanCore::PostDocumentNotificationValue(2, 0);
    EXPECT_EQ(dialog.GetList().GetItemCount(), 3);
    EXPECT_EQ(dialog.CountPartResults(), 1u);
    CString count;
    dialog.GetDlgItemText(int(Dlg::kCount), count);
    EXPECT_EQ(std::wstring(count.GetString()), L"Thin areas: 3");
}

TEST_F(WallThicknessResults, EditedTrianglesTurnTheRowRedAndVanishedOnesRemoveIt)
{
    ShowFour();
    // Corner (20, 0) belongs to triangle 2 but not to triangle 3, so the area of square 1 keeps
    // one unchanged triangle and its row stays. Square 3 has corner (40, 10) in both triangles,
    // loses both, and its row goes.
    MovePoint(*first, 20, 0, 5); // one triangle of square 1 (and square 2, in no area)
    MovePoint(*first, 40, 10, 5); // both triangles of square 3
    CorvanCore::PostDocumentNotificationValue(10, 0);
    ASSERT_EQ(dialog.GetList().GetItemCount(), 3);
    EXPECT_EQ(dialog.CountAreas(), 3u);
    // The removed row was number 2, so rows 0 and 1 still stand for squares 0 and 1.
    const MCtrlReportRow* changed = dialog.GetList().GET_ROW(1);
    ASSERT_NE(changed, nullptr);
    EXPECT_TRUE(changed->IsBackgroundColorUsed());
    EXPECT_EQ(changed->GetBackgroundColor(), Dlg::kChangedRow);
    EXPECT_FALSE(dialog.GetList().GET_ROW(0)->IsBackgroundColorUsed());
}

TEST_F(WallThicknessResults, AnotherDataSetHidesItAndItsOwnShowsItAgainWithTheSameChecks)
{
    ShowFour();
    ::SendMessageW(::GetDlgItem(dialog.m_hWnd, int(Dlg::kIsolate)), BM_SETCHECK, BST_UNCHECKED, 0);
    // BM_SETCHECK changes the box without sending a click, so the notification is sent by hand.
    // Isolate is turned off to have a value other than the starting one that must survive hiding
    // and showing.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::kIsolate, BN_CLICKED), 0);
    EXPECT_FALSE(dialog.isolate);
    CorvanCore::DataSet* home = Db().GetActiveDataSet();
    auto* other = new CorvanCore::DataSet();
    Db().AddDataSet(other);
    Db().ActivateDataSet(other);
    Idle();
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_TRUE(dialog.IsHiddenForAnotherDataSet());
    Db().ActivateDataSet(home);
    Idle();
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_FALSE(dialog.IsHiddenForAnotherDataSet());
    EXPECT_FALSE(dialog.isolate);
    EXPECT_EQ(dialog.GetList().GetItemCount(), 4);
}

TEST_F(WallThicknessResults, ClosingShowsAgainEveryPartItHidIncludingCopies)
{
    CorvanCore::Part* copy = first->CreateVirtualCopy();
    Db().MoveItemToDataSet(Db().GetActiveDataSet(), copy, false);
    ASSERT_EQ(copy->GetStl(), first->GetStl());
    // The copy shares its mesh with the first part. Neither is in the results, so isolating the
    // second part hides both, and closing must bring both back.
    dialog.ShowResults({}, {{second, {0, 1}}});
    EXPECT_FALSE(first->IsVisible());
    EXPECT_FALSE(copy->IsVisible()) << "no result of its own";
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_TRUE(copy->IsVisible());
    EXPECT_TRUE(second->IsVisible());
}

TEST_F(WallThicknessResults, RecomputeRunsTheAnalysisWithTheStoredParameters)
{
    struct Recording : WallThickness::IAnalysis {
        bool Run(const std::vector<CorvanCore::Part*>& parts, const WallThickness::Parameters& parameters,
                 std::vector<WallThickness::ThinArea>& areas) override
        {
            // The arguments are stored before the outcome is decided, so a failed run is recorded
            // too, and the later successful run overwrites it.
            ran = parts;
            seen = parameters;
            if (!succeed)
                return false;
            areas = {{parts.front(), {4, 5}}};
            return true;
        }
        std::vector<CorvanCore::Part*> ran;
        WallThickness::Parameters seen;
        bool succeed = true;
    } analysis;
    WallThickness::InstallAnalysis(&analysis);
    WallThickness::Parameters parameters;
    // Two bytes far apart are set, so the comparison below fails if the block is cut short or
    // replaced by defaults.
    parameters.bytes[0] = 7;
    parameters.bytes[71] = 9;
    dialog.ShowResults(parameters, {{first, {0, 1}}, {second, {0, 1}}});
    // Both parts have results but only the second is selected, and the run is expected to receive
    // that one alone.
    second->SetSelected(true);
    analysis.succeed = false;
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::kRecompute, BN_CLICKED), 0);
    EXPECT_EQ(dialog.GetList().GetItemCount(), 2) << "a failed run keeps the areas held";
    analysis.succeed = true;
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::kRecompute, BN_CLICKED), 0);
    EXPECT_EQ(analysis.ran, (std::vector<CorvanCore::Part*>{second}));
    EXPECT_EQ(analysis.seen.bytes, parameters.bytes);
    ASSERT_EQ(dialog.GetList().GetItemCount(), 1);
    EXPECT_EQ(Cell(0, Dlg::kPartName), L"second");
    // The successful run replaces the whole list, so the first part loses its row and marks
    // although it was not analysed again.
    EXPECT_EQ(CountMarked(*first), 0);
    EXPECT_EQ(CountMarked(*second), 2);
}

} // namespace
