#pragma once
// Per-triangle colours of a mesh, held in the named colour mask "MainTriangleList" (0x00BBGGRR; the top bit means no colour of its own) and
// the random part colour.
#include <cstdint>
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "stdbase/MDataMask.h"
#include "kernel/mesh/elements/MStlElements.h"

class MStlBase;
class IAmANamedStlMask;

using MStlColor = uint32_t;
constexpr MStlColor STL_NO_COLOR = 0x80FFFFFFu;

// Two colours are equal when both have no colour, or when they are identical.
inline bool ColorsEqual(MStlColor a, MStlColor b)
{
    return ((a & b) & 0x80000000u) != 0 || a == b;
}

class MStlTriangleColors {
public:
    static constexpr const wchar_t* MASK_NAME = L"MainTriangleList";

    explicit MStlTriangleColors(MStlBase* mesh);
    MStlTriangleColors(const MStlTriangleColors&) = delete;
    MStlTriangleColors& operator=(const MStlTriangleColors&) = delete;
    ~MStlTriangleColors();

    MDataMask<MStlTriangle, MStlColor>* GetMask() const { return m_mask; }
    MDataMask<MStlTriangle, MStlColor>* CreateMask();
    void RemoveMask();
    // Drops the reference without deleting, when the mask is the main one.
    void ForgetMask(const IAmANamedStlMask* mask);
    MChangeTracker& GetTracker() { return m_tracker; }
    void CountColoredTriangles();
    bool HasColours();
    int32_t GetColoredCount() const { return m_coloredCount; }

private:
    MStlBase* m_mesh;
    MChangeTracker m_tracker;
    MDataMask<MStlTriangle, MStlColor>* m_mask = nullptr;
    int32_t m_coloredCount = 0;
    bool m_owned = false;
    MCacheSlot m_countSlot;
};

void CopyTriangleColor(const MStlTriangle* source, MStlTriangle* target);
// The colour-mask writer: the value stored for the triangle (the mask made when the mesh
// has none), after which the holder counts its coloured triangles again.
void SetTriangleColor(MStlBase& mesh, MStlTriangle* t, MStlColor colour);
// The triangle's mask value; STL_NO_COLOR without a mask.
MStlColor GetTriangleColor(MStlBase& mesh, const MStlTriangle* t);
// Every triangle of the mesh's feature tree back to no colour where the mesh keeps
// colours; a mesh without colours gets no mask. Whether the walk met any triangle.
bool ResetTriangleColours(MStlBase& mesh);
// Some triangle has a colour of its own.
bool HasTriangleColors(MStlBase& mesh);
// Clears the triangle colours, then gives every region of triangles connected across
// manifold edges whose normals differ by no more than the angle (degrees) the next number
// from 1 (kept to 24 bits). The number of regions.
uint32_t AutoColorByAngle(MStlBase& mesh, double degrees);
// 0 keep, 1 remove the repetitions and keep one, 2 remove every copy including the first;
// for triangles with the same corners in the same and in the reversed order.
void RemoveIdenticalTriangles(MStlBase& mesh, int8_t sameOrientationMode, int32_t oppositeOrientationMode);
// Seedable stand-in for the run-time library's rand: 0..32767.
void SeedPartColorRandom(uint32_t seed);
int PartColorRandom();
void MakeRandomPartColor(MStlColor& colour);
void HlsToColorRef(MStlColor& colour, float hue, float lightness, float saturation);
