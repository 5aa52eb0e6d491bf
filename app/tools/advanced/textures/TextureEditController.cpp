#include "tools/advanced/textures/TextureEditController.h"

#include <algorithm>

#include "document/CorvanDoc.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/mesh/textures/MStlTextureImageImport.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CDialog.h"
#include "slicing/textures/TextureProjection.h"

namespace Textures {

namespace {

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

} // namespace

TextureEditController::TextureEditController()
{
    m_notifier.SetEnabled(true);
    EvaluateTarget();
}

TextureEditController::~TextureEditController() = default;

MStlBase* TextureEditController::TargetMesh() const
{
    return m_target ? m_target->GetStl() : nullptr;
}

void TextureEditController::EvaluateTarget()
{
    EndOpenEdit();
    CorvanCore::Part* candidate = nullptr;
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    if (CorvanCore::Database* db = application ? application->GetDatabase() : nullptr) {
        std::vector<CorvanCore::Part*> parts;
        CorvanCore::CollectSelectedPartsOfDataSet(parts, db->GetActiveDataSet());
        parts.erase(std::remove_if(parts.begin(), parts.end(),
                                   [](CorvanCore::Part* p) { return !p || !p->IsVisible(); }),
                    parts.end());
        if (parts.size() == 1)
            candidate = parts.front();
    }
    m_target = candidate;
    Send(TexturingTargetChanged());
}

std::vector<MStlTexture*> TextureEditController::GetTextures()
{
    std::vector<MStlTexture*> out;
    MStlBase* mesh = TargetMesh();
    if (!mesh)
        return out;
    for (MStlTexture* texture : mesh->GetTextureFactory().GetTextures())
        if (texture && texture->GetTriangleCount() > 0)
            out.push_back(texture);
    return out;
}

TextureParameters TextureEditController::GetParameters(MStlTexture* texture, uint32_t flags) const
{
    return ReadTextureParameters(texture, flags, false);
}

void TextureEditController::ApplyParameters(const TextureParameters& parameters, MStlTexture* texture, uint32_t flags)
{
    MStlBase* mesh = TargetMesh();
    if (!texture || !mesh)
        return;
    ApplyTextureFields(*texture, parameters, flags);
    if (flags & kParamType) {
        TextureProjection job;
        job.mesh = mesh;
        job.texture = texture;
        if (parameters.type == 1)
            ProjectCylindrical(job);
        else
            ProjectPlanar(job);
    }
    if (flags & (kParamName | kParamSelected | kParamVisible | kParamDisplacement))
        Send(ParametersChanged());
}

MStlTexture* TextureEditController::CreateTextureFromFile(const std::wstring& path)
{
    MStlBase* mesh = TargetMesh();
    CorvanCore::StlMarking* marking = m_target ? m_target->GetMarking() : nullptr;
    const uint32_t marked = marking ? marking->CountMarkedTriangles() : 0;
    if (!mesh || marked == 0) {
        AfxMessageBox(kNoMarkedTriangles, MB_OK);
        return m_current;
    }
    EndOpenEdit();
    CorvanCore::UndoableActionScope undo(kCreateKind, {m_target});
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
    marking->UnmarkAll();
    PostCurrentDocumentNotification(kMarkingNotice, nullptr);
    m_saved = std::make_unique<TextureSnapshot>(TakeTextureSnapshot(*texture));
    Refresh();
    Send(TextureCreated());
    return texture;
}

bool TextureEditController::BeginEdit(MStlTexture* texture)
{
    if (!texture || !TargetMesh())
        return false;
    if (m_current && m_current != texture)
        EndOpenEdit();
    m_state = kEditing;
    m_current = texture;
    m_saved = std::make_unique<TextureSnapshot>(TakeTextureSnapshot(*texture));
    return true;
}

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
    TextureParameters shown;
    shown.visible = true;
    shown.selected = true;
    ApplyTextureFields(texture, shown, kParamVisible | kParamSelected);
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

void TextureEditController::Discard(MStlTexture* texture)
{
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
    EndOpenEdit();
    CorvanCore::UndoableActionScope undo(kDeleteKind, {m_target});
    for (MStlTexture* texture : textures) {
        if (!texture)
            continue;
        {
            CorvanCore::HistoryUtilities::ScopedOperationEvent event(mesh, kDeleteHistory);
            event.SetDescription(L"[Name] = " + texture->m_name);
        }
        Discard(texture);
    }
    Refresh();
}

void TextureEditController::ApplyTextures(const std::vector<MStlTexture*>&) {}

TextureState TextureEditController::GetState(MStlTexture* texture, uint32_t flags)
{
    TextureState state;
    if (!texture)
        return state;
    const TextureParameters p = ReadTextureParameters(texture, flags & (kParamName | kParamSelected | kParamVisible));
    if (flags & kStateName)
        state.name = p.name;
    if (flags & kStateHighlighted)
        state.highlighted = p.selected;
    if (flags & kStateShown)
        state.shown = p.visible;
    return state;
}

void TextureEditController::ApplyState(MStlTexture* texture, const TextureState& state, uint32_t flags)
{
    TextureParameters p = ReadTextureParameters(texture, kParamAll);
    p.name = state.name;
    p.selected = state.highlighted;
    p.visible = state.shown;
    ApplyParameters(p, texture, flags & (kParamName | kParamSelected | kParamVisible));
}

} // namespace Textures
