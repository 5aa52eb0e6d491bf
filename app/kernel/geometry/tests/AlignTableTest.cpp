/*
 * Checks the alignment constraint table, the fit test applied to its entries, and the value types
 * that carry an alignment. The expected table is kept as text, parsed into a map keyed by (moving,
 * fixed, operation), and compared with ConstraintClasses over the full 8 x 8 x 6 index range, so
 * combinations without a row are tested as well. Each entry is a pair of small integers, a
 * position class and an orientation class, which CheckConstraintFit weighs against the freedoms
 * left in an MAlignState. The later tests fix how operations get their names and how entities and
 * instructions are built and copied.
 */
#include "kernel/geometry/alignment/MAlignEntity.h"
#include "kernel/geometry/alignment/MAlignSolver.h"

#include "common/strings/LoadResourceText.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace
{
using P = MMPoint3d<double>;

// The whole table as the alignment dialogs read it, one row per (moving, fixed) pair and
// one column per operation: "-" never fits, "00" always fits, P/L/O on plane, on line, on
// point, pe/pa perpendicular/parallel, "+" joining a position and an orientation.
const char* const kExpectedTable = R"(
point point      O  - - O - -
point line       L  - - L - -
point circle     O  - - O - -
point plane      P  - - P - -
point cylinder   L  - - L - -
point sphere     O  - - O - -
line point       L  - - L - -
line line        pe pe pa L+pa pa L+pa
line circle      00 pa pe L - -
line plane       pe pa pe P+pe - -
line cylinder    pe pe pa L+pa pa L+pa
line sphere      L  - - L - -
circle point     O  - - O - -
circle line      00 pa pe L - -
circle circle    pe pe pa O+pa pa O+pa
circle plane     pe pe pa P+pa pa P+pa
circle cylinder  00 pe pa L+pa pa L+pa
circle sphere    O  - - O - -
plane point      P  - - P - -
plane line       pe pa pe P+pe - -
plane circle     pe pe pa P+pa pa P+pa
plane plane      pe pe pa P+pa pa P+pa
plane cylinder   pe pa pe P+pe - -
plane sphere     P  - - P - -
cylinder point   L  - - L - -
cylinder line    pe pe pa L+pa pa L+pa
cylinder circle  pe pe pa L+pa pa L+pa
cylinder plane   pe pa pe P+pe - -
cylinder cylinder pe pe pa L+pa pa L+pa
cylinder sphere  L  - - L - -
sphere point     O  - - O - -
sphere line      L  - - L - -
sphere circle    O  - - O - -
sphere plane     P  - - P - -
sphere cylinder  L  - - L - -
sphere sphere    O  - - O - -
point none       P  - - - - -
sphere none      P  - - - - -
line none        00 - - - - -
circle none      00 - - - - -
plane none       00 - - - - -
cylinder none    00 - - - - -
)";

// Turns one table cell into (position class, orientation class), where 0 asks for nothing and {4,
// 4} never fits. "L+pa" is split at the plus into {2, 2}, "P" becomes {1, 0} and "pe" becomes {0,
// 1}. An unknown token makes at() throw, so a typo in the table stops the test instead of passing
// as another entry.
std::pair<int, int> ParseEntry(const std::string& s)
{
    if (s == "-")
        return {4, 4};
    if (s == "00")
        return {0, 0};
    // The position numbers equal the translations each constraint uses up: one on a plane, two on
    // a line, three on a point. That lets them be compared directly with translationFreedom.
    const std::map<std::string, int> positions = {{"P", 1}, {"L", 2}, {"O", 3}};
    const std::map<std::string, int> orientations = {{"pe", 1}, {"pa", 2}};
    const auto plus = s.find('+');
    if (plus != std::string::npos)
        return {positions.at(s.substr(0, plus)), orientations.at(s.substr(plus + 1))};
    if (positions.count(s))
        return {positions.at(s), 0};
    return {0, orientations.at(s)};
}

using Expected = std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::pair<int, int>>;

Expected ParseTable()
{
    // These numbers must agree with the kind values of the entity classes. 5 has no name here, so
    // no key with it enters the map.
    const std::map<std::string, uint32_t> kinds = {{"none", 0},  {"point", 1},    {"line", 2},  {"circle", 3},
                                                   {"plane", 4}, {"cylinder", 6}, {"sphere", 7}};
    Expected out;
    std::istringstream in(kExpectedTable);
    std::string line;
    while (std::getline(in, line)) {
        // The raw string starts with a line break, so the first line read is empty. Without this
        // skip, kinds.at("") would throw.
        if (line.empty())
            continue;
        std::istringstream row(line);
        std::string moving, fixed;
        row >> moving >> fixed;
        for (uint32_t op = 0; op < 6; ++op) {
            std::string entry;
            // Cells are split on whitespace, so the padding in the table is free. A row with too
            // few cells leaves entry empty, and ParseEntry then throws.
            row >> entry;
            out[{kinds.at(moving), kinds.at(fixed), op}] = ParseEntry(entry);
        }
    }
    return out;
}

MAlignState StateWith(uint16_t translation, uint16_t rotation)
{
    MAlignState s;
    s.translationFreedom = translation;
    s.rotationFreedom = rotation;
    return s;
}
} // namespace

TEST(AlignTable, EveryEntry)
{
    const Expected expected = ParseTable();
    // 36 pairs plus 6 rows against "none" make 42 rows. This has to stop the test: a forgotten or
    // duplicated row would shrink the map, and the loop below would take the gap for an entry that
    // never fits.
    ASSERT_EQ(expected.size(), 42u * 6u);
    for (uint32_t m = 0; m < 8; ++m)
        for (uint32_t f = 0; f < 8; ++f)
            for (uint32_t op = 0; op < 6; ++op) {
                const auto it = expected.find({m, f, op});
                // Kind 5 and the moving kind 0 are never filled in.
                const std::pair<int, int> want = it == expected.end() ? std::pair<int, int>{4, 4} : it->second;
                const MAlignClasses got = ConstraintClasses(m, f, op);
                EXPECT_EQ(got.position, want.first) << m << "/" << f << " op " << op;
                EXPECT_EQ(got.orientation, want.second) << m << "/" << f << " op " << op;
            }
}

// Each index is tried just past its end on its own, because a check of a combined flat index alone
// would let {1, 8, 0} slip into the entries of another moving kind. The 0xFFFFFFFF values would
// turn into -1 if converted to a signed 32-bit index.
TEST(AlignTable, OutOfRangeNeverFits)
{
    const struct {
        uint32_t moving, fixed, op;
    } cases[] = {{8, 1, 0}, {1, 8, 0}, {1, 1, 6}, {0xFFFFFFFFu, 1, 3}, {2, 2, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        const MAlignClasses got = ConstraintClasses(c.moving, c.fixed, c.op);
        EXPECT_EQ(got.position, 4);
        EXPECT_EQ(got.orientation, 4);
        EXPECT_EQ(CheckConstraintFit(got, MAlignState()), 0);
    }
}

TEST(AlignTable, SameEntriesFromManyThreads)
{
    // The table is a constant: solvers built in parallel all read the same entries.
    std::vector<std::thread> threads;
    // Sized before the threads start, so the elements don't move. Each thread writes its own
    // element, which needs no lock, and captures t by value because the loop goes on changing it.
    std::vector<int> sums(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &sums] {
            MAlignSolver solver;
            for (uint32_t m = 0; m < 8; ++m)
                for (uint32_t f = 0; f < 8; ++f)
                    for (uint32_t op = 0; op < 6; ++op) {
                        const MAlignClasses c = ConstraintClasses(m, f, op);
                        // Weighting the position by 7, more than the largest class, keeps swapped
                        // halves apart: {1, 2} adds 9 and {2, 1} adds 15.
                        sums[t] += c.position * 7 + c.orientation;
                    }
        });
    // Joining makes the sums visible to this thread before they are compared. Destroying a thread
    // that is still joinable would end the program.
    for (auto& th : threads)
        th.join();
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ(sums[t], sums[0]);
}

// The result is 2 when both halves fit, 1 when they don't but a requested half still has some
// freedom left, and 0 otherwise. A half with class 0 doesn't count towards the 1: {3, 0} with no
// translation left gives 0 even though three rotations are free.
TEST(AlignTable, CheckConstraintFit)
{
    const struct {
        MAlignClasses classes;
        uint16_t translation, rotation;
        int want;
    } cases[] = {
        {{4, 4}, 3, 3, 0},  // the empty entry never fits
        {{1, 4}, 3, 3, 0},  // neither may exceed 3
        {{0, 0}, 0, 0, 2},  // nothing asked: always fits
        {{3, 2}, 3, 3, 2},  // free part
        {{3, 2}, 3, 2, 2},  // exactly enough
        {{3, 2}, 2, 2, 1},  // translation short, but some left
        {{3, 2}, 0, 1, 1},  // only rotation left for the orientation half
        {{3, 0}, 0, 3, 0},  // position only, none left
        {{0, 2}, 3, 0, 0},  // orientation only, none left
        {{0, 1}, 0, 1, 2},  // orientation only, enough
        {{1, 1}, 0, 0, 0},  // fully constrained part
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckConstraintFit(c.classes, StateWith(c.translation, c.rotation)), c.want)
            << c.classes.position << "," << c.classes.orientation << " with " << c.translation << ","
            << c.rotation;
}

TEST(AlignOperation, NamesFromTheResourceTexts)
{
    EXPECT_EQ(MAlignOperation(2).name, L""); // no provider installed
    ResourceTextTable texts;
    // Id 506 gets a text too, so the empty name expected for kind 6 below must come from a range
    // check and not from a missing text.
    for (uint32_t id = 500; id <= 506; ++id)
        texts.Set(id, L"text " + std::to_wstring(id));
    // Declared after texts, so it is destroyed first and doesn't outlive the table it points to.
    ScopedResourceTextProvider provider(&texts);
    for (uint32_t kind = 0; kind < 6; ++kind) {
        const MAlignOperation op(kind);
        EXPECT_EQ(op.kind, kind);
        EXPECT_EQ(op.name, L"text " + std::to_wstring(500 + kind));
    }
    for (uint32_t kind : {6u, 100u, 0xFFFFFFFFu}) {
        const MAlignOperation op(kind);
        EXPECT_EQ(op.kind, kind);
        EXPECT_EQ(op.name, L"");
    }
}

TEST(AlignEntity, KindsDirectionsAndConstructors)
{
    const MAlignLine through = MAlignLine::Through(P(1, 1, 1), P(1, 1, 5));
    EXPECT_EQ(through.point, P(1, 1, 1));
    EXPECT_EQ(through.direction, P(0, 0, 1));
    // The line constructor normalises: (3, 0, 4) has length 5. The plane on the next line keeps
    // the length it was given.
    EXPECT_EQ(MAlignLine(P(0, 0, 0), P(3, 0, 4)).direction, P(0.6, 0, 0.8));
    EXPECT_EQ(MAlignPlane(P(0, 0, 0), P(0, 0, 2)).direction, P(0, 0, 2)); // as passed

    const MAlignPoint point(P(1, 2, 3));
    const MAlignCircle circle(P(0, 0, 0), P(0, 0, 1));
    const MAlignPlane plane(P(0, 0, 0), P(0, 1, 0));
    const MAlignCylinder cylinder(P(0, 0, 0), P(1, 0, 0));
    const MAlignSphere sphere(P(4, 5, 6));
    const struct {
        const MAlignEntityBase* entity;
        uint32_t kind;
        bool hasDirection;
    } cases[] = {{&point, 1, false},    {&through, 2, true},    {&circle, 3, true},
                 {&plane, 4, true},     {&cylinder, 6, true},   {&sphere, 7, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.entity->kind, c.kind);
        EXPECT_EQ(c.entity->HasDirection(), c.hasDirection) << c.kind;
        EXPECT_TRUE(c.entity->name.empty());
        // Cloned through the base pointer, so the copy must keep the kind and its answer to
        // HasDirection without the caller knowing the concrete class.
        const auto clone = c.entity->Clone();
        EXPECT_EQ(clone->kind, c.kind);
        EXPECT_EQ(clone->HasDirection(), c.hasDirection);
        EXPECT_EQ(clone->point, c.entity->point);
    }
    // Without a direction the solver sees zero, whatever the field holds.
    MAlignPoint odd(P(0, 0, 0));
    odd.direction = P(1, 0, 0);
    EXPECT_EQ(odd.SolverDirection(), P(0, 0, 0));

    MAlignPoint target(P(9, 9, 9));
    target.name = L"kept";
    // CopyGeometry takes over the kind and direction but not the name. The target is still an
    // MAlignPoint object with kind 3, so kind is data that can differ from the C++ type.
    target.CopyGeometry(circle);
    EXPECT_EQ(target.name, L"kept");
    EXPECT_EQ(target.kind, 3u);
    EXPECT_EQ(target.direction, P(0, 0, 1));
}

// A new instruction has no entities and an identity motion. Copying must clone both entities,
// since they are held by unique_ptr, and carry over the operation, result and motion; the values
// set on the original differ from the defaults so that a member left out of the copy shows up.
TEST(AlignInstruction, NewAndCopied)
{
    const MAlignInstruction fresh;
    EXPECT_EQ(fresh.operation.kind, 0u);
    EXPECT_EQ(fresh.moving, nullptr);
    EXPECT_EQ(fresh.fixed, nullptr);
    EXPECT_TRUE(fresh.motion.valid);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fresh.motion.translation[i], 0.0f);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(fresh.motion.linear[i][j], i == j ? 1.0f : 0.0f);
            EXPECT_EQ(fresh.motion.inverseLinear[i][j], i == j ? 1.0f : 0.0f);
        }
    }

    auto moving = std::make_unique<MAlignPlane>(P(1, 2, 3), P(0, 0, 1));
    moving->name = L"face";
    MAlignInstruction original(std::move(moving), std::make_unique<MAlignCylinder>(P(0, 0, 0), P(0, 1, 0)), 3);
    original.result = 1;
    original.motion.translation[2] = 7.0f;

    MAlignInstruction copy(original);
    ASSERT_NE(copy.moving, nullptr);
    ASSERT_NE(copy.fixed, nullptr);
    EXPECT_NE(copy.moving.get(), original.moving.get());
    EXPECT_NE(copy.fixed.get(), original.fixed.get());
    EXPECT_EQ(copy.moving->name, L"face");
    EXPECT_EQ(copy.moving->kind, 4u);
    EXPECT_EQ(copy.fixed->kind, 6u);
    EXPECT_TRUE(copy.fixed->HasDirection());
    EXPECT_EQ(copy.operation.kind, 3u);
    EXPECT_EQ(copy.result, 1);
    EXPECT_EQ(copy.motion.translation[2], 7.0f);

    MAlignInstruction assigned;
    assigned = original;
    EXPECT_NE(assigned.moving.get(), original.moving.get());
    EXPECT_EQ(assigned.moving->point, P(1, 2, 3));
    // Changing the copy leaves the original alone.
    assigned.moving->point = P(0, 0, 0);
    EXPECT_EQ(original.moving->point, P(1, 2, 3));
}
