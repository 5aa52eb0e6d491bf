/*
 * Finds where triangles with an unbalanced edge cross others, gathering both triangles of each
 * crossing pair in one set that stays filled only when the run ends with kDone.
 */
#include "kernel/boolean/operator/MrtOperatorCanBeBooleaned.h"

#include "kernel/boolean/arrangement/MrtPlanarGraph.h"
#include "kernel/boolean/arrangement/MrtTrianglePair.h"

namespace {

bool HasUnbalancedEdge(MrtTriangleRecord& r)
{
    // The known bit is stored even when no edge is unbalanced, so a record's edges are examined
    // only once.
    if (!(r.known & MRT_RECORD_UNBALANCED_KNOWN)) {
        r.known |= MRT_RECORD_UNBALANCED_KNOWN;
        for (int k = 0; k < 3; ++k)
            if (MrtIsUnbalancedEdge(*r.triangle, k)) {
                r.known |= MRT_RECORD_UNBALANCED;
                break;
            }
    }
    return (r.known & MRT_RECORD_UNBALANCED) != 0;
}

} // namespace

MrtOperatorCanBeBooleaned::MrtOperatorCanBeBooleaned()
{
    // Nothing is classified or written.
    SetKeepMode(1);
}

bool MrtOperatorCanBeBooleaned::ComputeIntersections()
{
    MrtGridSetup setup;
    // The graphs only carry the pair tests' planes: nothing is cut.
    RecordRelease release{setup.records};
    MrtTriangleCollector crossing;
    auto pair = [&](MrtTriangleRecord& s, MrtTriangleRecord& o) {
        // The collector is shared by successive pairs; without clearing, an earlier crossing would
        // mark this pair too.
        crossing.clear();
        IntersectPair(s, o, &crossing);
        if (!crossing.empty()) {
            triangles.insert(s.triangle);
            triangles.insert(o.triangle);
        }
    };
    // Unbalanced triangles on list 1: the others meet only them.
    return SweepPairs(setup, pair, HasUnbalancedEdge);
}

int MrtOperatorCanBeBooleaned::Check()
{
    triangles.clear();
    const int result = Execute();
    // A run that did not finish may have gathered only some crossings, so they are dropped.
    if (result != kDone)
        triangles.clear();
    return result;
}
