#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <new>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/tracking/MStlDependency.h"

// A countdown that makes one chosen allocation of this thread fail. The replaced new and
// delete (single objects; arrays keep the run time's) allocate with malloc and free, which the sanitizers pair (and check for leaks and
// double releases) wherever their run time sits: in the program itself (clang) or in a
// library after it (GCC), where a new found after the program's would be neither.
// ThreadSanitizer's run time defines these functions itself: under it nothing is replaced and
// the failure test skips.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ALLOCATION_FAILURE_OFF 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define ALLOCATION_FAILURE_OFF 1
#endif

namespace {
thread_local long t_failAfter = 0;
#ifdef ALLOCATION_FAILURE_OFF
constexpr bool kFailsAllocations = false;
#else
constexpr bool kFailsAllocations = true;
#endif
} // namespace

#ifndef ALLOCATION_FAILURE_OFF
void* operator new(std::size_t size)
{
    if (t_failAfter > 0 && --t_failAfter == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

namespace {

uint32_t LiveMeshNumbers()
{
    MStlBaseMaskContainer& meshes = GetStlBaseMaskContainer();
    return meshes.GetCount() - meshes.GetFreeCount();
}

} // namespace

// Whichever allocation of the constructor fails, the parts made before it go, the mesh's
// number is given back and no dependency stays registered for its address; the sanitizers
// see every release (no leak, no double delete, no use of a released part).
TEST(MStlBaseConstruction, AFailedAllocationAnywhereReleasesEverything)
{
    if (!kFailsAllocations)
        GTEST_SKIP() << "this run time keeps its own allocation functions";
    {
        MStlBase warmUp; // process-wide tables made once, outside the count
    }
    const uint32_t live = LiveMeshNumbers();
    alignas(MStlBase) unsigned char storage[sizeof(MStlBase)];
    MStlBase* const at = reinterpret_cast<MStlBase*>(storage);
    long failures = 0;
    for (long n = 1;; ++n) {
        t_failAfter = n;
        MStlBase* mesh = nullptr;
        try {
            mesh = new (storage) MStlBase();
        } catch (const std::bad_alloc&) {
            ++failures;
        }
        t_failAfter = 0;
        if (mesh) {
            // Made with fewer than n allocations: every one of them has been failed once.
            mesh->AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
            EXPECT_EQ(mesh->CountTriangles(), 1u);
            mesh->~MStlBase();
            break;
        }
        ASSERT_EQ(LiveMeshNumbers(), live) << "allocation " << n;
        ASSERT_EQ(MStlDependency<MInternalUnitObserverStlBase>::CountFor(at), 0u) << "allocation " << n;
    }
    EXPECT_GT(failures, 0);
    EXPECT_EQ(LiveMeshNumbers(), live);
}
