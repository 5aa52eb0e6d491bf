// The triangle reduction: what reaches the reducer from the typed values, the marked mode's
// skipping and refusal, the cancel question's two answers and the dialog's settings.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ModificationTestSupport.h"
#include "common/progress/MProgress.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/win/controls/CommCtrl.h"
#include "tools/modification/mesh/TriangleReduction.h"
#include "tools/modification/mesh/TriangleReductionDialog.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using CorvanCore::Part;
using Dlg = CDlgTriangleReduction;
using Page = CDlgTriangleReductionTab;

// A flat n x n grid of squares of `step` internal units at height z, two triangles each.
Part* AddGridPart(CorvanCore::Database& db, int n, int32_t step, int32_t z)
{
    auto* mesh = new MStlBase();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // The corners run counter-clockwise seen from above: a, b, c and a, c, d share the
            // diagonal and face the same way. With step 1000, square (1, 2) has a = (1000, 2000)
            // and c = (2000, 3000). A grid of n = 12 gives 2 * 12 * 12 = 288 triangles.
            const int32_t a[3] = {i * step, j * step, z}, b[3] = {(i + 1) * step, j * step, z},
                          c[3] = {(i + 1) * step, (j + 1) * step, z}, d[3] = {i * step, (j + 1) * step, z};
            mesh->AddTriangle(a, b, c);
            mesh->AddTriangle(a, c, d);
        }
    auto* part = new Part(mesh);
    db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
    // The part is selected as a user would have it, since the dialog tests hand over no part list
    // of their own.
    part->SetSelected(true);
    return part;
}

// Marks triangles in the order the mesh visits them. The counter goes on falling below zero once
// enough are marked, so a count of zero marks none and one above the mesh's total marks them all.
void MarkFirstTriangles(Part* part, int count)
{
    int left = count;
    part->GetStl()->ForEachTriangle([&](MStlTriangle* t) {
        if (left-- > 0)
            part->GetMarking()->Mark(t);
    });
}

class Reduction : public modtest::DialogTest {
protected:
    // The flag is process-wide, and a test that fails midway could leave it raised for the next
    // one.
    ~Reduction() override { MProgress::ResetAbortFlag(); }

    // Runs the operation over the parts with the reducer; whether the manager took it.
    bool Run(const std::vector<Part*>& parts, OperationTriangleReductionParameters p,
             OperationTrangleReduction::Reducer reducer)
    {
        auto operation = std::make_unique<OperationTrangleReduction>();
        operation->GetParameters() = std::move(p);
        operation->SetReducer(std::move(reducer));
        // The undo scope is the only way the parts reach the operation, so it has to be filled
        // before the run.
        for (Part* part : parts)
            operation->AddToUndoScope(part);
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        return ExecuteOperation(owned);
    }
    // Filled by the reducers in the tests, in call order; its size tells how many parts were
    // really handed over.
    std::vector<TriangleReductionRequest> requests;
    OperationTrangleReduction::Reducer Recorder()
    {
        // Reports success without touching the mesh, so a test can look at the converted values
        // alone. The lambda holds the fixture's address and must not be called after the fixture
        // is gone.
        return [this](const TriangleReductionRequest& r) {
            requests.push_back(r);
            return true;
        };
    }
};

TEST(ReductionValues, AngleRoundsHalfAwayAndDetailTruncates)
{
    // The row -0.5 to -1 is the telling one: adding a half and cutting would give 0 there, while
    // rounding half away from zero gives -1. 10.5 becomes 11 and 10.4 becomes 10.
    const struct {
        double angle;
        int32_t degrees;
    } angles[] = {{10.5, 11}, {10.4, 10}, {0.0, 0}, {89.5, 90}, {-0.5, -1}};
    for (const auto& c : angles)
        EXPECT_EQ(OperationTrangleReduction::AngleDegrees(c.angle), c.degrees) << c.angle;
    // The fraction is cut, so 1500.9 stays 1500. Negative input becomes 0, and 1e12 is held at the
    // largest int32_t, since converting a value outside the range directly would be undefined.
    const struct {
        double detail;
        int32_t units;
    } details[] = {{1500.0, 1500}, {1500.9, 1500}, {0.0, 0}, {-3.0, 0}, {1e12, 2147483647}};
    for (const auto& c : details)
        EXPECT_EQ(OperationTrangleReduction::DetailUnits(c.detail), c.units) << c.detail;
}

TEST_F(Reduction, MarkedModeReducesOnlyPartsWithMarksAndTheRealReducerRemovesTriangles)
{
    Part* plain = AddGridPart(db, 12, 1000, 0);
    Part* marked = AddGridPart(db, 12, 1000, 5000);
    // 100 of the 288 triangles are marked here and none in the other part, so just one request is
    // expected although both parts are in the scope.
    MarkFirstTriangles(marked, 100);
    OperationTriangleReductionParameters p;
    p.wholePart = false;
    p.angle = 10.5;
    p.detail = 1500.7;
    p.iterations = 4;
    ASSERT_TRUE(Run({plain, marked}, p, Recorder()));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mesh, marked->GetStl());
    EXPECT_TRUE(requests[0].markedOnly);
    // The request carries the rounded angle, 10.5 to 11, and the cut detail, 1500.7 to 1500, not
    // the values as typed.
    EXPECT_EQ(requests[0].angleDegrees, 11.0);
    EXPECT_EQ(requests[0].detailUnits, 1500);
    EXPECT_EQ(requests[0].iterations, 4);
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 59);

    // The recorder left the meshes alone, so this is still the full count. The same parameters now
    // run in whole-part mode with the real reducer, which needs no marks.
    const size_t before = plain->GetStl()->CountTriangles();
    p.wholePart = true;
    ASSERT_TRUE(Run({plain}, p, RunTriangleReduction));
    EXPECT_LT(plain->GetStl()->CountTriangles(), before);
    // Takes back the last step only, the real reduction; the recorded run before it stays in the
    // list.
    EXPECT_TRUE(operations.Undo());
    EXPECT_EQ(plain->GetStl()->CountTriangles(), before);
}

TEST_F(Reduction, CancelAfterTheFirstPartKeepsItOnYesAndRestoresOnNo)
{
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        Part* first = AddGridPart(db, 10, 1000, 0);
        Part* second = AddGridPart(db, 10, 1000, 5000);
        // Both grids are built alike, 2 * 10 * 10 = 200 triangles, so one count serves for
        // checking either part.
        const size_t count = first->GetStl()->CountTriangles();
        // The Yes round leaves its step in the list, so the No round has to compare with the size
        // at its own start.
        const size_t undoBefore = operations.GetUndoList().size();
        requests.clear();
        hvn::win::Prompter::ScriptSteps({{answer, nullptr, {}}});
        OperationTriangleReductionParameters p;
        // The first part is really reduced before the flag goes up. The cancel therefore finds
        // finished work, which Yes keeps and No has to put back.
        const bool kept = Run({first, second}, p, [this](const TriangleReductionRequest& r) {
            requests.push_back(r);
            RunTriangleReduction(r);
            MProgress::SetAbortFlag(true);
            return true;
        });
        EXPECT_EQ(requests.size(), 1u) << "the loop stops at the cancel";
        EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u) << "the question was asked";
        EXPECT_EQ(second->GetStl()->CountTriangles(), count);
        // The operation clears the flag itself; left raised, it would cancel the next round before
        // its first part.
        EXPECT_FALSE(MProgress::GetAbortFlag());
        if (answer == IDYES) {
            EXPECT_TRUE(kept);
            EXPECT_LT(first->GetStl()->CountTriangles(), count);
            EXPECT_EQ(operations.GetUndoList().size(), undoBefore + 1);
        } else {
            EXPECT_FALSE(kept);
            EXPECT_EQ(first->GetStl()->CountTriangles(), count);
            EXPECT_EQ(operations.GetUndoList().size(), undoBefore);
        }
        // The parts stay in the database between the rounds, so they are deselected to leave the
        // next round with its own pair.
        first->SetSelected(false);
        second->SetSelected(false);
    }
}

class ReductionDialog : public modtest::DialogTest {
protected:
    ReductionDialog()
    {
        EXPECT_TRUE(dialog.Create(&main));
        dialog.ShowWindow(SW_SHOW);
    }
    ~ReductionDialog() override { dialog.DestroyWindow(); }
    HWND PageWindow() { return dialog.GetPage().m_hWnd; }
    // The edit fields belong to the page, a window of its own inside the dialog, so ids are looked
    // up there.
    void Type(UINT id, const wchar_t* text) { ::SetDlgItemTextW(PageWindow(), int(id), text); }
    void SelectTab(int tab)
    {
        HWND tabs = ::GetDlgItem(dialog.m_hWnd, int(Dlg::kTabs));
        ::SendMessageW(tabs, TCM_SETCURSEL, WPARAM(tab), 0);
        // Setting the current tab sends no notification, so TCN_SELCHANGE is sent by hand; the
        // dialog changes its mode on that message.
        NMHDR header{tabs, UINT_PTR(Dlg::kTabs), UINT(TCN_SELCHANGE)};
        ::SendMessageW(dialog.m_hWnd, WM_NOTIFY, WPARAM(Dlg::kTabs), LPARAM(&header));
    }
    // Gives the parameters of the newest undo step, or null when the list is empty or the step is
    // of another type. The pointer leads into that operation and is valid only as long as the
    // operation exists.
    const OperationTriangleReductionParameters* LastBlock()
    {
        if (operations.GetUndoList().empty())
            return nullptr;
        auto* op = dynamic_cast<OperationTrangleReduction*>(operations.GetUndoList().back()->GetOperation());
        return op ? &op->GetParameters() : nullptr;
    }

    Dlg dialog{&main};
};

TEST_F(ReductionDialog, TheTypedValuesReachTheBlockInInternalUnitsAndAreSaved)
{
    // 0.1f widened to double is about 0.1000000015, too far from 0.1 for this comparison. Passing
    // through text with five decimals gives exactly 0.1 again.
    EXPECT_DOUBLE_EQ(dialog.GetDetail(), 0.1) << "the stored 0.1f reads through five decimals";
    AddGridPart(db, 4, 1000, 0);
    Type(Page::kDetail, L"0.15");
    Type(Page::kAngle, L"10.5");
    Type(Page::kIterations, L"7");
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, CDlgTriangleReductionBaseImpl::kApply, 0);
    const OperationTriangleReductionParameters* p = LastBlock();
    // An ASSERT, because the pointer is followed in the next checks.
    ASSERT_NE(p, nullptr);
    // 0.15 typed becomes 1500, that is 10000 internal units for one typed unit.
    EXPECT_EQ(OperationTrangleReduction::DetailUnits(p->detail), 1500);
    EXPECT_DOUBLE_EQ(p->angle, 10.5);
    EXPECT_EQ(p->iterations, 7);
    EXPECT_TRUE(p->wholePart);
    EXPECT_NE(p->logText.find(L"0.15"), std::wstring::npos) << p->logText;
    EXPECT_TRUE(dialog.IsWindowVisible()) << "Apply keeps the window";
    EXPECT_FLOAT_EQ(PreferenceValue<float>(CDlgTriangleReductionBaseImpl::kChapter, L"angle", 0), 10.5f);
    EXPECT_EQ(PreferenceValue<int32_t>(CDlgTriangleReductionBaseImpl::kChapter, L"iterations", 0), 7);

    // The command's reset touches tolerance and angle only.
    dialog.SetDetail(0.1);
    dialog.SetAngle(10.0);
    EXPECT_EQ(dialog.GetIterations(), 7);

    // Zero iterations lie below the allowed range. The queued answer closes the message, and the
    // one step in the list is still the one from Apply.
    Type(Page::kIterations, L"0");
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u) << "the range message";
    EXPECT_EQ(operations.GetUndoList().size(), 1u) << "out of range: nothing runs";
    EXPECT_TRUE(dialog.IsWindowVisible());
}

TEST_F(ReductionDialog, MarkedModeWithoutMarksIsRefusedAndCloseSavesTheMode)
{
    // The part is selected but has no marks, so the refusal comes from the missing marks and not
    // from a missing part.
    AddGridPart(db, 4, 1000, 0);
    SelectTab(1);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(PageWindow(), int(Page::kWholePicture))));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(PageWindow(), int(Page::kMarkedPicture))));
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_TRUE(operations.GetUndoList().empty());
    EXPECT_TRUE(dialog.IsWindowVisible());
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(dialog.IsWindowVisible());
    // The fallback is true, so a missing entry would fail: the marked mode has been stored
    // although the dialog was left by Cancel.
    EXPECT_FALSE(PreferenceValue<bool>(CDlgTriangleReductionBaseImpl::kChapter, L"global", true));
}

} // namespace
