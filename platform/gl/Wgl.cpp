/*
 * Maps the WGL calls onto EGL: a lazily built table turns EGL configurations into numbered pixel
 * formats, and each context draws into a pbuffer that is copied to a GDI raster with glReadPixels.
 * A caller picks a format number, sets it on the device context, creates a context from it and
 * makes that current, which ties context, pbuffer and raster together. From then on ReadBack moves
 * the pixels, called from SwapBuffers, from Release or from the raster's flushPending callback.
 * The format table, the window formats and the live contexts sit in one process-wide object, and
 * the functions that change them hold the GDI lock. Which context is current is kept per thread.
 */
#include "platform/gl/Wgl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/win/gdi/GlyphSource.h"
#include "platform/win/Errors.h"
#include "platform/win/gdi/GdiState.h"
#include "platform/win/window/DisplayBackend.h"

using namespace hvn::win::gdi;

namespace {

// One entry of the pixel format table. The same EGL configuration can stand in several entries
// that differ only in the flags of the descriptor.
struct Format {
    EGLConfig config = nullptr;
    PIXELFORMATDESCRIPTOR pfd{};
    int samples = 0;
};

// What an HGLRC points to. The surface is made by wglMakeCurrent, not at creation, and stays with
// the context after a release so that the next raster of the same size can reuse it.
struct GlContext {
    EGLContext egl = EGL_NO_CONTEXT;
    // Format number, counted from 1. wglMakeCurrent refuses a device context whose own number
    // differs.
    int format = 0;
    EGLSurface surface = EGL_NO_SURFACE;
    Raster* raster = nullptr; // what the surface renders for
    HWND window = nullptr;    // the window whose client surface that is, if any
    // Size of the pbuffer, not of the raster. ReadBack copies only while the two agree.
    int width = 0, height = 0;
    // Set while the context is current on some thread. t_current answers only for the calling
    // thread, so this is how other threads learn that it is in use.
    bool current = false;
    bool pixelsTaken = false; // the release leaves the bitmap alone
};

struct Gl {
    // Means that opening the display was tried, not that it worked. Success is a display other
    // than EGL_NO_DISPLAY.
    bool initialised = false;
    hvn::win::WglDriverOptions options;
    EGLDisplay display = EGL_NO_DISPLAY;
    std::vector<Format> formats; // index + 1 is the format number
    // Kept apart from the table so that a change of options can rebuild it without asking EGL
    // again.
    std::vector<Format> eight;   // the 8-bit EGL configurations the table is made of
    // Keyed by window, so that all device contexts of one window see the same format.
    std::map<HWND, int> windowFormats;
    // The live contexts. ToGl looks handles up here before anything is read through them.
    std::set<GlContext*> contexts;
    // How many of the coming context creations are still to fail.
    int failContexts = 0;
};

// Mesa's software rasteriser draws on threads of its own. A forked child (crash recovery
// forks one) has none of the parent's threads, and its first frame waits for them for ever,
// also when the parent never made a context itself (the driver's libraries come with the
// program): a forked child makes no contexts and takes up none made before the fork, and
// its view draws in software.
std::atomic<bool> g_forkedChild{false};

// Runs in the child straight after the fork, where little more than an atomic store may be done:
// another thread of the parent may have held any lock at that moment.
void OnForkedChild()
{
    g_forkedChild.store(true, std::memory_order_relaxed);
}

// Registers the handler during static initialisation, so forks made before the first OpenGL call
// are noticed too. The variable exists only to run the call.
[[maybe_unused]] const bool g_watchesForks = pthread_atfork(nullptr, nullptr, OnForkedChild) == 0;

Gl& State()
{
    static Gl* gl = new Gl; // the display lives as long as the process
    return *gl;
}

thread_local GlContext* t_current = nullptr;
thread_local HDC t_currentDc = nullptr;

// Describes one EGL configuration as a Windows descriptor. The window flag picks the flags alone:
// window formats are double-buffered and lack PFD_SUPPORT_GDI, bitmap formats are single-buffered
// and have it. ChoosePixelFormat filters on exactly these flags.
Format MakeFormat(EGLDisplay d, EGLConfig config, bool window)
{
    Format f;
    f.config = config;
    EGLint r, g, b, a, depth, stencil, samples;
    eglGetConfigAttrib(d, config, EGL_RED_SIZE, &r);
    eglGetConfigAttrib(d, config, EGL_GREEN_SIZE, &g);
    eglGetConfigAttrib(d, config, EGL_BLUE_SIZE, &b);
    eglGetConfigAttrib(d, config, EGL_ALPHA_SIZE, &a);
    eglGetConfigAttrib(d, config, EGL_DEPTH_SIZE, &depth);
    eglGetConfigAttrib(d, config, EGL_STENCIL_SIZE, &stencil);
    eglGetConfigAttrib(d, config, EGL_SAMPLES, &samples);
    PIXELFORMATDESCRIPTOR& p = f.pfd;
    p.nSize = sizeof p;
    p.nVersion = 1;
    p.dwFlags = PFD_SUPPORT_OPENGL | (window ? PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER : PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI);
    p.iPixelType = PFD_TYPE_RGBA;
    // Alpha is counted in: 8 + 8 + 8 + 8 gives 32. Attribute answers WGL_COLOR_BITS_ARB without
    // alpha, 24 for the same format.
    p.cColorBits = BYTE(r + g + b + a);
    p.cRedBits = BYTE(r);
    // The shifts describe a 32-bit pixel 0xAARRGGBB, which in little-endian memory is the GL_BGRA
    // byte order that ReadBack asks for.
    p.cRedShift = 16;
    p.cGreenBits = BYTE(g);
    p.cGreenShift = 8;
    p.cBlueBits = BYTE(b);
    p.cBlueShift = 0;
    p.cAlphaBits = BYTE(a);
    p.cAlphaShift = a ? 24 : 0;
    p.cDepthBits = BYTE(depth);
    p.cStencilBits = BYTE(stencil);
    p.iLayerType = PFD_MAIN_PLANE;
    f.samples = samples;
    return f;
}

void BuildTable(Gl& gl);

// Mesa unloads its driver when a display is terminated (at the latest when the process
// ends), and the leak checker then finds blocks of a module that is gone: the driver's
// modules stay loaded for the process's life.
void PinDriverModules()
{
    // Walks the modules loaded at this moment, so it has to run after eglInitialize has brought
    // the driver in. RTLD_NOLOAD loads nothing new, it only reaches a module already present, and
    // RTLD_NODELETE then marks that module as never to be unloaded. Returning 0 keeps the walk
    // going.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string::npos || name.find("libEGL_mesa") != std::string::npos ||
                name.find("libgallium") != std::string::npos || name.find("libglapi") != std::string::npos)
                dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// Made on first use: the display and the format table. With a display back-end the
// contexts live on its X display (never EGL_DEFAULT_DISPLAY, which would open a connection
// of its own); headless on the surfaceless platform. Either way they draw into pbuffers.
bool Initialise(Gl& gl)
{
    if (gl.initialised)
        return gl.display != EGL_NO_DISPLAY;
    // Set before the first step that can fail, so a failure is remembered and later calls return
    // false at once. EndGlDisplay clears it, after which the display is tried again.
    gl.initialised = true;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return false;
    hvn::win::detail::DisplayBackend* backend = hvn::win::detail::Backend();
    void* native = backend ? backend->NativeDisplay() : nullptr;
    EGLDisplay d = native ? getPlatformDisplay(EGL_PLATFORM_X11_KHR, native, nullptr)
                          : getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor))
        return false;
    PinDriverModules();
    gl.display = d;
    // EGL takes the colour sizes as minimums, so deeper configurations can come back as well. The
    // loop below keeps those with exactly 8 bits per colour and 8 or 0 bits of alpha.
    const EGLint want[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                           EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLint count = 0;
    // The first call only counts; the second fills the vector and may report a smaller count,
    // hence the resize afterwards.
    eglChooseConfig(d, want, nullptr, 0, &count);
    std::vector<EGLConfig> configs(size_t(std::max(count, 0)));
    if (count > 0)
        eglChooseConfig(d, want, configs.data(), count, &count);
    configs.resize(size_t(std::max(count, 0)));
    std::vector<Format> eight;
    for (EGLConfig c : configs) {
        Format f = MakeFormat(d, c, true);
        if (f.pfd.cRedBits == 8 && f.pfd.cGreenBits == 8 && f.pfd.cBlueBits == 8 &&
            (f.pfd.cAlphaBits == 8 || f.pfd.cAlphaBits == 0))
            eight.push_back(f);
    }
    gl.eight = eight;
    BuildTable(gl);
    return true;
}

// Fills the table in a fixed order, which gives the formats their numbers: window formats, bitmap
// formats without multisampling, then at most one generic format. With four configurations, one of
// them multisampled and one fit for the generic format, numbers 1 to 4 are for windows, 5 to 7 for
// bitmaps and 8 is generic. With multisampling off the bitmap formats start at 4, so numbers do
// not carry over from one set of options to another.
void BuildTable(Gl& gl)
{
    gl.formats.clear();
    const std::vector<Format>& eight = gl.eight;
    if (gl.options.driverFormats) {
        for (const Format& f : eight)
            if (f.samples == 0 || gl.options.multisample)
                gl.formats.push_back(f);
        for (const Format& f : eight)
            if (f.samples == 0)
                gl.formats.push_back(MakeFormat(gl.display, f.config, false));
    }
    // The generic software format: RGBA, 24-bit depth, 8-bit stencil, for windows.
    for (const Format& f : eight)
        if (gl.options.genericFormat && f.samples == 0 && f.pfd.cAlphaBits == 8 && f.pfd.cDepthBits == 24 &&
            f.pfd.cStencilBits == 8) {
            // Shares its EGL configuration with a driver format; only the flags differ. It is the
            // one window format that offers PFD_SUPPORT_GDI.
            Format generic = f;
            generic.pfd.dwFlags |= PFD_GENERIC_FORMAT | PFD_SUPPORT_GDI;
            gl.formats.push_back(generic);
            break;
        }
}

// The format number set on a device context, 0 when none is. A window's number comes from the
// shared map, a memory context carries its own.
int FormatOf(Context& c)
{
    if (c.window) {
        auto it = State().windowFormats.find(c.window);
        return it == State().windowFormats.end() ? 0 : it->second;
    }
    return c.pixelFormat;
}

// Copies the surface's pixels into its raster (the context must be current).
void ReadBack(GlContext& g)
{
    Raster* r = g.raster;
    // The read below fills the raster by the raster's own size, so a pbuffer of another size is
    // not copied. If the raster goes from 640x480 to 800x600, nothing arrives until wglMakeCurrent
    // has made a pbuffer to match.
    if (!r || g.surface == EGL_NO_SURFACE || r->width != g.width || r->height != g.height)
        return;
    glFinish();
    GLint pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    // The program may have set another alignment. With 8, a row of 3 pixels (12 bytes) would be
    // written 16 bytes apart and run past the raster's rows. The caller's value is put back at the
    // end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (r->bpp == 32) {
        // OpenGL's rows run bottom-up like a bottom-up DIB's: one read; a top-down raster
        // is read whole and its rows reversed in place.
        glReadPixels(0, 0, r->width, r->height, GL_BGRA, GL_UNSIGNED_BYTE, r->bytes.data());
        if (r->topDown) {
            std::vector<uint8_t> row(r->stride);
            // Swaps rows from the outside in. With 5 rows, 0 and 4 change places, then 1 and 3,
            // and row 2 stays where it is.
            for (int y = 0; y < r->height / 2; ++y) {
                uint8_t* a = r->bytes.data() + size_t(y) * r->stride;
                uint8_t* b = r->bytes.data() + size_t(r->height - 1 - y) * r->stride;
                std::memcpy(row.data(), a, r->stride);
                std::memcpy(a, b, r->stride);
                std::memcpy(b, row.data(), r->stride);
            }
        }
    } else {
        std::vector<uint8_t> row(size_t(r->width) * 4);
        for (int y = 0; y < r->height; ++y) {
            // Goes row by row, because each pixel has to pass through Put to reach the raster's
            // own depth. Raster row 0 is the top one, which OpenGL numbers height - 1.
            glReadPixels(0, r->height - 1 - y, r->width, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
            for (int x = 0; x < r->width; ++x)
                r->Put(x, y, RGB(row[size_t(x) * 4], row[size_t(x) * 4 + 1], row[size_t(x) * 4 + 2]));
        }
    }
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    // Only a window has something on screen to refresh; for a memory bitmap the copy is all there
    // is to do.
    if (g.window)
        hvn::win::detail::DamageWindow(g.window, nullptr);
}

// Parts a context from its raster. The callback holds raw pointers to both, so it must not outlive
// the pairing. The pbuffer is left alone.
void Detach(GlContext& g)
{
    if (g.raster)
        g.raster->flushPending = nullptr;
    g.raster = nullptr;
    g.window = nullptr;
}

// True when the raster still exists (a context may outlive its bitmap).
bool Alive(Raster* r)
{
    Gdi& gdi = G();
    if (gdi.objects.count(r))
        return true;
    for (auto& s : gdi.surfaces)
        if (s.second.get() == r)
            return true;
    for (Context* c : gdi.contexts)
        if (c->raster == r)
            return true;
    return false;
}

// Lets go of the calling thread's context; does nothing when there is none. The copy has to come
// before eglMakeCurrent, since glReadPixels works on the current context.
void Release(Gl& gl)
{
    GlContext* g = t_current;
    if (!g)
        return;
    if (g->raster && Alive(g->raster) && !g->pixelsTaken)
        ReadBack(*g);
    // A mark made by MarkGlPixelsTaken holds for one release only.
    g->pixelsTaken = false;
    Detach(*g);
    eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    g->current = false;
    t_current = nullptr;
    t_currentDc = nullptr;
}

// Turns a handle into a context, or null if it is not in the live set. A deleted handle is
// rejected by its address without being read.
GlContext* ToGl(HGLRC h)
{
    auto* g = reinterpret_cast<GlContext*>(h);
    return g && State().contexts.count(g) ? g : nullptr;
}

// Distance between a format and a request, lower being better. Wrong buffering costs 1000, too
// little depth or stencil 500 each, missing alpha 200. A 32-bit format against a request for 24
// colour bits costs 10 * 8 = 80, and 24 depth bits against 16 wanted cost 8. The single point on
// the generic format lets an otherwise equal driver format win.
int Score(const PIXELFORMATDESCRIPTOR& have, const PIXELFORMATDESCRIPTOR& want)
{
    int s = 0;
    const bool wantDouble = want.dwFlags & PFD_DOUBLEBUFFER;
    if (!(want.dwFlags & PFD_DOUBLEBUFFER_DONTCARE) && wantDouble != bool(have.dwFlags & PFD_DOUBLEBUFFER))
        s += 1000;
    // Requests below 24 bits, 0 included, are treated as 24, so a small value does not count
    // against the table's formats.
    s += 10 * std::abs(int(have.cColorBits) - int(std::max<BYTE>(want.cColorBits, 24)));
    if (!(want.dwFlags & PFD_DEPTH_DONTCARE))
        s += have.cDepthBits < want.cDepthBits ? 500 : std::abs(int(have.cDepthBits) - int(want.cDepthBits));
    s += have.cStencilBits < want.cStencilBits ? 500 : int(have.cStencilBits - want.cStencilBits);
    s += want.cAlphaBits && !have.cAlphaBits ? 200 : 0;
    s += have.dwFlags & PFD_GENERIC_FORMAT ? 1 : 0;
    return s;
}

const char* Extensions()
{
    return State().options.multisample ? "WGL_ARB_extensions_string WGL_EXT_extensions_string WGL_ARB_pixel_format "
                                         "WGL_ARB_multisample WGL_EXT_swap_control"
                                       : "WGL_ARB_extensions_string WGL_EXT_extensions_string WGL_ARB_pixel_format "
                                         "WGL_EXT_swap_control";
}

const char* GetExtensionsStringARB(HDC)
{
    return Extensions();
}

const char* GetExtensionsStringEXT()
{
    return Extensions();
}

// Accepts any interval and ignores it: SwapBuffers copies pixels and does not wait for a display.
BOOL SwapIntervalEXT(int)
{
    return TRUE;
}

// Answers one WGL attribute from a table entry. An attribute it has no answer for comes back as 0
// with known set to false; ChoosePixelFormatARB passes over such a one, while
// GetPixelFormatAttribivARB fails on it.
int Attribute(const Format& f, int attribute, bool& known)
{
    known = true;
    const PIXELFORMATDESCRIPTOR& p = f.pfd;
    switch (attribute) {
    case WGL_DRAW_TO_WINDOW_ARB: return (p.dwFlags & PFD_DRAW_TO_WINDOW) ? 1 : 0;
    case WGL_DRAW_TO_BITMAP_ARB: return (p.dwFlags & PFD_DRAW_TO_BITMAP) ? 1 : 0;
    case WGL_SUPPORT_OPENGL_ARB: return 1;
    case WGL_SUPPORT_GDI_ARB: return (p.dwFlags & PFD_SUPPORT_GDI) ? 1 : 0;
    case WGL_DOUBLE_BUFFER_ARB: return (p.dwFlags & PFD_DOUBLEBUFFER) ? 1 : 0;
    case WGL_ACCELERATION_ARB:
        return (p.dwFlags & PFD_GENERIC_FORMAT) ? WGL_NO_ACCELERATION_ARB : WGL_FULL_ACCELERATION_ARB;
    case WGL_PIXEL_TYPE_ARB: return WGL_TYPE_RGBA_ARB;
    case WGL_COLOR_BITS_ARB: return p.cRedBits + p.cGreenBits + p.cBlueBits;
    case WGL_RED_BITS_ARB: return p.cRedBits;
    case WGL_GREEN_BITS_ARB: return p.cGreenBits;
    case WGL_BLUE_BITS_ARB: return p.cBlueBits;
    case WGL_ALPHA_BITS_ARB: return p.cAlphaBits;
    case WGL_DEPTH_BITS_ARB: return p.cDepthBits;
    case WGL_STENCIL_BITS_ARB: return p.cStencilBits;
    case WGL_SAMPLE_BUFFERS_ARB: return f.samples > 0 ? 1 : 0;
    case WGL_SAMPLES_ARB: return f.samples;
    default: known = false; return 0;
    }
}

// Exact attributes must match; sizes are minimums. Closest first.
BOOL ChoosePixelFormatARB(HDC dc, const int* ints, const float*, UINT max, int* formats, UINT* count)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Gl& gl = State();
    if (!count || !ToContext(dc) || !Initialise(gl)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Sorting the pairs orders by excess first and by format number second, so between equals the
    // earlier table entry wins.
    std::vector<std::pair<int, int>> found; // (excess, format)
    for (size_t i = 0; i < gl.formats.size(); ++i) {
        bool ok = true;
        int excess = 0;
        // The list holds attribute and value in turn and ends at a zero attribute. A null list
        // puts no condition on the formats, so the whole table qualifies.
        for (const int* a = ints; a && a[0] && ok; a += 2) {
            bool known;
            const int have = Attribute(gl.formats[i], a[0], known);
            if (!known)
                continue;
            switch (a[0]) {
            case WGL_COLOR_BITS_ARB:
            case WGL_RED_BITS_ARB:
            case WGL_GREEN_BITS_ARB:
            case WGL_BLUE_BITS_ARB:
            case WGL_ALPHA_BITS_ARB:
            case WGL_DEPTH_BITS_ARB:
            case WGL_STENCIL_BITS_ARB:
            case WGL_SAMPLES_ARB:
                ok = have >= a[1];
                // Adds up what the format has beyond the request. Asking for 24 colour, 16 depth
                // and 8 stencil bits gives 0 + 8 + 0 = 8 for a format with 24 depth bits and 16
                // for one with 32.
                excess += have - a[1];
                break;
            default: ok = have == a[1];
            }
        }
        if (ok)
            found.emplace_back(excess, int(i) + 1);
    }
    std::stable_sort(found.begin(), found.end());
    *count = UINT(std::min<size_t>(found.size(), max));
    // The count is capped by the room the caller gave and is reported even without an output
    // array. Finding nothing is still a success, with a count of 0.
    for (UINT i = 0; i < *count && formats; ++i)
        formats[i] = found[i].second;
    return TRUE;
}

BOOL GetPixelFormatAttribivARB(HDC dc, int format, int, UINT n, const int* attributes, int* values)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Gl& gl = State();
    if (!ToContext(dc) || !Initialise(gl) || !attributes || !values) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (UINT i = 0; i < n; ++i) {
        // The number of formats belongs to no single format, so it is answered before the format
        // number is checked, and a caller may pass 0 to learn it.
        if (attributes[i] == WGL_NUMBER_PIXEL_FORMATS_ARB) {
            values[i] = int(gl.formats.size());
            continue;
        }
        if (format < 1 || size_t(format) > gl.formats.size())
            return FALSE;
        bool known;
        values[i] = Attribute(gl.formats[size_t(format) - 1], attributes[i], known);
        // Values written before the unknown attribute stay in the caller's array.
        if (!known)
            return FALSE;
    }
    return TRUE;
}

} // namespace

extern "C" {

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* want)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Gl& gl = State();
    if (!ToContext(dc) || !want || !Initialise(gl)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Of the flags asked for, these four must be present; buffering only affects the score. A
    // window request that includes PFD_SUPPORT_GDI leaves just the generic format, because the
    // driver's window formats lack that flag.
    const DWORD required = want->dwFlags & (PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_SUPPORT_GDI);
    int best = 0, bestScore = INT32_MAX;
    for (size_t i = 0; i < gl.formats.size(); ++i) {
        const Format& f = gl.formats[i];
        // Multisampled formats are passed over here, so a program reaches them through
        // ChoosePixelFormatARB.
        if (f.samples || (f.pfd.dwFlags & required) != required || want->iPixelType != PFD_TYPE_RGBA)
            continue;
        const int s = Score(f.pfd, *want);
        // Strictly less, so the lowest number wins a tie.
        if (s < bestScore) {
            bestScore = s;
            best = int(i) + 1;
        }
    }
    if (!best)
        SetLastError(ERROR_INVALID_PARAMETER);
    return best;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Gl& gl = State();
    Context* c = ToContext(dc);
    if (!c || !Initialise(gl) || format < 1 || size_t(format) > gl.formats.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD flags = gl.formats[size_t(format) - 1].pfd.dwFlags;
    // Memory contexts take only bitmap formats and the others only window formats, even where both
    // rest on the same EGL configuration.
    if (!(flags & (c->memory() ? PFD_DRAW_TO_BITMAP : PFD_DRAW_TO_WINDOW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int current = FormatOf(*c);
    if (current)
        return current == format ? TRUE : FALSE; // set once
    if (c->window)
        gl.windowFormats[c->window] = format;
    else
        c->pixelFormat = format;
    return TRUE;
}

int GetPixelFormat(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    return c ? FormatOf(*c) : 0;
}

int DescribePixelFormat(HDC dc, int format, UINT size, LPPIXELFORMATDESCRIPTOR descriptor)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Gl& gl = State();
    if (!ToContext(dc) || !Initialise(gl))
        return 0;
    // Without a descriptor the format number is not looked at and only the count is returned.
    if (descriptor) {
        if (format < 1 || size_t(format) > gl.formats.size() || size < sizeof(PIXELFORMATDESCRIPTOR)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        *descriptor = gl.formats[size_t(format) - 1].pfd;
    }
    return int(gl.formats.size());
}

BOOL SwapBuffers(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return FALSE;
    GlContext* g = t_current;
    // Compares rasters, not handles: another device context on the same bitmap may also present
    // the drawing. The context must be current on the calling thread.
    if (!g || g->raster != c->raster)
        return FALSE;
    // A pbuffer has no front buffer to swap to, so presenting is the copy itself. The context
    // stays current and tied to its raster.
    ReadBack(*g);
    return TRUE;
}

HGLRC wglCreateContext(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Gl& gl = State();
    if (g_forkedChild.load(std::memory_order_relaxed)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    Context* c = ToContext(dc);
    if (!c || !Initialise(gl)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const int format = FormatOf(*c);
    if (!format) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    // Comes after the checks on handle and format, so a call that fails those does not use up one
    // of the planned failures.
    if (gl.failContexts > 0) {
        gl.failContexts--;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // EGL keeps the bound API per thread and starts with OpenGL ES, so it is set on whichever
    // thread creates a context. The compatibility profile below keeps display lists and glBitmap,
    // which wglUseFontBitmapsW relies on.
    eglBindAPI(EGL_OPENGL_API);
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext egl = eglCreateContext(gl.display, gl.formats[size_t(format) - 1].config, EGL_NO_CONTEXT, attributes);
    if (egl == EGL_NO_CONTEXT) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* g = new GlContext;
    g->egl = egl;
    g->format = format;
    gl.contexts.insert(g);
    return reinterpret_cast<HGLRC>(g);
}

// Deleting the calling thread's own context releases it first, so its drawing still reaches the
// raster unless it was marked as taken. Once erased from the set, the handle is refused by ToGl.
BOOL wglDeleteContext(HGLRC context)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Gl& gl = State();
    GlContext* g = ToGl(context);
    if (!g)
        return FALSE;
    if (g == t_current)
        Release(gl);
    else if (g->current)
        return FALSE; // current on another thread
    if (g->surface != EGL_NO_SURFACE)
        eglDestroySurface(gl.display, g->surface);
    eglDestroyContext(gl.display, g->egl);
    gl.contexts.erase(g);
    delete g;
    return TRUE;
}

// Ties a context to the device context's current raster. The checks on handles and format come
// before Release, so failing them leaves the previous context current; if the pbuffer or
// eglMakeCurrent fails later, the thread is left with none.
BOOL wglMakeCurrent(HDC dc, HGLRC context)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Gl& gl = State();
    if (!context) {
        Release(gl);
        return TRUE;
    }
    // A context made before the fork draws with the parent's threads, which the child lacks.
    if (g_forkedChild.load(std::memory_order_relaxed)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    GlContext* g = ToGl(context);
    Context* c = ToContext(dc);
    if (!g || !c || (g->current && g != t_current)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (FormatOf(*c) != g->format) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    // Has to precede the change of surface: when the same context is made current again, its
    // pixels are still in the old pbuffer, which may be destroyed just below.
    Release(gl);
    Raster* r = c->raster;
    // The pbuffer is reused while the size stays the same. A replacement starts without the old
    // drawing.
    if (g->surface == EGL_NO_SURFACE || g->width != r->width || g->height != r->height) {
        if (g->surface != EGL_NO_SURFACE)
            eglDestroySurface(gl.display, g->surface);
        const EGLint size[] = {EGL_WIDTH, r->width, EGL_HEIGHT, r->height, EGL_NONE};
        g->surface = eglCreatePbufferSurface(gl.display, gl.formats[size_t(g->format) - 1].config, size);
        g->width = r->width;
        g->height = r->height;
        if (g->surface == EGL_NO_SURFACE) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    }
    if (!eglMakeCurrent(gl.display, g->surface, g->surface, g->egl)) {
        SetLastError(ERROR_INVALID_OPERATION);
        return FALSE;
    }
    g->current = true;
    g->pixelsTaken = false;
    g->raster = r;
    // Remembered so that ReadBack can report the damage; a memory context leaves it null.
    g->window = c->kind == DcKind::Window ? c->window : nullptr;
    t_current = g;
    t_currentDc = dc;
    // GDI reading the bitmap on this thread first takes what OpenGL drew.
    r->flushPending = [g, r] {
        // The raster can be read from any thread, but OpenGL can copy only where the context is
        // current. Elsewhere the callback does nothing, and the raster keeps what the last copy
        // brought.
        if (t_current == g && g->raster == r) {
            // Held in a local during the copy and put back afterwards, because ReadBack writes to
            // this same raster.
            auto keep = std::move(r->flushPending);
            ReadBack(*g);
            r->flushPending = std::move(keep);
        }
    };
    return TRUE;
}

HGLRC wglGetCurrentContext()
{
    return reinterpret_cast<HGLRC>(t_current);
}

HDC wglGetCurrentDC()
{
    return t_current ? t_currentDc : nullptr;
}

BOOL wglShareLists(HGLRC, HGLRC)
{
    // Contexts are created unshared; sharing afterwards is not offered by EGL.
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

// Looks through its own WGL functions first, which work without a current context; other names
// starting with "wgl" give null. OpenGL names need a current context and go to EGL, which may
// return a pointer even for a function the driver lacks, so a non-null result does not prove
// support.
PROC wglGetProcAddress(const char* name)
{
    if (!name)
        return nullptr;
    const std::string n(name);
    if (n == "wglChoosePixelFormatARB")
        return reinterpret_cast<PROC>(&ChoosePixelFormatARB);
    if (n == "wglGetPixelFormatAttribivARB")
        return reinterpret_cast<PROC>(&GetPixelFormatAttribivARB);
    if (n == "wglGetExtensionsStringARB")
        return reinterpret_cast<PROC>(&GetExtensionsStringARB);
    if (n == "wglGetExtensionsStringEXT")
        return reinterpret_cast<PROC>(&GetExtensionsStringEXT);
    if (n == "wglSwapIntervalEXT")
        return reinterpret_cast<PROC>(&SwapIntervalEXT);
    if (n.rfind("wgl", 0) == 0 || !t_current)
        return nullptr;
    // Hides names that start with "gl", contain "Buffer" and end in "ARB": glBindBufferARB is
    // withheld, while glBindBuffer still goes through.
    if (!State().options.bufferObjects && n.rfind("gl", 0) == 0 && n.size() > 3 && n.compare(n.size() - 3, 3, "ARB") == 0 &&
        n.find("Buffer") != std::string::npos)
        return nullptr;
    return reinterpret_cast<PROC>(eglGetProcAddress(name));
}

BOOL wglUseFontBitmapsW(HDC dc, DWORD first, DWORD count, DWORD base)
{
    if (!t_current || !ToContext(dc) || count > 0x10000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    hvn::win::gdi::GlyphSource glyphs(13);
    if (!glyphs.Valid()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Empties errors left by earlier calls, so that the check at the end speaks only for the lists
    // made here.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint unpack = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    // The rows built below are packed to whole bytes: a glyph 10 pixels wide takes 2 bytes per
    // row, which the default alignment of 4 would misread.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (DWORD i = 0; i < count; ++i) {
        const hvn::win::gdi::Glyph g = glyphs.Render(char32_t(first + i));
        glNewList(GLuint(base + i), GL_COMPILE);
        // glBitmap wants rows bottom first, most significant bit leftmost.
        const int rowBytes = (g.width + 7) / 8;
        // An empty glyph (a space) still passes memory: the driver takes a null one as failure.
        std::vector<GLubyte> bits(std::max<size_t>(size_t(rowBytes) * size_t(g.height), 1));
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.coverage[size_t(y) * size_t(g.width) + size_t(x)] >= 128)
                    bits[size_t(g.height - 1 - y) * size_t(rowBytes) + size_t(x / 8)] |= GLubyte(0x80 >> (x % 8));
        // The origin is measured from the lower left corner of the bitmap. A glyph 12 rows high
        // with top 9 gets 12 - 9 = 3, so three rows hang below the baseline; a left of 1 gives -1
        // and moves it one pixel right. The advance then shifts the raster position for the next
        // list.
        glBitmap(g.width, g.height, GLfloat(-g.left), GLfloat(g.height - g.top), GLfloat(g.advanceX), 0,
                 bits.data());
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    return glGetError() == GL_NO_ERROR ? TRUE : FALSE;
}

} // extern "C"

namespace hvn::win {

// Sets a mark on the current context that the next Release uses up. Making a context current
// clears it as well.
bool MarkGlPixelsTaken()
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    if (!t_current)
        return false;
    t_current->pixelsTaken = true;
    return true;
}

void FailNextGlContexts(int count)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    // Replaces what is left of an earlier count; zero or a negative number ends the planned
    // failures.
    State().failContexts = std::max(count, 0);
}

void SetWglDriverOptions(const WglDriverOptions& options)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Gl& gl = State();
    gl.options = options;
    // Before the display is open the options are only stored, and Initialise builds the table from
    // them.
    if (gl.initialised && gl.display != EGL_NO_DISPLAY)
        BuildTable(gl);
}

} // namespace hvn::win

namespace hvn::win::detail {

// Closes the display and returns to the state before first use, so the next call that needs it
// opens one again on whatever back-end is there then. The options and the planned failures are
// kept.
void EndGlDisplay()
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Gl& gl = State();
    if (gl.display == EGL_NO_DISPLAY) {
        // An earlier failed attempt is forgotten here, so that opening can be tried again.
        gl.initialised = false;
        return;
    }
    // Comes first, while display and context still work, so that this thread's last drawing can be
    // copied.
    Release(gl);
    // Contexts of the display go with it (their handles are no longer valid).
    for (GlContext* g : gl.contexts) {
        Detach(*g);
        if (g->surface != EGL_NO_SURFACE)
            eglDestroySurface(gl.display, g->surface);
        eglDestroyContext(gl.display, g->egl);
        delete g;
    }
    gl.contexts.clear();
    // The stored numbers refer to the table about to be dropped, so windows have to choose a
    // format again.
    gl.windowFormats.clear();
    eglTerminate(gl.display);
    eglReleaseThread();
    gl.display = EGL_NO_DISPLAY;
    gl.formats.clear();
    gl.eight.clear();
    gl.initialised = false;
}

} // namespace hvn::win::detail
