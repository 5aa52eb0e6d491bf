/*
 * Writes and reads one 4-byte value per graph edge, as a bare run of values in the order the edges
 * are visited. WriteData counts the values into m_count, and ReadData compares that count with the
 * target mesh before it fills a mask. Both go through a buffer of 1024 values.
 */
#include "kernel/mesh/regions/MStlGraphMasks.h"
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include "kernel/mesh/containers/MLittleEndian.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

constexpr uint32_t kChunk = 1024;

// Values are 4 bytes, little-endian (the stream's byte order).
template <class V>
void PutValue(unsigned char* out, V v)
{
    static_assert(sizeof(V) == 4, "graph-edge mask values are 4 bytes");
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutLE(out, bits);
}

template <class V>
V GetValue(const unsigned char* in)
{
    const uint32_t bits = GetLE(in);
    V v;
    std::memcpy(&v, &bits, 4);
    return v;
}

} // namespace

template <class M>
bool MSaxStlGraphEdgeMaskBase<M>::WriteData(MSAXStreamBinaryOut& stream) const
{
    M* mask = GetEdgeMask();
    if (!m_mesh || !mask || m_mesh->GetStorageState() != MStlStorageState::Standard)
        return true;
    // Counted during the visit, so that the count matches the values written.
    m_count = 0;
    unsigned char buffer[kChunk * 4];
    uint32_t used = 0;
    VisitStlGraphEdges(m_mesh->GetGraphFeature(), [&](MStlGraphEdge* e) {
        PutValue(buffer + 4 * used, mask->GetInfoAt(e->index));
        if (++used == kChunk) {
            stream.WriteBuffer(reinterpret_cast<const char*>(buffer), int(4 * used));
            used = 0;
        }
        ++m_count;
    });
    // The last, partly filled block: 2500 edges go out as 1024, 1024 and 452 values.
    if (used)
        stream.WriteBuffer(reinterpret_cast<const char*>(buffer), int(4 * used));
    return true;
}

template <class M>
bool MSaxStlGraphEdgeMaskBase<M>::ReadData(MSAXStreamBinaryIn& stream)
{
    if (!m_mesh)
        return false;
    if (m_mesh->GetStorageState() != MStlStorageState::Standard)
        return true;
    if (!m_mask) {
        // An ID taken by another mask is not ours to fill; one of this kind is reused.
        if (IAmANamedStlMask* existing = m_mesh->GetNamedMaskList().Find(m_maskId)) {
            if (typeid(*existing) != typeid(M))
                return false;
            m_mask = existing;
        } else
            m_mask = M::Create(m_mesh, m_maskId, m_label);
    }
    MStlGraphFeature* graphs = m_mesh->GetGraphFeature();
    // The values carry no edge number, so with another edge count they would land on the wrong
    // edges.
    if (uint32_t(graphs->CountGraphEdges()) != m_count || !BlobHoldsCount(stream))
        return false;
    M* mask = GetEdgeMask();
    using V = std::decay_t<decltype(mask->GetDefault())>;
    unsigned char buffer[kChunk * 4];
    uint32_t remaining = m_count, available = 0, next = 0;
    bool ok = true;
    VisitStlGraphEdges(graphs, [&](MStlGraphEdge* e) {
        // The visitor returns nothing, so after a failure the remaining edges are passed over
        // here; values set before it stay in the mask.
        if (!ok)
            return;
        if (next == available) {
            const uint32_t n = remaining < kChunk ? remaining : kChunk;
            // Nothing remaining at this point means that the visit met more edges than were
            // counted.
            if (n == 0 || stream.ReadBuffer(static_cast<void*>(buffer), int(4 * n)) != int(4 * n)) {
                ok = false;
                return;
            }
            remaining -= n;
            available = n;
            next = 0;
        }
        mask->SetInfoAt(e->index, GetValue<V>(buffer + 4 * next));
        ++next;
    });
    return ok;
}

// The bodies live in this source, so both mask kinds are instantiated here to match the header's
// extern declarations.
template class MSaxStlGraphEdgeMaskBase<MStlScalarMaskGraphEdges>;
template class MSaxStlGraphEdgeMaskBase<MStlIndexMaskGraphEdges>;
