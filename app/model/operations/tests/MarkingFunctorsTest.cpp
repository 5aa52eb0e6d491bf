// The marking commands' functors on a strip of squares: shrink and expand go by shared
// corners, toggling leaves hidden triangles alone.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"

using CorvanCore::Part;

namespace {

// Five unit squares in a row, triangles 2i (lower right) and 2i + 1 (upper left) for square i.
class MarkingFunctors : public ::testing::Test {
protected:
    MarkingFunctors()
    {
        auto* mesh = new MStlBase();
        for (int32_t i = 0; i < 5; ++i) {
            // Square 2 runs from x = 20 to 30: triangle 4 is (20 0), (30 0), (30 10) and triangle
            // 5 is (20 0), (30 10), (20 10). Neighbouring squares repeat the same coordinates,
            // which is how they come to share corners.
            const int32_t a[3] = {10 * i, 0, 0}, b[3] = {10 * i + 10, 0, 0}, c[3] = {10 * i + 10, 10, 0},
                          d[3] = {10 * i, 10, 0};
            mesh->AddTriangle(a, b, c);
            mesh->AddTriangle(a, c, d);
        }
        part = std::make_unique<Part>(mesh);
        // The position in this list is the triangle number used by the tests, so it relies on the
        // mesh visiting triangles in the order they were added.
        mesh->ForEachTriangle([&](MStlTriangle* t) { triangles.push_back(t); });
    }
    void Mark(const std::set<int>& which)
    {
        // Earlier marks are cleared first, so the set given is the complete marking afterwards.
        part->GetMarking()->UnmarkAll();
        for (int i : which)
            part->GetMarking()->Mark(triangles[size_t(i)]);
    }
    std::set<int> Marked() const
    {
        std::set<int> out;
        for (size_t i = 0; i < triangles.size(); ++i)
            if (part->GetMarking()->IsMarked(triangles[i]))
                out.insert(int(i));
        return out;
    }
    // Takes an rvalue so that a temporary functor can be passed; the functor itself needs a named
    // vector because it takes the parts by non-const reference.
    void Apply(Marking::IFunctorBase&& functor)
    {
        std::vector<Part*> parts{part.get()};
        functor.Apply(parts);
    }

    std::unique_ptr<Part> part;
    std::vector<MStlTriangle*> triangles;
};

std::set<int> AllBut(std::set<int> gaps)
{
    std::set<int> out;
    // The strip has ten triangles, 0 to 9.
    for (int i = 0; i < 10; ++i)
        if (!gaps.count(i))
            out.insert(i);
    return out;
}

TEST_F(MarkingFunctors, ShrinkAndExpandBySharedCorners)
{
    struct Case {
        const char* name;
        std::set<int> before;
        int step; // 0 shrink, 1 expand, 2 shrink then expand, 3 expand then shrink
        std::set<int> after;
    };
    // Shrinking drops a marked triangle that shares a corner with an unmarked one; the open border
    // does not count. From {0, 1, 2, 3, 9} it leaves {0, 1}, since 2 and 3 touch square 2, and
    // expanding brings back 2 and 3 but not 9. With only 4 missing, expanding first fills the
    // strip and the shrink then finds no unmarked neighbour.
    const Case cases[] = {
        {"shrink one triangle", {4}, 0, {}},
        // Triangle 4 has the corners (20 0), (30 0), (30 10): triangles 2 and 6 touch it at
        // one corner only, 5 and 7 along an edge.
        {"expand one triangle", {4}, 1, {2, 4, 5, 6, 7}},
        {"shrink eats the rim", {2, 3, 4, 5, 6, 7}, 0, {4, 5}},
        {"shrink keeps a full marking", AllBut({}), 0, AllBut({})},
        {"shrink-expand drops an isolated mark", {0, 1, 2, 3, 9}, 2, {0, 1, 2, 3}},
        {"expand-shrink fills a gap", AllBut({4}), 3, AllBut({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark(c.before);
        switch (c.step) {
        case 0: Apply(Marking::ShrinkMarking()); break;
        case 1: Apply(Marking::ExpandMarking()); break;
        case 2: Apply(Marking::ShrinkExpandMarking()); break;
        default: Apply(Marking::ExpandShrinkMarking()); break;
        }
        EXPECT_EQ(Marked(), c.after);
    }
}

TEST_F(MarkingFunctors, ExpandLeavesHiddenTrianglesUnmarked)
{
    Mark({4, 6});
    // Clears only the visibility bit. The complement is computed as an int, hence the cast back to
    // a byte.
    triangles[6]->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    triangles[5]->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    Apply(Marking::ExpandMarking());
    // Triangle 4 touches 2, 5, 6 and 7, of which 5 is hidden and stays unmarked. Growth from 6
    // would have added 8 and 9. Triangle 6 no longer counts as marked although it was before.
    EXPECT_EQ(Marked(), (std::set<int>{2, 4, 7})) << "no growth from or onto hidden triangles";
}

TEST_F(MarkingFunctors, ToggleTwiceRestoresAndSkipsHiddenTriangles)
{
    Mark({1, 2});
    triangles[0]->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    Apply(Marking::ToggleMarking());
    // Triangle 0 is missing because it is hidden, 1 and 2 because they were marked. The second
    // toggle must not pick up 0 either.
    EXPECT_EQ(Marked(), AllBut({0, 1, 2}));
    Apply(Marking::ToggleMarking());
    EXPECT_EQ(Marked(), (std::set<int>{1, 2}));
}

} // namespace
