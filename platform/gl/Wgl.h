#pragma once
// OpenGL for device contexts, headless: every context renders into an off-screen surface
// of Mesa through EGL (the surfaceless platform, one display for the process's life,
// compatibility profile). Pixels reach the device context's bitmap (a memory context's
// selected bitmap, a window's client surface) at SwapBuffers, when the context is released
// from the thread, and before GDI reads that bitmap while the context is current here.
// Pixel formats: every suitable EGL configuration appears twice as a driver format (one for
// windows, double-buffered; one for bitmaps), then one generic software format
// (PFD_GENERIC_FORMAT) for windows.
#include "platform/win/gdi/Gdi.h"

struct HGLRC__;
using HGLRC = HGLRC__*;
using PROC = void (*)();

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);
using LPPIXELFORMATDESCRIPTOR = PIXELFORMATDESCRIPTOR*;

#define PFD_TYPE_RGBA 0
#define PFD_TYPE_COLORINDEX 1
#define PFD_MAIN_PLANE 0
#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_STEREO 0x00000002
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_DRAW_TO_BITMAP 0x00000008
#define PFD_SUPPORT_GDI 0x00000010
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_GENERIC_FORMAT 0x00000040
#define PFD_NEED_PALETTE 0x00000080
#define PFD_GENERIC_ACCELERATED 0x00001000
#define PFD_DEPTH_DONTCARE 0x20000000
#define PFD_DOUBLEBUFFER_DONTCARE 0x40000000

// WGL_ARB_pixel_format / WGL_ARB_multisample attributes.
#define WGL_NUMBER_PIXEL_FORMATS_ARB 0x2000
#define WGL_DRAW_TO_WINDOW_ARB 0x2001
#define WGL_DRAW_TO_BITMAP_ARB 0x2002
#define WGL_ACCELERATION_ARB 0x2003
#define WGL_SUPPORT_GDI_ARB 0x200F
#define WGL_SUPPORT_OPENGL_ARB 0x2010
#define WGL_DOUBLE_BUFFER_ARB 0x2011
#define WGL_PIXEL_TYPE_ARB 0x2013
#define WGL_COLOR_BITS_ARB 0x2014
#define WGL_RED_BITS_ARB 0x2015
#define WGL_GREEN_BITS_ARB 0x2017
#define WGL_BLUE_BITS_ARB 0x2019
#define WGL_ALPHA_BITS_ARB 0x201B
#define WGL_DEPTH_BITS_ARB 0x2022
#define WGL_STENCIL_BITS_ARB 0x2023
#define WGL_NO_ACCELERATION_ARB 0x2025
#define WGL_GENERIC_ACCELERATION_ARB 0x2026
#define WGL_FULL_ACCELERATION_ARB 0x2027
#define WGL_TYPE_RGBA_ARB 0x202B
#define WGL_SAMPLE_BUFFERS_ARB 0x2041
#define WGL_SAMPLES_ARB 0x2042

using PFNWGLCHOOSEPIXELFORMATARBPROC = BOOL (*)(HDC, const int*, const float*, UINT, int*, UINT*);
using PFNWGLGETEXTENSIONSSTRINGARBPROC = const char* (*)(HDC);
using PFNWGLGETPIXELFORMATATTRIBIVARBPROC = BOOL (*)(HDC, int, int, UINT, const int*, int*);

extern "C" {
// The best format of the table for the descriptor (flags asked for are required), 0 if none.
HVN_PLATFORM_API int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
// Once per window (every context of the window shares it) or memory context.
HVN_PLATFORM_API BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
HVN_PLATFORM_API int GetPixelFormat(HDC dc);
// The number of formats; fills the descriptor of `format` when given.
HVN_PLATFORM_API int DescribePixelFormat(HDC dc, int format, UINT size, LPPIXELFORMATDESCRIPTOR descriptor);
HVN_PLATFORM_API BOOL SwapBuffers(HDC dc);

HVN_PLATFORM_API HGLRC wglCreateContext(HDC dc);
HVN_PLATFORM_API BOOL wglDeleteContext(HGLRC context);
// Null for both releases the calling thread's context (its pixels reach the bitmap first).
HVN_PLATFORM_API BOOL wglMakeCurrent(HDC dc, HGLRC context);
HVN_PLATFORM_API HGLRC wglGetCurrentContext();
HVN_PLATFORM_API HDC wglGetCurrentDC();
HVN_PLATFORM_API BOOL wglShareLists(HGLRC first, HGLRC second);
// WGL extension functions by name, else OpenGL entry points.
HVN_PLATFORM_API PROC wglGetProcAddress(const char* name);
// Display lists `base` .. `base + count - 1` draw the glyphs `first` .. with glBitmap, in
// the context's font (FreeType, DejaVu Sans), advancing the raster position.
HVN_PLATFORM_API BOOL wglUseFontBitmapsW(HDC dc, DWORD first, DWORD count, DWORD base);
}

namespace hvn::win {
// The caller has read what the calling thread's current context drew (into a picture of its
// own that it presents itself): releasing the context does not copy those pixels into the
// device context's bitmap. Making a context current, SwapBuffers and GDI reading the bitmap
// still copy as always. False when no context is current.
HVN_PLATFORM_API bool MarkGlPixelsTaken();
// Test hook: the next `count` calls of wglCreateContext fail.
HVN_PLATFORM_API void FailNextGlContexts(int count);
// Test hook: what the driver offers. Without multisampling the sample formats and
// "WGL_ARB_multisample" go; without the generic or the driver formats those go from the
// table. Contexts made before keep their formats' numbers only when the table is unchanged.
// Without buffer objects wglGetProcAddress offers none of the ARB buffer-object entry points.
struct WglDriverOptions {
    bool multisample = true;
    bool genericFormat = true;
    bool driverFormats = true;
    bool bufferObjects = true;
};
HVN_PLATFORM_API void SetWglDriverOptions(const WglDriverOptions& options);
} // namespace hvn::win
