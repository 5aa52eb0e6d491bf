/*
 * Tilts steep walls by the draft angle and finds the lines along which the tilted walls run.
 * DraftWallNormal tilts a wall's XY normal, and CornerDirections crosses two such normals for
 * their common line, falling back on WallDirection where that line is unusable. Nothing is kept
 * between calls.
 */
#include "tooling/kernel/calculation/MtlDraftDirections.h"
#include <algorithm>
#include <cmath>

namespace {

bool Normalise(MtlDraftVector& v)
{
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (l == 0)
        return false;
    v.x /= l;
    v.y /= l;
    v.z /= l;
    return true;
}

double Sine(const MtlDraftParameters& p)
{
    // Clamped again because the fields can be set directly: up to 60 degrees, 1 - s * s stays at
    // 0.25 or more, so DraftWallNormal can divide by it.
    return std::sin(std::clamp(p.angle, 0.0, 60.0) * M_PI / 180.0);
}

} // namespace

MtlDraftParameters DraftParameters(bool upward, bool wallSide, double angle)
{
    MtlDraftParameters p;
    p.upward = upward;
    p.wallSide = wallSide;
    p.mode = upward == wallSide ? 1 : 2;
    p.angle = std::min(std::fabs(angle), 60.0);
    p.sinAngle = float(std::sin(p.angle * M_PI / 180.0));
    return p;
}

bool IsDraftWall(const MtlDraftParameters& p, float nx, float ny, float nz)
{
    return std::fabs(nz) <= p.sinAngle && (nx != 0 || ny != 0);
}

bool DraftWallNormal(const MtlDraftParameters& p, double nx, double ny, MtlDraftVector& n)
{
    const double s = Sine(p);
    // XY length times the tangent of the angle: (1, 0) at 45 degrees, upward, gives z = -1, then
    // (0.707, 0, -0.707) at unit length.
    const double z = std::sqrt((nx * nx + ny * ny) * s * s / (1 - s * s));
    n = {nx, ny, p.upward ? -z : z};
    return (nx != 0 || ny != 0) && Normalise(n);
}

MtlDraftVector WallDirection(const MtlDraftParameters& p, const MtlDraftVector& n)
{
    const double f = std::sqrt(n.x * n.x + n.y * n.y);
    if (f == 0)
        return {};
    if (p.upward != p.wallSide)
        return {n.x / f * n.z, n.y / f * n.z, -f};
    return {-n.x / f * n.z, -n.y / f * n.z, f};
}

std::vector<MtlDraftVector> CornerDirections(const MtlDraftParameters& p, const MtlDraftVector& nA,
                                             const MtlDraftVector& nB, double toNextX, double toNextY, double turn)
{
    MtlDraftVector m{nA.y * nB.z - nA.z * nB.y, nA.z * nB.x - nA.x * nB.z, nA.x * nB.y - nA.y * nB.x};
    if (std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z) < 0.01)
        return {WallDirection(p, nA)}; // walls nearly parallel: the first one's
    Normalise(m);
    // The cross product's sign depends on the order of the walls, so it is flipped to the Z sign
    // WallDirection gives.
    if ((p.upward == p.wallSide) ? m.z < 0 : m.z > 0)
        m = {-m.x, -m.y, -m.z};
    if (toNextX * m.x + toNextY * m.y >= 0 || (turn >= 0.5 && turn <= 3.5))
        return {m};
    // A very sharp corner: the common line points back, so the two walls' own directions
    // with one between them.
    const MtlDraftVector a = WallDirection(p, nA), b = WallDirection(p, nB);
    const double s = Sine(p);
    const double sx = a.x + b.x, sy = a.y + b.y;
    // XY length over the tangent, so the middle direction leans from vertical by the draft angle,
    // as the walls' own do.
    const double c = s == 0 ? 0 : std::sqrt((sx * sx + sy * sy) * (1 - s * s) / (s * s));
    MtlDraftVector corner{sx, sy, p.upward != p.wallSide ? -c : c};
    Normalise(corner);
    return {a, corner, b};
}
