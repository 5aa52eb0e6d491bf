// Self-delimiting records of the native mesh file: history, registered point and triangle
// IDs, named masks and face groups.
#include <type_traits>
#include <typeinfo>
#include "common/files/MFile.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlBaseFaceGroupInfo.h"
#include "kernel/mesh/regions/MStlNamedMasks.h"
#include "kernel/mesh/elements/MStlRegisteredIDs.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "kernel/mesh/features/MStlTriangleColors.h"

namespace {

// A nested table scope of the mesh, ended on every way out.
class TableScope {
public:
    // Opens the point or the triangle table. Only the point table reports whether it could be
    // opened; a triangle scope counts as active at once.
    TableScope(MStlBase* mesh, bool points) : m_mesh(mesh), m_points(points)
    {
        if (points)
            m_active = mesh->GetIndexing().BeginStlPointTable(true);
        else {
            mesh->GetIndexing().BeginStlTriangleTable(true);
            m_active = true;
        }
    }
    ~TableScope()
    {
        if (!m_active)
            return;
        // The scope handle is fetched here, at the end, so scopes must close in reverse order of
        // opening. Local variables do this by themselves.
        MStlIndexScope s = m_mesh->GetIndexing().Scope();
        if (m_points)
            m_mesh->GetIndexing().EndStlPointTable(s);
        else
            m_mesh->GetIndexing().EndStlTriangleTable(s);
    }
    TableScope(const TableScope&) = delete;
    TableScope& operator=(const TableScope&) = delete;
    bool IsActive() const { return m_active; }
    // Gives the table current at the time of the call, not one remembered from the constructor, so
    // use it only while this scope is the innermost of its kind.
    MStlIndexTable* Table() const
    {
        return m_points ? m_mesh->GetIndexing().GetPointTable() : m_mesh->GetIndexing().GetTriangleTable();
    }

private:
    MStlBase* m_mesh;
    bool m_points;
    bool m_active = false;
};

} // namespace

// ---------------------------------------------------------------------------------------
// History

void MStlFileIO::WriteHistory(MStlBase* mesh)
{
    MHistory& h = mesh->GetHistory();
    PutU8(NativeMarker::HistoryBegin);
    PutU32(uint32_t(h.GetCount()));
    for (size_t i = 0; i < h.GetCount(); ++i) {
        const MHistoryMilestone* m = h.Get(i);
        PutString(m->key);
        PutString(m->header);
        PutString(m->comment);
        // The 64-bit timestamp goes out as two 32-bit halves, low half first: 0x0000000500000007
        // is written as 7, then 5. ReadHistory joins them in the same order.
        PutU32(uint32_t(uint64_t(m->timestamp)));
        PutU32(uint32_t(uint64_t(m->timestamp) >> 32));
        PutString(m->user);
        // The computer name exists from 4.7 and the GUID from 4.8. ReadHistory tests the same
        // versions at the same places; changing one side alone would shift the fields that follow.
        if (IsVersionAtLeast(4, 7))
            PutString(m->computer);
        PutString(m->application);
        if (IsVersionAtLeast(4, 8))
            PutString(m->guid.ToString());
    }
    PutU8(NativeMarker::HistoryEnd);
}

void MStlFileIO::ReadHistory(MStlBase* mesh)
{
    ExpectMarker(NativeMarker::HistoryBegin);
    const uint32_t count = GetU32();
    // Least size of a milestone in the oldest layout: 8 bytes of timestamp and 2 for each of the
    // five strings present in every version, 18 in all. Later versions add strings, so this stays
    // a lower bound.
    NeedElements(count, 8 + 2 * 5);
    // The record is the mesh's whole history: read back over a mesh (an undo), it replaces
    // what is there instead of doubling it.
    MHistory& h = mesh->GetHistory();
    h.Clear();
    for (uint32_t i = 0; i < count; ++i) {
        // The fields are read into locals in file order. Reading them inside the AddMilestone call
        // would not do, since C++ leaves the evaluation order of function arguments open.
        const std::wstring key = GetString(), header = GetString(), comment = GetString();
        const uint32_t low = GetU32(), high = GetU32();
        const std::wstring user = GetString();
        const std::wstring computer = IsVersionAtLeast(4, 7) ? GetString() : std::wstring(L"?");
        const std::wstring application = GetString();
        MStlRevisionSystem::MGuid guid;
        // The version test comes first, so no string is taken from files before 4.8. Text that
        // does not parse as a GUID gives a default one instead of failing the read.
        if (IsVersionAtLeast(4, 8) && !guid.FromString(GetString()))
            guid = MStlRevisionSystem::MGuid();
        h.AddMilestone(key, header, comment, int64_t((uint64_t(high) << 32) | low), user, computer, application,
                       guid);
    }
    ExpectMarker(NativeMarker::HistoryEnd);
}

// ---------------------------------------------------------------------------------------
// Registered point and triangle IDs

void MStlFileIO::WritePointIds(MStlBase* mesh)
{
    std::vector<std::pair<int32_t, uint32_t>> entries;
    if (mesh->GetStorageState() == MStlStorageState::Standard && !PointEntryTable::Instance().IsEmpty()) {
        int32_t i = 0;
        // The position advances for points without an ID too, as ReadIdRecord uses it as an index
        // into the point table. List order and table order therefore have to agree.
        for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next(), ++i)
            if (const uint32_t id = MRegisteredID<MStlPoint>(p).value)
                entries.emplace_back(i, id);
    }
    PutIdRecord(NativeMarker::PointIdsBegin, entries);
}

void MStlFileIO::PutIdRecord(uint8_t begin, const std::vector<std::pair<int32_t, uint32_t>>& entries)
{
    PutU8(begin);
    PutI32(int32_t(entries.size()));
    for (const auto& [index, id] : entries) {
        PutI32(index);
        PutU32(id);
    }
    // The end marker is the begin marker plus one. ReadIdRecord derives it the same way, so a new
    // record kind needs two adjacent marker values.
    PutU8(uint8_t(begin + 1));
}

// Shared by points and triangles; T selects the table, the registry and the cast. The index table
// is open only while the record is read.
template <class T>
void MStlFileIO::ReadIdRecord(MStlBase* mesh, uint8_t begin)
{
    ExpectMarker(begin);
    const int32_t count = GetI32();
    if (count < 0)
        Fail();
    NeedElements(uint32_t(count), 8);
    TableScope scope(mesh, std::is_same_v<T, MStlPoint>);
    // A missing table is no error by itself: a record with count 0 passes without one, while the
    // first entry of a longer record fails.
    MStlIndexTable* table = scope.IsActive() ? scope.Table() : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = GetI32();
        const uint32_t id = GetU32();
        // The checks rely on Fail not returning, since the table is used right after them. The
        // negative test must precede the cast, which would turn -1 into 4294967295.
        if (!table || index < 0 || uint32_t(index) >= table->GetCount())
            Fail();
        if (id != 0)
            if (auto* r = MRegisteredIDRegistry<T>::Instance())
                r->SetID(static_cast<T*>(table->Get(uint32_t(index))), id);
    }
    ExpectMarker(uint8_t(begin + 1));
}

void MStlFileIO::ReadPointIds(MStlBase* mesh)
{
    ReadIdRecord<MStlPoint>(mesh, NativeMarker::PointIdsBegin);
}

void MStlFileIO::WriteTriangleIds(MStlBase* mesh)
{
    std::vector<std::pair<int32_t, uint32_t>> entries;
    if (mesh->GetStorageState() == MStlStorageState::Standard && !TriangleEntryTable::Instance().IsEmpty()) {
        int32_t i = 0;
        // Numbers all triangles in visiting order, with or without an ID; the reader takes the
        // number as an index into its triangle table.
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            if (const uint32_t id = MRegisteredID<MStlTriangle>(t).value)
                entries.emplace_back(i, id);
            ++i;
        });
    }
    PutIdRecord(NativeMarker::TriangleIdsBegin, entries);
}

void MStlFileIO::ReadTriangleIds(MStlBase* mesh)
{
    ReadIdRecord<MStlTriangle>(mesh, NativeMarker::TriangleIdsBegin);
}

// ---------------------------------------------------------------------------------------
// Masks

namespace {

enum class MaskElements { Points, Triangles, Surfaces };

// Describes one group of masks in the file: its markers, the elements its values belong to, and
// which optional fields precede the values. WriteMaskKind and ReadMaskKind share these constants,
// which keeps both directions in step.
struct MaskKind {
    uint8_t groupStart, groupEnd, elementStart, elementEnd;
    MaskElements elements;
    // Lets the unit dimension be stored from 4.1 on. The mask class must also derive from
    // MStlUnitDimension, or the flag has no effect.
    bool units;
    bool idAlways; // else: from 4.0
};

} // namespace

// Values in file form, one element at a time.
void MStlFileIO::PutMaskValue(float v)
{
    PutF32(v);
}
void MStlFileIO::PutMaskValue(uint32_t v)
{
    PutU32(v);
}
void MStlFileIO::PutMaskValue(const MMPoint3d<float>& v)
{
    PutF32(v.x);
    PutF32(v.y);
    PutF32(v.z);
}
void MStlFileIO::PutMaskValue(const MStlColorTrianglePoints& v)
{
    for (MStlColor c : v.colors)
        PutU32(c);
}
void MStlFileIO::GetMaskValue(float& v)
{
    v = GetF32();
}
void MStlFileIO::GetMaskValue(uint32_t& v)
{
    v = GetU32();
}
void MStlFileIO::GetMaskValue(MMPoint3d<float>& v)
{
    v.x = GetF32();
    v.y = GetF32();
    v.z = GetF32();
}
void MStlFileIO::GetMaskValue(MStlColorTrianglePoints& v)
{
    for (MStlColor& c : v.colors)
        c = GetU32();
}

// Writes one group: count, then each mask with its ID, label, optional unit dimension and n
// values. M is the mask class, V its value type and E the element type. kindPtr must point to a
// MaskKind; it comes untyped because that type is local to this source file.
template <class M, class V, class E>
void MStlFileIO::WriteMaskKind(MStlBase* mesh, const void* kindPtr, const std::vector<MStlSurface*>& surfaces)
{
    const MaskKind& kind = *static_cast<const MaskKind*>(kindPtr);
    std::vector<M*> masks;
    for (IAmANamedStlMask* m : mesh->GetNamedMaskList().GetAllMasks())
        if (typeid(*m) == typeid(M))
            masks.push_back(static_cast<M*>(m));
    PutU8(kind.groupStart);
    PutI32(int32_t(masks.size()));
    const bool standard = FileStorageKind == MStlStorageState::Standard;
    MStlIndexTable* table = kind.elements == MaskElements::Points ? mesh->GetIndexing().GetPointTable()
                                                                  : mesh->GetIndexing().GetTriangleTable();
    // The number of values is not stored with the mask. Reader and writer both take it from
    // m_statistics or the surface list, so these must be in place, and equal, before masks are
    // handled.
    const uint32_t n = kind.elements == MaskElements::Points    ? m_statistics.PointCount
                       : kind.elements == MaskElements::Triangles ? m_statistics.TriangleCount
                                                                  : uint32_t(surfaces.size());
    for (M* mask : masks) {
        PutU8(kind.elementStart);
        if (kind.idAlways || IsVersionAtLeast(4, 0))
            PutString(mask->GetMaskId());
        PutString(mask->GetLabel());
        if constexpr (std::is_base_of_v<MStlUnitDimension, M>)
            if (kind.units && IsVersionAtLeast(4, 1))
                PutI32(mask->GetUnitDimension());
        for (uint32_t i = 0; i < n; ++i) {
            // Starts from the mask's default so that a value is written for each element even
            // where the table or the mask is shorter; the reader always takes n values.
            V v = mask->GetDefault();
            if constexpr (std::is_same_v<E, MStlSurface>)
                v = mask->GetInfo(*surfaces[i]);
            else if (standard) {
                if (table && i < table->GetCount())
                    v = mask->GetInfo(*static_cast<E*>(table->Get(i)));
            } else if (i < mask->GetCount())
                v = mask->GetInfoAt(i);
            PutMaskValue(v);
        }
        PutU8(kind.elementEnd);
    }
    PutU8(kind.groupEnd);
}

// Reads one group back, reusing a mask that already has the ID and creating it otherwise. Values
// are consumed from the stream even when no element is there to receive them, which keeps the end
// marker where it is expected.
template <class M, class V, class E>
void MStlFileIO::ReadMaskKind(MStlBase* mesh, const void* kindPtr, const std::vector<MStlSurface*>& surfaces)
{
    const MaskKind& kind = *static_cast<const MaskKind*>(kindPtr);
    ExpectMarker(kind.groupStart);
    const int32_t count = GetI32();
    if (count < 0)
        Fail();
    // Four bytes is the least a mask takes: two markers and two bytes for the label of the oldest
    // layout.
    NeedElements(uint32_t(count), 4);
    const bool standard = FileStorageKind == MStlStorageState::Standard;
    MStlIndexTable* table = kind.elements == MaskElements::Points ? mesh->GetIndexing().GetPointTable()
                                                                  : mesh->GetIndexing().GetTriangleTable();
    const uint32_t n = kind.elements == MaskElements::Points    ? m_statistics.PointCount
                       : kind.elements == MaskElements::Triangles ? m_statistics.TriangleCount
                                                                  : uint32_t(surfaces.size());
    MStlNamedMaskList& list = mesh->GetNamedMaskList();
    for (int32_t e = 0; e < count; ++e) {
        ExpectMarker(kind.elementStart);
        std::wstring id;
        const bool hasId = kind.idAlways || IsVersionAtLeast(4, 0);
        if (hasId)
            id = GetString();
        const std::wstring label = GetString();
        // Without a stored ID the label serves as one. This concerns surface colors before 4.0,
        // the one kind with idAlways off.
        if (!hasId)
            id = label;
        M* mask = nullptr;
        try {
            if (IAmANamedStlMask* existing = list.Find(id)) {
                // IDs are unique across all mask classes in the list, so an existing mask of
                // another class is an error and not something to replace.
                if (typeid(*existing) != typeid(M))
                    Fail(NATIVE_MASK);
                mask = static_cast<M*>(existing);
            } else if constexpr (std::is_same_v<M, MStlColorMaskTriangles>) {
                // The mask under this name belongs to the mesh's triangle colors, so it is created
                // through them and then looked up. If the lookup yields nothing suitable, the
                // general path below tries to create it.
                if (id == MStlTriangleColors::MASK_NAME) {
                    mesh->GetTriangleColors().CreateMask();
                    mask = dynamic_cast<M*>(list.Find(id));
                }
            }
            if (!mask) {
                mask = M::Create(mesh, id, label);
                // Create is expected to enter the mask in the list under this ID. If the list does
                // not return the same object, nothing there holds it, so it is deleted here before
                // failing.
                if (list.Find(id) != mask) {
                    delete mask;
                    Fail(NATIVE_MASK);
                }
            }
        } catch (const std::bad_alloc&) {
            Fail(NATIVE_MASK);
        }
        // Applied to reused masks as well: the file's label replaces the one the mask had.
        mask->SetLabel(label);
        if constexpr (std::is_base_of_v<MStlUnitDimension, M>)
            if (kind.units && IsVersionAtLeast(4, 1))
                mask->SetUnitDimension(GetI32());
        // File size of a value: 12 bytes for a vector or a triangle's three point colors, 4 for a
        // float or a single color. For 1000 points a vector mask needs 12000 bytes. Checked before
        // the loop so that a short file fails before values are changed.
        NeedElements(n, sizeof(V) >= 12 ? 12 : 4);
        for (uint32_t i = 0; i < n; ++i) {
            V v{};
            GetMaskValue(v);
            if constexpr (std::is_same_v<E, MStlSurface>)
                mask->SetInfo(*surfaces[i], v);
            else if (standard) {
                if (table && i < table->GetCount())
                    mask->SetInfo(*static_cast<E*>(table->Get(i)), v);
            } else if (i < mask->GetCount())
                mask->SetInfoAt(i, v);
        }
        ExpectMarker(kind.elementEnd);
    }
    ExpectMarker(kind.groupEnd);
}

namespace {
// The units flag is on for the vector and scalar kinds and off for colors. These bytes are part of
// the file format; changing one makes existing files unreadable.
const MaskKind KIND_VECTOR_POINTS{0xBA, 0xBB, 0xBC, 0xBD, MaskElements::Points, true, true};
const MaskKind KIND_SCALAR_TRIANGLES{0xA2, 0xA3, 0xA4, 0xA5, MaskElements::Triangles, true, true};
const MaskKind KIND_SCALAR_POINTS{0xA6, 0xA7, 0xA8, 0xA9, MaskElements::Points, true, true};
const MaskKind KIND_COLOR_POINTS{0xAA, 0xAB, 0xAC, 0xAD, MaskElements::Points, false, true};
const MaskKind KIND_COLOR_TRIANGLES{0xAE, 0xAF, 0xB0, 0xB1, MaskElements::Triangles, false, true};
const MaskKind KIND_COLOR_TRIANGLE_POINTS{0xB2, 0xB3, 0xB4, 0xB5, MaskElements::Triangles, false, true};
const MaskKind KIND_COLOR_SURFACES{0xB6, 0xB7, 0xB8, 0xB9, MaskElements::Surfaces, false, false};

// Lists the surfaces in visiting order. The file holds no surface identity with the values, so
// value i belongs to the i-th surface visited, and the order must be the same on writing and
// reading.
std::vector<MStlSurface*> SurfacesOf(MStlBase* mesh)
{
    std::vector<MStlSurface*> out;
    mesh->GetSurfaceList().VisitSurfaces([&](MStlSurface* s) { out.push_back(s); });
    return out;
}
} // namespace

void MStlFileIO::WriteMasks(MStlBase* mesh)
{
    if (mesh->GetNamedMaskList().GetAllMasks().empty()) {
        // Seven empty groups; no element tables needed.
        const MaskKind* kinds[] = {&KIND_VECTOR_POINTS,   &KIND_SCALAR_TRIANGLES,      &KIND_SCALAR_POINTS,
                                   &KIND_COLOR_POINTS,    &KIND_COLOR_TRIANGLES,       &KIND_COLOR_TRIANGLE_POINTS,
                                   &KIND_COLOR_SURFACES};
        PutU8(NativeMarker::MasksBegin);
        for (const MaskKind* k : kinds) {
            PutU8(k->groupStart);
            PutI32(0);
            PutU8(k->groupEnd);
        }
        PutU8(NativeMarker::MasksEnd);
        return;
    }
    // Both tables stay open for all groups, since point and triangle kinds alternate. The point
    // table, opened last, is closed first.
    TableScope triangles(mesh, false);
    TableScope points(mesh, true);
    const std::vector<MStlSurface*> surfaces = SurfacesOf(mesh);
    PutU8(NativeMarker::MasksBegin);
    WriteMaskKind<MStlVectorMaskPoints, MMPoint3d<float>, MStlPoint>(mesh, &KIND_VECTOR_POINTS, surfaces);
    WriteMaskKind<MStlScalarMaskTriangles, float, MStlTriangle>(mesh, &KIND_SCALAR_TRIANGLES, surfaces);
    WriteMaskKind<MStlScalarMaskPoints, float, MStlPoint>(mesh, &KIND_SCALAR_POINTS, surfaces);
    WriteMaskKind<MStlColorMaskPoints, uint32_t, MStlPoint>(mesh, &KIND_COLOR_POINTS, surfaces);
    WriteMaskKind<MStlColorMaskTriangles, uint32_t, MStlTriangle>(mesh, &KIND_COLOR_TRIANGLES, surfaces);
    WriteMaskKind<MStlColorMaskTrianglePoints, MStlColorTrianglePoints, MStlTriangle>(mesh, &KIND_COLOR_TRIANGLE_POINTS, surfaces);
    WriteMaskKind<MStlColorMaskSurfaces, uint32_t, MStlSurface>(mesh, &KIND_COLOR_SURFACES, surfaces);
    PutU8(NativeMarker::MasksEnd);
}

void MStlFileIO::ReadMasks(MStlBase* mesh)
{
    ExpectMarker(NativeMarker::MasksBegin);
    TableScope triangles(mesh, false);
    TableScope points(mesh, true);
    // Taken from the mesh as it stands, so its surfaces must already have been read or the surface
    // values would find no targets.
    const std::vector<MStlSurface*> surfaces = SurfacesOf(mesh);
    ReadMaskKind<MStlVectorMaskPoints, MMPoint3d<float>, MStlPoint>(mesh, &KIND_VECTOR_POINTS, surfaces);
    ReadMaskKind<MStlScalarMaskTriangles, float, MStlTriangle>(mesh, &KIND_SCALAR_TRIANGLES, surfaces);
    ReadMaskKind<MStlScalarMaskPoints, float, MStlPoint>(mesh, &KIND_SCALAR_POINTS, surfaces);
    ReadMaskKind<MStlColorMaskPoints, uint32_t, MStlPoint>(mesh, &KIND_COLOR_POINTS, surfaces);
    ReadMaskKind<MStlColorMaskTriangles, uint32_t, MStlTriangle>(mesh, &KIND_COLOR_TRIANGLES, surfaces);
    ReadMaskKind<MStlColorMaskTrianglePoints, MStlColorTrianglePoints, MStlTriangle>(mesh, &KIND_COLOR_TRIANGLE_POINTS, surfaces);
    ReadMaskKind<MStlColorMaskSurfaces, uint32_t, MStlSurface>(mesh, &KIND_COLOR_SURFACES, surfaces);
    ExpectMarker(NativeMarker::MasksEnd);
}

// ---------------------------------------------------------------------------------------
// Face groups

void MStlFileIO::WriteFaceGroups(MStlBase* mesh)
{
    PutU8(NativeMarker::FaceGroupsBegin);
    MStlBaseFaceGroupInfo* info = MStlBaseFaceGroupInfo::Find(mesh);
    // One byte tells whether values follow; without face groups the record is just this byte
    // between its markers.
    PutU8(info ? 1 : 0);
    if (info) {
        TableScope scope(mesh, false);
        MStlIndexTable* table = scope.Table();
        const bool standard = FileStorageKind == MStlStorageState::Standard;
        // Always writes TriangleCount values, with 0 where no triangle can be looked up, because
        // the reader derives the length from the same count.
        for (uint32_t i = 0, n = m_statistics.TriangleCount; i < n; ++i)
            PutU32(standard && table && i < table->GetCount()
                       ? info->Get(*static_cast<MStlTriangle*>(table->Get(i)))
                       : 0u);
    }
    PutU8(NativeMarker::FaceGroupsEnd);
}

void MStlFileIO::ReadFaceGroups(MStlBase* mesh)
{
    ExpectMarker(NativeMarker::FaceGroupsBegin);
    // Old groups go first, so a file that carries none leaves the mesh without any instead of
    // keeping the previous ones.
    MStlBaseFaceGroupInfo::Remove(mesh);
    if (GetU8() != 0) {
        const uint32_t n = m_statistics.TriangleCount;
        // Checked before Replace creates the new information: 1000 triangles need 4000 bytes.
        NeedElements(n, 4);
        MStlBaseFaceGroupInfo* info = MStlBaseFaceGroupInfo::Replace(mesh);
        TableScope scope(mesh, false);
        MStlIndexTable* table = scope.Table();
        const bool standard = FileStorageKind == MStlStorageState::Standard;
        for (uint32_t i = 0; i < n; ++i) {
            // Read before the test, so the stream advances by one value even when there is no
            // triangle to set.
            const uint32_t v = GetU32();
            if (standard && table && i < table->GetCount())
                info->Set(*static_cast<MStlTriangle*>(table->Get(i)), v);
        }
    }
    ExpectMarker(NativeMarker::FaceGroupsEnd);
}
