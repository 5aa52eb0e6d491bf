// The translate dialog from its template over the real free-translation mode: what the
// move shows, the step kept per unit, typed moves with and without imported slices, and
// what handle mode changes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../mouse/tests/MouseTestSupport.h"
#include "ToolDialogsTestSupport.h"
#include "common/MUserUnit.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Prompter.h"
#include "ui/mouse/handles/InteractiveModes.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/transform/InteractiveTranslateDialog.h"

namespace {

using Vec = MMPoint3d<double>;

class TranslateDialog : public ::testing::Test {
protected:
    TranslateDialog()
    {
        // The factories have to be registered before GetOrCreateMode asks for the modes by index
        // further down.
        RegisterMouseMode(11, [this](CWnd* owner) -> std::unique_ptr<MMOUSE> {
            return std::make_unique<mousetest::Tool>(owner, 11, log);
        });
        RegisterMouseMode(58, [](CWnd* owner) -> std::unique_ptr<MMOUSE> {
            return std::make_unique<MMouseInteractiveTranslate>(owner);
        });
        mouse = std::make_unique<MMouseManager>();
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
        for (int index : {11, 58})
            mouse->GetOrCreateMode(&main, index);
        // Mode 11 is made active last, so a test can tell that opening put 58 on top and that
        // cancelling brought 11 back.
        mouse->ActivateMode(11);
        hvn::win::Prompter::ClearLog();
    }
    ~TranslateDialog() override
    {
        // The dialog deletes itself with its window.
        if (CDlgInteractiveTranslate* dialog = CDlgInteractiveTranslate::GetInstance())
            dialog->DestroyWindow();
        // The predicate set by the slices test captures a part pointer, so it is emptied here
        // before the database with that part goes away.
        CorvanCore::GetKindScopeServices().isImportedSlice = {};
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        app.m_pMainWnd = nullptr;
        // The modes were created on the main window, so the manager goes first and the window
        // after it. The factories are cleared last, once no manager can ask for them.
        mouse.reset();
        main.DestroyWindow();
        for (int index : {11, 58})
            RegisterMouseMode(index, {});
        hvn::win::Prompter::ClearLog();
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    // A selected part of one triangle from the origin to (10, 10) mm.
    CorvanCore::Part* AddPart() { return tooldialogstest::AddTrianglePart(Db(), true, 100000); }
    // The translation is the fourth column of the transformation matrix, in internal units.
    static Vec Offset(const CorvanCore::Part& part)
    {
        const MMTransformMatrix& m = part.GetTransformation();
        return {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
    }
    CString Text(CDlgInteractiveTranslate& d, UINT id)
    {
        CString text;
        d.GetDlgItemText(int(id), text);
        return text;
    }
    bool Enabled(CDlgInteractiveTranslate& d, UINT id) { return d.GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
    int Top() const { return mouse->GetActiveModeIndex(); }

    CWinApp app{L"TranslateDialog"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    mousetest::Log log;
    CWnd main;
    std::unique_ptr<MMouseManager> mouse;
};

// The offset is the current point minus the reference, so a reference moved by -2.5 must show
// +2.500. Differences up to and including 0.0001 have to become a true positive zero, as a plain
// rounding of -0.00005 would otherwise print a minus sign.
TEST_F(TranslateDialog, TheMoveFromTheModeShowsWithoutNegativeZero)
{
    AddPart();
    CDlgInteractiveTranslate* dialog = CDlgInteractiveTranslate::Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->m_hWnd, nullptr) << "the template is there";
    EXPECT_EQ(Top(), 58);
    // Puts the reference at the selection's centre: the triangle spans 0 to 10 mm in X, which
    // gives 5.
    dialog->ResetTranslatePositions();
    auto& fields = dialog->GetFields();
    const Vec reference = fields.start;
    EXPECT_NEAR(reference.x, 5.0, 1e-9) << "the centre of the selection, in millimetres";
    struct Case {
        double shift; // how far the reference lies beyond the current point
        const wchar_t* shown;
        bool zero;
    } cases[] = {{0.00005, L"0.000", true}, {0.0001, L"0.000", true}, {0.0002, nullptr, false}, {-2.5, L"2.500", false}};
    for (const Case& c : cases) {
        fields.start = reference;
        // Only the reference moves; the current point stays, so the shift appears in the offset
        // with its sign reversed.
        fields.start.x += c.shift;
        dialog->UpdateData(false);
        dialog->UpdateTranslateOffset();
        // The signbit test is needed because -0.0 == 0 is true and a comparison alone would accept
        // a negative zero.
        EXPECT_EQ(fields.offset.x == 0 && !std::signbit(fields.offset.x), c.zero) << c.shift;
        if (c.shown)
            EXPECT_EQ(Text(*dialog, CDlgInteractiveTranslate::kMoveX), CString(c.shown)) << c.shift;
    }
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    dialog->ResetTranslatePositions();
    EXPECT_NEAR(fields.start.x, 5.0 / 25.4, 1e-9) << "in inches";
}

// One preference key holds a separate step for the millimetre and the inch setting, and which one
// is read or written depends on the unit active at that moment. The test therefore saves under
// inches, looks and saves under millimetres, then switches back to see that neither overwrote the
// other.
TEST_F(TranslateDialog, TheStepIsKeptForEachUnitAndGivenInInternalUnits)
{
    MUserUnit& unit = MUserUnit::GetInstance();
    unit.SetUnit(MUserUnit::UNIT_INCH);
    CDlgInteractiveTranslate* dialog = CDlgInteractiveTranslate::Open();
    ASSERT_NE(dialog, nullptr);
    auto& fields = dialog->GetFields();
    EXPECT_NEAR(fields.snapDistance, 0.0394, 1e-12) << "the inch default";
    fields.snapDistance = 0.5;
    fields.snapping = true;
    dialog->UpdateData(false);
    // 0.5 inch is 12.7 mm, and 12.7 times 10000 gives 127000.
    EXPECT_EQ(dialog->GetInteractiveTranslateSnapStep(), 127000);
    // Cancel is what stores the step and the snapping flag. It hides the window but leaves the
    // dialog object alive, which is why the same pointer and fields are used again below.
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Top(), 11) << "the selection mode is back";
    EXPECT_FALSE(dialog->IsWindowVisible());

    unit.SetUnit(MUserUnit::UNIT_MM);
    const wchar_t* chapter = CDlgInteractiveTranslate::kChapter;
    // The fallback of 0 differs from the expected value, so a step that is missing cannot pass for
    // the right one.
    EXPECT_EQ(CorvanCore::GetPreference<double>(chapter, L"translate_step_size", 0), 1.0) << "the millimetre step stays";
    EXPECT_TRUE(CorvanCore::GetPreference<bool>(chapter, L"enable_translate_snaping", false));
    // Takes the controls into the fields first, so that the write-back two lines later changes
    // just the step.
    dialog->UpdateData(true);
    fields.snapDistance = 2.0;
    dialog->UpdateData(false);
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(CorvanCore::GetPreference<double>(chapter, L"translate_step_size", 0), 2.0);
    unit.SetUnit(MUserUnit::UNIT_INCH);
    EXPECT_EQ(CorvanCore::GetPreference<double>(chapter, L"translate_step_size", 0), 0.5) << "the inch step stays";

    // A step of 0 means no snapping, whatever distance the field still holds.
    fields.snapping = false;
    EXPECT_EQ(dialog->GetInteractiveTranslateSnapStep(), 0);
}

// Imported slices in the selection allow moves in X and Y but not in Z, and they rule out handle
// mode. A refused move is refused as a whole: typing (1, 0, 2) leaves the part at zero in X as
// well. Without slices the same kind of move goes through, so -2 mm in Z becomes -20000.
TEST_F(TranslateDialog, TypedMovesAndImportedSlices)
{
    struct Case {
        bool slices;
        Vec typed;
        Vec moved; // internal units
        bool refused;
    } cases[] = {
        {false, {0, 0, 0}, {0, 0, 0}, false},
        {false, {1, 0, -2}, {10000, 0, -20000}, false},
        {true, {1, 0, 2}, {0, 0, 0}, true},
        {true, {1, 0.5, 0}, {10000, 5000, 0}, false},
    };
    for (const Case& c : cases) {
        CorvanCore::Part* part = AddPart();
        CorvanCore::Part* slices = AddPart();
        // The second part is in the scene in each case and counts only when selected, so the
        // selection decides and not the mere presence of slices.
        slices->SetSelected(c.slices);
        // The pointer is captured by value and the predicate is replaced on each pass, so it
        // matches the part made in this pass.
        CorvanCore::GetKindScopeServices().isImportedSlice = [slices](CorvanCore::IDataItem* item) {
            return item == slices;
        };
        CDlgInteractiveTranslate* dialog = CDlgInteractiveTranslate::Open();
        ASSERT_NE(dialog, nullptr);
        // Handle mode is asked for in each case; the control update is the step that withdraws it
        // when slices are selected.
        dialog->SetHandleMode(true);
        dialog->UpdateData(false);
        dialog->UpdateInteractiveTranslateControls();
        EXPECT_EQ(dialog->GetHandleMode(), !c.slices) << "slices leave handle mode";
        EXPECT_EQ(Enabled(*dialog, CDlgInteractiveTranslate::kHandleMode), !c.slices);
        EXPECT_EQ(Top(), 58);
        // Handle mode disables Apply and locks the fields, so it is turned off before a move is
        // entered.
        dialog->SetHandleMode(false);
        dialog->GetFields().offset = c.typed;
        dialog->UpdateData(false);
        // Drops earlier prompts, so that the count below covers Apply alone.
        hvn::win::Prompter::ClearLog();
        dialog->SendMessage(WM_COMMAND, CDlgInteractiveTranslate::kApply, 0);
        const Vec moved = Offset(*part);
        EXPECT_EQ(moved.x, c.moved.x);
        EXPECT_EQ(moved.y, c.moved.y);
        EXPECT_EQ(moved.z, c.moved.z);
        const auto prompts = hvn::win::Prompter::Log();
        // An assertion rather than an expectation, because prompts[0] is read next and must exist.
        ASSERT_EQ(prompts.size(), c.refused ? 1u : 0u);
        if (c.refused)
            EXPECT_NE(prompts[0].text.find(L"(X and Y)"), std::wstring::npos);
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
        // The parts stay in the database after the pass. Deselecting them keeps them out of the
        // next pass's move and its slice check.
        part->SetSelected(false);
        slices->SetSelected(false);
    }
}

// In handle mode the typed move is locked in two ways: Apply is disabled, while the edit fields
// become read-only and so still show their values.
TEST_F(TranslateDialog, HandleModeMarksTheAxesAndLocksTheTypedMove)
{
    AddPart();
    CDlgInteractiveTranslate* dialog = CDlgInteractiveTranslate::Open();
    ASSERT_NE(dialog, nullptr);
    const CString plain = Text(*dialog, 5915);
    // True comes twice to show that a second refresh does not append a second apostrophe, and
    // false shows that the label returns to its first text.
    for (bool handle : {true, true, false}) {
        dialog->SetHandleMode(handle);
        dialog->UpdateData(false);
        dialog->RefreshControls();
        EXPECT_EQ(Text(*dialog, 5915), handle ? plain + L"'" : plain) << "one apostrophe, removed again";
        EXPECT_EQ(Enabled(*dialog, CDlgInteractiveTranslate::kApply), !handle);
        const bool readOnly = (dialog->GetDlgItem(CDlgInteractiveTranslate::kMoveY)->GetStyle() & ES_READONLY) != 0;
        EXPECT_EQ(readOnly, handle);
        EXPECT_FALSE(dialog->GetDlgItem(CDlgInteractiveTranslate::kApplyHidden)->IsWindowVisible());
    }
    EXPECT_FALSE(dialog->GetDlgItem(IDOK)->IsWindowVisible());
}

} // namespace

namespace {

// The typed vector is taken along the axes of the active system and turned into a world move
// before it reaches the part.
TEST_F(TranslateDialog, ATypedMoveReadsInTheActiveCoordinateSystem)
{
    CorvanCore::Part* part = AddPart();
    Corvan::CoordinateSystemManager* systems = Corvan::CoordinateSystemManager::GetOrCreate(&Db());
    ASSERT_NE(systems, nullptr);
    Corvan::CoordinateSystem turned;
    // Its X axis along the world's Y.
    ASSERT_TRUE(turned.frame.SetRotationAroundAxis(Vec(0, 0, 0), Vec(0, 0, 1), std::acos(0.0)));
    systems->SetActiveSystem(&turned);
    CDlgInteractiveTranslate* dialog = CDlgInteractiveTranslate::Open();
    ASSERT_NE(dialog, nullptr);
    dialog->GetFields().offset = Vec(1, 0, 0);
    dialog->UpdateData(false);
    dialog->SendMessage(WM_COMMAND, CDlgInteractiveTranslate::kApply, 0);
    const Vec moved = Offset(*part);
    EXPECT_NEAR(moved.x, 0, 1);
    // The sign is left open, since it depends on the direction in which the rotation turns. The
    // tolerance of 1 is one internal unit and absorbs the rounding of the rotated vector.
    EXPECT_NEAR(std::fabs(moved.y), 10000, 1) << "the world move of the system's X axis";
    // The system is a local object, so it is deactivated before it goes out of scope.
    systems->SetActiveSystem(nullptr);
}

} // namespace

namespace {

// Apply must not record a step when nothing moves. The text 1e999 is beyond the range of a double
// and has to leave both the part and the history alone, while 1 moves the part by 10000 units and
// adds a step.
TEST_F(TranslateDialog, AMoveOfNoInternalUnitsIsNoUndoStep)
{
    struct Case {
        const wchar_t* typed; // X in millimetres
        bool moves;
    } cases[] = {{L"1e999", false}, {L"1", true}};
    for (const Case& c : cases) {
        operations.ClearUndoHistory();
        CorvanCore::Part* part = AddPart();
        CDlgInteractiveTranslate* dialog = CDlgInteractiveTranslate::Open();
        ASSERT_NE(dialog, nullptr);
        // Counts what a user would undo at once: an entry grouped with the one before it belongs
        // to the same step. Three entries of which two are grouped with their predecessor count as
        // one.
        const auto steps = [this] {
            size_t n = 0;
            for (const auto& entry : operations.GetUndoList())
                n += entry->IsGroupedWithPrevious() ? 0 : 1;
            return n;
        };
        // Taken after the part was added and the dialog opened, so whatever those recorded is not
        // credited to Apply.
        const size_t before = steps();
        // The text goes into the control itself, so that Apply has to parse it; setting the offset
        // field would pass over the conversion under test.
        dialog->SetDlgItemText(int(CDlgInteractiveTranslate::kMoveX), c.typed);
        dialog->SendMessage(WM_COMMAND, CDlgInteractiveTranslate::kApply, 0);
        EXPECT_EQ(steps() > before, c.moves) << hvn::win::WideToUtf8(c.typed);
        EXPECT_EQ(Offset(*part).x, c.moves ? 10000 : 0);
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
        part->SetSelected(false);
    }
}

} // namespace

namespace {

// Apply may record several entries, but they must form one group, so that a single Undo empties
// the list and a single Redo moves the part again.
TEST_F(TranslateDialog, ATypedMoveIsOneUndoStep)
{
    CorvanCore::Part* part = AddPart();
    // Cleared after adding the part, so the counts below start from zero.
    operations.ClearUndoHistory();
    // Takes the list as an argument because the same count is needed for the undo and the redo
    // list.
    const auto steps = [](const auto& list) {
        size_t n = 0;
        for (const auto& entry : list)
            n += entry->IsGroupedWithPrevious() ? 0 : 1;
        return n;
    };
    CDlgInteractiveTranslate* dialog = CDlgInteractiveTranslate::Open();
    ASSERT_NE(dialog, nullptr);
    dialog->GetFields().offset = Vec(1, 0, 0);
    dialog->UpdateData(false);
    dialog->SendMessage(WM_COMMAND, CDlgInteractiveTranslate::kApply, 0);
    ASSERT_EQ(Offset(*part).x, 10000);
    EXPECT_EQ(steps(operations.GetUndoList()), 1u);

    operations.Undo();
    EXPECT_EQ(Offset(*part).x, 0) << "one undo takes the move back";
    EXPECT_EQ(steps(operations.GetUndoList()), 0u);
    EXPECT_EQ(steps(operations.GetRedoList()), 1u);
    operations.Redo();
    EXPECT_EQ(Offset(*part).x, 10000);
    EXPECT_TRUE(operations.GetRedoList().empty());
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
}

} // namespace
