/*
 * Runs texture editing on one target part, the single visible selected one, with at most one edit
 * open, held as a state, a current texture and a snapshot. Notices from the database and the
 * document re-evaluate the target, drop textures without triangles or close the edit. BeginEdit or
 * CreateTextureFromFile opens an edit, ApplyParameters changes the texture live, CommitEdit keeps
 * the result and CancelEdit takes it back. An edit has to end while its part is still the target,
 * because the clean-up works on the target's mesh. The 3D displacement records of textures live in
 * the mesh's assembly and are handled at the end.
 */
#include "tools/advanced/textures/TextureEditController.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/mesh/textures/MStlTextureImageImport.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/assembly/SurfaceTexture.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "slicing/textures/TextureProjection.h"
#include "tools/advanced/textures/TextureDialog.h"
#include "model/scene/core/IPreferences.h"

namespace Textures {

namespace {

// The test sits in a function-local static, which is constructed on first use, so
// SetLabelTextureTest may be called even while other static objects are still being initialised.
LabelTextureTest& LabelTest()
{
    static LabelTextureTest test;
    return test;
}

// Cuts off the folder and the last extension only: C:\a\wood.oak.png becomes wood.oak. A name that
// starts with its only dot, such as .png, is kept whole.
std::wstring FileTitle(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

void Refresh()
{
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
    CorvanCore::RedrawAllViews();
}

TextureEditController* g_current = nullptr;
// Notices are not handled inside one another (handling them sends more).
bool g_handling = false;

CorvanCore::Database* CurrentDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

} // namespace

TextureEditController* TextureEditController::Current() { return g_current; }

// Registers the listener with the database's notifier and the document's, each only if there is
// one, and becomes the controller that Current returns.
TextureEditController::TextureEditController()
{
    m_notifier.SetEnabled(true);
    if (CorvanCore::Database* db = CurrentDatabase())
        if (MNotifier* proxy = db->GetNotificationProxy())
            proxy->AddListener(&m_listener);
    if (MNotifier* document = CorvanCore::GetDocumentNotifier())
        document->AddListener(&m_listener);
    m_listener.SetEnabled(true);
    g_current = this;
    // A part selected before the controller existed will send no notice, so the target is worked
    // out once here.
    EvaluateTarget();
}

TextureEditController::~TextureEditController()
{
    // The dialog holds a reference to this controller and so has to go first.
    m_dialog.reset();
    // A controller constructed later may have taken the place already; it must not be cleared
    // then.
    if (g_current == this)
        g_current = nullptr;
}

void TextureEditController::CreateTextureDialog(CWnd* parent)
{
    if (m_dialog)
        return;
    auto dialog = std::make_unique<CDlgTexture>(*this, parent);
    // The dialog is kept only if its window was created. After a failure m_dialog stays null, so a
    // later call tries again and ShowTextureDialog does nothing.
    if (dialog->CreateHidden())
        m_dialog = std::move(dialog);
}

void TextureEditController::ShowTextureDialog(bool show)
{
    if (!m_dialog || !m_dialog->m_hWnd)
        return;
    if (show) {
        m_dialog->ShowWindow(SW_SHOW);
        m_dialog->Reload();
    } else {
        // Hiding only hides: an open edit stays open until it is committed, cancelled or ended by
        // a target change.
        m_dialog->ShowWindow(SW_HIDE);
    }
}

void TextureEditController::DestroyTextureDialog() { m_dialog.reset(); }

void TextureEditController::ClearTarget()
{
    // The part may be gone with its textures: nothing of the open edit is touched.
    m_current = nullptr;
    m_saved.reset();
    m_state = kIdle;
    m_target = nullptr;
    Send(TexturingTargetChanged());
}

// Works in stages, and one code can pass through several: 13 checks that the target still exists,
// then drops unused textures, then evaluates the target again. The order matters, since the later
// stages work on m_target.
void TextureEditController::HandleDocumentCode(int32_t code, intptr_t value)
{
    if (code == 2 || code == 1 || code == 13) {
        // The target may have left the data set.
        std::vector<CorvanCore::Part*> parts;
        CorvanCore::Database* db = CurrentDatabase();
        if (m_target && db)
            CorvanCore::CollectPartsOfDataSet(parts, db->GetActiveDataSet());
        // The target is only compared, never followed, as it may already be deleted. Without a
        // database the list stays empty and the target counts as gone.
        if (m_target && std::find(parts.begin(), parts.end(), m_target) == parts.end())
            ClearTarget();
    }
    if (code == 6) {
        // An undo or redo read the mesh back with textures of its own: the edit's texture
        // and its before-state belong to the mesh that was replaced.
        (void)value;
        m_current = nullptr;
        m_saved.reset();
        // EvaluateTarget runs for this code further down; with the state idle it sends its notice
        // even if the target is the same, so listeners read the replaced textures again.
        m_state = kIdle;
    }
    switch (code) {
    case 1: case 9: case 12: case 13: case 14: case 15: case 16: case 26: case 27: case 33:
        DropUnusedTextures();
        break;
    default: break;
    }
    switch (code) {
    case 1: case 5: case 6: case 8: case 13: case 19: case 37: EvaluateTarget(); break;
    case kMarkingNotice:
        if (m_target && m_target->GetStl()) {
            // Marking triangles during an edit cancels it. A notice that follows UnmarkAll finds a
            // count of 0 and leaves the edit open.
            if (m_state != kIdle && m_target->GetMarking() && m_target->GetMarking()->CountMarkedTriangles() > 0)
                CancelEdit();
            Send(MarkingChanged());
        }
        break;
    case 30:
        if (const int type = CorvanCore::GetPreference<int>(L"Visualisation/Renderer", L"type", 0); type == 1 || type == 2) {
            static bool told = false;
            // The message appears once per run of the program, and only once the target has
            // textures; the notice below is sent every time.
            if (!told && !GetTextures().empty()) {
                told = true;
                AfxMessageBox(37425, MB_ICONEXCLAMATION);
            }
            Send(TexturesDisabled());
        }
        break;
    default: break;
    }
}

// One completed operation can carry several changes, so each flag is tested on its own. A removed
// part takes the same path as document code 2.
void TextureEditController::HandleModelNotice(INotification* notification)
{
    namespace N = CorvanCore::Notifications;
    if (dynamic_cast<N::ClearingDatabase*>(notification)) {
        ClearTarget();
    } else if (auto* done = dynamic_cast<N::OperationCompleted*>(notification)) {
        if (done->GetChanges() & N::PartAdded)
            DropUnusedTextures();
        if (done->GetChanges() & N::PartRemoved)
            HandleDocumentCode(2, 0);
        if (done->GetChanges() & (N::SelectionChanged | N::ActiveDataSetChanged))
            EvaluateTarget();
    }
}

// A notice that arrives while another is being handled is dropped, not queued. A handler must
// therefore bring everything it changes up to date itself and cannot count on its own notices
// coming back here.
void TextureEditController::Listener::OnNotify(INotification* notification)
{
    if (g_handling)
        return;
    g_handling = true;
    if (auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(notification))
        m_owner.HandleDocumentCode(coded->GetCode(), coded->GetValue());
    else
        m_owner.HandleModelNotice(notification);
    g_handling = false;
}

// Removes textures that cover no triangles from all parts of the active data set, not just the
// target. It opens no undo step, and TextureDeleted is sent once at the end, however many went.
void TextureEditController::DropUnusedTextures()
{
    CorvanCore::Database* db = CurrentDatabase();
    if (!db)
        return;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, db->GetActiveDataSet());
    bool dropped = false;
    for (CorvanCore::Part* part : parts) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        MStlTextureFactory* factory = mesh ? mesh->FindTextureFactory() : nullptr;
        if (!factory)
            continue;
        // Label textures are the label tools' own, whatever they cover.
        const std::vector<MStlTexture*> textures = factory->GetTextures();
        // The list is a copy, because RemoveTexture changes the factory's textures while the loop
        // runs.
        for (size_t i = textures.size(); i-- > 0;) {
            MStlTexture* texture = textures[i];
            if (!texture || texture->GetTriangleCount() > 0 || IsLabelTexture(texture))
                continue;
            // Drop3DRecord looks in the target's mesh, so it can only serve textures of the target
            // part.
            if (part == m_target)
                Drop3DRecord(texture);
            // The edit is forgotten rather than ended: EndOpenEdit would restore or discard a
            // texture that is being removed here anyway.
            if (texture == m_current) {
                m_current = nullptr;
                m_saved.reset();
                m_state = kIdle;
            }
            RemoveTexture(texture, *mesh);
            dropped = true;
        }
    }
    if (dropped)
        Send(TextureDeleted());
}

MStlBase* TextureEditController::TargetMesh() const
{
    return m_target ? m_target->GetStl() : nullptr;
}

// Exactly one visible selected part becomes the target. With none or with several, for example two
// visible parts selected, the target is null.
void TextureEditController::EvaluateTarget()
{
    CorvanCore::Part* candidate = nullptr;
    if (CorvanCore::Database* db = CurrentDatabase()) {
        std::vector<CorvanCore::Part*> parts;
        CorvanCore::CollectSelectedPartsOfDataSet(parts, db->GetActiveDataSet());
        parts.erase(std::remove_if(parts.begin(), parts.end(),
                                   [](CorvanCore::Part* p) { return !p || !p->IsVisible(); }),
                    parts.end());
        if (parts.size() == 1)
            candidate = parts.front();
    }
    // The same target keeps its open edit: refreshes during an edit re-evaluate too. Its
    // listeners hear nothing then, since the page closes the dialog on a target change and
    // would leave the edit open behind a hidden dialog.
    if (candidate != m_target) {
        // Must come before m_target changes: ending an edit removes or restores a texture through
        // the mesh of the old target.
        EndOpenEdit();
        m_target = candidate;
    } else if (m_state != kIdle) {
        return;
    }
    Send(TexturingTargetChanged());
}

void SetLabelTextureTest(LabelTextureTest test)
{
    LabelTest() = std::move(test);
}

// Until a test has been set, no texture counts as a label texture.
bool IsLabelTexture(const MStlTexture* texture)
{
    return texture && LabelTest() && LabelTest()(texture);
}

// Lists what the user can work with on the target: textures that cover at least one triangle and
// are not label textures. Without a target mesh the list is empty.
std::vector<MStlTexture*> TextureEditController::GetTextures()
{
    std::vector<MStlTexture*> out;
    MStlBase* mesh = TargetMesh();
    if (!mesh)
        return out;
    for (MStlTexture* texture : mesh->GetTextureFactory().GetTextures())
        if (texture && texture->GetTriangleCount() > 0 && !IsLabelTexture(texture))
            out.push_back(texture);
    return out;
}

// Whether displacement is on is not read from the texture itself; it follows from a 3D record
// existing for it.
TextureParameters TextureEditController::GetParameters(MStlTexture* texture, uint32_t flags) const
{
    return ReadTextureParameters(texture, flags, Find3DTexture(texture) != nullptr);
}

// Changes the texture directly. Apart from displacement, which opens a step of its own, nothing
// here is undoable until CommitEdit wraps the whole edit in one step.
void TextureEditController::ApplyParameters(const TextureParameters& parameters, MStlTexture* texture, uint32_t flags)
{
    MStlBase* mesh = TargetMesh();
    if (!texture || !mesh)
        return;
    // Both calls do nothing if the record is already there or already gone, so applying the same
    // value twice adds no second undo step.
    if (flags & kParamDisplacement) {
        if (parameters.displacement)
            Add3DTexture(texture);
        else
            Remove3DTexture(texture);
    }
    ApplyTextureFields(*texture, parameters, flags);
    // The projection job is given only the mesh and the texture, so the new field values must
    // already be on the texture. Any type other than 1 is projected as planar.
    if (flags & kParamType) {
        TextureProjection job;
        job.mesh = mesh;
        job.texture = texture;
        if (parameters.type == 1)
            ProjectCylindrical(job);
        else
            ProjectPlanar(job);
    }
    // Only these fields send a notice; a change of size, rotation or offset alone sends none.
    if (flags & (kParamName | kParamSelected | kParamVisible | kParamDisplacement))
        Send(ParametersChanged());
}

// Puts a new texture on the marked triangles and leaves it open as an edit in state kCreating, so
// that cancelling removes it again. Without marked triangles it shows a message and returns the
// current texture unchanged.
MStlTexture* TextureEditController::CreateTextureFromFile(const std::wstring& path)
{
    MStlBase* mesh = TargetMesh();
    CorvanCore::StlMarking* marking = m_target ? m_target->GetMarking() : nullptr;
    const uint32_t marked = marking ? marking->CountMarkedTriangles() : 0;
    if (!mesh || marked == 0) {
        AfxMessageBox(kNoMarkedTriangles, MB_OK);
        return m_current;
    }
    // Ends before the undo step starts, so that the step's before-state does not contain a
    // half-finished edit.
    EndOpenEdit();
    CorvanCore::UndoableActionScope undo(kCreateKind, {m_target});
    // A platform copy's texture must not reach the other parts of its mesh: it is given a
    // mesh of its own first, inside this step, so one undo brings the shared mesh back.
    std::vector<CorvanCore::Part*> resolved;
    CorvanCore::ResolveSharedMeshes(resolved, {m_target});
    // The part may have a new mesh now, so the mesh and marking pointers fetched earlier are
    // replaced.
    mesh = TargetMesh();
    marking = m_target->GetMarking();
    // Outside the main data set, the matching parts in the main one lose their marks as well. A
    // part that is its own main part is skipped, because the loop below still reads its marks.
    if (CorvanCore::Database* db = CurrentDatabase(); db && db->GetActiveDataSet() != db->GetMainDataSet())
        for (CorvanCore::Part* p : resolved)
            if (CorvanCore::Part* main = p ? CorvanCore::Database::FindMainPart(p, db) : nullptr)
                if (main != p && main->GetMarking())
                    main->GetMarking()->UnmarkAll();
    if (!mesh || !marking) {
        undo.EndUnchanged();
        return nullptr;
    }
    MStlTextureFactory& factory = mesh->GetTextureFactory();
    MStlTexture* texture = factory.CreateTexture();
    if (!texture || !LoadTextureImage(texture->GetImage(), path.c_str())) {
        // An unreadable image leaves nothing behind, not even the undo step.
        if (texture)
            RemoveTexture(texture, *mesh);
        undo.EndUnchanged();
        m_current = nullptr;
        m_state = kIdle;
        return nullptr;
    }
    m_state = kCreating;
    m_current = texture;
    texture->m_name = FileTitle(path);
    const float none[6] = {0, 0, 0, 0, 0, 0};
    for (uint32_t i = 0; i < marked; ++i)
        if (MStlTriangle* triangle = marking->GetMarkedTriangle(i))
            texture->AddTriangle(triangle, none, true);
    TextureParameters defaults;
    ApplyParameters(defaults, texture, kParamCreate);
    // The marks must be gone before the notice goes out: a marking notice that finds marked
    // triangles during an edit would cancel the texture just created.
    marking->UnmarkAll();
    PostCurrentDocumentNotification(kMarkingNotice, nullptr);
    // Cancelling a new texture discards it and needs no snapshot, but CommitEdit does nothing
    // without one.
    m_saved = std::make_unique<TextureSnapshot>(TakeTextureSnapshot(*texture));
    Refresh();
    Send(TextureCreated());
    return texture;
}

// Opens an edit on an existing texture by storing a snapshot that CancelEdit can go back to. An
// edit open on another texture is ended first, which drops its uncommitted changes.
bool TextureEditController::BeginEdit(MStlTexture* texture)
{
    // An edit may bring a swapped-out mesh back and swap others out: swap files left behind by
    // runs that ended without removing them go first (once per process; files of running
    // processes, this one's included, stay).
    CleanupStaleStlOnDiskFiles();
    if (!texture || !TargetMesh())
        return false;
    if (m_current && m_current != texture)
        EndOpenEdit();
    if (TargetMesh()->GetStorageState() != MStlStorageState::Standard) {
        // Textures are edited on the triangles themselves: a compact or swapped-out mesh is
        // brought back first, and a user who declines opens nothing.
        if (!DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(m_target, int32_t(MStlStorageState::Standard),
                                                                        true))
            return false;
        // The answer may have changed the target or left the texture behind.
        MStlBase* mesh = TargetMesh();
        if (!mesh || mesh->GetStorageState() != MStlStorageState::Standard)
            return false;
        // The texture pointer is only compared, so one that went away with the old mesh is simply
        // not found.
        const std::vector<MStlTexture*>& textures = mesh->GetTextureFactory().GetTextures();
        if (std::find(textures.begin(), textures.end(), texture) == textures.end())
            return false;
    }
    m_state = kEditing;
    m_current = texture;
    m_saved = std::make_unique<TextureSnapshot>(TakeTextureSnapshot(*texture));
    return true;
}

// Turns the live changes into one undo step with one history line, described by m_log if it is
// set. Without an open edit it does nothing.
void TextureEditController::CommitEdit(bool keepOpen)
{
    if (!m_current || !m_saved || m_state == kIdle)
        return;
    MStlTexture& texture = *m_current;
    // The undo step records the state before the edit, so the edit is put back after it.
    const TextureSnapshot edited = TakeTextureSnapshot(texture);
    RestoreTextureSnapshot(texture, *m_saved);
    {
        CorvanCore::UndoableActionScope undo(kCommitKind, {m_target});
        RestoreTextureSnapshot(texture, edited);
        CorvanCore::HistoryUtilities::ScopedOperationEvent event(TargetMesh(), kEditHistory);
        event.SetDescription(m_log ? m_log() : std::wstring());
    }
    // The card does not see texture changes itself: what was exported or sliced from the
    // mesh before must not pass for it any more.
    CorvanCore::MarkMeshRevisionChanged(TargetMesh());
    // The committed texture ends up visible and selected, whatever the edit had set.
    TextureParameters shown;
    shown.visible = true;
    shown.selected = true;
    ApplyTextureFields(texture, shown, kParamVisible | kParamSelected);
    // Staying open starts a new edit from here: the fresh snapshot is what a later cancel returns
    // to, and a texture that was being created counts as kEditing from now on, so cancelling no
    // longer removes it.
    if (keepOpen) {
        m_saved = std::make_unique<TextureSnapshot>(TakeTextureSnapshot(texture));
        m_state = kEditing;
    } else {
        m_saved.reset();
        m_state = kIdle;
        m_current = nullptr;
    }
    Refresh();
}

// Takes back whatever is uncommitted: a texture being created is removed, one being edited gets
// its snapshot back. After an edit m_current stays set, while Discard clears it. Without an open
// edit only the state and the snapshot are reset.
void TextureEditController::EndOpenEdit()
{
    if (m_state == kCreating && m_current)
        Discard(m_current);
    else if (m_state == kEditing && m_current && m_saved) {
        RestoreTextureSnapshot(*m_current, *m_saved);
        CorvanCore::RedrawAllViews();
    }
    m_saved.reset();
    m_state = kIdle;
}

void TextureEditController::CancelEdit()
{
    EndOpenEdit();
}

// Removes a texture for good without an undo step of its own; DeleteTextures and ApplyTextures
// call it inside theirs. The 3D record goes first, as it is found through the texture and its
// history line needs the texture's name.
void TextureEditController::Discard(MStlTexture* texture)
{
    Drop3DRecord(texture);
    if (MStlBase* mesh = TargetMesh())
        RemoveTexture(texture, *mesh);
    if (m_current == texture)
        m_current = nullptr;
    Send(TextureDeleted());
    CorvanCore::RedrawAllViews();
}

void TextureEditController::DeleteTextures(const std::vector<MStlTexture*>& textures)
{
    MStlBase* mesh = TargetMesh();
    if (!mesh || textures.empty())
        return;
    // Deleting the texture under edit only closes the edit: a second delete removes it.
    if (m_state != kIdle && m_current && std::find(textures.begin(), textures.end(), m_current) != textures.end()) {
        EndOpenEdit();
        return;
    }
    // Any edit still open is on a texture outside the list; it is taken back before the undo step
    // records its before-state.
    EndOpenEdit();
    CorvanCore::UndoableActionScope undo(kDeleteKind, {m_target});
    for (MStlTexture* texture : textures) {
        if (!texture)
            continue;
        {
            // The history line is written while the texture still exists, since Discard below
            // removes it.
            CorvanCore::HistoryUtilities::ScopedOperationEvent event(mesh, kDeleteHistory);
            event.SetDescription(L"[Name] = " + texture->m_name);
        }
        Discard(texture);
    }
    CorvanCore::MarkMeshRevisionChanged(mesh);
    Refresh();
}

void TextureEditController::ApplyTextures(const std::vector<MStlTexture*>& textures)
{
    // Takes the textures off the marked triangles; a texture left on none goes.
    MStlBase* mesh = TargetMesh();
    CorvanCore::StlMarking* marking = m_target ? m_target->GetMarking() : nullptr;
    const uint32_t marked = marking ? marking->CountMarkedTriangles() : 0;
    if (!mesh || textures.empty() || marked == 0)
        return;
    // The same rule as in DeleteTextures: if the texture under edit is in the list, the call only
    // closes the edit.
    if (m_state != kIdle && m_current && std::find(textures.begin(), textures.end(), m_current) != textures.end()) {
        EndOpenEdit();
        return;
    }
    EndOpenEdit();
    CorvanCore::UndoableActionScope undo(kDeleteKind, {m_target});
    for (MStlTexture* texture : textures) {
        if (!texture)
            continue;
        // Taking a triangle off a texture leaves its mark alone, so the indices hold for every
        // texture in the list; the marks are cleared only after the loop.
        for (uint32_t i = 0; i < marked; ++i)
            if (MStlTriangle* triangle = marking->GetMarkedTriangle(i); triangle && texture->IsAppliedTo(triangle))
                texture->RemoveTriangle(triangle);
        {
            CorvanCore::HistoryUtilities::ScopedOperationEvent event(mesh, kOffTrianglesHistory);
            event.SetDescription(L"[Name] = " + texture->m_name);
        }
        if (texture->GetTriangleCount() == 0)
            Discard(texture);
    }
    CorvanCore::MarkMeshRevisionChanged(mesh);
    marking->UnmarkAll();
    PostCurrentDocumentNotification(kMarkingNotice, nullptr);
    Refresh();
}

TextureState TextureEditController::GetState(MStlTexture* texture, uint32_t flags)
{
    TextureState state;
    if (!texture)
        return state;
    // The state flags are passed on as parameter flags, here and in ApplyState, so the bits for
    // name, highlighted and shown must equal those for name, selected and visible.
    const TextureParameters p = ReadTextureParameters(texture, flags & (kParamName | kParamSelected | kParamVisible));
    if (flags & kStateName)
        state.name = p.name;
    if (flags & kStateHighlighted)
        state.highlighted = p.selected;
    if (flags & kStateShown)
        state.shown = p.visible;
    if (flags & kState3D)
        state.is3D = Find3DTexture(texture) != nullptr;
    return state;
}

// Starts from the texture's present parameters, replaces the four that a state holds and applies
// only the flagged ones. A changed is3D adds or removes the 3D record, with its own undo step.
void TextureEditController::ApplyState(MStlTexture* texture, const TextureState& state, uint32_t flags)
{
    TextureParameters p = ReadTextureParameters(texture, kParamAll);
    p.name = state.name;
    p.selected = state.highlighted;
    p.visible = state.shown;
    p.displacement = state.is3D;
    ApplyParameters(p, texture, flags & (kParamName | kParamSelected | kParamVisible | kParamDisplacement));
}

// ---------------------------------------------------------------- 3D records

namespace {

// Callers that only look pass false for create, so that a lookup does not give the mesh an
// assembly. The result is null if there is no mesh or no assembly.
HvnAM::AssemblyComponent* MainComponent(MStlBase* mesh, bool create)
{
    HvnAM::Assembly* info = mesh ? HvnAM::GetAssemblyInfo(mesh, create) : nullptr;
    return info ? info->GetMainComponent() : nullptr;
}

void SetRecordValues(HvnAM::SurfaceTexture& entry, const int32_t (&values)[3])
{
    entry.parameters->dispWhite = values[0];
    entry.parameters->dispBlack = values[1];
    entry.parameters->maxError = values[2];
}

std::wstring Label(unsigned id)
{
    CString text;
    // A missing string resource shows up as its number rather than as an empty label.
    if (!text.LoadString(id))
        return std::to_wstring(id);
    return text.GetString();
}

} // namespace

// Fills in white, black and maximum error, in the order SetRecordValues expects. At 1000 internal
// units per millimetre they would be -200, 200 and 50.
void TextureEditController::Default3DValues(int32_t (&values)[3])
{
    const double units = StdBase::MInternalUnits::Get();
    const double mm[3] = {-0.2, 0.2, 0.05};
    for (int i = 0; i < 3; ++i)
        values[i] = int32_t(std::lround(mm[i] * units));
}

// Searches from the end, so the last of several records for the same texture counts. The pointer
// belongs to the component and must not be kept after the record is removed or the mesh replaced.
HvnAM::SurfaceTexture* TextureEditController::Find3DTexture(const MStlTexture* texture) const
{
    HvnAM::AssemblyComponent* component = texture ? MainComponent(TargetMesh(), false) : nullptr;
    if (!component)
        return nullptr;
    const auto& entries = component->surfaceTextures.textures;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (*it && (*it)->texture.Get() == texture)
            return it->get();
    return nullptr;
}

// Builds the history text: the texture's name, then the three values in the user's unit, with four
// decimals for inches and three otherwise. With a null entry, as when a record is removed, only
// the name is written.
std::wstring TextureEditController::Describe3D(const MStlTexture& texture, const HvnAM::SurfaceTexture* entry) const
{
    std::wstring text = CorvanCore::HistoryUtilities::MakeParameterLine(Label(k3DLabels[0]), texture.m_name);
    if (!entry || !entry->parameters)
        return text;
    const MUserUnit& unit = MUserUnit::GetInstance();
    const int decimals = unit.GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
    const int32_t values[3] = {entry->parameters->dispWhite, entry->parameters->dispBlack,
                               entry->parameters->maxError};
    for (int i = 0; i < 3; ++i) {
        wchar_t number[64];
        std::swprintf(number, 64, L"%.*f", decimals, FixedToUnitValue(unit, values[i]));
        text += CorvanCore::HistoryUtilities::MakeParameterLine(Label(k3DLabels[i + 1]), number);
    }
    return text;
}

bool TextureEditController::Add3DTexture(MStlTexture* texture)
{
    MStlBase* mesh = TargetMesh();
    // Refuses a texture of another mesh and one that already has a record, before any undo step is
    // opened.
    if (!texture || !mesh || texture->GetMesh() != mesh || Find3DTexture(texture))
        return false;
    // The step's before-state is taken before the mesh is given an assembly, so that the
    // undo takes a new assembly away too.
    CorvanCore::UndoableActionScope undo(kAdd3DKind, {m_target});
    HvnAM::AssemblyComponent* component = MainComponent(mesh, true);
    if (!component) {
        undo.EndUnchanged();
        return false;
    }
    HvnAM::SurfaceTexture* entry = component->surfaceTextures.Add(texture);
    int32_t values[3];
    Default3DValues(values);
    SetRecordValues(*entry, values);
    component->GetTexturesTracker().MarkChanged();
    {
        CorvanCore::HistoryUtilities::ScopedOperationEvent event(mesh, kAdded3DHistory);
        event.SetDescription(Describe3D(*texture, entry));
    }
    Refresh();
    return true;
}

bool TextureEditController::Edit3DTexture(MStlTexture* texture, const int32_t (&values)[3])
{
    MStlBase* mesh = TargetMesh();
    // Looked up before the step as well, so that a texture without a record opens no undo step at
    // all.
    HvnAM::SurfaceTexture* entry = Find3DTexture(texture);
    if (!mesh || !entry)
        return false;
    CorvanCore::UndoableActionScope undo(kEdit3DKind, {m_target});
    // The undo step may have read the mesh back: the entry is looked up again.
    entry = Find3DTexture(texture);
    if (!entry) {
        undo.EndUnchanged();
        return false;
    }
    SetRecordValues(*entry, values);
    if (HvnAM::AssemblyComponent* component = MainComponent(mesh, false))
        component->GetTexturesTracker().MarkChanged();
    {
        CorvanCore::HistoryUtilities::ScopedOperationEvent event(mesh, kEdited3DHistory);
        event.SetDescription(Describe3D(*texture, entry));
    }
    Refresh();
    return true;
}

// The removal as a user action of its own: it adds the undo step and the refresh that Drop3DRecord
// leaves to its caller.
bool TextureEditController::Remove3DTexture(MStlTexture* texture)
{
    if (!Find3DTexture(texture))
        return false;
    CorvanCore::UndoableActionScope undo(kRemove3DKind, {m_target});
    Drop3DRecord(texture);
    Refresh();
    return true;
}

void TextureEditController::Drop3DRecord(MStlTexture* texture)
{
    // Inside a delete the delete's own step holds the before-state: the record goes with it,
    // with its history line, as no step of its own.
    MStlBase* mesh = TargetMesh();
    HvnAM::SurfaceTexture* entry = Find3DTexture(texture);
    HvnAM::AssemblyComponent* component = MainComponent(mesh, false);
    if (!entry || !component)
        return;
    {
        CorvanCore::HistoryUtilities::ScopedOperationEvent event(mesh, kRemoved3DHistory);
        event.SetDescription(Describe3D(*texture, nullptr));
    }
    // Every entry of the texture, so that no later one takes the removed one's place.
    while (HvnAM::SurfaceTexture* e = Find3DTexture(texture))
        component->surfaceTextures.Remove(e);
    component->GetTexturesTracker().MarkChanged();
}

// Returns the current texture's record in internal units as white, black and maximum error. On
// false the array is left untouched.
bool TextureEditController::GetTextureValues(float (&values)[3]) const
{
    const HvnAM::SurfaceTexture* entry = Find3DTexture(m_current);
    if (!entry || !entry->parameters)
        return false;
    values[0] = float(entry->parameters->dispWhite);
    values[1] = float(entry->parameters->dispBlack);
    values[2] = float(entry->parameters->maxError);
    return true;
}

void TextureEditController::SetTextureValues(const float (&values)[3])
{
    int32_t fixed[3];
    // The clamp keeps the number inside the int32_t range, so the conversion cannot overflow;
    // fractions are cut off, -200.7 becoming -200, and NaN or infinity becomes 0.
    for (int i = 0; i < 3; ++i)
        fixed[i] = std::isfinite(values[i]) ? int32_t(std::trunc(std::clamp(values[i], -2.1e9f, 2.1e9f))) : 0;
    // Does nothing if the current texture has no 3D record.
    Edit3DTexture(m_current, fixed);
}

} // namespace Textures
