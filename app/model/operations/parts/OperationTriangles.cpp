/*
 * Adds one triangle to a part's mesh or takes one out, and undoes either by the opposite edit.
 * Each _PreOperation turns the pointers it is handed into numbers: point indices and, for a
 * deletion, also the path to the surface and the place in its list. _DoOperation and
 * RestoreStateBefore look points and triangles up again from those numbers, since a triangle made
 * anew by undo or redo is no longer the one first pointed to. Redo runs _DoOperation again, so
 * _PreOperation must have filled the numbers before either direction runs.
 */
#include "model/operations/parts/OperationTriangles.h"

#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlIndexScopes.h"
#include "kernel/mesh/regions/MStlMemberOperator.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "model/operations/assemblies/AssemblyHelpers.h"
#include "model/operations/manager/MemoryStates.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "platform/win/Format.h"

namespace CorvanCore {

namespace {

constexpr uint32_t kDeleteTriangleName = 35121;
constexpr uint32_t kCreateTriangleName = 35122;
constexpr int32_t kDeleteTriangleEvent = 15;
constexpr int32_t kCreateTriangleEvent = 16;
constexpr int32_t kPartChangedNotification = 17;

// Gives text like "Delete Triangle: [0 0 0] [10 0 0] [0 10 0], part: gear". All three corners are
// dereferenced, so callers rule out null points first.
std::wstring CornersText(const wchar_t* action, MStlPoint* const p[3], const wchar_t* name)
{
    return hvn::win::FormatW(L"%s: [%d %d %d] [%d %d %d] [%d %d %d], part: %s", action, p[0]->x, p[0]->y, p[0]->z,
                             p[1]->x, p[1]->y, p[1]->z, p[2]->x, p[2]->y, p[2]->z, name);
}

// The points with these numbers in the mesh's point order; false when one is missing or
// two numbers name the same point.
bool FindPointsByNumber(MStlBase* mesh, const int32_t numbers[3], MStlPoint* out[3])
{
    MStlPointTableScope table(mesh);
    for (int k = 0; k < 3; ++k)
        out[k] = table.At(numbers[k]);
    return out[0] && out[1] && out[2] && out[0] != out[1] && out[1] != out[2] && out[0] != out[2];
}

// The sub-feature indices from the root down to the surface holding the triangle, then the
// surface's index there; false for a triangle outside the mesh's feature tree.
bool BuildFeaturePath(MStlBase* mesh, const MStlTriangle* t, std::vector<int32_t>& path, int32_t& position)
{
    // Only a live list that belongs to this mesh leads to a surface; a triangle of another mesh
    // ends here with false.
    const MStlTriangleList* list = t->owner;
    MStlFeatureItem* surface = list && list->IsLive() && list->GetMesh() == mesh ? list->GetItem() : nullptr;
    if (!surface || !surface->GetParent())
        return false;
    // The climb from the surface to the root gathers indices in reverse and leaves the root itself
    // out. Surface 2 in feature 1 of the root's feature 0 gives {2, 1, 0}, stored as {0, 1, 2}.
    std::vector<int32_t> reversed{surface->GetPosition()};
    MStlFeature* root = &mesh->GetSurfaceList();
    MStlFeature* feature = surface->GetParent();
    for (; feature && feature != root; feature = feature->GetParent())
        reversed.push_back(feature->GetPosition());
    if (feature != root)
        return false;
    path.assign(reversed.rbegin(), reversed.rend());
    // Counts the triangles in front of this one: the third in the list gets position 2.
    position = 0;
    for (const MStlTriangle* q = list->GetHead(); q && q != t; q = q->Next())
        ++position;
    return true;
}

// The surface the path leads to; null when the feature tree no longer has it.
MStlSurface* FollowFeaturePath(MStlBase* mesh, const std::vector<int32_t>& path)
{
    if (path.empty())
        return nullptr;
    MStlFeature* feature = &mesh->GetSurfaceList();
    // The entries before the last pick sub-features, the last picks a surface: {0, 1, 2} enters
    // feature 0, then its feature 1, and returns surface 2 there. An index outside the present
    // counts yields null.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (path[i] < 0 || size_t(path[i]) >= feature->Features().Count())
            return nullptr;
        feature = feature->Features().Get(size_t(path[i]));
    }
    const int32_t last = path.back();
    return last >= 0 && size_t(last) < feature->Surfaces().Count() ? feature->Surfaces().Get(size_t(last)) : nullptr;
}

// The triangle at the position of the list (null at or past its end).
MStlTriangle* TriangleAt(MStlSurface* surface, int32_t position)
{
    MStlTriangle* t = surface->GetTriangles().GetHead();
    for (int32_t i = 0; t && i < position; ++i)
        t = t->Next();
    return t;
}

// Deletion and its undo both end here, once the mesh has its final shape.
void AnnouncePartChanged(MStlBase* mesh)
{
    PostDocumentNotification(kPartChangedNotification, mesh);
    RedrawAllViews();
}

} // namespace

// ---- create ----

void OperationCreateTriangle::GetName(std::wstring& name)
{
    name = LoadResourceText(kCreateTriangleName);
}

bool OperationCreateTriangle::_PreOperation()
{
    const OperationCreateTriangleParameters& p = m_parameters;
    m_part = p.part;
    m_mesh = m_part ? m_part->GetStl() : nullptr;
    if (!m_mesh || !p.first || !p.second || !p.third)
        return false;
    {
        // The numbers are taken before the part gets a mesh of its own: the picked points belong
        // to the present mesh, and after a switch only their numbers can name the matching points
        // in the new one.
        MStlPointIndexingScope numbering(m_mesh);
        m_points[0] = p.first->GetListIndex();
        m_points[1] = p.second->GetListIndex();
        m_points[2] = p.third->GetListIndex();
    }
    m_part = Operations::GiveOwnMeshBeforeEdit(m_part);
    m_mesh = m_part->GetStl();
    return m_mesh != nullptr;
}

bool OperationCreateTriangle::_DoOperation()
{
    if (!m_part || !m_mesh)
        return false;
    MStlPoint* corners[3] = {};
    if (!FindPointsByNumber(m_mesh, m_points, corners))
        return false;
    HistoryUtilities::ScopedOperationEvent event(m_mesh, kCreateTriangleEvent);
    LogUtilities::LogParameters(CornersText(L"Create Triangle", corners, m_mesh->GetName()));
    // The mesh's fixer makes the triangle; it is created on first use.
    MStlTriangle* created =
        AddTriangleOrientedByNeighbours(corners[0], corners[1], corners[2], MRuzIvoerOperator::Get(m_mesh));
    // A refused triangle leaves the mesh unchanged, so its event is dropped from the history too.
    if (!created) {
        event.Discard();
        return false;
    }
    // Undo finds the triangle by this number alone, so it is read anew after each run, redo
    // included.
    MStlTriangleIndexingScope numbering(m_mesh);
    m_triangle = int32_t(created->GetListIndex());
    return true;
}

bool OperationCreateTriangle::RestoreStateBefore()
{
    if (!m_mesh || m_triangle < 0)
        return false;
    MStlTriangle* found = nullptr;
    {
        MStlTriangleIndexingScope numbering(m_mesh);
        m_mesh->ForEachTriangle([&](MStlTriangle* t) {
            if (!found && int32_t(t->GetListIndex()) == m_triangle)
                found = t;
        });
    }
    if (!found)
        return false;
    // Removal waits until the walk has ended, so the triangles are not changed while they are
    // being visited.
    m_mesh->RemoveTriangle(found);
    return true;
}

// ---- delete ----

void OperationDeleteTriangle::GetName(std::wstring& name)
{
    name = LoadResourceText(kDeleteTriangleName);
}

bool OperationDeleteTriangle::_PreOperation()
{
    const OperationDeleteTriangleParameters& p = m_parameters;
    m_part = p.part;
    MStlBase* mesh = m_part ? m_part->GetStl() : nullptr;
    MStlTriangle* t = p.triangle;
    // A mesh in any storage state but Standard is turned down before anything is remembered.
    if (!mesh || !t || mesh->GetStorageState() != MStlStorageState::Standard)
        return false;
    if (!BuildFeaturePath(mesh, t, m_path, m_position))
        return false;
    {
        MStlPointIndexingScope numbering(mesh);
        for (int k = 0; k < 3; ++k)
            m_points[k] = t->points[k] ? int32_t(t->points[k]->GetListIndex()) : -1;
    }
    // -1 means that no texture covers the triangle, and undo then lays none on. The loop does not
    // stop at the first hit, so with hits at textures 0 and 2 the index kept is 2.
    m_texture = -1;
    if (MStlTextureFactory* textures = mesh->FindTextureFactory()) {
        const std::vector<MStlTexture*>& all = textures->GetTextures();
        for (size_t i = 0; i < all.size(); ++i)
            // In bitmap periods before the texture's own transform; a wrapped texture's
            // negative U values read one period further on.
            if (all[i] && all[i]->GetTriangleUV(m_uv, t, true))
                m_texture = int32_t(i);
    }
    return true;
}

bool OperationDeleteTriangle::_DoOperation()
{
    // Mesh and triangle are found again on each run instead of using the pointer in the
    // parameters, because after an undo the triangle at this place is a new object.
    MStlBase* mesh = m_part ? m_part->GetStl() : nullptr;
    if (!mesh)
        return false;
    OperationContract& contract = GetContract();
    // These checks are repeated on redo, which comes through this method as well, and each of them
    // can stop it before the mesh is touched.
    SetContractRequiresNoSupport(contract, true);
    SetContractRequiresNoAssembly(contract, false);
    if (!ValidateOperationContract(contract, {m_part}))
        return false;
    std::vector<Part*> active;
    if (Application* app = Application::Instance())
        if (Database* db = app->GetDatabase())
            CollectPartsOfDataSet(active, db->GetActiveDataSet());
    if (!EnsurePartsInMemory(active, true))
        return false;

    MStlSurface* surface = FollowFeaturePath(mesh, m_path);
    MStlTriangle* t = surface ? TriangleAt(surface, m_position) : nullptr;
    if (!t || !t->points[0] || !t->points[1] || !t->points[2])
        return false;
    // Logged before the removal, while the triangle can still be read for its corners.
    LogUtilities::LogParameters(CornersText(L"Delete Triangle", t->points, mesh->GetName()));
    {
        HistoryUtilities::ScopedOperationEvent event(mesh, kDeleteTriangleEvent);
        mesh->RemoveTriangle(t);
    }
    AnnouncePartChanged(mesh);
    return true;
}

bool OperationDeleteTriangle::RestoreStateBefore()
{
    MStlBase* mesh = m_part ? m_part->GetStl() : nullptr;
    MStlSurface* surface = mesh ? FollowFeaturePath(mesh, m_path) : nullptr;
    if (!surface)
        return false;
    // Finds the triangle that now stands where the deleted one was, before the new one is made, so
    // that the new one cannot shift the count. With five triangles left and position 5 there is
    // none, and this is null: the deleted triangle was the last.
    MStlTriangle* insertionPoint = TriangleAt(surface, m_position);
    MStlPoint* corners[3] = {};
    // Corners that no longer name three distinct points cannot make a triangle: the undo
    // fails and the mesh stays as it is.
    if (!FindPointsByNumber(mesh, m_points, corners))
        return false;
    MStlTriangle* t = mesh->AddTriangle(corners[0], corners[1], corners[2], surface);
    if (!t)
        return false;
    surface->GetTriangles().Splice(t, insertionPoint);
    // The texture is optional: if the factory or the texture is gone, the triangle comes back
    // without it and the undo still succeeds.
    if (m_texture >= 0)
        if (MStlTextureFactory* textures = mesh->FindTextureFactory())
            if (size_t(m_texture) < textures->GetTextures().size())
                if (MStlTexture* texture = textures->GetTextures()[size_t(m_texture)])
                    texture->AddTriangle(t, m_uv, true);
    AnnouncePartChanged(mesh);
    return true;
}

} // namespace CorvanCore
