// The boolean operator's run: result codes, cancellation, operand merge; the intersection
// marker against an exact brute-force triangle test.
#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_int.hpp>
#include <cmath>
#include <functional>
#include <random>
#include <map>
#include <set>
#include <thread>

#include "ChunkRefusal.h"
#include "ExactTestSupport.h"
#include "SolidTestSupport.h"
#include "common/progress/ProgressDelegate.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/boolean/numbers/MrtRationalStl.h"

namespace {

using BigInt = boost::multiprecision::cpp_int;
using BigRat = boost::multiprecision::cpp_rational;

// The nine integers are three corners in a row: c[0] to c[2], c[3] to c[5], c[6] to c[8]. Their
// order sets the winding, so a neighbour given the shared edge backwards runs the usual way round.
// `c` is a by-value copy, so the pointers handed over last only for this call.
MStlTriangle* Tri(MStlBase& m, std::array<int32_t, 9> c)
{
    return m.AddTriangle(&c[0], &c[3], &c[6]);
}

using exact_test::Tetrahedron;

// A torus around `centre` whose axis is z (or x when `tilted`), vertices rounded to integers.
void Torus(MStlBase& m, const double centre[3], double big, double small, int n, int k, bool tilted)
{
    // u runs round the ring and v round the tube. The callers below also ask for i = n and j = k,
    // where the sine is only nearly zero; rounding to integers lands those vertices on the ones of
    // i = 0 and j = 0, so the seams close without a gap.
    auto at = [&](int i, int j) {
        const double u = 2 * M_PI * i / n, v = 2 * M_PI * j / k;
        std::array<double, 3> p = {(big + small * std::cos(v)) * std::cos(u),
                                   (big + small * std::cos(v)) * std::sin(u), small * std::sin(v)};
        // (x, y, z) becomes (z, y, -x), a quarter turn about y and not a mirror image, so the
        // winding of the triangles stays outward. The right side is built in full before it is
        // assigned, so it still reads the old values of p.
        if (tilted)
            p = {p[2], p[1], -p[0]};
        std::array<int32_t, 3> r;
        for (int a = 0; a < 3; ++a)
            r[a] = int32_t(std::lround(p[a] + centre[a]));
        return r;
    };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < k; ++j) {
            // The four corners run along u, then v, which makes the normals point out of the tube.
            // Both triangles use the diagonal a-c, in opposite directions, so the surface is
            // closed. The torus has 2 * n * k triangles, for example 1536 for 48 by 16.
            const auto a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            m.AddTriangle(a.data(), b.data(), c.data());
            m.AddTriangle(a.data(), c.data(), d.data());
        }
    }
}

// Cancels once a stage with the given text has begun (any stage for an empty text).
class CancellingDelegate : public IProgressDelegate {
public:
    explicit CancellingDelegate(std::string text) : m_text(std::move(text)) {}
    void OnProgressStarted(const ProgressInfo& info) override
    {
        // The text must match the whole progress id, so a name with trailing dots and one without
        // are different stages here. Once set, the flag stays set for the life of the delegate.
        if (m_text.empty() || info.GetProgressId() == m_text)
            m_cancel = true;
    }
    bool IsProgressCanceled() const override { return m_cancel; }
    void Cancel() { m_cancel = true; }

private:
    std::string m_text;
    bool m_cancel = false;
};

// Records what the run had built when the intersection step began.
class ProbingOperator : public MrtOperatorBoolean {
public:
    // The hooks are optional: an empty one is skipped. Each gets the running operator, so a test
    // can look at state that is gone once Execute has cleaned up.
    std::function<void(ProbingOperator&)> atIntersections;
    std::function<void(ProbingOperator&)> beforeRun;
    std::function<void(ProbingOperator&)> onWrite;
    std::function<void(ProbingOperator&)> onAssemble;
    bool cleanedUp = false;

protected:
    // The hook runs before the base assembles anything, so it sees the pieces as the earlier steps
    // left them.
    bool AssembleResult() override
    {
        if (onAssemble)
            onAssemble(*this);
        return MrtOperatorBoolean::AssembleResult();
    }
    void BeforeRun() override
    {
        if (beforeRun)
            beforeRun(*this);
    }
    bool ComputeIntersections() override
    {
        if (atIntersections)
            atIntersections(*this);
        return MrtOperatorBoolean::ComputeIntersections();
    }
    // The base step is not called, so this operator never writes into its targets through here.
    // Tests can add an operand as a target and learn only whether the writing step was reached.
    void WriteResult() override
    {
        if (onWrite)
            onWrite(*this);
    }
    bool Cleanup() override
    {
        // Set ahead of the base call, so it records that cleanup was entered whatever the base
        // returns.
        cleanedUp = true;
        return MrtOperatorBoolean::Cleanup();
    }
};

TEST(MrtOperatorBoolean, ResultCodes)
{
    {
        ProbingOperator op;
        EXPECT_EQ(op.Execute(), MrtOperatorBoolean::kNoOperands);
        EXPECT_TRUE(op.cleanedUp);
    }
    struct Case {
        int32_t coordinate;
        int expected;
    };
    // The largest accepted coordinate is 2^29 - 1 = 536870911 in either direction; one more, 2^29,
    // is refused with code 4.
    const Case cases[] = {{536870911, 0}, {-536870911, 0}, {536870912, 4}, {-536870912, 4}};
    for (const Case& c : cases) {
        MStlBase m;
        Tri(m, {0, 0, 0, 10, 0, 0, 0, 10, c.coordinate});
        // Coincident points that a run would merge: an early refusal leaves them.
        m.AddPoint(5, 5, 5, true);
        m.AddPoint(5, 5, 5, true);
        const int32_t before = m.CountPoints();
        MrtOperandSet set;
        set.AddMesh(&m, true, false);
        MrtOperatorBoolean op;
        op.SetOperandSet(&set);
        // No case expects -1, so a match below proves that Execute filled in the result on refusal
        // as well as on success.
        int result = -1;
        EXPECT_EQ(op.Execute(&result), c.expected) << c.coordinate;
        EXPECT_EQ(result, c.expected);
        // The accepted run ends with the three corners of the triangle: the extra points at (5, 5,
        // 5) are used by no triangle and go. The refused run must leave the count as it was.
        if (c.expected == 4)
            EXPECT_EQ(m.CountPoints(), before);
        else
            EXPECT_EQ(m.CountPoints(), 3);
    }
}

TEST(MrtOperatorBoolean, MoreThan255OperandsRefused)
{
    std::vector<std::unique_ptr<MStlBase>> meshes;
    MrtOperandSet set;
    for (int i = 0; i < 256; ++i) {
        meshes.push_back(std::make_unique<MStlBase>());
        Tri(*meshes.back(), {i, 0, 0, i + 1, 0, 0, i, 1, 0});
        meshes.back()->AddPoint(i, 5, 5, true);
        // All 256 operands carry the same label 1, so it is the number of operands that goes over
        // the limit and not the range of labels.
        set.AddMesh(meshes.back().get(), true, false, 1);
    }
    MrtOperatorBoolean op;
    op.SetOperandSet(&set);
    EXPECT_EQ(op.Execute(), MrtOperatorBoolean::kNoOperands);
    // Nothing changed: the unused point is still there.
    EXPECT_EQ(meshes[0]->CountPoints(), 4);
}

TEST(MrtOperatorBoolean, AllocationFailureGivesFiveAfterCleanup)
{
    // The budget below works only where the test's own allocation functions are in force;
    // elsewhere nothing would be refused and the run would simply succeed.
    if (!exact_test::kRefusesChunks)
        GTEST_SKIP() << "this run time keeps its own allocation functions";
    MStlBase m;
    Tetrahedron(m, 0, 0, 0, 100);
    MrtOperandSet set;
    set.AddMesh(&m, true, false);
    ProbingOperator op;
    op.SetOperandSet(&set);
    // Created last, so the mesh, the set and the operator already have their memory and the
    // refusals fall on the run itself. Being destroyed first, it is also lifted before the others
    // are torn down.
    exact_test::ChunkBudget none(0);
    EXPECT_EQ(op.Execute(), MrtOperatorBoolean::kOutOfMemory);
    EXPECT_TRUE(op.cleanedUp);
    // After the failure the operator must hold neither an exact mesh nor operands, although the
    // caller's set still has its entry.
    EXPECT_EQ(op.GetExactMesh(), nullptr);
    EXPECT_EQ(op.GetOperandCount(), 0u);
}

TEST(MrtOperatorBoolean, ARunGivesItsPoolBackWhenItEnds)
{
    // The exact mesh is let go of whole once the targets are written: the operator keeps no
    // chunk of its pool until it is destroyed.
    for (int threads : {1, 8}) {
        MStlBase a, b;
        // The second ring stands upright at x = 3000 and passes z = 0 at (3000, 6000) and (3000,
        // -6000). That is about 6708 from the origin, within 1700 of the first ring's radius of
        // 6000, so the tubes really cut each other at two places.
        const double at[3] = {0, 0, 0}, other[3] = {3000, 0, 0};
        Torus(a, at, 6000, 1700, 48, 16, false);
        Torus(b, other, 6000, 1700, 48, 16, true);
        const int code = solid_test::Combine(a, b, solid_test::kUnion, threads, [threads](MrtOperatorBoolean& op) {
            EXPECT_EQ(op.GetMemoryManager()->GetChunkCount(), 0u) << threads;
            EXPECT_EQ(op.GetMemoryManager()->GetBlockCount(), 0u) << threads;
        });
        ASSERT_EQ(code, MrtOperatorBoolean::kDone) << threads;
        // Both tori start with 1536 triangles, so a larger count in `a` shows that the result was
        // written there and the empty pool is not just the sign of a run that did nothing.
        EXPECT_GT(a.CountTriangles(), b.CountTriangles()) << threads;
    }
}

TEST(MrtOperatorBoolean, Cancellation)
{
    struct Case {
        const char* stage;   // the stage whose start cancels; null: a stage begun before the run
        int expected;
    };
    // Code 2 is a cancel noticed before the intersection step, code 10 one noticed after that step
    // was entered. The two stage names differ only in the dots and must both end in 10.
    const Case cases[] = {{nullptr, 2}, {"Performing boolean operation", 10}, {"Performing boolean operation...", 10}};
    for (const Case& c : cases) {
        MStlBase a, b;
        Tetrahedron(a, 0, 0, 0, 100);
        Tetrahedron(b, 20, 20, 20, 100);
        MrtOperandSet set;
        set.AddMesh(&a, true, false);
        set.AddMesh(&b, true, false);
        ProbingOperator op;
        op.SetOperandSet(&set);
        // With no stage given, the delegate waits for "early", the stage that the beforeRun hook
        // starts itself. The cancel is then already pending when the run proper begins.
        auto delegate = boost::shared_ptr<CancellingDelegate>(new CancellingDelegate(c.stage ? c.stage : "early"));
        op.SetProgressDelegate(delegate);
        bool reached = false;
        op.atIntersections = [&](ProbingOperator&) { reached = true; };
        if (!c.stage)
            op.beforeRun = [](ProbingOperator& o) { o.BeginProgressStage(1, "early"); };
        EXPECT_EQ(op.Execute(), c.expected) << (c.stage ? c.stage : "before");
        // This ties each code to its place in the run: with the early cancel the intersection hook
        // must not have been called, with the other two it must.
        EXPECT_EQ(reached, c.stage != nullptr);
        EXPECT_TRUE(op.cleanedUp);
    }
    // Progress disabled: no stage, nothing can cancel.
    MStlBase a;
    Tetrahedron(a, 0, 0, 0, 100);
    MrtOperandSet set;
    set.AddMesh(&a, true, false);
    MrtOperatorBoolean op;
    op.SetOperandSet(&set);
    op.SetProgressEnabled(false);
    // An empty text cancels at the first stage of any name, so a result of 0 shows that no stage
    // reached the delegate.
    op.SetProgressDelegate(boost::shared_ptr<CancellingDelegate>(new CancellingDelegate("")));
    EXPECT_EQ(op.Execute(), 0);
}

TEST(MrtOperatorBoolean, LateCancelAfterWritingStillSucceeds)
{
    MStlBase a;
    Tetrahedron(a, 0, 0, 0, 100);
    MrtOperandSet set;
    set.AddMesh(&a, true, false);
    for (const bool target : {true, false}) {
        // No stage in this test is called "never", so the flag can only come from the explicit
        // Cancel in the writing hook.
        auto delegate = boost::shared_ptr<CancellingDelegate>(new CancellingDelegate("never"));
        ProbingOperator op;
        op.SetOperandSet(&set);
        op.SetProgressDelegate(delegate);
        if (target)
            op.AddTarget(&a);
        op.beforeRun = [&](ProbingOperator&) {};
        // The cancel arrives inside the writing step, when turning back would leave a target half
        // done; the run must still report 0.
        op.onWrite = [&](ProbingOperator& o) {
            o.BeginProgressStage(1, "writing");
            delegate->Cancel();
        };
        // Without targets nothing is written: a cancel would be seen, but none comes.
        EXPECT_EQ(op.Execute(), 0) << target;
    }
}

TEST(MrtOperatorBoolean, SharedPointsBecomeOneIntegerPoint)
{
    MStlBase a, b;
    Tri(a, {0, 0, 0, 10, 0, 0, 0, 10, 0});
    Tri(b, {0, 0, 0, -10, 0, 0, 0, -10, 0});
    MrtOperandSet set;
    // b first: operand order is the order of addition.
    set.AddMesh(&b, true, false);
    set.AddMesh(&a, true, false);
    ProbingOperator op;
    op.SetOperandSet(&set);
    bool checked = false;
    // The checks have to run inside the hook, while the masks and the exact mesh exist. An ASSERT
    // here leaves only the lambda, so `checked` is set at the very end to show that the hook ran
    // to completion.
    op.atIntersections = [&](ProbingOperator& o) {
        MStlPoint* pa = a.FindPoint(0, 0, 0);
        MStlPoint* pb = b.FindPoint(0, 0, 0);
        ASSERT_TRUE(pa && pb);
        // Masks are indexed by operand: b was added first and is 0, a is 1. Both mesh points must
        // lead to the same integer point, which lists its mesh points in that order too.
        MrtRationalStlIntegerPoint* ia = o.GetPointMask(1)->GetInfo(*pa);
        MrtRationalStlIntegerPoint* ib = o.GetPointMask(0)->GetInfo(*pb);
        ASSERT_NE(ia, nullptr);
        EXPECT_EQ(ia, ib);
        ASSERT_EQ(ia->GetMeshPointCount(), 2u);
        EXPECT_EQ(ia->GetMeshPoint(0), pb);
        EXPECT_EQ(ia->GetMeshPoint(1), pa);
        EXPECT_EQ(ia->GetOwner(0), pb);
        EXPECT_EQ(ia->GetOwner(1), pa);
        EXPECT_EQ(MrtOperatorBoolean::GetCurrent(), &o);
        // Per thread: another thread has none.
        MrtOperatorBoolean* elsewhere = &o;
        // `elsewhere` starts as the running operator, so null can only come from the other
        // thread's own answer. The join makes the value safe to read afterwards.
        std::thread([&] { elsewhere = MrtOperatorBoolean::GetCurrent(); }).join();
        EXPECT_EQ(elsewhere, nullptr);
        // During the run, the state of a mesh point holds the index of its operand.
        EXPECT_EQ(pb->state, 0);
        EXPECT_EQ(pa->state, 1);
        // Five distinct positions, in the point order.
        EXPECT_EQ(o.GetExactMesh()->GetPoints().size(), 5u);
        // Starting from 0 and demanding a strict rise shows that the serials begin above 0, that
        // none occurs twice and that the list is in serial order. The five points are six corners
        // less the shared origin.
        uint32_t serial = 0;
        for (MrtRationalStlPoint* p : o.GetExactMesh()->GetPoints()) {
            EXPECT_GT(p->GetSerial(), serial);
            serial = p->GetSerial();
        }
        checked = true;
    };
    EXPECT_EQ(op.Execute(), 0);
    EXPECT_TRUE(checked);
}

// Two overlapping operands: every cut triangle is replaced by pieces of its own, with the
// pieces covering exactly its area; the others stay whole.
TEST(MrtOperatorBoolean, CutTrianglesBecomePieces)
{
    MStlBase a, b;
    Tetrahedron(a, 0, 0, 0, 120);
    Tetrahedron(b, 30, 25, 20, 120);
    MrtOperandSet set;
    set.AddMesh(&a, true, false);
    set.AddMesh(&b, true, false);
    ProbingOperator op;
    op.SetOperandSet(&set);
    int replaced = 0;
    op.onAssemble = [&](ProbingOperator& o) {
        std::map<const MStlTriangle*, std::vector<const MrtRationalStlTriangle*>> pieces;
        // Each piece remembers the mesh triangle it was cut from, so grouping by source gives the
        // full set of replacements for every operand triangle.
        for (auto* e = o.GetExactMesh()->GetPieces().GetHead(); e; e = e->next)
            pieces[e->value.source].push_back(&e->value);
        for (MStlBase* m : {&a, &b}) {
            MStlTriangleCursor cursor(m);
            while (MStlTriangle* t = cursor.Take()) {
                const bool cut = (o.GetTriangleFlags(*t) & MRT_TRI_REPLACED) != 0;
                replaced += cut;
                // The flag and the pieces must agree both ways: no piece from a triangle that
                // stays whole, and no replaced triangle without pieces.
                EXPECT_EQ(cut, pieces.count(t) != 0);
                if (!cut)
                    continue;
                // Twice the area, exactly, through the cross products of the pieces.
                auto twiceArea = [](const std::array<BigRat, 3>& p, const std::array<BigRat, 3>& q,
                                    const std::array<BigRat, 3>& r) {
                    const BigRat u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
                    const BigRat v[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
                    // The cross product is kept as a vector, which needs no square root and so
                    // stays exact in rationals. It also carries the winding: a flipped piece would
                    // subtract from the sum instead of adding to it.
                    return std::array<BigRat, 3>{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                                 u[0] * v[1] - u[1] * v[0]};
                };
                auto exact = [](const MrtRationalStlPoint* p) {
                    return std::array<BigRat, 3>{exact_test::ExactCoordinate(*p, 0), exact_test::ExactCoordinate(*p, 1),
                                                 exact_test::ExactCoordinate(*p, 2)};
                };
                std::array<BigRat, 3> sum = {0, 0, 0};
                // If a replaced triangle had no pieces, the lookup would give an empty list and
                // the sum would stay zero, so the comparison below would fail too.
                for (const MrtRationalStlTriangle* piece : pieces[t]) {
                    const auto n = twiceArea(exact(piece->vertices[0]), exact(piece->vertices[1]),
                                             exact(piece->vertices[2]));
                    for (int k = 0; k < 3; ++k)
                        sum[k] += n[k];
                }
                auto corner = [](const MStlPoint* p) {
                    return std::array<BigRat, 3>{BigRat(p->x), BigRat(p->y), BigRat(p->z)};
                };
                EXPECT_EQ(sum, twiceArea(corner(t->points[0]), corner(t->points[1]), corner(t->points[2])));
            }
        }
    };
    EXPECT_EQ(op.Execute(), 0);
    // Guards against passing with nothing cut, since the area check is skipped for whole
    // triangles.
    EXPECT_GT(replaced, 2);
    // The operands themselves are unchanged.
    EXPECT_EQ(a.CountTriangles(), 4u);
    EXPECT_EQ(b.CountTriangles(), 4u);
}

// Without classification every piece keeps label 0 and its side code; with no piece of the
// counted side code, choosing the level fails and nothing is written.
TEST(MrtOperatorBoolean, ChoosingTheLevel)
{
    struct Case {
        int keepMode;
        bool overlapping;
        int expected;
    };
    const Case cases[] = {{0, true, 0}, {1, true, 0}, {2, false, 6}, {3, false, 6}};
    for (const Case& c : cases) {
        MStlBase a, b;
        Tetrahedron(a, 0, 0, 0, 120);
        // At x = 500 the second tetrahedron, of size 120, is clear of the first, so nothing is cut
        // and modes 2 and 3 find no piece to count.
        Tetrahedron(b, c.overlapping ? 30 : 500, 25, 20, 120);
        MrtOperandSet set;
        set.AddMesh(&a, true, false);
        set.AddMesh(&b, true, false);
        ProbingOperator op;
        op.SetOperandSet(&set);
        op.SetKeepMode(c.keepMode);
        op.AddTarget(&a);
        bool written = false;
        op.onWrite = [&](ProbingOperator&) { written = true; };
        EXPECT_EQ(op.Execute(), c.expected) << c.keepMode << " " << c.overlapping;
        EXPECT_EQ(written, c.expected == 0);
    }
}

TEST(MrtOperandSet, LabelsAndFlags)
{
    MStlBase a, b;
    MStlTriangle* ta = Tri(a, {0, 0, 0, 10, 0, 0, 0, 10, 0});
    MStlTriangle* other = Tri(b, {0, 0, 9, 1, 0, 9, 0, 1, 9});
    MStlSurface* s = b.GetSurfaceList().AddSurface();
    // Only `tb` lies in surface `s`; `other` is in the same mesh but outside it. Adding the
    // surface must therefore label one and leave the other at 0.
    MStlTriangle* tb = b.AddTriangle(b.AddPoint(0, 0, 5), b.AddPoint(1, 0, 5), b.AddPoint(0, 1, 5), s);
    MrtOperandSet set;
    // With 255 the set hands out the next label itself, 1 here and 2 for the surface below. An
    // explicit label, such as 7 or 3 further down, is returned as given.
    EXPECT_EQ(set.AddMesh(&a, true, true, 255), 1);
    EXPECT_EQ(set.GetFlags(*ta), MRT_TRI_TAKE_PART | MRT_TRI_FIXED);
    EXPECT_EQ(set.AddSurface(s, 255, false, false), 2);
    EXPECT_EQ(set.GetGroupLabel(*tb), 2);
    EXPECT_EQ(set.GetFlags(*tb), 0);
    EXPECT_EQ(set.GetGroupLabel(*other), 0);
    EXPECT_EQ(set.AddMesh(&a, true, false, 7), 7);
    EXPECT_EQ(set.GetHighestLabel(), 7);
    // Adding the same mesh again relabels its triangles, but the highest label does not fall back:
    // it stays 7 after the change from 7 to 3.
    EXPECT_EQ(set.AddMesh(&a, true, false, 3), 3);
    EXPECT_EQ(set.GetHighestLabel(), 7);
    EXPECT_EQ(set.GetGroupLabel(*ta), 3);
    // The flags are replaced and not merged: the fixed flag from the first call is gone after
    // adding the mesh without it.
    EXPECT_EQ(set.GetFlags(*ta), MRT_TRI_TAKE_PART);
    // Three calls for `a` and one for a surface of `b` make two operands, since there is one entry
    // per mesh and a repeated call updates it in place.
    ASSERT_EQ(set.GetCount(), 2u);
    EXPECT_EQ(set.GetOperand(0).mesh, &a);
    EXPECT_TRUE(set.GetOperand(0).wholeMesh);
    EXPECT_EQ(set.GetOperand(1).surfaces, std::vector<MStlSurface*>{s});
    // The whole mesh covers its surfaces.
    set.AddMesh(&b, true, false);
    EXPECT_TRUE(set.GetOperand(1).wholeMesh);
    EXPECT_TRUE(set.GetOperand(1).surfaces.empty());
}

// ---------------------------------------------------------------------------------------
// The marker.

struct MarkResult {
    int code, marked, degenerate;
    // These point into the marked mesh, so the result must not be used after that mesh is gone.
    std::set<const MStlTriangle*> triangles;
};

MarkResult Mark(MStlBase& m)
{
    MrtOperandSet set;
    set.AddMesh(&m, true, false);
    MrtOperatorMarkIntersections op;
    op.SetOperandSet(&set);
    // Values in braces are evaluated from left to right, so Execute has finished before the two
    // counts are read. With parentheses that order would not be guaranteed.
    MarkResult r{op.Execute(), op.GetMarkedCount(), op.GetDegenerateCount(), {}};
    // The marks live in the operator, so they are copied out here before it goes out of scope. The
    // guard covers a run that ended without masks to ask.
    if (op.HasMasks()) {
        MStlTriangleCursor cursor(&m);
        while (const MStlTriangle* t = cursor.Take()) {
            if (op.IsMarked(*t))
                r.triangles.insert(t);
        }
    }
    return r;
}

TEST(MrtOperatorMarkIntersections, CleanMeshMarksNothing)
{
    MStlBase m;
    Tetrahedron(m, 0, 0, 0, 100);
    Tetrahedron(m, 0, 0, 100, 100); // shares a vertex with the first
    Tetrahedron(m, 100, 0, 0, 100); // shares a vertex and touches along nothing else
    // This triangle and the next have their corners on one line, so they have no area. They are
    // counted as degenerate but not marked.
    Tri(m, {500, 0, 0, 510, 0, 0, 520, 0, 0});
    Tri(m, {600, 0, 0, 600, 0, 10, 600, 0, 30});
    const MarkResult r = Mark(m);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.marked, 0);
    EXPECT_EQ(r.degenerate, 2);
    // Three tetrahedra of 4 triangles plus the 2 degenerate ones make 14: marking must not remove
    // or split anything.
    EXPECT_EQ(m.CountTriangles(), 14u);
}

TEST(MrtOperatorMarkIntersections, CrossedTriangleMarkedOnce)
{
    MStlBase m;
    // Both small triangles go from z = -10 to z = 10 and cross z = 0 inside this one, the first
    // for example at (15, 10, 0). It is hit twice but counted once, so the total is 3 and not 4.
    MStlTriangle* big = Tri(m, {0, 0, 0, 100, 0, 0, 0, 100, 0});
    MStlTriangle* c1 = Tri(m, {10, 10, -10, 20, 10, 10, 10, 20, 10});
    MStlTriangle* c2 = Tri(m, {40, 10, -10, 50, 10, 10, 40, 20, 10});
    // A collinear triangle (a segment) through another: collinear triangles never pair.
    Tri(m, {500, 500, 0, 510, 500, 0, 500, 510, 0});
    // The segment passes (502, 502, 0), well inside the triangle above, so a marker that did not
    // leave out collinear triangles would mark both.
    Tri(m, {502, 502, -10, 502, 502, 0, 502, 502, 10});
    const MarkResult r = Mark(m);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.degenerate, 1);
    EXPECT_EQ(r.marked, 3);
    EXPECT_EQ(r.triangles, (std::set<const MStlTriangle*>{big, c1, c2}));
}

// Neighbours (sharing a corner or an edge) are marked only where they really meet beyond it.
TEST(MrtOperatorMarkIntersections, NeighboursMarkOnlyWhereTheyMeetBeyondTheirContact)
{
    using T = std::array<int32_t, 9>;
    const T base = {0, 0, 0, 100, 0, 0, 0, 100, 0};
    struct Case {
        const char* what;
        std::vector<T> triangles;
        std::set<int> marked;
    };
    // The last field lists the indices of the triangles expected to be marked. In the corner case
    // through the plane, the free edge goes from (50, 10, 30) to (10, 40, -20) and crosses z = 0
    // at (26, 28), inside the base as 26 + 28 < 100. Identical copies do not mark each other, yet
    // a third triangle marks both.
    const Case cases[] = {
        {"edge neighbour folded down", {base, {100, 0, 0, 0, 0, 0, 50, -50, -40}}, {}},
        {"coplanar edge neighbour beside", {base, {100, 0, 0, 0, 0, 0, 50, -50, 0}}, {}},
        {"coplanar edge neighbour folded onto it", {base, {100, 0, 0, 0, 0, 0, 20, 30, 0}}, {0, 1}},
        {"edge neighbour running the same way, apart", {base, {0, 0, 0, 100, 0, 0, 20, 30, 30}}, {}},
        {"corner neighbour apart", {base, {0, 0, 0, -50, 10, 30, -10, -60, 20}}, {}},
        {"corner neighbour through the plane", {base, {0, 0, 0, 50, 10, 30, 10, 40, -20}}, {0, 1}},
        {"coplanar corner neighbour overlapping", {base, {0, 0, 0, 50, 10, 0, 10, 50, 0}}, {0, 1}},
        {"coplanar overlap without a shared corner", {base, {10, 10, 0, 60, 10, 0, 10, 60, 0}}, {0, 1}},
        {"identical copy", {base, base}, {}},
        {"identical copy crossed by a third", {base, base, {10, 10, -10, 20, 10, 10, 10, 20, 10}}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        MStlBase m;
        std::vector<const MStlTriangle*> tris;
        for (const T& t : c.triangles)
            tris.push_back(Tri(m, t));
        const MarkResult r = Mark(m);
        EXPECT_EQ(r.code, 0) << c.what;
        std::set<int> marked;
        for (size_t i = 0; i < tris.size(); ++i) {
            if (r.triangles.count(tris[i]))
                marked.insert(int(i));
        }
        EXPECT_EQ(marked, c.marked) << c.what;
    }
}

// ---- exact brute force ----

using P3 = std::array<BigInt, 3>;

P3 Of(const MStlPoint* p)
{
    return {BigInt(p->x), BigInt(p->y), BigInt(p->z)};
}

// The sign tells on which side of the plane abc the point d lies, and 0 means in the plane. For
// the origin and the unit points on x, y and z it is +1. The determinant multiplies three
// differences, which for large coordinates outgrows 64 bits, so it is computed in big integers.
int Orient(const P3& a, const P3& b, const P3& c, const P3& d)
{
    BigInt m[3][3];
    for (int i = 0; i < 3; ++i) {
        m[0][i] = b[i] - a[i];
        m[1][i] = c[i] - a[i];
        m[2][i] = d[i] - a[i];
    }
    const BigInt det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return det.sign();
}

// The closed segment pq meets the (non-degenerate) triangle abc; p and q not both in its plane.
bool SegmentMeetsTriangle(const P3& p, const P3& q, const P3& a, const P3& b, const P3& c)
{
    // Both ends strictly on one side of the plane cannot meet the triangle. Past this step the
    // plane crossing lies within the segment, so the test below need only look at the line through
    // p and q.
    const int sp = Orient(a, b, c, p), sq = Orient(a, b, c, q);
    if (sp == sq && sp != 0)
        return false;
    if (sp == 0 && sq == 0)
        return false; // coplanar: not produced by the tori
    const int s1 = Orient(p, q, a, b), s2 = Orient(p, q, b, c), s3 = Orient(p, q, c, a);
    // The line passes through the triangle when it turns the same way round all three edges. A
    // zero means that it touches an edge or corner, which counts as meeting; only a mix of plus
    // and minus is a miss.
    const bool neg = s1 < 0 || s2 < 0 || s3 < 0, pos = s1 > 0 || s2 > 0 || s3 > 0;
    return !(neg && pos);
}

bool TrianglesIntersect(const MStlTriangle& s, const MStlTriangle& t)
{
    const P3 a[3] = {Of(s.points[0]), Of(s.points[1]), Of(s.points[2])};
    const P3 b[3] = {Of(t.points[0]), Of(t.points[1]), Of(t.points[2])};
    // Two triangles in different planes meet exactly when an edge of one meets the other, hence
    // six segment tests. Coplanar pairs give false, so callers must not feed overlapping ones.
    for (int i = 0; i < 3; ++i) {
        if (SegmentMeetsTriangle(a[i], a[(i + 1) % 3], b[0], b[1], b[2]) ||
            SegmentMeetsTriangle(b[i], b[(i + 1) % 3], a[0], a[1], a[2]))
            return true;
    }
    return false;
}

TEST(MrtOperatorMarkIntersections, InterpenetratingToriMatchExactBruteForce)
{
    MStlBase m;
    const double c1[3] = {0, 0, 0}, c2[3] = {4100, 300, 200};
    Torus(m, c1, 6000, 1700, 40, 16, false);
    Torus(m, c2, 5000, 1500, 36, 14, true);
    std::vector<MStlTriangle*> tris;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take())
        tris.push_back(t);
    std::set<const MStlTriangle*> expected;
    for (size_t i = 0; i < tris.size(); ++i) {
        int32_t bi[6];
        tris[i]->GetBoundingBox(bi);
        for (size_t j = i + 1; j < tris.size(); ++j) {
            int32_t bj[6];
            tris[j]->GetBoundingBox(bj);
            // The box is stored as low and high for x, then y, then z. Only boxes strictly apart
            // are skipped, so triangles that merely touch still get the exact test.
            if (bi[0] > bj[1] || bj[0] > bi[1] || bi[2] > bj[3] || bj[2] > bi[3] || bi[4] > bj[5] || bj[4] > bi[5])
                continue;
            bool shared = false;
            // Mesh neighbours always meet at their common corner, so the exact test would report
            // each such pair, while the marker wants contact beyond it.
            for (const MStlPoint* p : tris[i]->points)
                shared = shared || tris[j]->CornerOf(p) >= 0;
            if (shared)
                continue;
            if (TrianglesIntersect(*tris[i], *tris[j])) {
                expected.insert(tris[i]);
                expected.insert(tris[j]);
            }
        }
    }
    // Makes sure that the tori really cross; otherwise two empty sets would match.
    ASSERT_GT(expected.size(), 20u);
    const MarkResult r = Mark(m);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.degenerate, 0);
    EXPECT_EQ(r.marked, int(expected.size()));
    EXPECT_TRUE(r.triangles == expected);
}

// The exact pairs of distinct triangles of `tris` that meet, without shared vertices.
std::set<const MStlTriangle*> BruteForce(const std::vector<MStlTriangle*>& tris,
                                         const std::function<bool(const MStlTriangle*, const MStlTriangle*)>& consider)
{
    std::set<const MStlTriangle*> expected;
    for (size_t i = 0; i < tris.size(); ++i) {
        int32_t bi[6];
        tris[i]->GetBoundingBox(bi);
        for (size_t j = i + 1; j < tris.size(); ++j) {
            int32_t bj[6];
            tris[j]->GetBoundingBox(bj);
            if (bi[0] > bj[1] || bj[0] > bi[1] || bi[2] > bj[3] || bj[2] > bi[3] || bi[4] > bj[5] || bj[4] > bi[5])
                continue;
            // Shared corners are not looked for here. The callers must rule such pairs out through
            // `consider` or pass triangles that have none in common.
            if (!consider(tris[i], tris[j]))
                continue;
            if (TrianglesIntersect(*tris[i], *tris[j])) {
                expected.insert(tris[i]);
                expected.insert(tris[j]);
            }
        }
    }
    return expected;
}

std::vector<MStlTriangle*> TrianglesOf(MStlBase& m)
{
    std::vector<MStlTriangle*> out;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take())
        out.push_back(t);
    return out;
}

// Two operands: the first pass pairs only triangles of different operands.
TEST(MrtOperatorMarkIntersections, TwoOperandsMarkTheirCrossings)
{
    MStlBase a, b;
    const double c1[3] = {0, 0, 0}, c2[3] = {4100, 300, 200};
    Torus(a, c1, 6000, 1700, 30, 12, false);
    Torus(b, c2, 5000, 1500, 28, 10, true);
    std::vector<MStlTriangle*> tris = TrianglesOf(a);
    for (MStlTriangle* t : TrianglesOf(b))
        tris.push_back(t);
    // Leaving out pairs within one mesh also leaves out the neighbours that share corners, so what
    // remains is just the crossings between the two tori.
    const auto expected =
        BruteForce(tris, [](const MStlTriangle* s, const MStlTriangle* t) { return s->GetMesh() != t->GetMesh(); });
    ASSERT_GT(expected.size(), 20u);
    MrtOperandSet set;
    set.AddMesh(&a, true, false);
    set.AddMesh(&b, true, false);
    MrtOperatorMarkIntersections op;
    op.SetOperandSet(&set);
    EXPECT_EQ(op.Execute(), 0);
    std::set<const MStlTriangle*> marked;
    for (MStlTriangle* t : tris) {
        if (op.IsMarked(*t))
            marked.insert(t);
    }
    // The count and the set are checked separately: the count would show a triangle counted twice,
    // the set a wrong triangle in place of a right one.
    EXPECT_EQ(op.GetMarkedCount(), int(expected.size()));
    EXPECT_TRUE(marked == expected);
}

// Random soups: no pair the exact test finds meeting is lost to the sweep or its filters.
TEST(MrtOperatorMarkIntersections, RandomSoupsMatchExactBruteForce)
{
    // The fixed seed repeats the same soups on each run with a given standard library. The
    // generator carries on from the first count to the second, so the larger soup does not begin
    // with the smaller one's triangles.
    std::mt19937 rng(5252);
    for (const int count : {60, 600}) {
        MStlBase m;
        std::uniform_int_distribution<int> pos(0, 100000), off(-9000, 9000);
        // The loop goes by what the mesh holds and not by the number of attempts, so the soup has
        // the full count when it ends.
        while (int(m.CountTriangles()) < count) {
            const int x = pos(rng), y = pos(rng), z = pos(rng);
            Tri(m, {x, y, z, x + off(rng), y + off(rng), z + off(rng), x + off(rng), y + off(rng), z + off(rng)});
        }
        const std::vector<MStlTriangle*> tris = TrianglesOf(m);
        const auto expected = BruteForce(tris, [](const MStlTriangle*, const MStlTriangle*) { return true; });
        // Only the dense soup must have a fair number of crossings; 60 small triangles in a box of
        // side 100000 may have few or none, which is a valid case as well.
        if (count == 600) {
            EXPECT_GT(expected.size(), 10u);
        }
        const MarkResult r = Mark(m);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.marked, int(expected.size())) << count;
        EXPECT_TRUE(r.triangles == expected) << count;
    }
}

} // namespace
