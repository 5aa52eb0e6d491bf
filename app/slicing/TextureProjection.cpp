/*
 * Computes texture coordinates for a texture's triangles and removes or selects textures. Both
 * projections fit a shape, map all corners into its frame while widening the job's bounds, size
 * the texture from those bounds and then store u and v per triangle. The bounds must be complete
 * before the first u and v, since these are measured from the minima. The job also carries the
 * fitted frame, bounds and, for the cylinder, the seam back to the caller. Removal detaches the
 * triangles before deleting a texture, and the search for empty textures goes through it as well.
 */
#include "slicing/textures/TextureProjection.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/MStlCylinderFit.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/geometry/shapes/PlaneFit.h"
#include "kernel/geometry/VectorMath.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;

// The projections work on triangle pointers, so storage other than Standard is turned away along
// with empty textures.
bool HasWork(const TextureProjection& job)
{
    return job.mesh && job.texture && job.texture->GetTriangleCount() > 0 &&
           job.mesh->GetStorageState() == MStlStorageState::Standard;
}

MMPoint3d<double> Corner(const MStlTriangle* t, int k)
{
    return MMPoint3d<double>(t->points[k]->x, t->points[k]->y, t->points[k]->z);
}

// The pairs start inverted, so the first value widened sets both minimum and maximum. A pair that
// gets no value keeps a negative extent, which SizeTexture rejects.
void ResetBounds(TextureProjection& job)
{
    for (int i = 0; i < 6; i += 2) {
        job.bounds[i] = 2147483647;
        job.bounds[i + 1] = -2147483647 - 1;
    }
}

// Widens the bounds pair at `k` with v truncated toward zero.
void Widen(TextureProjection& job, int k, double v)
{
    int32_t i;
    if (!TruncateToInt32(v, i))
        return;
    job.bounds[k] = std::min(job.bounds[k], i);
    job.bounds[k + 1] = std::max(job.bounds[k + 1], i);
}

// Width and height on the part: the extent, narrowed in one direction to the bitmap's ratio.
// An extent without width or height leaves the sizes as they are.
void SizeTexture(const TextureProjection& job)
{
    // Doubles, because the difference of two int32 bounds can exceed int32.
    const double w = double(job.bounds[1]) - job.bounds[0];
    const double h = double(job.bounds[3]) - job.bounds[2];
    if (!(w > 0) || !(h > 0))
        return;
    MStlTexture& texture = *job.texture;
    const float ratio = float(w) / float(h);
    const float bitmapRatio = texture.GetImage().widthOverHeight;
    double width, height;
    // An extent of 200 by 100 has ratio 2. A bitmap of ratio 4 gets 200 by 50, one of ratio 1 gets
    // 100 by 100.
    if (bitmapRatio > ratio) {
        width = w;
        height = std::trunc(w / double(bitmapRatio));
    } else {
        height = h;
        width = std::trunc(double(bitmapRatio) * h);
    }
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
        return;
    texture.m_bitmapSize[0] = width;
    texture.m_bitmapSize[1] = height;
}

void Store(MStlTexture& texture, MStlTriangle* t, const float u[3], const float v[3])
{
    const float uv[6] = {u[0], u[1], u[2], v[0], v[1], v[2]};
    texture.SetTriangleUV(uv, t, false);
}

struct Interval {
    float start, end;
};

// The middle of the last gap between the angle ranges, or kNoSeam when they leave none.
float FindSeam(std::vector<Interval>& intervals)
{
    std::stable_sort(intervals.begin(), intervals.end(),
                     [](const Interval& a, const Interval& b) { return a.start < b.start; });
    float seam = TextureProjection::kNoSeam;
    if (intervals.empty())
        return seam;
    // A range inside an earlier, wider one closes no gap: compare with the farthest end.
    float reach = intervals.front().end;
    for (size_t i = 1; i < intervals.size(); ++i) {
        if (reach < intervals[i].start)
            seam = (reach + intervals[i].start) / 2;
        reach = std::max(reach, intervals[i].end);
    }
    return seam;
}

// Adds the circumference to the smaller of two u values more than half of it apart.
void Mend(float& a, float& b, float circumference)
{
    if (a - b > circumference / 2)
        b += circumference;
    else if (b - a > circumference / 2)
        a += circumference;
}

} // namespace

void ProjectPlanar(TextureProjection& job)
{
    if (!HasWork(job))
        return;
    MStlTexture& texture = *job.texture;
    const std::vector<MStlTriangle*> triangles = texture.GetTriangles();
    MMPlaneFit fit;
    MMPoint3d<double> normalSum;
    for (const MStlTriangle* t : triangles) {
        for (int k = 0; k < 3; ++k)
            fit.AddPoint(t->points[k]->x, t->points[k]->y, t->points[k]->z);
        normalSum += MMPoint3d<double>(t->normal[0], t->normal[1], t->normal[2]);
    }
    fit.ComputePlane();
    MMPoint3d<double> n = fit.normal;
    // A fitted plane has no preferred side. The summed triangle normals decide, so a surface
    // facing up is not projected from below.
    if (DotProduct(n, normalSum) < 0)
        n = -n;
    NormalizeVector(n);

    // Turn n onto +z; parallel to z the frame stays the identity.
    job.frame.SetIdentity();
    const MMPoint3d<double> z(0, 0, 1);
    // Rounding can push the dot product slightly past 1, where acos would return NaN.
    const double angle = std::acos(std::clamp(DotProduct(n, z), -1.0, 1.0));
    // Turning about z x n by +angle would take z to n; the negative angle takes n to z.
    job.frame.SetRotationAroundAxis(MMPoint3d<double>(), Cross(z, n), -angle);
    texture.m_type = 0;

    ResetBounds(job);
    // The mapped corners are kept, so the second pass needs no further transform.
    std::vector<MMPoint3d<double>> mapped(triangles.size() * 3);
    for (size_t i = 0; i < triangles.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            MMPoint3d<double>& m = mapped[3 * i + k];
            job.frame.Transform(m, Corner(triangles[i], k), false);
            Widen(job, 0, m.x);
            Widen(job, 2, m.y);
            Widen(job, 4, m.z);
        }
    SizeTexture(job);
    for (size_t i = 0; i < triangles.size(); ++i) {
        float u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            // The bounds are truncated to whole numbers, so u need not start exactly at 0: a
            // smallest x' of 2.7 is stored as 2 and gives 0.7.
            u[k] = float(mapped[3 * i + k].x - job.bounds[0]);
            v[k] = float(mapped[3 * i + k].y - job.bounds[2]);
        }
        Store(texture, triangles[i], u, v);
    }
    texture.InvalidateDerivedState();
}

void ProjectCylindrical(TextureProjection& job)
{
    if (!HasWork(job))
        return;
    MStlTexture& texture = *job.texture;
    texture.m_type = 1;
    const std::vector<MStlTriangle*> triangles = texture.GetTriangles();
    FitCylinder(triangles, job.cylinder);
    const double units = StdBase::MInternalUnits::Get();
    // Radius and both axis points are scaled by the same factor, so the cylinder stays consistent
    // with the corners mapped below.
    job.cylinder.radius *= units;
    job.cylinder.axis.A = job.cylinder.axis.A * units;
    job.cylinder.axis.B = job.cylinder.axis.B * units;

    MMPoint3d<double> a = job.cylinder.axis.B - job.cylinder.axis.A;
    NormalizeVector(a);
    MMPoint3d<double> p;
    PerpendicularVector(a, p);
    NormalizeVector(p);
    MMPoint3d<double> q = Cross(a, p);
    NormalizeVector(q);
    // The frame's axes are p, q and the cylinder axis a, so z' is the height along the axis. Here
    // InverseTransform takes mesh points into the frame, whereas the planar kind uses Transform.
    job.frame.SetFromFrame(p, q, a, job.cylinder.axis.A);
    // No cylinder fitted (no area, no circle): nothing to unroll onto.
    if (!(job.cylinder.radius > 0) || !job.frame.invertible)
        return;

    std::vector<MMPoint3d<double>> mapped(triangles.size() * 3);
    std::vector<float> angles(mapped.size());
    std::vector<Interval> intervals;
    intervals.reserve(triangles.size() + 16);
    for (size_t i = 0; i < triangles.size(); ++i) {
        float lo = 0, hi = 0;
        for (int k = 0; k < 3; ++k) {
            MMPoint3d<double>& m = mapped[3 * i + k];
            job.frame.InverseTransform(m, Corner(triangles[i], k), false);
            const float angle = std::atan2(float(m.y), float(m.x));
            angles[3 * i + k] = angle;
            lo = k == 0 ? angle : std::min(lo, angle);
            hi = k == 0 ? angle : std::max(hi, angle);
        }
        // More than half a turn between corners means the triangle crosses +-pi. Corners at 3, 3
        // and -3 cover -pi..-3 and 3..pi, not the 6 radians between them.
        if (hi - lo > kPi) {
            intervals.push_back({-kPi, lo});
            intervals.push_back({hi, kPi});
        } else {
            intervals.push_back({lo, hi});
        }
    }
    job.seam = FindSeam(intervals);

    const float radius = float(job.cylinder.radius);
    ResetBounds(job);
    std::vector<float> unrolled(mapped.size());
    for (size_t j = 0; j < mapped.size(); ++j) {
        float angle = angles[j];
        // Angles below the seam move up one turn, so the strip begins at the seam. With the seam
        // at 0.75, 3 stays and -3 becomes about 3.28, next to it.
        if (job.seam != TextureProjection::kNoSeam && angle < job.seam)
            angle += kTwoPi;
        unrolled[j] = angle * radius;
        Widen(job, 0, unrolled[j]);
        Widen(job, 2, mapped[j].z);
    }
    SizeTexture(job);

    const float circumference = kTwoPi * radius;
    for (size_t i = 0; i < triangles.size(); ++i) {
        float u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = unrolled[3 * i + k] - float(job.bounds[0]);
            v[k] = float(mapped[3 * i + k].z - job.bounds[2]);
        }
        // Triangles that still straddle the cut are joined here, after the bounds are taken, so a
        // mended u can lie beyond the extent. All three pairs are needed: with circumference 100,
        // (5, 3, 95) becomes (105, 3, 95) in the second call and (105, 103, 95) in the third.
        Mend(u[0], u[1], circumference);
        Mend(u[0], u[2], circumference);
        Mend(u[1], u[2], circumference);
        Store(texture, triangles[i], u, v);
    }
    texture.InvalidateDerivedState();
}

// The caller's pointer is dangling after this. The triangle list is copied because removing
// triangles changes it, and the storage state decides whether they are removed by pointer or by
// index.
void RemoveTexture(MStlTexture* texture, MStlBase& mesh)
{
    if (!texture)
        return;
    // Detached first, so that deleting it does not search every triangle of the mesh.
    if (mesh.GetStorageState() == MStlStorageState::Standard) {
        const std::vector<MStlTriangle*> triangles = texture->GetTriangles();
        for (MStlTriangle* t : triangles)
            texture->RemoveTriangle(t);
    } else {
        const std::vector<uint32_t> indices = texture->GetTriangleIndices();
        for (uint32_t i : indices)
            texture->RemoveTriangleByIndex(i);
    }
    mesh.GetTextureFactory();
    delete texture;
    mesh.GetColourTracker().MarkChanged();
}

// A texture that still has triangles is treated like null: the whole mesh is searched.
bool RemoveEmptyTextures(MStlTexture* texture, MStlBase& mesh)
{
    if (texture && texture->GetTriangleCount() == 0) {
        RemoveTexture(texture, mesh);
        return true;
    }
    MStlTextureFactory* factory = mesh.FindTextureFactory();
    if (!factory)
        return true;
    // A copy of the list, since the textures in it are deleted during the loop. `i-- > 0` reaches
    // index 0 without the unsigned counter wrapping.
    const std::vector<MStlTexture*> textures = factory->GetTextures();
    bool removed = false;
    for (size_t i = textures.size(); i-- > 0;)
        if (textures[i]->GetTriangleCount() == 0) {
            RemoveTexture(textures[i], mesh);
            removed = true;
        }
    return removed;
}

// With `all` and a null texture, every texture of the mesh is deselected, as none equals null.
void SelectTexture(MStlBase& mesh, MStlTexture* texture, bool all)
{
    auto touch = [](MStlTexture* t, bool selected) {
        t->m_selected = selected;
        // Invalidated before the border is asked for, so the request comes after the old state is
        // dropped.
        t->InvalidateDerivedState();
        t->GetBorder();
    };
    if (!all) {
        if (texture)
            touch(texture, false);
        return;
    }
    if (MStlTextureFactory* factory = mesh.FindTextureFactory())
        for (MStlTexture* t : factory->GetTextures())
            touch(t, t == texture);
}
