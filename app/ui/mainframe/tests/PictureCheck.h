#pragma once
// Whether pixels read back show a picture and not a flat square: at least 8 colours, none
// of them on over 70 % of the area.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace frametest {

template <class Pixel>
bool LooksLikeAPicture(std::vector<Pixel> pixels)
{
    std::sort(pixels.begin(), pixels.end());
    size_t colours = 0, longest = 0;
    for (size_t i = 0; i < pixels.size();) {
        size_t j = i;
        while (j < pixels.size() && pixels[j] == pixels[i])
            ++j;
        ++colours;
        longest = std::max(longest, j - i);
        i = j;
    }
    return colours >= 8 && longest * 10 <= pixels.size() * 7;
}

} // namespace frametest
