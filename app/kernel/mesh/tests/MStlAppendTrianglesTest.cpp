#include <gtest/gtest.h>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/elements/MStlElementStores.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/tests/MeshFixtures.h"

namespace {

class AddedRecorder : public MStlCallback {
public:
    explicit AddedRecorder(MStlBase* mesh)
    {
        Attach(mesh);
        Subscribe(STL_EVENT_TRIANGLE_ADDED);
    }
    void Notify(int, void* data) override { added.push_back(static_cast<MStlEventTriangle*>(data)->triangle->index); }
    std::vector<uint32_t> added;
};

// Everything a batch of new triangles could leave differently: per list its triangles'
// slots, corners, normal bits, bytes and mask values, per point its fan (by slot) and its
// room and flags, and the slots the next triangles get.
struct AppendTrace {
    std::vector<std::vector<std::array<uint32_t, 11>>> lists;
    std::vector<std::array<uint32_t, 4>> points;
    std::vector<std::vector<uint32_t>> fans;
    std::vector<uint32_t> nextSlots;
    bool operator==(const AppendTrace&) const = default;
};

AppendTrace TraceOf(MStlBase& mesh, std::vector<MStlTriangleList*> lists, MDataMaskBits<MStlTriangle>& bits,
                    MDataMask<MStlTriangle, uint8_t>& bytes)
{
    AppendTrace trace;
    std::map<const MStlPoint*, uint32_t> pointAt;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        pointAt.emplace(p, uint32_t(pointAt.size()));
    for (MStlTriangleList* list : lists) {
        auto& out = trace.lists.emplace_back();
        uint32_t walked = 0;
        for (MStlTriangle* t = list->GetHead(); t; t = t->Next(), ++walked) {
            std::array<uint32_t, 11> row{t->index, pointAt[t->points[0]], pointAt[t->points[1]], pointAt[t->points[2]]};
            std::memcpy(&row[4], t->normal, sizeof t->normal);
            std::memcpy(&row[7], t->attributes, sizeof t->attributes);
            row[8] = t->owner == list;
            row[9] = bits.GetInfo(*t);
            row[10] = bytes.GetInfo(*t);
            out.push_back(row);
        }
        out.push_back({walked, list->GetCount(), list->GetTail() ? list->GetTail()->index : UINT32_MAX,
                       list->Nodes().current ? list->Nodes().current->value.index : UINT32_MAX});
    }
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        trace.points.push_back({p->fanCount, p->fan ? p->fanCapacity : 0, p->flags, p->state});
        auto& fan = trace.fans.emplace_back();
        for (uint32_t i = 0; p->fan && i < p->fanCount; ++i)
            fan.push_back(p->fan[i]->index);
    }
    trace.nextSlots.push_back(mesh.GetElementStores().Triangles().GetLastSlot()->index);
    for (int k = 0; k < 4; ++k)
        trace.nextSlots.push_back(mesh.GetElementStores().Triangles().TakeSlot()->index);
    return trace;
}

} // namespace

// New triangles added at once leave the mesh as adding them one after another does: the
// slots (taken from a free list with holes, or from chunks the batch adds), the lists they
// join in runs, the fans, the masks back at their defaults, the filling of each block; with
// fans only counted, normals worked out, or someone told of each triangle.
TEST(MStlBase, TrianglesAppendedAtOnceAreThoseAppendedOneByOne)
{
    const struct Case {
        const char* name;
        int removeEvery; // 0: nothing removed before
        size_t count;
        bool fans, normals, told;
    } cases[] = {
        {"slots from holes and new chunks", 3, 2600, true, true, false},
        {"slots from new chunks only", 0, 2100, true, true, false},
        {"fans only counted, normals worked out", 2, 1700, false, false, false},
        {"each triangle told", 4, 900, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Side {
            MStlBase mesh;
            MStlTriangleList* first = nullptr;
            MStlTriangleList* second = nullptr;
            std::unique_ptr<MDataMaskBits<MStlTriangle>> bits;
            std::unique_ptr<MDataMask<MStlTriangle, uint8_t>> bytes;
            std::unique_ptr<AddedRecorder> heard;
        } one, batch;
        for (Side* s : {&one, &batch}) {
            MStlBase& m = s->mesh;
            fixtures::AddGrid(m, 30);
            m.SetKeepFans(c.fans);
            s->bits = std::make_unique<MDataMaskBits<MStlTriangle>>(2, 1, &m.GetMasks());
            s->bytes = std::make_unique<MDataMask<MStlTriangle, uint8_t>>(&m.GetMasks(), uint8_t(9));
            // Slots left with other values than the defaults, so that a slot not reset shows.
            const std::vector<MStlTriangle*> all = fixtures::Triangles(m);
            for (size_t i = 0; i < all.size(); ++i) {
                s->bits->SetInfo(*all[i], uint8_t(i % 4));
                s->bytes->SetInfo(*all[i], uint8_t(i));
                if (c.removeEvery && i % size_t(c.removeEvery) == 0)
                    m.RemoveTriangle(all[i]);
            }
            s->first = &m.GetDefaultSurface()->GetTriangles();
            s->second = &m.GetSurfaceList().AddSurface()->GetTriangles();
            if (c.told)
                s->heard = std::make_unique<AddedRecorder>(&m);
        }
        // Grid corners and a few points beyond the grid, in runs of growing length that take
        // turns between the two surfaces.
        auto plan = [&](Side& s, std::vector<MStlTriangleList*>& lists, std::vector<std::array<MStlPoint*, 3>>& corners,
                        std::vector<std::array<float, 3>>& normals) {
            std::vector<MStlPoint*> points;
            for (MStlPoint* p = s.mesh.GetPointContainer().GetHead(); p; p = p->Next())
                points.push_back(p);
            for (int k = 0; k < 40; ++k)
                points.push_back(s.mesh.AddPoint(k * 7, -50 - k, 3 * k));
            size_t run = 1, left = 1;
            bool second = false;
            for (size_t k = 0; k < c.count; ++k) {
                if (--left == 0) {
                    second = !second;
                    left = run = run % 17 + 1;
                }
                const size_t a = (k * 37) % points.size(), b = (a + 1 + k % 5) % points.size(),
                             e = (b + 1 + k % 3) % points.size();
                lists.push_back(second ? s.second : s.first);
                corners.push_back({points[a], points[b], points[e]});
                MStlTriangle probe;
                for (int i = 0; i < 3; ++i)
                    probe.points[i] = corners.back()[i];
                probe.CalculateNormal();
                normals.push_back({probe.normal[0], probe.normal[1], probe.normal[2]});
            }
        };
        auto fill = [](Side& s, MStlTriangle* const* made, size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k) {
                s.bytes->SetInfo(*made[k], uint8_t(k * 7));
                made[k]->attributes[2] = uint8_t(k & 0x3F);
            }
        };
        {
            std::vector<MStlTriangleList*> lists;
            std::vector<std::array<MStlPoint*, 3>> corners;
            std::vector<std::array<float, 3>> normals;
            plan(one, lists, corners, normals);
            std::vector<MStlTriangle*> made(lists.size());
            for (size_t k = 0; k < lists.size(); ++k) {
                MStlTriangle* t = made[k] = lists[k]->NewTriangle();
                for (int i = 0; i < 3; ++i)
                    t->points[i] = corners[k][i];
                t->CalculateNormal();
                lists[k]->Append(t);
                fill(one, made.data(), k, k + 1);
            }
        }
        {
            std::vector<MStlTriangleList*> lists;
            std::vector<std::array<MStlPoint*, 3>> corners;
            std::vector<std::array<float, 3>> normals;
            plan(batch, lists, corners, normals);
            std::vector<MStlTriangle*> made(lists.size());
            batch.mesh.AppendTriangles(lists.size(), lists.data(), corners.data(), c.normals ? normals.data() : nullptr,
                                       made.data(), [&](size_t begin, size_t end) { fill(batch, made.data(), begin, end); });
        }
        if (c.told)
            EXPECT_EQ(batch.heard->added, one.heard->added);
        EXPECT_TRUE(TraceOf(batch.mesh, {batch.first, batch.second}, *batch.bits, *batch.bytes) ==
                    TraceOf(one.mesh, {one.first, one.second}, *one.bits, *one.bytes));
    }
}
