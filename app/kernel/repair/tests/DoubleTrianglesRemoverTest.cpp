/*
 * Checks the removal of triangles that lie on the same three corners, in the same or the reversed
 * cyclic order. Small hand-made meshes go through RunOn, which builds the operator from an operand
 * and two modes, and what stays is compared by address with the triangles recorded on insertion.
 * The search function behind it is also called directly, first against a plain quadratic model on
 * random input and then on a large mesh with one and four threads. Insertion order matters
 * throughout, because the first triangle of a group is the one that may stay.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlDoubleTriangles.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/tests/WithThreads.h"
#include "kernel/repair/fixes/MStlOperatorDoubleTrianglesRemover.h"

namespace {

// The corners of triangle t as point numbers 0..3 of a unit tetrahedron's corners.
const int32_t kCorner[4][3] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}};

struct Soup {
    MStlBase mesh;
    // Insertion order, so that a test can name a triangle by its position. Entries are not dropped
    // when the operator removes a triangle, so after a run they serve for comparing addresses and
    // must not be followed.
    std::vector<MStlTriangle*> added;
    // forceNew: every corner a point object of its own, coincident with the others.
    MStlTriangle* Add(int a, int b, int c, bool forceNew = false, MStlSurface* surface = nullptr)
    {
        // The three AddPoint calls may be evaluated in any order. That can change the order in
        // which points are made, but not which corner each of them fills.
        MStlTriangle* t = mesh.AddTriangle(mesh.AddPoint(kCorner[a], forceNew), mesh.AddPoint(kCorner[b], forceNew),
                                           mesh.AddPoint(kCorner[c], forceNew), surface);
        added.push_back(t);
        return t;
    }
    // Returns the survivors in the mesh's own walk order. Some tests compare this list directly,
    // so they also require that a removal does not reorder what stays.
    std::vector<MStlTriangle*> Left()
    {
        std::vector<MStlTriangle*> out;
        mesh.ForEachTriangle([&out](MStlTriangle* t) { out.push_back(t); });
        return out;
    }
};

// A null target stands for the mesh itself. The pointer travels untyped, so kind is the operator's
// only hint of what it points to.
bool RunOn(MStlBase& mesh, int same, int opposite, void* target = nullptr, int32_t kind = MStlOperand::KIND_MESH)
{
    MStlOperatorDoubleTrianglesRemover remover;
    remover.SetOperand(MStlOperand(target ? target : &mesh, kind));
    remover.sameOrientationMode = same;
    remover.oppositeOrientationMode = opposite;
    return remover.Run();
}

TEST(DoubleTrianglesRemover, ModesDecideWhichCopiesStay)
{
    // Triangles by corner numbers, in list order; `kept` are the positions that stay.
    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> triangles;
        int same, opposite;
        std::vector<size_t> kept;
    };
    // Rotating the corners keeps the orientation: 1,2,0 is a copy of 0,1,2, while 0,2,1 and 2,1,0
    // are opposites of it. Mode 1 spares the triangle that found the others, mode 2 takes that one
    // too. In the last case the triangles at 1, 2 and 3 share corners 0,1,3 and all go, since the
    // copy at 2 is found with mode 2.
    const Case cases[] = {
        {"three copies, keep the first", {{0, 1, 2}, {1, 2, 0}, {0, 1, 2}}, 1, 0, {0}},
        {"three copies, drop all", {{0, 1, 2}, {1, 2, 0}, {0, 1, 2}}, 2, 0, {}},
        {"opposite pair, drop both", {{0, 1, 2}, {0, 2, 1}}, 0, 2, {}},
        {"opposite pair, keep the first", {{0, 2, 1}, {0, 1, 2}}, 0, 1, {0}},
        {"opposite pair left alone by the copy mode", {{0, 1, 2}, {0, 2, 1}}, 2, 0, {0, 1}},
        {"copies left alone by the opposite mode", {{0, 1, 2}, {2, 0, 1}}, 0, 2, {0, 1}},
        {"other modes count as 0", {{0, 1, 2}, {0, 1, 2}, {0, 2, 1}}, 3, -1, {0, 1, 2}},
        {"a copy and an opposite: the first keeps, both others go", {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}}, 1, 1, {0}},
        {"a later copy of a removed one does not search", {{0, 1, 2}, {0, 2, 1}, {0, 2, 1}}, 1, 1, {0}},
        {"one kind dropping the group drops the first too", {{0, 1, 2}, {0, 1, 2}, {2, 1, 0}}, 1, 2, {}},
        {"other corner sets untouched", {{0, 1, 2}, {0, 1, 3}, {1, 3, 0}, {0, 3, 1}}, 2, 1, {0}},
    };
    for (const Case& c : cases) {
        Soup s;
        for (const auto& t : c.triangles)
            s.Add(t[0], t[1], t[2]);
        // Run reports success even when nothing had to go, as in the cases that keep every
        // position.
        EXPECT_TRUE(RunOn(s.mesh, c.same, c.opposite)) << c.what;
        std::vector<MStlTriangle*> expected;
        for (size_t k : c.kept)
            expected.push_back(s.added[k]);
        EXPECT_EQ(s.Left(), expected) << c.what;
    }
}

TEST(DoubleTrianglesRemover, CoincidentPointObjectsAreMergedOnlyWhenSearching)
{
    for (int mode : {0, 1}) {
        Soup s;
        s.Add(0, 1, 2, true);
        s.Add(0, 1, 2, true);
        // Two triangles with three forced points each make six. Checking this first gives the
        // later count of three its meaning: the coincident points were merged.
        ASSERT_EQ(s.mesh.GetPointContainer().GetCount(), 6u);
        EXPECT_TRUE(RunOn(s.mesh, mode, mode));
        // Modes 0, 0 touch nothing: no merge, no removal.
        EXPECT_EQ(s.mesh.CountTriangles(), mode ? 1u : 2u) << mode;
        EXPECT_EQ(s.mesh.GetPointContainer().GetCount(), mode ? 3u : 6u) << mode;
    }
}

TEST(DoubleTrianglesRemover, FeatureOperandComparesItsOwnTrianglesOnly)
{
    // Four triangles lie on corners 0,1,2, two inside the feature and two outside. A search over
    // the whole mesh with modes 1, 1 would leave one of the four; limited to the feature it takes
    // insideCopy alone.
    Soup s;
    MStlFeature* feature = s.mesh.GetSurfaceList().NewFeature();
    MStlSurface* inside = feature->NewSurface();
    MStlTriangle* outsideFirst = s.Add(0, 1, 2);
    MStlTriangle* insideFirst = s.Add(0, 1, 2, false, inside);
    MStlTriangle* insideCopy = s.Add(1, 2, 0, false, inside);
    MStlTriangle* outsideOpposite = s.Add(0, 2, 1);
    MStlTriangle* insideAlone = s.Add(0, 1, 3, false, inside);
    (void)insideCopy;
    EXPECT_TRUE(RunOn(s.mesh, 1, 1, feature, MStlOperand::KIND_FEATURE));
    // The copy outside the feature is neither found nor removed; inside, the first stays.
    std::vector<MStlTriangle*> left = s.Left();
    // Sorting by address makes the check independent of the order in which the mesh walks
    // triangles with and without a surface.
    std::sort(left.begin(), left.end());
    std::vector<MStlTriangle*> expected = {outsideFirst, insideFirst, outsideOpposite, insideAlone};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

TEST(DoubleTrianglesRemover, OtherOperandKindsFailUntouched)
{
    Soup s;
    s.Add(0, 1, 2);
    s.Add(0, 1, 2);
    for (int32_t kind : {MStlOperand::KIND_NONE, MStlOperand::KIND_TRIANGLE_LIST, MStlOperand::KIND_SURFACE,
                         MStlOperand::KIND_MARKED_TRIANGLES}) {
        // The mesh pointer is passed under kinds it does not match, so Run has to refuse by kind
        // before it uses the pointer. Modes 2, 2 would remove both triangles if the search ran.
        EXPECT_FALSE(RunOn(s.mesh, 2, 2, &s.mesh, kind)) << kind;
        EXPECT_EQ(s.mesh.CountTriangles(), 2u);
    }
}

// Whether s has t's corners in t's cyclic order, or in the reversed one.
bool OnTheSameCorners(const std::array<int, 3>& t, const std::array<int, 3>& s, bool reversed)
{
    // j is the place of t's first corner in s; the other two are then read forwards or backwards
    // from it. For t = 0,1,2 and s = 0,2,1 reversed, j = 0 gives s[2] = 1 and s[1] = 2, a match.
    // The corners of a triangle must be distinct, or one pair could match both ways.
    for (int j = 0; j < 3; ++j)
        if (s[j] == t[0] && s[(j + (reversed ? 2 : 1)) % 3] == t[1] && s[(j + (reversed ? 1 : 2)) % 3] == t[2])
            return true;
    return false;
}

// The search as first written: from each triangle not yet doomed, walk every other triangle
// for the same corners in the same and in reversed cyclic order.
std::vector<bool> ReferenceRemoval(const std::vector<std::array<int, 3>>& tris, int same, int opposite)
{
    std::vector<bool> removal(tris.size(), false);
    for (size_t i = 0; i < tris.size(); ++i) {
        if (removal[i])
            continue;
        bool foundSame = false, foundOpposite = false;
        // Doomed triangles still count as partners. With modes 0, 2 and the triangles 012, 021,
        // 012, the first dooms the second and itself, and the third still finds the second and
        // goes too.
        for (size_t k = 0; k < tris.size(); ++k) {
            if (k == i)
                continue;
            if ((same == 1 || same == 2) && OnTheSameCorners(tris[i], tris[k], false))
                removal[k] = foundSame = true;
            if ((opposite == 1 || opposite == 2) && OnTheSameCorners(tris[i], tris[k], true))
                removal[k] = foundOpposite = true;
        }
        if ((foundSame && same == 2) || (foundOpposite && opposite == 2))
            removal[i] = true;
    }
    return removal;
}

// The opposite pairs as first written: the first triangle of each orientation on a corner
// set, where the set has both, listed in the order of the later one.
std::vector<std::pair<size_t, size_t>> ReferenceOppositePairs(const std::vector<std::array<int, 3>>& tris)
{
    // True when no earlier triangle has the same corners in the same cyclic order. It limits each
    // corner set to one pair: 012, 021, 120, 021 gives just (0, 1).
    auto firstOfItsTurn = [&](size_t i) {
        for (size_t j = 0; j < i; ++j)
            if (OnTheSameCorners(tris[i], tris[j], false))
                return false;
        return true;
    };
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t later = 0; later < tris.size(); ++later)
        for (size_t earlier = 0; earlier < later; ++earlier)
            if (OnTheSameCorners(tris[later], tris[earlier], true) && firstOfItsTurn(earlier) && firstOfItsTurn(later))
                pairs.emplace_back(earlier, later);
    return pairs;
}

TEST(DoubleTrianglesRemover, HashedSearchAgreesWithTheDirectWalk)
{
    // The fixed seed makes each run draw the same meshes. Four corners allow only four corner
    // sets, so up to twelve triangles collide often.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        Soup s;
        std::vector<std::array<int, 3>> tris;
        const int count = 1 + int(random() % 12);
        for (int i = 0; i < count; ++i) {
            std::array<int, 3> t;
            do {
                for (int& c : t)
                    c = int(random() % 4);
            } while (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]);
            tris.push_back(t);
            s.Add(t[0], t[1], t[2]);
        }
        // Mode 3 is drawn on purpose, as it has to behave like 0.
        const int same = int(random() % 4), opposite = int(random() % 4);
        const std::vector<bool> expected = ReferenceRemoval(tris, same, opposite);
        std::vector<OppositePair> pairs;
        const std::vector<MStlTriangle*> doomed = FindDoubleTriangles(s.added, same, opposite, &pairs);
        std::vector<MStlTriangle*> want;
        for (size_t i = 0; i < tris.size(); ++i)
            if (expected[i])
                want.push_back(s.added[i]);
        // Compared as lists: the doomed triangles must come in input order, not in the order of
        // some hash table.
        ASSERT_EQ(doomed, want) << "round " << round << " modes " << same << " " << opposite;
        // Both modes 0 search nothing, so they give no pairs either.
        std::vector<OppositePair> wantPairs;
        if (NormaliseDoubleTriangleMode(same) != 0 || NormaliseDoubleTriangleMode(opposite) != 0)
            for (const auto& [earlier, later] : ReferenceOppositePairs(tris))
                wantPairs.emplace_back(s.added[earlier], s.added[later]);
        ASSERT_EQ(pairs, wantPairs) << "round " << round << " modes " << same << " " << opposite;
    }
}

// Large meshes are searched in parts by hash: copies must still be found across the whole
// container, the first of each group staying, whatever part they fall in.
TEST(DoubleTrianglesRemover, LargeMeshFindsEveryLaterCopy)
{
    MStlBase mesh;
    std::vector<MStlTriangle*> order;
    auto add = [&](int32_t i, bool reversed) {
        // The x coordinate i separates the groups, so triangles share corners only when they were
        // added with the same i.
        const int32_t a[3] = {i, 0, 0}, b[3] = {i, 1, 0}, c[3] = {i, 0, 1};
        MStlTriangle* t = reversed ? mesh.AddTriangle(a, c, b) : mesh.AddTriangle(a, b, c);
        order.push_back(t);
        return t;
    };
    const int32_t originals = 150000;
    for (int32_t i = 0; i < originals; ++i)
        add(i, false);
    std::vector<MStlTriangle*> copies, sameCopies;
    std::vector<OppositePair> turned;
    for (int32_t i = 0; i < originals; ++i) {
        // Copies are recorded in the order they are added. Where i is divisible by 77, the
        // original gets a plain copy and then a reversed one, and both must be found.
        if (i % 7 == 0) {
            copies.push_back(add(i, false));
            sameCopies.push_back(copies.back());
        }
        if (i % 11 == 0) {
            copies.push_back(add(i, true));
            turned.emplace_back(order[size_t(i)], copies.back());
        }
    }
    // The parts are grouped on all cores: the same answer on any number of them.
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        WithThreads(threads, [&] {
            std::vector<OppositePair> pairs;
            // The opposite pairs are reported although the opposite mode is 0, since one active
            // mode is enough to start the search. Repeating the search on the same list also
            // relies on it removing nothing from the mesh.
            EXPECT_EQ(FindDoubleTriangles(order, 1, 0, &pairs), sameCopies);
            EXPECT_EQ(pairs, turned);
            EXPECT_EQ(FindDoubleTriangles(order, 1, 1), copies);
            const std::vector<MStlTriangle*> reversedOnly = FindDoubleTriangles(order, 0, 1);
            // Rounded up, because i = 0 counts as a multiple of 11: (150000 + 10) / 11 = 13637.
            EXPECT_EQ(reversedOnly.size(), size_t((originals + 10) / 11));
        });
    }
}

} // namespace
