#pragma once
// The OpenGL back-end's window-system state, one object for the process: the rendering
// contexts (one for window device contexts and the probe window, one for memory device
// contexts), the pixel format of each kind of device context, multisampling, the hidden
// probe window that lets OpenGL calls run outside a frame, and the extensions the back-end
// relies on, with the ARB buffer-object entry points.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gl/Wgl.h"

// True when `name` is one of the blank-separated tokens of `list`; a longer or shorter
// relative of a token is not it.
bool ExtensionListHas(const char* list, const char* name);

// The option bit of a sample count (2, 4, 8, 16), 0 for any other count.
uint32_t SampleCountOptionBit(int samples);
// The sample count the option word asks for: the highest sample bit set, else 0.
int RequestedSampleCount(uint32_t options);

// Resolved by COGLEngine::ProbeBufferObjects with the context current then; null before.
struct OGLBufferObjectEntryPoints {
    PFNGLDELETEBUFFERSARBPROC DeleteBuffers = nullptr;
    PFNGLGENBUFFERSARBPROC GenBuffers = nullptr;
    PFNGLISBUFFERARBPROC IsBuffer = nullptr;
    PFNGLBINDBUFFERARBPROC BindBuffer = nullptr;
    PFNGLBUFFERDATAARBPROC BufferData = nullptr;
    PFNGLMAPBUFFERARBPROC MapBuffer = nullptr;
    PFNGLUNMAPBUFFERARBPROC UnmapBuffer = nullptr;
};
const OGLBufferObjectEntryPoints& OGLBufferObjects();

class COGLEngine {
public:
    // The one engine. It is never destroyed by the run time: its teardown needs the window
    // system, which static destruction may already have taken; the renderer's destruction
    // (TeardownRenderBackEnds at exit) tears it down, and the contexts still held at exit
    // are deleted then.
    static COGLEngine& Get();

    virtual ~COGLEngine();
    COGLEngine(const COGLEngine&) = delete;
    COGLEngine& operator=(const COGLEngine&) = delete;

    // (Re)builds the engine for a renderer: the window context current on the probe window,
    // the multisample format when the sample count asks for one and the driver has it, the
    // extension flags. False when no context can be made current.
    bool Initialize();
    // Releases what Initialize built; the bitmap context stays for the process.
    void Teardown();
    // 0: a context is already current on this thread (nothing done); 1: the window context
    // was made current on the probe window (the caller releases it with
    // wglMakeCurrent(nullptr, nullptr)); -1: no context could be made current.
    int EnsureCurrentContext();
    // 1 when the context of the device context's kind is current on it, -1 on failure.
    int MakeCurrentOn(HDC dc);
    bool SetPixelFormatOn(HDC dc);
    void ApplyDefaultState();
    bool IsAcceleratedFormat(HDC dc);
    // Needs a current context; false without one.
    bool HasExtension(const char* name);
    void ProbeBufferObjects();
    bool BufferObjectsUsable() const;
    bool HasCubeMapTextures() const { return m_cubeMaps && *m_cubeMaps; }
    // At least `length` bytes, contents not kept; grows, never shrinks; null when it cannot.
    uint8_t* GetScratchBuffer(size_t length);

    int GetSampleCount() const { return m_samples; }
    void SetSampleCount(int samples) { m_samples = samples; }
    bool IsMultisampling() const { return m_multisampling; }
    bool IsVendorNvidia() const { return m_nvidia; }
    bool HasBGRA() const { return m_bgra; }
    bool IsInitialised() const { return m_initialised; }
    HGLRC GetWindowContext() const { return m_windowContext; }
    HGLRC GetBitmapContext() const { return m_bitmapContext; }
    int GetFormatIndex(bool bitmap) const { return bitmap ? m_bitmapFormat : m_windowFormat; }
    HWND GetProbeWindow() const;

private:
    COGLEngine() = default;
    static void ReleaseContextsAtExit();
    bool ChooseMultisampleFormat(HDC dc);
    int ChooseDescriptorFormat(HDC dc, bool enumerate, PIXELFORMATDESCRIPTOR& out);

    HGLRC m_windowContext = nullptr;
    HGLRC m_bitmapContext = nullptr;
    std::unique_ptr<bool> m_cubeMaps;
    bool m_multisampling = false;
    int m_multisampleFormat = 0;
    int m_samples = 0;
    bool m_nvidia = false;
    int m_windowFormat = 0, m_bitmapFormat = 0;
    PIXELFORMATDESCRIPTOR m_windowDescriptor{}, m_bitmapDescriptor{};
    bool m_bgra = false;
    std::unique_ptr<uint8_t[]> m_scratch;
    size_t m_scratchCapacity = 0;
    bool m_initialised = false;
};

// Makes a context current for OpenGL calls outside a frame and releases it again at the
// end of the scope when it was made here.
class OGLCurrentContextScope {
public:
    OGLCurrentContextScope() : m_state(COGLEngine::Get().EnsureCurrentContext()) {}
    ~OGLCurrentContextScope()
    {
        if (m_state == 1)
            wglMakeCurrent(nullptr, nullptr);
    }
    OGLCurrentContextScope(const OGLCurrentContextScope&) = delete;
    OGLCurrentContextScope& operator=(const OGLCurrentContextScope&) = delete;
    bool Ok() const { return m_state >= 0; }

private:
    int m_state;
};
