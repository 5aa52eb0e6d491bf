// The hollow tool: the estimate's figures and guards, the reference part, the wall the step
// builds (two closed shells of opposite orientation), the operation's undo and cancel, and
// the dialog's checks, typing estimate, settings and log.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ModificationTestSupport.h"
#include "common/progress/MProgress.h"
#include "common/tests/ProgressTestSupport.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Prompter.h"
#include "tools/modification/mesh/Hollow.h"
#include "tools/modification/mesh/HollowDialog.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using CorvanCore::Part;
using Dlg = CDlgHollowPart;

using modtest::AddCube;
using modtest::ClosedAndOriented;
using modtest::SignedVolume;

// The wall offered leaves a hollow: kept while two walls are thinner than the box's thinnest
// side, else a quarter of it; sides of no length do not count.
TEST(HollowWall, TheWallOfferedLeavesAHollowInThinParts)
{
    // The wall is in millimetres, the sides in units. Two walls of 2 mm need 4 mm: fine in 100 mm,
    // too much for 3 mm, so 3 / 4 = 0.75 is offered. At 1.5 mm the two walls equal the 3 mm
    // exactly, which already counts as too thick.
    const struct {
        const char* name;
        int32_t extents[3];
        double wall, offered;
    } cases[] = {
        {"2 mm in a 100 mm cube", {1000000, 1000000, 1000000}, 2.0, 2.0},
        {"2 mm in a 3 mm plate", {1000000, 30000, 1000000}, 2.0, 0.75},
        {"1.5 mm in a 3 mm plate fills it", {1000000, 1000000, 30000}, 1.5, 0.75},
        {"a flat part's thinnest side is the next", {1000000, 0, 30000}, 2.0, 0.75},
        {"an empty box keeps the wall", {0, 0, 0}, 2.0, 2.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(WallLeavingAHollow(c.wall, c.extents), c.offered, 1e-9) << c.name;
}

TEST(HollowEstimate, FiguresAndGuards)
{
    const int32_t cube[3] = {1000000, 1000000, 1000000}; // 100 mm
    // Two bytes for each cell of a grid with 109 cells a side: the 100 that 1 mm steps need along
    // the cube, and nine more.
    const double grid = 2.0 * 109.0 * 109.0 * 109.0;
    const struct {
        const char* name;
        float detail;
        bool reduce;
        // The sizes are tested in whole units: 0.00001 mm is a tenth of a unit and rounds to
        // nothing, so both a wall and a detail of that size are refused.
        double wall;
        bool ok;
        double bytes;
    } cases[] = {
        {"1 mm on a 100 mm cube", 1.0f, false, 1.0, true, grid + 60000.0 * 337.592},
        {"the core reduced adds 10 MiB", 1.0f, true, 1.0, true, grid + 60000.0 * 337.592 + 10485760.0},
        {"a wall of no unit", 1.0f, false, 0.00001, false, 0},
        {"no detail", 0.0f, false, 1.0, false, 0},
        {"a negative detail", -1.0f, false, 1.0, false, 0},
        {"a detail below one unit", 0.00001f, false, 1.0, false, 0},
        {"not a number", NAN, false, 1.0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HollowEstimate e;
        // A refusal is the return value alone; the figures are looked at only when an estimate was
        // possible.
        ASSERT_EQ(EstimateHollowMemory(c.detail, c.reduce, cube, c.wall, 60000.0, e), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(e.triangles, 60000.0);
            EXPECT_NEAR(e.bytes, c.bytes, 1e-3);
        }
    }
    // Grid counts near the 32-bit limit multiply in double: a huge need, never a wrapped one.
    const int32_t huge[3] = {INT32_MAX, INT32_MAX, INT32_MAX};
    // INT32_MAX units in steps of 10 are about 2.1e8 cells a side. The cube of that, twice, is
    // about 2e25 bytes, far beyond what any integer product here could hold.
    HollowEstimate e;
    ASSERT_TRUE(EstimateHollowMemory(0.001f, false, huge, 1.0, 1.0, e));
    EXPECT_GT(e.bytes, 1e25);
}

class Hollow : public modtest::DialogTest {
protected:
    // The abort flag is shared by the whole program, so a cancelled test must not leave it set for
    // the next one.
    ~Hollow() override { MProgress::ResetAbortFlag(); }
    // Builds and executes the operation as one step. The parameters and the mesh step are set
    // before the parts run; an empty step leaves the operation its own hollowing. Returns false
    // when the operation refused or was cancelled.
    bool Run(const std::vector<Part*>& parts, HollowParameters p,
             OperationHollow::MeshStep step = {})
    {
        auto operation = std::make_unique<OperationHollow>();
        operation->GetParameters() = p;
        operation->SetMeshStep(std::move(step));
        for (Part* part : parts)
            operation->AddPart(part);
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        return ExecuteOperation(owned);
    }
    // 5000 triangles in a 50 x 50 plate: its pass reports at its start and after 4096 of them.
    Part* AddPlate()
    {
        // A grid of 50 by 50 squares with two triangles each. The mesh is updated before a part is
        // made of it, and the part is then placed in the active data set.
        auto* mesh = new MStlBase();
        fixtures::AddGrid(*mesh, 50, 10000);
        mesh->Update(0xffff);
        auto* plate = new Part(mesh);
        db.MoveItemToDataSet(db.GetActiveDataSet(), plate, false);
        return plate;
    }
    static HollowParameters Wall(int32_t units, bool inwards = true)
    {
        HollowParameters p;
        p.wallThickness = units;
        p.firstDirection = inwards;
        return p;
    }
};

// Among equals the earliest stays the reference; only a larger part replaces it. The extents are
// in units but the area is in square millimetres: 150000 units are 15 mm, so 6 x 15 x 15 = 1350.
// With no parts the index is -1.
TEST_F(Hollow, TheFirstOfEqualPartsIsTheReferenceAndTheLargestWins)
{
    std::vector<Part*> parts = {AddCube(db, 0, 100000), AddCube(db, 200000, 100000), AddCube(db, 400000, 100000)};
    EXPECT_EQ(ChooseHollowReference(parts).index, 0);
    parts.push_back(AddCube(db, 600000, 150000));
    const HollowReference r = ChooseHollowReference(parts);
    EXPECT_EQ(r.index, 3);
    EXPECT_EQ(r.extents[0], 150000);
    EXPECT_NEAR(r.surfaceArea, 6.0 * 15.0 * 15.0, 1e-6);
    EXPECT_EQ(ChooseHollowReference({}).index, -1);
}

TEST_F(Hollow, AHollowedCubeIsTwoClosedShellsOfOppositeOrientationAndUndoRestoresIt)
{
    Part* part = AddCube(db, 0, 200000); // 20 mm
    // A virtual copy shares the mesh of its original. Only the original is given to the operation,
    // so the copy has to show the result without being hollowed a second time.
    Part* copy = part->CreateVirtualCopy();
    db.MoveItemToDataSet(db.GetActiveDataSet(), copy, false);
    MStlBase& mesh = *part->GetStl();
    ASSERT_TRUE(Run({part}, Wall(10000)));
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 60);
    EXPECT_EQ(mesh.CountTriangles(), 24u);
    EXPECT_TRUE(ClosedAndOriented(mesh));
    // Tells the shells apart by their corners. The outer ones lie at 0 and 200000 and fail both
    // branches; the inner ones lie at 10000 and 190000, one wall further in.
    const auto inner = [](const MStlPoint* p) {
        return p->x == 10000 || p->x == 190000 ? p->y >= 10000 && p->y <= 190000 && p->z >= 10000 && p->z <= 190000
                                               : p->x > 10000 && p->x < 190000;
    };
    const auto outer = [&](const MStlPoint* p) { return !inner(p); };
    // 10000 units to the millimetre, cubed.
    const double mm3 = 1e12;
    EXPECT_NEAR(SignedVolume(mesh, outer) / mm3, 8000.0, 1e-6) << "the outer shell faces out";
    // The inner cube is 20 - 2 x 1 = 18 mm wide. Its volume, 5832, counts as negative because its
    // triangles face the cavity, so the two sums add up to the material left.
    EXPECT_NEAR(SignedVolume(mesh, inner) / mm3, -18.0 * 18.0 * 18.0, 1e-6) << "the inner one faces the cavity";
    EXPECT_EQ(copy->GetStl(), &mesh) << "the copy shows the hollowed mesh";

    ASSERT_TRUE(operations.Undo());
    // The part is asked for its mesh again from here on, since the undo reads the mesh back and
    // the reference taken earlier need not be the current one.
    EXPECT_EQ(part->GetStl()->CountTriangles(), 12u);
    EXPECT_NEAR(SignedVolume(*part->GetStl(), [](const MStlPoint*) { return true; }) / mm3, 8000.0, 1e-6);

    // The mesh the undo read back is hollowed again as the first one was.
    ASSERT_TRUE(Run({part}, Wall(10000)));
    EXPECT_EQ(part->GetStl()->CountTriangles(), 24u);
    EXPECT_TRUE(ClosedAndOriented(*part->GetStl()));
    EXPECT_NEAR(SignedVolume(*part->GetStl(), outer) / mm3, 8000.0, 1e-6);
}

// With a 1 mm wall on a 20 mm cube, growing outwards puts the new shell at -10000 and 210000 and
// leaves 22^3 - 20^3 = 2648 cubic mm. Keeping the core drops the outer shell: 12 triangles, 18^3 =
// 5832, facing outwards.
TEST_F(Hollow, TheSecondDirectionGrowsOutwardsAndTheCoreAloneShrinks)
{
    const struct {
        const char* name;
        bool inwards, coreOnly;
        int32_t low, high;
        size_t triangles;
        double volume;
    } cases[] = {
        {"outwards", false, false, -10000, 210000, 24, 22.0 * 22.0 * 22.0 - 8000.0},
        {"the core only", true, true, 10000, 190000, 12, 18.0 * 18.0 * 18.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Part* part = AddCube(db, 0, 200000);
        HollowParameters p = Wall(10000, c.inwards);
        p.keepCoreOnly = c.coreOnly;
        ASSERT_TRUE(Run({part}, p));
        MStlBase& mesh = *part->GetStl();
        int32_t box[6];
        mesh.GetProperties().GetBoundingBox(box, nullptr, nullptr);
        EXPECT_EQ(box[0], c.low);
        EXPECT_EQ(box[1], c.high);
        EXPECT_EQ(mesh.CountTriangles(), c.triangles);
        EXPECT_TRUE(ClosedAndOriented(mesh));
        EXPECT_NEAR(SignedVolume(mesh, [](const MStlPoint*) { return true; }) / 1e12, c.volume, 1e-6);
    }
}

TEST_F(Hollow, ACancelBetweenPartsPutsEveryPartBackAndRecordsNothing)
{
    Part* first = AddCube(db, 0, 200000);
    Part* second = AddCube(db, 300000, 200000);
    int steps = 0;
    // The step does the real hollowing and then raises the abort flag, so the first part is
    // already changed when the cancel is noticed. The second part is never reached, yet both must
    // end with their 12 triangles.
    const bool ran = Run({first, second}, Wall(10000), [&](MStlBase& mesh, const HollowParameters& p) {
        HollowMesh(mesh, p);
        ++steps;
        MProgress::SetAbortFlag(true);
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(first->GetStl()->CountTriangles(), 12u);
    EXPECT_EQ(second->GetStl()->CountTriangles(), 12u);
    EXPECT_TRUE(operations.GetUndoList().empty());
    // The cancelled run has to lower the flag itself; otherwise the next operation would stop
    // before it began.
    EXPECT_FALSE(MProgress::GetAbortFlag());
    EXPECT_FALSE(Run({first}, Wall(0))) << "no wall, no step";
}

TEST_F(Hollow, ACancelWhileOneLargePartIsHollowedIsHeardWithinIt)
{
    Part* plate = AddPlate();
    plate->SetSelected(true);
    // The level's text is the first report, the start of the pass the second; a Cancel
    // clicked at the third must end the pass there.
    progress_test::CancelAtReport sink(3);
    const bool ran = Run({plate}, Wall(5000));
    EXPECT_FALSE(ran);
    // The third report comes after 4096 of the 5000 triangles, so the pass is stopped inside the
    // part and not at its end. A fourth report would mean that work went on.
    EXPECT_EQ(sink.reports, 3) << "nothing more is done after the Cancel";
    EXPECT_EQ(plate->GetStl()->CountTriangles(), 5000u);
    EXPECT_TRUE(operations.GetUndoList().empty());
    EXPECT_FALSE(MProgress::GetAbortFlag());
}

// Edit.Undo reaching the program through the progress window's message loop while the
// hollow still walks the part's triangles: it waits, and the hollow ends on a whole mesh.
TEST_F(Hollow, AnUndoArrivingWhileTheHollowRunsWaitsForItsEnd)
{
    Part* plate = AddPlate();
    // Installs itself as the progress sink for its lifetime and removes itself at the end, so that
    // no later report reaches a dead object.
    struct UndoAtReport : IProgressSink {
        explicit UndoAtReport(OperationManager& m) : manager(m) { MProgressManager::SetSink(this); }
        ~UndoAtReport() { MProgressManager::SetSink(nullptr); }
        void OnProgressChanged() override
        {
            // Tried once, at the third report, when the pass is in the middle of the triangles.
            if (++reports == 3)
                undone = manager.Undo();
        }
        OperationManager& manager;
        int reports = 0;
        // Starts as true, so the false expected later shows that Undo was called and turned down.
        bool undone = true;
    } sink(operations);
    ASSERT_TRUE(Run({plate}, Wall(5000)));
    EXPECT_GE(sink.reports, 3);
    EXPECT_FALSE(sink.undone);
    // The plate and its offset layer alone would make 10000, so a mesh with just these two layers
    // would fail here.
    EXPECT_GT(plate->GetStl()->CountTriangles(), 10000u);
    // The same call that was refused during the run is accepted once the hollow has ended and been
    // recorded.
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(plate->GetStl()->CountTriangles(), 5000u);
}

TEST_F(Hollow, TheDialogsValuesConvertHalfAwayFromZero)
{
    DocumentHooks::HollowValues v;
    v.detailSize = 0.001;
    v.tolerance = 0.00005;
    v.direction = 1;
    v.smoothing = 0.37;
    // 0.001 mm becomes 10 units and 0.00005 mm, half a unit, becomes 1. Direction 1 clears
    // firstDirection. The wall is passed beside the values, already in units.
    HollowParameters p = MakeHollowParameters(v, 10);
    EXPECT_EQ(p.detailSize, 10);
    EXPECT_EQ(p.tolerance, 1) << "half a unit rounds away from zero";
    EXPECT_FALSE(p.firstDirection);
    EXPECT_EQ(p.wallThickness, 10);
    EXPECT_DOUBLE_EQ(p.smoothing, 0.37);
    // 1e12 mm would be 1e16 units; the result stops at INT32_MAX.
    v.detailSize = 1e12;
    EXPECT_EQ(MakeHollowParameters(v, 10).detailSize, INT32_MAX);
}

class HollowDialog : public modtest::DialogTest {
protected:
    static HWND Item(HWND d, UINT id) { return ::GetDlgItem(d, int(id)); }
    static std::wstring Text(HWND d, UINT id)
    {
        wchar_t text[128] = {};
        ::GetWindowTextW(Item(d, id), text, 128);
        return text;
    }
    static void Type(HWND d, UINT id, const wchar_t* text)
    {
        ::SetWindowTextW(Item(d, id), text);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), LPARAM(Item(d, id)));
    }
    static void Click(HWND d, UINT id, bool checked)
    {
        // The two directions are a radio pair and BM_SETCHECK does not clear the partner, so the
        // first one is set to the opposite before the click is reported.
        if (id == Dlg::kSecondDirection)
            ::SendMessageW(Item(d, Dlg::kFirstDirection), BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
        ::SendMessageW(Item(d, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(Item(d, id)));
    }
    // Runs the dialog; `act` works on it and the last step answers its end.
    INT_PTR Show(Dlg& dialog, std::function<void(HWND)> act, std::vector<hvn::win::PromptStep> more = {})
    {
        // The work on the dialog comes first in the queue; the steps in `more` follow it and
        // answer message boxes that the work brings up.
        std::vector<hvn::win::PromptStep> steps = {{0, std::move(act), {}}};
        steps.insert(steps.end(), more.begin(), more.end());
        hvn::win::Prompter::ScriptSteps(std::move(steps));
        return dialog.DoModal();
    }
    int Messages()
    {
        int n = 0;
        // The log can hold other kinds of prompt than message boxes, so it is filtered by kind.
        for (const auto& entry : hvn::win::Prompter::Log())
            n += entry.kind == L"MessageBox";
        return n;
    }
};

// Typing feeds the estimate from the text in the fields, while the dialog's members and the
// preferences keep the loaded 2 mm. A wall of 0 leaves nothing to estimate, and a text says so in
// place of figures.
TEST_F(HollowDialog, TypingChangesOnlyTheEstimateAndCancelKeepsTheSettings)
{
    Part* part = AddCube(db, 0, 1000000); // 100 mm
    Dlg dialog({part}, &main);
    std::wstring initial, typed, afterTyping;
    float wallAfterTyping = 0;
    EXPECT_EQ(Show(dialog,
                   [&](HWND d) {
                       initial = Text(d, Dlg::kEstimate);
                       Type(d, Dlg::kDetail, L"1");
                       typed = Text(d, Dlg::kEstimate);
                       // Reads the dialog's detail size while the field already shows 1, to catch
                       // a value taken over too early.
                       wallAfterTyping = dialog.detailSize;
                       Type(d, Dlg::kWall, L"0");
                       afterTyping = Text(d, Dlg::kEstimate);
                       ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
                   }),
              IDCANCEL);
    EXPECT_NE(initial.find(L"Estimated memory"), std::wstring::npos) << initial;
    // 1 mm on a 100 mm cube: 2 x 109^3 bytes of grid and 60000 triangles.
    EXPECT_NE(typed.find(L"triangles: 60000"), std::wstring::npos) << typed;
    // The grid takes 2590058 bytes and the triangles 60000 x 337.592 = 20255520. Together that is
    // 22845578 bytes, or 21.8 when divided by 1048576.
    EXPECT_NE(typed.find(L"21.8 MB"), std::wstring::npos) << typed;
    EXPECT_FLOAT_EQ(wallAfterTyping, 2.0f) << "typing alone changes no value";
    EXPECT_EQ(afterTyping, L"No estimate possible");
    EXPECT_FLOAT_EQ(PreferenceDual<float>(Dlg::kChapter, L"detail_size")->GetCurrent(), 2.0f);
}

TEST_F(HollowDialog, WallAndIterationRangesAreCheckedOnOk)
{
    Part* part = AddCube(db, 0, 200000);
    // The wall's lower limit is inclusive: 0.001 passes and 0.0009 does not. Iterations of 0 and
    // 1001 are refused, but only with the reduction ticked; without it the field has no effect and
    // 0 goes through.
    const struct {
        const char* name;
        const wchar_t* wall;
        bool reduce;
        const wchar_t* iterations;
        bool accepted;
    } cases[] = {
        {"below a thousandth", L"0.0009", false, L"3", false},
        {"a thousandth", L"0.001", false, L"3", true},
        {"no iterations with the reduction", L"1", true, L"0", false},
        {"too many iterations with the reduction", L"1", true, L"1001", false},
        {"iterations not tested without the reduction", L"1", false, L"0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, since the script below decides by the number of messages so far.
        hvn::win::Prompter::ClearLog();
        Dlg dialog({part}, &main);
        std::wstring wallShown, wallBefore;
        const INT_PTR end = Show(
            dialog,
            [&](HWND d) {
                // Read from the window and not assumed, because an accepted case before this one
                // may have stored another wall.
                wallBefore = Text(d, Dlg::kWall);
                Click(d, Dlg::kReduce, c.reduce);
                Type(d, Dlg::kWall, c.wall);
                ::SetWindowTextW(Item(d, Dlg::kIterations), c.iterations);
                ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                wallShown = Text(d, Dlg::kWall);
                // A refused OK keeps the dialog open, so it has to be cancelled here or DoModal
                // would not return. After an accepted one no message was shown and the dialog is
                // ending already.
                if (Messages() > 0)
                    ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
            },
            {{IDOK, nullptr, {}}});
        EXPECT_EQ(end, c.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(Messages(), c.accepted ? 0 : 1);
        // This holds for refused iterations too: the wall typed there was in range and still goes
        // back with the rest.
        if (!c.accepted)
            EXPECT_EQ(wallShown, wallBefore) << "the earlier value comes back";
        if (c.accepted) {
            const DocumentHooks::HollowValues v = dialog.GetValues();
            EXPECT_NEAR(v.wallThickness, std::wcstod(c.wall, nullptr), 1e-6);
            // The detail was never typed, so it is the 2 mm loaded from the settings, 20000 units.
            EXPECT_EQ(MakeHollowParameters(v, 0).detailSize, 20000);
        }
    }
}

TEST_F(HollowDialog, OkStoresTheValuesAndLogsTheSmoothingOnlyWhenTicked)
{
    Part* part = AddCube(db, 0, 200000);
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth);
        Dlg dialog({part}, &main);
        ASSERT_EQ(Show(dialog,
                       [&](HWND d) {
                           Type(d, Dlg::kWall, L"1.5");
                           Click(d, Dlg::kSecondDirection, true);
                           // Set in both passes and not left to the stored setting, so each pass
                           // has the state it tests whatever the one before it saved.
                           Click(d, Dlg::kSmoothCore, smooth);
                           HWND slider = Item(d, Dlg::kSlider);
                           ::SendMessageW(slider, TBM_SETPOS, TRUE, 30);
                           ::SendMessageW(d, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30), LPARAM(slider));
                           ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                       }),
                  IDOK);
        const DocumentHooks::HollowValues v = dialog.GetValues();
        EXPECT_EQ(v.direction, 1);
        // Slider position 30 stands for 30 percent. The value is delivered in both passes; the
        // tick decides only whether the log mentions it.
        EXPECT_NEAR(v.smoothing, 0.3, 1e-6);
        EXPECT_FLOAT_EQ(PreferenceDual<float>(Dlg::kChapter, L"wall_thickness")->GetCurrent(), 1.5f);
        // The fallback 0 is the other direction, so 1 can only be the stored choice.
        EXPECT_EQ(PreferenceValue<int32_t>(Dlg::kChapter, L"direction", 0), 1);
        EXPECT_EQ(v.logText.find(L"Smoothing] = 30%") != std::wstring::npos, smooth) << v.logText;
        EXPECT_NE(v.logText.find(L"Wall thickness"), std::wstring::npos) << v.logText;
        // The log leaves out settings that had no effect: the reduction is not ticked here, so its
        // tolerance does not appear.
        EXPECT_EQ(v.logText.find(L"Tolerance"), std::wstring::npos) << "disabled without the reduction";
    }
}

} // namespace
