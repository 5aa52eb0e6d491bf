/*
 * Moves points into a frame aligned with a direction and back. A setter picks the mode first;
 * Project and Unproject then rewrite x, y and z in place by that mode, so a point comes back only
 * if the mode and direction stay the same in between.
 */
#include "kernel/mesh/regions/MDominantAxisProjection.h"
#include <cmath>
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/regions/MPlaneFrameProjection.h"

namespace {
int32_t ChooseMode(double vx, double vy, double vz)
{
    const double a = std::fabs(vx), b = std::fabs(vy), c = std::fabs(vz);
    // Ties go to the later axis: (0.5, -0.5, 0) fails this strict test, passes the next and gives
    // mode 2. A zero vector ends as mode 1.
    if (b < a && c < a)
        return vx < 0 ? 4 : 5;
    if (b >= a && c < b)
        return vy < 0 ? 2 : 3;
    return vz < 0 ? 0 : 1;
}
} // namespace

void MDominantAxisProjection::SetFromTriangleNormal(const MStlTriangle* t)
{
    mode = ChooseMode(t->normal[0], t->normal[1], t->normal[2]);
}

void MDominantAxisProjection::SetFromDirection(const double v[3])
{
    mode = ChooseMode(v[0], v[1], v[2]);
}

void MDominantAxisProjection::SetRotation(double dx, double dy, double dz)
{
    mode = 6;
    nx = dx;
    ny = dy;
    nz = dz;
    nxy = std::sqrt(nx * nx + ny * ny);
}

bool MDominantAxisProjection::FacesDirection(const MStlTriangle* t) const
{
    switch (mode) {
    case 0: return t->normal[2] < 0;
    case 1: return t->normal[2] > 0;
    case 2: return t->normal[1] < 0;
    case 3: return t->normal[1] > 0;
    case 4: return t->normal[0] < 0;
    case 5: return t->normal[0] > 0;
    default: return true;
    }
}

void MDominantAxisProjection::Project()
{
    const double a = x, b = y, c = z;
    // The axis modes move coordinates without negating them, for negative directions too: mode 4
    // turns (1, 2, 3) into (2, 3, 1).
    switch (mode) {
    case 1: x = b; y = a; z = c; break;
    case 2: x = c; y = a; z = b; break;
    case 3: x = a; y = c; z = b; break;
    case 4: x = b; y = c; z = a; break;
    case 5: x = c; y = b; z = a; break;
    case 6:
        MapIntoNormalFrame(x, y, z, nx, ny, nz, nxy);
        if (nxy != 0) {
            rx = x;
            ry = y;
            rz = z;
        }
        break;
    default: break;
    }
}

void MDominantAxisProjection::Unproject()
{
    const double a = x, b = y, c = z;
    switch (mode) {
    case 1: x = b; y = a; z = c; break;
    case 2: x = b; y = c; z = a; break;
    case 3: x = a; y = c; z = b; break;
    case 4: x = c; y = a; z = b; break;
    case 5: x = c; y = b; z = a; break;
    case 6:
        if (nxy != 0) {
            // The terms in c carry the direction itself: with (0.6, 0, 0.8), nxy is 0.6 and (0, 0,
            // 1) becomes (0.6, 0, 0.8).
            rx = a * ny / nxy + b * nx * nz / nxy + c * nx;
            ry = -a * nx / nxy + b * ny * nz / nxy + c * ny;
            rz = -b * nxy + c * nz;
            x = rx;
            y = ry;
            z = rz;
        } else if (nz < 0) {
            // Straight down nxy is 0 and cannot divide, so a half turn about Y is used; straight
            // up needs no change.
            x = -a;
            z = -c;
        }
        break;
    default: break;
    }
}
