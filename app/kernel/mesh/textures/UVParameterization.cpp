/*
 * Computes area-weighted vertex normals, blends them into a direction inside a triangle, and fills
 * per-triangle UV masks from a texture. GetDirection calls VertexNormal afresh for each corner it
 * needs, so nothing is cached and moved points take effect at once. BuildUVMask starts from the
 * empty mask of MakeUVParameterisation and flags only triangles that yield coordinates.
 */
#include "kernel/mesh/textures/UVParameterization.h"
#include <cmath>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"

namespace {
// Below this length a vector counts as zero when it is to be normalised.
constexpr double ZERO_LENGTH = 1.4901161193847656e-8;
} // namespace

MMPoint3d<double> NormalDirection::VertexNormal(const MStlPoint& point)
{
    MMPoint3d<double> sum{0, 0, 0};
    if (!point.fan)
        return sum;
    for (uint32_t i = 0; i < point.fanCount; ++i) {
        const MStlTriangle* t = point.fan[i];
        const MStlPoint* p0 = t->points[0];
        const MStlPoint* p1 = t->points[1];
        const MStlPoint* p2 = t->points[2];
        // Exact integer edge vectors; area x unit normal is half the cross product.
        const int64_t ax = int64_t(p1->x) - p0->x, ay = int64_t(p1->y) - p0->y, az = int64_t(p1->z) - p0->z;
        const int64_t bx = int64_t(p2->x) - p0->x, by = int64_t(p2->y) - p0->y, bz = int64_t(p2->z) - p0->z;
        // Converted to double before multiplying, since the product of two edge components above
        // about 3.04e9 no longer fits a signed 64-bit integer.
        const double cx = double(ay) * double(bz) - double(az) * double(by);
        const double cy = double(az) * double(bx) - double(ax) * double(bz);
        const double cz = double(ax) * double(by) - double(ay) * double(bx);
        // Edges (4,0,0) and (0,3,0) give the cross product (0,0,12) and add (0,0,6): the length is
        // the area, so larger triangles weigh more.
        sum += MMPoint3d<double>{cx * 0.5, cy * 0.5, cz * 0.5};
    }
    const double length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
    // Written as a negation so that a NaN length also ends in the zero vector.
    if (!(length >= ZERO_LENGTH))
        return MMPoint3d<double>{0, 0, 0};
    return sum / length;
}

MMPoint3d<double> NormalDirection::GetDirection(const MStlTriangle& triangle, const double weights[3]) const
{
    MMPoint3d<double> d{0, 0, 0};
    // A zero weight saves the walk over that corner's triangles; at a corner with weights 1, 0, 0
    // only one normal is computed.
    for (int i = 0; i < 3; ++i)
        if (weights[i] != 0)
            d += VertexNormal(*triangle.points[i]) * weights[i];
    return d;
}

std::shared_ptr<StlUVParameterization> BuildUVMask(MStlTexture& texture, bool raw)
{
    MStlBase* mesh = texture.GetMesh();
    if (!mesh)
        return nullptr;
    auto mask = MakeUVParameterisation(*mesh);
    // The result here is an empty mask, not null, so a non-null result does not mean that any
    // triangle is flagged.
    if (mesh->GetStorageState() != MStlStorageState::Standard)
        return mask;
    for (MStlTriangle* t : texture.GetTriangles()) {
        float c[6];
        if (!texture.GetTriangleUV(c, t, raw))
            continue;
        // The array holds all u before all v: {0,1,0, 0,0,1} becomes the corners (0,0), (1,0) and
        // (0,1).
        const double uv[3][2] = {{c[0], c[3]}, {c[1], c[4]}, {c[2], c[5]}};
        mask->SetTriangleUV(t, uv);
    }
    return mask;
}

std::shared_ptr<StlUVParameterization> MakeUVParameterisation(MStlBase& mesh)
{
    return std::make_shared<StlUVParameterization>(HvnMesh::StlBase::Handle::StlConstHandle(&mesh));
}
