/*
 * Owns the OpenGL contexts of the process and picks the pixel formats they are made with.
 * Initialize makes a context current, asks the driver about multisampling through a hidden probe
 * window and, when a multisample format is found, tears down and starts again with it.
 * MakeCurrentOn then serves the device contexts being drawn to, creating the matching context on
 * demand, while EnsureCurrentContext gives calls outside a frame something to run on. Format
 * index, descriptor and context are kept once per kind of device context, window or memory, so the
 * first one met settles the format for the others.
 */
#include "render/gl/OGLEngine.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Window.h"
#include "render/gl/LitProgramOGL.h"

namespace {

HWND g_probeWindow = nullptr;

// The buffer-object probe: its two marks and what it resolved.
bool g_bufferObjectsProbed = false;
bool g_bufferObjectsAvailable = false;
OGLBufferObjectEntryPoints g_bufferObjects;

const wchar_t kProbeClass[] = L"OGLDCWND";

bool IsMemoryDC(HDC dc)
{
    return GetObjectType(dc) == OBJ_MEMDC;
}

bool CreateProbeWindow()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = kProbeClass;
    // Registration fails when the class exists already, as after a Teardown, which destroys the
    // window but leaves the class registered; a class that can be found is good enough.
    if (!RegisterClassW(&wc)) {
        WNDCLASSW known{};
        if (!GetClassInfoW(instance, kProbeClass, &known))
            return false;
    }
    g_probeWindow = CreateWindowExW(0, kProbeClass, L"", WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                    0, 0, nullptr, nullptr, instance, nullptr);
    return g_probeWindow != nullptr;
}

void SetLight(GLenum light, GLenum what, float a, float b, float c, float d)
{
    const GLfloat v[4] = {a, b, c, d};
    glLightfv(light, what, v);
}

} // namespace

bool ExtensionListHas(const char* list, const char* name)
{
    if (!list || !name || !*name)
        return false;
    const size_t length = std::strlen(name);
    for (const char* p = list; *p;) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        // Lengths are compared before bytes: GL_EXT_texture against the token GL_EXT_texture3D is
        // 14 against 16 and no match, where a plain substring search would have found one.
        if (size_t(end - p) == length && std::memcmp(p, name, length) == 0)
            return true;
        p = end;
    }
    return false;
}

uint32_t SampleCountOptionBit(int samples)
{
    switch (samples) {
    case 2: return 0x20;
    case 4: return 0x40;
    case 8: return 0x80;
    case 16: return 0x100;
    default: return 0;
    }
}

int RequestedSampleCount(uint32_t options)
{
    // Tested from the top so that the highest bit wins: 0x60, which is 0x40 and 0x20 together,
    // gives 4.
    if (options & 0x100)
        return 16;
    if (options & 0x80)
        return 8;
    if (options & 0x40)
        return 4;
    if (options & 0x20)
        return 2;
    return 0;
}

const OGLBufferObjectEntryPoints& OGLBufferObjects()
{
    return g_bufferObjects;
}

COGLEngine& COGLEngine::Get()
{
    // The static is a pointer, so no destructor runs at exit; the handler registered here deletes
    // the contexts instead.
    static COGLEngine* engine = [] {
        std::atexit(&COGLEngine::ReleaseContextsAtExit);
        return new COGLEngine;
    }();
    return *engine;
}

void COGLEngine::ReleaseContextsAtExit()
{
    // The driver's contexts end with the process; deleted here they leave nothing behind.
    COGLEngine& engine = Get();
    // Teardown deletes the window context alone, so a bitmap context is deleted here. Null handles
    // are skipped, which makes it unimportant whether Teardown ran before.
    for (HGLRC* context : {&engine.m_windowContext, &engine.m_bitmapContext})
        if (*context) {
            if (wglGetCurrentContext() == *context)
                wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(*context);
            *context = nullptr;
        }
}

COGLEngine::~COGLEngine()
{
    Teardown();
}

HWND COGLEngine::GetProbeWindow() const
{
    return g_probeWindow;
}

bool COGLEngine::Initialize()
{
    // Set before any format is chosen: from here on SetPixelFormatOn no longer enumerates the
    // generic software formats.
    m_initialised = true;
    // Without this a rebuild would reuse the cached format and window context, whatever sample
    // count is now asked for.
    if (g_probeWindow)
        Teardown();
    m_multisampling = false;
    if (EnsureCurrentContext() == -1)
        return false;
    // A context of a view may have been current already: the probe window is needed for
    // the format question all the same.
    if (!g_probeWindow && !CreateProbeWindow())
        return false;
    if (HDC dc = GetDC(g_probeWindow)) {
        m_multisampling = ChooseMultisampleFormat(dc);
        ReleaseDC(g_probeWindow, dc);
    }
    if (m_multisampling) {
        // A window takes a pixel format only once and a context keeps the format it was created
        // with, so multisampling needs a new probe window and a new context. Teardown leaves
        // m_multisampling and m_multisampleFormat alone, and ChooseDescriptorFormat picks them up
        // on the second round.
        Teardown();
        if (EnsureCurrentContext() == -1)
            return false;
    }
    m_cubeMaps = std::make_unique<bool>(HasExtension("GL_ARB_texture_cube_map"));
    m_bgra = HasExtension("GL_EXT_bgra");
    return true;
}

bool COGLEngine::ChooseMultisampleFormat(HDC dc)
{
    if (m_samples == 0)
        return false;
    // wglGetProcAddress gives results only with a context current, which Initialize has seen to
    // before the call.
    auto extensions = reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGARBPROC>(wglGetProcAddress("wglGetExtensionsStringARB"));
    const char* list = extensions ? extensions(dc) : nullptr;
    auto choose = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(wglGetProcAddress("wglChoosePixelFormatARB"));
    if (!list || !ExtensionListHas(list, "WGL_ARB_multisample") || !choose) {
        m_samples = 0;
        return false;
    }
    const bool memory = IsMemoryDC(dc);
    const float noFloats[] = {0.f, 0.f};
    // Halves the count until the driver has a format: with 16 asked for and at most 4 offered, it
    // tries 16, 8 and 4, and m_samples becomes 4. When nothing fits, m_samples becomes 0, so
    // GetSampleCount tells what was obtained, not what was requested.
    for (int count = m_samples; count >= 2; count /= 2) {
        const int attributes[] = {WGL_SAMPLES_ARB,
                                  count,
                                  WGL_DRAW_TO_WINDOW_ARB,
                                  memory ? 0 : 1,
                                  WGL_DRAW_TO_BITMAP_ARB,
                                  memory ? 1 : 0,
                                  WGL_SUPPORT_OPENGL_ARB,
                                  1,
                                  WGL_ACCELERATION_ARB,
                                  WGL_FULL_ACCELERATION_ARB,
                                  WGL_COLOR_BITS_ARB,
                                  24,
                                  WGL_ALPHA_BITS_ARB,
                                  8,
                                  WGL_DEPTH_BITS_ARB,
                                  24,
                                  WGL_STENCIL_BITS_ARB,
                                  0,
                                  WGL_DOUBLE_BUFFER_ARB,
                                  memory ? 0 : 1,
                                  WGL_SAMPLE_BUFFERS_ARB,
                                  1,
                                  0,
                                  0};
        int format = 0;
        UINT found = 0;
        // The call also succeeds when no format matches, with found at 0, so the count is tested
        // too.
        if (choose(dc, attributes, noFloats, 1, &format, &found) && found >= 1 && format > 0) {
            m_multisampleFormat = format;
            m_samples = count;
            return true;
        }
    }
    m_samples = 0;
    return false;
}

bool COGLEngine::SetPixelFormatOn(HDC dc)
{
    const bool bitmap = IsMemoryDC(dc);
    int& index = bitmap ? m_bitmapFormat : m_windowFormat;
    PIXELFORMATDESCRIPTOR& descriptor = bitmap ? m_bitmapDescriptor : m_windowDescriptor;
    // Pixel format indices start at 1, so 0 stands for not chosen yet; a failed choice leaves 0
    // and is tried again on the next call.
    if (index == 0) {
        index = ChooseDescriptorFormat(dc, !m_initialised, descriptor);
        if (index == 0)
            return false;
    }
    return SetPixelFormat(dc, index, &descriptor) != FALSE;
}

int COGLEngine::ChooseDescriptorFormat(HDC dc, bool enumerate, PIXELFORMATDESCRIPTOR& out)
{
    const bool memory = IsMemoryDC(dc);
    if (enumerate && !memory) {
        // The system's generic software implementation: the deepest colour and depth.
        PIXELFORMATDESCRIPTOR kept{}, d{};
        int chosen = 0;
        const int count = DescribePixelFormat(dc, 1, sizeof d, &d);
        const DWORD need = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_GENERIC_FORMAT;
        for (int i = 1; i <= count; ++i) {
            if (!DescribePixelFormat(dc, i, sizeof d, &d))
                continue;
            if ((d.dwFlags & need) != need || (d.dwFlags & PFD_GENERIC_ACCELERATED) ||
                d.iPixelType == PFD_TYPE_COLORINDEX || d.cColorBits < 1 || d.cDepthBits < 1)
                continue;
            // Both depths must grow for a format to take over: after 24-bit colour with 16-bit
            // depth, 32 with 16 changes nothing and 32 with 24 wins. If no format qualifies,
            // chosen stays 0, which the caller takes as failure.
            if (d.cColorBits > kept.cColorBits && d.cDepthBits > kept.cDepthBits) {
                kept = d;
                chosen = i;
            }
        }
        out = kept;
        return chosen;
    }
    // The multisample format was chosen for windows; a memory context cannot take it.
    if (m_multisampling && !memory) {
        DescribePixelFormat(dc, m_multisampleFormat, sizeof out, &out);
        return m_multisampleFormat;
    }
    out = PIXELFORMATDESCRIPTOR{};
    out.nSize = sizeof out;
    out.nVersion = 1;
    out.dwFlags = PFD_SUPPORT_OPENGL | (memory ? PFD_DRAW_TO_BITMAP : PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER);
    out.iPixelType = PFD_TYPE_RGBA;
    out.cColorBits = 1;
    out.cDepthBits = memory ? 24 : 1;
    out.iLayerType = PFD_MAIN_PLANE;
    return ChoosePixelFormat(dc, &out);
}

int COGLEngine::MakeCurrentOn(HDC dc)
{
    const bool bitmap = IsMemoryDC(dc);
    HGLRC& context = bitmap ? m_bitmapContext : m_windowContext;
    // Every device context needs the format before a context can be current on it; a
    // second memory context has none yet when the bitmap context already exists.
    if ((!context || GetPixelFormat(dc) == 0) && !SetPixelFormatOn(dc))
        return -1;
    bool made = false;
    if (!context) {
        context = wglCreateContext(dc);
        if (!context)
            return -1;
        made = true;
    }
    if (!wglMakeCurrent(dc, context))
        return -1;
    // The defaults go in once, on creation; later calls keep the lights and materials set since
    // then.
    if (made)
        ApplyDefaultState();
    // A new context starts with GL_LESS; GL_LEQUAL also lets through a fragment at equal depth.
    glDepthFunc(GL_LEQUAL);
    return 1;
}

int COGLEngine::EnsureCurrentContext()
{
    // A context already current is left in place: the 0 tells OGLCurrentContextScope that it has
    // nothing to release, while 1 makes its destructor do so.
    if (wglGetCurrentContext())
        return 0;
    if (!g_probeWindow && !CreateProbeWindow())
        return -1;
    HDC dc = GetDC(g_probeWindow);
    if (!dc)
        return -1;
    int result = -1;
    if (SetPixelFormatOn(dc)) {
        bool made = false;
        if (!m_windowContext) {
            m_windowContext = wglCreateContext(dc);
            made = m_windowContext != nullptr;
        }
        if (m_windowContext && wglMakeCurrent(dc, m_windowContext)) {
            result = 1;
            if (made)
                ApplyDefaultState();
        }
    }
    ReleaseDC(g_probeWindow, dc);
    return result;
}

void COGLEngine::ApplyDefaultState()
{
    glShadeModel(GL_SMOOTH);
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glEnable(GL_NORMALIZE);

    SetLight(GL_LIGHT1, GL_AMBIENT, 0.1f, 0.1f, 0.1f, 1.f);
    SetLight(GL_LIGHT1, GL_DIFFUSE, 1.f, 1.f, 1.f, 1.f);
    SetLight(GL_LIGHT1, GL_SPECULAR, 0.2f, 0.2f, 0.2f, 1.f);
    // The fourth component 0 makes this a direction, and OpenGL transforms it by the modelview
    // matrix of the moment, the identity in a new context: light 1 shines from the viewer's side,
    // light 0 from the opposite one. Light 0 is not enabled here, two-sided lighting is off and
    // the back material has a highlight, so BeginOGLBothFacesProgram declines until the caller has
    // changed all three.
    SetLight(GL_LIGHT1, GL_POSITION, 0.f, 0.f, 2.f, 0.f);
    SetLight(GL_LIGHT0, GL_AMBIENT, 0.1f, 0.1f, 0.1f, 1.f);
    SetLight(GL_LIGHT0, GL_DIFFUSE, 1.f, 1.f, 1.f, 1.f);
    SetLight(GL_LIGHT0, GL_SPECULAR, 0.f, 0.f, 0.f, 0.f);
    SetLight(GL_LIGHT0, GL_POSITION, 0.f, 0.f, -2.f, 0.f);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHTING);
    glDisable(GL_LIGHT2);
    SetLight(GL_LIGHT2, GL_AMBIENT, 1.f, 1.f, 1.f, 1.f);
    SetLight(GL_LIGHT2, GL_SPECULAR, 0.f, 0.f, 0.f, 1.f);
    SetLight(GL_LIGHT2, GL_DIFFUSE, 0.35f, 0.35f, 0.35f, 1.f);

    const GLfloat specular[4] = {0.3f, 0.3f, 0.3f, 0.3f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20.f);

    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    m_nvidia = vendor && std::strstr(vendor, "NVIDIA") != nullptr;
}

bool COGLEngine::IsAcceleratedFormat(HDC dc)
{
    // The description needs no context; without any context there is no format to ask.
    if (!wglGetCurrentContext() && !m_windowContext)
        return false;
    // The index is 0 until a format has been chosen for that kind of device context, and this
    // counts as not accelerated.
    const int index = GetFormatIndex(IsMemoryDC(dc));
    PIXELFORMATDESCRIPTOR d{};
    if (index == 0 || !DescribePixelFormat(dc, index, sizeof d, &d))
        return false;
    return !(d.dwFlags & PFD_GENERIC_FORMAT);
}

bool COGLEngine::HasExtension(const char* name)
{
    return ExtensionListHas(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

void COGLEngine::ProbeBufferObjects()
{
    // Pointers once found are kept until Teardown, while a probe that failed is repeated on the
    // next call. Without a current context the extension test is false and nothing is touched.
    if (g_bufferObjectsAvailable || !HasExtension("GL_ARB_vertex_buffer_object"))
        return;
    OGLBufferObjectEntryPoints& e = g_bufferObjects;
    e.DeleteBuffers = reinterpret_cast<PFNGLDELETEBUFFERSARBPROC>(wglGetProcAddress("glDeleteBuffersARB"));
    e.GenBuffers = reinterpret_cast<PFNGLGENBUFFERSARBPROC>(wglGetProcAddress("glGenBuffersARB"));
    e.IsBuffer = reinterpret_cast<PFNGLISBUFFERARBPROC>(wglGetProcAddress("glIsBufferARB"));
    e.BindBuffer = reinterpret_cast<PFNGLBINDBUFFERARBPROC>(wglGetProcAddress("glBindBufferARB"));
    e.BufferData = reinterpret_cast<PFNGLBUFFERDATAARBPROC>(wglGetProcAddress("glBufferDataARB"));
    e.MapBuffer = reinterpret_cast<PFNGLMAPBUFFERARBPROC>(wglGetProcAddress("glMapBufferARB"));
    e.UnmapBuffer = reinterpret_cast<PFNGLUNMAPBUFFERARBPROC>(wglGetProcAddress("glUnmapBufferARB"));
    g_bufferObjectsAvailable = e.DeleteBuffers && e.GenBuffers && e.IsBuffer && e.BindBuffer && e.BufferData &&
                               e.MapBuffer && e.UnmapBuffer;
    // All or nothing: six pointers out of seven count as unavailable and are cleared, so no
    // half-filled table is left behind.
    if (!g_bufferObjectsAvailable)
        e = OGLBufferObjectEntryPoints{};
    g_bufferObjectsProbed = true;
}

bool COGLEngine::BufferObjectsUsable() const
{
    return g_bufferObjectsProbed && g_bufferObjectsAvailable;
}

uint8_t* COGLEngine::GetScratchBuffer(size_t length)
{
    // The old block is freed first, so the two never take up memory together; if the allocation
    // fails, the capacity stays 0 and the next call tries again. After a request for 100 bytes one
    // for 60 returns the same block, while one for 200 invalidates the pointer handed out before.
    if (length > m_scratchCapacity) {
        m_scratch.reset();
        m_scratchCapacity = 0;
        m_scratch.reset(new (std::nothrow) uint8_t[length]);
        if (m_scratch)
            m_scratchCapacity = length;
    }
    return m_scratch.get();
}

void COGLEngine::Teardown()
{
    m_scratch.reset();
    m_scratchCapacity = 0;
    m_cubeMaps.reset();
    if (m_windowContext) {
        // Releases whatever context is current on this thread, a bitmap one included, so a caller
        // that goes on drawing must make its context current again.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_windowContext);
        m_windowContext = nullptr;
    }
    if (g_probeWindow) {
        DestroyWindow(g_probeWindow);
        g_probeWindow = nullptr;
    }
    m_windowFormat = 0;
    m_bitmapFormat = 0;
    ForgetOGLBothFacesPrograms();
    // The entry points belonged to the context just deleted: the next context probes again.
    g_bufferObjectsProbed = false;
    g_bufferObjectsAvailable = false;
    g_bufferObjects = OGLBufferObjectEntryPoints{};
}
