// The support structure dialogs over a real part whose current surface holds an imported
// structure: rescale, rotate and move as one undoable step of their own kind each, the
// rescale coupling, the rotate centre's range, and the surface angle's clamp and step.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "../../../model/operations/tests/PartOperationsTestSupport.h"
#include "../../tests/SupportTestSupport.h"
#include "DialogTestSupport.h"
#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/DataSetView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/SupportStlSet.h"
#include "support/editing/dialogs/LocalSurfaceAngleDialog.h"
#include "support/editing/dialogs/RescaleSupportDialog.h"
#include "support/editing/dialogs/RotateSupportDialog.h"
#include "support/editing/dialogs/SupportStructureEdits.h"
#include "support/editing/dialogs/TranslateSupportDialog.h"
#include "ui/mouse/MouseManager.h"
#include "ui/toolpages/view/ToolPageView.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using SupportGeneration::StructureBox;
using Box3 = std::array<int32_t, 3>;

// A box part, selected, with a support whose current surface is an imported structure: a
// 10 mm cube from (0, 0, 0) to (10, 10, 10) mm as its raw mesh.
class StructureScene : public partops::Scene {
protected:
    // The order counts: the services come before the support is created, and the surface has to be
    // current before the edits under test can find its structure.
    StructureScene()
    {
        InstallSupportServices();
        db.ActivateDataSet(db.GetMainDataSet());
        part = Add(supporttest::MakeBox(20, 20, 10).release(), L"p");
        support = SupportAttachment::Create(nullptr, part->GetStl())->support;
        surface = support->NewSurface(16);
        support->currentSurface = surface;
        EXPECT_FALSE(surface->meshes.items.empty()) << "an imported surface has its structure record";
        // (5, 5, 5) gives 0 to 100000 units on each axis, and (50, 5, 5) in a later test starts x
        // at 450000, so the arguments shift the box and don't size it.
        surface->meshes.items.front()->raw = supporttest::MakeBox(5, 5, 5);
    }
    ~StructureScene() override { RemoveSupportServices(); }

    // Looks the structure up through the part, not through `surface`, so it measures the support
    // the part holds after an edit or an undo. When there is no structure it fails the test and
    // returns an unfilled box.
    StructureBox Measured() const
    {
        StructureBox box;
        const MSupport* now = SupportGeneration::GetPartSupport(part);
        const SupportStlItem* item = now && now->currentSurface && !now->currentSurface->meshes.items.empty()
                                         ? now->currentSurface->meshes.items.front().get()
                                         : nullptr;
        // The null test comes first, so no missing item is dereferenced for the measurement.
        EXPECT_TRUE(item && SupportGeneration::MeasureStructure(*item, box));
        return box;
    }
    size_t Steps() const { return manager.GetUndoList().size(); }
    // To be called after a step has been recorded, since back() needs a non-empty list.
    int32_t LastKind() const { return manager.GetUndoList().back()->GetOperation()->GetKind(); }

    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    MSupportSurface* surface = nullptr;
};

// The dialogs from their templates, with a main window for their parent.
class StructureDialogScene : public StructureScene {
protected:
    // Creates a hidden window and makes it the application's main window, so that the dialogs have
    // a parent. The message log is shared, so it is cleared here and again at the end to keep
    // message counts to one test.
    StructureDialogScene()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 800, 600), nullptr, 0));
        winApp.m_pMainWnd = &main;
        hvn::win::Prompter::ClearLog();
    }
    ~StructureDialogScene() override
    {
        // The dialogs are shared instances whose windows can outlast a test. They are destroyed
        // here while their parent still exists, and the application lets go of the main window
        // before that is destroyed too.
        for (CWnd* dialog : {static_cast<CWnd*>(CDlgRotateSupport::GetInstance()),
                             static_cast<CWnd*>(CDlgRescaleSupport::GetInstance()),
                             static_cast<CWnd*>(CDlgTranslateSupport::Instance())})
            if (dialog && dialog->m_hWnd)
                dialog->DestroyWindow();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        winApp.m_pMainWnd = nullptr;
        main.DestroyWindow();
        hvn::win::Prompter::ClearLog();
    }
    static CString Text(CWnd& window, UINT id) { return dialogtest::Text(window, id); }
    static void Click(CWnd& window, UINT id) { dialogtest::Click(window, id); }

    // Declared first, so the preference root exists before the application and the window and is
    // destroyed after them.
    preferencestest::TestRoot m_test{"corvan-structuredialogs-"};
    CWinApp winApp{L"StructureDialogs"};
    CWnd main;
};

// Counts full redraw requests; overlay requests are ignored so they can't be mistaken for a change
// of the view.
struct RedrawCountingView : CorvanCore::DataSetView {
    CorvanCore::DataSet* GetDataSet() override { return set; }
    void RequestRedraw() override { ++redraws; }
    void RequestOverlayRedraw() override {}
    CorvanCore::DataSet* set = nullptr;
    int redraws = 0;
};

using dialogtest::ModeStandIn;

} // namespace

TEST_F(StructureScene, TheStructureIsMeasuredOnItsCurrentMesh)
{
    const StructureBox box = Measured();
    EXPECT_EQ(box.min, (Box3{0, 0, 0}));
    EXPECT_EQ(box.max, (Box3{100000, 100000, 100000}));
    EXPECT_EQ(box.Centre(), (Box3{50000, 50000, 50000}));
    // 100000 units divided by 10000 units per millimetre.
    EXPECT_DOUBLE_EQ(box.SizeInMillimetres()[0], 10.0);
    // A post-processed mesh is the one measured.
    surface->meshes.items.front()->postProcessed = supporttest::MakeBox(50, 5, 5);
    // The raw mesh still starts at 0, so 450000 can only come from the post-processed one.
    EXPECT_EQ(Measured().min, (Box3{450000, 0, 0}));
}

TEST_F(StructureScene, EachEditIsOneUndoableStepOfItsKind)
{
    struct Case {
        const char* what;
        std::function<bool()> edit;
        int32_t kind;
        // The box expected after the edit. Doubling about the centre at 50000 reaches 100000 to
        // both sides, from -50000 to 150000. Half a turn about Z swaps the signs of x and y and
        // leaves z alone.
        Box3 min, max;
    } cases[] = {
        {"move up 5 mm", [] { return SupportGeneration::TranslateCurrentStructure({0, 0, 50000}); }, 1057,
         {0, 0, 50000}, {100000, 100000, 150000}},
        {"twice the size about the centre",
         [] { return SupportGeneration::RescaleCurrentStructure({2, 2, 2}); }, 1058, {-50000, -50000, -50000},
         {150000, 150000, 150000}},
        {"half a turn about Z at the origin",
         [] { return SupportGeneration::RotateCurrentStructure({0, 0, 180}, {0, 0, 0}); }, 1056,
         {-100000, -100000, 0}, {0, 0, 100000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = Steps();
        ASSERT_TRUE(c.edit());
        ASSERT_EQ(Steps(), before + 1);
        EXPECT_EQ(LastKind(), c.kind);
        const StructureBox after = Measured();
        for (size_t a = 0; a < 3; ++a) {
            // Two units, or 0.0002 mm, are allowed for rounding in the transformed coordinates.
            EXPECT_NEAR(after.min[a], c.min[a], 2) << a;
            EXPECT_NEAR(after.max[a], c.max[a], 2) << a;
        }
        // Undo brings the structure back where it was.
        ASSERT_TRUE(manager.Undo());
        // Undo has to give the exact old box, with no tolerance, which also lets the next case
        // start from the same cube.
        EXPECT_EQ(Measured().min, (Box3{0, 0, 0}));
        EXPECT_EQ(Measured().max, (Box3{100000, 100000, 100000}));
    }
}

TEST_F(StructureScene, RefusedEditsChangeNothingAndRecordNothing)
{
    EXPECT_FALSE(SupportGeneration::RescaleCurrentStructure({0, 1, 1})) << "a factor of 0 collapses";
    EXPECT_FALSE(SupportGeneration::RescaleCurrentStructure({1, -1, 1})) << "a negative factor mirrors";
    // The lower corner would still fit, but the upper one at 100000 would pass INT32_MAX by 50000,
    // so the whole move is refused.
    EXPECT_FALSE(SupportGeneration::TranslateCurrentStructure({INT32_MAX - 50000, 0, 0})) << "past the range";
    EXPECT_EQ(Steps(), 0u);
    EXPECT_EQ(Measured().max, (Box3{100000, 100000, 100000}));

    // Without a selected part there is no structure to work on.
    part->SetSelected(false);
    EXPECT_EQ(SupportGeneration::CurrentStructure(), nullptr);
    EXPECT_FALSE(SupportGeneration::TranslateCurrentStructure({1, 0, 0}));
    EXPECT_FALSE(SupportGeneration::RotateCurrentStructure({0, 0, 90}, {0, 0, 0}));
    EXPECT_EQ(Steps(), 0u);
}

TEST(SupportStructureValues, RotationCentreStaysInTheIntegerRange)
{
    StructureBox box;
    box.min = {0, -5000, 5000};
    box.max = {INT32_MAX - 5000, 0, 10000};
    // The bounds are whole millimetres, found from the room between the box and the ends of the
    // 32-bit range. On x the upper corner leaves 5000 units, which gives 0.
    const SupportGeneration::CentreBounds bounds = SupportGeneration::RotationCentreBounds(box);
    // 5000 units are half a millimetre, rounded toward zero.
    EXPECT_EQ(bounds.upper[0], 0);
    EXPECT_EQ(bounds.upper[1], INT32_MAX / 10000);
    // The box reaches 5000 below zero, so the bound is -214747 instead of the -214748 of the full
    // range.
    EXPECT_EQ(bounds.lower[1], (int64_t(INT32_MIN) + 5000) / 10000);
    // A lower corner above zero takes nothing from the range below it.
    EXPECT_EQ(bounds.lower[2], INT32_MIN / 10000);
}

TEST(SupportStructureValues, FactorsAndSizeChangesFollowEachOther)
{
    struct Case {
        const char* what;
        bool uniform;
        // Selects which of the two coupled values the case types; the other one must follow from
        // it.
        bool sizeTyped;
        int axis;
        double value;
        std::array<double, 3> factors, changes;
    } cases[] = {
        {"uniform factor x 2", true, false, 0, 2.0, {2, 2, 2}, {10, 20, 0}},
        {"uniform factor y 3", true, false, 1, 3.0, {3, 3, 3}, {20, 40, 0}},
        {"single factor z", false, false, 2, 4.0, {1, 1, 4}, {0, 0, 0}},
        {"single size change x +5 of 10", false, true, 0, 5.0, {1.5, 1, 1}, {5, 0, 0}},
        {"uniform size change x +5 of 10", true, true, 0, 5.0, {1.5, 1.5, 1.5}, {5, 10, 0}},
        {"a size of 0 derives no factor", true, true, 2, 5.0, {1, 1, 1}, {0, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SupportGeneration::RescaleValues values;
        // Factors and changes are tied by these sizes: a factor of 2 adds 10 to the 10 and 20 to
        // the 20. In reverse, +5 on 10 gives 1.5, which adds 10 to the 20 when uniform. The z size
        // of 0 allows no division, so a change typed there stays on its own and no factor moves.
        values.sizes = {10, 20, 0};
        values.uniform = c.uniform;
        if (c.sizeTyped)
            values.SizeChangeTyped(c.axis, c.value);
        else
            values.FactorTyped(c.axis, c.value);
        for (size_t a = 0; a < 3; ++a) {
            EXPECT_DOUBLE_EQ(values.factors[a], c.factors[a]) << a;
            EXPECT_DOUBLE_EQ(values.sizeChanges[a], c.changes[a]) << a;
        }
    }
}

TEST_F(StructureDialogScene, RotateAppliesInStepsAndOkAddsNothingAfterAnApply)
{
    CDlgRotateSupport* dialog = CDlgRotateSupport::Open();
    ASSERT_TRUE(dialog && dialog->m_hWnd) << "template 284 is there";
    EXPECT_TRUE(dialog->IsApplyPending());
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, int(CDlgRotateSupport::kCentreEdits[0]))))
        << "the centre follows the box";
    // The centre of the cube at 50000 units, in millimetres.
    EXPECT_EQ(Text(*dialog, CDlgRotateSupport::kCentreEdits[0]), CString(L"5.0000"));

    dialog->SetDlgItemText(int(CDlgRotateSupport::kAngleEdits[2]), L"90");
    Click(*dialog, CDlgRotateSupport::kApply);
    // A second click on apply turns the structure again, so the two add up to 180 degrees and two
    // undo steps.
    Click(*dialog, CDlgRotateSupport::kApply);
    // Applying clears the pending flag, which is what keeps OK from turning a third time.
    EXPECT_FALSE(dialog->IsApplyPending());
    EXPECT_EQ(Text(*dialog, IDCANCEL), CString(L"Close"));
    Click(*dialog, IDOK);
    EXPECT_FALSE(dialog->IsWindowVisible());
    ASSERT_EQ(Steps(), 2u) << "two turns, OK adds none";
    EXPECT_EQ(LastKind(), 1056);
    // Half a turn about the centre leaves the cube's box where it was.
    const StructureBox box = Measured();
    EXPECT_NEAR(box.min[0], 0, 2);
    EXPECT_NEAR(box.max[0], 100000, 2);

    // Shown again, OK alone turns once.
    dialog = CDlgRotateSupport::Open();
    // Opening the dialog again sets the flag back and relabels the button, so OK now does the turn
    // itself.
    EXPECT_TRUE(dialog->IsApplyPending());
    EXPECT_EQ(Text(*dialog, IDCANCEL), CString(L"Cancel"));
    dialog->SetDlgItemText(int(CDlgRotateSupport::kAngleEdits[2]), L"45");
    Click(*dialog, IDOK);
    EXPECT_EQ(Steps(), 3u);
    // The box of a square turned by 45 degrees is as wide as its diagonal: 100000 times the root
    // of 2 is 141421.
    EXPECT_NEAR(Measured().max[0] - Measured().min[0], 141421, 3) << "a cube turned by 45 degrees";
}

TEST_F(StructureDialogScene, RotateCentreOutsideTheRangeStopsApply)
{
    // Moves the cube's upper x corner to INT32_MAX - 5000. The 5000 units left are less than a
    // millimetre, so the largest centre allowed on x is 0.
    surface->meshes.items.front()->raw->Translate(INT32_MAX - 5000 - 100000, 0, 0);
    CDlgRotateSupport* dialog = CDlgRotateSupport::Open();
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    ::CheckDlgButton(dialog->m_hWnd, int(CDlgRotateSupport::kUseCentre), BST_UNCHECKED);
    // CheckDlgButton changes the box without notifying the dialog, so the click has to follow for
    // its handler to read the new state and enable the edits.
    Click(*dialog, CDlgRotateSupport::kUseCentre);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, int(CDlgRotateSupport::kCentreEdits[0]))));
    dialog->SetDlgItemText(int(CDlgRotateSupport::kAngleEdits[2]), L"90");
    // The scripted answer stands ready before the value that is out of range is entered, and the
    // log then shows that exactly one message came up.
    hvn::win::Prompter::Script({IDOK});
    dialog->SetDlgItemText(int(CDlgRotateSupport::kCentreEdits[0]), L"1");
    Click(*dialog, CDlgRotateSupport::kApply);
    EXPECT_EQ(Steps(), 0u) << "1 mm is past the range";
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u) << "the range message";
    hvn::win::Prompter::ClearScript();
    dialog->SetDlgItemText(int(CDlgRotateSupport::kCentreEdits[0]), L"0");
    Click(*dialog, CDlgRotateSupport::kApply);
    EXPECT_EQ(Steps(), 1u) << "0 mm is the largest allowed";
}

TEST_F(StructureDialogScene, TranslateMovesTheStructureByThePagesValues)
{
    struct Case {
        const char* what;
        MUserUnit::UNIT_TYPE unit;
        int page;
        const wchar_t* z;
        // The lower z corner after the case. All cases work on the same structure without undo, so
        // the values build on each other and the order of the cases matters.
        int32_t zMin;
    } cases[] = {
        {"relative 5 mm", MUserUnit::UNIT_MM, 0, L"5", 50000},
        // The moves add up: 5 in more is 1270000 units on top of the 50000.
        {"relative 5 in", MUserUnit::UNIT_INCH, 0, L"5", 1320000},
        {"absolute 0 puts the lower corner on the origin", MUserUnit::UNIT_MM, 1, L"0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unit is set before the dialog opens, so the typed 5 is read as millimetres or
        // inches.
        MUserUnit::GetInstance().SetUnit(c.unit);
        CDlgTranslateSupport* dialog = CDlgTranslateSupport::Open();
        ASSERT_TRUE(dialog && dialog->m_hWnd);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog->GetPage(0).m_hWnd, int(CDlgTranslateTab::kDuplicate))));
        // Page 0 moves by the typed values and page 1 puts the lower corner at them.
        dialog->SelectPage(c.page);
        CDlgTranslateTab& page = dialog->GetPage(c.page);
        // Zero for x and y suits both pages: a relative move of 0 changes nothing, and the lower
        // corner is already at 0.
        for (int i = 0; i < 3; ++i)
            page.SetDlgItemText(int(CDlgTranslateTab::kEdits[i]), i == 2 ? c.z : L"0");
        const size_t before = Steps();
        Click(*dialog, CDlgTranslate::kApply);
        Click(*dialog, IDOK);
        ASSERT_EQ(Steps(), before + 1) << "apply then OK moves once";
        EXPECT_EQ(LastKind(), 1057);
        EXPECT_EQ(Measured().min[2], c.zMin);
        EXPECT_EQ(Measured().min[0], 0);
    }
}

TEST_F(StructureDialogScene, RescaleCouplesTheEditsAndScalesOnOk)
{
    CDlgRescaleSupport* dialog = CDlgRescaleSupport::Open();
    ASSERT_TRUE(dialog && dialog->m_hWnd) << "template 283 is there";
    // The two pages show the same set of values, so typing on one updates the edits of the other.
    CDlgRescaleSupportTab& factors = dialog->GetFactorPage();
    CDlgRescaleSupportTab& sizes = dialog->GetSizePage();
    ::CheckDlgButton(factors.m_hWnd, int(CDlgRescaleSupport::kUniform), BST_CHECKED);
    Click(factors, CDlgRescaleSupport::kUniform);
    factors.SetDlgItemText(int(CDlgRescaleSupport::kFactorEdits[0]), L"2");
    EXPECT_EQ(Text(factors, CDlgRescaleSupport::kFactorEdits[1]), CString(L"2.000000"));
    EXPECT_EQ(Text(factors, CDlgRescaleSupport::kFactorEdits[2]), CString(L"2.000000"));
    // A factor of 2 on 10 mm adds 10 mm. All axes follow, as the factors are uniform at this
    // point.
    EXPECT_EQ(Text(sizes, CDlgRescaleSupport::kSizeEdits[0]), CString(L"10.0000"));
    EXPECT_EQ(Text(sizes, CDlgRescaleSupport::kSizeEdits[2]), CString(L"10.0000"));
    EXPECT_EQ(Text(factors, CDlgRescaleSupport::kFactorEdits[0]), CString(L"2")) << "the typed edit is left alone";

    // Uniform off: a size change of 5 on the 10 mm cube makes x 1.5 and leaves y and z.
    ::CheckDlgButton(sizes.m_hWnd, int(CDlgRescaleSupport::kUniform), BST_UNCHECKED);
    Click(sizes, CDlgRescaleSupport::kUniform);
    sizes.SetDlgItemText(int(CDlgRescaleSupport::kSizeEdits[0]), L"5");
    EXPECT_DOUBLE_EQ(dialog->GetValues().factors[0], 1.5);
    // Still the 2 typed earlier: turning uniform off keeps the values and merely stops the axes
    // from following each other.
    EXPECT_DOUBLE_EQ(dialog->GetValues().factors[1], 2.0);
    EXPECT_EQ(Text(factors, CDlgRescaleSupport::kFactorEdits[0]), CString(L"1.500000"));

    Click(*dialog, IDOK);
    EXPECT_FALSE(dialog->IsWindowVisible());
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), 1058);
    const StructureBox box = Measured();
    // 1.5 times 100000 in x and 2 times 100000 in y, within the rounding tolerance.
    EXPECT_NEAR(box.max[0] - box.min[0], 150000, 2);
    EXPECT_NEAR(box.max[1] - box.min[1], 200000, 2);

    // A factor of 0 is refused with a message; nothing is scaled and the dialog stays.
    dialog = CDlgRescaleSupport::Open();
    dialog->GetFactorPage().SetDlgItemText(int(CDlgRescaleSupport::kFactorEdits[1]), L"0");
    // Supplies the answer to the refusal message. The step count stays at the 1 of the rescale
    // before.
    hvn::win::Prompter::Script({IDOK});
    Click(*dialog, IDOK);
    hvn::win::Prompter::ClearScript();
    EXPECT_EQ(Steps(), 1u);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
}

TEST_F(StructureScene, SurfaceAngleIsClampedAndStoredAsOneStep)
{
    struct Case {
        // Angles are limited to 0 to 90 with both ends allowed: 120 becomes 90, -5 becomes 0, and
        // 45.5 passes unchanged.
        float typed, shown;
    } cases[] = {{120, 90}, {-5, 0}, {0, 0}, {90, 90}, {45.5f, 45.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CDlgLocalSurfaceAngle::Clamp(c.typed), c.shown) << c.typed;

    EXPECT_TRUE(SupportGeneration::SetCurrentSurfaceAngle(30.0f));
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), 122);
    EXPECT_FLOAT_EQ(SupportGeneration::GetPartSupport(part)->currentSurface->supportAngle, 30.0f);
    // The angle needs a selected part as well; the refused call must leave the step count at 1.
    part->SetSelected(false);
    EXPECT_FALSE(SupportGeneration::SetCurrentSurfaceAngle(10.0f));
    EXPECT_EQ(Steps(), 1u);
}

TEST_F(StructureDialogScene, RotateOkWithTheResetAnglesTurnsTheViewToTheFrontView)
{
    RedrawCountingView view;
    view.set = db.GetActiveDataSet();
    // The query hands out a pointer to the local view, so it is reset at the end of the test
    // before the view goes out of scope.
    CToolPageView::SetActiveViewQuery([&view] { return &view; });
    struct Case {
        const wchar_t* angle;
        bool standard;
    };
    for (const Case& c : {Case{L"30", false}, Case{L"0", true}}) {
        // Starts from view 7, so finding 5 afterwards proves a change. An angle of 30 must leave 7
        // with no redraw, and all angles at 0 must give 5 and a redraw.
        view.set->GetViewPoint().SetStandardView(7);
        view.redraws = 0;
        CDlgRotateSupport* dialog = CDlgRotateSupport::Open();
        ASSERT_TRUE(dialog && dialog->m_hWnd);
        for (UINT id : CDlgRotateSupport::kAngleEdits)
            dialog->SetDlgItemText(int(id), L"0");
        // The other angles stay at 0, so the first one alone decides the case.
        dialog->SetDlgItemText(int(CDlgRotateSupport::kAngleEdits[0]), c.angle);
        Click(*dialog, IDOK);
        EXPECT_EQ(view.set->GetViewPoint().GetStandardView(), c.standard ? 5 : 7) << "angle " << c.angle;
        EXPECT_EQ(view.redraws > 0, c.standard) << "angle " << c.angle;
    }
    CToolPageView::SetActiveViewQuery(nullptr);
}

TEST_F(StructureDialogScene, RescaleOkLeavesTheActiveMouseMode)
{
    MMouseManager mouse;
    ModeStandIn below(&main, 70), above(&main, 71);
    // Activation order builds the stack: 70 goes in first and lies below 71, which OK is to
    // remove.
    mouse.ActivateModeObject(&below);
    mouse.ActivateModeObject(&above);
    CDlgRescaleSupport* dialog = CDlgRescaleSupport::Open();
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    Click(*dialog, IDOK);
    EXPECT_EQ(mouse.GetActiveModeIndex(), 70) << "the mode on top is gone, the one below is active again";
    // The two modes are declared after the manager and so are destroyed before it. Popping them
    // here keeps it from holding pointers to modes that are gone.
    mouse.PopAllModes();
}
