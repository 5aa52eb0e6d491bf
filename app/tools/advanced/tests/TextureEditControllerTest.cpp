// The texture controller on a real document: making a texture from a picture on the marked
// triangles, the edit that only a commit makes undoable, cancelling, and deleting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../../document/tests/DocumentFixture.h"
#include "../../../model/scene/tests/SceneTestSupport.h"
#include "../../../ui/mouse/tests/MouseTestSupport.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/assembly/SurfaceTexture.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/tests/PictureWriters.h"
#include "slicing/textures/TextureProjection.h"
#include "tools/advanced/textures/TextureDialog.h"
#include "tools/advanced/textures/TextureEditController.h"
#include "ui/controlkit/dialogs/CDropContainer.h"

namespace {

using Textures::TextureEditController;

// The tests run a controller against a cube in a document, with this listener counting the
// creations and deletions it announces. The fixture selects the cube, lets the controller find its
// target and offers a small picture to make textures from. A creation or edit stays open until it
// is committed or cancelled, and the tests read the undo list, edit state and texture list around
// those calls. Further tests cover 3D records, mesh revisions, shared meshes, storage states and
// swap files. The dialog tests build on the same fixture and work the controls through window
// messages.
struct Counter : MListener {
    Counter() { SetEnabled(true); }
    void OnNotify(INotification* n) override
    {
        // The comparison adds 1 when the notification is of that type and 0 otherwise, so other
        // notifications leave both counts alone.
        created += dynamic_cast<Textures::TextureCreated*>(n) != nullptr;
        deleted += dynamic_cast<Textures::TextureDeleted*>(n) != nullptr;
    }
    int created = 0, deleted = 0;
};

// The document base supplies the database, the undo manager and the recorded messages. A test
// starts with one selected, unmarked part, and the controller idle on it.
class TextureEditControllerTest : public doctest_support::DocumentTest {
protected:
    TextureEditControllerTest()
    {
        part = new CorvanCore::Part(scenetest::Cube(10000));
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        part->SetSelected(true);
        // The target is worked out from the selection, so this has to come after the part is
        // selected, and again whenever a test changes the selection.
        controller.EvaluateTarget();
        controller.GetNotifier().AddListener(&counter);
    }
    // The counter is declared after the controller and so is destroyed first. Removing it here
    // keeps the notifier from holding a pointer to a dead listener.
    ~TextureEditControllerTest() override { controller.GetNotifier().RemoveListener(&counter); }
    void MarkAll()
    {
        part->GetStl()->ForEachTriangle([this](MStlTriangle* t) { part->GetMarking()->Mark(t); });
    }
    // Marks the whole cube first, because a successful creation clears the marks. The creation is
    // still open on return, so a test that wants an ordinary edit commits it before going on.
    MStlTexture* Create()
    {
        MarkAll();
        return controller.CreateTextureFromFile(picture.WidePath());
    }
    // Kind of the newest undo step, or 0 when there is none.
    int32_t LastKind() { return manager.GetUndoList().empty() ? 0 : manager.GetUndoList().back()->GetOperation()->GetKind(); }

    // A member rather than a local of the loop, so that one of the revision cases can take its
    // starting revision again part way through.
    MStlRevisionSystem::MRevGuid before;
    // The vector holds one colour value per pixel: 4 * 4 = 16.
    picture_test::TempFile picture{picture_test::EncodeBmp(4, 4, std::vector<uint32_t>(16, 0xFF808080))};
    CorvanCore::Part* part = nullptr;
    TextureEditController controller;
    Counter counter;
};

TEST_F(TextureEditControllerTest, NoMarkedTriangleWarnsAndMakesNothing)
{
    ASSERT_EQ(controller.GetTargetPart(), part);
    // Counted after the fixture's own setup, so the comparison does not depend on how many steps
    // that setup made.
    const size_t steps = manager.GetUndoList().size();
    EXPECT_EQ(controller.CreateTextureFromFile(picture.WidePath()), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    // The refusal is told to the user once, and nothing else changes: no step, no texture, no open
    // edit.
    EXPECT_EQ(Messages().front(), Text(TextureEditController::kNoMarkedTriangles));
    EXPECT_EQ(controller.GetEditState(), TextureEditController::kIdle);
    EXPECT_EQ(manager.GetUndoList().size(), steps);
    EXPECT_TRUE(controller.GetTextures().empty());
}

TEST_F(TextureEditControllerTest, CreateNamesAfterTheFileTakesTheMarksAndUnmarks)
{
    MStlTexture* texture = Create();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(LastKind(), TextureEditController::kCreateKind);
    // The expected name is the file name without folder and extension, as in "/a/b.bmp" giving
    // "b". Cutting at the last dot keeps earlier dots in the name.
    std::wstring title = picture.WidePath().substr(picture.WidePath().find_last_of(L"/") + 1);
    title.erase(title.find_last_of(L'.'));
    EXPECT_EQ(texture->m_name, title);
    EXPECT_EQ(texture->GetTriangleCount(), part->GetStl()->CountTriangles());
    EXPECT_EQ(part->GetMarking()->CountMarkedTriangles(), 0u);
    // The undo step already exists, yet the creation counts as open until it is committed or
    // cancelled.
    EXPECT_EQ(controller.GetEditState(), TextureEditController::kCreating);
    EXPECT_EQ(counter.created, 1);
    EXPECT_EQ(controller.GetTextures(), std::vector<MStlTexture*>{texture});
}

TEST_F(TextureEditControllerTest, LabelTexturesAreNotListed)
{
    MStlTexture* texture = Create();
    ASSERT_NE(texture, nullptr);
    // The test is a global hook. It only filters the list: once it is emptied below, the same
    // texture shows up again, so it was not removed.
    Textures::SetLabelTextureTest([texture](const MStlTexture* t) { return t == texture; });
    EXPECT_TRUE(controller.GetTextures().empty());
    Textures::SetLabelTextureTest({});
    EXPECT_EQ(controller.GetTextures(), std::vector<MStlTexture*>{texture});
}

TEST_F(TextureEditControllerTest, UnreadablePictureLeavesNothing)
{
    // With triangles marked, the missing picture is the only reason left for the creation to fail.
    MarkAll();
    const size_t steps = manager.GetUndoList().size();
    EXPECT_EQ(controller.CreateTextureFromFile(L"/nonexistent/none.png"), nullptr);
    EXPECT_EQ(manager.GetUndoList().size(), steps);
    EXPECT_TRUE(part->GetStl()->GetTextureFactory().GetTextures().empty());
    EXPECT_EQ(controller.GetEditState(), TextureEditController::kIdle);
}

TEST_F(TextureEditControllerTest, CancellingACreationRemovesTheTexture)
{
    ASSERT_NE(Create(), nullptr);
    // Cancelling a creation has no earlier state to go back to, so the texture itself goes, and
    // listeners are told as for a deletion.
    controller.CancelEdit();
    EXPECT_TRUE(part->GetStl()->GetTextureFactory().GetTextures().empty());
    EXPECT_EQ(counter.deleted, 1);
    EXPECT_EQ(controller.GetEditState(), TextureEditController::kIdle);
}

TEST_F(TextureEditControllerTest, EditIsLiveCancelRestoresCommitIsOneStep)
{
    MStlTexture* texture = Create();
    ASSERT_NE(texture, nullptr);
    // Ends the creation. Otherwise the cancel below would remove the texture instead of restoring
    // its values.
    controller.CommitEdit(false);
    Textures::TextureParameters p = controller.GetParameters(texture, Textures::kParamAll);
    const float before = p.offsetU;

    ASSERT_TRUE(controller.BeginEdit(texture));
    p.offsetU = before + 5;
    // The last argument picks which fields are written. Here it is the U offset alone, though the
    // structure carries the full set.
    controller.ApplyParameters(p, texture, Textures::kParamOffsetU);
    EXPECT_EQ(controller.GetParameters(texture, Textures::kParamOffsetU).offsetU, before + 5) << "live";
    controller.CancelEdit();
    EXPECT_EQ(controller.GetParameters(texture, Textures::kParamOffsetU).offsetU, before);

    ASSERT_TRUE(controller.BeginEdit(texture));
    controller.SetLogProvider([] { return std::wstring(L"[OffsetU] = 5"); });
    controller.ApplyParameters(p, texture, Textures::kParamOffsetU);
    // Counted after the live change, so the one step expected below is the commit's own.
    const size_t steps = manager.GetUndoList().size();
    controller.CommitEdit(false);
    EXPECT_EQ(manager.GetUndoList().size(), steps + 1);
    EXPECT_EQ(LastKind(), TextureEditController::kCommitKind);
    EXPECT_EQ(controller.GetParameters(texture, Textures::kParamOffsetU).offsetU, before + 5);
    EXPECT_EQ(controller.GetEditState(), TextureEditController::kIdle);
}

TEST_F(TextureEditControllerTest, DeletingTheEditedTextureOnlyEndsTheEdit)
{
    MStlTexture* texture = Create();
    ASSERT_NE(texture, nullptr);
    controller.CommitEdit(false);
    ASSERT_TRUE(controller.BeginEdit(texture));
    // Deleting the texture under edit only closes the edit, and the texture is still listed. It
    // takes the second call, made while idle, to delete it.
    controller.DeleteTextures({texture});
    EXPECT_EQ(controller.GetTextures().size(), 1u);
    EXPECT_EQ(controller.GetEditState(), TextureEditController::kIdle);
    controller.DeleteTextures({texture});
    EXPECT_TRUE(controller.GetTextures().empty());
    EXPECT_EQ(LastKind(), TextureEditController::kDeleteKind);
}

TEST_F(TextureEditControllerTest, ApplyTakesTexturesOffTheMarkedTrianglesAndDropsEmptyOnes)
{
    MStlTexture* texture = Create();
    ASSERT_NE(texture, nullptr);
    controller.CommitEdit(false);
    const uint32_t all = texture->GetTriangleCount();
    MStlTriangle* first = nullptr;
    // Keeps the first triangle the walk visits; later visits leave the pointer as it is.
    part->GetStl()->ForEachTriangle([&](MStlTriangle* t) { first = first ? first : t; });
    part->GetMarking()->Mark(first);
    controller.ApplyTextures({texture});
    // Only the marked triangle loses the texture: of the cube's 12 triangles 11 keep it. The step
    // has the deletion kind even though the texture stays.
    EXPECT_EQ(texture->GetTriangleCount(), all - 1);
    EXPECT_FALSE(texture->IsAppliedTo(first));
    EXPECT_EQ(LastKind(), TextureEditController::kDeleteKind);
    EXPECT_EQ(part->GetMarking()->CountMarkedTriangles(), 0u);

    // The marks were used up by the call above, so the whole cube is marked again. This takes the
    // remaining triangles as well.
    MarkAll();
    controller.ApplyTextures({texture});
    EXPECT_TRUE(controller.GetTextures().empty()) << "a texture on no triangle goes";
}

// After the changes that may leave a texture on no triangle, such textures go, label
// textures excepted; a texture that still covers triangles stays.
TEST_F(TextureEditControllerTest, TexturesOnNoTriangleGoAfterAChange)
{
    MStlTexture* kept = Create();
    ASSERT_NE(kept, nullptr);
    controller.CommitEdit(false);
    MStlTextureFactory& factory = part->GetStl()->GetTextureFactory();
    for (int32_t code : {9, 13, 33}) {
        SCOPED_TRACE(code);
        // Two textures on no triangle are made per round. The first must go, while the second is
        // protected by being declared a label.
        factory.CreateTexture();
        MStlTexture* label = factory.CreateTexture();
        Textures::SetLabelTextureTest([label](const MStlTexture* t) { return t == label; });
        // The counter runs on through the rounds, so each round compares with its own starting
        // value.
        const int deleted = counter.deleted;
        controller.HandleDocumentCode(code, 0);
        Textures::SetLabelTextureTest({});
        EXPECT_EQ(factory.GetTextures(), (std::vector<MStlTexture*>{kept, label}));
        EXPECT_EQ(counter.deleted, deleted + 1);
        // Clears the label away so that the next round starts with the kept texture alone.
        RemoveTexture(label, *part->GetStl());
    }
    MStlTexture* empty = factory.CreateTexture();
    controller.HandleDocumentCode(5, 0);
    EXPECT_EQ(factory.GetTextures(), (std::vector<MStlTexture*>{kept, empty})) << "other codes drop nothing";
}

TEST_F(TextureEditControllerTest, TwoSelectedPartsLeaveNoTarget)
{
    auto* other = new CorvanCore::Part(scenetest::Cube(5000, 20000));
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), other, false);
    other->SetSelected(true);
    // The controller has to be asked again after the selection changed. With two parts selected it
    // gives up the target it had.
    controller.EvaluateTarget();
    EXPECT_EQ(controller.GetTargetPart(), nullptr);
}

// The first texture of the part's mesh (a fresh object after an undo read the mesh back).
MStlTexture* FirstTexture(CorvanCore::Part* part)
{
    const auto& textures = part->GetStl()->GetTextureFactory().GetTextures();
    return textures.empty() ? nullptr : textures.front();
}

// A missing record gives an empty list, which differs from any three expected values, so a
// comparison fails cleanly instead of reading through null.
std::vector<int32_t> RecordValues(const HvnAM::SurfaceTexture* entry)
{
    if (!entry)
        return {};
    return {entry->parameters->dispWhite, entry->parameters->dispBlack, entry->parameters->maxError};
}

// The newest history event of the mesh: its key and description.
std::pair<std::wstring, std::wstring> LastEvent(MStlBase* mesh)
{
    // A mesh without history, or with an empty one, gives two empty strings. Events are appended,
    // so the newest sits at the last index.
    MHistory* history = CorvanCore::HistoryUtilities::GetMeshHistory(mesh);
    if (!history || history->GetCount() == 0)
        return {};
    const MHistoryMilestone* m = history->Get(history->GetCount() - 1);
    return {m->key, m->comment};
}

// The 3D record as the page's 3D column and the properties dialog reach it: each change its
// own undo step and history event; undone, the record is as before; a deleted texture takes
// its record with it.
TEST_F(TextureEditControllerTest, ThreeDRecordAddEditRemoveEachOneStepWithHistory)
{
    MStlTexture* texture = Create();
    ASSERT_NE(texture, nullptr);
    controller.CommitEdit(false);
    MStlBase* mesh = part->GetStl();
    EXPECT_FALSE(controller.Is3DTexture(texture));
    EXPECT_FALSE(controller.Remove3DTexture(texture)) << "nothing to remove";

    Textures::TextureState on;
    on.is3D = true;
    // The mask limits the change to the 3D flag. Setting that flag is what adds the record, with
    // the default values.
    controller.ApplyState(texture, on, Textures::kState3D);
    ASSERT_TRUE(controller.Is3DTexture(texture));
    EXPECT_EQ(LastKind(), TextureEditController::kAdd3DKind);
    int32_t defaults[3];
    TextureEditController::Default3DValues(defaults);
    EXPECT_EQ(RecordValues(controller.Find3DTexture(texture)), (std::vector<int32_t>{-2000, 2000, 500}));
    EXPECT_EQ(std::vector<int32_t>(defaults, defaults + 3), (std::vector<int32_t>{-2000, 2000, 500}));
    EXPECT_TRUE(controller.GetParameters(texture, Textures::kParamDisplacement).displacement);
    EXPECT_TRUE(controller.GetState(texture, Textures::kState3D).is3D);
    auto [key, comment] = LastEvent(mesh);
    EXPECT_EQ(key, L"3DTextureAdded");
    EXPECT_NE(comment.find(L"[" + Text(2180) + L"] = " + texture->m_name + L"\n"), std::wstring::npos) << comment;
    // Records hold units of 1/10000 mm and the history text shows millimetres with three decimals:
    // -2000 / 10000 = -0.200, and 500 / 10000 = 0.050.
    EXPECT_NE(comment.find(L"[" + Text(2181) + L"] = -0.200\n"), std::wstring::npos) << comment;
    EXPECT_NE(comment.find(L"[" + Text(2183) + L"] = 0.050\n"), std::wstring::npos) << comment;
    const size_t steps = manager.GetUndoList().size();
    EXPECT_FALSE(controller.Add3DTexture(texture)) << "one record per texture";
    EXPECT_EQ(manager.GetUndoList().size(), steps);

    // The properties dialog writes through the current texture.
    ASSERT_TRUE(controller.BeginEdit(texture));
    float shown[3];
    ASSERT_TRUE(controller.GetTextureValues(shown));
    EXPECT_EQ(shown[2], 500.0f);
    // Fractions are cut off towards zero when the values are stored: -1234.9 becomes -1234, not
    // -1235.
    controller.SetTextureValues({-1234.9f, 3000.0f, 250.0f});
    EXPECT_EQ(LastKind(), TextureEditController::kEdit3DKind);
    EXPECT_EQ(RecordValues(controller.Find3DTexture(texture)), (std::vector<int32_t>{-1234, 3000, 250}));
    EXPECT_EQ(LastEvent(mesh).first, L"3DTextureEdited");
    // Closes the edit session only. The changed record is already an undo step of its own, and the
    // first Undo below is the one that takes it back.
    controller.CancelEdit();

    ASSERT_TRUE(manager.Undo());
    // The texture is looked up again after each undo and redo, since the earlier pointer may
    // belong to an object that is gone.
    MStlTexture* back = FirstTexture(part);
    EXPECT_EQ(RecordValues(controller.Find3DTexture(back)), (std::vector<int32_t>{-2000, 2000, 500})) << "edit undone";
    ASSERT_TRUE(manager.Undo());
    back = FirstTexture(part);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(controller.Is3DTexture(back)) << "add undone";
    ASSERT_TRUE(manager.Redo());
    back = FirstTexture(part);
    ASSERT_TRUE(controller.Is3DTexture(back));

    // A state with the 3D flag left at its default, off, is the counterpart of the state above and
    // removes the record.
    Textures::TextureState off;
    controller.ApplyState(back, off, Textures::kState3D);
    EXPECT_FALSE(controller.Is3DTexture(back));
    EXPECT_EQ(LastKind(), TextureEditController::kRemove3DKind);
    EXPECT_EQ(LastEvent(part->GetStl()).first, L"3DTextureDeleted");

    // Puts a record back so that the deletion has one to take along.
    ASSERT_TRUE(controller.Add3DTexture(back));
    controller.DeleteTextures({back});
    EXPECT_EQ(LastKind(), TextureEditController::kDeleteKind);
    const HvnAM::AssemblyComponent* component = HvnAM::GetAssemblyComponent(part->GetStl());
    // The component itself stays with the mesh; it is its list of records that must be empty.
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->surfaceTextures.textures.empty()) << "no record left on a deleted texture";
}

// What was made from the mesh before (an export, slices) no longer matches it after a kept
// texture change: each gives the mesh a new revision.
TEST_F(TextureEditControllerTest, KeptChangesMakeANewRevisionOfTheMesh)
{
    MStlTexture* texture = Create();
    ASSERT_NE(texture, nullptr);
    MStlBase* mesh = part->GetStl();
    // The cases run in this order on one mesh. The first commits the creation made above, the
    // second takes the texture off the whole cube and so drops it, and the third therefore makes a
    // new one.
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"commit", [&] { controller.CommitEdit(false); }},
        {"take off the marked", [&] { MarkAll(); controller.ApplyTextures({texture}); }},
        {"delete", [&] {
             MStlTexture* again = Create();
             controller.CommitEdit(false);
             // Creating and committing would already change the revision. Taking it again here
             // makes the comparison in the loop measure the deletion alone.
             before = MStlRevisionSystem::GetRevisionGuid(mesh, true);
             controller.DeleteTextures({again});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        before = MStlRevisionSystem::GetRevisionGuid(mesh, true);
        c.change();
        EXPECT_FALSE(MStlRevisionSystem::GetRevisionGuid(mesh, true) == before);
    }
}

TEST_F(TextureEditControllerTest, OnAPlatformTheTexturedCopyTakesItsOwnMeshAndOneUndoSharesAgain)
{
    CorvanCore::Database& db = *Db();
    auto* platform = new CorvanCore::DataSet();
    db.AddDataSet(platform);
    // Virtual copies share the mesh of the part they come from, so three parts now stand on one
    // mesh.
    CorvanCore::Part* a = part->CreateVirtualCopy();
    CorvanCore::Part* b = part->CreateVirtualCopy();
    db.MoveItemToDataSet(platform, a, false);
    db.MoveItemToDataSet(platform, b, false);
    db.ActivateDataSet(platform);
    // The original is deselected because two selected parts would leave the controller without a
    // target.
    part->SetSelected(false);
    a->SetSelected(true);
    controller.EvaluateTarget();
    ASSERT_EQ(controller.GetTargetPart(), a);
    MStlBase* shared = part->GetStl();
    ASSERT_EQ(a->GetStl(), shared);
    const uint32_t mainParts = CorvanCore::DataSet::CountParts(db.GetMainDataSet(), false);
    // The marks are set through the copy's own marking, although the triangles belong to the
    // shared mesh.
    shared->ForEachTriangle([a](MStlTriangle* t) { a->GetMarking()->Mark(t); });

    const size_t steps = manager.GetUndoList().size();
    EXPECT_EQ(controller.CreateTextureFromFile(L"/nonexistent/none.png"), nullptr);
    EXPECT_EQ(manager.GetUndoList().size(), steps);
    // Giving the copy its own mesh must not outlast a failed creation, or the copy would be cut
    // off from the others with nothing to undo.
    EXPECT_EQ(a->GetStl(), shared) << "a failed creation leaves no copy behind";
    EXPECT_EQ(CorvanCore::DataSet::CountParts(db.GetMainDataSet(), false), mainParts);
    // The marks survive the failure, which lets the creation below go ahead without marking again.
    ASSERT_GT(a->GetMarking()->CountMarkedTriangles(), 0u);

    MStlTexture* texture = controller.CreateTextureFromFile(picture.WidePath());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(LastKind(), TextureEditController::kCreateKind);
    // The textured copy has left the shared mesh, while the second copy and the original still use
    // it.
    EXPECT_NE(a->GetStl(), shared);
    EXPECT_EQ(b->GetStl(), shared);
    EXPECT_EQ(part->GetStl(), shared);
    EXPECT_TRUE(shared->GetTextureFactory().GetTextures().empty()) << "the other sharers see no texture";
    EXPECT_EQ(a->GetStl()->GetTextureFactory().GetTextures(), std::vector<MStlTexture*>{texture});
    // The split mesh gets a main part of its own, one more than before, and the copy is now found
    // to belong to that one.
    EXPECT_EQ(CorvanCore::DataSet::CountParts(db.GetMainDataSet(), false), mainParts + 1);
    CorvanCore::Part* copy = CorvanCore::Database::FindMainPart(a, &db);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, part);
    EXPECT_EQ(copy->GetMarking()->CountMarkedTriangles(), 0u) << "the new main part is left unmarked";

    // A single undo has to reverse the texture, the split mesh and the new main part together.
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(a->GetStl(), shared);
    EXPECT_EQ(b->GetStl(), shared);
    EXPECT_TRUE(shared->GetTextureFactory().GetTextures().empty());
    EXPECT_EQ(CorvanCore::DataSet::CountParts(db.GetMainDataSet(), false), mainParts) << "the copy went with the step";
    EXPECT_EQ(CorvanCore::Database::FindMainPart(a, &db), part);
    // The shared mesh is still the plain cube: 6 faces of 2 triangles each.
    EXPECT_EQ(shared->CountTriangles(), 12u);

    ASSERT_TRUE(manager.Redo());
    EXPECT_NE(a->GetStl(), shared);
    EXPECT_EQ(b->GetStl(), shared);
    // Asks for the texture afresh, as the pointer from before the undo may no longer be valid.
    EXPECT_NE(FirstTexture(a), nullptr);
    EXPECT_TRUE(shared->GetTextureFactory().GetTextures().empty());
}

TEST_F(TextureEditControllerTest, AnEditOnAMeshOutOfMemoryAsksToBringItBack)
{
    MStlTexture* texture = Create();
    ASSERT_NE(texture, nullptr);
    controller.CommitEdit(false);
    mousetest::AnsweringMemory memory;
    // The hook keeps a pointer to a local object, so it has to be taken out again before the test
    // returns.
    DocumentHooks::InstallPartMemoryStates(&memory);
    // A mesh in the standard state opens without a question. In the other two states there is one
    // question, and the answer decides whether the edit opens.
    struct Case {
        MStlStorageState state;
        bool yes;
        int asked;
        bool opened;
    } cases[] = {
        {MStlStorageState::Standard, false, 0, true},
        {MStlStorageState::Compact, false, 1, false},
        {MStlStorageState::Compact, true, 1, true},
        {MStlStorageState::OnDisk, false, 1, false},
        {MStlStorageState::OnDisk, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state) * 10 + c.yes);
        part->GetStl()->GetHybrid().SetStorageState(c.state);
        // The page's list is where an edit is opened from.
        const std::vector<MStlTexture*> listed = controller.GetTextures();
        // The list is fetched anew in each round, because changing the storage state may replace
        // the texture objects. It must still name the texture while the mesh is out of memory.
        ASSERT_EQ(listed.size(), 1u);
        MStlTexture* shown = listed.front();
        memory.yes = c.yes;
        memory.asked = 0;
        EXPECT_EQ(controller.BeginEdit(shown), c.opened);
        EXPECT_EQ(memory.asked, c.asked);
        EXPECT_EQ(controller.GetEditState(), c.opened ? TextureEditController::kEditing : TextureEditController::kIdle);
        // Agreeing brings the mesh back to the standard state; refusing leaves it in the state it
        // was in.
        EXPECT_EQ(part->GetStl()->GetStorageState(), c.opened ? MStlStorageState::Standard : c.state);
        controller.CancelEdit();
        // Ends the round with the mesh in memory, whatever the answer was, so the next case sets
        // its state from the same start.
        part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Standard);
    }
    DocumentHooks::InstallPartMemoryStates(nullptr);
}

// Swap files are cleared once per process, so the edit runs in a process of its own (earlier
// cases may have used the swap folder already), over a private temporary folder.
TEST_F(TextureEditControllerTest, AnEditFirstClearsSwapFilesNoRunningProcessHolds)
{
    MStlTexture* texture = Create();
    ASSERT_NE(texture, nullptr);
    controller.CommitEdit(false);
    // In this style gtest starts the test program again for the child, which runs this test from
    // its beginning. The child therefore has its own fixture and its own once-per-process state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The return value becomes the child's exit code: 0 for success, 10 and 11 for a failed setup,
    // and 1 to 4 for the check that failed first.
    const auto run = [&]() -> int {
        char base[] = "/tmp/corvan-swap-XXXXXX";
        if (!::mkdtemp(base))
            return 10;
        ::setenv("TMP", base, 1);
        const std::string folder = GetStlOnDiskFolder();
        // Finding the base at position 0 means the swap folder lies inside the temporary one.
        // Anything else stops the run before files are touched elsewhere.
        if (folder.rfind(base, 0) != 0)
            return 11; // the folder was fixed before this case could move it
        const auto touch = [](const std::string& path) { std::ofstream(path) << "x"; };
        const auto exists = [](const std::string& path) { return std::filesystem::exists(path); };
        // A name served to one of this process's meshes, a name of a slot no process holds,
        // and a file the store never names.
        const std::string live = NextStlOnDiskFileName();
        // The slot number is one above this process's own: with slot 0 the name would be
        // "~StlOnDisk_1_1.tmp".
        const std::string stale = folder + "~StlOnDisk_" + std::to_string(AcquireStlOnDiskSlot() + 1) + "_1.tmp";
        const std::string other = folder + "notes.tmp";
        for (const std::string* path : {&live, &stale, &other})
            touch(*path);
        // Opening the edit is what triggers the clearing, so it has to be evaluated first, before
        // the three files are looked up.
        const int result = !controller.BeginEdit(texture) ? 1
                           : exists(stale)                ? 2
                           : !exists(live)                ? 3
                           : !exists(other)               ? 4
                                                          : 0;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not change the result.
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
        return result;
    };
    // The child ends without destructors: it removes the folders its own fixture made.
    const auto runAndTidy = [&] {
        // The code is kept before tidying, so the clean-up cannot affect what the parent sees.
        const int code = run();
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(picture.Path()).parent_path(), ignored);
        std::filesystem::remove_all(folder.Path(), ignored);
        return code;
    };
    // _Exit ends the child at once, without destructors or exit handlers. The empty pattern
    // accepts whatever the child printed to the error stream.
    EXPECT_EXIT(std::_Exit(runAndTidy()), ::testing::ExitedWithCode(0), "");
}

// The dialog over a created texture: what is typed into a field is applied when the field is
// left, sizes kept within 10 to 1000 % and the tile sizes following, U and V together while
// uniform; Apply keeps the edit as one step, Cancel puts the texture back.
class TextureDialogTest : public TextureEditControllerTest {
protected:
    void SetUp() override
    {
        texture = Create();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // texture and the dialog without checking them.
        ASSERT_NE(texture, nullptr);
        CDropContainer::SetDropIcon(1253); // as the main frame sets it
        controller.CreateTextureDialog(nullptr);
        // The dialog is the controller's; this pointer only borrows it, and nothing is deleted in
        // TearDown.
        dialog = controller.GetDialog();
        ASSERT_TRUE(dialog && dialog->m_hWnd);
        controller.ShowTextureDialog(true);
    }
    // Setting the text moves no focus, so the message for leaving the field is sent by hand. It is
    // handled before the call returns, and the dialog has applied the value by then.
    void Type(UINT id, const wchar_t* text)
    {
        ::SetDlgItemTextW(dialog->m_hWnd, int(id), text);
        ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), LPARAM(::GetDlgItem(dialog->m_hWnd, int(id))));
    }
    // Reads the number at the start of the field. An empty field gives 0, the same as a field
    // showing 0.
    double Read(UINT id)
    {
        wchar_t text[64] = {};
        ::GetDlgItemTextW(dialog->m_hWnd, int(id), text, 64);
        return std::wcstod(text, nullptr);
    }
    void Click(UINT id) { ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    float Scale(bool u) { auto p = controller.GetParameters(texture, Textures::kParamAll); return u ? p.scaleU : p.scaleV; }
    // The drop icon is a static setting, so it is reset for the tests that follow.
    void TearDown() override { CDropContainer::SetDropIcon(0); }

    MStlTexture* texture = nullptr;
    Textures::CDlgTexture* dialog = nullptr;
};

TEST_F(TextureDialogTest, SizesAreClampedAppliedAndCoupled)
{
    using D = Textures::CDlgTexture;
    // The tile width at 100 %, from which the widths expected for the other sizes are worked out.
    const double reference = Read(D::kTileWidth);
    ASSERT_GT(reference, 0);
    EXPECT_DOUBLE_EQ(Read(D::kSizeU), 100);
    // The rows build on one another. Typing 5 is raised to 10 and 2000 lowered to 1000 for both
    // directions; with the coupling off, 50 in V leaves U at 1000, and 200 in U leaves V at 50.
    struct Case {
        bool uniform;
        UINT field;
        const wchar_t* typed;
        double sizeU, sizeV;
    } cases[] = {
        {true, D::kSizeU, L"5", 10, 10},
        {true, D::kSizeU, L"2000", 1000, 1000},
        {false, D::kSizeV, L"50", 1000, 50},
        {false, D::kSizeU, L"200", 200, 50},
    };
    // CheckDlgButton sets the box without sending a click, so the coupling has to take effect when
    // the field is left.
    for (const Case& c : cases) {
        ::CheckDlgButton(dialog->m_hWnd, int(D::kUniform), c.uniform ? BST_CHECKED : BST_UNCHECKED);
        Type(c.field, c.typed);
        SCOPED_TRACE(testing::Message() << "typed " << std::string(c.typed, c.typed + std::wcslen(c.typed)));
        EXPECT_NEAR(Read(D::kSizeU), c.sizeU, 1e-3);
        EXPECT_NEAR(Read(D::kSizeV), c.sizeV, 1e-3);
        EXPECT_NEAR(Read(D::kTileWidth), reference * c.sizeU / 100, 1e-3);
        // The scale is the inverse of the size: 10 % gives 10, 200 % gives 0.5 and 1000 % gives
        // 0.1.
        EXPECT_NEAR(Scale(true), 100 / c.sizeU, 1e-5) << "applied live";
        EXPECT_NEAR(Scale(false), 100 / c.sizeV, 1e-5);
    }
}

TEST_F(TextureDialogTest, ApplyIsOneStepCancelRestores)
{
    using D = Textures::CDlgTexture;
    // Swaps the open creation for an ordinary edit, since cancelling a creation would remove the
    // texture. The dialog is then reloaded to show this edit.
    controller.CommitEdit(false);
    ASSERT_TRUE(controller.BeginEdit(texture));
    dialog->Reload();
    Type(D::kRotation, L"400");
    // This field limits the angle, 400 to 180, whereas the angle in a turn wraps 400 round to 40.
    EXPECT_DOUBLE_EQ(Read(D::kRotation), 180) << "clamped";
    const size_t steps = manager.GetUndoList().size();
    Click(D::kApply);
    EXPECT_EQ(manager.GetUndoList().size(), steps + 1);
    EXPECT_EQ(LastKind(), TextureEditController::kCommitKind);
    EXPECT_EQ(controller.GetEditState(), TextureEditController::kEditing) << "Apply keeps the edit open";

    Type(D::kSizeU, L"300");
    EXPECT_NEAR(Scale(true), 100.0 / 300, 1e-5);
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    // Cancel goes back to the last Apply, not to the start of the edit: the size of 300 % is
    // dropped, and the rotation of 180 applied before it stays.
    EXPECT_NEAR(Scale(true), 1, 1e-5) << "back to the applied state";
    EXPECT_EQ(controller.GetParameters(texture, Textures::kParamRotation).rotation, 180);
    EXPECT_EQ(manager.GetUndoList().size(), steps + 1);
    // The dialog is hidden rather than destroyed, so its window handle still serves here.
    EXPECT_FALSE(::IsWindowVisible(dialog->m_hWnd));
}

// "3D..." edits a record, so it is there only with one; applying every field (a projection
// change) leaves the record as it is.
TEST_F(TextureDialogTest, ThreeDPropertiesNeedARecordAndAnApplyOfAllKeepsIt)
{
    using D = Textures::CDlgTexture;
    const HWND button = ::GetDlgItem(dialog->m_hWnd, int(D::k3D));
    EXPECT_FALSE(::IsWindowEnabled(button));
    ASSERT_TRUE(controller.Add3DTexture(texture));
    // The record was added through the controller, behind the dialog's back; the reload lets the
    // button catch up with it.
    dialog->Reload();
    EXPECT_TRUE(::IsWindowEnabled(button));
    // Counted after the record was added, as that is a step of its own. CB_SETCURSEL sends no
    // notification, so the selection change is sent separately.
    const size_t steps = manager.GetUndoList().size();
    ::SendDlgItemMessageW(dialog->m_hWnd, int(D::kType), CB_SETCURSEL, 1, 0);
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(D::kType, CBN_SELCHANGE),
                   LPARAM(::GetDlgItem(dialog->m_hWnd, int(D::kType))));
    EXPECT_EQ(controller.GetParameters(texture, Textures::kParamType).type, 1);
    EXPECT_TRUE(controller.Is3DTexture(texture));
    EXPECT_EQ(manager.GetUndoList().size(), steps) << "a live change makes no step";
    EXPECT_TRUE(::IsWindowEnabled(button));
}

// The size, rotation and offset groups stay open; the projection's folds from its button and
// starts folded, the buttons below moving up with it.
TEST_F(TextureDialogTest, TheProjectionGroupFoldsTheOthersStayOpen)
{
    using D = Textures::CDlgTexture;
    // Finds a group by its control id and gives null when the dialog has none with it, which the
    // tests check before using the result.
    const auto group = [&](UINT id) -> CDropContainer* {
        for (const CDropContainerInfo& info : dialog->GetContainers())
            if (UINT(info.m_container->GetDlgCtrlID()) == id)
                return info.m_container;
        return nullptr;
    };
    for (UINT id : {D::kSizeGroup, D::kRotationGroup, D::kOffsetGroup}) {
        SCOPED_TRACE(id);
        ASSERT_NE(group(id), nullptr);
        EXPECT_TRUE(group(id)->IsDrop());
        // A group without a fold button gives the user no way to close it.
        EXPECT_EQ(group(id)->GetDropButton().m_hWnd, nullptr) << "no fold button";
    }
    EXPECT_TRUE(group(D::kSizeGroup)->IsControlMy(D::kSizeU));
    EXPECT_TRUE(group(D::kRotationGroup)->IsControlMy(D::kRotationInTurn));
    EXPECT_TRUE(group(D::kOffsetGroup)->IsControlMy(D::kStepSpin));
    CDropContainer* projection = group(D::kProjectionGroup);
    ASSERT_NE(projection, nullptr);
    ASSERT_NE(projection->GetDropButton().m_hWnd, nullptr);
    EXPECT_FALSE(projection->IsDrop());
    const HWND combo = ::GetDlgItem(dialog->m_hWnd, int(D::kType)), ok = ::GetDlgItem(dialog->m_hWnd, IDOK);
    const auto top = [&](HWND w) {
        RECT r;
        ::GetWindowRect(w, &r);
        return r.top;
    };
    EXPECT_FALSE(::IsWindowVisible(combo));
    // IsWindowVisible also looks at the parent windows. A visible size field shows that the dialog
    // itself is on screen, so the combo is hidden by the fold alone.
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog->m_hWnd, int(D::kSizeU))));
    const LONG folded = top(ok);
    ::SendMessageW(projection->GetDropButton().m_hWnd, BM_CLICK, 0, 0);
    EXPECT_TRUE(projection->IsDrop());
    EXPECT_TRUE(::IsWindowVisible(combo));
    // Screen coordinates grow downwards, so a larger top means lower on the screen.
    EXPECT_GT(top(ok), folded) << "OK moves below the opened group";
    EXPECT_GT(top(ok), top(combo));
}

// The offset step's arrows change the step only; the angle in a turn is the angle field's
// rotation brought into [0, 360), and what is typed there turns the texture the same way.
TEST_F(TextureDialogTest, TheStepsArrowsAndTheAngleInATurn)
{
    using D = Textures::CDlgTexture;
    // Sends the notification an up-down control gives its parent before it changes position, so no
    // mouse is needed.
    const auto spin = [&](int delta) {
        NMUPDOWN change{};
        change.hdr.hwndFrom = ::GetDlgItem(dialog->m_hWnd, int(D::kStepSpin));
        change.hdr.idFrom = D::kStepSpin;
        change.hdr.code = UDN_DELTAPOS;
        change.iDelta = delta;
        ::SendMessageW(dialog->m_hWnd, WM_NOTIFY, D::kStepSpin, LPARAM(&change));
    };
    const Textures::TextureParameters before = controller.GetParameters(texture, Textures::kParamAll);
    Type(D::kOffsetStep, L"1");
    spin(-1); // the up arrow of a spin of the default range
    EXPECT_DOUBLE_EQ(Read(D::kOffsetStep), 2);
    // A positive delta lowers the step: 2 - 5 would be -3, and the result is held at 0.
    spin(5);
    EXPECT_DOUBLE_EQ(Read(D::kOffsetStep), 0) << "never below 0";
    const Textures::TextureParameters after = controller.GetParameters(texture, Textures::kParamAll);
    EXPECT_EQ(after.offsetU, before.offsetU);
    EXPECT_EQ(after.offsetV, before.offsetV) << "nothing applied";
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(D::kOffsetUPlus, BN_CLICKED), 0);
    EXPECT_EQ(controller.GetParameters(texture, Textures::kParamOffsetU).offsetU, before.offsetU)
        << "a step of 0 moves nothing";

    // The turn field shows 0 up to 360, the rotation -180 to 180: 400 - 360 = 40 in both, while
    // 270 is stored as 270 - 360 = -90. An expected turn of -1 is a marker, used for 1e30, where
    // neighbouring floating-point values lie much further apart than a full turn.
    struct Case {
        UINT field;
        const wchar_t* typed;
        double rotation, inTurn;
    } cases[] = {
        {D::kRotationInTurn, L"400", 40, 40},  {D::kRotationInTurn, L"270", -90, 270},
        {D::kRotationInTurn, L"-30", -30, 330}, {D::kRotationInTurn, L"720", 0, 0},
        {D::kRotation, L"-90", -90, 270},       {D::kRotationInTurn, L"1e30", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.typed, c.typed + std::wcslen(c.typed)));
        Type(c.field, c.typed);
        const double rotation = controller.GetParameters(texture, Textures::kParamRotation).rotation;
        EXPECT_NEAR(Read(D::kRotation), rotation, 1e-3) << "both fields show one angle";
        if (c.inTurn < 0) { // any angle of the turn, but one
            // For the marked row only the ranges are checked, since no particular angle can be
            // expected. The check above that both fields agree still covers it.
            EXPECT_GE(Read(D::kRotationInTurn), 0);
            EXPECT_LT(Read(D::kRotationInTurn), 360);
            EXPECT_GE(rotation, -180);
            EXPECT_LE(rotation, 180);
            continue;
        }
        EXPECT_NEAR(rotation, c.rotation, 1e-4) << "applied";
        EXPECT_NEAR(Read(D::kRotationInTurn), c.inTurn, 1e-4);
    }
}

} // namespace
