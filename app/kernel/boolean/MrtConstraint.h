#pragma once
// The cut segments that other triangles leave in a triangle (constraints) and their end
// points. A graph holds one constraint point per kernel point, so two constraints share an
// end exactly when they hold the same constraint point object.
#include <cstdint>
#include <set>

#include "kernel/boolean/HvnRationalMemory.h"
#include "kernel/boolean/MrtRationalStlPoint.h"

struct MStlTriangle;
struct MrtIntersectionEdge;

// Constraint point flag bits.
enum : uint8_t {
    MRT_CPOINT_LOCATION = 0x03, // 0, 1, 2: inside that edge of the graph's triangle; 3 elsewhere
    MRT_CPOINT_TOGGLE = 0x04,
    MRT_CPOINT_ENDPOINT_FORM = 0x08
};

class mrt_constraint_point : public HvnRational::RationalMemObject {
public:
    explicit mrt_constraint_point(MrtRationalStlPoint* point_ = nullptr) : point(point_) {}

    int GetLocation() const { return flags & MRT_CPOINT_LOCATION; }

    MrtRationalStlPoint* point; // not owned
    uint8_t flags = 3;
};

// Constraint flag bits.
enum : uint8_t {
    MRT_CONSTRAINT_SIDE_BITS = 0x03, // crossing-side code 0, 1 or 2
    MRT_CONSTRAINT_ON_CUT = 0x04     // lies on an intersection segment
};

class mrt_constraint : public HvnRational::RationalMemObject {
public:
    mrt_constraint() = default;
    mrt_constraint(mrt_constraint_point* first_, mrt_constraint_point* second_) : first(first_), second(second_) {}

    // A point constraint has one constraint point at both ends.
    bool IsPointConstraint() const { return first == second; }

    mrt_constraint_point* first = nullptr; // comes before second in the point order
    mrt_constraint_point* second = nullptr;
    std::set<MrtRationalStlPoint*, MrtPointLess> points; // found on the constraint
    MStlTriangle* generator = nullptr;
    uint8_t edgeIndex = 3;
    uint8_t coplanarMark = 0;
    uint16_t group = 0;
    uint8_t flags = 0;
    MrtIntersectionEdge* intersectionEdge = nullptr;
};
