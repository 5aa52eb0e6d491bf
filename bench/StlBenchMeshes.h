#pragma once
// Large meshes for the mesh benchmarks: a tessellated torus (closed), optionally with
// every 50th triangle left out (holed), as a soup of nine coordinates per triangle.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"

namespace benchmeshes {

// A torus: radii and the centre in the xy plane, internal units.
struct TorusShape {
    double R = 5000000, r = 2000000; // 500 mm and 200 mm
    double cx = 0, cy = 0;
};

// Point (i, j) of a u x v grid on the torus.
inline void TorusPoint(int i, int j, int u, int v, int32_t out[3], const TorusShape& s = {})
{
    const double a = 2 * M_PI * (i % u) / u, b = 2 * M_PI * (j % v) / v;
    out[0] = int32_t(std::lround(s.cx + (s.R + s.r * std::cos(b)) * std::cos(a)));
    out[1] = int32_t(std::lround(s.cy + (s.R + s.r * std::cos(b)) * std::sin(a)));
    out[2] = int32_t(std::lround(s.r * std::sin(b)));
}

// The two triangles of every grid quad of a u x v torus appended to the soup, quad by quad;
// with `holed` every 50th triangle (counted from 0 over the whole soup) is left out.
inline void AppendTorus(std::vector<int32_t>& soup, int u, int v, const TorusShape& s = {}, bool holed = false)
{
    int64_t n = 0;
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            int32_t p[4][3];
            TorusPoint(i, j, u, v, p[0], s);
            TorusPoint(i + 1, j, u, v, p[1], s);
            TorusPoint(i + 1, j + 1, u, v, p[2], s);
            TorusPoint(i, j + 1, u, v, p[3], s);
            for (int t = 0; t < 2; ++t, ++n) {
                if (holed && n % 50 == 7)
                    continue;
                static const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
                const int* k = corners[t];
                for (int c = 0; c < 3; ++c)
                    soup.insert(soup.end(), p[k[c]], p[k[c]] + 3);
            }
        }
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

// A 500-row torus of about `triangles` triangles.
inline std::vector<int32_t> TorusSoup(int64_t triangles, bool holed, const TorusShape& shape = {})
{
    const int v = 500;
    const int u = int(triangles / (2 * v));
    std::vector<int32_t> soup;
    soup.reserve(size_t(u) * v * 18);
    AppendTorus(soup, u, v, shape, holed);
    return soup;
}

// The soup (internal units, 10000 to the millimetre) as a binary STL in millimetres; the
// number of triangles written, or -1 when the file cannot be written.
inline int64_t WriteBinaryStlMm(const std::string& path, const std::vector<int32_t>& soup)
{
    const uint32_t count = uint32_t(soup.size() / 9);
    std::string bytes(84 + size_t(count) * 50, '\0');
    std::memcpy(&bytes[80], &count, 4); // little-endian machines only, as the benches run
    char* r = &bytes[84];
    for (size_t t = 0; t < soup.size(); t += 9, r += 50)
        for (int k = 0; k < 9; ++k) {
            const float mm = float(soup[t + size_t(k)] / 10000.0);
            std::memcpy(r + 12 + 4 * k, &mm, 4);
        }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return -1;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written ? int64_t(count) : -1;
}

// A soup written once per requested size as a binary STL in a temporary file, which goes
// with the object.
struct TempStlFile {
    int64_t made = -1; // the size last asked for
    int64_t triangles = 0;
    std::string path;
    std::wstring wpath;

    void Write(const char* stem, const std::vector<int32_t>& soup)
    {
        Remove();
        path = TempPath(stem);
        wpath.assign(path.begin(), path.end());
        triangles = WriteBinaryStlMm(path, soup);
    }
    void Remove()
    {
        if (!path.empty())
            std::remove(path.c_str());
        path.clear();
        wpath.clear();
    }
    ~TempStlFile() { Remove(); }
};

// The file read into standard storage, as a user opens it; empty when it cannot be opened.
inline std::unique_ptr<MStlBase> ReadStlFile(const std::wstring& path)
{
    auto mesh = std::make_unique<MStlBase>();
    MFile file;
    if (file.OPEN_READ(MFileName(path.c_str())))
        mesh->ReadStl(file, 0, 0);
    return mesh;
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

// A closed cylinder around the Z axis from 0 to bands * band: `segments` sides, one ring of
// quads per band, fans on both caps.
inline std::vector<int32_t> CylinderSoup(int segments, int bands, int32_t band, double radius)
{
    std::vector<int32_t> soup;
    soup.reserve(size_t(segments) * (2 * bands + 2) * 9);
    auto at = [&](int i, int j, int32_t* out) {
        const double a = 2 * M_PI * (i % segments) / segments;
        out[0] = int32_t(std::lround(radius * std::cos(a)));
        out[1] = int32_t(std::lround(radius * std::sin(a)));
        out[2] = j * band;
    };
    auto add = [&](const int32_t* a, const int32_t* b, const int32_t* c) {
        soup.insert(soup.end(), a, a + 3);
        soup.insert(soup.end(), b, b + 3);
        soup.insert(soup.end(), c, c + 3);
    };
    const int32_t bottom[3] = {0, 0, 0}, top[3] = {0, 0, bands * band};
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < bands; ++j) {
            int32_t p[4][3];
            at(i, j, p[0]);
            at(i + 1, j, p[1]);
            at(i + 1, j + 1, p[2]);
            at(i, j + 1, p[3]);
            add(p[0], p[1], p[2]);
            add(p[0], p[2], p[3]);
        }
        int32_t a[3], b[3];
        at(i, 0, a);
        at(i + 1, 0, b);
        add(bottom, b, a);
        at(i, bands, a);
        at(i + 1, bands, b);
        add(top, a, b);
    }
    return soup;
}

// A closed sphere around c of radius r (internal units) appended to the soup: `slices`
// around z, `stacks` from pole to pole, facing out unless `inward`.
inline void AppendSphere(std::vector<int32_t>& soup, const double c[3], double r, int slices, int stacks,
                         bool inward = false)
{
    auto at = [&](int i, int j, int32_t* out) {
        const double u = 2 * M_PI * (i % slices) / slices, v = M_PI * j / stacks;
        out[0] = int32_t(std::lround(c[0] + r * std::sin(v) * std::cos(u)));
        out[1] = int32_t(std::lround(c[1] + r * std::sin(v) * std::sin(u)));
        out[2] = int32_t(std::lround(c[2] + r * std::cos(v)));
    };
    auto add = [&](const int32_t* a, const int32_t* b, const int32_t* d) {
        if (inward)
            std::swap(b, d);
        soup.insert(soup.end(), a, a + 3);
        soup.insert(soup.end(), b, b + 3);
        soup.insert(soup.end(), d, d + 3);
    };
    for (int i = 0; i < slices; ++i)
        for (int j = 0; j < stacks; ++j) {
            int32_t a[3], b[3], d[3], e[3];
            at(i, j, a);
            at(i, j + 1, b);
            at(i + 1, j + 1, d);
            at(i + 1, j, e);
            if (j != 0)
                add(a, b, e);
            if (j != stacks - 1)
                add(b, d, e);
        }
}

// The timed loop of an operation that edits a mesh: each iteration runs `f` on a fresh copy
// of the source; making and dropping the copy are not timed.
// A closed axis-aligned box from lo to hi, facing out, appended to a soup.
inline void AppendBox(std::vector<int32_t>& soup, const int32_t lo[3], const int32_t hi[3])
{
    const int32_t v[8][3] = {{lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]}, {lo[0], hi[1], lo[2]},
                             {lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]}, {hi[0], hi[1], hi[2]}, {lo[0], hi[1], hi[2]}};
    static const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                 {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        for (int k : t)
            soup.insert(soup.end(), v[k], v[k] + 3);
}

// Directed edges without their reverse, and directed edges used more than once: a closed,
// conforming mesh has neither.
inline std::pair<int64_t, int64_t> OpenAndOverused(MStlBase& m)
{
    std::unordered_map<uint64_t, int> directed;
    directed.reserve(size_t(m.CountTriangles()) * 3);
    auto key = [](const MStlPoint* a, const MStlPoint* b) { return (uint64_t(a->index) << 32) | b->index; };
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            ++directed[key(t->points[k], t->points[(k + 1) % 3])];
    });
    int64_t open = 0, overused = 0;
    for (const auto& [k, n] : directed) {
        overused += n > 1;
        open += !directed.count((k << 32) | (k >> 32));
    }
    return {open, overused};
}

template <class State, class F>
void TimeOnCopies(State& state, const MStlBase& source, F&& f)
{
    for (auto _ : state) {
        state.PauseTiming();
        MStlBase mesh;
        mesh.CopyFrom(source);
        state.ResumeTiming();
        f(mesh);
        state.PauseTiming();
        mesh.Clear(true);
        state.ResumeTiming();
    }
}

// The view of the picking and marking benchmarks: tilted by 30 and 20 degrees, `scale`
// pixels per unit about (400, 400), depth towards the viewer.
inline MMTransformMatrix TiltedView(double scale)
{
    MMTransformMatrix r;
    r.RotateXYZ(30, 20, 0);
    double m[16] = {0};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            m[row * 4 + c] = scale * r.At(row, c);
    m[3] = 400;
    m[7] = 400;
    m[15] = 1;
    MMTransformMatrix view;
    view.SetMatrix(m);
    return view;
}

} // namespace benchmeshes
