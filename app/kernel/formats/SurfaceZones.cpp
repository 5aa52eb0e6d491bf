/*
 * Keeps a marked set of triangles for a mesh, carries it over to mesh copies, and saves and loads
 * it. The bit mask, indexed by triangle mask index, is the truth; the triangle list and the border
 * are derived from it and sit behind cache slots. In XML, HandleElement makes the dependency the
 * tag handler, whose HandleTag creates the zone and pushes a SurfaceZoneSax to read the content.
 * The native section puts a presence byte before the zone's count and numbers. Standard storage
 * saves triangle list numbers, other storage saves mask indices, and only in XML.
 */
#include "kernel/formats/SurfaceZones.h"
#include <limits>
#include <vector>
#include "common/files/MFile.h"
#include "kernel/mesh/containers/MLittleEndian.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/core/MStlIndexScopes.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

using ZonesDependency = MStlDependency<SurfaceZonesStlDependency>;

// Triangle entries travel through blobs in chunks of this many.
constexpr uint32_t CHUNK = 1024;

} // namespace

// ---------------------------------------------------------------------------------------
// The zone

SurfaceZone::SurfaceZone(MStlBase* mesh)
    : m_mesh(mesh), m_members(1, 0, &mesh->GetMasks()),
      m_listSlot(&mesh->GetTracker(TrackTopology), L"VectorOfSurfaceZone"),
      m_border(std::make_unique<MStlSurfaceBorder>(mesh)),
      m_borderSlot(&mesh->GetTracker(TrackTopology), L"BorderOfSurfaceZone")
{
}

// The constructor bound both slots to the mesh's topology tracker, so they are unregistered while
// the zone's members still exist.
SurfaceZone::~SurfaceZone()
{
    m_listSlot.UnregisterCacheSlot();
    m_borderSlot.UnregisterCacheSlot();
}

// Success does not promise a triangle. Outside standard storage only the index comes back, bounded
// by the hybrid's triangle count, and `triangle` stays null; callers have to cope with both
// results.
bool SurfaceZone::Resolve(const MStlTriangleRef& ref, uint32_t& index, MStlTriangle*& triangle) const
{
    triangle = nullptr;
    if (m_mesh->GetStorageState() != MStlStorageState::Standard) {
        index = ref.kind == MStlTriangleRef::Triangle && ref.triangle ? ref.triangle->index : ref.maskIndex;
        return index < m_mesh->GetHybrid().GetTriangleCount();
    }
    if (ref.kind == MStlTriangleRef::Triangle) {
        // Another mesh's triangle has an index that could also fit a triangle here, so it is
        // refused before its index is used.
        if (!ref.triangle || ref.triangle->GetMesh() != m_mesh)
            return false;
        triangle = ref.triangle;
        index = triangle->index;
        return index < m_members.GetCount();
    }
    index = ref.maskIndex;
    const MStlTriangleMaskContainer& triangles = m_mesh->GetMasks().Triangles();
    // With an index table the mask index leads to the triangle itself. Without one only the range
    // can be checked, and the null triangle makes Add invalidate the list instead of appending to
    // it.
    if (triangles.HasIndexTable()) {
        triangle = index < triangles.GetCount() ? triangles.GetElement(index) : nullptr;
        return triangle != nullptr;
    }
    return index < m_members.GetCount();
}

// Resolve can accept an index beyond the end of the member mask, so the range is tested again
// before the bit is read. Such a triangle counts as no member.
bool SurfaceZone::Contains(const MStlTriangleRef& ref) const
{
    uint32_t index = 0;
    MStlTriangle* t = nullptr;
    return Resolve(ref, index, t) && index < m_members.GetCount() && m_members.GetInfoAt(index) != 0;
}

void SurfaceZone::Add(const MStlTriangleRef& ref)
{
    uint32_t index = 0;
    MStlTriangle* t = nullptr;
    if (!Resolve(ref, index, t))
        return;
    if (index >= m_members.GetCount())
        m_members.Resize(index + 1); // outside standard storage the parked mask may lag
    // Stopping at an existing member keeps a triangle from entering the list twice and leaves a
    // valid border valid.
    if (m_members.GetInfoAt(index) != 0)
        return;
    m_members.SetInfoAt(index, 1);
    // An invalid list needs no entry, since its rebuild picks up the new bit. Appending keeps a
    // valid list complete but puts the triangle last, so the order may differ from that of a
    // rebuilt list.
    if (m_listSlot.IsValid()) {
        if (t)
            m_list.push_back(t);
        else
            m_listSlot.Invalidate(); // rebuilt from the members when next asked
    }
    m_borderSlot.Invalidate();
}

void SurfaceZone::Remove(const MStlTriangleRef& ref)
{
    uint32_t index = 0;
    MStlTriangle* t = nullptr;
    // Unlike Add, this does not grow the mask: an index past its end is no member already.
    if (!Resolve(ref, index, t) || index >= m_members.GetCount() || m_members.GetInfoAt(index) == 0)
        return;
    m_members.SetInfoAt(index, 0);
    // The list is not searched for the triangle; the next EnsureTriangleList collects it anew from
    // the bits.
    m_listSlot.Invalidate();
    m_borderSlot.Invalidate();
}

void SurfaceZone::RebuildTriangleList()
{
    m_list.clear();
    // There are no triangle objects to list in this state. Leaving the slot invalid makes a later
    // EnsureTriangleList try again once the mesh is back in standard storage.
    if (m_mesh->GetStorageState() != MStlStorageState::Standard) {
        m_listSlot.Invalidate();
        return;
    }
    const uint32_t n = m_members.GetCount();
    m_mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (t->index < n && m_members.GetInfoAt(t->index))
            m_list.push_back(t);
    });
    m_listSlot.Validate();
}

void SurfaceZone::EnsureTriangleList()
{
    if (!m_listSlot.IsValid())
        RebuildTriangleList();
}

// Adds up the bits, which are set to 0 or 1 only. It works on the mask and not the list, so the
// result also holds outside standard storage.
uint32_t SurfaceZone::CountMembers() const
{
    uint32_t n = 0;
    for (uint32_t i = 0, count = m_members.GetCount(); i < count; ++i)
        n += m_members.GetInfoAt(i);
    return n;
}

// ---------------------------------------------------------------------------------------
// The zones of a mesh

SurfaceZones::SurfaceZones(MStlBase* mesh) : m_mesh(mesh)
{
    Attach(mesh);
    Subscribe(STL_EVENT_COPIED);
}

SurfaceZones::~SurfaceZones()
{
    m_zone.reset();
}

SurfaceZone& SurfaceZones::GetZone()
{
    if (!m_zone)
        m_zone = std::make_unique<SurfaceZone>(m_mesh);
    return *m_zone;
}

// Copies the zone to the target while the cloner that made the copy can still be found. Members
// without a counterpart in the target are left out, and the rest are added to whatever its zone
// already holds.
void SurfaceZones::Notify(int event, void* data)
{
    if (event != STL_EVENT_COPIED || !data)
        return;
    MStlBase* target = static_cast<MStlEventMesh*>(data)->mesh;
    if (!target || target == m_mesh)
        return;
    MStlCloner* cloner = FindActiveCloner(m_mesh, target);
    if (!cloner)
        return; // without the correspondence nothing can be carried over
    // The target gets its zones object even when this mesh has no zone; only the zone itself
    // depends on m_zone.
    SurfaceZonesStlDependency* zones = GetSurfaceZones(target, true)->data;
    if (!zones || !m_zone)
        return;
    SurfaceZone& to = zones->GetZone();
    const MDataMaskBits<MStlTriangle>& members = m_zone->GetMembers();
    const uint32_t n = members.GetCount();
    m_mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (t->index < n && members.GetInfoAt(t->index))
            if (MStlTriangle* mapped = cloner->MapTriangle(t))
                to.Add(MStlTriangleRef::Of(mapped));
    });
}

bool SurfaceZones::Write(MSAXWriter& writer) const
{
    // Stays alive across the whole write, because the zone writer asks triangles for their list
    // index.
    MStlTriangleIndexingScope indexing(m_mesh);
    if (m_zone) {
        writer.WriteStartTag(L"NoSupportZone");
        SurfaceZoneSax(m_zone.get()).Write(writer);
        writer.WriteEndTag(L"NoSupportZone");
    }
    return true;
}

bool SurfaceZones::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != L"NoSupportZone")
        return false;
    // GetZone creates the zone when the tag is met, so an element without triangles still loads as
    // an existing, empty zone.
    reader.PushTagHandlerHelper(new SurfaceZoneSax(&GetZone()));
    return true;
}

SurfaceZonesStlDependency::SurfaceZonesStlDependency(MStlBase* mesh)
    : SurfaceZones(mesh), IStlDependency(mesh), IStlDependencyFileIO(mesh, 5)
{
}

bool SurfaceZonesStlDependency::Write(MSAXWriter& writer, void*)
{
    return SurfaceZones::Write(writer);
}

bool SurfaceZonesStlDependency::HandleElement(const std::wstring& element, MSAXReader& reader, void*)
{
    if (element != GetName())
        return false;
    // From here the child tags of the element arrive at SurfaceZones::HandleTag.
    reader.PushTagHandler(this);
    return true;
}

bool SurfaceZonesStlDependency::WriteToFile(MStlFileIO& io)
{
    MFile* f = io.GetStream();
    if (!f)
        return false;
    MStlTriangleIndexingScope indexing(m_mesh);
    // The flag tells a missing zone from an empty one: 0 ends the section, 1 is followed by the
    // zone's own data.
    const uint8_t has = m_zone ? 1 : 0;
    if (f->WRITE(&has, 1) != 1)
        return false;
    return !m_zone || SurfaceZoneSax(m_zone.get()).WriteToFile(io);
}

bool SurfaceZonesStlDependency::ReadFromFile(MStlFileIO& io)
{
    MFile* f = io.GetStream();
    if (!f)
        return false;
    uint8_t has = 0;
    if (f->READ(&has, 1) != 1)
        return false;
    return has == 0 || SurfaceZoneSax(&GetZone()).ReadFromFile(io);
}

// Never returns null. Without a mesh, or without zones when `create` is false, the shared empty
// dependency comes back, so callers test its `data`. CountFor is asked first because GetOrCreate
// would attach zones to a mesh that was only being queried.
MStlDependency<SurfaceZonesStlDependency>* GetSurfaceZones(MStlBase* mesh, bool create)
{
    if (mesh && (create || ZonesDependency::CountFor(mesh) != 0))
        return ZonesDependency::GetOrCreate(mesh);
    // Never destroyed: callers may ask during exit.
    static auto* empty = new ZonesDependency();
    return empty;
}

SurfaceZone* GetSurfaceZone(MStlBase* mesh, bool create)
{
    SurfaceZonesStlDependency* zones = GetSurfaceZones(mesh, create)->data;
    if (!zones)
        return nullptr;
    // Without `create` the result is null even when the mesh has zones but no zone was made in
    // them.
    return create ? &zones->GetZone() : zones->GetZoneIfAny();
}

// ---------------------------------------------------------------------------------------
// One zone in XML and in the native section

bool SurfaceZoneSax::Write(MSAXWriter& writer) const
{
    if (!m_zone)
        return false;
    // The blob may be null. The members are then still counted and NumTriangles is written,
    // without a Triangles value.
    ISAXBlobWrite* blob = writer.GetBlob();
    MStlBase* mesh = m_zone->GetMesh();
    const MDataMaskBits<MStlTriangle>& members = m_zone->GetMembers();
    const uint32_t n = members.GetCount();
    uint32_t count = 0;
    unsigned char buffer[CHUNK * 4];
    uint32_t used = 0;
    auto put = [&](int32_t v) {
        ++count;
        PutLE(buffer + 4 * used, v);
        if (++used == CHUNK) {
            if (blob)
                blob->GetStream()->WriteBuffer(reinterpret_cast<const char*>(buffer), int(4 * used));
            used = 0;
        }
    };
    // Both branches must match HandleTag, which reads the numbers as list indices in standard
    // storage and as mask indices otherwise.
    if (mesh->GetStorageState() == MStlStorageState::Standard) {
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            if (t->index < n && members.GetInfoAt(t->index))
                put(t->GetListIndex());
        });
    } else {
        // The mask and the hybrid may differ in length, so only indices present in both are
        // visited.
        const uint32_t triangles = std::min(n, mesh->GetHybrid().GetTriangleCount());
        for (uint32_t i = 0; i < triangles; ++i)
            if (members.GetInfoAt(i))
                put(int32_t(i));
    }
    // Writes the last, partly filled chunk. With 2500 members, put has flushed 4096 bytes twice
    // and 452 entries, 1808 bytes, remain.
    if (used && blob)
        blob->GetStream()->WriteBuffer(reinterpret_cast<const char*>(buffer), int(4 * used));
    writer.WriteValue(L"NumTriangles", count);
    if (blob)
        writer.WriteValue(L"Triangles", blob);
    return true;
}

bool SurfaceZoneSax::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_zone)
        return false;
    if (tag == L"NumTriangles") {
        std::wstring text;
        reader.ReadValue(text);
        // Blanks are dropped wherever they stand and any other non-digit becomes 'x', which
        // refuses the value. Ten digits at most keep stoull from overflowing; 4294967296 still
        // passes that test and is caught by the range check below.
        std::string digits;
        for (wchar_t c : text)
            if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n')
                digits.push_back(c >= L'0' && c <= L'9' ? char(c) : 'x');
        if (digits.empty() || digits.size() > 10 || digits.find('x') != std::string::npos)
            return false;
        const uint64_t v = std::stoull(digits);
        if (v > std::numeric_limits<uint32_t>::max())
            return false;
        m_count = uint32_t(v);
        return true;
    }
    if (tag != L"Triangles")
        return false;
    ISAXBlobRead* blob = nullptr;
    if (!reader.ReadValue(blob) || !blob || !blob->GetStream())
        return false;
    // NumTriangles has to come before Triangles, because a count of 0 accepts the blob without
    // reading it.
    if (m_count == 0)
        return true;
    MSAXStreamBinaryIn& in = *blob->GetStream();
    // The block holds the count's entries, or it is not this zone's.
    if (in.GetSize() < 0 || uint64_t(in.GetSize()) != uint64_t(m_count) * 4)
        return false;
    MStlBase* mesh = m_zone->GetMesh();
    const bool standard = mesh->GetStorageState() == MStlStorageState::Standard;
    std::unique_ptr<MStlTriangleTableScope> table;
    if (standard)
        table = std::make_unique<MStlTriangleTableScope>(mesh);
    unsigned char buffer[CHUNK * 4];
    for (uint32_t done = 0; done < m_count;) {
        const uint32_t want = std::min(CHUNK, m_count - done);
        if (in.ReadBuffer(buffer, int(4 * want)) != int(4 * want))
            return false;
        for (uint32_t k = 0; k < want; ++k) {
            const int32_t v = GetLEInt32(buffer + 4 * k);
            if (standard) {
                // The writer stored the triangle's number; skip numbers of no triangle.
                if (MStlTriangle* t = table->At(v))
                    m_zone->Add(MStlTriangleRef::Of(t));
            } else if (v >= 0)
                m_zone->Add(MStlTriangleRef::AtMaskIndex(uint32_t(v)));
        }
        done += want;
    }
    return true;
}

bool SurfaceZoneSax::WriteToFile(MStlFileIO& io)
{
    MFile* f = io.GetStream();
    if (!m_zone || !f)
        return false;
    if (m_zone->GetMesh()->GetStorageState() != MStlStorageState::Standard)
        return true;
    // The list may be out of date after a Remove, and its size is written as the count, so it is
    // brought up to date first.
    m_zone->EnsureTriangleList();
    const auto& list = m_zone->GetTriangleList();
    const uint32_t count = uint32_t(list.size());
    if (f->WRITE(&count, 1) != 1)
        return false;
    int32_t values[CHUNK];
    uint32_t used = 0;
    bool ok = true;
    for (MStlTriangle* t : list) {
        // Numbers go out in the machine's byte order, unlike the XML blob with its fixed
        // little-endian entries. WRITE is given a number of elements here, not bytes.
        values[used] = t->GetListIndex();
        if (++used == CHUNK) {
            ok = ok && f->WRITE(values, used) == used;
            used = 0;
        }
    }
    return ok && (used == 0 || f->WRITE(values, used) == used);
}

bool SurfaceZoneSax::ReadFromFile(MStlFileIO& io)
{
    MFile* f = io.GetStream();
    if (!m_zone || !f)
        return false;
    MStlBase* mesh = m_zone->GetMesh();
    if (mesh->GetStorageState() != MStlStorageState::Standard)
        return true;
    MStlTriangleTableScope table(mesh);
    uint32_t count = 0;
    // The count is checked against the bytes left before the loop, so a damaged count fails at
    // once.
    if (f->READ(&count, 1) != 1 || uint64_t(count) * 4 > io.BytesLeft())
        return false;
    int32_t values[CHUNK];
    for (uint32_t done = 0; done < count;) {
        const uint32_t want = std::min(CHUNK, count - done);
        if (f->READ(values, want) != want)
            return false;
        // Numbers that belong to no triangle are passed over without failing the read.
        for (uint32_t k = 0; k < want; ++k)
            if (MStlTriangle* t = table.At(values[k]))
                m_zone->Add(MStlTriangleRef::Of(t));
        done += want;
    }
    return true;
}
