// The boolean tool: the four combinations of placed parts (closed results of the right
// volume, refusals that change nothing), the step with its undo, and the dialog's rules
// (operations offered by the part count, result names kept unique, the clearance in the
// user unit, the two parts coloured while it is open).
#include <gtest/gtest.h>

#include "CreationTestSupport.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "document/DocumentHooks.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "tools/creation/BooleanDialog.h"
#include "tools/creation/BooleanOperation.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using CorvanCore::Part;
using Dlg = CDlgBoolean;

constexpr int32_t kSide = 100000; // 10 mm
// The first factor is made a double so that the whole product is computed in floating point;
// 100000 * 100000 would already overflow 32 bits. The value is 1e15 cubic units.
constexpr double kCube = double(kSide) * kSide * kSide;
// The second cube's placement: overlapping the first by 5 x 7 x 8 mm, no face shared.
constexpr int32_t kShift[3] = {50000, 30000, 20000};
// The shared box measures 50000 x 70000 x 80000 units, which gives 2.8e14 cubic units, or 28
// percent of one cube.
constexpr double kOverlap = double(kSide - kShift[0]) * (kSide - kShift[1]) * (kSide - kShift[2]);

using creationtest::Cube;
using creationtest::OpenEdges;
using creationtest::Volume;

// Works on real dialogs and a real database: parts are placed in the active data set, and a
// scripted step is queued before each modal dialog or message box, because those block until they
// are answered. The control helpers send the same messages a user's click or choice would cause.
class BooleanToolTest : public creationtest::DialogTest {
protected:
    // Without a shift the cube spans 0 to kSide on each axis. The shift goes into the part's
    // transformation and not into its mesh, so tests can tell placement from geometry. The part is
    // handed to the data set and no test deletes it.
    Part* Add(const wchar_t* name, const int32_t* shift = nullptr, bool selected = true)
    {
        auto* part = new Part(Cube(kSide));
        db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
        part->SetName(name);
        if (shift) {
            MMTransformMatrix m;
            m.SetTranslation(MMPoint3d<double>(shift[0], shift[1], shift[2]));
            part->SetTransformation(m);
        }
        part->SetSelected(selected);
        return part;
    }
    std::vector<Part*> Parts() const { return creationtest::PartsOf(db.GetActiveDataSet()); }
    // The next dialog: `act` sees it open, then OK (or the button given).
    static void Script(const std::function<void(HWND)>& act, int button = IDOK)
    {
        // The step runs later, inside DoModal, when Script has long returned; the lambda therefore
        // holds its own copy of act. A button of 0 sends nothing, and act must then close the
        // dialog itself.
        hvn::win::Prompter::ScriptSteps({{0,
                                          [act, button](HWND d) {
                                              act(d);
                                              if (button)
                                                  ::SendMessageW(d, WM_COMMAND, WPARAM(button), 0);
                                          },
                                          {}}});
    }
    // BM_SETCHECK changes the mark without telling the parent, so the click notification is sent
    // by hand. The mark comes first, because a handler that reads the control must find the new
    // state. The state is set and not toggled, so repeating a click with the same value keeps it.
    static void Click(HWND d, UINT id, bool on = true)
    {
        ::SendMessageW(::GetDlgItem(d, int(id)), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(d, int(id))));
    }
    static bool Checked(HWND d, UINT id) { return ::IsDlgButtonChecked(d, int(id)) == BST_CHECKED; }
    static bool Enabled(HWND d, UINT id) { return ::IsWindowEnabled(::GetDlgItem(d, int(id))) != FALSE; }
    static std::wstring Text(HWND d, UINT id)
    {
        wchar_t text[128] = {};
        ::GetWindowTextW(::GetDlgItem(d, int(id)), text, 128);
        return text;
    }
    // An edit control reports a text set this way with its own change notification, so unlike
    // Click and Choose nothing more has to be sent. It also works on a disabled control.
    static void Type(HWND d, UINT id, const wchar_t* text) { ::SetWindowTextW(::GetDlgItem(d, int(id)), text); }
    // CB_SETCURSEL does not notify the parent, so the selection change is sent separately, after
    // the new index is in place.
    static void Choose(HWND d, UINT combo, int index)
    {
        HWND c = ::GetDlgItem(d, int(combo));
        ::SendMessageW(c, CB_SETCURSEL, WPARAM(index), 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), LPARAM(c));
    }
    static std::vector<std::wstring> Items(HWND d, UINT combo)
    {
        HWND c = ::GetDlgItem(d, int(combo));
        std::vector<std::wstring> items;
        for (LRESULT i = 0; i < ::SendMessageW(c, CB_GETCOUNT, 0, 0); ++i) {
            wchar_t text[128] = {};
            ::SendMessageW(c, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
            items.push_back(text);
        }
        return items;
    }
    // The dialog run as the command runs it, with its block kept for the test.
    std::unique_ptr<OperationBooleanParameters> RunDialog(const std::function<void(HWND)>& act, int button = IDOK)
    {
        // Queued before DoModal, which returns only when the scripted step has closed the dialog.
        Script(act, button);
        CDlgBoolean dialog(&main);
        // A null block tells the caller that the dialog ended with something other than OK.
        if (dialog.DoModal() != IDOK)
            return nullptr;
        return dialog.TakeResult();
    }

};

TEST_F(BooleanToolTest, EachOperationOfTwoPlacedCubesGivesAClosedBodyOfItsVolume)
{
    Part* a = Add(L"a");
    Part* b = Add(L"b", kShift);
    // In cubic units the union is 2e15 - 2.8e14 = 1.72e15, the intersection 2.8e14 and either
    // difference 7.2e14. As the two differences have equal volumes, only the position check after
    // the loop tells them apart.
    const struct {
        int32_t operation;
        double volume;
    } cases[] = {
        {BooleanTool::kUnion, 2 * kCube - kOverlap},
        {BooleanTool::kIntersection, kOverlap},
        {BooleanTool::kFirstMinusSecond, kCube - kOverlap},
        {BooleanTool::kSecondMinusFirst, kCube - kOverlap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        uint32_t problem = 0;
        int code = -1;
        std::unique_ptr<MStlBase> result = BooleanTool::Combine(c.operation, {a, b}, 0, problem, code);
        ASSERT_NE(result, nullptr) << problem << " " << code;
        EXPECT_EQ(OpenEdges(*result), 0);
        // The tolerance is 1e9 cubic units, or 0.001 cubic millimetres at 10000 units per
        // millimetre, which leaves room for rounding but not for a missing piece.
        EXPECT_NEAR(Volume(*result), c.volume, 1e-6 * kCube);
    }
    // The second difference lies in the second cube's place.
    uint32_t problem = 0;
    int code = 0;
    // The second cube reaches from 50000 to 150000 along x. Taking the first away leaves its far
    // face at 150000, whereas the opposite difference would end at 100000.
    std::unique_ptr<MStlBase> rest = BooleanTool::Combine(BooleanTool::kSecondMinusFirst, {a, b}, 0, problem, code);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->GetBoundingBoxMaxX(), kShift[0] + kSide);
    // Counts of open edges cannot be negative, so a sum of zero means that both operands are still
    // closed.
    EXPECT_EQ(OpenEdges(*a->GetStl()) + OpenEdges(*b->GetStl()), 0) << "the operands stay as they were";
    EXPECT_NEAR(Volume(*b->GetStl()), kCube, 1.0);
}

TEST_F(BooleanToolTest, CombinationsThatCannotBeMadeSayWhy)
{
    Part* a = Add(L"a");
    Part* b = Add(L"b", kShift);
    // Moved by 50 mm, this cube starts 40 mm beyond the end of the first one, so the two share
    // nothing.
    const int32_t far[3] = {500000, 0, 0};
    Part* apart = Add(L"apart", far);
    // A difference takes exactly two parts, so three and one are both refused, and a union of no
    // parts is refused too. An operation number outside the known four is reported as a wrong part
    // count as well. A clearance of 0.2 is refused even though the pair would otherwise combine.
    // The last case has valid input and fails only because its result is empty.
    const struct {
        int32_t operation;
        std::vector<Part*> parts;
        double clearance;
        uint32_t problem;
    } cases[] = {
        {BooleanTool::kFirstMinusSecond, {a, b, apart}, 0, BooleanTool::kWrongPartCount},
        {BooleanTool::kSecondMinusFirst, {a}, 0, BooleanTool::kWrongPartCount},
        {BooleanTool::kUnion, {}, 0, BooleanTool::kWrongPartCount},
        {7, {a, b}, 0, BooleanTool::kWrongPartCount},
        {BooleanTool::kFirstMinusSecond, {a, b}, 0.2, BooleanTool::kNoClearance},
        {BooleanTool::kIntersection, {a, apart}, 0, BooleanTool::kEmptyResult},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        uint32_t problem = 0;
        int code = 0;
        EXPECT_EQ(BooleanTool::Combine(c.operation, c.parts, c.clearance, problem, code), nullptr);
        EXPECT_EQ(problem, c.problem);
    }
}

TEST_F(BooleanToolTest, ASubtractionUnloadingTheOriginalsLeavesOnePartAsOneStepThatUndoes)
{
    Part* a = Add(L"a");
    Part* b = Add(L"b", kShift);
    auto operation = std::make_unique<OperationBoolean>();
    operation->GetParameters().parts = {a, b};
    operation->GetParameters().unloadOriginals = true;
    // The null target asks for a new part, which takes the given result name.
    operation->GetParameters().entries = {{BooleanTool::kFirstMinusSecond, L"", L"rest", nullptr}};
    // ExecuteOperation takes a pointer of the base type by reference, so the derived pointer has
    // to be moved into one first.
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    ASSERT_TRUE(ExecuteOperation(owned));
    // Asserted and not just expected, because back() on an empty list is undefined.
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 50);
    std::wstring caption;
    operations.GetUndoList().back()->GetOperation()->GetName(caption);
    EXPECT_EQ(caption, L"Boolean");
    std::vector<Part*> parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->GetName(), L"rest");
    EXPECT_NEAR(Volume(*parts[0]->GetStl()), kCube - kOverlap, 1e-6 * kCube);

    EXPECT_TRUE(operations.Undo());
    parts = Parts();
    // Undo brings back both originals in their former order, which the two name checks below rely
    // on.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->GetName(), L"a");
    EXPECT_EQ(parts[1]->GetName(), L"b");
    EXPECT_TRUE(operations.Redo());
    EXPECT_EQ(Parts().size(), 1u);
}

TEST_F(BooleanToolTest, APartAsTargetTakesTheResultInItsPlaceOrGivesAFreshNameToANewPart)
{
    Part* a = Add(L"a");
    Part* b = Add(L"b", kShift);
    // Runs the same union twice with b as its target; only the unload flag differs. While the
    // originals stay, b must not be overwritten, so the result needs the free name b_1. When they
    // are unloaded, b itself may carry the result and keep its name.
    const auto run = [&](bool unload) {
        auto operation = std::make_unique<OperationBoolean>();
        operation->GetParameters().parts = {a, b};
        operation->GetParameters().unloadOriginals = unload;
        operation->GetParameters().entries = {{BooleanTool::kUnion, L"", unload ? L"b" : L"b_1", b}};
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        return ExecuteOperation(owned);
    };
    ASSERT_TRUE(run(false));
    std::vector<Part*> parts = Parts();
    ASSERT_EQ(parts.size(), 3u) << "the originals stay beside the result";
    EXPECT_EQ(parts[2]->GetName(), L"b_1");
    EXPECT_NEAR(Volume(*parts[2]->GetStl()), 2 * kCube - kOverlap, 1e-6 * kCube);
    // Takes the third part away again, so the second run starts from a and b alone.
    EXPECT_TRUE(operations.Undo());

    ASSERT_TRUE(run(true));
    parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    // Compares addresses: the target is the same Part object with a new mesh, not a replacement
    // that happens to share its name. Its mesh is stored relative to its placement, so the union's
    // corner at 0 in the scene lies at 0 - 50000 = -50000 in b's own coordinates.
    EXPECT_EQ(parts[0], b);
    EXPECT_EQ(b->GetName(), L"b");
    // Its placement kept: the union seen through it spans from the first cube's corner.
    EXPECT_EQ(b->GetStl()->GetBoundingBoxMinX(), -kShift[0]);
    EXPECT_NEAR(Volume(*b->GetStl()), 2 * kCube - kOverlap, 1e-6 * kCube);
    EXPECT_TRUE(operations.Undo());
    EXPECT_EQ(Parts().size(), 2u);
    // The pointer is still good after the undo, and the object has its single cube back.
    EXPECT_NEAR(Volume(*b->GetStl()), kCube, 1.0);
}

TEST_F(BooleanToolTest, AFailedCombinationShowsWhyAndRecordsNothing)
{
    Part* a = Add(L"a");
    const int32_t far[3] = {500000, 0, 0};
    Part* apart = Add(L"apart", far);
    auto operation = std::make_unique<OperationBoolean>();
    operation->GetParameters().parts = {a, apart};
    operation->GetParameters().entries = {{BooleanTool::kIntersection, L"", L"x", nullptr}};
    // The failure opens a message box inside ExecuteOperation, so its OK must be queued
    // beforehand.
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    EXPECT_FALSE(ExecuteOperation(owned));
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    // Looks for a fragment of the message only, so the wording around it may change.
    EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(L"leaves nothing"), std::wstring::npos);
    EXPECT_TRUE(operations.GetUndoList().empty());
    EXPECT_EQ(Parts().size(), 2u);
}

// The step's bar moves while the boolean works; Cancel pressed on its first move takes the
// whole step back (the parts as they were, no undo entry, no message, the flag cleared), and
// the same step then runs through.
TEST_F(BooleanToolTest, TheStepShowsProgressAndACancelMidwayChangesNothing)
{
    // Stands in for the progress bar. It listens to the bar's changes and can ask for an abort
    // from within the callback, which is while the operation is still running.
    struct Sink : IProgressSink {
        // The first word is the bar's empty text before any combination; every later one
        // is the boolean moving the bar.
        void OnProgressChanged() override
        {
            // The first call raises heard to 1 and returns; from the second call on the boolean is
            // known to have started, so an abort set there lands midway.
            if (++heard < 2)
                return;
            moved = true;
            if (cancel)
                MProgress::SetAbortFlag(true);
        }
        int heard = 0;
        bool cancel = false;
        bool moved = false;
    };
    Part* a = Add(L"a");
    Part* b = Add(L"b", kShift);
    const size_t entries = operations.GetUndoList().size();
    // The cancelled pass has to come first: it must leave a and b usable, and the second pass
    // proves that by running the same step on them. A completed pass unloads both parts, so it
    // could not be followed by the other.
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "run");
        auto operation = std::make_unique<OperationBoolean>();
        operation->GetParameters().parts = {a, b};
        operation->GetParameters().unloadOriginals = true;
        // Two entries in one step make two new parts but only one undo entry.
        operation->GetParameters().entries = {{BooleanTool::kUnion, L"", L"u", nullptr},
                                              {BooleanTool::kFirstMinusSecond, L"", L"rest", nullptr}};
        Sink sink;
        sink.cancel = cancel;
        MProgressManager::SetSink(&sink);
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        const bool done = ExecuteOperation(owned);
        // The sink is a local of this pass, so it is taken out before it goes out of scope, and
        // before any assertion could leave the test early.
        MProgressManager::SetSink(nullptr);
        EXPECT_TRUE(sink.moved);
        // A flag left set would also abort the second pass.
        EXPECT_FALSE(MProgress::GetAbortFlag());
        EXPECT_TRUE(hvn::win::Prompter::Log().empty());
        const std::vector<Part*> parts = Parts();
        EXPECT_EQ(done, !cancel);
        EXPECT_EQ(operations.GetUndoList().size(), entries + (cancel ? 0 : 1));
        // Both passes end with two parts, so the count alone proves little: after a cancel they
        // must be the very objects a and b, after a full run the new parts u and rest.
        ASSERT_EQ(parts.size(), 2u);
        if (cancel) {
            EXPECT_EQ(parts[0], a);
            EXPECT_EQ(parts[1], b);
            EXPECT_NEAR(Volume(*a->GetStl()), kCube, 1.0);
            EXPECT_NEAR(Volume(*b->GetStl()), kCube, 1.0);
        } else {
            EXPECT_EQ(parts[0]->GetName(), L"u");
            EXPECT_EQ(parts[1]->GetName(), L"rest");
            EXPECT_NEAR(Volume(*parts[1]->GetStl()), kCube - kOverlap, 1e-6 * kCube);
        }
    }
}

TEST_F(BooleanToolTest, ThreePartsOfferOnlyTheFirstTwoOperationsAndAStoredDifferenceFallsBackToTheUnion)
{
    Add(L"a");
    Add(L"b", kShift);
    const int32_t far[3] = {500000, 0, 0};
    Add(L"c", far);
    // Stores a choice that three parts do not allow, before the dialog opens and reads it.
    SetPreferenceValue<int32_t>(Dlg::kChapter, L"cur_operation", 2);
    RunDialog(
        [](HWND d) {
            // Each difference must be both disabled and unticked, as a tick left on a disabled box
            // would still count as chosen.
            for (int k : {2, 3}) {
                EXPECT_FALSE(Enabled(d, Dlg::kOperationChecks[k]));
                EXPECT_FALSE(Checked(d, Dlg::kOperationChecks[k]));
            }
            EXPECT_TRUE(Checked(d, Dlg::kOperationChecks[0]));
            // The clearance belongs to the differences, so with both of them disabled its option
            // is disabled too.
            EXPECT_FALSE(Enabled(d, Dlg::kClearanceOption));
            // The new-part entry stands first and the parts follow in the order they were added;
            // other tests rely on that when they choose a target by index.
            EXPECT_EQ(Items(d, Dlg::kSingleTarget), (std::vector<std::wstring>{L"<New part>", L"a", L"b", L"c"}));
        },
        IDCANCEL);
}

// Single mode shows the ticked operation's own picture; multiple mode shows none.
TEST_F(BooleanToolTest, SingleModeShowsThePictureOfTheTickedOperation)
{
    Add(L"a");
    Add(L"b", kShift);
    RunDialog(
        [](HWND d) {
            HWND picture = ::GetDlgItem(d, int(Dlg::kPicture));
            // A set keeps each bitmap handle once, so four entries mean four different pictures. A
            // null handle would count as an entry too, which is why each one is also checked on
            // its own.
            std::set<HBITMAP> shown;
            for (int k : {0, 1, 2, 3}) {
                Click(d, Dlg::kOperationChecks[k]);
                // STM_GETIMAGE only reports the handle on display; the control's image stays as it
                // is.
                const auto image = HBITMAP(::SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
                EXPECT_NE(image, nullptr) << "operation " << k;
                shown.insert(image);
            }
            EXPECT_EQ(shown.size(), 4u) << "each operation its own picture";
            EXPECT_TRUE(::IsWindowVisible(picture));
            Click(d, Dlg::kMultiple);
            EXPECT_FALSE(::IsWindowVisible(picture));
        },
        IDCANCEL);
}

TEST_F(BooleanToolTest, TheClearanceShowsInTheUserUnitAndOnlyTheDifferencesCarryIt)
{
    Add(L"a");
    Add(L"b", kShift);
    // 0.2 mm divided by 25.4 is 0.007874 inch. Millimetres show three decimals and inches five, so
    // the small inch value keeps its leading digits.
    for (const auto& [unit, shown] : {std::pair{MUserUnit::UNIT_MM, L"0.200"}, {MUserUnit::UNIT_INCH, L"0.00787"}}) {
        MUserUnit::GetInstance().SetUnit(unit);
        // The init-capture makes a plain copy, since C++17 does not let a lambda capture a
        // structured binding by name.
        RunDialog([shown = shown](HWND d) { EXPECT_EQ(Text(d, Dlg::kClearance), shown); }, IDCANCEL);
    }
    // The unit belongs to a shared instance, so it is put back before the typed values below are
    // read as millimetres.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    const struct {
        // Both runs type 0.3 and tick the option. The difference passes 0.3 on, while the union
        // must deliver 0 although the field holds a number.
        int operation;
        double clearance;
    } cases[] = {{2, 0.3}, {0, 0.0}};
    for (const auto& c : cases) {
        std::unique_ptr<OperationBooleanParameters> block = RunDialog([&c](HWND d) {
            Click(d, Dlg::kOperationChecks[c.operation]);
            Click(d, Dlg::kClearanceOption);
            EXPECT_EQ(Enabled(d, Dlg::kClearance), c.operation == 2);
            // The text is set even where the edit is disabled, which shows that the block ignores
            // it for a union.
            Type(d, Dlg::kClearance, L"0.3");
        });
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(block->entries.size(), 1u);
        EXPECT_EQ(block->entries[0].operation, c.operation) << "single mode: one operation";
        EXPECT_DOUBLE_EQ(block->clearance, c.clearance);
    }
    // 0.3 mm at 10000 units each is 3000. The union run that came last put 0 in its block and
    // still left the stored clearance alone.
    EXPECT_EQ(PreferenceValue<double>(Dlg::kChapter, L"clearance", 0), 3000.0) << "stored in internal units";
}

TEST_F(BooleanToolTest, ResultNamesAdvanceUntilFreeAndATakenNewNameKeepsTheDialogOpen)
{
    // The two taken names cover both ways a name advances: one without a number gets a suffix, and
    // one ending in digits counts on.
    Add(L"Boolean result");
    Add(L"part_009", kShift);
    std::unique_ptr<OperationBooleanParameters> block = RunDialog([](HWND d) {
        EXPECT_EQ(Text(d, Dlg::kSingleName), L"Boolean result_1") << "a ticked operation fixes its name";
        // Multiple mode: the second operation asking for the first one's name moves on.
        Click(d, Dlg::kMultiple);
        // The second operation's name would start at "Boolean result_1" too, but the first
        // operation already asks for it, so it moves on to 2. Names are kept apart among the
        // results as well as from the parts.
        Click(d, Dlg::kOperationChecks[1]);
        EXPECT_EQ(Text(d, Dlg::kFirstName), L"Boolean result_1");
        EXPECT_EQ(Text(d, Dlg::kFirstName + 1), L"Boolean result_2");
        // The second part as target of operation 0 leaves the other combos.
        Choose(d, Dlg::kFirstTarget, 2);
        EXPECT_EQ(Items(d, Dlg::kFirstTarget + 1), (std::vector<std::wstring>{L"<New part>", L"Boolean result"}));
        // A result that goes into an existing part needs no typed name, so its edit is disabled.
        EXPECT_FALSE(Enabled(d, Dlg::kFirstName));
        // Keeping the originals is what forces a fresh name on the target: part_009 counts on to
        // part_010 with its leading zero kept. With unloading on, part_009 itself could have taken
        // the result.
        Click(d, Dlg::kUnloadOriginals, false);
    });
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->entries.size(), 2u);
    EXPECT_EQ(block->entries[0].resultName, L"part_010") << "a target's name advanced while it is in use";
    // The target stays in the entry although the originals are kept; only its advanced name shows
    // that the result will not overwrite it.
    EXPECT_NE(block->entries[0].target, nullptr);
    EXPECT_EQ(block->entries[1].resultName, L"Boolean result_2");
    EXPECT_EQ(block->entries[1].target, nullptr);
    EXPECT_FALSE(block->unloadOriginals);
    EXPECT_EQ(block->parts.size(), 2u);

    // A new name that a part holds: said, the name edit focused, no block.
    hvn::win::Prompter::ScriptSteps({{0,
                                      [](HWND d) {
                                          Click(d, Dlg::kMultiple, false); // as the last run left it
                                          Type(d, Dlg::kSingleName, L"part_009");
                                          ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                      },
                                      {}},
                                     {IDOK, nullptr, {}},
                                     {0,
                                      [](HWND d) {
                                          EXPECT_EQ(::GetFocus(), ::GetDlgItem(d, int(Dlg::kSingleName)));
                                          ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
                                      },
                                      {}}});
    // The three queued steps run in order: OK with a taken name, the message that refuses it, and
    // the same dialog still open with the name edit focused.
    CDlgBoolean dialog(&main);
    // The result comes from the last step's Cancel, which proves that the earlier OK did not close
    // the dialog.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.TakeResult(), nullptr);
}

TEST_F(BooleanToolTest, TwoPartsShowRedAndGreenWhileOpenAndGetTheirLooksAndSelectionBack)
{
    Part* a = Add(L"a");
    Part* b = Add(L"b", kShift);
    // Lies outside the selection from the start, so restoring the selection must not sweep it in.
    Part* other = Add(L"other", nullptr, false);
    CorvanCore::PartMaterial* ma = CorvanCore::GetOrCreatePartMaterial(*a);
    // A copy of the colour taken before the dialog opens, to compare with after it closes.
    const MColor before = ma->GetColor();
    // Switched on first, so that the dialog turning it off and putting it back can both be seen.
    CorvanCore::IPreferences::GetInstance()->SetValue(L"Visualisation/General", L"enable_show_field_overlaps", true);
    RunDialog(
        [&](HWND) {
            const MColor red = CorvanCore::GetOrCreatePartMaterial(*a)->GetColor();
            const MColor green = CorvanCore::GetOrCreatePartMaterial(*b)->GetColor();
            EXPECT_FLOAT_EQ(red.red, 1.0f);
            EXPECT_FLOAT_EQ(red.green, 0.0f);
            EXPECT_FLOAT_EQ(green.green, 1.0f);
            EXPECT_FLOAT_EQ(green.red, 0.0f);
            EXPECT_FALSE(a->IsSelected());
            // The fallback is the opposite of what is expected, here and in the check after the
            // dialog, so a missing preference cannot pass for the right value.
            EXPECT_FALSE(CorvanCore::GetPreference<bool>(L"Visualisation/General", L"enable_show_field_overlaps", true));
        },
        IDCANCEL);
    EXPECT_EQ(CorvanCore::GetOrCreatePartMaterial(*a)->GetColor().red, before.red);
    EXPECT_EQ(CorvanCore::GetOrCreatePartMaterial(*a)->GetColor().green, before.green);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(other->IsSelected());
    EXPECT_TRUE(CorvanCore::GetPreference<bool>(L"Visualisation/General", L"enable_show_field_overlaps", false));
}

TEST_F(BooleanToolTest, TheCommandRunsTheDialogsBlockAsOneStep)
{
    Add(L"a");
    Add(L"b", kShift);
    BooleanTool::RegisterBooleanCommand();
    // A reference to the registered entry and not a copy, so it is only of use until the entry is
    // reset at the end.
    const DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(32852);
    ASSERT_TRUE(command.run);
    ASSERT_TRUE(command.enabled);
    // Queued ahead of the command, which opens the dialog itself; Script adds the OK after the
    // tick.
    Script([](HWND d) { Click(d, Dlg::kOperationChecks[3]); });
    command.run();
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    std::vector<Part*> parts = Parts();
    ASSERT_EQ(parts.size(), 1u) << "the originals are unloaded by default";
    EXPECT_NEAR(Volume(*parts[0]->GetStl()), kCube - kOverlap, 1e-6 * kCube);
    // Empties the entry so that the registration does not carry over into other tests.
    DocumentHooks::GetToolPageCommand(32852) = {};
}

} // namespace
