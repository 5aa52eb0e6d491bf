#include "kernel/boolean/operator/MrtCoincidentStacks.h"

#include <algorithm>
#include <array>
#include <vector>

#include "kernel/boolean/labels/MrtDirectionOrder.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/boolean/numbers/MrtRationalStlTriangle.h"
#include "kernel/boolean/labels/MrtWindingLabels.h"

namespace {

struct Entry {
    std::array<const MrtRationalStlPoint*, 3> corners; // sorted by address: the stack's key
    MrtRationalStlTriangle* piece;
};

struct Layer {
    MrtRationalStlTriangle* piece;
    bool along; // faces the way of the stack's first piece
    MrtOwnerKey owner;
    int weight;
};

} // namespace

MrtStackCounts MrtDecideCoincidentStacks(MrtOperatorBoolean& op, int32_t keepLabel)
{
    MrtStackCounts counts;
    MrtRationalStl* exact = op.GetExactMesh();
    if (!exact)
        return counts;
    std::vector<Entry> entries;
    for (auto* e = exact->GetPieces().GetHead(); e; e = e->next) {
        MrtRationalStlTriangle& p = e->value;
        p.flags = uint8_t(p.flags & ~(MRT_PIECE_STACKED | MRT_PIECE_STACK_KEPT));
        Entry entry{{p.vertices[0], p.vertices[1], p.vertices[2]}, &p};
        std::sort(entry.corners.begin(), entry.corners.end());
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.corners < b.corners; });
    MrtWindingLabels labels(op);
    std::vector<Layer> layers;
    for (size_t begin = 0, end = 0; begin < entries.size(); begin = end) {
        end = begin + 1;
        while (end < entries.size() && entries[end].corners == entries[begin].corners)
            ++end;
        if (end - begin < 2)
            continue;
        // Every layer against the first one's normal (the sources lie in one plane).
        int64_t n0[3];
        MrtTriangleNormal(*entries[begin].piece->source, n0[0], n0[1], n0[2]);
        layers.clear();
        bool labelled = true;
        for (size_t i = begin; i < end; ++i) {
            MrtRationalStlTriangle* p = entries[i].piece;
            const MStlTriangle& source = *p->source;
            int64_t n[3];
            MrtTriangleNormal(source, n[0], n[1], n[2]);
            const __int128 dot = __int128(n[0]) * n0[0] + __int128(n[1]) * n0[1] + __int128(n[2]) * n0[2];
            // The owner as the radial order names a piece.
            const MrtOwnerKey owner{int8_t(labels.GetGroup(source)), MrtOperatorBoolean::OperandOf(source) + 1,
                                    uint64_t(source.index) << 1};
            layers.push_back({p, dot > 0, owner, labels.GetWeight(source)});
            labelled = labelled && p->winding != kMrtUnlabelled;
        }
        // A stack the classification did not reach keeps its pieces' own labels.
        if (!labelled)
            continue;
        ++counts.stacks;
        for (const Layer& l : layers)
            l.piece->flags |= MRT_PIECE_STACKED;
        // The layers crossed along the first normal, from its back side to its front side.
        std::sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
            return MrtCoincidentLess(a.along, a.owner, b.along, b.owner);
        });
        // The winding beyond the last layer, then crossing every layer against the normal:
        // a layer facing along it is crossed from front to back and adds its weight.
        const Layer& last = layers.back();
        const int front = last.piece->winding + (last.along ? 0 : last.weight);
        int back = front;
        for (const Layer& l : layers)
            back += l.along ? l.weight : -l.weight;
        const bool frontInside = front > keepLabel, backInside = back > keepLabel;
        if (frontInside == backInside)
            continue;
        // One piece facing out of the kept region: the one of the lowest owner.
        const bool along = backInside;
        const Layer* chosen = nullptr;
        for (const Layer& l : layers) {
            if (l.along != along)
                continue;
            const MrtOwnerKey& o = l.owner;
            if (!chosen || o.group < chosen->owner.group ||
                (o.group == chosen->owner.group &&
                 (o.key < chosen->owner.key || (o.key == chosen->owner.key && o.serial < chosen->owner.serial))))
                chosen = &l;
        }
        if (chosen) {
            chosen->piece->flags |= MRT_PIECE_STACK_KEPT;
            ++counts.kept;
        }
    }
    return counts;
}
