/*
 * Reads and writes the objects of a project exchange file. When an element's tag matches a
 * handler's type name, the handler creates the object, adds it to the exchange reader and pushes
 * an element reader, which then receives the child tags. Coordinate systems are read as numbers
 * first and turned into pointers in ResolveReferences, since the target may come later in the
 * file. Point, line and plane data are then mapped in place, while a mesh object just keeps its
 * coordinate system. Meshes are held by registry id rather than by pointer.
 */
#include "model/exchange/HvnSaxProjectObjects.h"

#include <cmath>

#include "common/MInternalUnits.h"
#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/exchange/HvnSaxProjectReader.h"
#include "model/exchange/MSaxReferences.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

using Point = MMPoint3d<double>;

// File positions become mesh coordinates: mapped with translation and scaled by the
// integer part of the internal unit.
void MapPosition(const MMTransformMatrix& m, double& x, double& y, double& z)
{
    // The fraction is dropped: at a unit of 1000.59 a mapped position of 2 becomes 2000, not
    // 2001.18.
    const double units = std::floor(StdBase::MInternalUnits::Get());
    Point out;
    m.Transform(out, Point{x, y, z}, false);
    x = out.x * units;
    y = out.y * units;
    z = out.z * units;
}

// A normal is a direction: no translation, no scale, unit length when it has one.
void MapDirection(const MMTransformMatrix& m, double& x, double& y, double& z)
{
    Point out;
    m.Transform(out, Point{x, y, z}, true);
    const double length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    // A zero normal stays zero instead of being divided by zero, and an infinite or NaN length is
    // not used either. Under an identity matrix (0, 0, 2) becomes (0, 0, 1).
    if (length > 0 && std::isfinite(length)) {
        out.x /= length;
        out.y /= length;
        out.z /= length;
    }
    x = out.x;
    y = out.y;
    z = out.z;
}

bool ReadPoint(MSAXReader& reader, double& x, double& y, double& z)
{
    // Reads into a copy, so the caller's coordinates keep their values when the read fails.
    Point p{x, y, z};
    if (!SaxReadValue(reader, p))
        return false;
    x = p.x;
    y = p.y;
    z = p.z;
    return true;
}

MRegisteredIDRegistry<MStlBase>* MeshRegistry()
{
    return MRegisteredIDRegistry<MStlBase>::Instance();
}

} // namespace

// ---------------------------------------------------------------------------------------
// HvnSaxCoordinateSystem

bool HvnSaxCoordinateSystem::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"CoordinateSystem");
    writer.RegisterReference(this);
    writer.WriteReference(L"To", To);
    SaxWriteValue(writer, L"TransformMatrix", Transform);
    writer.WriteEndTag(L"CoordinateSystem");
    return true;
}

bool HvnSaxCoordinateSystem::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Just the number is stored here; To is set when the references are resolved.
    if (tag == L"To")
        return ReadReferenceID(m_toNumber, this, reader);
    if (tag == L"TransformMatrix")
        return SaxReadValue(reader, Transform);
    return false;
}

void HvnSaxCoordinateSystem::ResolveReferences(MSAXReader& reader)
{
    To = ResolveReferenceAs<HvnSaxCoordinateSystem>(reader, m_toNumber);
}

// ---------------------------------------------------------------------------------------
// ISaxProjectObject and its handler

ISaxProjectObject::ISaxProjectObject(std::wstring typeName, const MMTransformMatrix* transform)
    : m_typeName(std::move(typeName))
{
    SetTransform(transform);
}

ISaxProjectObject::~ISaxProjectObject() = default;

void ISaxProjectObject::SetTransform(const MMTransformMatrix* transform)
{
    // The caller's matrix is copied and need not outlive the call; null removes the transform.
    if (transform)
        m_transform = std::make_unique<MMTransformMatrix>(*transform);
    else
        m_transform.reset();
}

bool ISaxProjectObjectHandler::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Nothing is created unless the name matches. A false from CreateObject looks the same to the
    // caller as a tag that is not ours.
    return tag == m_typeName && CreateObject(reader);
}

bool MSaxProjectObjectReader::ReadCoordinateSystem(MSAXReader& reader)
{
    return ReadReferenceID(m_coordinateSystemNumber, this, reader);
}

std::optional<bool> MSaxProjectObjectReader::HandleSharedTag(const std::wstring& tag, MSAXReader& reader,
                                                             std::wstring& label)
{
    // The tag counts as handled whatever the read returns. For "Label" the result of the read is
    // passed on, so an empty optional means "not a shared tag" and false means "shared, but not
    // read".
    if (tag == L"CoordinateSystem") {
        ReadCoordinateSystem(reader);
        return true;
    }
    if (tag == L"Label")
        return reader.ReadValue(label);
    return std::nullopt;
}

void MSaxProjectObjectReader::ResolveReferences(MSAXReader& reader)
{
    // The object gets its system, or null, before the coordinates are mapped. Without a system
    // ApplyCoordinateSystem is not called and the values stay as they were read.
    HvnSaxCoordinateSystem* system = ResolveReferenceAs<HvnSaxCoordinateSystem>(reader, m_coordinateSystemNumber);
    m_object->SetCoordinateSystem(system);
    if (system)
        ApplyCoordinateSystem(*system);
}

// ---------------------------------------------------------------------------------------
// Stl

MSaxProjectObjectStl::MSaxProjectObjectStl(const MMTransformMatrix* transform, MStlBase* mesh, bool ownsMesh)
    : ISaxProjectObject(L"Stl", transform), m_ownsMesh(ownsMesh)
{
    // Without a mesh or a registry the id stays 0, which GetMesh takes as no mesh.
    if (mesh)
        if (MRegisteredIDRegistry<MStlBase>* registry = MeshRegistry())
            m_meshID = registry->GetOrCreateEntry(mesh)->id.value;
}

MSaxProjectObjectStl::~MSaxProjectObjectStl()
{
    // The mesh is looked up again at this point, so one that the registry no longer knows is not
    // deleted a second time; deleting null does nothing.
    if (m_ownsMesh)
        delete GetMesh();
}

MStlBase* MSaxProjectObjectStl::GetMesh() const
{
    if (m_meshID == 0)
        return nullptr;
    // The pointer is fetched anew on each call and should not be kept, as the mesh can go away in
    // between.
    MRegisteredIDRegistry<MStlBase>* registry = MeshRegistry();
    MRegisteredEntry<MStlBase>* entry = registry ? registry->FindEntry(m_meshID) : nullptr;
    return entry ? entry->object : nullptr;
}

bool MSaxProjectObjectStl::IsValid() const
{
    return GetMesh() != nullptr;
}

bool MSaxProjectObjectStl::Write(MSAXWriter& writer)
{
    MStlBase* mesh = GetMesh();
    // Checked before anything is written, so a missing mesh leaves no partial element content.
    if (!mesh)
        return false;
    if (m_coordinateSystem)
        writer.WriteReference(L"CoordinateSystem", m_coordinateSystem);
    writer.WriteValue(L"Label", std::wstring(mesh->GetName()));
    writer.WriteStartTag(L"Mesh");
    MSaxStlBase persist(mesh);
    persist.Settings = Settings;
    // Set on the writer's copy, so the object's own Settings stay unchanged. The id is what other
    // objects in the file use to name this mesh.
    persist.Settings.WriteId = true;
    const bool ok = persist.Write(writer);
    // Written even when the mesh failed, so that the start tag is closed.
    writer.WriteEndTag(L"Mesh");
    return ok;
}

bool MSaxProjectObjectHandlerStl::CreateObject(MSAXReader& reader)
{
    if (!Reader)
        return false;
    MMTransformMatrix identity;
    // The object owns the new mesh and deletes it with itself. The element reader holds a raw
    // pointer to the object, so the object has to live until references are resolved; the shared
    // pointer given to AddObject serves that.
    auto object = std::make_shared<MSaxProjectObjectStl>(&identity, new MStlBase(), true);
    auto* elementReader = new StlReader(object.get(), Reader->MeshStorageOnRead);
    Reader->AddObject(object);
    reader.PushTagHandlerHelper(elementReader);
    return true;
}

namespace {

// The mesh's "id" names the mesh itself, so that objects of the file that name it (a
// part's support) find it once the file is read.
class ProjectMeshSax : public MSaxStlBase, public CorvanCore::ISaxMeshReference {
public:
    explicit ProjectMeshSax(MStlBase* mesh) : MSaxStlBase(mesh) {}
    // The cast selects the mesh-reference base, so whoever resolves the id can ask it for the mesh
    // through GetSaxMesh.
    ISAXReference* GetReference() override { return static_cast<CorvanCore::ISaxMeshReference*>(this); }
    MStlBase* GetSaxMesh() const override { return GetMesh(); }
};

} // namespace

bool StlReader::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // The cast is valid because the constructor accepts no other object type.
    auto* object = static_cast<MSaxProjectObjectStl*>(m_object);
    if (tag == L"CoordinateSystem") {
        ReadCoordinateSystem(reader);
        return true;
    }
    // Handled here and not by HandleSharedTag, because the label of a mesh is its name. The text
    // is read even if the mesh is gone.
    if (tag == L"Label") {
        std::wstring text;
        reader.ReadValue(text);
        if (MStlBase* mesh = object->GetMesh())
            mesh->SetName(text.c_str());
        return true;
    }
    if (tag == L"Mesh") {
        MStlBase* mesh = object->GetMesh();
        if (!mesh)
            return false;
        auto* persist = new ProjectMeshSax(mesh);
        // Set before the push, so it is in place when the mesh's own child tags arrive.
        persist->Settings.StorageOnRead = m_storageOnRead;
        reader.PushTagHandlerHelper(persist);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Point, line, plane

bool MSaxProjectObjectPoint::PointReader::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    StandAlonePoint& d = m_point->Data;
    if (const std::optional<bool> shared = HandleSharedTag(tag, reader, d.label))
        return *shared;
    // Accepted and ignored; the colour is not kept.
    if (tag == L"Color")
        return true;
    if (tag == L"Point")
        return ReadPoint(reader, d.x, d.y, d.z);
    return false;
}

void MSaxProjectObjectPoint::PointReader::ApplyCoordinateSystem(const HvnSaxCoordinateSystem& system)
{
    StandAlonePoint& d = m_point->Data;
    // The values are overwritten, so this may run just once for each object; a second run would
    // transform and scale them again.
    MapPosition(system.Transform, d.x, d.y, d.z);
}

bool MSaxProjectObjectLine::LineReader::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    StandAloneLine& d = m_line->Data;
    if (const std::optional<bool> shared = HandleSharedTag(tag, reader, d.label))
        return *shared;
    if (tag == L"Color")
        return true;
    if (tag == L"Point1")
        return ReadPoint(reader, d.x1, d.y1, d.z1);
    if (tag == L"Point2")
        return ReadPoint(reader, d.x2, d.y2, d.z2);
    return false;
}

void MSaxProjectObjectLine::LineReader::ApplyCoordinateSystem(const HvnSaxCoordinateSystem& system)
{
    StandAloneLine& d = m_line->Data;
    // Each end is mapped as a position of its own, so the translation applies to both.
    MapPosition(system.Transform, d.x1, d.y1, d.z1);
    MapPosition(system.Transform, d.x2, d.y2, d.z2);
}

bool MSaxProjectObjectPlane::PlaneReader::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    StandAlonePlane& d = m_plane->Data;
    if (const std::optional<bool> shared = HandleSharedTag(tag, reader, d.label))
        return *shared;
    if (tag == L"Center")
        return ReadPoint(reader, d.cx, d.cy, d.cz);
    if (tag == L"Normal")
        return ReadPoint(reader, d.nx, d.ny, d.nz);
    // Unlike the point and line readers, this one does not accept "Color".
    return false;
}

void MSaxProjectObjectPlane::PlaneReader::ApplyCoordinateSystem(const HvnSaxCoordinateSystem& system)
{
    StandAlonePlane& d = m_plane->Data;
    MapPosition(system.Transform, d.cx, d.cy, d.cz);
    // The normal is mapped without translation or unit scale, so moving the plane does not tilt
    // it.
    MapDirection(system.Transform, d.nx, d.ny, d.nz);
}

namespace {

template <class Object, class ElementReader>
bool CreateSimpleObject(HvnSaxProjectReader* exchange, MSAXReader& reader)
{
    // Without an exchange reader there is nowhere to add the object, so nothing is created and the
    // tag counts as not handled.
    if (!exchange)
        return false;
    auto object = std::make_shared<Object>();
    auto* elementReader = new ElementReader(object.get());
    exchange->AddObject(object);
    // Pushed last, when the object is already registered; the child tags that follow go to this
    // reader, which the MSAXReader now owns.
    reader.PushTagHandlerHelper(elementReader);
    return true;
}

} // namespace

bool MSaxProjectObjectHandlerPoint::CreateObject(MSAXReader& reader)
{
    // The object type and its nested reader go together, as the reader's constructor takes exactly
    // that object type.
    return CreateSimpleObject<MSaxProjectObjectPoint, MSaxProjectObjectPoint::PointReader>(Reader, reader);
}

bool MSaxProjectObjectHandlerLine::CreateObject(MSAXReader& reader)
{
    return CreateSimpleObject<MSaxProjectObjectLine, MSaxProjectObjectLine::LineReader>(Reader, reader);
}

bool MSaxProjectObjectHandlerPlane::CreateObject(MSAXReader& reader)
{
    return CreateSimpleObject<MSaxProjectObjectPlane, MSaxProjectObjectPlane::PlaneReader>(Reader, reader);
}
