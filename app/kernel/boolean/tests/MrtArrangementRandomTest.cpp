// Random operands cut against each other: every cut end lies exactly on both triangles, and
// the pieces of every cut triangle tile it exactly without crossing a cut.
#include "ArrangementTestSupport.h"

using namespace exact_test;

namespace {

enum class Kind { Crossing, Coplanar, Touching, NearDegenerate, Large };

class RandomArrangement : public ArrangementTest, public ::testing::WithParamInterface<Kind> {
protected:
    int32_t Any(int32_t r) { return int32_t(int64_t(rng() % (2 * uint64_t(r) + 1)) - r); }
    Point3 AnyPoint(int32_t r) { return {Any(r), Any(r), Any(r)}; }

    // A triangle of the kind asked for, or null when it came out degenerate.
    MStlTriangle* Make(int operand)
    {
        Point3 a, b, c;
        switch (GetParam()) {
        case Kind::Crossing:
            a = AnyPoint(30), b = AnyPoint(30), c = AnyPoint(30);
            break;
        case Kind::Coplanar:
            // Most triangles on z = 0 or on x = 2y, some across.
            a = AnyPoint(12), b = AnyPoint(12), c = AnyPoint(12);
            if (rng() % 4 != 0) {
                const bool flat = rng() % 2 == 0;
                for (Point3* p : {&a, &b, &c}) {
                    if (flat)
                        (*p)[2] = 0;
                    else
                        (*p)[0] = 2 * (*p)[1];
                }
            }
            break;
        case Kind::Touching:
            a = AnyPoint(3), b = AnyPoint(3), c = AnyPoint(3);
            break;
        case Kind::NearDegenerate: {
            // Slivers through the middle: the third vertex one unit off the line.
            a = AnyPoint(40);
            for (int i = 0; i < 3; ++i) {
                b[i] = -a[i] + Any(3);
                c[i] = (a[i] + b[i]) / 2 + Any(1);
            }
            break;
        }
        case Kind::Large: {
            // Around the middle of the coordinate range, reaching its ends.
            const int32_t r = (1 << 29) - 1;
            a = AnyPoint(r);
            for (int i = 0; i < 3; ++i) {
                b[i] = -a[i] + Any(1 << 20);
                c[i] = Any(r);
            }
            break;
        }
        }
        MStlTriangle* t = Add(operand, a, b, c);
        if (t && MrtCollinear(t->points[0], t->points[1], t->points[2]))
            return nullptr;
        return t;
    }

    std::mt19937_64 rng{0x51};
};

} // namespace

TEST_P(RandomArrangement, PiecesTileEveryCutTriangle)
{
    int runs = 0, pieces = 0;
    // Huge coordinates make the exact reference slow: fewer rounds there.
    const int rounds = GetParam() == Kind::Large ? 3 : 8;
    for (int round = 0; round < rounds; ++round) {
        Build(2, 2);
        std::vector<MStlTriangle*> ops[2];
        for (int operand = 0; operand < 2; ++operand) {
            for (int k = 0; k < 7; ++k) {
                if (MStlTriangle* t = Make(operand))
                    ops[operand].push_back(t);
            }
        }
        for (MStlTriangle* a : ops[0]) {
            for (MStlTriangle* b : ops[1])
                Intersect(a, b);
        }
        for (auto& [t, g] : graphs) {
            if (g->GetConstraints().IsEmpty())
                continue;
            for (const mrt_constraint* c : g->GetConstraints()) {
                for (const mrt_constraint_point* cp : {c->first, c->second}) {
                    const HPoint p = Homogeneous(*cp->point);
                    ASSERT_TRUE(OnTriangle(*t, p)) << "round " << round;
                    if (c->generator && !c->IsCopy()) {
                        ASSERT_TRUE(OnTriangle(*c->generator, p)) << "round " << round;
                    }
                }
            }
        }
        for (auto& [t, g] : graphs) {
            if (g->GetConstraints().IsEmpty())
                continue;
            const auto cuts = Segments(*g);
            Run(*g);
            const auto made = PiecesOf(t);
            pieces += int(made.size());
            ++runs;
            const std::string fault = CheckTiling(*g, made, cuts);
            ASSERT_EQ(fault, "") << "round " << round << ", " << cuts.size() << " cuts, " << made.size() << " pieces";
        }
    }
    EXPECT_GT(runs, 3 * rounds);
    EXPECT_GT(pieces, runs);
}

namespace {

std::string KindName(const ::testing::TestParamInfo<Kind>& info)
{
    static const char* const names[] = {"Crossing", "Coplanar", "Touching", "NearDegenerate", "Large"};
    return names[int(info.param)];
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, RandomArrangement,
                         ::testing::Values(Kind::Crossing, Kind::Coplanar, Kind::Touching, Kind::NearDegenerate,
                                           Kind::Large),
                         KindName);
