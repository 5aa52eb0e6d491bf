#pragma once
// What the view, picking, the part list and the tools ask of scene items, one small
// interface each, so that an item implements only what it supports and callers test for
// an interface with a runtime-type cast.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/items/MStlSectionInfo.h"

class MStlBase;

namespace CorvanCore {

class IRenderingContext;

// Six 32-bit values in internal units: x min, x max, y min, y max, z min, z max. Empty:
// every minimum at 2147483647, every maximum at -2147483647.
struct IntegerBox {
    static constexpr int32_t EMPTY_MIN = INT32_MAX;
    static constexpr int32_t EMPTY_MAX = -INT32_MAX;

    IntegerBox() { SetEmpty(); }
    IntegerBox(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1) : v{x0, x1, y0, y1, z0, z1} {}
    void SetEmpty()
    {
        v[0] = v[2] = v[4] = EMPTY_MIN;
        v[1] = v[3] = v[5] = EMPTY_MAX;
    }
    // The minimum is at most the maximum on all three axes.
    bool IsNonEmpty() const { return v[0] <= v[1] && v[2] <= v[3] && v[4] <= v[5]; }
    // Smaller minima and larger maxima; an empty box adds nothing.
    void Unite(const IntegerBox& other)
    {
        if (!other.IsNonEmpty())
            return;
        for (int axis = 0; axis < 3; ++axis) {
            v[2 * axis] = std::min(v[2 * axis], other.v[2 * axis]);
            v[2 * axis + 1] = std::max(v[2 * axis + 1], other.v[2 * axis + 1]);
        }
    }
    int32_t& operator[](int i) { return v[i]; }
    int32_t operator[](int i) const { return v[i]; }
    bool operator==(const IntegerBox& o) const
    {
        for (int i = 0; i < 6; ++i)
            if (v[i] != o.v[i])
                return false;
        return true;
    }

    int32_t v[6];
};

class IBoundingBox {
public:
    virtual ~IBoundingBox() = default;
    // exact: the box of all vertices rather than of the transformed corners of the mesh
    // box; reference: the placement for which the mesh's own coordinates hold.
    void GetBoundingBox(IntegerBox& box, bool exact, const MMTransformMatrix& reference)
    {
        _GetBoundingBox(box, exact, reference);
    }

protected:
    virtual void _GetBoundingBox(IntegerBox& box, bool exact, const MMTransformMatrix& reference) = 0;
};

class IPickable {
public:
    virtual ~IPickable() = default;
    virtual MStlBase* GetPickStl() = 0;
    // One process-wide identity unless the item is placed by a transformation.
    virtual const MMTransformMatrix& GetPickTransformation() const;
};

class IVisible {
public:
    virtual ~IVisible() = default;
    virtual bool IsVisible() const { return m_visible; }
    virtual void SetVisible(bool visible) { m_visible = visible; }

protected:
    bool m_visible = true;
};

class ISelectable {
public:
    virtual ~ISelectable() = default;
    virtual bool IsSelected() const { return m_selected; }
    virtual void SetSelected(bool selected) { m_selected = selected; }

protected:
    bool m_selected = false;
};

class IRenderable {
public:
    virtual ~IRenderable() = default;
    virtual void Render(IRenderingContext* context) = 0;
};

// An item placed in the scene by a 4x4 transformation of its own coordinates.
class ITransformable {
public:
    virtual ~ITransformable() = default;
    // Default: the translation composed with the placement.
    virtual void TranslateBy(int32_t dx, int32_t dy, int32_t dz);
    virtual const MMTransformMatrix& GetTransform() const = 0;
    virtual void SetTransform(const MMTransformMatrix& transform) = 0;

    void Translate(int32_t dx, int32_t dy, int32_t dz) { TranslateBy(dx, dy, dz); }
    // The placement becomes m x placement: m acts in scene coordinates.
    void ApplyTransform(const MMTransformMatrix& m);
    // ApplyTransform of m inverted (m as it is when it has no inverse).
    void ApplyInverseTransform(const MMTransformMatrix& m);
    // Degrees about the point, in scene coordinates: about Z first, then Y, then X, each
    // counter-clockwise about the positive axis.
    void RotateAroundPoint(double ax, double ay, double az, int32_t px, int32_t py, int32_t pz);
};

class ISliceable {
public:
    virtual ~ISliceable() = default;
    // Made on first use.
    virtual MStlSectionInfo* GetSectionInfo() = 0;
};

} // namespace CorvanCore
