/*
 * Pins down the mesh fingerprint in three ways: fixed digests for nearly empty meshes, variations
 * of one mesh that must or must not change the text, and a recomputation of the digest by hand.
 * The variations work on a plain description, which a test copies and alters before Build turns it
 * into a mesh. Triangle records are also checked on their own, since the digest depends on each
 * triangle having one agreed starting corner.
 */
#include "automation/results/MStlFingerprint.h"

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "stdbase/HvnCryptography.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Corners = std::array<int32_t, 9>;

// A mesh described by its triangles: which surface each is in (surfaces 0 and 1 in the
// Surface List, surface 2 in a sub-feature) and its corners in stored order.
struct MeshDescription {
    std::wstring meshName = L"part";
    std::wstring surfaceNames[3] = {L"top", L"", L"inner"};
    std::wstring featureName = L"group";
    // Each entry is a surface index and x, y, z of three corners. The tests rely on the positions:
    // 0 and 1 share surface 0, and 3 and 4 share surface 2, so swapping either pair changes the
    // stored order within one surface. Entry 2 is the only triangle of surface 1, so moving it
    // leaves that surface empty.
    std::vector<std::pair<int, Corners>> triangles = {
        {0, {0, 0, 0, 10, 0, 0, 0, 10, 0}},
        {0, {10, 0, 0, 10, 10, 0, 0, 10, 0}},
        {1, {0, 0, 5, -3, 7, 5, 4, 4, 9}},
        {2, {1, 1, 1, 2, 1, 1, 1, 2, 1}},
        {2, {-5, 0, 0, 0, -5, 0, 0, 0, -5}},
    };
};

std::unique_ptr<MStlBase> Build(const MeshDescription& d, bool surfacesReversed = false)
{
    auto mesh = std::make_unique<MStlBase>();
    mesh->SetName(d.meshName.c_str());
    MStlSurface* surfaces[3] = {};
    // Only the creation order changes. surfaces[0] and surfaces[1] keep their meaning, so each
    // still gets its own name and triangles, and just their places in the Surface List are
    // exchanged.
    if (surfacesReversed) {
        surfaces[1] = mesh->GetSurfaceList().NewSurface();
        surfaces[0] = mesh->GetSurfaceList().NewSurface();
    } else {
        surfaces[0] = mesh->GetSurfaceList().NewSurface();
        surfaces[1] = mesh->GetSurfaceList().NewSurface();
    }
    MStlFeature* sub = mesh->GetSurfaceList().NewFeature();
    if (!d.featureName.empty())
        sub->SetName(d.featureName.c_str());
    surfaces[2] = sub->NewSurface();
    // An empty name is not set, so the surface keeps the one it was created with.
    for (int i = 0; i < 3; ++i)
        if (!d.surfaceNames[i].empty())
            surfaces[i]->SetName(d.surfaceNames[i].c_str());
    for (const auto& [surface, c] : d.triangles)
        mesh->AddTriangle(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], surfaces[surface]);
    return mesh;
}

std::wstring Text(const MeshDescription& d, bool names, bool surfacesReversed = false)
{
    MStlFingerprint settings;
    settings.FingerprintIncludesNames = names;
    // The built mesh is a temporary that lives until the end of this statement; the text is
    // returned by value and outlasts it.
    return GetMeshHashText(*Build(d, surfacesReversed), settings);
}

// Rotates the triangle to begin at the given corner, 0 to 2. The cyclic order, and with it the
// orientation, is kept: for corner 1, A B C becomes B C A.
Corners StartAt(const Corners& c, int corner)
{
    Corners r{};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            r[size_t(k * 3 + j)] = c[size_t(((corner + k) % 3) * 3 + j)];
    return r;
}

} // namespace

TEST(MStlFingerprint, KnownDigests)
{
    // withoutNames is left at its defaults, so its digests also pin that names are excluded unless
    // asked for.
    MStlFingerprint withNames, withoutNames;
    withNames.FingerprintIncludesNames = true;
    MStlBase mesh;
    // An unnamed mesh whose Surface List is empty.
    ASSERT_EQ(mesh.GetSurfaceList().Surfaces().Count(), 0u);
    EXPECT_EQ(GetMeshHashText(mesh, withNames), L"197C8B8770E50E149267D43E331D274DB5CE6A97");
    EXPECT_EQ(GetMeshHashText(mesh, withoutNames), L"BE1BDEC0AA74B4DCB079943E70528096CCA985F8");
    // A surface without triangles or a name: the bytes of "Surface", or the empty message.
    MStlSurface* empty = mesh.GetSurfaceList().NewSurface();
    EXPECT_EQ(HashToHexText(withNames.HashSurface(*empty)), L"B854FB00C4B4A27C3F1B8572007239AB388C7ABA");
    EXPECT_EQ(HashToHexText(withoutNames.HashSurface(*empty)), L"DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

TEST(MStlFingerprint, OrdersThatDoNotCount)
{
    const MeshDescription base;
    for (const bool names : {false, true}) {
        const std::wstring want = Text(base, names);
        // A SHA-1 digest has 20 bytes, written as two upper-case hex digits each.
        EXPECT_EQ(want.size(), 40u);
        EXPECT_EQ(want.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);

        MeshDescription reordered = base;
        std::swap(reordered.triangles[0], reordered.triangles[1]);
        std::swap(reordered.triangles[3], reordered.triangles[4]);
        EXPECT_EQ(Text(reordered, names), want) << "triangle order";

        MeshDescription started = base;
        // i % 3 gives the starts 0, 1, 2, 0, 1, so entries 0 and 3 stay as they are and the others
        // turn by one or two corners.
        for (size_t i = 0; i < started.triangles.size(); ++i)
            started.triangles[i].second = StartAt(started.triangles[i].second, int(i % 3));
        EXPECT_EQ(Text(started, names), want) << "start corners";

        EXPECT_EQ(Text(base, names, true), want) << "surface order";
    }
}

TEST(MStlFingerprint, ChangesThatCount)
{
    const MeshDescription base;
    // Exchanges the second and third corners of entry 2, values 3 to 5 with 6 to 8. This reverses
    // the orientation, which no choice of starting corner can undo.
    const auto flip = [](MeshDescription& d) {
        for (size_t k = 0; k < 3; ++k)
            std::swap(d.triangles[2].second[3 + k], d.triangles[2].second[6 + k]);
    };
    // Changes of shape or grouping must show in both modes, changes of name only in the mode that
    // includes names. Naming surface 1 "Surface" must show in neither.
    const struct {
        const char* what;
        void (*change)(MeshDescription&);
        bool withNames, withoutNames; // whether the fingerprint changes
    } cases[] = {
        {"a flipped triangle", flip, true, true},
        {"a moved corner", [](MeshDescription& d) { d.triangles[0].second[0] = 1; }, true, true},
        {"to another surface", [](MeshDescription& d) { d.triangles[1].first = 1; }, true, true},
        {"into the sub-feature", [](MeshDescription& d) { d.triangles[2].first = 2; }, true, true},
        {"the mesh renamed", [](MeshDescription& d) { d.meshName = L"other"; }, true, false},
        {"a surface renamed", [](MeshDescription& d) { d.surfaceNames[0] = L"bottom"; }, true, false},
        {"the feature renamed", [](MeshDescription& d) { d.featureName = L"set"; }, true, false},
        {"a surface named as its default", [](MeshDescription& d) { d.surfaceNames[1] = L"Surface"; }, false, false},
        {"the feature named as its default", [](MeshDescription& d) { d.featureName = L""; }, true, false},
    };
    for (const auto& c : cases) {
        MeshDescription changed = base;
        c.change(changed);
        EXPECT_EQ(Text(changed, true) != Text(base, true), c.withNames) << c.what;
        EXPECT_EQ(Text(changed, false) != Text(base, false), c.withoutNames) << c.what;
    }
}

TEST(MStlFingerprint, TriangleRecordStartsAtTheSmallestCorner)
{
    // Corners compare by x, then y, then z, as signed numbers, and the record is a rotation, not a
    // sort: (5,0,0) (-1,9,9) (0,5,0) starts at its second corner and goes on with the third and
    // first. On a tie the earlier corner wins, so (9,0,0) (1,1,1) (1,1,1) starts at its second.
    // The last case holds the smallest int32_t, where comparing by subtraction would overflow.
    const struct {
        const char* what;
        Corners stored, record;
    } cases[] = {
        {"already first", {0, 0, 0, 5, 0, 0, 0, 5, 0}, {0, 0, 0, 5, 0, 0, 0, 5, 0}},
        {"second smallest", {5, 0, 0, -1, 9, 9, 0, 5, 0}, {-1, 9, 9, 0, 5, 0, 5, 0, 0}},
        {"by y on equal x", {3, 2, 0, 3, 1, 0, 4, 0, 0}, {3, 1, 0, 4, 0, 0, 3, 2, 0}},
        {"by z on equal x and y", {1, 1, 3, 1, 1, 2, 9, 9, 9}, {1, 1, 2, 9, 9, 9, 1, 1, 3}},
        {"all equal keep their order", {7, 7, 7, 7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"two equal smallest: the first", {9, 0, 0, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 9, 0, 0}},
        {"negative below positive", {2, 0, 0, 0, 0, 0, -2147483647 - 1, 5, 5},
         {-2147483647 - 1, 5, 5, 2, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Corners of their own, so that a triangle of three equal corners can be built.
        MStlPoint points[3];
        MStlTriangle t;
        for (int i = 0; i < 3; ++i) {
            points[i].x = c.stored[size_t(i * 3)];
            points[i].y = c.stored[size_t(i * 3 + 1)];
            points[i].z = c.stored[size_t(i * 3 + 2)];
            // The triangle only points at its corners, so the array must stay alive until the
            // record is made.
            t.points[i] = &points[i];
        }
        const MStlFingerprint::TriangleRecord r = MStlFingerprint::MakeTriangleRecord(t);
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ(r[i], c.record[i]) << c.what << " at " << i;
    }
}

// A surface big enough to be fingerprinted on several threads gives the digest of its
// definition: the records sorted, as little-endian bytes, in one SHA-1 message.
TEST(MStlFingerprint, LargeSurfaceGivesTheDigestOfItsDefinition)
{
    constexpr int kTriangles = 50000;
    std::vector<Corners> corners(kTriangles);
    // A fixed seed makes each run build the same triangles, so a failure can be repeated.
    uint32_t seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, 0 to 16777215; subtracting 8388608 centres them on zero, from
        // -8388608 to 8388607.
        return int32_t(seed >> 8) - (1 << 23);
    };
    // The remainder keeps the sign of its left operand, so coordinates run from -999 to 999 and
    // negative values take part in the sorting and the byte conversion.
    for (Corners& c : corners)
        for (int32_t& v : c)
            v = next() % 1000; // small values, so that equal corners and records occur
    MStlBase mesh, reversed;
    MStlSurface* surface = mesh.GetSurfaceList().NewSurface();
    MStlSurface* other = reversed.GetSurfaceList().NewSurface();
    for (size_t i = 0; i < corners.size(); ++i) {
        const Corners& c = corners[i];
        mesh.AddTriangle(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], surface);
        // The second mesh gets the same triangles last to first, with their starting corners
        // turned, so it matches only if both orders are evened out.
        const Corners r = StartAt(corners[corners.size() - 1 - i], int(i % 3));
        reversed.AddTriangle(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], other);
    }

    std::vector<MStlFingerprint::TriangleRecord> records;
    for (const MStlTriangle* t = surface->GetTriangles().GetHead(); t; t = t->Next())
        records.push_back(MStlFingerprint::MakeTriangleRecord(*t));
    // Sorting comes before the conversion to bytes and compares signed numbers. Sorted as bytes,
    // -1 (FF FF FF FF) would come after 1.
    std::sort(records.begin(), records.end());
    std::vector<uint8_t> bytes;
    // Writes the low byte first whatever the machine's own byte order: 258 becomes 02 01 00 00.
    // Nine values of four bytes make 36 bytes a record, 1800000 in all.
    for (const auto& r : records)
        for (int32_t v : r)
            for (int b = 0; b < 4; ++b)
                bytes.push_back(uint8_t(uint32_t(v) >> (8 * b)));
    HvnCryptography::SHA1Calculator sha;
    sha.Reset();
    sha.Update(bytes.data(), static_cast<unsigned int>(bytes.size()));
    sha.Final();
    MStlFingerprint::Digest want{};
    sha.GetHash(want.data());

    // The default settings leave the surface's name out, so the message consists of the records
    // alone.
    const MStlFingerprint settings;
    EXPECT_EQ(settings.HashSurface(*surface), want);
    EXPECT_EQ(settings.HashSurface(*other), want);
}
