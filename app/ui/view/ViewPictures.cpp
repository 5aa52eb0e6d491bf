#include "ui/view/ViewPictures.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "model/scene/database/DataSet.h"
#include "platform/gdiplus/ImageEncode.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Window.h"
#include "ui/view/CorvanView.h"

namespace ViewPictures {

namespace {

// Time for windows over the view to finish their own painting before the copy.
constexpr DWORD kSettleMs = 400;

bool ClientSize(HWND window, int& width, int& height)
{
    RECT client{};
    if (!window || !GetClientRect(window, &client))
        return false;
    width = client.right - client.left;
    height = client.bottom - client.top;
    return width > 0 && height > 0;
}

// A 32-bit DIB's pixels (0x00RRGGBB, top row first) as an opaque 24-bit BMP file.
bool WriteBmp(const std::wstring& path, std::vector<uint32_t>& pixels, int width, int height)
{
    hvn::gdiplus::DecodedImage image;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    image.pixels = std::move(pixels);
    std::vector<uint8_t> bytes;
    return hvn::gdiplus::EncodeBmp(image, false, bytes) && hvn::gdiplus::WritePictureFile(path, bytes) == 0;
}

// The pixels of a bitmap of the given size, top row first; empty when they cannot be read.
std::vector<uint32_t> ReadPixels(HBITMAP bitmap, int width, int height)
{
    BITMAPINFO info = TopDownInfo32(width, height);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    HDC memory = CreateCompatibleDC(nullptr);
    const int rows = memory ? GetDIBits(memory, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS) : 0;
    if (memory)
        DeleteDC(memory);
    if (rows != height)
        pixels.clear();
    return pixels;
}

BOOL CollectTopLevel(HWND window, LPARAM windows)
{
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}

// The client area of a window in screen coordinates; empty without one.
RECT ScreenClient(HWND window, int width, int height)
{
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return RECT{origin.x, origin.y, origin.x + width, origin.y + height};
}

// Each window keeps a raster of its own here: where a visible top-level window lies over
// the view, its pixels are what the screen shows there. Painted from the lowest of them
// to the topmost.
void LayWindowsAbove(HWND root, const std::vector<HWND>& zOrder, const RECT& area, std::vector<uint32_t>& pixels)
{
    const auto own = std::find(zOrder.begin(), zOrder.end(), root);
    if (own == zOrder.end())
        return;
    const int width = area.right - area.left;
    for (auto it = std::make_reverse_iterator(own); it != zOrder.rend(); ++it) {
        int w = 0, h = 0;
        if (!IsWindowVisible(*it) || !ClientSize(*it, w, h))
            continue;
        const RECT client = ScreenClient(*it, w, h);
        RECT overlap{};
        HBITMAP surface = hvn::win::GetClientSurface(*it);
        if (!surface || !IntersectRect(&overlap, &client, &area))
            continue;
        const std::vector<uint32_t> above = ReadPixels(surface, w, h);
        if (above.empty())
            continue;
        for (int y = overlap.top; y < overlap.bottom; ++y)
            for (int x = overlap.left; x < overlap.right; ++x)
                pixels[size_t(y - area.top) * size_t(width) + size_t(x - area.left)] =
                    above[size_t(y - client.top) * size_t(w) + size_t(x - client.left)];
    }
}

} // namespace

bool WriteScenePicture(CCorvanView& view, const std::wstring& path)
{
    int width = 0, height = 0;
    CorvanCore::DataSet* set = view.GetDataSet();
    if (!set || !ClientSize(view.m_hWnd, width, height))
        return false;
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory)
        return false;
    const BITMAPINFO info = TopDownInfo32(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (bitmap) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        {
            CDC dc(memory);
            // A copy: the drawing puts the data set's own camera back afterwards.
            const CorvanCore::ViewPoint camera = set->GetViewPoint();
            view.DrawViewPointInto(camera, view.GetDisplaySurface(), &dc, view.GetBackgroundColour());
        }
        SelectObject(memory, previous);
        std::vector<uint32_t> pixels = ReadPixels(bitmap, width, height);
        ok = !pixels.empty() && WriteBmp(path, pixels, width, height);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    return ok;
}

bool WriteScreenPicture(CCorvanView& view, const std::wstring& path)
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = ScreenPixels(view, width, height);
    return !pixels.empty() && WriteBmp(path, pixels, width, height);
}

std::vector<uint32_t> ScreenPixels(CCorvanView& view, int& width, int& height)
{
    width = height = 0;
    if (!ClientSize(view.m_hWnd, width, height))
        return {};
    std::vector<HWND> zOrder;
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&zOrder));
    for (HWND window : zOrder)
        if (IsWindowVisible(window))
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(kSettleMs);
    HBITMAP surface = hvn::win::GetClientSurface(view.m_hWnd);
    std::vector<uint32_t> pixels = surface ? ReadPixels(surface, width, height) : std::vector<uint32_t>();
    if (pixels.empty())
        return pixels;
    HWND root = GetAncestor(view.m_hWnd, GA_ROOT);
    LayWindowsAbove(root ? root : view.m_hWnd, zOrder, ScreenClient(view.m_hWnd, width, height), pixels);
    return pixels;
}

} // namespace ViewPictures
