/*
 * Checks that a slice stack keeps its slices sorted by height, swaps, copies and measures them,
 * and gives back equal content after a caching strategy has moved components out of memory. Slices
 * are filled from a seed, handed over through AddSlice and compared as text, so a faulty reload
 * shows up as a string difference. A strategy has to be set before the first slice is made,
 * because a slice stays with the strategy that made it. Tests that count temp files, lower process
 * limits or use the list shared between stacks run inside InChild, which keeps that state away
 * from the other tests.
 */
#include "slicing/layers/M2DSliceStack.h"

#include <dirent.h>
#include <sys/resource.h>

#include <csignal>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SliceFixtures.h"
#include "kernel/mesh/tests/StatusRecorder.h"
#include "slicing/layers/M2DSliceStackCaching.h"

using namespace slicefixtures;

namespace {

// The strategy is a plain int so that loops can run over the types 0 to 3. The stack is still
// empty when the default strategy from its constructor is replaced.
std::unique_ptr<M2DSliceStack> MakeStack(int strategy)
{
    auto stack = std::make_unique<M2DSliceStack>();
    stack->SetCachingStrategy(strategy);
    return stack;
}

// `count` slices at heights step, 2 step, ... filled through the target interface.
void FillStack(M2DSliceStack& stack, int count, int32_t step = 1000, uint32_t points = 40, int32_t blockPoints = 1030)
{
    // The index is both the height factor and the seed: with step 1000, the third slice lies at
    // 3000 and is filled from seed 3. A second call with the same step replaces the heights that
    // are already there and adds the rest.
    for (int i = 1; i <= count; ++i) {
        M2DSlice slice(M2DSliceZRange(i * step));
        Fill(slice, i, points, blockPoints);
        // With true the stack takes the content out of the slice, which is thrown away at the end
        // of the pass anyway.
        stack.AddSlice(slice, true);
    }
}

// The content without the height.
std::string Body(M2DSlice& slice)
{
    // The text starts with the height and a '|', so cutting there lets slices at different heights
    // be compared. Without a '|' substr would throw.
    const std::string t = Text(slice);
    return t.substr(t.find('|'));
}

// Counts the slices whose component of this kind is in memory and has content. Empty components
// are left out because being loaded says nothing about the budget for them. The cast relies on the
// stack holding M2DSliceStackSlice objects.
size_t LoadedCount(M2DSliceStack& stack, M2DSliceStackSlice::EKind kind)
{
    size_t n = 0;
    for (uint32_t i = 0; i < stack.GetSliceCount(); ++i) {
        auto* s = static_cast<M2DSliceStackSlice*>(stack.GetSlice(i));
        n += s->IsLoaded(kind) && !s->IsEmpty(kind);
    }
    return n;
}

// Counts directory entries that start with the slice file prefix; rfind from position 0 is a
// prefix test. A folder that does not exist gives a null handle, which ends the loop at once and
// counts as 0.
size_t FileCount(const std::string& folder)
{
    size_t n = 0;
    DIR* d = ::opendir(folder.c_str());
    while (dirent* e = d ? ::readdir(d) : nullptr)
        n += std::string(e->d_name).rfind("~SliceFile_", 0) == 0;
    if (d)
        ::closedir(d);
    return n;
}

} // namespace

// Walks one stack through its life, so later checks depend on the slices and indexes left by
// earlier ones.
TEST(M2DSliceStack, SlicesByHeight)
{
    M2DSliceStack stack;
    EXPECT_EQ(stack.GetSliceCount(), 0u);
    EXPECT_EQ(stack.GetSliceThickness(), 0);
    EXPECT_TRUE(stack.GetBounds().IsEmpty());
    EXPECT_EQ(stack.GetSlice(0), nullptr);
    EXPECT_EQ(stack.GetFileParameters().fileName.GET(), std::wstring(L"part.sli"));
    EXPECT_TRUE(stack.GetSliceStackOptions().flag);
    EXPECT_EQ(stack.GetSliceStackOptions().length1, 3000);
    EXPECT_TRUE(stack.BeginSlices());

    // Added out of order on purpose: the indexes checked below must follow the heights 100, 200,
    // 300 and not the order of insertion.
    for (int32_t h : {300, 100, 200}) {
        M2DSlice s(M2DSliceZRange(h, 50));
        Fill(s, h);
        stack.AddSlice(s);
    }
    ASSERT_EQ(stack.GetSliceCount(), 3u);
    EXPECT_EQ(stack.GetSlice(0)->GetHeight(), 100);
    EXPECT_EQ(stack.GetSlice(1)->GetHeight(), 200);
    EXPECT_EQ(stack.GetSlice(2)->GetHeight(), 300);
    EXPECT_EQ(stack.GetSlice(3), nullptr);
    EXPECT_EQ(stack.GetSlice(0)->GetSliceStack(), &stack);
    // A slice made by the stack keeps its own Z range, not the source's.
    EXPECT_EQ(stack.GetSlice(1)->GetZRange().thickness, 0);

    // A known height is replaced, not added.
    M2DSlice replacement(M2DSliceZRange(200));
    Fill(replacement, 7);
    // Taken before the slice is added, since the moving AddSlice leaves the replacement without
    // contours.
    const std::string body = Body(replacement);
    stack.AddSlice(replacement, true);
    EXPECT_EQ(stack.GetSliceCount(), 3u);
    EXPECT_EQ(Body(*stack.GetSlice(1)), body);
    EXPECT_EQ(replacement.GetContours().GetCount(), 0u);

    // A plain search for an unknown height finds nothing and adds nothing. With true the slice is
    // created in its sorted place, so 150 gets index 1 and the slices at 200 and 300 move up to 2
    // and 3.
    EXPECT_EQ(stack.FindSlice(150), nullptr);
    EXPECT_EQ(stack.FindSlice(150, true)->GetHeight(), 150);
    EXPECT_EQ(stack.GetSlice(1)->GetHeight(), 150);

    // Setting the thickness twice must overwrite the one property instead of adding a second.
    stack.SetSliceThickness(300);
    stack.SetSliceThickness(250);
    EXPECT_EQ(stack.GetProperties().GetCount(), 1u);
    EXPECT_EQ(stack.GetSliceThickness(), 250);
    const M2DSliceZRange r = stack.GetSliceZRange(2);
    EXPECT_EQ(r.height, 200);
    EXPECT_EQ(r.thickness, 0);
    EXPECT_EQ(r.upperZ, 200);
    // A property marked as deleted counts as absent, so the thickness falls back to 0.
    stack.GetProperties().Find(L"SliceThickness")->SetDeleted(true);
    EXPECT_EQ(stack.GetSliceThickness(), 0);

    M2DSlice out;
    stack.CopySlice(out, 3);
    EXPECT_EQ(out.GetHeight(), 300);
    EXPECT_EQ(Body(out), Body(*stack.GetSlice(3)));

    // Bounds over all slices, computed again after a change.
    const M2DSliceBounds before = stack.GetBounds();
    EXPECT_FALSE(before.IsEmpty());
    {
        // The braces end the edit access before the bounds are read again. The new point lies 5
        // beyond the old maximum, so bounds kept from the earlier call would show up as a
        // difference of 5.
        M2DSlicePointsAccess p = stack.GetSlice(0)->EditPoints();
        p->AddBlock()->push_back({before.maxX + 5, 0});
    }
    EXPECT_EQ(stack.GetBounds().maxX, before.maxX + 5);

    stack.Clear();
    EXPECT_EQ(stack.GetSliceCount(), 0u);
}

// After a swap the back pointers must follow: slices name their new stack, and the strategy
// travels with its slices and names the new stack too. The thickness shows that properties are
// exchanged as well.
TEST(M2DSliceStack, SwapRepointsSlicesAndStrategies)
{
    M2DSliceStack a, b;
    FillStack(a, 2);
    FillStack(b, 1, 5000);
    a.SetSliceThickness(1);
    // Kept as a raw pointer for an identity check: the same strategy object has to turn up in the
    // other stack.
    auto* strategyOfA = a.GetCachingStrategy().get();
    a.Swap(b);
    ASSERT_EQ(a.GetSliceCount(), 1u);
    ASSERT_EQ(b.GetSliceCount(), 2u);
    EXPECT_EQ(a.GetSlice(0)->GetSliceStack(), &a);
    EXPECT_EQ(b.GetSlice(1)->GetSliceStack(), &b);
    EXPECT_EQ(b.GetCachingStrategy().get(), strategyOfA);
    EXPECT_EQ(strategyOfA->GetStack(), &b);
    EXPECT_EQ(b.GetSliceThickness(), 1);
    EXPECT_EQ(a.GetSliceThickness(), 0);
}

TEST(M2DSliceStack, StrategyTypes)
{
    M2DSliceStack stack;
    EXPECT_NE(dynamic_cast<M2DSliceStackCachingStrategyMultipleTempFiles*>(stack.GetCachingStrategy().get()), nullptr);
    FillStack(stack, 1);
    auto* old = stack.GetCachingStrategy().get();
    // The types run from 0 to 3, so 4 is out of range and must leave the current strategy object
    // in place.
    stack.SetCachingStrategy(4);
    EXPECT_EQ(stack.GetCachingStrategy().get(), old);
    stack.SetCachingStrategy(M2DSliceStack::ZRange);
    EXPECT_NE(dynamic_cast<M2DSliceStackCachingStrategyZRange*>(stack.GetCachingStrategy().get()), nullptr);
    // Slices made before keep the strategy that made them.
    EXPECT_EQ(static_cast<M2DSliceStackSlice*>(stack.GetSlice(0))->GetStrategy(), old);
    EXPECT_NE(old->GetNumber(), stack.GetCachingStrategy()->GetNumber());

    // The default is shared by all stacks, so it is put back as soon as one stack has been built
    // with it. Left changed, it would reach stacks made by later tests that expect multiple temp
    // files.
    M2DSliceStack::SetDefaultCachingStrategyType(M2DSliceStack::SingleTempFile);
    M2DSliceStack later;
    M2DSliceStack::SetDefaultCachingStrategyType(M2DSliceStack::MultipleTempFiles);
    EXPECT_NE(dynamic_cast<M2DSliceStackCachingStrategySingleTempFile*>(later.GetCachingStrategy().get()), nullptr);

    // Only the single-file strategy streams, and never additional contours.
    for (int type = 0; type < 4; ++type) {
        auto s = MakeStack(type);
        M2DSliceStackSlice* slice = s->GetOrCreateSlice(10);
        EXPECT_FALSE(slice->BeginAdditionalContoursOnDisk()) << type;
        EXPECT_EQ(slice->BeginVectorsOnDisk(), type == M2DSliceStack::SingleTempFile) << type;
    }
}

// AddSlice is called from several threads at once, and heights arrive in no fixed order. Sorting
// by height has to bring both stacks to the same sequence.
TEST(M2DSliceStack, ParallelFillEqualsSerialFill)
{
    constexpr int n = 300;
    M2DSliceStack serial, parallel;
    FillStack(serial, n);
#pragma omp parallel for schedule(dynamic)
    for (int i = 1; i <= n; ++i) {
        M2DSlice slice(M2DSliceZRange(i * 1000));
        Fill(slice, i);
        // Even numbers move their content into the stack and odd ones copy it, so both paths run
        // side by side.
        parallel.AddSlice(slice, i % 2 == 0);
    }
    ASSERT_EQ(parallel.GetSliceCount(), uint32_t(n));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(Text(*parallel.GetSlice(uint32_t(i))), Text(*serial.GetSlice(uint32_t(i)))) << i;
    EXPECT_EQ(parallel.GetBounds(), serial.GetBounds());
}

TEST(M2DSliceStack, ParallelEditsNeverLoseDataToParking)
{
    // Vectors have a budget of 10 slices: with eight threads each editing its own slices while
    // loading others, trims run all the time while edit accesses are open.
    constexpr int n = 200, edits = 16;
    M2DSliceStack stack;
    FillStack(stack, n, 1000, 8, 4);
#pragma omp parallel for schedule(dynamic)
    for (int i = 0; i < n; ++i) {
        // Each index belongs to one loop pass, so a slice is edited by a single thread while other
        // threads may load it.
        M2DSlice* slice = stack.GetSlice(uint32_t(i));
        for (int e = 0; e < edits; ++e) {
            // The access lives for one inner pass. It is opened before the load below, so a trim
            // started by that load finds this slice under edit and must leave its vectors in
            // memory.
            M2DSliceVectorsAccess v = slice->EditVectors();
            // Spreads the loads over the stack: i = 10 and e = 2 give 70 + 26, slice 96. Now and
            // then it hits the edited slice itself, as with i = 0 and e = 0.
            stack.GetSlice(uint32_t((i * 7 + e * 13) % n))->LoadVectors();
            v->head->push_back({e, e, e, e});
        }
    }
    for (uint32_t i = 0; i < uint32_t(n); ++i) {
        M2DSliceVectorsAccess v = stack.GetSlice(i)->EditVectors();
        // Fill leaves 5 entries and each edit adds one, so 21 are expected. An edit made on data
        // that had been parked would be missing here.
        EXPECT_EQ(v->head->size(), 5u + edits) << i;
    }
}

using M2DSliceStackStrategies = ChildTest;

TEST_F(M2DSliceStackStrategies, MultipleTempFilesTrimsEachKindToHalfItsLimit)
{
    InChild([this] {
        auto stack = MakeStack(M2DSliceStack::MultipleTempFiles);
        // Slices without vectors: trimming them writes nothing.
        for (int i = 1; i <= 11; ++i) {
            // Heights 1 to 11 take the vector list one past its limit of 10, which trims it to
            // half, 5.
            M2DSliceStackSlice* s = stack->GetOrCreateSlice(i);
            s->LoadVectors();
        }
        auto* strategy =
            static_cast<M2DSliceStackCachingStrategyMultipleTempFiles*>(stack->GetCachingStrategy().get());
        EXPECT_EQ(strategy->GetListedCount(M2DSliceStackSlice::Vectors), 5u);
        EXPECT_EQ(FileCount(Folder()), 0u);
        stack->Clear();

        // With real vectors the eleventh slice again causes the trim. The six oldest, indexes 0 to
        // 5, are parked and 6 to 10 stay. Eleven contours are still far below their own limit of
        // 100.
        FillStack(*stack, 11);
        EXPECT_EQ(LoadedCount(*stack, M2DSliceStackSlice::Vectors), 5u);
        for (uint32_t i = 0; i < 11; ++i)
            EXPECT_EQ(static_cast<M2DSliceStackSlice*>(stack->GetSlice(i))->IsLoaded(M2DSliceStackSlice::Vectors),
                      i >= 6)
                << i;
        EXPECT_EQ(LoadedCount(*stack, M2DSliceStackSlice::Contours), 11u);
        // The first eleven heights are replaced and ninety added. The 101st slice overruns the
        // limit of 100 for contours and additional contours, which are cut to 50 each.
        FillStack(*stack, 101);
        EXPECT_EQ(LoadedCount(*stack, M2DSliceStackSlice::Contours), 50u);
        EXPECT_EQ(LoadedCount(*stack, M2DSliceStackSlice::AdditionalContours), 50u);
        EXPECT_LE(LoadedCount(*stack, M2DSliceStackSlice::Points), 10u);
        EXPECT_GT(FileCount(Folder()), 0u);
        // The files belong to the stack's components, so destroying the stack must remove them
        // from the folder.
        stack.reset();
        EXPECT_EQ(FileCount(Folder()), 0u);
    });
}

// What a reader summarises as layers go by: every component that leaves memory is shown to
// the watcher first, with its content still there, and none that is being edited.
TEST_F(M2DSliceStackStrategies, TheParkWatcherSeesEachComponentBeforeItLeavesMemory)
{
    InChild([] {
        auto stack = MakeStack(M2DSliceStack::MultipleTempFiles);
        // A set, because a component can be loaded and parked more than once; height and kind
        // identify it.
        std::set<std::pair<int32_t, int>> told;
        bool withoutContent = false;
        stack->SetParkWatcher([&](M2DSliceStackSlice& s, int kind) {
            const auto k = M2DSliceStackSlice::EKind(kind);
            told.emplace(s.GetHeight(), kind);
            // Collected in a flag and checked after the run. One call with a component that is
            // gone, empty or under edit is enough to set it for good.
            withoutContent = withoutContent || !s.IsLoaded(k) || s.IsEmpty(k) || s.IsPinned(k);
        });
        FillStack(*stack, 30);
        size_t parked = 0;
        for (uint32_t i = 0; i < stack->GetSliceCount(); ++i) {
            auto* s = static_cast<M2DSliceStackSlice*>(stack->GetSlice(i));
            for (auto kind : {M2DSliceStackSlice::Contours, M2DSliceStackSlice::Vectors, M2DSliceStackSlice::Points,
                              M2DSliceStackSlice::AdditionalContours})
                if (!s->IsLoaded(kind)) {
                    ++parked;
                    EXPECT_TRUE(told.count({s->GetHeight(), kind})) << s->GetHeight() << " kind " << kind;
                }
        }
        EXPECT_GT(parked, 0u);
        EXPECT_FALSE(withoutContent);
        // Removed, it hears nothing more.
        const size_t before = told.size();
        // The watcher holds references to told and withoutContent, which are destroyed before the
        // stack because they were declared after it. Clearing it here also ends that dependence.
        stack->SetParkWatcher({});
        // A step of 1001 gives thirty new heights, none of them a multiple of 1000, so the stack
        // grows to 60 slices and goes on trimming without a watcher.
        FillStack(*stack, 30, 1001);
        EXPECT_EQ(told.size(), before);
    });
}

// A trim parks its components together: when their writes fail, every one of them keeps
// its data, and each says so.
TEST_F(M2DSliceStackStrategies, ATrimWhoseWritesFailKeepsAllItsData)
{
    InChild([] {
        StatusRecorder status;
        auto stack = MakeStack(M2DSliceStack::MultipleTempFiles);
        // Point records of 160 KB each: six of them overrun the limit set below.
        FillStack(*stack, 10, 1000, 40, 20000);
        // By default this signal ends the process when a file outgrows its limit. Ignored, the
        // write fails with an error that the trim can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{262144, 262144};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        M2DSlice eleventh(M2DSliceZRange(11000));
        Fill(eleventh, 11, 40, 20000);
        // The eleventh slice overruns the budget of 10 and the trim tries to park the six oldest
        // points: 960 KB against a limit of 256 KB.
        stack->AddSlice(eleventh, true);

        size_t failed = 0;
        for (const std::wstring& w : status.warnings)
            failed += w.find(L"could not be written") != std::wstring::npos;
        // One warning for each component of the failed trim, 11 - 5 = 6, although the first record
        // alone would have fitted below the limit.
        EXPECT_EQ(failed, 6u);
        for (uint32_t i = 0; i < 6; ++i) {
            auto* s = static_cast<M2DSliceStackSlice*>(stack->GetSlice(i));
            EXPECT_TRUE(s->IsLoaded(M2DSliceStackSlice::Points)) << i;
            // Made afresh from the same seed, so the comparison does not lean on data that went
            // through the stack.
            M2DSlice expected(M2DSliceZRange(int32_t(i + 1) * 1000));
            Fill(expected, int32_t(i + 1), 40, 20000);
            EXPECT_EQ(Body(*s), Body(expected)) << i;
        }
    });
}

// The list of this strategy is shared: 60 slices of one stack and 40 of the other fill it to
// exactly 100, and one more pushes out the oldest, whichever stack owns it.
TEST_F(M2DSliceStackStrategies, SingleTempFileKeepsAHundredWholeSlicesOverAllStacks)
{
    InChild([] {
        auto a = MakeStack(M2DSliceStack::SingleTempFile);
        auto b = MakeStack(M2DSliceStack::SingleTempFile);
        FillStack(*a, 60);
        FillStack(*b, 40);
        EXPECT_EQ(M2DSliceStackCachingStrategySingleTempFile::GetListedCount(), 100u);
        auto* first = static_cast<M2DSliceStackSlice*>(a->GetSlice(0));
        auto* second = static_cast<M2DSliceStackSlice*>(a->GetSlice(1));
        // Re-touching a listed slice only moves it to the end.
        first->LoadPoints();
        EXPECT_TRUE(second->IsLoaded(M2DSliceStackSlice::Contours));
        M2DSlice extra(M2DSliceZRange(999999));
        Fill(extra, 1);
        b->AddSlice(extra);
        EXPECT_EQ(M2DSliceStackCachingStrategySingleTempFile::GetListedCount(), 100u);
        // A slice leaves as a whole. The second one had become the oldest after the first was
        // touched again, so all four of its components go.
        for (auto kind : {M2DSliceStackSlice::Contours, M2DSliceStackSlice::Vectors, M2DSliceStackSlice::Points,
                          M2DSliceStackSlice::AdditionalContours}) {
            EXPECT_FALSE(second->IsLoaded(kind)) << kind;
            EXPECT_TRUE(first->IsLoaded(kind)) << kind;
        }
        a.reset();
        // One of the 60 slices was already pushed out, so the destroyed stack takes 59 entries
        // with it and 41 of the other stack remain.
        EXPECT_EQ(M2DSliceStackCachingStrategySingleTempFile::GetListedCount(), 41u);
    });
}

TEST_F(M2DSliceStackStrategies, ZRangeWindowFollowsTheTouchedHeight)
{
    InChild([] {
        auto stack = MakeStack(M2DSliceStack::ZRange);
        auto* strategy = static_cast<M2DSliceStackCachingStrategyZRange*>(stack->GetCachingStrategy().get());
        std::vector<M2DSliceStackSlice*> slices;
        for (int32_t h : {0, 50000, 100000, 170000}) {
            slices.push_back(stack->GetOrCreateSlice(h));
            M2DSlice content{M2DSliceZRange(h)};
            Fill(content, h);
            M2DSlice::Assign(*slices.back(), content, true);
        }
        // Filling touched every height; start over with all four loaded.
        for (auto* s : slices)
            s->LoadContours();
        const auto K = M2DSliceStackSlice::Contours;
        // Height 0 becomes the centre of a window of 60000 to either side; the slices at 100000
        // and 170000 fall outside and are dropped.
        slices[0]->LoadContours();
        EXPECT_EQ(strategy->GetWindowLower(K), -60000);
        EXPECT_EQ(strategy->GetWindowUpper(K), 60000);
        EXPECT_FALSE(slices[3]->IsLoaded(K)); // above the new window
        EXPECT_FALSE(slices[2]->IsLoaded(K));
        // 50000 lies inside the window, so the touch must not move it.
        slices[1]->LoadContours();
        EXPECT_EQ(strategy->GetWindowLower(K), -60000);
        // 100000 is above 60000, so the window is centred anew and reaches from 40000 to 160000.
        // Height 0 drops out, while 50000 is still inside.
        slices[2]->LoadContours();
        EXPECT_EQ(strategy->GetWindowLower(K), 40000);
        EXPECT_EQ(strategy->GetWindowUpper(K), 160000);
        EXPECT_FALSE(slices[0]->IsLoaded(K));
        EXPECT_TRUE(slices[1]->IsLoaded(K));
        EXPECT_TRUE(slices[2]->IsLoaded(K));
    });
}

TEST_F(M2DSliceStackStrategies, ThousandSlicesReloadEqualWithinBudget)
{
    InChild([this] {
        M2DSliceStack reference;
        // This strategy keeps everything in memory, so the expected texts never depend on a
        // reload.
        reference.SetCachingStrategy(M2DSliceStack::NoTempFiles);
        FillStack(reference, 1000, 1000, 24, 30);
        std::vector<std::string> expected;
        for (uint32_t i = 0; i < 1000; ++i)
            expected.push_back(Text(*reference.GetSlice(i)));
        for (int type = 0; type < 4; ++type) {
            auto stack = MakeStack(type);
            FillStack(*stack, 1000, 1000, 24, 30);
            // The first pass reads upwards and the second downwards, so slices are reloaded in
            // both directions.
            for (int pass = 0; pass < 2; ++pass)
                for (uint32_t i = 0; i < 1000; ++i)
                    ASSERT_EQ(Text(*stack->GetSlice(pass ? 999 - i : i)), expected[pass ? 999 - i : i])
                        << type << " " << i;
            // Counted before GetBounds is called, so the numbers show what the two passes left in
            // memory.
            const size_t contours = LoadedCount(*stack, M2DSliceStackSlice::Contours);
            const size_t vectors = LoadedCount(*stack, M2DSliceStackSlice::Vectors);
            const size_t points = LoadedCount(*stack, M2DSliceStackSlice::Points);
            switch (type) {
            case M2DSliceStack::NoTempFiles: EXPECT_EQ(contours, 1000u); break;
            case M2DSliceStack::MultipleTempFiles:
                EXPECT_LE(contours, 100u);
                EXPECT_LE(vectors, 10u);
                EXPECT_LE(points, 10u);
                break;
            case M2DSliceStack::SingleTempFile:
                EXPECT_LE(contours, 100u);
                EXPECT_LE(points, 100u);
                break;
            // 120000 / 1000 makes 120 steps, and with both ends of the window included that is 121
            // heights.
            default: EXPECT_LE(contours, 121u); // a 120000-unit window over 1000-unit steps
            }
            EXPECT_EQ(stack->GetBounds(), reference.GetBounds());
        }
        // The shared file stays current until the process ends.
        EXPECT_LE(FileCount(Folder()), 1u);
    });
}

TEST(M2DSliceStack, SlicesPulledFromASourceAreForgottenNotParked)
{
    auto source = std::make_shared<M2DSliceStack>();
    FillStack(*source, 3);
    auto target = MakeStack(M2DSliceStack::MultipleTempFiles);
    M2DSliceStackSlice* pulled = target->GetOrCreateSlice(-5);
    // Attaching only notes where the content comes from; the first read pulls it. The counter of
    // the source rises with each pull, so the second read below must leave it at 1.
    pulled->AttachSource(source, 1);
    EXPECT_FALSE(pulled->IsPulled());
    EXPECT_EQ(Body(*pulled), Body(*source->GetSlice(1)));
    EXPECT_EQ(source->GetAccessCounter(), 1u);
    Body(*pulled);
    EXPECT_EQ(source->GetAccessCounter(), 1u);

    // Pushed out of every list by a hundred other slices: dropped, pulled again on access.
    FillStack(*target, 101);
    EXPECT_FALSE(pulled->IsPulled());
    // Content that can be pulled again is not written, so no temp file may be attached after it
    // was dropped.
    EXPECT_FALSE(pulled->GetContours().GetTempFile());
    EXPECT_EQ(Body(*pulled), Body(*source->GetSlice(1)));
    EXPECT_EQ(source->GetAccessCounter(), 2u);

    // A change detaches it and invalidates the stack's bounds.
    target->GetBounds();
    // Opening an edit access counts as a change even when nothing is altered. The slice keeps the
    // pulled content as its own and lets go of the source.
    pulled->EditPoints().Release();
    EXPECT_FALSE(pulled->HasSource());
    EXPECT_TRUE(pulled->IsPulled());
    EXPECT_EQ(Body(*pulled), Body(*source->GetSlice(1)));
    M2DSliceBounds expected;
    for (uint32_t i = 0; i < target->GetSliceCount(); ++i) {
        target->GetSlice(i)->UpdateBounds();
        expected.Add(target->GetSlice(i)->GetBounds());
    }
    EXPECT_EQ(target->GetBounds(), expected);
}

TEST_F(M2DSliceStackStrategies, SingleTempFileStreamsComponentsIntoTheSharedFile)
{
    InChild([] {
        auto stack = MakeStack(M2DSliceStack::SingleTempFile);
        M2DSliceStackSlice* slice = stack->GetOrCreateSlice(42);
        // Has to come before any entry is added: from here on contours go to the file as they are
        // built and are not gathered in memory.
        ASSERT_TRUE(slice->BeginContoursOnDisk());
        M2DSliceComponentContours& contours = slice->GetContours();
        const uint32_t e = contours.AddStoredEntry();
        contours.GetStoredEntry(e).outer = 0;
        contours.GetStoredEntry(e).vectorType = VectorType(3, 9);
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t xy[2] = {i, -i};
            ASSERT_TRUE(contours.AddStoredItem(xy));
        }
        EXPECT_EQ(contours.GetTempFile(), M2DSliceTempFile::GetCurrentSharedFile());
        slice->LoadContours(); // loaded by the touch already
        EXPECT_TRUE(contours.IsLoaded());
        // Read back from the file: the vector type values 3 and 9 and the four points, in the
        // order in which they were added.
        EXPECT_EQ(Text(contours.GetLayer()), "C01t3f0,9,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1:0 0;1 -1;2 -2;3 -3;");
    });
}

TEST(MSliceFileParameters, DefaultsAndCopies)
{
    MSliceFileParameters p;
    EXPECT_EQ(p.formatCode, 0);
    EXPECT_EQ(std::wstring(p.fileName.GET()), L"part.sli");
    // Compared by position, so a new field has to be added to this list and to the expected values
    // at the same place.
    const std::vector<int64_t> defaults = {p.sliceThickness, p.parameterA,  p.parameterB, p.length1,    p.length2,
                                           p.halfLength1,    p.halfLength2, p.flag1,      p.flag2,      p.flag3,
                                           p.flag4,          p.flag5,       p.parameterC, p.parameterD, p.flag6,
                                           p.parameterE,     p.parameterF,  p.parameterG, p.parameterH, p.flag7,
                                           p.flag8};
    EXPECT_EQ(defaults, (std::vector<int64_t>{2500, 200, 0, 3000, 3000, 1500, 1500, 1, 1, 1, 0, 1, 1400, 3, 0, 0,
                                              80000, 2000, -2000, 1, 0}));
    const MSliceFileParameters viewer(1234, 56);
    EXPECT_EQ(viewer.sliceThickness, 1234);
    EXPECT_EQ(viewer.parameterB, 56);
    MSliceFileParameters q;
    q.formatCode = 4;
    q.fileName = L"y.slc";
    q.parameterE = 9;
    q.flag8 = 1;
    // The four fields set on q all differ from the defaults, so a field skipped by the assignment
    // would keep its old value and be noticed.
    p = q;
    EXPECT_EQ(p.formatCode, 4);
    EXPECT_EQ(std::wstring(p.fileName.GET()), L"y.slc");
    EXPECT_EQ(p.parameterE, 9);
    EXPECT_EQ(p.flag8, 1);
}
