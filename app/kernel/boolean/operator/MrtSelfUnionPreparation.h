#pragma once
// Before an exact boolean: triangles whose corners are collinear (which the boolean rejects)
// are removed by moving their first corner by a small pseudo-random step to a free position
// at which none of its triangles is collinear. The steps come from a generator of the run's
// own seeded with 6, so runs on the same input move the same points alike.
#include <cstdint>
#include <vector>

class MStlBase;

// The 15-bit linear congruential sequence (x = x * 214013 + 2531011, (x >> 16) & 0x7FFF),
// local to one preparation: the process's rand() stays untouched.
class MrtPerturbationRandom {
public:
    explicit MrtPerturbationRandom(uint32_t seed) : m_state(seed) {}
    int Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state;
};

// Search radii above this give up: a point that finds no free spot within it is not moved.
constexpr int kMrtMaxPerturbationRadius = 64;

// Passes over the meshes, in order, until one finds no collinear triangle. False when a point
// found no position within the radius bound (or within the coordinate range of an exact
// boolean); the meshes then keep the moves made so far. Throws std::bad_alloc.
bool PerturbCollinearTriangles(const std::vector<MStlBase*>& meshes);

// The number of attempts the search makes at radius k.
inline int MrtPerturbationAttempts(int radius)
{
    return 3 * radius;
}
