#pragma once
// The cut segments that other triangles leave in a triangle (constraints) and their end
// points. A graph holds one constraint point per kernel point, so two constraints share an
// end exactly when they hold the same constraint point object.
#include <cstddef>
#include <cstdint>

#include "kernel/boolean/numbers/HvnRationalMemory.h"
#include "kernel/boolean/numbers/MrtRationalStlPoint.h"

struct MStlTriangle;
struct MrtIntersectionEdge;
struct MrtPointLinks;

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
    void SetLocation(int location) { flags = uint8_t((flags & ~MRT_CPOINT_LOCATION) | (location & 3)); }
    bool IsToggled() const { return (flags & MRT_CPOINT_TOGGLE) != 0; }
    void FlipToggle() { flags ^= MRT_CPOINT_TOGGLE; }

    MrtRationalStlPoint* point; // not owned
    uint8_t flags = 3;
    // Scratch for the triangulation: the point's links while they are current.
    MrtPointLinks* links = nullptr;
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
    mrt_constraint(const mrt_constraint&) = delete;
    mrt_constraint& operator=(const mrt_constraint&) = delete;

    // A point constraint has one constraint point at both ends.
    bool IsPointConstraint() const { return first == second; }
    int GetSideCode() const { return flags & MRT_CONSTRAINT_SIDE_BITS; }
    void SetSideCode(int code) { flags = uint8_t((flags & ~MRT_CONSTRAINT_SIDE_BITS) | (code & 3)); }
    bool IsOnCut() const { return (flags & MRT_CONSTRAINT_ON_CUT) != 0; }
    // Copied from a coincident graph: its generator is the copy marker.
    bool IsCopy() const;

    mrt_constraint_point* first = nullptr; // comes before second in the point order
    mrt_constraint_point* second = nullptr;
    MrtPointSet points; // found on the constraint
    MStlTriangle* generator = nullptr;
    uint8_t edgeIndex = 3;
    uint8_t coplanarMark = 0;
    uint32_t group = 0; // wider than the groups of one triangle can count
    uint8_t flags = 0;
    MrtIntersectionEdge* intersectionEdge = nullptr;

    // Links of the graph's constraint list (MrtConstraintList).
    mrt_constraint* previous = nullptr;
    mrt_constraint* next = nullptr;
    // Scratch for the stage that runs: a constraint's number in its stage's tables.
    uint32_t index = 0;
};

// The generator of a constraint copied from a coincident graph: a marker, never read as a
// triangle.
inline MStlTriangle* MrtCopiedGenerator()
{
    return reinterpret_cast<MStlTriangle*>(uintptr_t(1));
}

inline bool mrt_constraint::IsCopy() const
{
    return generator == MrtCopiedGenerator();
}

// A graph's constraints, linked through the constraints themselves; the list does not own
// them (the graph does).
class MrtConstraintList {
public:
    MrtConstraintList() = default;
    MrtConstraintList(const MrtConstraintList&) = delete;
    MrtConstraintList& operator=(const MrtConstraintList&) = delete;

    mrt_constraint* First() const { return m_first; }
    mrt_constraint* Last() const { return m_last; }
    size_t Size() const { return m_size; }
    bool IsEmpty() const { return m_size == 0; }

    void PushFront(mrt_constraint* c)
    {
        c->previous = nullptr;
        c->next = m_first;
        (m_first ? m_first->previous : m_last) = c;
        m_first = c;
        ++m_size;
    }
    void PushBack(mrt_constraint* c)
    {
        c->next = nullptr;
        c->previous = m_last;
        (m_last ? m_last->next : m_first) = c;
        m_last = c;
        ++m_size;
    }
    // c must be in this list.
    void Unlink(mrt_constraint* c)
    {
        (c->previous ? c->previous->next : m_first) = c->next;
        (c->next ? c->next->previous : m_last) = c->previous;
        c->previous = c->next = nullptr;
        --m_size;
    }
    // Unlinks and deletes every constraint (while their pool is current).
    void DeleteAll() noexcept
    {
        while (mrt_constraint* c = m_first) {
            m_first = c->next;
            delete c;
        }
        m_last = nullptr;
        m_size = 0;
    }

    class Iterator {
    public:
        explicit Iterator(mrt_constraint* c) : m_c(c) {}
        mrt_constraint* operator*() const { return m_c; }
        Iterator& operator++()
        {
            m_c = m_c->next;
            return *this;
        }
        bool operator==(const Iterator& o) const { return m_c == o.m_c; }

    private:
        mrt_constraint* m_c;
    };
    // Do not unlink the current constraint while iterating this way.
    Iterator begin() const { return Iterator(m_first); }
    Iterator end() const { return Iterator(nullptr); }

private:
    mrt_constraint* m_first = nullptr;
    mrt_constraint* m_last = nullptr;
    size_t m_size = 0;
};
