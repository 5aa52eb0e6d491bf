#pragma once
// One side of a parting surface: contours in a lower or upper half-field whose points
// stand on that field's points, and the triangles the fills make for the side. Every
// triangle carries one Z record of origin 2 whose source is the side; its corners are
// point numbers of the side's field (the side's list is not linked into the field's
// point fans: the field's fans hold the field's own triangles only).
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/MtlSingleBorder.h"

class MtlPartingSurface;

class MtlSinglePartingSurface : public MtlSinglePartingBorder {
public:
    explicit MtlSinglePartingSurface(M2dField* field = nullptr) : m_field(field) {}

    // Field and box flag, and copies of every contour; the triangles and the surface stay.
    void AssignFrom(const MtlSinglePartingSurface& other);

    M2dField* GetField() const { return m_field; }
    MtlPartingSurface* GetSurface() const { return m_surface; }
    void SetSurface(MtlPartingSurface* s) { m_surface = s; }
    bool IsBoxSide() const { return m_boxSide; }
    void SetBoxSide(bool v) { m_boxSide = v; }

    // A copy of a contour of another field's parting lines: each point on the point of
    // this side's field with exactly the source point's value (found or made), taking its
    // outline marks (class), and the bounds widened.
    MtlSingleBorderContour* AppendContour(const M2dField& sourceField, const MtlSingleBorderContour& source);
    void ComputeBounds();
    double XMin() const { return m_xMin; }
    double XMax() const { return m_xMax; }
    double YMin() const { return m_yMin; }
    double YMax() const { return m_yMax; }

    // Removes the side's records from its field's triangles (a triangle holding nothing
    // else goes with them) and deletes the side's own triangles.
    void Reset();
    // Triangulates the side's contours (holes joined by bridges, then ear clipping) into
    // its own triangles, each with the record (0, 0, 0), facing sideIndex, origin 2.
    void FlatFill(uint8_t sideIndex);
    // Every triangle of `from` moves to the end of this side's list, its records now the
    // side's.
    void TakeTrianglesFrom(MtlSinglePartingSurface& from);

    std::vector<M2dFieldTriangle>& Triangles() { return m_triangles; }
    const std::vector<M2dFieldTriangle>& Triangles() const { return m_triangles; }
    // Records put into the field's triangles on behalf of the side: (triangle, index).
    std::vector<std::pair<uint32_t, uint32_t>>& FieldRecords() { return m_fieldRecords; }

private:
    friend class MtlSinglePartingSurfaceList;
    void Widen(double x, double y);

    M2dField* m_field = nullptr;
    MtlPartingSurface* m_surface = nullptr;
    bool m_boxSide = false;
    double m_xMin = std::numeric_limits<double>::max();
    double m_xMax = -std::numeric_limits<double>::max();
    double m_yMin = std::numeric_limits<double>::max();
    double m_yMax = -std::numeric_limits<double>::max();
    std::vector<M2dFieldTriangle> m_triangles;
    std::vector<std::pair<uint32_t, uint32_t>> m_fieldRecords;
};

// The overlap of the two sides' boxes over the larger box's area; 0 when their box
// flags differ, a box has no area, or they do not overlap with width and height.
double BoxOverlap(const MtlSinglePartingSurface& a, const MtlSinglePartingSurface& b);

// The sides of one half-field, in order.
class MtlSinglePartingSurfaceList {
public:
    explicit MtlSinglePartingSurfaceList(M2dField* owner) : m_owner(owner) {}

    // A new side of the owner, appended.
    MtlSinglePartingSurface* AddSide();
    // Nothing when the side is not in the list.
    void RemoveSide(const MtlSinglePartingSurface* side);
    size_t size() const { return m_sides.size(); }
    MtlSinglePartingSurface* At(size_t i) const { return m_sides[i].get(); }
    M2dField* GetOwner() const { return m_owner; }
    // The list and every side now belong to `owner` (a field that took over another's).
    void SetOwner(M2dField* owner);

private:
    M2dField* m_owner;
    std::vector<std::unique_ptr<MtlSinglePartingSurface>> m_sides;
};

// The triangles of a single border's contours, as triples of field points (holes joined
// to their outer contours, then ear clipping). The border is left as it was. With the
// field its points are numbered in, the turns are told on their exact values.
std::vector<uint32_t> TriangulateSingleBorder(const MtlSinglePartingBorder& border, const M2dField* field = nullptr);
