#pragma once
// A device context over a surface whose pixels live elsewhere: a memory context on a
// top-down 32-bit DIB section the surface fills when it is taken and reads back when it is
// given back (the memory DirectDraw and the recording Direct3D 9 surfaces).
#include <cstdint>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"

namespace hvn::d3d {

struct SurfaceDC {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* bits = nullptr; // width × height pixels, row by row from the top

    // False (and nothing held) when the section or the context cannot be made.
    bool Open(int width, int height)
    {
        const BITMAPINFO info = TopDownInfo32(width, height);
        void* memoryBits = nullptr;
        HDC memory = ::CreateCompatibleDC(nullptr);
        HBITMAP section = memory ? ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &memoryBits, nullptr, 0) : nullptr;
        if (!section) {
            if (memory)
                ::DeleteDC(memory);
            return false;
        }
        dc = memory;
        bitmap = section;
        previous = ::SelectObject(dc, bitmap);
        bits = static_cast<uint32_t*>(memoryBits);
        return true;
    }
    // Drawing into the context has landed in `bits` once this returns.
    void Flush() const { ::GdiFlush(); }
    void Close()
    {
        if (!dc)
            return;
        ::SelectObject(dc, previous);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        dc = nullptr;
        bitmap = nullptr;
        previous = nullptr;
        bits = nullptr;
    }
};

} // namespace hvn::d3d
