// Colour buffers on DirectDraw surfaces of the memory screen: packing by the screen's masks,
// the gradient clear, presents through the clipper and after a surface loss, and creation.
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/d3d/DDraw.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/system/Clock.h"
#include "render/soft/ColorBufferDirectDraw.h"

namespace {

// One DirectDraw object on the memory screen with its primary surface and clipper.
class Screen {
public:
    // The memory implementation has to be installed first, because CoCreateInstance is what then
    // hands out the object. If that fails, the three members are expected to be null, which the
    // destructor tests for.
    explicit Screen(const hvn::d3d::MemoryScreen& format)
    {
        hvn::d3d::InstallMemoryDirectDraw(format);
        void* object = nullptr;
        if (CoCreateInstance(CLSID_DirectDraw7, nullptr, CLSCTX_ALL, IID_IDirectDraw7, &object) == S_OK) {
            held.directDraw = static_cast<IDirectDraw7*>(object);
            DDSURFACEDESC2 desc{};
            // DirectDraw reads dwSize to recognise the structure version and refuses a description
            // that leaves it unset.
            desc.dwSize = sizeof desc;
            desc.dwFlags = DDSD_CAPS;
            desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
            held.directDraw->CreateSurface(&desc, &held.primary, nullptr);
            held.directDraw->CreateClipper(0, &held.clipper, nullptr);
        }
    }
    ~Screen()
    {
        // Released in the reverse order of creation, with the DirectDraw object last; the null
        // test covers a constructor that got only part of the way.
        for (IUnknown* object : {static_cast<IUnknown*>(held.clipper), static_cast<IUnknown*>(held.primary),
                                 static_cast<IUnknown*>(held.directDraw)})
            if (object)
                object->Release();
        hvn::d3d::UninstallMemoryDirectDraw();
    }
    // Buffers are built on this member, so each test declares its buffer after the Screen, and the
    // buffer is destroyed before the interfaces are released.
    DirectDrawScreen held;
};

hvn::d3d::MemoryScreen Format(DWORD bits, DWORD r, DWORD g, DWORD b)
{
    hvn::d3d::MemoryScreen format;
    format.width = 64;
    format.height = 48;
    format.bitCount = bits;
    format.redMask = r;
    format.greenMask = g;
    format.blueMask = b;
    return format;
}

const hvn::d3d::MemoryScreen k565 = Format(16, 0xF800, 0x07E0, 0x001F);
const hvn::d3d::MemoryScreen k888 = Format(32, 0xFF0000, 0x00FF00, 0x0000FF);

TEST(ColorBufferDirectDraw, PacksByTheScreensMasksInEveryPixelSize)
{
    // The rgba values carry red in the low byte. For 0xFF080408 in 5-6-5, red 8 >> 3 = 1, green 4
    // >> 2 = 1 and blue 8 >> 3 = 1 land at bits 11, 5 and 0, giving 0x0800 + 0x0020 + 0x0001 =
    // 0x0821.
    struct Case {
        hvn::d3d::MemoryScreen format;
        uint32_t rgba, pixel;
    } cases[] = {
        {k565, 0x00FFFFFFu, 0xFFFFu},
        {k565, 0xFF080408u, 0x0821u}, // alpha ignored
        {k565, 0x000000FFu, 0xF800u},
        {Format(16, 0x7C00, 0x03E0, 0x001F), 0x00FFFFFFu, 0x7FFFu},
        {k888, 0x00030201u, 0x010203u},
        {Format(24, 0xFF0000, 0x00FF00, 0x0000FF), 0x00030201u, 0x010203u},
    };
    for (const Case& c : cases) {
        Screen screen(c.format);
        bool made = false;
        uint32_t pixel = 0;
        // The pixel type is a template argument while the depth is known only at run time, so each
        // depth needs its own branch. The results are copied out because the buffer ends with its
        // branch.
        if (c.format.bitCount == 16) {
            IVColorBufferDirectDraw<uint16_t> buffer(screen.held);
            made = buffer.Create(4, 4);
            pixel = buffer.ToNative(c.rgba);
        } else if (c.format.bitCount == 24) {
            IVColorBufferDirectDraw<CColor24> buffer(screen.held);
            made = buffer.Create(4, 4);
            pixel = buffer.ToNative(c.rgba);
        } else {
            IVColorBufferDirectDraw<uint32_t> buffer(screen.held);
            made = buffer.Create(4, 4);
            pixel = buffer.ToNative(c.rgba);
        }
        EXPECT_TRUE(made);
        EXPECT_EQ(pixel, c.pixel) << std::hex << c.rgba;
    }
}

TEST(ColorBufferDirectDraw, TheGradientDarkensOneStepEverySoManyRowsAndBlackIsAPlainClear)
{
    Screen screen(k888);
    IVColorBufferDirectDraw<uint32_t> buffer(screen.held);
    ASSERT_TRUE(buffer.Create(5, 300));
    buffer.FillGradient(RGB(100, 50, 0)); // step 300 / 100 + 4 = 7
    // The first step is already taken at row 0, so rows 0 to 6 show 99 and 49. Blue starts at 0
    // and stays there instead of wrapping to 255.
    for (int row : {0, 6})
        EXPECT_EQ(buffer.ReadPixel(4, row), RGB(99, 49, 0)) << row;
    for (int row : {7, 13})
        EXPECT_EQ(buffer.ReadPixel(0, row), RGB(98, 48, 0)) << row;
    EXPECT_EQ(buffer.ReadPixel(2, 14), RGB(97, 47, 0));
    // 299 / 7 = 42 further steps, so the last row is 57, 7, 0: green is still above zero, and no
    // channel but blue has met the floor.
    EXPECT_EQ(buffer.ReadPixel(2, 299), RGB(100 - 1 - 299 / 7, 50 - 1 - 299 / 7, 0));

    // White goes in first so that a black gradient which wrote nothing would be noticed.
    buffer.Fill(RGB(255, 255, 255));
    buffer.FillGradient(RGB(0, 0, 0));
    EXPECT_EQ(buffer.ReadPixel(0, 0), 0u);
    EXPECT_EQ(buffer.ReadPixel(4, 299), 0u);

    // A 16-bit buffer writes two bytes a pixel: the last pixel of a row is the row's colour.
    Screen small(k565);
    IVColorBufferDirectDraw<uint16_t> narrow(small.held);
    ASSERT_TRUE(narrow.Create(3, 2));
    // The step is 2 / 255 + 4 = 4 rows, so both rows hold red 254. Five bits keep 254 >> 3 = 31,
    // which reads back as 31 << 3 = 248.
    narrow.FillGradient(RGB(255, 0, 0));
    EXPECT_EQ(narrow.ReadPixel(2, 1), RGB(248, 0, 0));
}

TEST(ColorBufferDirectDraw, PresentsIntoTheWindowOnlyAndShowsRedAfterALossThenTheFrame)
{
    Screen screen(k888);
    CWnd window;
    // The popup has no border, so its client area is 8 × 6 pixels with its corner at screen
    // position 10, 5.
    ASSERT_TRUE(window.Create(nullptr, L"", WS_POPUP, RECT{10, 5, 18, 11}, nullptr, 1));
    IVColorBufferDirectDraw<uint32_t> buffer(screen.held);
    ASSERT_TRUE(buffer.Create(20, 20)); // larger than the window
    buffer.Fill(RGB(0, 0, 255));
    HDC windowDC = GetDC(window.m_hWnd);
    ASSERT_NE(windowDC, nullptr);
    CDC dc(windowDC);
    POINT origin{0, 0};
    ClientToScreen(window.m_hWnd, &origin);
    // Takes client coordinates and reads the screen itself, so it can also look just outside the
    // window. The values follow the masks of k888, with blue in the low byte.
    auto shown = [&](int x, int y) { return hvn::d3d::MemoryDirectDrawScreenPixel(origin.x + x, origin.y + y); };

    buffer.Present(&dc);
    EXPECT_EQ(shown(0, 0), 0x0000FFu);
    EXPECT_EQ(shown(7, 5), 0x0000FFu);
    // Column 8 and row 6 are the first ones past the window, yet well within the 20 × 20 buffer;
    // without the clipper they would turn blue.
    EXPECT_EQ(shown(8, 0), 0u) << "outside the window";
    EXPECT_EQ(shown(0, 6), 0u);

    // A lost surface no longer has its pixels, so the next present shows red rather than the old
    // blue frame. The picture returns only once the caller has drawn it again.
    hvn::d3d::LoseMemoryDirectDrawSurfaces();
    buffer.Present(&dc);
    EXPECT_EQ(shown(3, 3), 0xFF0000u);
    buffer.Fill(RGB(0, 255, 0));
    buffer.Present(&dc);
    EXPECT_EQ(shown(3, 3), 0x00FF00u);

    ReleaseDC(window.m_hWnd, windowDC);
    window.DestroyWindow();
}

TEST(ColorBufferDirectDraw, ADeviceContextAfterALossComesFromTheRestoredSurface)
{
    Screen screen(k888);
    IVColorBufferDirectDraw<uint32_t> buffer(screen.held);
    ASSERT_TRUE(buffer.Create(4, 4));
    hvn::d3d::LoseMemoryDirectDrawSurfaces();
    HDC dc = buffer.GetHDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(buffer.GetHDC(), dc) << "kept while taken";
    SetPixel(dc, 1, 2, RGB(10, 20, 30));
    // DirectDraw does not lock a surface while a device context is out on it, so GetBits has to
    // give the context back before it can return an address.
    EXPECT_NE(buffer.GetBits(), nullptr) << "the context goes back before the lock";
    // The pixel set through GDI is found again through the lock, so both ways reach the same
    // surface. Unequal coordinates would show up an exchange of x and y.
    EXPECT_EQ(buffer.ReadPixel(1, 2), RGB(10, 20, 30));
}

TEST(ColorBufferDirectDraw, CreationWaitsForHeldSurfaceMemoryOnlySoLong)
{
    hvn::win::VirtualClockScope clock;
    struct Case {
        HRESULT failure;
        int count;
        bool made;
    } cases[] = {
        {DDERR_NOEXCLUSIVEMODE, 3, true},     // let go after three seconds
        {DDERR_NOEXCLUSIVEMODE, 1000, false}, // held for good: no hang
        {DDERR_OUTOFMEMORY, 1, false},        // other refusals are not retried
    };
    for (const Case& c : cases) {
        Screen screen(k565);
        IVColorBufferDirectDraw<uint16_t> buffer(screen.held);
        // Armed after the Screen is built, so that its primary surface is not among the calls that
        // fail.
        hvn::d3d::FailMemoryDirectDrawCreateSurface(c.failure, c.count);
        const uint64_t start = hvn::win::ClockMilliseconds();
        EXPECT_EQ(buffer.Create(8, 8), c.made) << c.count;
        // The extra 1000 ms leaves room for a last wait that begins just before the limit.
        EXPECT_LE(hvn::win::ClockMilliseconds() - start, kSurfaceWaitMs + 1000);
        EXPECT_EQ(buffer.GetSurface() != nullptr, c.made);
        EXPECT_EQ(buffer.GetWidth(), c.made ? 8 : 0);
        // Clears the failures not used up, as after the case of 1000; otherwise the next Screen
        // could not create its primary surface.
        hvn::d3d::FailMemoryDirectDrawCreateSurface(S_OK, 0);
    }

    // Pixels of another size than the buffer's would be written past the rows.
    Screen screen(k888);
    // Two-byte pixels on a 32-bit screen: Create has to refuse, and no address may be handed out
    // afterwards.
    IVColorBufferDirectDraw<uint16_t> wrongSize(screen.held);
    EXPECT_FALSE(wrongSize.Create(8, 8));
    EXPECT_EQ(wrongSize.GetBits(), nullptr);
}

} // namespace
