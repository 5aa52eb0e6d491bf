#pragma once
// Walks the kept lines of a graph into contours: a chain follows, at each point, the first
// line of the same winding after the arriving line in counter-clockwise order, so touching
// regions come out as separate contours; outer contours (clockwise, y up) are flagged.
// The source adapter says where the graph is and what each point carries; the target
// adapter how contours and points are written.
#include <cstdint>
#include <new>
#include "kernel/polygon2d/ContourLayer.h"
#include "kernel/polygon2d/M2dBoolean.h"
#include "kernel/polygon2d/M2dBooleanWithZInfo.h"

template <class Source, class Target>
class M2dGraphBorderConvert {
public:
    M2dGraphBorderConvert(Source s, Target t) : source(s), target(t) {}
    virtual ~M2dGraphBorderConvert() = default;

    // winding 0x7fff: the winding of the graph's first line. Open chains are written
    // with both end points when kept. With payload matching, a chain goes on only over a
    // line with the same payload unless the chain's line has a payload below 2.
    virtual void Convert(int16_t winding, bool keepOpen, bool matchPayloads, bool clearTarget);
    virtual void OnChain() {}

    Source source;
    Target target;
    bool closed = false;
    // The chain's lines in order, complete when OnChain is called.
    MScratchVector<M2dGraphLine*> chain;

private:
    // Lines found backwards from the chain's first line, nearest first.
    MScratchVector<M2dGraphLine*> m_before;
    // The lines already in a chain, a bit per line id: kept apart from the lines so that a
    // walk starts without a pass over every line to clear a flag on it.
    MScratchVector<uint64_t> m_taken;

    bool Taken(const M2dGraphLine* l) const
    {
        const size_t word = l->id >> 6;
        return word < m_taken.size() && ((m_taken[word] >> (l->id & 63)) & 1) != 0;
    }
    void Take(const M2dGraphLine* l)
    {
        const size_t word = l->id >> 6;
        if (word >= m_taken.size())
            m_taken.resize(word + 1, 0);
        m_taken[word] |= uint64_t(1) << (l->id & 63);
    }

    static bool Follows(const M2dGraphLine* chainLine, const M2dGraphLine* candidate, int16_t winding,
                        bool matchPayloads)
    {
        if (candidate->winding != winding)
            return false;
        return !matchPayloads || reinterpret_cast<uintptr_t>(chainLine->payload) < 2 ||
               chainLine->payload == candidate->payload;
    }
    static uint32_t IndexAt(const M2dGraphPoint* p, const M2dGraphLine* l)
    {
        uint32_t i = 0;
        while (i < p->lineCount && p->lines[i] != l)
            ++i;
        return i;
    }
};

template <class Source, class Target>
void M2dGraphBorderConvert<Source, Target>::Convert(int16_t winding, bool keepOpen, bool matchPayloads,
                                                    bool clearTarget)
{
    if (clearTarget)
        target.Clear();
    M2dGraph& graph = source.Graph();
    m_taken.assign((size_t(graph.masks.lineContainer.GetCount()) + 63) / 64, 0);
    if (winding == M2dBoolean::NO_WINDING && graph.lines.head)
        winding = graph.lines.head->value.winding;
    // A chain mostly follows the list, and its points lie scattered: the end points of the
    // lines a few places ahead are fetched, and a few places nearer their line arrays, so
    // that the walk below finds both at hand.
    constexpr size_t D = 8;
    auto* further = graph.lines.head;
    auto* ahead = further;
    size_t at = 0, furtherAt = 0, aheadAt = 0;
    for (auto* n = graph.lines.head; n; n = n->next, ++at) {
        for (; further && furtherAt < at + 2 * D; further = further->next, ++furtherAt)
            __builtin_prefetch(further->value.end);
        for (; ahead && aheadAt < at + D; ahead = ahead->next, ++aheadAt)
            __builtin_prefetch(ahead->value.end->lines);
        M2dGraphLine* first = &n->value;
        if (first->winding != winding || Taken(first))
            continue;
        chain.clear();
        chain.push_back(first);
        Take(first);
        closed = false;
        for (;;) {
            M2dGraphLine* last = chain.back();
            const M2dGraphPoint* p = last->end;
            const uint32_t count = p->lineCount, at = IndexAt(p, last);
            M2dGraphLine* found = nullptr;
            for (uint32_t i = 1; i < count && !found; ++i) {
                // at + i < 2 count (at <= count): a subtraction wraps it.
                M2dGraphLine* c = p->lines[at + i < count ? at + i : at + i - count];
                if (c->start == p && Follows(last, c, winding, matchPayloads))
                    found = c;
            }
            if (!found)
                break;
            if (Taken(found)) {
                closed = found == chain.front();
                break;
            }
            Take(found);
            chain.push_back(found);
        }
        if (!closed) {
            m_before.clear();
            for (;;) {
                M2dGraphLine* head = m_before.empty() ? chain.front() : m_before.back();
                const M2dGraphPoint* p = head->start;
                const uint32_t count = p->lineCount, at = IndexAt(p, head);
                M2dGraphLine* found = nullptr;
                for (uint32_t i = 1; i < count && !found; ++i) {
                    M2dGraphLine* c = p->lines[at + count - i < count ? at + count - i : at - i];
                    if (c->end == p && Follows(head, c, winding, matchPayloads))
                        found = c;
                }
                if (!found || Taken(found))
                    break;
                Take(found);
                m_before.push_back(found);
            }
            if (!keepOpen)
                continue;
            chain.insert(chain.begin(), m_before.rbegin(), m_before.rend());
        }
        OnChain();
        target.BeginContour(closed, chain.size() + (closed ? 0 : 1));
        double sum = 0;
        for (const M2dGraphLine* l : chain) {
            target.AddPoint(*l->start, source.PointData(l, l->start, false));
            sum += (l->start->ExactY() + l->end->ExactY()) * (l->end->ExactX() - l->start->ExactX()) / 2;
        }
        if (!closed)
            target.AddPoint(*chain.back()->end, source.PointData(chain.back(), chain.back()->end, true));
        target.EndContour(sum > 0);
    }
}

// ---- sources ----

struct M2dGraphBorderExtractSource2dGraph {
    M2dGraph& graph;
    M2dGraph& Graph() { return graph; }
    // The line's payload; nothing for the open end of a chain.
    void* PointData(const M2dGraphLine* line, const M2dGraphPoint*, bool openEnd) const
    {
        return openEnd ? nullptr : line->payload;
    }
};

struct M2dGraphBorderExtractSource2dBoolWithZInfo {
    M2dBooleanWithZInfo& boolean;
    M2dGraph& Graph() { return boolean; }
    // The mean of the point's values, in the pointer word.
    void* PointData(const M2dGraphLine*, const M2dGraphPoint* point, bool) const
    {
        return reinterpret_cast<void*>(intptr_t(boolean.ZList(point).Mean()));
    }
};

// ---- targets ----

template <class Border, class Coordinate>
struct M2dGraphExtractTargetBorder {
    Border& border;
    typename Border::ContourType* current = nullptr;
    void Clear() { border.DeleteAllContours(); }
    void BeginContour(bool isClosed, size_t)
    {
        current = border.AddContour();
        current->closed = isClosed ? 1 : 0;
    }
    void AddPoint(const M2dGraphPoint& p, void* data) { current->AddPoint(data, Coordinate::X(p), Coordinate::Y(p)); }
    void EndContour(bool outer) { current->outer = outer ? 1 : 0; }
};

struct M2dGraphIntegerCoordinates {
    static int32_t X(const M2dGraphPoint& p) { return p.x; }
    static int32_t Y(const M2dGraphPoint& p) { return p.y; }
};
struct M2dGraphExactCoordinates {
    static double X(const M2dGraphPoint& p) { return p.ExactX(); }
    static double Y(const M2dGraphPoint& p) { return p.ExactY(); }
};

using M2dGraphExtractTargetBorderLongVoid = M2dGraphExtractTargetBorder<MIntBorder, M2dGraphIntegerCoordinates>;
using M2dGraphExtractTargetBorderDoubleVoid = M2dGraphExtractTargetBorder<MDoubleBorder, M2dGraphExactCoordinates>;

// Contours of a plain layer: integer parts, no payload; outer and clockwise both from the
// orientation of the chain.
struct M2dGraphExtractContourLayer {
    CONTOUR_LAYER* layer;
    CONTOUR* current = nullptr;
    int32_t at = 0;
    void Clear()
    {
        ClearContourLayer(layer);
        current = nullptr;
    }
    void BeginContour(bool isClosed, size_t points)
    {
        current = AppendContour(layer, int32_t(points), isClosed);
        if (!current)
            throw std::bad_alloc();
        at = 0;
    }
    void AddPoint(const M2dGraphPoint& p, void*) { current->points[at++] = {p.x, p.y}; }
    void EndContour(bool clockwise) { current->outer = current->clockwise = clockwise ? 1 : 0; }
};
