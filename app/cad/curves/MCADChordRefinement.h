#pragma once
// The chord halving the curves share: a parameter list and its points, walked from the left.
#include <cstddef>
#include <iterator>

// A chord whose middle splits (split(p0, p1, m, middle) true, middle set by it) gets m and
// its point inserted, and its left half is tested next. Stops when the pairs run out (true)
// or the lists reach capFactor times their start length (false).
template <class Params, class Points, class Point, class Split>
bool MCADRefineChords(Params& params, Points& points, size_t capFactor, Point middle, Split split)
{
    if (params.size() < 2)
        return true;
    const size_t cap = params.size() * capFactor;
    auto s0 = params.begin();
    auto p0 = points.begin();
    while (params.size() < cap) {
        const auto s1 = std::next(s0);
        if (s1 == params.end())
            return true;
        const auto p1 = std::next(p0);
        const double m = (*s0 + *s1) / 2.0;
        if (split(*p0, *p1, m, middle)) {
            params.insert(s1, m);
            points.insert(p1, middle);
        } else {
            s0 = s1;
            p0 = p1;
        }
    }
    return false;
}
