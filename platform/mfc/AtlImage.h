#pragma once
// The ATL image class over a DIB section: made at a size and depth, drawn into through a
// memory context, saved with the encoder its file name's extension names (or the format
// given) and loaded through the GDI+ decoders.
#include <cstdint>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/gdi/Gdi.h"

extern HVN_PLATFORM_API const GUID GUID_NULL;
// Format identifiers a caller may pass to Save.
extern HVN_PLATFORM_API const GUID ImageFormatBMP;
extern HVN_PLATFORM_API const GUID ImageFormatJPEG;
extern HVN_PLATFORM_API const GUID ImageFormatPNG;

class HVN_PLATFORM_API CImage {
public:
    static constexpr DWORD createAlphaChannel = 0x01;

    CImage() = default;
    ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // 24 or 32 bits; a positive height is bottom-up, as DIB sections are.
    BOOL Create(int width, int height, int bitsPerPixel, DWORD flags = 0);
    void Destroy();
    bool IsNull() const { return m_bitmap == nullptr; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBPP() const { return m_bpp; }
    // The first byte of the top row; the pitch is negative for bottom-up pictures.
    void* GetBits();
    int GetPitch() const;
    operator HBITMAP() const { return m_bitmap; }

    // A memory context holding the picture, shared by nested calls.
    HDC GetDC() const;
    void ReleaseDC() const;

    // E_FAIL when no encoder fits (an unknown extension) or the picture is empty.
    HRESULT Save(const wchar_t* fileName, const GUID& fileType = GUID_NULL) const;
    HRESULT Load(const wchar_t* fileName);
    // The whole rest of the stream; a picture with alpha keeps it straight (not
    // premultiplied), as GetBits shows it.
    HRESULT Load(IStream* stream);

private:
    HRESULT LoadBytes(const std::vector<uint8_t>& bytes);

    HBITMAP m_bitmap = nullptr;
    void* m_bits = nullptr;
    int m_width = 0, m_height = 0, m_bpp = 0;
    bool m_alpha = false;
    bool m_topDown = false;
    mutable HDC m_dc = nullptr;
    mutable HGDIOBJ m_oldBitmap = nullptr;
    mutable int m_dcUses = 0;
};
