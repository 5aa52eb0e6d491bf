#pragma once
// The outline checks as every pair of rings tested edge against edge, in order: the
// reference the swept checks must agree with, answer and highlighted outline alike.
#include <vector>

#include "support/editing/edit2d/Edit2DTools.h"
#include "support/editing/edit2d/OutlineChecks.h"

namespace outlinecheckref {

inline bool RingsCross(const Edit2D::Outline& first, const Edit2D::Outline& second)
{
    if (first.size() < 2 || second.size() < 2)
        return false;
    for (size_t k = 0; k < first.size(); ++k)
        for (size_t m = 0; m < second.size(); ++m)
            if (Edit2D::SegmentsCross(first[k], first[(k + 1) % first.size()], second[m],
                                      second[(m + 1) % second.size()]))
                return true;
    return false;
}

inline Edit2D::OutlineCheck Disjoint(const std::vector<Edit2D::Outline>& outlines)
{
    for (size_t i = 0; i < outlines.size(); ++i)
        for (size_t j = i; j < outlines.size(); ++j)
            if (RingsCross(outlines[i], outlines[j]))
                return Edit2D::OutlineCheck{false, int(i)};
    return Edit2D::OutlineCheck{};
}

inline Edit2D::OutlineCheck InsideBorder(const std::vector<Edit2D::Outline>& outlines,
                                         const std::vector<Edit2D::Outline>& borders)
{
    for (size_t i = 0; i < outlines.size(); ++i)
        for (const Edit2D::Outline& border : borders)
            if (RingsCross(outlines[i], border))
                return Edit2D::OutlineCheck{false, int(i)};
    return Edit2D::OutlineCheck{};
}

} // namespace outlinecheckref
