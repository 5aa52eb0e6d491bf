// The part source of the part list against a real model and operation manager; the
// memory-state questions go to a recording stand-in, message boxes to the prompter.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../document/tests/DocumentFixture.h"
#include "../../../model/scene/tests/SceneTestSupport.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartStatistics.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "ui/toolpages/partlist/PartListSource.h"
#include "ui/toolpages/view/SlicePreview.h"

using CorvanCore::Part;

namespace {

// Plays the service that the part source asks before it relies on a certain storage state. The two
// bulk questions answer yes and leave no trace; the question about a single part is recorded and
// decided by the answer flag, so tests steer and inspect just that one.
struct MemoryQuestions : DocumentHooks::IPartMemoryStates {
    bool EnsureActivePartsInMemory(bool, int32_t, bool) override { return true; }
    bool EnsurePartsInMemory(const std::vector<Part*>&, bool) override { return true; }
    bool EnsurePartMemoryState(Part* part, int32_t state, bool ask) override
    {
        // Recorded before the answer is applied, so a refused question shows up in the log as
        // well.
        asked.push_back({state, ask});
        // A yes has to switch the storage here, because nothing else stands behind the hook. Code
        // that asks and gets true then finds the mesh in the state it asked for; after a no the
        // mesh is untouched.
        if (answer)
            part->GetStl()->GetHybrid().SetStorageState(state);
        return answer;
    }
    std::vector<std::pair<int32_t, bool>> asked;
    bool answer = false;
};

struct PreviewOpen : ISlicePreviewState {
    bool IsSlicePreviewOpen() const override { return true; }
};


class PartListPartsTest : public testing::Test {
protected:
    // The hooks and the notifier are process-wide pointers to members of this fixture. The members
    // are already constructed when the body runs, so the addresses handed out are valid.
    PartListPartsTest()
    {
        DocumentHooks::InstallPartMemoryStates(&memory);
        notifier.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&notifier);
        hvn::win::Prompter::ClearLog();
    }
    // The body runs before the members are destroyed, so the global pointers are cleared while
    // their targets still live. The slice preview state is reset too, since a test points it at a
    // local of its own.
    ~PartListPartsTest() override
    {
        InstallSlicePreviewState(nullptr);
        CorvanCore::SetDocumentNotifier(nullptr);
        DocumentHooks::InstallPartMemoryStates(nullptr);
        hvn::win::Prompter::ClearLog();
    }
    // Without a set the part goes to the main data set. The raw pointer stays usable in the test
    // after the move.
    Part* AddPart(const std::wstring& name, CorvanCore::DataSet* set = nullptr)
    {
        Part* part = scenetest::NewPart(name);
        db().MoveItemToDataSet(set ? set : db().GetMainDataSet(), part, false);
        return part;
    }
    CorvanCore::Database& db() { return *app.GetDatabase(); }
    // Reads the mode from the material and not through the source, so a check does not depend on
    // the code it checks. SetMode likewise writes past the source, which lets a test set a
    // starting mode without a question or a notification.
    int Mode(Part* part) { return CorvanCore::GetOrCreatePartMaterial(*part)->GetViewMode(); }
    void SetMode(Part* part, int mode) { CorvanCore::GetOrCreatePartMaterial(*part)->SetViewMode(mode); }

    CorvanCore::Application app;
    OperationManager manager;
    MemoryQuestions memory;
    MNotifier notifier;
    // Built from a reference to the notifier, so it has to be declared after it.
    doctest_support::CodeRecorder codes{notifier};
    PartListParts source;
};

} // namespace

TEST(PartListPartsRules, RebuildAdjustsOnlyModesZeroToThree)
{
    struct Case {
        int mode, state;
        bool has, had;
        int expected;
    };
    // State 2 gives 5 whatever the mode, even for 4. Otherwise mode 0 becomes 2 with has and 1
    // without; mode 1 rises to 2 when has is true and had is false, so {1, 0, true, false} gives 2
    // but {1, 0, true, true} stays 1; modes 2 and 3 fall back to 1 without has; 4, 5 and 6 stay.
    const Case cases[] = {
        {0, 0, true, true, 2},  {0, 1, false, true, 1}, {1, 0, true, false, 2}, {1, 0, true, true, 1},
        {2, 0, false, true, 1}, {3, 1, false, true, 1}, {3, 0, true, true, 3},  {4, 0, false, true, 4},
        {6, 1, false, false, 6}, {1, 2, true, true, 5}, {4, 2, false, true, 5}, {5, 0, true, true, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PartListParts::AdjustedShadingMode(c.mode, c.state, c.has, c.had), c.expected)
            << c.mode << ' ' << c.state << ' ' << c.has << c.had;
}

TEST_F(PartListPartsTest, CollectsThePartsOfADataSetInOrder)
{
    Part* a = AddPart(L"a");
    // An item that is no part, placed between the two parts: the rows have to skip it and still
    // keep a before b.
    db().MoveItemToDataSet(db().GetMainDataSet(), new scenetest::Machine(), false);
    Part* b = AddPart(L"b");
    std::vector<PartListSource::Item*> rows;
    source.CollectRows(rows, db().GetMainDataSet());
    EXPECT_EQ(rows, (std::vector<PartListSource::Item*>{a, b}));
}

// While the preview reports itself open, showing a part in mode 6 is refused with one message box.
// The same call succeeds once no preview state is installed. The last call returns false merely
// because nothing changes, and the log still holding one entry proves that this false comes
// without a message.
TEST_F(PartListPartsTest, ShowingASixthModePartWaitsForTheSlicePreview)
{
    Part* part = AddPart(L"p");
    part->SetVisible(false);
    SetMode(part, 6);
    PreviewOpen open;
    InstallSlicePreviewState(&open);
    EXPECT_FALSE(source.SetVisible(part, true));
    EXPECT_FALSE(part->IsVisible());
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);

    InstallSlicePreviewState(nullptr);
    EXPECT_TRUE(source.SetVisible(part, true));
    EXPECT_TRUE(source.IsVisible(part));
    EXPECT_FALSE(source.SetVisible(part, true)); // unchanged
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
}

// Walks modes 1, 4 and 6 through a refusal and a consent. A refusal must leave the mode at 5 and
// post nothing; a consent must change the mode, leave the mesh in state 1 and post one change
// code.
TEST_F(PartListPartsTest, ModesOnAPartOnDiskAskToLoadItAndNoKeepsTheMode)
{
    Part* part = AddPart(L"p");
    SetMode(part, 5);
    for (int mode : {1, 4, 6}) {
        // Set anew in each round, because the consent in the round before left the mesh in state 1
        // and no question would be due.
        part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::OnDisk);
        memory.asked.clear();
        memory.answer = false;
        EXPECT_FALSE(source.SetShadingMode(part, mode)) << mode;
        EXPECT_EQ(Mode(part), 5);
        // Exactly one question: for state 1, with the flag that lets the user be asked.
        EXPECT_EQ(memory.asked, (std::vector<std::pair<int32_t, bool>>{{1, true}}));
        EXPECT_TRUE(codes.codes.empty());

        memory.answer = true;
        EXPECT_TRUE(source.SetShadingMode(part, mode)) << mode;
        EXPECT_EQ(source.GetShadingMode(part), mode);
        EXPECT_EQ(source.GetMemoryState(part), 1);
        EXPECT_EQ(codes.codes, std::vector<int32_t>{PartListParts::kShadingChanged});
        // The recorder accumulates, and the next round expects it to be empty after its refusal.
        // The direct reset to mode 5 that follows posts no code.
        codes.codes.clear();
        SetMode(part, 5);
    }
    // Wireframe modes need the standard storage; the box needs nothing.
    memory.asked.clear();
    memory.answer = false;
    // The last round left the mesh in state 1, which is enough for mode 1, 4 or 6 but not for 3,
    // so the question is now for state 0.
    EXPECT_FALSE(source.SetShadingMode(part, 3));
    EXPECT_EQ(memory.asked, (std::vector<std::pair<int32_t, bool>>{{0, true}}));
    EXPECT_FALSE(source.SetShadingMode(part, 5)); // already so
}

// The mode chosen for an absent mesh is not undone by loading: 5 is outside the modes that a
// rebuild adjusts, so the part stays a box until somebody picks another mode.
TEST_F(PartListPartsTest, ARebuildShowsAMeshOnDiskAsABoxAndKeepsItAfterLoading)
{
    Part* part = AddPart(L"p");
    SetMode(part, 0);
    source.UpdateItemState(part);
    // Mode 0 resolves to 2 or 1 depending on whether the test mesh brings a wireframe, so the
    // expected value is worked out from the mesh.
    EXPECT_EQ(Mode(part), part->GetStl()->GetHybrid().HasWireframe(false) ? 2 : 1);
    part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::OnDisk);
    source.UpdateItemState(part);
    EXPECT_EQ(Mode(part), 5);
    part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Standard);
    source.UpdateItemState(part);
    EXPECT_EQ(Mode(part), 5);
}

// The full path is folder, current name and extension joined: "C:\parts\" + "bracket" + ".stl". It
// therefore follows a rename, although the file on disk may still bear the former name.
TEST_F(PartListPartsTest, NamesPathsAndMainParts)
{
    Part* part = AddPart(L"bracket");
    CorvanCore::OriginalFileInfo* file = part->GetOriginalFileInfo();
    ASSERT_NE(file, nullptr);
    file->folder = L"C:\\parts\\";
    file->extension = L".stl";
    // With this flag at false the source reports the part as saved to its original file. The
    // rename to the same name must leave that so, and the real rename must end it.
    part->GetUniquePart()->SetOriginalFileSyncState(false);
    EXPECT_EQ(source.GetFullPath(part), L"C:\\parts\\bracket.stl");

    EXPECT_FALSE(source.SetName(part, L"bracket"));
    EXPECT_TRUE(source.IsSavedToOriginalFile(part));
    EXPECT_TRUE(codes.codes.empty());
    EXPECT_TRUE(source.SetName(part, L"holder"));
    EXPECT_EQ(source.GetName(part), L"holder");
    EXPECT_FALSE(source.IsSavedToOriginalFile(part));
    EXPECT_EQ(source.GetFullPath(part), L"C:\\parts\\holder.stl");

    auto* other = new CorvanCore::DataSet();
    db().AddDataSet(other);
    Part* alone = AddPart(L"alone", other);
    // Made from the first part, so its main part name is that part's new name, and it is the one
    // copy counted at the end.
    auto* copy = new Part(*part, false);
    db().MoveItemToDataSet(other, copy, false);
    EXPECT_EQ(source.GetMainPartName(copy), L"holder");
    // A platform part stands on a main twin; without it there is no main name.
    EXPECT_EQ(source.GetMainPartName(alone), L"alone");
    // The twin is recognised by sharing the mesh pointer, not by its name.
    for (Part* twin : CorvanCore::DataSetQuery<Part>(db().GetMainDataSet()))
        if (twin->GetStl() == alone->GetStl()) {
            // The loop is left at once, since removing an item changes the set being walked.
            db().RemoveItem(twin, false);
            break;
        }
    EXPECT_EQ(source.GetMainPartName(alone), L"");
    EXPECT_EQ(source.GetCopyCount(part), 1);
}

// A fresh part is in state 0 already. Asking for that state counts as success but leaves the undo
// list as it was, while an unknown state such as 7 is reported as failure.
TEST_F(PartListPartsTest, TheSameMemoryStateNeedsNoOperation)
{
    Part* part = AddPart(L"p");
    const size_t steps = manager.GetUndoList().size();
    EXPECT_TRUE(source.SetMemoryState(part, 0));
    EXPECT_EQ(manager.GetUndoList().size(), steps);
    EXPECT_FALSE(source.SetMemoryState(part, 7)); // no such state
}

// The repeated support call returns false and adds no step, so three setter calls leave two steps.
// They are undone in reverse: first the solid flag returns while support stays set, then support
// goes.
TEST_F(PartListPartsTest, SupportAndSolidFlagsAreUndoableSteps)
{
    Part* part = AddPart(L"p");
    ASSERT_FALSE(source.IsSupport(part));
    EXPECT_TRUE(source.SetSupportFlag(part, true));
    EXPECT_FALSE(source.SetSupportFlag(part, true));
    EXPECT_TRUE(source.IsSupport(part));
    EXPECT_TRUE(source.SetSolidFlag(part, false));
    EXPECT_FALSE(source.IsSolid(part));
    ASSERT_EQ(manager.GetUndoList().size(), 2u);
    manager.Undo();
    EXPECT_TRUE(source.IsSolid(part));
    EXPECT_TRUE(source.IsSupport(part));
    manager.Undo();
    EXPECT_FALSE(source.IsSupport(part));
}

// Every value a row sets is one undo step named after what changed: undo gives the old value
// back and redo the new one.
TEST_F(PartListPartsTest, RowEditsAreNamedUndoSteps)
{
    // Step names are compared as English text, so strings have to be loaded from this module
    // during the test; the handle is reset at the end.
    AfxSetResourceHandle(LoadLibraryW(L"Corvan_English.dll"));
    Part* part = AddPart(L"p");
    ASSERT_NE(part->GetStl()->GetWireframe(), nullptr);
    const float angle = source.GetWireframeAngle(part);
    // One edit to try: change performs it and tells whether it took, changed looks at the value
    // afterwards, and step is the name expected in the undo list.
    struct Row {
        const char* what;
        std::function<bool()> change;
        std::function<bool()> changed;
        const wchar_t* step;
    };
    const Row rows[] = {
        {"name", [&] { return source.SetName(part, L"q"); }, [&] { return source.GetName(part) == L"q"; },
         L"Rename part"},
        {"transparency", [&] { return source.SetTransparent(part, true); }, [&] { return source.IsTransparent(part); },
         L"Part transparency"},
        {"wireframe angle", [&] { source.SetWireframeAngle(part, angle + 10.0f); return true; },
         [&] { return source.GetWireframeAngle(part) == angle + 10.0f; }, L"Wireframe angle"},
        {"support flag", [&] { return source.SetSupportFlag(part, true); }, [&] { return source.IsSupport(part); },
         L"Part support or solid flag"},
    };
    // The rows share one part and each ends with a redo, so later edits run on a part that keeps
    // the earlier ones.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const size_t steps = manager.GetUndoList().size();
        // The value must differ beforehand, or the edit would have nothing to do and the step
        // count would prove nothing.
        ASSERT_FALSE(row.changed());
        ASSERT_TRUE(row.change());
        EXPECT_TRUE(row.changed());
        ASSERT_EQ(manager.GetUndoList().size(), steps + 1);
        EXPECT_EQ(manager.GetUndoStepName(), row.step);
        manager.Undo();
        EXPECT_FALSE(row.changed()) << "undone";
        EXPECT_EQ(manager.GetRedoStepName(), row.step);
        manager.Redo();
        EXPECT_TRUE(row.changed()) << "redone";
    }
    AfxSetResourceHandle(nullptr);
}

TEST_F(PartListPartsTest, PlacementVolumesAreMeasuredAgainOnlyAfterAChange)
{
    Part* part = AddPart(L"block");
    // Measures directly, past anything the source remembers. The exact comparisons below hold
    // because the same calculation with the same arguments gives the same double.
    const auto measured = [&] {
        double height = 0, area = 0, volume = 0;
        Operations::GetPartDownFacingStatisticsWithSubParts(part, height, area, volume, 0, 30.0f, 0);
        return volume;
    };
    MStlBase* mesh = part->GetStl();
    mesh->Translate(0, 0, 100);
    const double lifted = source.GetPlacementVolume(part);
    EXPECT_GT(lifted, 0);
    EXPECT_EQ(lifted, measured());
    EXPECT_EQ(source.GetPlacementVolume(part), lifted);
    // Higher mesh, then a placement that lowers it again.
    mesh->Translate(0, 0, 100);
    const double higher = source.GetPlacementVolume(part);
    EXPECT_GT(higher, lifted);
    EXPECT_EQ(higher, measured());
    // The mesh now stands 200 above its start, and moving the part by -150 leaves 50. This change
    // is in the part's transformation and not in the mesh, so a remembered volume has to be
    // dropped for either kind of change.
    MMTransformMatrix down;
    down.SetTranslation(MMPoint3d<double>(0, 0, -150));
    part->SetTransformation(down);
    EXPECT_LT(source.GetPlacementVolume(part), higher);
    EXPECT_EQ(source.GetPlacementVolume(part), measured());
}
