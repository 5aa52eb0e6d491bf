// A support plane's profile of n spans (n / 2 ranges along the plane, two spans stacked in
// each) under random SplitAt and FindSpan. BM_SpanFind and BM_SpanSplit run the profile as
// the support code keeps it (spans ordered by (x1, lower1) in one array, found by binary
// search); BM_SpanListWalk finds the same spans by walking a linked list from its first
// span, as a list without an index must. Before anything is timed, 4000 random splits and
// finds on 10^4 spans must give the same spans, in the same order, as a plain list worked
// by hand. No open peer keeps such profiles; none is run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <list>
#include <random>
#include <vector>

#include "support/PlaneProfile.h"

namespace {

struct Plain {
    float x1, x2, lower1, lower2, upper1, upper2;
    bool operator==(const Plain&) const = default;
};

// The ranges [i / m, (i + 1) / m], each with a low and a high span.
std::vector<Plain> Ranges(int64_t n)
{
    const int64_t m = n / 2;
    std::vector<Plain> out;
    for (int64_t i = 0; i < m; ++i) {
        const float a = float(i) / float(m), b = float(i + 1) / float(m);
        out.push_back({a, b, 0, 10, 100, 110});
        out.push_back({a, b, 200, 210, 300, 310});
    }
    return out;
}

void Fill(PlaneProfile& profile, const std::vector<Plain>& rows)
{
    ReleaseSpans(profile);
    for (const Plain& r : rows) {
        ProfileSpan* s = TakeSpan();
        *s = ProfileSpan{0, r.x1, r.x2, r.lower1, r.lower2, r.upper1, r.upper2};
        InsertSpanOrdered(s, profile.Last(), profile);
    }
}

float Lerp(float x, float xa, float za, float xb, float zb)
{
    return float(za + (double(x) - xa) / (double(xb) - xa) * (double(zb) - za));
}

// The plain list: find by a walk from the front, split every span that holds x and put
// the right part before the first later span whose key is not below its own.
int PlainFind(const std::list<Plain>& list, float x)
{
    int i = 0;
    for (const Plain& p : list) {
        if (p.x2 >= x)
            return i;
        ++i;
    }
    return -1;
}

void PlainSplit(std::list<Plain>& list, float x)
{
    if (!(x > 0 && x < 1))
        return;
    std::vector<Plain> rights;
    for (Plain& p : list)
        if (p.x1 < x && x < p.x2) {
            const float lower = Lerp(x, p.x1, p.lower1, p.x2, p.lower2);
            const float upper = Lerp(x, p.x1, p.upper1, p.x2, p.upper2);
            rights.push_back({x, p.x2, lower, p.lower2, upper, p.upper2});
            p.x2 = x;
            p.lower2 = lower;
            p.upper2 = upper;
        }
    for (const Plain& r : rights) {
        auto it = list.begin();
        while (it != list.end() && (it->x1 < r.x1 || (it->x1 == r.x1 && it->lower1 < r.lower1)))
            ++it;
        list.insert(it, r);
    }
}

bool Check()
{
    const std::vector<Plain> rows = Ranges(10000);
    PlaneProfile profile;
    Fill(profile, rows);
    std::list<Plain> plain(rows.begin(), rows.end());
    std::mt19937 random(38110);
    std::uniform_real_distribution<float> where(0.0f, 1.0f);
    for (int step = 0; step < 4000; ++step) {
        const float x = where(random);
        if (step % 2) {
            SplitAt(profile, nullptr, x);
            PlainSplit(plain, x);
        }
        const ProfileSpan* found = FindSpan(profile, x);
        const int index = PlainFind(plain, x);
        if ((found == nullptr) != (index < 0) || (found && profile.IndexOf(found) != size_t(index)))
            return false;
    }
    std::vector<Plain> got;
    for (const ProfileSpan* s : profile.Spans())
        got.push_back({s->x1, s->x2, s->lower1, s->lower2, s->upper1, s->upper2});
    return got == std::vector<Plain>(plain.begin(), plain.end());
}

const bool g_checked = [] {
    if (!Check()) {
        std::fprintf(stderr, "bench_span_profile: the profile and the plain list differ\n");
        std::exit(1);
    }
    return true;
}();

std::vector<float> Places(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> where(0.0f, 1.0f);
    std::vector<float> out(count);
    for (float& x : out)
        x = where(random);
    return out;
}

void BM_SpanFind(benchmark::State& state)
{
    PlaneProfile profile;
    Fill(profile, Ranges(state.range(0)));
    const std::vector<float> xs = Places(4096, 1);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FindSpan(profile, xs[i++ & 4095]));
    state.SetItemsProcessed(state.iterations());
}

// Splits at random places; the profile is built again (untimed) every 1024 splits so that
// its size stays near n.
void BM_SpanSplit(benchmark::State& state)
{
    const std::vector<Plain> rows = Ranges(state.range(0));
    PlaneProfile profile;
    Fill(profile, rows);
    const std::vector<float> xs = Places(4096, 2);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SplitAt(profile, nullptr, xs[i++ & 4095]));
        if ((i & 1023) == 0) {
            state.PauseTiming();
            Fill(profile, rows);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SpanListWalk(benchmark::State& state)
{
    const std::vector<Plain> rows = Ranges(state.range(0));
    const std::list<Plain> plain(rows.begin(), rows.end());
    const std::vector<float> xs = Places(4096, 1);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainFind(plain, xs[i++ & 4095]));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_SpanFind)->Arg(10000)->Arg(40000)->Arg(100000);
BENCHMARK(BM_SpanSplit)->Arg(10000)->Arg(40000)->Arg(100000);
BENCHMARK(BM_SpanListWalk)->Arg(10000)->Arg(40000)->Arg(100000);
