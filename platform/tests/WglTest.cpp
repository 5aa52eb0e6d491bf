#include <GL/gl.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/gl/Wgl.h"
#include "platform/tests/GdiFixtures.h"
#include "platform/tests/GlFixtures.h"
#include "platform/win/Errors.h"
#include "platform/win/window/RecordingWindow.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WGL_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(WGL_TEST_ADDRESS_SANITIZER)
#define WGL_TEST_ADDRESS_SANITIZER 1
#endif
#ifdef WGL_TEST_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

using hvn::win::RecordingWindow;

namespace {

// Software rendering before the first EGL call of the process.
const bool kSoftware = [] {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return true;
}();

// A bottom-up 32-bit DIB section with its bytes.
struct DibDC : gdi_test::Dib {
    uint8_t* bytes;
    DibDC(int w, int h) : Dib(w, h, true), bytes(reinterpret_cast<uint8_t*>(bits)) {}
};

PIXELFORMATDESCRIPTOR Want(DWORD flags, BYTE depth)
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = flags;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = depth;
    return pfd;
}

using gdi_test::DrawRedTriangleOnBlue;

TEST(Wgl, TriangleReachesTheDibSectionOnRelease)
{
    DibDC m(64, 48);
    const PIXELFORMATDESCRIPTOR want = Want(PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL, 24);
    const int format = ChoosePixelFormat(m.dc, &want);
    ASSERT_GT(format, 0);
    PIXELFORMATDESCRIPTOR got{};
    ASSERT_GT(DescribePixelFormat(m.dc, format, sizeof got, &got), 0);
    EXPECT_TRUE(got.dwFlags & PFD_DRAW_TO_BITMAP);
    EXPECT_GE(got.cDepthBits, 24);
    ASSERT_TRUE(SetPixelFormat(m.dc, format, &got));
    EXPECT_EQ(GetPixelFormat(m.dc), format);
    HGLRC rc = wglCreateContext(m.dc);
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(wglMakeCurrent(m.dc, rc));
    EXPECT_EQ(wglGetCurrentContext(), rc);
    EXPECT_EQ(wglGetCurrentDC(), m.dc);
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_NE(version.find("Compatibility"), std::string::npos) << version;
    EXPECT_GE(std::atof(version.c_str()), 4.5) << version;
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    for (const char* name : {"GL_ARB_texture_cube_map ", "GL_EXT_bgra ", "GL_ARB_vertex_buffer_object "})
        EXPECT_NE((extensions + " ").find(name), std::string::npos) << name;
    DrawRedTriangleOnBlue(64, 48);
    // GDI reading the bitmap while the context is current sees what was drawn.
    EXPECT_EQ(GetPixel(m.dc, 32, 30), RGB(255, 0, 0));
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    // Bottom-up BGRA: the centre is red, a corner blue.
    const uint8_t* centre = m.bytes + (24 * 64 + 32) * 4;
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 255);
    const uint8_t* corner = m.bytes;
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[2], 0);
    EXPECT_EQ(GetPixel(m.dc, 63, 0), RGB(0, 0, 255));
    EXPECT_TRUE(wglDeleteContext(rc));
}

// A forked child has none of the driver's threads, whether the parent drew or not: it
// is refused new contexts and the parent's (the view then draws in software) and ends
// instead of waiting for them; the parent goes on drawing.
TEST(Wgl, AChildForkedAfterTheDriverDrewMakesNoContexts)
{
    DibDC m(64, 48);
    HGLRC rc = gdi_test::CreateBitmapGlContext(m.dc);
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(wglMakeCurrent(m.dc, rc));
    DrawRedTriangleOnBlue(64, 48);
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::alarm(60);
        DibDC other(32, 32);
        const HGLRC refused = gdi_test::CreateBitmapGlContext(other.dc);
        if (refused != nullptr || GetLastError() != ERROR_NOT_SUPPORTED)
            ::_exit(1);
        // Nor can the parent's own context be taken up again.
        ::_exit(!wglMakeCurrent(m.dc, rc) && GetLastError() == ERROR_NOT_SUPPORTED ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ASSERT_TRUE(wglMakeCurrent(m.dc, rc));
    DrawRedTriangleOnBlue(64, 48);
    EXPECT_EQ(GetPixel(m.dc, 32, 30), RGB(255, 0, 0));
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(wglDeleteContext(rc));
}

// The leak checker of the sanitizer builds misreads a thread-local block the C library put on
// the heap when it starts 16 bytes into a page, and then crashes at exit; where the block
// lands follows the heap's whole history. So no library the software driver brings (its
// compiler library above all, which runs on the drawing thread) may keep its block there:
// the build loads them with the program, into each thread's static block.
TEST(Wgl, NoThreadLocalBlockOfTheDriversLibrariesLiesOnTheHeap)
{
#ifndef WGL_TEST_ADDRESS_SANITIZER
    GTEST_SKIP() << "only the sanitizer builds' leak checker reads these blocks";
#else
    DibDC m(16, 16);
    const PIXELFORMATDESCRIPTOR want = Want(PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL, 24);
    ASSERT_TRUE(SetPixelFormat(m.dc, ChoosePixelFormat(m.dc, &want), &want));
    HGLRC rc = wglCreateContext(m.dc);
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(wglMakeCurrent(m.dc, rc));
    DrawRedTriangleOnBlue(16, 16);
    glFinish();
    EXPECT_EQ(GetPixel(m.dc, 8, 8), RGB(255, 0, 0));
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
    std::string onHeap;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // The block of this thread, where it has one yet.
            if (info->dlpi_tls_data != nullptr && __sanitizer_get_ownership(info->dlpi_tls_data))
                *static_cast<std::string*>(out) += std::string(info->dlpi_name) + " ";
            return 0;
        },
        &onHeap);
    EXPECT_EQ(onHeap, "");
#endif
}

TEST(Wgl, SwapBuffersFillsAWindowsClientSurface)
{
    RecordingWindow::Options o;
    o.style = WS_POPUP | WS_VISIBLE;
    o.rect = RECT{0, 0, 40, 30};
    RecordingWindow w(o);
    HDC dc = GetDC(w.Handle());
    ASSERT_NE(dc, nullptr);

    const PIXELFORMATDESCRIPTOR want = Want(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, 1);
    const int format = ChoosePixelFormat(dc, &want);
    ASSERT_GT(format, 0);
    ASSERT_TRUE(SetPixelFormat(dc, format, nullptr));
    HGLRC rc = wglCreateContext(dc);
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    DrawRedTriangleOnBlue(40, 30);
    ASSERT_TRUE(SwapBuffers(dc));
    // The surface's memory itself (top-down BGRA), read without going through GDI.
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(hvn::win::GetClientSurface(w.Handle()), sizeof bm, &bm), int(sizeof bm));
    ASSERT_EQ(bm.bmWidth, 40);
    const auto* surface = static_cast<const uint8_t*>(bm.bmBits);
    const uint8_t* centre = surface + 16 * bm.bmWidthBytes + 20 * 4;
    EXPECT_EQ(centre[2], 255);
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(surface[0], 255) << "blue corner";
    // The window keeps its format: another context of it finds it set.
    HDC second = GetDC(w.Handle());
    EXPECT_EQ(GetPixelFormat(second), format);
    ReleaseDC(w.Handle(), second);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
    ReleaseDC(w.Handle(), dc);
}

TEST(Wgl, ExtensionPathFindsMultisamplingAndEnumerationFindsTheGenericFormat)
{
    DibDC m(8, 8);
    HDC screen = GetDC(nullptr);
    auto extensions = reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGARBPROC>(wglGetProcAddress("wglGetExtensionsStringARB"));
    ASSERT_NE(extensions, nullptr);
    EXPECT_NE(std::string(extensions(screen)).find("WGL_ARB_multisample"), std::string::npos);
    auto choose = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(wglGetProcAddress("wglChoosePixelFormatARB"));
    ASSERT_NE(choose, nullptr);
    const int attributes[] = {WGL_SAMPLES_ARB, 4, WGL_DRAW_TO_WINDOW_ARB, 1, WGL_SUPPORT_OPENGL_ARB, 1,
                              WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB, WGL_COLOR_BITS_ARB, 24,
                              WGL_ALPHA_BITS_ARB, 8, WGL_DEPTH_BITS_ARB, 24, WGL_STENCIL_BITS_ARB, 0,
                              WGL_DOUBLE_BUFFER_ARB, 1, WGL_SAMPLE_BUFFERS_ARB, 1, 0};
    const float none[] = {0, 0};
    int format = 0;
    UINT count = 0;
    ASSERT_TRUE(choose(screen, attributes, none, 1, &format, &count));
    ASSERT_EQ(count, 1u);
    auto attrib = reinterpret_cast<PFNWGLGETPIXELFORMATATTRIBIVARBPROC>(wglGetProcAddress("wglGetPixelFormatAttribivARB"));
    const int asked[] = {WGL_SAMPLES_ARB};
    int samples = 0;
    ASSERT_TRUE(attrib(screen, format, 0, 1, asked, &samples));
    EXPECT_EQ(samples, 4);

    // The enumeration path: a double-buffered generic window format that beats the others.
    const int total = DescribePixelFormat(screen, 1, 0, nullptr);
    ASSERT_GT(total, 1);
    int generic = 0;
    for (int i = 1; i <= total; ++i) {
        PIXELFORMATDESCRIPTOR p{};
        DescribePixelFormat(screen, i, sizeof p, &p);
        const DWORD need = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_GENERIC_FORMAT;
        if ((p.dwFlags & need) == need && !(p.dwFlags & PFD_GENERIC_ACCELERATED) && p.cColorBits && p.cDepthBits)
            generic = i;
    }
    EXPECT_GT(generic, 0);
    // A memory context refuses a window-only format.
    EXPECT_FALSE(SetPixelFormat(m.dc, generic, nullptr));

    // A driver without multisampling: neither the extension nor a sample format.
    hvn::win::SetWglDriverOptions({false, true, true});
    EXPECT_EQ(std::string(extensions(screen)).find("WGL_ARB_multisample"), std::string::npos);
    ASSERT_TRUE(choose(screen, attributes, none, 1, &format, &count));
    EXPECT_EQ(count, 0u);
    hvn::win::SetWglDriverOptions({true, false, true});
    EXPECT_EQ(DescribePixelFormat(screen, 1, 0, nullptr), total - 1) << "no generic format";
    hvn::win::SetWglDriverOptions({});
    EXPECT_EQ(DescribePixelFormat(screen, 1, 0, nullptr), total);
    ReleaseDC(nullptr, screen);
}

TEST(Wgl, FontBitmapsBuildListsAndRequestedFailuresShow)
{
    DibDC m(32, 32);
    const PIXELFORMATDESCRIPTOR want = Want(PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL, 16);
    ASSERT_TRUE(SetPixelFormat(m.dc, ChoosePixelFormat(m.dc, &want), nullptr));
    hvn::win::FailNextGlContexts(1);
    SetLastError(0);
    EXPECT_EQ(wglCreateContext(m.dc), nullptr);
    EXPECT_NE(GetLastError(), 0u);
    HGLRC rc = wglCreateContext(m.dc);
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(wglMakeCurrent(m.dc, rc));
    const GLuint base = glGenLists(256);
    ASSERT_TRUE(wglUseFontBitmapsW(m.dc, 0, 256, base));
    EXPECT_TRUE(glIsList(base));
    EXPECT_TRUE(glIsList(base + 255));
    // Drawing "I" puts white pixels on black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 32, 0, 32, -1, 1);
    glColor3f(1, 1, 1);
    glRasterPos2i(10, 10);
    glListBase(base);
    glCallLists(1, GL_UNSIGNED_BYTE, "I");
    wglMakeCurrent(nullptr, nullptr);
    int lit = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            lit += GetPixel(m.dc, x, y) == RGB(255, 255, 255);
    EXPECT_GT(lit, 5);
    wglDeleteContext(rc);
    // Without a pixel format there is no context.
    DibDC bare(4, 4);
    EXPECT_EQ(wglCreateContext(bare.dc), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PIXEL_FORMAT));
}

} // namespace
