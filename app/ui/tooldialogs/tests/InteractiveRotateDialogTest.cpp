// The rotate dialog from its template: what showing again resets, which controls the
// selection enables, which mode each choice puts on top and what closing leaves, and the
// rotation from the start placements with what follows the parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "../../../model/operations/tests/OperationsTestSupport.h"
#include "../../mouse/tests/MouseTestSupport.h"
#include "measure/Measurements.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mouse/HandleAxisMode.h"
#include "ui/tooldialogs/transform/InteractiveRotateDialog.h"

namespace {

using Vec = MMPoint3d<double>;

// Rotation about a picked line: its axis is what the test sets.
class AxisMode : public mousetest::Tool, public IHandleAxisMode {
public:
    // Registers under index 60, the mode the dialog puts on top for turns about a line.
    AxisMode(CWnd* owner, mousetest::Log& log) : mousetest::Tool(owner, 60, log) {}
    void GetHandleAxis(Vec& p, Vec& d) const override
    {
        p = point;
        d = direction;
    }
    // Only counted, so a test can tell that entering the handle mode asks for a fresh axis.
    void Reset(bool) override { ++resets; }
    // A zero direction stands for "no axis picked yet"; the dialog must not turn anything while it
    // is zero.
    Vec point{0, 0, 0}, direction{0, 0, 0};
    int resets = 0;
};

// Free rotation: like the handles, it shows the dialog as it starts and hides it as it stops.
class HandlesMode : public mousetest::Tool {
public:
    HandlesMode(CWnd* owner, mousetest::Log& log) : mousetest::Tool(owner, 59, log) {}
    // The base class runs first, so the log has its entry before the dialog is touched. The dialog
    // may not exist yet or may be gone already, hence the check.
    void OnActivate(bool active) override
    {
        mousetest::Tool::OnActivate(active);
        if (CDlgInteractiveRotate* dialog = CDlgInteractiveRotate::GetInstance())
            dialog->ShowDialog(active);
    }
};

class RotateDialog : public ::testing::Test {
protected:
    RotateDialog()
    {
        // The factories hold `this`, so they must not stay registered beyond the fixture; the
        // destructor replaces all three with empty ones.
        RegisterMouseMode(11, [this](CWnd* owner) -> std::unique_ptr<MMOUSE> {
            return std::make_unique<mousetest::Tool>(owner, 11, log);
        });
        RegisterMouseMode(59, [this](CWnd* owner) -> std::unique_ptr<MMOUSE> {
            return std::make_unique<HandlesMode>(owner, log);
        });
        RegisterMouseMode(60, [this](CWnd* owner) -> std::unique_ptr<MMOUSE> {
            auto mode = std::make_unique<AxisMode>(owner, log);
            // A plain pointer into a mode that the manager owns, valid until mouse.reset().
            axis = mode.get();
            return mode;
        });
        mouse = std::make_unique<MMouseManager>();
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
        // Creating all three now sets `axis` before any test uses it. Mode 11 is then activated so
        // that closing the dialog has a mode to fall back to.
        for (int index : {11, 59, 60})
            mouse->GetOrCreateMode(&main, index);
        mouse->ActivateMode(11);
        document.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
    }
    ~RotateDialog() override
    {
        // Closing only hides the dialog, so the object is still there and is deleted here by hand.
        // This comes before the notifier, the modes and the main window go, since it works with
        // all of them.
        if (CDlgInteractiveRotate* dialog = CDlgInteractiveRotate::GetInstance()) {
            dialog->DestroyWindow();
            delete dialog;
        }
        // `document` is a member and is about to be destroyed, so the notifier must stop pointing
        // at it.
        CorvanCore::SetDocumentNotifier(nullptr);
        app.m_pMainWnd = nullptr;
        // The modes were created with `main` as their owner, so they go before its window is
        // destroyed.
        mouse.reset();
        main.DestroyWindow();
        for (int index : {11, 59, 60})
            RegisterMouseMode(index, {});
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    // A part of one triangle, selected or not.
    CorvanCore::Part* AddPart(bool selected)
    {
        // The mesh is handed to the part and the part to the active data set; the tests delete
        // neither.
        auto* mesh = new MStlBase();
        const int32_t a[3] = {0, 0, 0}, b[3] = {100, 0, 0}, c[3] = {0, 100, 0};
        mesh->AddTriangle(a, b, c);
        auto* part = new CorvanCore::Part(mesh);
        Db().MoveItemToDataSet(Db().GetActiveDataSet(), part, false);
        part->SetSelected(selected);
        return part;
    }
    int Top() const { return mouse->GetActiveModeIndex(); }
    // Snapped turns around a line through (50, 0, 0) along z, with the start recorded;
    // the caller sets the fields it needs first (call it inside ASSERT_NO_FATAL_FAILURE).
    void StartSnappedTurnsAroundLine(CDlgInteractiveRotate& d)
    {
        d.GetFields().aroundLine = true;
        d.GetFields().snapping = true;
        // Writes the fields to the controls. Without it, the next read of the controls would
        // replace the values just set.
        d.UpdateData(false);
        d.SwitchMouseMode();
        // A failed ASSERT leaves only this helper, not the test that called it, which is why
        // callers wrap the call.
        ASSERT_EQ(Top(), 60);
        d.RecordStartTransforms();
        // Set only after the switch to mode 60, so that what the switch does to the mode cannot
        // disturb the axis.
        axis->point = Vec(50, 0, 0);
        axis->direction = Vec(0, 0, 1);
    }
    bool Enabled(CDlgInteractiveRotate& d, UINT id) { return d.GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
    // Reads the control's own style bit. IsWindowVisible would also depend on the dialog being
    // visible.
    bool Shown(CDlgInteractiveRotate& d, UINT id) { return (d.GetDlgItem(int(id))->GetStyle() & WS_VISIBLE) != 0; }

    CWinApp app{L"RotateDialog"};
    CorvanCore::Application application;
    OperationManager operations;
    MNotifier document;
    optest::Heard heard{document};
    mousetest::Log log;
    CWnd main;
    std::unique_ptr<MMouseManager> mouse;
    AxisMode* axis = nullptr;
};

TEST_F(RotateDialog, ShowingAgainZeroesTheAnglesAndKeepsStepAndBoxes)
{
    AddPart(true);
    AddPart(true);
    CDlgInteractiveRotate* dialog = CDlgInteractiveRotate::Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->m_hWnd, nullptr) << "the template is there";
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(Top(), 59);
    // A reference into the dialog object; it stays valid over the close below because the object
    // is hidden, not destroyed.
    auto& fields = dialog->GetFields();
    fields.angles[0] = 10;
    fields.angles[2] = -30;
    fields.snapping = true;
    fields.snapStep = 15;
    fields.individualCentre = true;
    // Puts the values into the controls, so closing finds the same step and boxes there as in the
    // fields.
    dialog->UpdateData(false);

    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(Top(), 11) << "the selection mode is back";
    EXPECT_EQ(CorvanCore::GetPreference<double>(CDlgInteractiveRotate::kChapter, L"rotate_step_size", 0), 15.0);
    EXPECT_TRUE(CorvanCore::GetPreference<bool>(CDlgInteractiveRotate::kChapter, L"enable_rotate_snapping", false));

    EXPECT_EQ(CDlgInteractiveRotate::Open(), dialog) << "hidden on close: the same object";
    // Only the angles start over, 10 and -30 becoming 0; a leftover angle would otherwise describe
    // a turn already finished.
    EXPECT_EQ(fields.angles[0], 0.0);
    EXPECT_EQ(fields.angles[2], 0.0);
    EXPECT_TRUE(fields.snapping);
    EXPECT_EQ(fields.snapStep, 15.0);
    EXPECT_TRUE(fields.individualCentre);
}

TEST_F(RotateDialog, TheSelectionEnablesSnappingStepAndOwnCentres)
{
    struct Case {
        int selected;
        bool snapping, step, individual;
    };
    std::vector<CorvanCore::Part*> parts{AddPart(false), AddPart(false)};
    CDlgInteractiveRotate* dialog = CDlgInteractiveRotate::Open();
    ASSERT_NE(dialog, nullptr);
    // Snapping is on throughout, so whether the step is enabled depends on the selection alone.
    dialog->GetFields().snapping = true;
    dialog->UpdateData(false);
    // Nothing selected disables all three, one part allows snapping and its step, and own centres
    // need at least two parts.
    for (const Case& c : {Case{0, false, false, false}, Case{1, true, true, false}, Case{2, true, true, true}}) {
        for (int i = 0; i < 2; ++i)
            parts[size_t(i)]->SetSelected(i < c.selected);
        // The selection is changed without a notification, so hiding and showing makes the dialog
        // look at it again.
        dialog->ShowWindow(SW_HIDE);
        dialog->ShowWindow(SW_SHOW);
        EXPECT_EQ(Enabled(*dialog, CDlgInteractiveRotate::kSnapping), c.snapping) << c.selected;
        EXPECT_EQ(Enabled(*dialog, CDlgInteractiveRotate::kStep), c.step) << c.selected;
        EXPECT_EQ(Enabled(*dialog, CDlgInteractiveRotate::kIndividualCentre), c.individual) << c.selected;
    }
}

TEST_F(RotateDialog, HandleModeShowsTheHandleAngleAndOkLeavesEitherMode)
{
    AddPart(true);
    for (bool handle : {false, true}) {
        CDlgInteractiveRotate* dialog = CDlgInteractiveRotate::Open();
        ASSERT_NE(dialog, nullptr);
        if (handle) {
            // Ticking the box from code sends no BN_CLICKED, so the command that switches the mode
            // follows explicitly.
            dialog->CheckDlgButton(CDlgInteractiveRotate::kHandleMode, BST_CHECKED);
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgInteractiveRotate::kHandleMode, BN_CLICKED),
                                LPARAM(dialog->GetDlgItem(CDlgInteractiveRotate::kHandleMode)->m_hWnd));
            EXPECT_EQ(axis->resets, 1);
        }
        EXPECT_EQ(Top(), handle ? 60 : 59);
        // The handle angle takes the place of the separate angles and own centres; the two sets
        // are never shown together here.
        EXPECT_EQ(Shown(*dialog, CDlgInteractiveRotate::kHandleAngle), handle);
        EXPECT_EQ(Shown(*dialog, CDlgInteractiveRotate::kAngleX), !handle);
        EXPECT_EQ(Shown(*dialog, CDlgInteractiveRotate::kIndividualCentre), !handle);
        EXPECT_FALSE(Shown(*dialog, CDlgInteractiveRotate::kStepUp));
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(Top(), 11) << handle;
        // Looks through the whole stack, since a mode merely covered by 11 would pass the check of
        // the top one.
        for (MMOUSE* mode : mouse->GetStack())
            EXPECT_NE(mode->GetModeIndex(), handle ? 60 : 59) << "popped";
    }
}

TEST_F(RotateDialog, TheHandlesShowAndHideItButNotWhileItSwitchesBetweenItsModes)
{
    AddPart(true);
    CDlgInteractiveRotate* dialog = CDlgInteractiveRotate::Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsWindowVisible());
    // Emptied so that the "59 deactivate" found below can only come from the switch.
    log.clear();
    dialog->CheckDlgButton(CDlgInteractiveRotate::kHandleMode, BST_CHECKED);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgInteractiveRotate::kHandleMode, BN_CLICKED),
                        LPARAM(dialog->GetDlgItem(CDlgInteractiveRotate::kHandleMode)->m_hWnd));
    ASSERT_EQ(Top(), 60);
    ASSERT_NE(std::find(log.begin(), log.end(), "59 deactivate"), log.end()) << "the free rotation stopped";
    EXPECT_TRUE(dialog->IsWindowVisible()) << "the switch keeps the dialog up";
    // The same call that the free rotation makes when it stops. Outside a switch it does hide the
    // dialog, so the dialog staying up above was due to the switch itself.
    dialog->ShowDialog(false);
    EXPECT_FALSE(dialog->IsWindowVisible());
    dialog->ShowDialog(true);
    EXPECT_TRUE(dialog->IsWindowVisible());
}

TEST_F(RotateDialog, RotationsStartFromTheRecordedPlacementsAndCarryWhatFollowsTheParts)
{
    CorvanCore::Part* part = AddPart(true);
    CorvanCore::Part* late = AddPart(false);
    // The point and the coordinate system both start at (100, 0, 0) and are tied to `part`, one by
    // pickedItem and the other by attachedPart. After a quarter turn about the origin both must be
    // at (0, 100, 0).
    auto* feature = Measure::MakeFeature(Measure::FeatureKind::Point, {100, 0, 0});
    feature->pickedItem = part;
    Db().MoveItemToDataSet(Db().GetActiveDataSet(), feature, false);
    auto* system = new Corvan::CoordinateSystem;
    system->frame.SetTranslation(Vec(100, 0, 0));
    system->attachedPart = part;
    Db().MoveItemToDataSet(Db().GetMainDataSet(), system, false);

    CDlgInteractiveRotate* dialog = CDlgInteractiveRotate::Open();
    ASSERT_NE(dialog, nullptr);
    dialog->RecordStartTransforms();
    // Only `part` is selected at this moment, so it is the only one with a start placement.
    EXPECT_EQ(dialog->GetStartTransforms().size(), 1u);
    late->SetSelected(true); // selected after the drag began: no start placement
    const MMTransformMatrix lateBefore = late->GetTransformation();
    CDlgInteractiveRotate::Rotation rotation;
    rotation.angles[2] = 90;
    rotation.parts = {part, late};
    dialog->ApplyRotation(rotation);
    const MMTransformMatrix first = part->GetTransformation();
    // Each call starts from the recorded placement, not the current one. Adding up would make this
    // 180 degrees and put the point at (-100, 0, 0).
    dialog->ApplyRotation(rotation);
    EXPECT_TRUE(part->GetTransformation().IsNearlyEqual(first)) << "the same angles leave the part where it was";
    EXPECT_TRUE(late->GetTransformation().IsNearlyEqual(lateBefore)) << "a part without a start is left alone";
    Vec moved;
    first.Transform(moved, Vec(100, 0, 0), false);
    EXPECT_NEAR(moved.y, 100, 1e-9);
    // ASSERT, because the lines below index into the values.
    ASSERT_EQ(Measure::FeatureValues(*feature).size(), 3u);
    EXPECT_NEAR(Measure::FeatureValues(*feature)[0], 0, 1e-9);
    EXPECT_NEAR(Measure::FeatureValues(*feature)[1], 100, 1e-9) << "once, not twice";
    Vec origin;
    system->frame.Transform(origin, Vec(0, 0, 0), false);
    EXPECT_NEAR(origin.x, 0, 1e-9);
    EXPECT_NEAR(origin.y, 100, 1e-9);
    ASSERT_FALSE(operations.GetUndoList().empty());
    // The step carries the dialog's own kind, which sets it apart from other operations in the
    // list.
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), CDlgInteractiveRotate::kUndoKind);
}

TEST_F(RotateDialog, ANewRotationCarriesAMeasurementMadeSinceTheLast)
{
    CorvanCore::Part* part = AddPart(true);
    CDlgInteractiveRotate* dialog = CDlgInteractiveRotate::Open();
    ASSERT_NE(dialog, nullptr);
    CDlgInteractiveRotate::Rotation rotation;
    rotation.angles[2] = 90;
    rotation.parts = {part};
    dialog->RecordStartTransforms();
    dialog->ApplyRotation(rotation);

    // Placed where the first turn has taken the part's corner from (100, 0, 0), and made after the
    // first recording, so only a second recording can include it.
    auto* feature = Measure::MakeFeature(Measure::FeatureKind::Point, {0, 100, 0});
    feature->pickedItem = part;
    Db().MoveItemToDataSet(Db().GetActiveDataSet(), feature, false);
    // Makes the current placement the new start: the part now stands at 90 degrees and the next 90
    // take it to 180, while the new point moves from (0, 100, 0) to (-100, 0, 0).
    dialog->RecordStartTransforms();
    dialog->ApplyRotation(rotation);
    ASSERT_EQ(Measure::FeatureValues(*feature).size(), 3u);
    EXPECT_NEAR(Measure::FeatureValues(*feature)[0], -100, 1e-9);
    EXPECT_NEAR(Measure::FeatureValues(*feature)[1], 0, 1e-9);
}

TEST_F(RotateDialog, AFinishedTurnAboutTheHandleAxisIsOneUndoStepAndTellsTheDocument)
{
    CorvanCore::Part* part = AddPart(true);
    // Counted before the dialog opens, so an item added at any point of the turn would show up at
    // the end.
    const size_t items = Db().GetMainDataSet()->GetItems().size();
    CDlgInteractiveRotate* dialog = CDlgInteractiveRotate::Open();
    ASSERT_NE(dialog, nullptr);
    dialog->GetFields().aroundLine = true;
    dialog->UpdateData(false);
    dialog->SwitchMouseMode();
    ASSERT_EQ(Top(), 60);
    dialog->RecordStartTransforms();
    const MMTransformMatrix start = part->GetTransformation();

    // No axis picked yet: nothing turns.
    dialog->RotateAboutHandleAxis(false, 90);
    EXPECT_TRUE(part->GetTransformation().IsNearlyEqual(start));
    EXPECT_TRUE(heard.Take().empty());
    EXPECT_TRUE(operations.GetUndoList().empty());

    // About the line x = 50, y = 0 along Z.
    axis->point = Vec(50, 0, 0);
    axis->direction = Vec(0, 0, 1);
    // The first argument makes the turn quiet: the document hears nothing until the finishing call
    // with false.
    dialog->RotateAboutHandleAxis(true, 90);
    EXPECT_TRUE(heard.Take().empty()) << "quiet";
    dialog->RotateAboutHandleAxis(false, 90);
    EXPECT_EQ(heard.Take(), std::vector<std::string>{"doc:9:0"});
    Vec corner;
    part->GetTransformation().Transform(corner, Vec(0, 0, 0), false);
    // The corner lies 50 to the left of the axis, and a quarter turn takes (-50, 0) to (0, -50),
    // which is (50, -50). Had the two calls added up to 180 degrees, it would be at (100, 0).
    EXPECT_NEAR(corner.x, 50, 1e-9);
    EXPECT_NEAR(corner.y, -50, 1e-9);
    EXPECT_EQ(Db().GetMainDataSet()->GetItems().size(), items) << "no coordinate-system manager without systems";
    ASSERT_EQ(operations.GetUndoList().size(), 1u) << "the turns of one rotation are one step";
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), CDlgInteractiveRotate::kUndoKind);
    // One undo takes the part back to the recorded start, so the quiet turn left no step of its
    // own.
    ASSERT_TRUE(operations.Undo());
    EXPECT_TRUE(part->GetTransformation().IsNearlyEqual(start));
}

} // namespace

namespace {

TEST_F(RotateDialog, AStepOfNoDegreesTurnsNothingAndRecordsNoStep)
{
    CorvanCore::Part* part = AddPart(true);
    CDlgInteractiveRotate* dialog = CDlgInteractiveRotate::Open();
    ASSERT_NE(dialog, nullptr);
    // Set before the helper runs, because the helper writes the fields to the controls.
    dialog->GetFields().snapStep = 0;
    ASSERT_NO_FATAL_FAILURE(StartSnappedTurnsAroundLine(*dialog));
    const MMTransformMatrix start = part->GetTransformation();
    // The axis is valid and the part has a start placement, so the zero step is the only reason
    // for nothing to turn. An unchanged part must not leave an empty undo step either.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgInteractiveRotate::kStepUp, BN_CLICKED), 0);
    EXPECT_TRUE(part->GetTransformation().IsNearlyEqual(start));
    EXPECT_TRUE(operations.GetUndoList().empty());
}

} // namespace

namespace {

TEST_F(RotateDialog, AStepBeyondADoubleTurnsNothing)
{
    CorvanCore::Part* part = AddPart(true);
    CDlgInteractiveRotate* dialog = CDlgInteractiveRotate::Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartSnappedTurnsAroundLine(*dialog));
    const MMTransformMatrix start = part->GetTransformation();
    // Typed after the helper, whose UpdateData(false) would overwrite it. 1e999 is beyond the
    // largest double, about 1.8e308, so it has no finite value to turn by.
    dialog->SetDlgItemText(int(CDlgInteractiveRotate::kStep), L"1e999");
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgInteractiveRotate::kStepUp, BN_CLICKED), 0);
    EXPECT_TRUE(part->GetTransformation().IsNearlyEqual(start));
    // An infinite step added to the angle would stay there and spoil every later turn, so the
    // field itself is checked and not just the part.
    EXPECT_TRUE(std::isfinite(dialog->GetFields().lineAngle));
    EXPECT_TRUE(operations.GetUndoList().empty());
}

} // namespace
