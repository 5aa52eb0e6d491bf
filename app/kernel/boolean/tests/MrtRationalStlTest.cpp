/*
 * Checks the exact mesh from storing points to linking pieces. Points enter through AddPoint,
 * which hands back the stored point when the position is already taken, and pieces are then built
 * on the pointers it returned. The exact objects live in an inner scope where a test reads the
 * block count after it, so a number or array that is not given back shows as a count above zero.
 * The mesh points are declared outside that scope, because exact points keep pointers to them and
 * must go first.
 */
#include <map>
#include <vector>

#include "ExactTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/boolean/numbers/MrtRationalStl.h"
#include "kernel/mesh/core/MStlBaseMasks.h"

using namespace exact_test;

namespace {
class ExactMesh : public PoolTest {};
} // namespace

TEST_F(ExactMesh, PieceTakesItsSourceAttributesAndSideCode)
{
    MStlBase mesh;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
    MStlTriangle* t = mesh.AddTriangle(a, b, c);
    ASSERT_NE(t, nullptr);
    // Of the triangle's attributes, the one at index 2 is what the piece must carry as its
    // attribute.
    t->attributes[2] = 0x5A;
    t->SetColor(0x00123456);
    MeshPoints points;
    MrtRationalStlIntegerPoint v0(points.Add(0, 0, 0)), v1(points.Add(10, 0, 0)), v2(points.Add(0, 10, 0));

    // Columns are the side passed in, the winding expected and the side code expected. The side
    // code is the low two bits of the side, so 5 gives 1. Codes 1 and 2 are also the winding,
    // while 0 and 3 both give 100.
    const int sides[][3] = {{0, 100, 0}, {1, 1, 1}, {2, 2, 2}, {3, 100, 3}, {5, 1, 1}};
    for (const auto& s : sides) {
        MrtRationalStlTriangle piece(&v0, &v1, &v2, t, s[0]);
        EXPECT_EQ(piece.winding, s[1]) << s[0];
        EXPECT_EQ(piece.GetSideCode(), s[2]);
        // The three bits of 0x38 are set from the start and the side code sits below them: side 3
        // gives 0x3B, and side 5 gives 0x39.
        EXPECT_EQ(piece.flags, uint8_t(0x38 | s[2]));
        EXPECT_EQ(piece.colour, 0x00123456u);
        EXPECT_EQ(piece.attribute, 0x5A);
        EXPECT_EQ(piece.onCut[0] | piece.onCut[1] | piece.onCut[2], 0);
        EXPECT_EQ(piece.vertices[1], &v1);
    }
    // A piece may have no source triangle; its colour then comes from a fixed default instead of a
    // mesh triangle.
    MrtRationalStlTriangle orphan(&v0, &v1, &v2, nullptr, 0);
    EXPECT_EQ(orphan.colour, 0x80FFFFFFu);
}

TEST_F(ExactMesh, PointsAreStoredOncePerPosition)
{
    MeshPoints points;
    {
        MrtRationalStl exact(nullptr);
        MrtRationalStlPoint* ip = exact.AddPoint(std::make_unique<MrtRationalStlIntegerPoint>(points.Add(2, 3, 4)));
        // Counted after the first point is stored, so that the rejected duplicate's own blocks
        // must all come back for the counts to match.
        const size_t blocks = manager.GetBlockCount();
        // The same position as a rational point: the stored point answers, the new one goes.
        EXPECT_EQ(exact.AddPoint(MakeRational(2, 3, 4, -7)), ip);
        EXPECT_EQ(manager.GetBlockCount(), blocks);
        MrtRationalStlPoint* rp = exact.AddPoint(MakeRational(BigRat(1, 3), 3, 4));
        EXPECT_NE(rp, ip);
        // 2/6 with another scale has other numerators and another denominator than the stored 1/3,
        // so the lookup must go by value and not by representation.
        EXPECT_EQ(exact.FindPoint(*MakeRational(BigRat(2, 6), 3, 4, 5)), rp);
        EXPECT_EQ(exact.FindPoint(*MakeRational(BigRat(1, 3), 3, 5)), nullptr);
        // Inserted out of order, kept in order.
        for (int z : {9, -1, 4, 7})
            exact.AddPoint(std::make_unique<MrtRationalStlIntegerPoint>(points.Add(0, 0, z)));
        // One integer point, one point at x 1/3 and the four on the z axis; the duplicate added
        // nothing.
        ASSERT_EQ(exact.GetPoints().size(), 6u);
        EXPECT_TRUE(std::is_sorted(exact.GetPoints().begin(), exact.GetPoints().end(), MrtPointLess()));
    }
    EXPECT_EQ(manager.GetBlockCount(), 0u);
}

TEST_F(ExactMesh, OwnersAndMeshPointsReadBackAtEveryCount)
{
    // Small counts are held in the point itself and larger ones in pool arrays: each count
    // around the switch must read back what was set, and give every block back.
    MeshPoints points;
    for (unsigned operands : {1u, 2u, 3u, 7u}) {
        {
            MrtRationalStlIntegerPoint ip(points.Add(1, 2, 3));
            std::vector<MStlPoint*> owners(operands);
            // Counting down makes the first call name the highest index, so room for all operands
            // must exist from that call on, not grow with the index.
            for (unsigned k = operands; k-- > 0;) {
                owners[k] = points.Add(1, 2, 3);
                ip.SetOwner(k, owners[k], operands);
            }
            // A later, larger count does not widen the entries made first.
            ip.SetOwner(operands, owners[0], operands + 5);
            // Mesh point 0 is the one given to the constructor, so the loop adds only operands - 1
            // more.
            std::vector<MStlPoint*> meshPoints{ip.GetMeshPoint(0)};
            for (unsigned k = 1; k < operands; ++k) {
                meshPoints.push_back(points.Add(1, 2, 3));
                ip.AddMeshPoint(meshPoints.back());
            }
            ASSERT_EQ(ip.GetMeshPointCount(), operands);
            for (unsigned k = 0; k < operands; ++k) {
                EXPECT_EQ(ip.GetOwner(k), owners[k]) << operands << " operands, owner " << k;
                EXPECT_EQ(ip.GetMeshPoint(k), meshPoints[k]) << operands << " operands, mesh point " << k;
            }
            EXPECT_EQ(ip.GetOwner(operands), nullptr) << operands;
            EXPECT_EQ(ip.GetOwner(100), nullptr) << operands;
            auto rp = MakeRational(1, 2, 3);
            EXPECT_EQ(rp->GetOwner(0), nullptr);
            // Only the last entry is set. With more than one operand, entry 0 must read as null
            // and not as leftover memory.
            rp->SetOwner(operands - 1, owners[0], operands);
            EXPECT_EQ(rp->GetOwner(operands - 1), owners[0]) << operands;
            if (operands > 1)
                EXPECT_EQ(rp->GetOwner(0), nullptr) << operands;
        }
        EXPECT_EQ(manager.GetBlockCount(), 0u) << operands;
    }
}

TEST_F(ExactMesh, PointsLookedUpAheadAreStoredAsWithoutTheLookup)
{
    // Places looked up while only the first points were stored, then used after others have
    // been stored in front of them: each gives the point a plain AddPoint gives.
    MeshPoints points;
    {
        MrtRationalStl exact(nullptr);
        MrtRationalStlPoint* ten = nullptr;
        for (int z : {0, 10, 20}) {
            MrtRationalStlPoint* p = exact.AddPoint(std::make_unique<MrtRationalStlIntegerPoint>(points.Add(0, 0, z)));
            ten = z == 10 ? p : ten;
        }
        const MrtPointSet& set = exact.GetPoints();
        // z of each new point (n/3), in storing order; equal ones come back as the first.
        const int thirds[] = {15, 12, 15, 9, 13, 12, 75, -6, -6, 31, 30};
        struct Looked {
            std::unique_ptr<MrtRationalStlPoint> point;
            MrtPointSet::const_iterator place;
            const MrtRationalStlPoint* before;
        };
        std::vector<Looked> looked;
        for (int t : thirds) {
            Looked l{MakeRational(0, 0, BigRat(t, 3)), {}, nullptr};
            // The lookups all run before the first insertion. The points at 5, 4, 3 and 13/3
            // therefore share one place, in front of z 10, with the point at z 0 before it; 25
            // gets the end, and -2 gets the beginning with no point before it.
            l.place = set.lower_bound(l.point.get());
            l.before = l.place == set.begin() ? nullptr : *std::prev(l.place);
            looked.push_back(std::move(l));
        }
        std::map<int, MrtRationalStlPoint*> first;
        uint32_t serial = exact.GetLastSerial();
        for (size_t i = 0; i < looked.size(); ++i) {
            // After 5 is stored, the point in front of z 10 is no longer the remembered one, so
            // the place for 4 is out of date. AddPoint gets both place and predecessor and must
            // still find the right position. The places themselves have to stay usable while other
            // points are inserted.
            MrtRationalStlPoint* stored = exact.AddPoint(std::move(looked[i].point), looked[i].place, looked[i].before);
            // The emplace keeps the first pointer stored for a value, so a repeat is compared with
            // that one and isNew is false.
            const auto [it, isNew] = first.emplace(thirds[i], stored);
            if (thirds[i] == 30) {
                EXPECT_EQ(stored, ten) << "z 10 was stored before";
                continue;
            }
            EXPECT_EQ(stored, it->second) << thirds[i];
            // The expected serial moves on only for new points: a duplicate must not use up a
            // number.
            if (isNew)
                EXPECT_EQ(stored->GetSerial(), ++serial) << thirds[i];
        }
        EXPECT_EQ(set.size(), 3u + 7u);
        EXPECT_TRUE(std::is_sorted(set.begin(), set.end(), MrtPointLess()));
        EXPECT_EQ(exact.FindPoint(*MakeRational(0, 0, 4)), first[12]);
    }
    EXPECT_EQ(manager.GetBlockCount(), 0u);
}

TEST_F(ExactMesh, PiecesEnterTheirVerticesIncidentLists)
{
    MStlBase mesh;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0}, d[3] = {10, 10, 5};
    MStlTriangle* t1 = mesh.AddTriangle(a, b, c);
    MStlTriangle* t2 = mesh.AddTriangle(b, d, c);
    {
        // One operand: each mesh point's state byte is its operand position, 0.
        MrtPointMask mask(&mesh.GetMasks(), nullptr);
        MrtPointMask* masks[1] = {&mask};
        MrtRationalStl exact(nullptr, masks, 1);
        for (MStlTriangle* t : {t1, t2}) {
            for (MStlPoint* p : t->points) {
                // The state has to be set before the mask is asked, since it tells which operand
                // the point belongs to.
                p->state = 0;
                // The two triangles share b and c. Asking the mask first makes one exact point for
                // a shared corner instead of a second one.
                if (!mask.GetInfo(*p)) {
                    auto ip = std::make_unique<MrtRationalStlIntegerPoint>(p);
                    // The pointer is recorded before the move empties `ip`. It stays good because
                    // the positions are distinct, so AddPoint keeps this very object.
                    mask.SetInfo(*p, ip.get());
                    exact.AddPoint(std::move(ip));
                }
            }
        }
        MrtRationalStlTriangle* p1 = exact.AddMeshTriangle(t1);
        MrtRationalStlTriangle* p2 = exact.AddMeshTriangle(t2);
        EXPECT_EQ(exact.GetPieces().GetHead()->value.source, t2); // newest first
        EXPECT_EQ(p1->source, t1);
        EXPECT_EQ(p1->GetSideCode(), 0);
        EXPECT_EQ(p1->vertices[0], mask.GetInfo(*t1->points[0]));

        // A cut piece from a computed point.
        MrtRationalStlPoint* mid = exact.AddPoint(MakeRational(5, 5, BigRat(5, 2)));
        // The cut piece reuses two corners of p2, so it must join their lists beside the pieces
        // already there.
        MrtRationalStlTriangle cut(p2->vertices[0], mid, p2->vertices[2], t2, 2);
        MrtRationalStlTriangle* p3 = exact.AddPiece(cut);
        EXPECT_EQ(p3->winding, 2);

        auto incident = [](const MrtRationalStlPoint* p) {
            std::vector<MrtRationalStlTriangle*> out;
            for (MrtRationalStlTriangle* t : p->GetIncidentPieces())
                out.push_back(t);
            return out;
        };
        // Lists are newest first like the pieces themselves. Corner b belongs to both mesh
        // triangles and to the cut piece; a belongs to p1 alone.
        EXPECT_EQ(incident(mask.GetInfo(*t1->points[1])), (std::vector<MrtRationalStlTriangle*>{p3, p2, p1}));
        EXPECT_EQ(incident(mask.GetInfo(*t1->points[0])), (std::vector<MrtRationalStlTriangle*>{p1}));
        EXPECT_EQ(incident(mid), (std::vector<MrtRationalStlTriangle*>{p3}));

        MStlPoint stray;
        // With a single operand only state 0 names a mask, so 3 must be refused with an exception
        // instead of indexing past the array.
        stray.state = 3;
        MStlTriangle foreign;
        foreign.points[0] = foreign.points[1] = foreign.points[2] = &stray;
        EXPECT_THROW(exact.AddMeshTriangle(&foreign), std::logic_error);
    }
    EXPECT_EQ(manager.GetBlockCount(), 0u);
}
