#pragma once
// Large meshes for the mesh benchmarks: a tessellated torus (closed), optionally with
// every 50th triangle left out (holed), as a soup of nine coordinates per triangle.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"

namespace benchmeshes {

// Point (i, j) of a u x v grid on a torus of radii 500 mm and 200 mm (internal units).
inline void TorusPoint(int i, int j, int u, int v, int32_t out[3])
{
    const double a = 2 * M_PI * (i % u) / u, b = 2 * M_PI * (j % v) / v;
    const double R = 5000000, r = 2000000;
    out[0] = int32_t(std::lround((R + r * std::cos(b)) * std::cos(a)));
    out[1] = int32_t(std::lround((R + r * std::cos(b)) * std::sin(a)));
    out[2] = int32_t(std::lround(r * std::sin(b)));
}

// A new empty file in the temporary folder ($TMPDIR or /tmp); its path.
inline std::string TempPath(const char* stem)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + stem + "XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    const int fd = mkstemp(buf.data());
    if (fd >= 0)
        close(fd);
    return buf.data();
}

inline std::vector<int32_t> TorusSoup(int64_t triangles, bool holed)
{
    const int v = 500;
    const int u = int(triangles / (2 * v));
    std::vector<int32_t> soup;
    soup.reserve(size_t(u) * v * 18);
    auto at = [&](int i, int j, int32_t out[3]) { TorusPoint(i, j, u, v, out); };
    int64_t n = 0;
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            int32_t p[4][3];
            at(i, j, p[0]);
            at(i + 1, j, p[1]);
            at(i + 1, j + 1, p[2]);
            at(i, j + 1, p[3]);
            for (int t = 0; t < 2; ++t, ++n) {
                if (holed && n % 50 == 7)
                    continue;
                static const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
                const int* k = corners[t];
                for (int c = 0; c < 3; ++c)
                    soup.insert(soup.end(), p[k[c]], p[k[c]] + 3);
            }
        }
    return soup;
}

// Welded mesh from a soup (append without index, then sort and merge).
inline void Build(MStlBase& mesh, const std::vector<int32_t>& soup)
{
    mesh.PreallocateTriangles(uint32_t(soup.size() / 9));
    mesh.GetPointContainer().SetIndexMode(0, false);
    for (size_t i = 0; i < soup.size(); i += 9)
        mesh.AddTriangle(mesh.AddPoint(&soup[i]), mesh.AddPoint(&soup[i + 3]), mesh.AddPoint(&soup[i + 6]));
    mesh.GetPointContainer().SetIndexMode(1, true);
}

} // namespace benchmeshes
