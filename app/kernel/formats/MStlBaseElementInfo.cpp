/*
 * Keeps a pair of diameters for the graph edges of a mesh: two defaults, plus an optional mask
 * with a pair per edge. The dependency class attaches this to a mesh, widens the bounding box by
 * the edge radii, and passes saving and loading to a Sax object that it builds over itself. Both
 * stored forms hold bare pairs without edge numbers, so writer and reader must walk the edges in
 * the same order, and the mesh needs its edges before the pairs are read.
 */
#include "kernel/formats/MStlBaseElementInfo.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "common/files/MFile.h"
#include "common/MInternalUnits.h"
#include "kernel/mesh/containers/MLittleEndian.h"
#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

using ElementInfoDependency = MStlDependency<MStlBaseElementInfoStlDependency>;

// Pairs travel through blobs in chunks of this many.
constexpr uint32_t CHUNK = 1024;

// Takes 0.05 of the internal units value, so 1000 gives 50. The range test is written negated so
// that NaN fails it too; converting such a value to int32_t would be undefined.
int32_t ToleranceAtCreation()
{
    const double units = 0.05 * StdBase::MInternalUnits::Get();
    const double r = std::round(units); // halves away from zero
    if (!(r >= double(std::numeric_limits<int32_t>::min()) && r <= double(std::numeric_limits<int32_t>::max())))
        return 0;
    return int32_t(r);
}

// The graph-edge table of an open mesh element, when one is active and holds edges.
MStlIndexTable* ActiveGraphEdgeTable(MStlBase* mesh)
{
    // An empty table counts as none, which sends the callers back to the native order.
    MStlIndexing& ix = mesh->GetIndexing();
    MStlIndexTable* table = ix.GetGraphEdgeTableDepth() > 0 ? ix.GetGraphEdgeTable() : nullptr;
    return table && table->GetCount() > 0 ? table : nullptr;
}

// Mask index of every edge in the order of the XML block: the graph-edge table of the mesh
// element when one is open, else as the native section. UINT32_MAX stands for a table
// entry without an edge.
void ForEachXmlEdgeIndex(const MStlBaseElementInfo& info, const std::function<void(uint32_t)>& f)
{
    if (MStlIndexTable* table = ActiveGraphEdgeTable(info.GetInfoMesh())) {
        for (uint32_t i = 0, n = table->GetCount(); i < n; ++i) {
            // An entry without an edge is still reported, so it keeps its place in the stream and
            // the pairs after it stay with their edges.
            const auto* e = static_cast<const MStlGraphEdge*>(table->Get(i));
            f(e ? e->index : std::numeric_limits<uint32_t>::max());
        }
        return;
    }
    info.ForEachEdgeIndex(f);
}

// Must agree with ForEachXmlEdgeIndex call for call, entries without an edge included, because the
// reader checks the blob's size against this count.
uint32_t CountXmlEdges(const MStlBaseElementInfo& info)
{
    if (MStlIndexTable* table = ActiveGraphEdgeTable(info.GetInfoMesh()))
        return table->GetCount();
    return info.CountEdges();
}

// The sums are made in 64 bits and then clamped, so a box near the end of the range stops there
// instead of wrapping: 2147483600 with a radius of 100 gives 2147483647. The box is only ever
// enlarged.
void Widen(int64_t v, int64_t r, int32_t* mn, int32_t* mx)
{
    const int64_t lo = std::clamp<int64_t>(v - r, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    const int64_t hi = std::clamp<int64_t>(v + r, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    *mn = std::min(*mn, int32_t(lo));
    *mx = std::max(*mx, int32_t(hi));
}

} // namespace

// ---------------------------------------------------------------------------------------
// The information

MStlBaseElementInfo::MStlBaseElementInfo(MStlBase* mesh) : Tolerance(ToleranceAtCreation()), m_mesh(mesh) {}

MStlBaseElementInfo::~MStlBaseElementInfo() = default;

// The mask is made on first need. Its mere presence matters: the writers save per-edge pairs only
// when it exists.
MStlGraphEdgeThicknessMask& MStlBaseElementInfo::EnsureEdgeThicknessMask()
{
    if (!m_edgeThickness)
        m_edgeThickness =
            std::make_unique<MStlGraphEdgeThicknessMask>(m_mesh ? &m_mesh->GetMasks() : nullptr, MStlGraphEdgeThickness{});
    return *m_edgeThickness;
}

// A first of -1 marks an edge without a pair of its own, and then both defaults are used: with
// defaults 200 and 100, an entry {-1, 50} gives {200, 100}. Indexes past the mask's end get the
// defaults too, which lets UINT32_MAX be asked for.
MStlGraphEdgeThickness MStlBaseElementInfo::GetThicknessAt(uint32_t maskIndex) const
{
    if (m_edgeThickness && maskIndex < m_edgeThickness->GetCount()) {
        const MStlGraphEdgeThickness& own = m_edgeThickness->GetInfoAt(maskIndex);
        if (own.first != -1)
            return own;
    }
    return MStlGraphEdgeThickness{Diameter1, Diameter2};
}

MStlGraphEdgeThickness MStlBaseElementInfo::GetThickness(const MStlGraphEdge& edge) const
{
    return GetThicknessAt(edge.index);
}

void MStlBaseElementInfo::SetThickness(const MStlGraphEdge& edge, const MStlGraphEdgeThickness& value)
{
    SetThicknessAt(edge.index, value);
}

// Grows the mask to reach the index. UINT32_MAX must not come here, as adding 1 would wrap to 0.
// The bounding box tracker is not touched; the readers mark it themselves.
void MStlBaseElementInfo::SetThicknessAt(uint32_t maskIndex, const MStlGraphEdgeThickness& value)
{
    MStlGraphEdgeThicknessMask& mask = EnsureEdgeThicknessMask();
    if (maskIndex >= mask.GetCount())
        mask.Resize(maskIndex + 1);
    mask.SetInfoAt(maskIndex, value);
}

// The native section depends on this order both when writing and when reading. In the compact
// state an edge's position serves as its mask index. Without a mesh nothing is visited, and
// CountEdges gives 0.
void MStlBaseElementInfo::ForEachEdgeIndex(const std::function<void(uint32_t)>& f) const
{
    if (!m_mesh)
        return;
    switch (m_mesh->GetStorageState()) {
    case MStlStorageState::Standard:
        VisitStlGraphEdges(m_mesh->GetGraphFeature(), [&f](MStlGraphEdge* e) { f(e->index); });
        break;
    case MStlStorageState::Compact:
        for (uint32_t i = 0, n = m_mesh->GetHybrid().GetCompact().GetEdgeCount(); i < n; ++i)
            f(i);
        break;
    default:
        break; // the store's edges are not walked
    }
}

uint32_t MStlBaseElementInfo::CountEdges() const
{
    uint32_t n = 0;
    ForEachEdgeIndex([&n](uint32_t) { ++n; });
    return n;
}

// ---------------------------------------------------------------------------------------
// The dependency

MStlBaseElementInfoStlDependency::MStlBaseElementInfoStlDependency(MStlBase* mesh)
    : MStlBaseElementInfo(mesh), IStlDependency(mesh), IStlDependencyFileIO(mesh, 5)
{
}

// Each end of an edge widens the box by its own radius, the first diameter at the first end. A
// null transformation means the points are used as they are. The radius is added after
// transforming, so it is not scaled: an end that lands at x = 100 with diameter 7 covers 97 to
// 103.
void MStlBaseElementInfoStlDependency::ExtendBoundingBox(int32_t* minX, int32_t* maxX, int32_t* minY, int32_t* maxY,
                                                         int32_t* minZ, int32_t* maxZ, const void* transformation)
{
    const auto* transform = static_cast<const MMTransform*>(transformation);
    auto visitEnd = [&](int32_t x, int32_t y, int32_t z, int32_t diameter) {
        const int64_t r = diameter / 2; // toward zero: 7 gives 3, -7 gives -3
        MMPoint3d<double> p(x, y, z);
        if (transform) {
            MMPoint3d<double> q;
            // An end that cannot be transformed, or converted to 32 bits afterwards, is left out,
            // and the other ends still count.
            try {
                if (!transform->Transform(q, p, false))
                    return;
            } catch (...) {
                return;
            }
            p = q;
        }
        int32_t v[3];
        if (!TruncateToInt32(p.x, v[0]) || !TruncateToInt32(p.y, v[1]) || !TruncateToInt32(p.z, v[2]))
            return;
        Widen(v[0], r, minX, maxX);
        Widen(v[1], r, minY, maxY);
        Widen(v[2], r, minZ, maxZ);
    };
    switch (m_mesh->GetStorageState()) {
    case MStlStorageState::Standard:
        VisitStlGraphEdges(m_mesh->GetGraphFeature(), [&](MStlGraphEdge* e) {
            const MStlGraphEdgeThickness t = GetThickness(*e);
            if (e->first)
                visitEnd(e->first->x, e->first->y, e->first->z, t.first);
            if (e->second)
                visitEnd(e->second->x, e->second->y, e->second->z, t.second);
        });
        break;
    case MStlStorageState::Compact: {
        const MStlCompact& c = m_mesh->GetHybrid().GetCompact();
        const uint32_t points = c.GetPointCount();
        for (uint32_t i = 0, n = c.GetEdgeCount(); i < n; ++i) {
            const MStlCompactEdge& e = c.GetEdge(i);
            const MStlGraphEdgeThickness t = GetThicknessAt(i);
            if (e.a < points)
                visitEnd(c.GetPoint(e.a).x, c.GetPoint(e.a).y, c.GetPoint(e.a).z, t.first);
            if (e.b < points)
                visitEnd(c.GetPoint(e.b).x, c.GetPoint(e.b).y, c.GetPoint(e.b).z, t.second);
        }
        break;
    }
    default:
        break; // an on-disk mesh's box is not widened
    }
}

// Writing passes a const pointer and reading a plain one; the Sax object holds them as m_write and
// m_read, and its methods return false when the one they need is null.
bool MStlBaseElementInfoStlDependency::Write(MSAXWriter& writer, void*)
{
    return MStlBaseElementInfoSax(static_cast<const MStlBaseElementInfo*>(this)).Write(writer);
}

bool MStlBaseElementInfoStlDependency::HandleElement(const std::wstring& element, MSAXReader& reader, void*)
{
    if (element != GetName())
        return false;
    reader.PushTagHandlerHelper(new MStlBaseElementInfoSax(static_cast<MStlBaseElementInfo*>(this)));
    return true;
}

bool MStlBaseElementInfoStlDependency::WriteToFile(MStlFileIO& io)
{
    return MStlBaseElementInfoSax(static_cast<const MStlBaseElementInfo*>(this)).WriteToFile(io);
}

bool MStlBaseElementInfoStlDependency::ReadFromFile(MStlFileIO& io)
{
    return MStlBaseElementInfoSax(static_cast<MStlBaseElementInfo*>(this)).ReadFromFile(io);
}

// Does not return null: with no mesh, or nothing found, callers get one shared object. Whatever is
// written to it is seen by everyone else who got it.
MStlDependency<MStlBaseElementInfoStlDependency>* GetElementInfo(MStlBase* mesh, bool create)
{
    if (mesh) {
        if (ElementInfoDependency* found = create ? ElementInfoDependency::GetOrCreate(mesh)
                                                  : ElementInfoDependency::Find(mesh))
            return found;
    }
    // Never destroyed: callers may ask during exit.
    static auto* empty = new ElementInfoDependency();
    return empty;
}

// ---------------------------------------------------------------------------------------
// Mesh XML

bool MStlBaseElementInfoSax::Write(MSAXWriter& writer) const
{
    if (!m_write)
        return false;
    writer.WriteStartTag(L"DefaultEdgeThickness");
    SaxWriteValue(writer, L"Diameter1", m_write->Diameter1);
    SaxWriteValue(writer, L"Diameter2", m_write->Diameter2);
    writer.WriteEndTag(L"DefaultEdgeThickness");
    SaxWriteValue(writer, L"Tolerance", m_write->Tolerance);
    // Without a mask the defaults say everything, so no per-edge element is written.
    if (!m_write->GetEdgeThicknessMask())
        return true;
    ISAXBlobWrite* blob = writer.GetBlob();
    if (!blob)
        return true;
    MStlBase* mesh = m_write->GetInfoMesh();
    if (mesh && mesh->GetStorageState() == MStlStorageState::Standard) {
        MSAXStreamBinaryOut& out = *blob->GetStream();
        unsigned char buffer[CHUNK * 8];
        uint32_t used = 0;
        // Pairs are gathered into 8192-byte chunks, 4 little-endian bytes for each diameter. 2500
        // edges go out as two full chunks and a rest of 452 pairs. A table entry without an edge
        // gets the defaults, purely to fill its 8 bytes.
        ForEachXmlEdgeIndex(*m_write, [&](uint32_t index) {
            const MStlGraphEdgeThickness t = m_write->GetThicknessAt(index);
            PutLE(buffer + 8 * used, t.first);
            PutLE(buffer + 8 * used + 4, t.second);
            if (++used == CHUNK) {
                out.WriteBuffer(reinterpret_cast<const char*>(buffer), int(8 * used));
                used = 0;
            }
        });
        if (used)
            out.WriteBuffer(reinterpret_cast<const char*>(buffer), int(8 * used));
    }
    writer.WriteValue(L"EdgesThickness", blob);
    return true;
}

bool MStlBaseElementInfoSax::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_read)
        return false;
    MStlBase* mesh = m_read->GetInfoMesh();
    if (tag == L"DefaultEdgeThickness")
        return true;
    // These names count only inside DefaultEdgeThickness, hence the look at the parent. New
    // diameters change how far the box is widened, so its tracker is marked.
    if ((tag == L"Diameter1" || tag == L"Diameter2") && reader.GetParentTag(1) == L"DefaultEdgeThickness") {
        SaxReadValue(reader, tag == L"Diameter1" ? m_read->Diameter1 : m_read->Diameter2);
        if (mesh)
            mesh->GetTracker(TrackBoundingBox).MarkChanged();
        return true;
    }
    if (tag == L"Tolerance") {
        SaxReadValue(reader, m_read->Tolerance);
        return true;
    }
    if (tag != L"EdgesThickness")
        return false;
    ISAXBlobRead* blob = nullptr;
    if (!reader.ReadValue(blob) || !blob || !blob->GetStream())
        return false;
    // Outside the standard state the tag is accepted but its pairs are dropped.
    if (!mesh || mesh->GetStorageState() != MStlStorageState::Standard)
        return true;
    MSAXStreamBinaryIn& in = *blob->GetStream();
    const uint32_t count = CountXmlEdges(*m_read);
    // Exactly one pair per edge, or the element names other edges than these.
    if (in.GetSize() < 0 || uint64_t(in.GetSize()) != uint64_t(count) * 8)
        return false;
    unsigned char buffer[CHUNK * 8];
    uint32_t filled = 0, used = 0, done = 0;
    bool ok = true;
    ForEachXmlEdgeIndex(*m_read, [&](uint32_t index) {
        if (!ok)
            return;
        if (used == filled) {
            // Asks for no more than is left: for 2500 edges the reads are 1024, 1024 and 452
            // pairs.
            const uint32_t want = std::min(CHUNK, count - done);
            if (in.ReadBuffer(buffer, int(8 * want)) != int(8 * want)) {
                ok = false;
                return;
            }
            filled = want;
            used = 0;
        }
        const MStlGraphEdgeThickness t{GetLEInt32(buffer + 8 * used), GetLEInt32(buffer + 8 * used + 4)};
        ++used;
        ++done;
        // The pair of an empty entry was read to keep in step, but has no edge to go to.
        if (index != std::numeric_limits<uint32_t>::max())
            m_read->SetThicknessAt(index, t);
    });
    mesh->GetTracker(TrackBoundingBox).MarkChanged();
    return true;
}

// ---------------------------------------------------------------------------------------
// Native section

bool MStlBaseElementInfoSax::WriteToFile(MStlFileIO& io)
{
    MFile* f = io.GetStream();
    if (!m_write || !f)
        return false;
    MStlBase* mesh = m_write->GetInfoMesh();
    // On disk the edges cannot be walked: no values rather than values for no edges.
    const uint8_t has =
        m_write->GetEdgeThicknessMask() && mesh && mesh->GetStorageState() != MStlStorageState::OnDisk ? 1 : 0;
    // The section is the two defaults, a one-byte flag and, if the flag is 1, a pair per edge.
    // Tolerance is not part of it. The && chain stops at the first short write.
    bool ok = f->WRITE(&m_write->Diameter1, 1) == 1 && f->WRITE(&m_write->Diameter2, 1) == 1 && f->WRITE(&has, 1) == 1;
    if (ok && has) {
        int32_t pairs[CHUNK * 2];
        uint32_t used = 0;
        m_write->ForEachEdgeIndex([&](uint32_t index) {
            const MStlGraphEdgeThickness t = m_write->GetThicknessAt(index);
            pairs[2 * used] = t.first;
            pairs[2 * used + 1] = t.second;
            if (++used == CHUNK) {
                ok = ok && f->WRITE(pairs, 2 * used) == 2 * used;
                used = 0;
            }
        });
        ok = ok && (used == 0 || f->WRITE(pairs, 2 * used) == 2 * used);
    }
    return ok;
}

bool MStlBaseElementInfoSax::ReadFromFile(MStlFileIO& io)
{
    MFile* f = io.GetStream();
    if (!m_read || !f)
        return false;
    // Read into locals first, so a section cut short here leaves the defaults as they were.
    int32_t d1 = 0, d2 = 0;
    uint8_t has = 0;
    if (f->READ(&d1, 1) != 1 || f->READ(&d2, 1) != 1 || f->READ(&has, 1) != 1)
        return false;
    m_read->Diameter1 = d1;
    m_read->Diameter2 = d2;
    MStlBase* mesh = m_read->GetInfoMesh();
    if (mesh)
        mesh->GetTracker(TrackBoundingBox).MarkChanged();
    if (has == 0 || !mesh)
        return true;
    // The count comes from the mesh, not the file, so the edges must be loaded by now. Checking
    // the size first, in 64 bits, rejects a short section before any pair is stored: 3 edges need
    // 24 bytes.
    const uint32_t count = m_read->CountEdges();
    if (uint64_t(count) * 8 > io.BytesLeft())
        return false;
    int32_t pairs[CHUNK * 2];
    uint32_t filled = 0, used = 0, done = 0;
    bool ok = true;
    m_read->ForEachEdgeIndex([&](uint32_t index) {
        if (!ok)
            return;
        if (used == filled) {
            const uint32_t want = std::min(CHUNK, count - done);
            if (f->READ(pairs, 2 * want) != 2 * want) {
                ok = false;
                return;
            }
            filled = want;
            used = 0;
        }
        m_read->SetThicknessAt(index, MStlGraphEdgeThickness{pairs[2 * used], pairs[2 * used + 1]});
        ++used;
        ++done;
    });
    // False may come after some of the pairs were stored; those stay in the mask.
    return ok;
}
