#pragma once
// The picture of a cursor loaded from a monochrome cursor resource, for display back-ends
// that draw it themselves.
#include <cstdint>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Geometry.h"
#include "platform/win/window/Window.h"

namespace hvn::win {

// Its pixels row by row from the top, each kTransparent, kBlack, kWhite or kInverted (the
// screen under it).
struct CursorPicture {
    enum : uint8_t { kTransparent = 0, kBlack = 1, kWhite = 2, kInverted = 3 };
    int width = 0, height = 0;
    POINT hotSpot{0, 0};
    std::vector<uint8_t> pixels;
    bool Empty() const { return pixels.empty(); }
};

// Empty for a system or file cursor, another kind of picture or a damaged resource.
HVN_PLATFORM_API CursorPicture CursorPictureOf(HCURSOR cursor);

} // namespace hvn::win
