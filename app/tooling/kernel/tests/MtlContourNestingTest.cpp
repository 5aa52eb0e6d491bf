/*
 * Builds small lists of square contours, has NestContours reorder them, and compares the resulting
 * sequence of one-letter names with the expected one. AddSquare stores the letter in each
 * contour's value and Order reads the letters back from head to tail, so a whole nesting result is
 * checked as one string such as "AhB". The sorted intersection list is tested on its own, without
 * any geometry.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "tooling/kernel/MtlContourNesting.h"

namespace {

// A square from (x0, y0) to (x1, y1): clockwise for an outer contour, else the other way.
void AddSquare(MtlSinglePartingBorder& b, char name, double x0, double y0, double x1, double y1, bool outer)
{
    MtlSingleBorderContour* c = b.AddContour();
    c->value = name;
    c->outer = outer ? 1 : 0;
    const double xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y1, y0};
    for (int k = 0; k < 4; ++k) {
        // A hole walks the same corners backwards: k = 0 gives i = 3, so it starts at (x1, y0) and
        // ends at (x0, y0).
        const int i = outer ? k : 3 - k;
        c->AddPoint({}, xs[i], ys[i]);
    }
}

std::string Order(const MtlSinglePartingBorder& b)
{
    std::string s;
    for (const MtlSingleBorderContour* c = b.head; c; c = c->next)
        s += char(c->value);
    return s;
}

struct Square {
    char name;
    double x0, y0, x1, y1;
    bool outer;
};

TEST(ContourNesting, HolesFollowTheirEnclosingContour)
{
    // Contours are added in the order listed. A hole inside another hole comes after it ("Ahi"),
    // while two separate holes of one contour come out with the later one first ("Aih").
    const struct {
        const char* what;
        std::vector<Square> contours;
        const char* expected;
    } cases[] = {
        {"outer only", {{'A', 0, 0, 10, 10, true}, {'B', 20, 0, 30, 10, true}, {'C', 0, 20, 5, 25, true}}, "ABC"},
        {"one hole", {{'h', 2, 2, 8, 8, false}, {'A', 0, 0, 10, 10, true}}, "Ah"},
        {"hole in A after B", {{'A', 0, 0, 10, 10, true}, {'B', 20, 0, 30, 10, true}, {'h', 2, 2, 8, 8, false}}, "AhB"},
        {"hole in B", {{'A', 0, 0, 10, 10, true}, {'B', 20, 0, 30, 10, true}, {'h', 22, 2, 28, 8, false}}, "ABh"},
        {"hole in hole", {{'A', 0, 0, 30, 30, true}, {'h', 5, 5, 25, 25, false}, {'i', 10, 10, 20, 20, false}}, "Ahi"},
        {"outside hole stays last", {{'h', 50, 50, 60, 60, false}, {'A', 0, 0, 10, 10, true}}, "Ah"},
        {"later holes in front",
         {{'A', 0, 0, 30, 10, true}, {'h', 2, 2, 8, 8, false}, {'i', 12, 2, 18, 8, false}},
         "Aih"},
    };
    for (const auto& tc : cases) {
        MtlSinglePartingBorder b;
        for (const Square& s : tc.contours)
            AddSquare(b, s.name, s.x0, s.y0, s.x1, s.y1, s.outer);
        NestContours(b);
        EXPECT_EQ(Order(b), tc.expected) << tc.what;
        EXPECT_EQ(b.contourCount, tc.contours.size()) << tc.what;
        for (const MtlSingleBorderContour* c = b.head; c; c = c->next)
            EXPECT_EQ(c->mark, 1) << tc.what;
        // Reordering can change which contour is last: "one hole" adds A last but must end in h.
        // The assert guards the dereference below.
        ASSERT_TRUE(b.tail);
        EXPECT_FALSE(b.tail->next) << tc.what;
    }
}

TEST(ContourNesting, IntersectionListSortsTiesInFront)
{
    MIntersectionValueList l;
    MtlSingleBorderContour a, b, c, d;
    l.Insert(2.0, &a);
    l.Insert(1.0, &b);
    l.Insert(2.0, &c);
    l.Insert(1.5, &d);
    std::vector<const MtlSingleBorderContour*> got;
    for (auto* n = l.head; n; n = n->next)
        got.push_back(n->value.contour);
    // Ascending by value; c ties with a at 2.0 and, inserted later, stands before it.
    EXPECT_EQ(got, (std::vector<const MtlSingleBorderContour*>{&b, &d, &c, &a}));
    l.Restart();
    EXPECT_EQ(l.count, 0);
    l.Insert(3.0, &a);
    EXPECT_EQ(l.count, 1);
}

} // namespace
