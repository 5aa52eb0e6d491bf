#pragma once
// The pixels of a software drawing target, and snapshots of them for read-back.
#include <cstdint>
#include <memory>

#include "platform/win/Types.h"
#include "platform/win/gdi/RasterDC.h"

class CDC;
class IVColorBufferCopy;

class IVColorBuffer {
public:
    virtual ~IVColorBuffer() = default;
    virtual bool Lock() = 0;
    virtual void Unlock() = 0;
    // Null when the buffer has no pixels.
    virtual uint32_t* GetBits() = 0;
    virtual HDC GetHDC() = 0;
    // A packed colour (red in the low byte) in the buffer's pixel order.
    virtual uint32_t ToNative(uint32_t rgba) const = 0;
    virtual void Fill(COLORREF colour) = 0;
    virtual void FillGradient(COLORREF colour) = 0;
    // The whole buffer stretched into `rect` of the target's context.
    virtual void BlitTo(IVColorBuffer* target, const RECT& rect) = 0;
    // The part of the picture under the context's clip box, onto that box.
    virtual void Present(CDC* dc) = 0;
    virtual bool Create(int width, int height) = 0;
    virtual void Release() = 0;
    virtual std::unique_ptr<IVColorBufferCopy> CreateCopy() = 0;
};

class IVColorBufferCopy {
public:
    virtual ~IVColorBufferCopy() = default;
    virtual void Capture() = 0;
    // True when Capture reads the frame from the renderer while it still holds the surface
    // (then the renderer's release need not move the pixels anywhere else first); false when
    // the picture is there only once the renderer has let the surface go.
    virtual bool CapturesWhileAttached() const { return false; }
    // A memory context holding the picture itself, for drawing on it in place (the picture is
    // then no longer the clean frame); null where the copy keeps its pixels elsewhere.
    virtual HDC GetPictureDC() const { return nullptr; }
    virtual void BitBltTo(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, DWORD rop) = 0;
};
