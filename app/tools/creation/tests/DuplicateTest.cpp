// The duplicate tool: the grid's counts completing each other as they are typed, the cells
// the copies take, the step in the main list (real copies, unique names, groups left single)
// and on a platform (copies sharing the mesh), refusals that change nothing, and the dialog.
#include <gtest/gtest.h>

#include "CreationTestSupport.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/progress/MProgress.h"
#include "common/tests/ProgressTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "tools/creation/DuplicateDialog.h"
#include "tools/creation/DuplicateOperation.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using CorvanCore::Part;
using DuplicateTool::Grid;
namespace D = DuplicateTool;
using creationtest::PartsOf;

// Each row replays a typing session on a fresh grid and compares the counts only after its last
// edit. A total alone gives a near-square single layer: 10 becomes 4 x 3 x 1, and 1000 becomes 32
// x 32 x 1. A later edit may move a count typed earlier: with 7, Y = 2 gives 4 x 2 x 1, and X = 2
// after it gives 2 x 4 x 1.
TEST(DuplicateGrid, TheTwoCountsEditedLastStayAndTheThirdFollows)
{
    // Each row: the total, then the edits in order (field, value), then X, Y, Z.
    const struct {
        int32_t total;
        std::vector<std::pair<int, int32_t>> edits;
        int32_t x, y, z;
    } cases[] = {
        {10, {}, 4, 3, 1},
        {10, {{D::kX, 5}}, 5, 2, 1},
        {10, {{D::kX, 5}, {D::kZ, 2}}, 5, 1, 2},
        {7, {{D::kY, 2}}, 4, 2, 1},
        {7, {{D::kY, 2}, {D::kX, 2}}, 2, 4, 1},
        {7, {{D::kZ, 2}}, 2, 2, 2},
        {7, {{D::kZ, 2}, {D::kY, 2}}, 2, 2, 2},
        {7, {{D::kZ, 2}, {D::kY, 2}, {D::kX, 3}}, 3, 2, 2},
        {1, {}, 1, 1, 1},
        {1000, {}, 32, 32, 1},
    };
    for (const auto& c : cases) {
        Grid g;
        g.total = c.total;
        // CompleteGrid receives nothing but the grid, so the edited field has to be noted first
        // for the completion to know which count was just typed. The total counts as an edit too.
        D::NoteEdit(g, D::kTotal);
        D::CompleteGrid(g);
        for (const auto& [field, value] : c.edits) {
            (field == D::kX ? g.x : field == D::kY ? g.y : g.z) = value;
            // Completing after every single edit, not once at the end, makes each edit start from
            // the counts the previous one left, as it does when a user types.
            D::NoteEdit(g, field);
            D::CompleteGrid(g);
        }
        SCOPED_TRACE(testing::Message() << c.total << " after " << c.edits.size() << " edits");
        EXPECT_EQ(g.x, c.x);
        EXPECT_EQ(g.y, c.y);
        EXPECT_EQ(g.z, c.z);
        // The grid may be larger than the total but never smaller: 4 x 3 x 1 has 12 cells for 10.
        // Widening the first factor makes the whole product 64-bit.
        EXPECT_GE(int64_t(g.x) * g.y * g.z, c.total);
    }
}

TEST(DuplicateGrid, CopiesFillLayersRowByRowFromTheCellBesideTheSource)
{
    // The values are the total, the counts in X, Y and Z, then the pitches in the same order. The
    // total includes the source, so 5 asks for 4 copies.
    OperationDuplicateParameters p{5, 2, 2, 2, 1, 1, 1};
    const std::vector<D::Cell> cells = D::CopyCells(p);
    // Has to be an ASSERT, because the loop below indexes four cells.
    ASSERT_EQ(cells.size(), 4u);
    // X runs fastest, then Y, then Z. Cell (0, 0, 0) is absent because the source stands there.
    const int32_t expected[4][3] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(cells[k].x, expected[k][0]) << k;
        EXPECT_EQ(cells[k].y, expected[k][1]) << k;
        EXPECT_EQ(cells[k].z, expected[k][2]) << k;
    }
    p.number_of_copy = 1;
    EXPECT_TRUE(D::CopyCells(p).empty()) << "a total of 1 makes no copy";
    // 9 are asked for but 2 x 2 x 1 has only 4 cells, and one of them is the source's, which
    // leaves 3.
    p = {9, 2, 2, 1, 1, 1, 1};
    EXPECT_EQ(D::CopyCells(p).size(), 3u) << "never more than the grid holds";
}

class DuplicateToolTest : public creationtest::DialogTest {
protected:
    // Builds a closed tetrahedron with its low corner at the origin, so a copy's low corner equals
    // its offset from the source. The default size of 10000 units is 1 mm. The part is left
    // selected in the given set.
    Part* Add(CorvanCore::DataSet* set, const wchar_t* name, int32_t size = 10000)
    {
        auto* mesh = new MStlBase();
        const int32_t a[3] = {0, 0, 0}, b[3] = {size, 0, 0}, c[3] = {0, size, 0}, d[3] = {0, 0, size};
        // The corner order of the four faces makes every normal point outwards; keep it when
        // changing the shape.
        mesh->AddTriangle(a, c, b);
        mesh->AddTriangle(a, b, d);
        mesh->AddTriangle(a, d, c);
        mesh->AddTriangle(b, c, d);
        auto* part = new Part(mesh);
        db.MoveItemToDataSet(set, part, false);
        part->SetName(name);
        part->SetSelected(true);
        return part;
    }
    // Runs the operation without the dialog and returns whether it succeeded. The parameters are
    // set while the pointer still has the concrete type, since ExecuteOperation is handed a
    // pointer to the base interface.
    bool Run(const OperationDuplicateParameters& p)
    {
        auto operation = std::make_unique<OperationDuplicate>();
        operation->GetParameters() = p;
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        return ExecuteOperation(owned);
    }
    // The low corner of the part's box in the scene, on an axis.
    static int32_t Low(Part* part, int axis) { return CorvanCore::GetBoundingBoxOfParts({part}).v[2 * axis]; }
};

TEST_F(DuplicateToolTest, MainListCopiesAreRealPartsWithUniqueNamesInOneStepThatUndoes)
{
    Part* source = Add(db.GetMainDataSet(), L"gear");
    ASSERT_TRUE(Run({3, 3, 1, 1, 20000, 0, 0}));
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 32);
    const std::vector<Part*> parts = PartsOf(db.GetMainDataSet());
    ASSERT_EQ(parts.size(), 3u);
    std::set<std::wstring> names;
    // Relies on the parts being listed source first, then copies in cell order: the low X corners
    // must be 0, 20000 and 40000.
    for (size_t k = 0; k < parts.size(); ++k) {
        names.insert(parts[k]->GetName());
        EXPECT_EQ(Low(parts[k], 0), 20000 * int32_t(k)) << k;
        if (k > 0)
            EXPECT_NE(parts[k]->GetStl(), source->GetStl()) << "a real copy";
    }
    // The set drops duplicates, so a size of 3 means that no two names are equal.
    EXPECT_EQ(names.size(), 3u);
    // One undo has to remove both copies, leaving the source alone.
    EXPECT_TRUE(operations.Undo());
    EXPECT_EQ(PartsOf(db.GetMainDataSet()).size(), 1u);
}

TEST_F(DuplicateToolTest, ACancelBetweenCopiesTakesTheCopiesMadeBackAndRecordsNothing)
{
    // The level's text is the first report, the first copy's step the second: a Cancel
    // clicked then is heard before the second copy.
    Add(db.GetMainDataSet(), L"gear");
    progress_test::CancelAtReport sink(2);
    const bool ran = Run({3, 3, 1, 1, 20000, 0, 0});
    // The flag is global state: it is read before the reset that would hide its value, and reset
    // before the checks so that it can't leak into later tests.
    const bool flagLeft = MProgress::GetAbortFlag();
    MProgress::ResetAbortFlag();
    EXPECT_FALSE(ran);
    EXPECT_EQ(sink.reports, 2);
    EXPECT_EQ(PartsOf(db.GetMainDataSet()).size(), 1u);
    EXPECT_TRUE(operations.GetUndoList().empty());
    EXPECT_FALSE(flagLeft) << "the next step starts without a Cancel";
}

TEST_F(DuplicateToolTest, PlatformCopiesShareTheSourceMesh)
{
    auto* platform = new CorvanCore::DataSet();
    db.AddDataSet(platform);
    db.ActivateDataSet(platform);
    Part* source = Add(platform, L"gear");
    // A different pitch on each axis lets a swapped axis show up in the positions checked below.
    ASSERT_TRUE(Run({5, 2, 2, 2, 30000, 40000, 50000}));
    const std::vector<Part*> parts = PartsOf(platform);
    ASSERT_EQ(parts.size(), 5u);
    for (const Part* part : parts)
        EXPECT_EQ(part->GetStl(), source->GetStl());
    // Index 0 is the source, so index 4 is the fourth copy, the first one in the second layer.
    EXPECT_EQ(Low(parts[4], 2), 50000) << "cell (0, 0, 1)";
    EXPECT_EQ(Low(parts[3], 1), 40000) << "cell (1, 1, 0)";
}

TEST_F(DuplicateToolTest, AGroupInTheMainListStaysSingleAndSaysSo)
{
    Part* a = Add(db.GetMainDataSet(), L"a");
    Part* b = Add(db.GetMainDataSet(), L"b");
    Add(db.GetMainDataSet(), L"lone");
    CorvanCore::Group::Create({a, b});
    // The answer to the message must be queued before the run that shows it.
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
    ASSERT_TRUE(Run({2, 2, 1, 1, 20000, 0, 0}));
    // The three parts added plus one copy of the lone one. The run still succeeds although the
    // group is skipped.
    EXPECT_EQ(PartsOf(db.GetMainDataSet()).size(), 4u) << "only the lone part is copied";
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(L"Grouped"), std::wstring::npos);
}

TEST_F(DuplicateToolTest, CopiesBeyondTheCoordinatesRangeAreRefusedWhole)
{
    Add(db.GetMainDataSet(), L"gear");
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
    // 1000 cells at nearly 2^31 / 2 apart: the products leave 32 bits.
    EXPECT_FALSE(Run({1000, 1000, 1, 1, 1 << 30, 0, 0}));
    // The refusal shows one message, and the checks after it make sure that no undo entry and no
    // partial row of copies remain.
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_TRUE(operations.GetUndoList().empty());
    EXPECT_EQ(PartsOf(db.GetMainDataSet()).size(), 1u);
}

TEST_F(DuplicateToolTest, TheDialogCompletesTheGridAsTypedAndOkRunsItWithExtentPlusGap)
{
    Add(db.GetMainDataSet(), L"gear");
    hvn::win::Prompter::ScriptSteps({{0,
                                      [](HWND d) {
                                          // The callback drives the open dialog and must end it
                                          // itself, here by sending IDOK.
                                          EXPECT_EQ(::GetFocus(), ::GetDlgItem(d, int(CDlgDuplicate::kTotal)));
                                          ::SetDlgItemTextW(d, int(CDlgDuplicate::kTotal), L"10");
                                          wchar_t text[16] = {};
                                          ::GetDlgItemTextW(d, int(CDlgDuplicate::kCountX), text, 16);
                                          // The counts are read back right after the total is set,
                                          // before OK: 10 gives 4 x 3, as in the grid test.
                                          EXPECT_EQ(std::wstring(text), L"4");
                                          ::GetDlgItemTextW(d, int(CDlgDuplicate::kCountY), text, 16);
                                          EXPECT_EQ(std::wstring(text), L"3");
                                          ::SetDlgItemTextW(d, int(CDlgDuplicate::kGaps[0]), L"2");
                                          ::CheckDlgButton(d, int(CDlgDuplicate::kKeepGaps), BST_UNCHECKED);
                                          ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                      },
                                      {}}});
    EXPECT_TRUE(DuplicateTool::RunDuplicateDialog(&main));
    // The source and 9 copies; the grid's 12 cells are not all filled.
    EXPECT_EQ(PartsOf(db.GetMainDataSet()).size(), 10u);
    EXPECT_EQ(PreferenceValue<int32_t>(CDlgDuplicate::kChapter, L"number_of_copy", 0), 10);
    // The fallback is the opposite of the expected value, so a missing preference would fail the
    // check.
    EXPECT_FALSE(PreferenceValue<bool>(CDlgDuplicate::kChapter, L"is_spacing_fixed", true));
    EXPECT_FLOAT_EQ(PreferenceValue<float>(CDlgDuplicate::kChapter, L"spacing_value_x", 0), 1.0f)
        << "gaps typed with the box cleared are used, not kept";
    // The pitch: the tetrahedron's 1 mm extent plus the 2 mm gap.
    const std::vector<Part*> parts = PartsOf(db.GetMainDataSet());
    // The first copy sits in cell (1, 0, 0), so its low corner is one pitch away: 10000 + 20000 =
    // 30000.
    EXPECT_EQ(Low(parts[1], 0), 30000);
}

TEST_F(DuplicateToolTest, OnAPlatformTheTitleSaysSo)
{
    auto* platform = new CorvanCore::DataSet();
    db.AddDataSet(platform);
    db.ActivateDataSet(platform);
    Add(platform, L"gear");
    hvn::win::Prompter::ScriptSteps({{0,
                                      [](HWND d) {
                                          wchar_t title[64] = {};
                                          ::GetWindowTextW(d, title, 64);
                                          EXPECT_EQ(std::wstring(title), L"Duplicate (Platform)");
                                          ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
                                      },
                                      {}}});
    // Cancelling returns false and leaves no undo entry.
    EXPECT_FALSE(DuplicateTool::RunDuplicateDialog(&main));
    EXPECT_TRUE(operations.GetUndoList().empty());
}

} // namespace
