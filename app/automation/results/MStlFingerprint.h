#pragma once
// An order-independent SHA-1 fingerprint of a mesh's triangles and of the structure of its
// Surface List: the order of triangles in a surface, of surfaces and child features in a
// feature, and the start corner of a triangle do not count; coordinates, orientation,
// which surface and feature a triangle is in and (when asked) the names do.
#include <array>
#include <cstdint>
#include <string>

class MStlBase;
class MStlFeature;
class MStlSurface;
struct MStlTriangle;

class MStlFingerprint {
public:
    using Digest = std::array<uint8_t, 20>;
    // The three corners' x, y, z, the smallest corner first (cyclic order kept).
    using TriangleRecord = std::array<int32_t, 9>;

    bool FingerprintIncludesNames = false;

    Digest HashMesh(MStlBase& mesh) const;
    Digest HashFeature(MStlFeature& feature) const;
    Digest HashSurface(MStlSurface& surface) const;
    static TriangleRecord MakeTriangleRecord(const MStlTriangle& triangle);
};

// 40 upper-case hexadecimal characters.
std::wstring HashToHexText(const MStlFingerprint::Digest& digest);
std::wstring GetMeshHashText(MStlBase& mesh, const MStlFingerprint& settings);
