#pragma once
// Small topological questions the remeshing edits ask: the kind of an edge between two
// points, the kind of a point from the border edges and surfaces around it, and the
// triangles on a manifold edge in one direction. Every query keeps its state in the call,
// so threads may ask about one mesh at once.
#include <set>
#include "kernel/mesh/elements/MStlEdgeQuery.h"

enum MEdgeClass : int {
    EDGE_CLASS_NONE = 0,         // no triangle has the edge
    EDGE_CLASS_INNER = 1,        // one triangle each way, both in one surface
    EDGE_CLASS_OPEN = 2,         // one triangle in all
    EDGE_CLASS_NON_MANIFOLD = 3, // more than one triangle one way
    EDGE_CLASS_SURFACE_BORDER = 4 // one triangle each way, in different surfaces
};

enum MPointClass : int {
    POINT_CLASS_ORDINARY = 1, // fewer than two border edges, or many around fewer than three surfaces
    POINT_CLASS_BORDER = 2,   // exactly two border edges
    POINT_CLASS_CORNER = 3    // three or more border edges among three or more surfaces
};

// Fills the query for the edge a-b: list 0 the triangles running a->b, list 1 the other
// way. The point with fewer triangles is walked; on equal counts the one with the lower
// mask index, so that the order of the lists does not follow addresses.
void FillEdgeQuery(MStlEdgeQuery& query, MStlPoint* a, MStlPoint* b);

int ClassifyEdge(MStlPoint* a, MStlPoint* b);
// The neighbours across border edges (classes 2 and 4) go into `borderNeighbours` when given.
int ClassifyPoint(MStlPoint* p, std::set<MStlPoint*>* borderNeighbours = nullptr);

struct MEdgeTriangleRecord {
    MStlPoint* a = nullptr;
    MStlPoint* b = nullptr;
    MStlTriangle* triangle = nullptr;
    MStlPoint* third = nullptr;
};

// True when the edge a-b has exactly one triangle each way; the record then holds the one
// running a->b (forward) or b->a (backward) with its third corner, else it is emptied.
bool FindEdgeTriangleForward(MEdgeTriangleRecord& record);
bool FindEdgeTriangleBackward(MEdgeTriangleRecord& record);
