/*
 * Owns a mesh that several parts can share, and saves and restores it for undo. A new mesh enters
 * through Install, which prepares its derived data, rebinds the original-file slots and hands back
 * the previous mesh; the calling method settles who owns that one. Undo records hold the mesh
 * first and the object data last, and loading has to follow the same order with the same infos.
 * The free functions at the end write one state per distinct unique part and find the objects
 * again by reference.
 */
#include "model/scene/parts/UniquePart.h"

#include <algorithm>
#include <set>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "model/projectmodel/AssemblyUndo.h"
#include "model/projectmodel/ObjectSax.h"
#include "model/projectmodel/Object.h"
#include "model/scene/parts/Part.h"

namespace CorvanCore {

// ---- the original-file record ----

void OriginalFileInfo::Bind(MStlBase* mesh)
{
    geometrySlot.RegisterCacheSlot(mesh ? &mesh->GetTracker(TrackGeometry) : nullptr, L"geometry");
    curvesSlot.RegisterCacheSlot(mesh ? &mesh->GetTracker(TrackCurves) : nullptr, L"curves");
    colorsSlot.RegisterCacheSlot(mesh ? &mesh->GetTracker(TrackColours) : nullptr, L"colors");
}

bool OriginalFileInfo::DiffersFromFile()
{
    // One invalid slot is enough to report a difference, even when differs is false.
    const bool valid = geometrySlot.IsValid() && curvesSlot.IsValid() && colorsSlot.IsValid();
    return !valid || differs;
}

void OriginalFileInfo::SetSyncState(bool differ)
{
    differs = differ;
    for (MCacheSlot* s : {&geometrySlot, &curvesSlot, &colorsSlot}) {
        if (differ)
            s->Invalidate();
        else
            s->Validate();
    }
}

void SplitMeshPath(const std::wstring& path, std::wstring* folder, std::wstring* title, std::wstring* extension)
{
    const MFileName name(path.c_str());
    if (folder) {
        const std::wstring drive = name.GET_DRIVE_PART(), dir = name.GET_DIR_PART();
        *folder = drive.empty() && dir.empty() ? std::wstring() : std::wstring(name.GET_DRIVE_DIR_PARTS(true));
    }
    if (title)
        *title = name.GET_FILE_PART();
    if (extension) {
        // Normalised to a leading dot: "stl" becomes ".stl", ".stl" stays as it is, and an empty
        // extension stays empty.
        const std::wstring ext = name.GET_EXT_PART();
        *extension = ext.empty() || ext[0] == L'.' ? ext : L"." + ext;
    }
}

void EnsureWireframeData(MStlBase* mesh)
{
    if (mesh)
        mesh->EnsureWireframe();
}

// ---- the unique part ----

UniquePart::UniquePart(MStlBase* mesh) : m_object(std::make_unique<HvnAM::Object>(true, true))
{
    std::unique_ptr<MStlBase> owned(mesh);
    SetStl(owned.release());
    if (m_stl)
        SplitMeshPath(m_stl->GetName(), &m_originalFile.folder, nullptr, &m_originalFile.extension);
}

UniquePart::UniquePart(const UniquePart& source)
    : PropertyCollection(), IUndoPersist(), m_object(std::make_unique<HvnAM::Object>(true, true)),
      m_originalFile(source.m_originalFile)
{
    // Rebinds the slots of the copied file record to the copy's own mesh. A source without a mesh
    // gives an empty one.
    SetStl(source.m_stl ? source.m_stl->Clone() : new MStlBase());
}

UniquePart* UniquePart::Clone() const
{
    return new UniquePart(*this);
}

UniquePart::~UniquePart()
{
    // The slots must leave the mesh's trackers before the mesh is deleted.
    m_originalFile.Bind(nullptr);
    m_parts.clear();
    delete m_stl;
}

void UniquePart::RemovePart(Part* part)
{
    auto it = std::find(m_parts.begin(), m_parts.end(), part);
    if (it != m_parts.end())
        m_parts.erase(it);
}

// mesh must not be null. The returned mesh is no longer held here, so the caller has to delete it
// or pass it on.
MStlBase* UniquePart::Install(MStlBase* mesh)
{
    EnsureWireframeData(mesh);
    mesh->EnsureTagBox();
    MStlBase* previous = m_stl;
    m_stl = mesh;
    MStlRevisionSystem::GetIDCard(mesh);
    m_originalFile.Bind(mesh);
    return previous;
}

void UniquePart::SetStl(MStlBase* mesh)
{
    // The same mesh must be turned away: it would come back as the previous one and be deleted
    // while in use.
    if (!mesh || mesh == m_stl)
        return;
    // Lives until the end of the method, so RefreshParts makes the parts let go of the old mesh
    // before it is deleted.
    std::unique_ptr<MStlBase> previous(Install(mesh));
    RefreshParts();
}

void UniquePart::RefreshParts()
{
    // Removed parts too: a marking or a box cache left on the previous mesh would outlive
    // it, and a part brought back by undo would keep a box that never updates.
    for (Part* p : m_parts) {
        p->ResetMarking(nullptr);
        p->InvalidateBoundingBoxes();
    }
}

MStlBase* UniquePart::TakeStl()
{
    // An empty mesh with the same name takes the old one's place, so m_stl is not null afterwards.
    // The caller owns the returned mesh, which is null if there was none.
    auto empty = std::make_unique<MStlBase>();
    empty->EnsureTagBox();
    if (m_stl)
        empty->SetName(m_stl->GetName());
    MStlBase* previous = Install(empty.release());
    for (Part* p : m_parts)
        p->ResetMarking(nullptr);
    return previous;
}

void UniquePart::SwapStl(UniquePart& other)
{
    if (&other == this)
        return;
    MStlBase* mine = m_stl;
    MStlBase* theirs = other.m_stl;
    // Each takes the other's mesh without deleting its own, which the other now holds.
    m_stl = nullptr;
    other.m_stl = nullptr;
    auto take = [](UniquePart& u, MStlBase* mesh) {
        if (!mesh)
            return;
        // The previous mesh returned here is null, as both pointers were cleared above, so
        // ignoring it loses nothing.
        u.Install(mesh);
        u.RefreshParts();
    };
    take(*this, theirs);
    take(other, mine);
}

void UniquePart::OnRemove()
{
    if (!m_stl)
        return;
    // The content goes but the mesh object stays, so LoadUndoState can read a saved state back
    // into it.
    m_stl->Clear(true);
    if (MStlRevisionSystem::MStlIDCard* card = MStlRevisionSystem::GetIDCard(m_stl))
        card->StartNewIdentity();
}

void UniquePart::OnUnregister()
{
    while (!m_parts.empty()) {
        const size_t before = m_parts.size();
        Part* last = m_parts.back();
        // Parts held by the registry go through Release, so that they leave its sets and get their
        // hook; the others are deleted directly.
        if (last->GetDataSet() && GetRegistry() && GetRegistry()->Holds(last)) {
            GetRegistry()->Release(last);
        } else {
            delete last;
            if (!m_parts.empty() && m_parts.back() == last)
                m_parts.pop_back();
        }
        // Ends the loop when a pass did not shrink the list, as it could otherwise run forever.
        if (m_parts.size() >= before)
            break;
    }
}

void UniquePart::SaveUndoState(UndoStreamOut& stream, const UndoStateInfo& infos)
{
    const UndoStateInfoUniquePart* info = infos.Find<UndoStateInfoUniquePart>();
    if (!info)
        return;
    MFile* file = stream.GetFile();
    if (info->Has(UndoStateInfoUniquePart::Mesh | UndoStateInfoUniquePart::HiddenTriangles)) {
        MStlFileIO io;
        io.BindMesh(m_stl);
        io.SetStream(file);
        NativeMeshOptions& o = io.Options();
        const bool whole = info->Has(UndoStateInfoUniquePart::Mesh);
        const uint8_t w = whole ? 1 : 0;
        // For hidden triangles alone w is 0, so of the sections set here just the hidden one is
        // switched on. Marks and triangle ids are left out in both cases.
        o.PointsSection = o.SurfaceListSection = o.CurvesFeatureSection = o.ColorSection = w;
        o.MarksSection = 0;
        o.HiddenSection = 1;
        o.HistorySection = o.PointIdSection = w;
        o.TriangleIdSection = 0;
        o.MaskSection = w;
        if (!m_stl || io.Write() != 0) {
            stream.Fail();
            return;
        }
        if (whole) {
            // Position and assembly data follow the mesh in a whole save and are missing
            // otherwise; LoadUndoState reads them in this order under the same flag.
            stream.WriteTransform(m_stl->GetPosition().GetPreferredPosition());
            if (!file || !HvnAM::WriteAssemblyUndo(m_stl, *file))
                stream.Fail();
        }
    }
    // Written whether or not the flags ask for mesh data, so the reader expects it after the mesh
    // part or right at the start.
    if (!file || !HvnAM::WriteObjectUndo(*m_object, *file))
        stream.Fail();
}

void UniquePart::LoadUndoState(UndoStreamIn& stream, const UndoStateInfo& infos)
{
    const UndoStateInfoUniquePart* info = infos.Find<UndoStateInfoUniquePart>();
    if (!info || !stream.IsOk())
        return;
    MFile* file = stream.GetFile();
    if (info->Has(UndoStateInfoUniquePart::Mesh | UndoStateInfoUniquePart::HiddenTriangles)) {
        MStlFileIO io;
        io.BindMesh(m_stl);
        io.SetStream(file);
        if (!m_stl || io.Read() != 0) {
            stream.Fail();
            return;
        }
        if (info->Has(UndoStateInfoUniquePart::Mesh)) {
            MMTransformMatrix position;
            if (!stream.ReadTransform(position))
                return;
            m_stl->GetPosition().SetPreferredPosition(position);
            if (!file || !HvnAM::ReadAssemblyUndo(m_stl, *file)) {
                stream.Fail();
                return;
            }
        }
        // These depend on the triangles just read, so they are brought up to date once the mesh is
        // complete.
        m_stl->GetProperties().UpdateBoundingBox(true);
        EnsureWireframeData(m_stl);
        m_stl->EnsureTagBox();
    }
    if (!file || !HvnAM::ReadObjectUndo(*m_object, *file))
        stream.Fail();
}

// ---- states of the distinct unique parts ----

void WriteUniquePartStates(UndoStreamOut& stream, const std::vector<Part*>& parts, const UndoStateInfo& infos)
{
    // Parts sharing a unique part yield one state: A and B on one and C on another give a count of
    // 2.
    std::set<UniquePart*, UndoPersistOrder> distinct;
    for (Part* p : parts)
        if (p && p->GetUniquePart())
            distinct.insert(p->GetUniquePart());
    stream.WriteDword(uint32_t(distinct.size()));
    for (UniquePart* u : distinct) {
        stream.WriteReference(u);
        u->SaveUndoState(stream, infos);
    }
}

bool ReadItemStates(UndoStreamIn& stream, const UndoStateInfo& infos, const UndoPersistItems& registry)
{
    uint32_t count = 0;
    // A record takes at least the 4 bytes of its reference, so a count that the rest of the file
    // cannot hold is refused before the loop.
    if (!stream.ReadValue(count) || !stream.CanHold(count, 4))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        UndoReference reference = 0;
        if (!stream.ReadDword(reference))
            return false;
        IUndoPersist* object = registry.Find(reference);
        if (!object) {
            // A record carries no length, so the state of an unknown object cannot be skipped and
            // the whole read fails.
            stream.Fail();
            return false;
        }
        object->LoadUndoState(stream, infos);
        // Objects loaded before the failure keep their new state; nothing is rolled back here.
        if (!stream.IsOk())
            return false;
    }
    return true;
}

} // namespace CorvanCore
