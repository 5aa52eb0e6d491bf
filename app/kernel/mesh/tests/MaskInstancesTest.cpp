/*
 * Exercises per-element data masks, copies of a surface container held in boost::any, and a page
 * allocator. A mask tied to a mesh is addressed by element and follows the mesh as triangles come
 * and go; one built with a null owner is sized by hand with Resize and addressed by index. The
 * container tests pin down what a copy carries along, and the allocator test counts pages and then
 * releases them. Each test builds its own objects, so none depends on another having run.
 */
#include <gtest/gtest.h>
#include <boost/any.hpp>
#include "kernel/mesh/containers/MPageChain.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/containers/MStlSurfaceContainer.h"
#include "kernel/mesh/regions/MStlTriangleIntMask.h"
#include "kernel/geometry/MMPoint.h"
#include "MeshFixtures.h"

TEST(MaskInstances, IntTriangleMaskFollowsTheMesh)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlNamedTriangleIntMask holder(&mesh, -1);
    EXPECT_TRUE(holder.GetName().empty());
    EXPECT_EQ(holder.GetDefault(), -1);
    MStlTriangleIntMask& mask = holder.GetMask();
    std::vector<MStlTriangle*> tris;
    mesh.ForEachTriangle([&tris](MStlTriangle* t) { tris.push_back(t); });
    for (MStlTriangle* t : tris)
        EXPECT_EQ(mask.GetInfo(*t), -1);
    mask.SetInfo(*tris[0], 7);
    mask.SetInfo(*tris[1], 9);
    mask.SwapInfo(*tris[0], *tris[1]);
    EXPECT_EQ(mask.GetInfo(*tris[0]), 9);
    EXPECT_EQ(mask.GetInfo(*tris[1]), 7);
    // Swapping an element with itself must leave its value alone.
    mask.SwapInfo(*tris[0], *tris[0]);
    EXPECT_EQ(mask.GetInfo(*tris[0]), 9);
    mask.CopyInfo(*tris[1], *tris[2]);
    EXPECT_EQ(mask.GetInfo(*tris[2]), 7);
    // A new triangle starts with the default, also in a reused index.
    mesh.RemoveTriangle(tris[2]);
    // These corners lie far from the cube, so the new triangle shares no point with it. The
    // removed triangle held 7, which is what a stale entry would show here in place of -1.
    const int32_t a[3] = {100, 0, 0}, b[3] = {110, 0, 0}, c[3] = {100, 10, 0};
    MStlTriangle* fresh = mesh.AddTriangle(a, b, c);
    EXPECT_EQ(mask.GetInfo(*fresh), -1);
}

TEST(MaskInstances, IntMaskCopyGrowsAndShrinks)
{
    MStlTriangleIntMask big(nullptr, 5), small(nullptr, 6), target(nullptr, 0);
    big.Resize(3000);
    for (uint32_t i = 0; i < 3000; ++i)
        big.SetInfoAt(i, int32_t(i));
    small.Resize(10);
    target.Resize(100);
    // CopyFrom replaces size, contents and default alike: 100 entries with default 0 become 3000
    // with default 5.
    target.CopyFrom(big);
    EXPECT_EQ(target.GetCount(), 3000u);
    EXPECT_EQ(target.GetBlockCount(), 3u);
    EXPECT_EQ(target.GetInfoAt(2999), 2999);
    EXPECT_EQ(target.GetDefault(), 5);
    target.CopyFrom(small);
    EXPECT_EQ(target.GetCount(), 10u);
    EXPECT_EQ(target.GetBlockCount(), 1u);
    EXPECT_EQ(target.GetInfoAt(9), 6);
    EXPECT_EQ(target.GetDefault(), 6);
    // Growing fills with the default; shrinking gives blocks back.
    target.Resize(2049);
    // The fill value is the 6 taken over from `small`, not the 0 that `target` was built with. The
    // counts fit blocks of 1024: 2048 entries would fill two, and entry 2048 opens the third.
    EXPECT_EQ(target.GetInfoAt(2048), 6);
    EXPECT_EQ(target.GetBlockCount(), 3u);
    target.Resize(0);
    EXPECT_EQ(target.GetBlockCount(), 0u);
}

TEST(MaskInstances, SurfaceAndPointMasks)
{
    MStlBase mesh, other;
    MDataMask<MStlSurface, const MStlSurface*> map(&mesh.GetMasks(), nullptr);
    MStlSurface* s = mesh.GetDefaultSurface();
    const MStlSurface* t = other.GetDefaultSurface();
    EXPECT_EQ(map.GetInfo(*s), nullptr);
    // The stored value is a plain pointer to a surface of another mesh, so a mask can map the
    // surfaces of one mesh to those of a second.
    map.SetInfo(*s, t);
    EXPECT_EQ(map.GetInfo(*s), t);

    MDataMask<MStlPoint, MMPoint3d<double>> points(nullptr, MMPoint3d<double>{1, 2, 3});
    points.Resize(1500);
    EXPECT_EQ(points.GetInfoAt(1499), (MMPoint3d<double>{1, 2, 3}));
    MDataMask<MStlPoint, MMPoint3d<double>> copy(nullptr, MMPoint3d<double>{});
    copy.CopyFrom(points);
    EXPECT_EQ(copy.GetCount(), 1500u);
    // Index 1024 lies past the first 1024 entries, so the copy is checked beyond its first block
    // as well.
    EXPECT_EQ(copy.GetInfoAt(1024), (MMPoint3d<double>{1, 2, 3}));
}

TEST(MaskInstances, ClonedSurfaceContainerHasNoNodeList)
{
    MStlBase mesh;
    MStlSurfaceContainer container(mesh);
    EXPECT_EQ(container.GetNodeList(), nullptr);
    auto& list = container.GetOrCreateNodeList();
    // The same surface goes in a hundred times; the list keeps duplicates.
    for (int i = 0; i < 100; ++i)
        list.PushBack(mesh.GetDefaultSurface());
    EXPECT_EQ(list.Count(), 100u);
    EXPECT_EQ(list.NodesInUse(), 101u); // with the head node

    // boost::any stores a copy of the container, so the hundred nodes stay behind with `container`
    // while the reference to the mesh comes along.
    boost::any held = container;
    const auto* inside = boost::any_cast<MStlSurfaceContainer>(&held);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(held.type(), typeid(MStlSurfaceContainer));
    EXPECT_EQ(&inside->GetSide(), &mesh);
    EXPECT_EQ(inside->GetNodeList(), nullptr);
    boost::any clone = held;
    EXPECT_EQ(boost::any_cast<MStlSurfaceContainer>(&clone)->GetNodeList(), nullptr);
    // The clone gets a list of its own, even if its one element is null, so that the next copy
    // again has a list to leave out.
    boost::any_cast<MStlSurfaceContainer>(&clone)->GetOrCreateNodeList().PushBack(nullptr);
    boost::any again = clone;
    EXPECT_EQ(boost::any_cast<MStlSurfaceContainer>(&again)->GetNodeList(), nullptr);
    EXPECT_EQ(boost::any_cast<MStlSurfaceContainer>(&again)->GetSurface(), nullptr);

    // The surface a container stands for travels with every copy; its list does not.
    MStlSurface* surface = mesh.GetDefaultSurface();
    boost::any one = MStlSurfaceContainer(mesh, surface);
    boost::any copied = one;
    const auto* kept = boost::any_cast<MStlSurfaceContainer>(&copied);
    EXPECT_EQ(kept->GetSurface(), surface);
    EXPECT_EQ(kept->GetNodeList(), nullptr);
    MStlSurfaceContainer assigned(mesh);
    // Assignment follows the same rule as copying: `assigned` was built without a surface and
    // takes over the one from `kept`.
    assigned = *kept;
    EXPECT_EQ(assigned.GetSurface(), surface);
}

TEST(MaskInstances, PageChainFreesEveryPage)
{
    MPageChain chain;
    // A size of zero and one byte more than a page can hold are both refused with null, and
    // neither adds a page to the count checked below.
    EXPECT_EQ(chain.Allocate(0), nullptr);
    EXPECT_EQ(chain.Allocate(MPageChain::PAGE_PAYLOAD + 1), nullptr);
    for (int i = 0; i < 1000; ++i)
        ASSERT_NE(chain.Allocate(100), nullptr);
    ASSERT_NE(chain.Allocate(MPageChain::PAGE_PAYLOAD), nullptr);
    // 39 records of 104 bytes fit a page; the full-page record takes one more.
    EXPECT_EQ(chain.pageCount, 27u);
    uint32_t linked = 0;
    for (const unsigned char* p = chain.head; p; p = MPageChain::NextPage(p))
        ++linked;
    EXPECT_EQ(linked, chain.pageCount);
    EXPECT_EQ(ReleasePageChain(chain), nullptr);
    EXPECT_EQ(chain.head, nullptr);
    EXPECT_EQ(chain.current, nullptr);
    EXPECT_EQ(chain.pageCount, 0u);
    EXPECT_EQ(chain.usedInPage, 0u);
    EXPECT_EQ(chain.bytesUsed, 0u);
    // Released twice, or never filled: nothing to do; the leak checker sees the rest.
    EXPECT_EQ(ReleasePageChain(chain), nullptr);
    // A released chain takes records again. It goes out of scope still holding this page, with no
    // release call.
    ASSERT_NE(chain.Allocate(8), nullptr);
}
