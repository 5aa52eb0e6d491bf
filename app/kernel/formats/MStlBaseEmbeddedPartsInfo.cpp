/*
 * Keeps named selections of a mesh's surfaces and triangles as small per-element values, and
 * carries them through triangle copies, mesh cloning, the native file and mesh XML. A triangle's
 * own value is asked first and can pass the decision on to its surface. Mesh events drive the
 * upkeep: destroying or clearing the mesh drops the records, a new triangle takes its source's
 * value, and a mesh copy sends the records through the active cloner. Both file formats store a
 * byte per triangle without any index, so reader and writer must walk the triangles in the same
 * order and agree on their number. Readers add to the records already present.
 */
#include "kernel/formats/MStlBaseEmbeddedPartsInfo.h"
#include <algorithm>
#include <limits>
#include "common/files/MFile.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/formats/MStlFileIOPlugins.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

using EmbeddedPartsDependency = MStlDependency<MStlBaseEmbeddedPartsInfo>;

// Triangle states travel in blocks of this many bytes.
constexpr size_t STATE_BLOCK = 65536;

// Null covers both a triangle without an owner and an owner whose item is not a surface;
// GetTriangleState then treats the surface value as 0.
MStlSurface* SurfaceOf(const MStlTriangle& t)
{
    return t.owner ? dynamic_cast<MStlSurface*>(t.owner->GetItem()) : nullptr;
}

// Gives 0 when the position is negative or at or past the end, so the unsigned result cannot wrap.
// With size 100 and position 40 it gives 60. ReadRecords checks lengths from the file against it
// before reserving memory.
uint64_t BytesLeft(MFile& stream)
{
    const int64_t size = stream.SIZE();
    const int64_t at = stream.TELL();
    return size > at && at >= 0 ? uint64_t(size - at) : 0;
}

} // namespace

// ---- one embedded part ----

MStlEmbeddedPart::MStlEmbeddedPart(MStlBase* mesh)
    : m_mesh(mesh), m_surfaceStates(2, 0, &mesh->GetMasks()), m_cacheSlot(&mesh->GetTracker(TrackTopology)),
      m_name(mesh->GetName())
{
}

// The triangle mask goes before the cache slot is unregistered; left to member destruction, the
// slot would go first, as it is declared later.
MStlEmbeddedPart::~MStlEmbeddedPart()
{
    m_triangleStates.reset();
    m_cacheSlot.UnregisterCacheSlot();
}

// Created on first need. The starting value 1 leaves the decision to the surface, so creating the
// mask changes no triangle's membership.
MDataMaskBits<MStlTriangle>& MStlEmbeddedPart::EnsureTriangleStates()
{
    if (!m_triangleStates)
        m_triangleStates = std::make_unique<MDataMaskBits<MStlTriangle>>(2, 1, &m_mesh->GetMasks());
    return *m_triangleStates;
}

uint8_t MStlEmbeddedPart::GetSurfaceState(const MStlSurface& s) const
{
    return m_surfaceStates.GetInfo(s);
}

void MStlEmbeddedPart::SetSurfaceState(const MStlSurface& s, uint8_t value)
{
    m_surfaceStates.SetInfo(s, value);
}

// The output flag is written only when the result is true. Example: triangle value 1 on a surface
// of value 3 gives true and flagged; triangle value 0 on the same surface gives false, because the
// triangle's own 0 wins.
bool MStlEmbeddedPart::GetTriangleState(const MStlTriangle& t, bool& flagged) const
{
    if (m_triangleStates) {
        const uint8_t v = m_triangleStates->GetInfo(t);
        if (v == 0)
            return false;
        if (v >= 2) {
            flagged = v == 3;
            return true;
        }
    }
    // Reached without a triangle mask or with triangle value 1: the surface decides, and its 1 and
    // 2 both mean in and not flagged.
    const MStlSurface* s = SurfaceOf(t);
    const uint8_t v = s ? m_surfaceStates.GetInfo(*s) : 0;
    if (v == 0)
        return false;
    flagged = v == 3;
    return true;
}

void MStlEmbeddedPart::SetTriangleState(MStlTriangle& t, bool flagged)
{
    bool current = false;
    // Membership through the surface counts too: with triangle value 1 on a surface of value 2, a
    // call with flagged true returns here and the flag stays off.
    if (GetTriangleState(t, current))
        return;
    EnsureTriangleStates().SetInfo(t, flagged ? 3 : 2);
    m_cacheSlot.Invalidate();
}

void MStlEmbeddedPart::CopyTriangleState(const MStlTriangle& from, const MStlTriangle& to)
{
    // Without a mask there is nothing to copy: source and copy both follow their surfaces.
    if (m_triangleStates)
        m_triangleStates->SetInfo(to, m_triangleStates->GetInfo(from));
}

// ---- the information ----

MStlBaseEmbeddedPartsInfo::MStlBaseEmbeddedPartsInfo(MStlBase* mesh)
    : IStlDependency(mesh), IStlDependencyFileIO(mesh, 0), m_mesh(mesh)
{
    Attach(mesh);
    // These are the events Notify has a case for; a case added there needs its event added here.
    for (int e : {STL_EVENT_DESTROYED, STL_EVENT_TRIANGLE_CREATED, STL_EVENT_CLEARED, STL_EVENT_COPIED})
        Subscribe(e);
}

MStlBaseEmbeddedPartsInfo::~MStlBaseEmbeddedPartsInfo()
{
    Clear();
}

// The record belongs to this object. The pointer stays good while more records are added, since
// the vector holds pointers and not the records, and it ends with Clear.
MStlEmbeddedPart* MStlBaseEmbeddedPartsInfo::AddRecord()
{
    m_records.push_back(std::make_unique<MStlEmbeddedPart>(m_mesh));
    return m_records.back().get();
}

void MStlBaseEmbeddedPartsInfo::Clear()
{
    m_records.clear();
}

void MStlBaseEmbeddedPartsInfo::Notify(int event, void* data)
{
    switch (event) {
    case STL_EVENT_DESTROYED:
    case STL_EVENT_CLEARED:
        Clear();
        break;
    case STL_EVENT_TRIANGLE_CREATED: {
        const auto* r = static_cast<const MStlEventTriangleCreated*>(data);
        // Mask indexes have a meaning within one mesh only, so a triangle made from another mesh's
        // triangle takes nothing here; whole-mesh copies are handled by the copied event.
        if (!r || !r->triangle || !r->source || r->triangle->GetMesh() != r->source->GetMesh())
            break;
        for (auto& record : m_records)
            record->CopyTriangleState(*r->source, *r->triangle);
        break;
    }
    case STL_EVENT_COPIED: {
        const auto* r = static_cast<const MStlEventMesh*>(data);
        // The event's mesh is the target of the copy. The target's information is created when
        // missing, even if there is no record to copy.
        if (!r || !r->mesh || r->mesh == m_mesh)
            break;
        if (MStlBaseEmbeddedPartsInfo* target = GetEmbeddedPartsInfo(r->mesh, true)->data)
            CopyTo(*target);
        break;
    }
    default:
        break;
    }
}

// Records are appended, so a second call for the same pair would add them again. It has to run
// while the cloner is active, because the element maps are taken from it.
void MStlBaseEmbeddedPartsInfo::CopyTo(MStlBaseEmbeddedPartsInfo& target)
{
    MStlCloner* cloner = FindActiveCloner(m_mesh, target.m_mesh);
    if (!cloner)
        return; // without the correspondence nothing can be carried over
    for (const auto& record : m_records) {
        MStlEmbeddedPart* copy = target.AddRecord();
        copy->SetName(record->GetName());
        m_mesh->GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
            // Surfaces without a counterpart are passed over, and so are such triangles below; the
            // target's elements that receive nothing keep the mask's starting value.
            if (MStlSurface* mapped = cloner->GetItemMap().MapSurface(s, true))
                copy->SetSurfaceState(*mapped, record->GetSurfaceState(*s));
        });
        if (MDataMaskBits<MStlTriangle>* states = record->GetTriangleStates()) {
            MDataMaskBits<MStlTriangle>& to = copy->EnsureTriangleStates();
            m_mesh->ForEachTriangle([&](MStlTriangle* t) {
                if (MStlTriangle* mapped = cloner->MapTriangle(t))
                    to.SetInfo(*mapped, states->GetInfo(*t));
            });
        }
    }
}

// Ties a byte's place in the file to a mask index. In standard storage, a list holding triangles
// of index 0, 5 and 2 maps bytes 0, 1 and 2 to those entries. The number of calls must match
// CountFileTriangles, which the readers use for size checks.
template <class F>
void MStlBaseEmbeddedPartsInfo::ForEachTriangleIndex(F&& f) const
{
    if (m_mesh->GetStorageState() == MStlStorageState::Standard) {
        m_mesh->ForEachTriangle([&f](MStlTriangle* t) { f(t->index); });
        return;
    }
    const uint32_t n = m_mesh->GetHybrid().GetTriangleCount();
    for (uint32_t i = 0; i < n; ++i)
        f(i);
}

uint32_t MStlBaseEmbeddedPartsInfo::CountFileTriangles() const
{
    return m_mesh->GetStorageState() == MStlStorageState::Standard
           ? m_mesh->CountTriangles() : m_mesh->GetHybrid().GetTriangleCount();
}

// Layout: a 32-bit record count, then per record a 16-bit name length, the UTF-8 name, a
// has-states byte and, if that is 1, one byte per triangle. A single record named "A" without
// states takes 4 + 2 + 1 + 1 = 8 bytes.
bool MStlBaseEmbeddedPartsInfo::WriteRecords(MFile& stream) const
{
    const uint32_t count = uint32_t(m_records.size());
    bool ok = stream.WRITE(&count, 1) == 1;
    std::vector<unsigned char> block;
    for (const auto& record : m_records) {
        // The limit 0xFFFF is the largest length the 16-bit field below can hold.
        const std::string name = Utf8Within(record->GetName(), 0xFFFF);
        const uint16_t length = uint16_t(name.size());
        ok = ok && stream.WRITE(&length, 1) == 1;
        ok = ok && (length == 0 || stream.WRITE(reinterpret_cast<const unsigned char*>(name.data()), length) == length);
        const MDataMaskBits<MStlTriangle>* states = record->GetTriangleStates();
        const uint8_t has = states ? 1 : 0;
        ok = ok && stream.WRITE(&has, 1) == 1;
        // After a failed write the loops still run to their end, but ok stays false and keeps
        // further writes from happening.
        if (!states || !ok)
            continue;
        block.clear();
        block.reserve(STATE_BLOCK);
        ForEachTriangleIndex([&](uint32_t i) {
            block.push_back(states->GetInfoAt(i));
            if (block.size() == STATE_BLOCK) {
                ok = ok && stream.WRITE(block.data(), unsigned(block.size())) == block.size();
                block.clear();
            }
        });
        // The rest after the last full block: 70000 triangles give one block of 65536 bytes and
        // 4464 bytes here.
        ok = ok && (block.empty() || stream.WRITE(block.data(), unsigned(block.size())) == block.size());
    }
    return ok;
}

// The mesh must already hold its triangles, since their number fixes how many state bytes are
// expected. On false, records added up to that point remain.
bool MStlBaseEmbeddedPartsInfo::ReadRecords(MFile& stream)
{
    uint32_t count = 0;
    if (stream.READ(&count, 1) != 1)
        return false;
    // A record takes at least its name length and its has-states byte.
    if (uint64_t(count) * 3 > BytesLeft(stream))
        return false;
    const uint32_t triangles = CountFileTriangles();
    std::vector<unsigned char> block;
    std::string name;
    for (uint32_t r = 0; r < count; ++r) {
        uint16_t length = 0;
        // The length is checked before the name buffer is sized from it.
        if (stream.READ(&length, 1) != 1 || length > BytesLeft(stream))
            return false;
        name.assign(length, '\0');
        if (length != 0 && stream.READ(reinterpret_cast<unsigned char*>(name.data()), length) != length)
            return false;
        uint8_t has = 0;
        if (stream.READ(&has, 1) != 1)
            return false;
        MStlEmbeddedPart* record = AddRecord();
        record->SetName(hvn::win::Utf8ToWide(name));
        if (has == 0)
            continue;
        // Checked before the mask is made, so a record whose data cannot be complete gets none.
        if (triangles > BytesLeft(stream))
            return false;
        MDataMaskBits<MStlTriangle>& states = record->EnsureTriangleStates();
        // The values are set through the mask and bypass SetTriangleState, so the slot has to be
        // invalidated by hand.
        record->GetCacheSlot().Invalidate();
        block.resize(std::min<size_t>(STATE_BLOCK, triangles));
        // used is the next byte in the block, filled the size of the last read and total the bytes
        // read for this record.
        size_t used = 0, filled = 0, total = 0;
        bool ok = true;
        ForEachTriangleIndex([&](uint32_t i) {
            // The walk cannot be stopped from inside the callback, so after a failed read the
            // remaining calls do nothing.
            if (!ok)
                return;
            if (used == filled) {
                // Asks for no more than this record still has, so the next record's bytes stay in
                // the stream. A short read is accepted and followed by another; only a read of 0
                // bytes fails.
                const size_t want = std::min<size_t>(block.size(), size_t(triangles) - total);
                filled = want ? stream.READ(block.data(), unsigned(want)) : 0;
                total += filled;
                used = 0;
                if (filled == 0) {
                    ok = false;
                    return;
                }
            }
            // Only the two low bits are kept, so a byte of 7 is stored as 3.
            states.SetInfoAt(i, uint8_t(block[used++] & 3));
        });
        if (!ok || total != triangles)
            return false;
    }
    return true;
}

// ---- mesh XML ----

bool MStlBaseEmbeddedPartsInfo::Write(MSAXWriter& writer, void*)
{
    return MStlBaseEmbeddedPartsInfoSax(this).Write(writer);
}

bool MStlBaseEmbeddedPartsInfo::HandleElement(const std::wstring& element, MSAXReader& reader, void*)
{
    // False tells the caller that the element belongs to someone else.
    if (element != GetName())
        return false;
    reader.PushTagHandlerHelper(new MStlBaseEmbeddedPartsInfoSax(this));
    return true;
}

bool MStlBaseEmbeddedPartsInfoSax::Write(MSAXWriter& writer) const
{
    if (!m_info)
        return false;
    std::vector<char> bytes;
    for (size_t r = 0; r < m_info->GetCount(); ++r) {
        const MStlEmbeddedPart* record = m_info->GetRecord(r);
        writer.WriteStartTag(L"Part");
        writer.WriteValue(L"Name", record->GetName());
        if (const MDataMaskBits<MStlTriangle>* states = record->GetTriangleStates()) {
            ISAXBlobWrite* blob = writer.GetBlob();
            // Without a blob the part is written with its name alone.
            if (blob) {
                bytes.clear();
                bytes.reserve(m_info->CountFileTriangles());
                m_info->ForEachTriangleIndex([&](uint32_t i) { bytes.push_back(char(states->GetInfoAt(i))); });
                // A mesh without triangles still gets a TriangleInfo with an empty blob, which
                // HandleTag accepts because size and count are both 0.
                if (!bytes.empty())
                    blob->GetStream()->WriteBuffer(bytes.data(), int(bytes.size()));
                writer.WriteValue(L"TriangleInfo", blob);
            }
        }
        writer.WriteEndTag(L"Part");
    }
    return true;
}

// Name and TriangleInfo apply to the Part opened last, so they are refused until a Part has been
// seen.
bool MStlBaseEmbeddedPartsInfoSax::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_info)
        return false;
    if (tag == L"Part") {
        m_current = m_info->AddRecord();
        return true;
    }
    if (!m_current)
        return false;
    if (tag == L"Name") {
        std::wstring name;
        reader.ReadValue(name);
        m_current->SetName(name);
        return true;
    }
    if (tag == L"TriangleInfo") {
        ISAXBlobRead* blob = nullptr;
        if (!reader.ReadValue(blob) || !blob || !blob->GetStream())
            return false;
        MSAXStreamBinaryIn& in = *blob->GetStream();
        const uint32_t triangles = m_info->CountFileTriangles();
        // One byte per triangle, no more and no less.
        if (in.GetSize() < 0 || uint64_t(in.GetSize()) != triangles)
            return false;
        // All bytes are read before the mask is made; a short read leaves the record without
        // states.
        std::vector<char> bytes(triangles);
        if (triangles != 0 && in.ReadBuffer(bytes.data(), int(triangles)) != int(triangles))
            return false;
        MDataMaskBits<MStlTriangle>& states = m_current->EnsureTriangleStates();
        m_current->GetCacheSlot().Invalidate();
        size_t k = 0;
        m_info->ForEachTriangleIndex([&](uint32_t i) { states.SetInfoAt(i, uint8_t(bytes[k++] & 3)); });
        return false; // the element's remaining content is skipped
    }
    return false;
}

// The result is never null, but its data can be, so callers test data. The shared object stands
// for "no information" for every mesh and must not be filled.
MStlDependency<MStlBaseEmbeddedPartsInfo>* GetEmbeddedPartsInfo(MStlBase* mesh, bool create)
{
    if (mesh) {
        if (EmbeddedPartsDependency* found = create ? EmbeddedPartsDependency::GetOrCreate(mesh)
                                                    : EmbeddedPartsDependency::Find(mesh))
            return found;
    }
    // Never destroyed: callers may ask during exit.
    static auto* empty = new EmbeddedPartsDependency();
    return empty;
}

// ---- native section ----

bool MStlBaseEmbeddedPartsInfoFileIOPlugin::Write(MStlBase* mesh)
{
    if (!Stream)
        return false;
    // The version and the has-info byte are written even without information, which makes the
    // section 5 bytes long in that case.
    const uint32_t version = uint32_t(PluginVersion);
    MStlBaseEmbeddedPartsInfo* info = GetEmbeddedPartsInfo(mesh, false)->data;
    const uint8_t has = info ? 1 : 0;
    if (Stream->WRITE(&version, 1) != 1 || Stream->WRITE(&has, 1) != 1)
        return false;
    return !info || info->WriteRecords(*Stream);
}

bool MStlBaseEmbeddedPartsInfoFileIOPlugin::Read(MStlBase* mesh)
{
    uint32_t version = 0;
    uint8_t has = 0;
    if (!Stream || Stream->READ(&version, 1) != 1 || Stream->READ(&has, 1) != 1)
        return false;
    // The field takes the file's version, and Write puts out this same field.
    PluginVersion = int32_t(version);
    if (has == 0)
        return true;
    // The information is created only when the file has some, so other meshes do not gain an empty
    // one.
    MStlBaseEmbeddedPartsInfo* info = mesh ? GetEmbeddedPartsInfo(mesh, true)->data : nullptr;
    return info && info->ReadRecords(*Stream);
}
