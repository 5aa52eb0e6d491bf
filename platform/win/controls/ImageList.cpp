// Image lists, bitmaps from RT_BITMAP resources and the icons image lists hand out.
#include <algorithm>
#include <string>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/Errors.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiState.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/modules/TemplateReader.h"
#include "platform/win/system/SystemFacts.h"

namespace {

using Pixels = std::vector<uint32_t>; // 0xAARRGGBB, top row first

// One image list behind an HIMAGELIST. Each entry of `images` holds exactly cx * cy pixels, and
// the drawing and icon code indexes by that without a further check, so whatever changes cx or cy
// must also drop or rebuild the images. An alpha byte of 0 marks a transparent pixel.
struct ImageList {
    int cx = 16, cy = 16;
    UINT flags = 0;
    int grow = 4;
    COLORREF bk = CLR_NONE;
    std::vector<Pixels> images;
};

// The picture behind an HICON: cx * cy pixels, top row first, with the shape in the alpha byte.
struct Icon {
    int cx = 0, cy = 0;
    Pixels pixels;
    bool shared = false; // a standard icon: DestroyIcon keeps it
};

// Everything the handles of this code stand for, guarded by `lock`. That is a plain std::mutex, so
// a function that already holds it must not call another that takes it, such as NewIcon or
// ImageList_GetImageCount.
struct Store {
    std::mutex lock;
    std::map<HIMAGELIST, std::unique_ptr<ImageList>> lists;
    std::map<HICON, Icon> icons;
    // Standard icons by their resource id, filled on first use. The pictures themselves live in
    // `icons`, so an entry here stays good only because shared icons are kept there.
    std::map<WORD, HICON> standard;
    std::map<std::string, HICON> loaded; // icons of modules, by their image's bytes
    // The next handle value, for lists and icons alike. It only goes up, by 0x10 a time, so a list
    // and an icon don't get the same value and the handle of a destroyed object is not handed out
    // again; it simply isn't found.
    uintptr_t next = 0x7000;
};

Store& State()
{
    // Allocated once and not deleted, so calls that arrive while static objects are being
    // destroyed at exit still find the store.
    static auto* state = new Store;
    return *state;
}

// The caller must hold the store's lock, and may use the pointer only while it does:
// ImageList_Destroy frees the list under that same lock. Null for an unknown handle.
ImageList* Find(HIMAGELIST list)
{
    auto it = State().lists.find(list);
    return it == State().lists.end() ? nullptr : it->second.get();
}

// A bitmap's pixels, top row first, opaque.
bool ReadBitmap(HBITMAP bitmap, int& width, int& height, Pixels& out)
{
    // Gives false for a null or unknown bitmap and for one without pixels. On success the result
    // has at least one pixel, which ImageList_AddMasked relies on when it reads strip[0].
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight == 0)
        return false;
    width = info.bmWidth;
    height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // A negative height asks GetDIBits for rows from the top down, the order of Pixels, whatever
    // order the bitmap itself uses.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), out.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (lines <= 0)
        return false;
    // The fourth byte of a BI_RGB pixel carries no defined alpha, so it is forced to 255 here.
    // Without this, pixels would look transparent to the lists. KeepAlpha puts real alpha back
    // where it is wanted.
    for (uint32_t& p : out)
        p |= 0xFF000000u;
    return true;
}

// A 32-bit picture's own alpha, for lists of 32-bit colour; one whose alpha bytes are all
// zero was drawn without alpha and stays opaque, as the system treats it.
void KeepAlpha(HBITMAP bitmap, Pixels& pixels)
{
    namespace gdi = hvn::win::gdi;
    // The raster belongs to GDI, so its own lock is held while the pixels are read. ImageList_Add
    // calls this with the store's lock released, which keeps the two locks from nesting.
    std::lock_guard<std::recursive_mutex> guard(gdi::G().lock);
    gdi::Raster* r = gdi::ToRaster(bitmap);
    // The sizes must agree because `pixels` is indexed by the raster's width below. When they
    // don't, or the bitmap isn't 32-bit, the pixels stay opaque as ReadBitmap left them.
    if (!r || r->bpp != 32 || pixels.size() != size_t(r->width) * size_t(r->height))
        return;
    bool any = false;
    for (int y = 0; y < r->height && !any; ++y)
        for (int x = 0; x < r->width && !any; ++x)
            any = r->Alpha(x, y) != 0;
    if (!any)
        return;
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x) {
            uint32_t& p = pixels[size_t(y) * size_t(r->width) + size_t(x)];
            p = (p & 0x00FFFFFFu) | uint32_t(r->Alpha(x, y)) << 24;
        }
}

// Swaps the order of red and blue and drops the alpha: 0xFF102030 becomes the COLORREF 0x00302010.
COLORREF ToColorRef(uint32_t argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// Splits a strip into images of the list's size; pixels of `key` (unless CLR_NONE) and
// those the mask marks become transparent.
int AddStrip(ImageList& list, const Pixels& strip, int width, int height, const Pixels* mask, COLORREF key)
{
    // A strip narrower than one image adds nothing and gives -1, the failure value of the
    // ImageList_Add functions.
    if (list.cx <= 0 || width < list.cx)
        return -1;
    // The index of the first new image is the result, so adding to a list of three images returns
    // 3.
    const int first = static_cast<int>(list.images.size());
    // Only whole images count: a strip 70 pixels wide in a list of 16-pixel images gives four, and
    // the last 6 columns are dropped.
    const int count = width / list.cx;
    for (int n = 0; n < count; ++n) {
        Pixels image(static_cast<size_t>(list.cx) * static_cast<size_t>(list.cy), 0);
        // Rows beyond the list's height are cut off. If the strip is lower than the list's images,
        // the missing rows keep the 0 they were filled with and are transparent.
        for (int y = 0; y < list.cy && y < height; ++y)
            for (int x = 0; x < list.cx; ++x) {
                // The source row is as wide as the whole strip and the target row as wide as one
                // image. For image 2 of 16-pixel images, column 3 is read from strip column 2 * 16
                // + 3 = 35.
                const size_t src = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(n * list.cx + x);
                uint32_t p = strip[src];
                if (key != CLR_NONE && ToColorRef(p) == key)
                    p = 0;
                // White in the mask means transparent, black means opaque. The alpha byte is
                // masked off because ReadBitmap sets it to 255 in every pixel, so a black mask
                // pixel would otherwise count as set.
                if (mask && ((*mask)[src] & 0x00FFFFFFu) != 0)
                    p = 0;
                image[static_cast<size_t>(y) * static_cast<size_t>(list.cx) + static_cast<size_t>(x)] = p;
            }
        list.images.push_back(std::move(image));
    }
    return first;
}

// Stores the icon under a fresh handle. It takes the store's lock itself, so callers must have
// released it. Unless `shared` is set, the icon lives until DestroyIcon.
HICON NewIcon(Icon icon)
{
    std::lock_guard<std::mutex> guard(State().lock);
    auto h = reinterpret_cast<HICON>(State().next);
    State().next += 0x10;
    State().icons[h] = std::move(icon);
    return h;
}

// Reads byte by byte, so `p` needs no alignment: the bytes 34 12 (hex) give 0x1234. The caller
// checks that enough bytes are there.
uint32_t ReadLittle(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k)
        v = (v << 8) | p[k];
    return v;
}

// The bytes belong to the loaded module and are not freed by the caller. `size` is written only
// when the resource is found, so after a null result it still holds its old value.
const uint8_t* ResourceBytes(HINSTANCE instance, LPCWSTR name, LPCWSTR type, DWORD& size)
{
    HRSRC found = FindResourceW(instance, name, type);
    if (!found)
        return nullptr;
    size = SizeofResource(instance, found);
    return static_cast<const uint8_t*>(LockResource(LoadResource(instance, found)));
}

// An icon of the module: of its group's images the one as wide as asked (the system's icons
// when 0), else the widest. Images are 32-bit DIBs (colour rows bottom up, then the mask, the height counted
// twice); their alpha gives the shape, or the mask when the alpha is empty. Loaded icons are
// shared as the standard ones are.
HICON LoadModuleIcon(HINSTANCE instance, LPCWSTR name, int wanted = 0)
{
    DWORD size = 0;
    const uint8_t* group = ResourceBytes(instance, name, RT_GROUP_ICON, size);
    if (!group) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The group starts with 6 bytes: a reserved word, the type (1 for icons) and the number of
    // entries. A group that is too short or of another type counts as empty and ends in the error
    // below.
    const uint32_t count = size >= 6 && ReadLittle(group + 2, 2) == 1 ? ReadLittle(group + 4, 2) : 0;
    if (wanted <= 0)
        wanted = GetSystemMetrics(SM_CXICON);
    int bestWidth = -1;
    WORD bestId = 0;
    // Entries are 14 bytes each. The size test ends the loop at the last entry that lies wholly
    // inside the resource, even if the count claims more.
    for (uint32_t k = 0; k < count && 6 + 14 * (k + 1) <= size; ++k) {
        const uint8_t* entry = group + 6 + 14 * k;
        // The width is stored in one byte, where 0 stands for 256.
        const int width = entry[0] ? entry[0] : 256;
        // An exact match ends the choice; until then the widest so far wins. With images 16, 48
        // and 32 wide and 32 wanted, the pick goes 16, 48, 32 and stays there; with 24 wanted it
        // ends at 48.
        if (bestWidth != wanted && (width == wanted || width > bestWidth)) {
            bestWidth = width;
            bestId = static_cast<WORD>(ReadLittle(entry + 12, 2));
        }
    }
    // `size` now becomes the length of the image, no longer that of the group. With no entry
    // chosen, `dib` stays null and `header` 0, which the check below turns into an error.
    const uint8_t* dib = bestId ? ResourceBytes(instance, MAKEINTRESOURCEW(bestId), RT_ICON, size) : nullptr;
    const uint32_t header = dib && size >= 40 ? ReadLittle(dib, 4) : 0;
    const int cx = header ? static_cast<int>(ReadLittle(dib + 4, 4)) : 0;
    // The stored height covers the colour rows and the mask rows together, so a picture 32 high
    // says 64.
    const int cy = header ? static_cast<int>(ReadLittle(dib + 8, 4)) / 2 : 0;
    const size_t colour = size_t(cx > 0 ? cx : 0) * size_t(cy > 0 ? cy : 0) * 4;
    // The mask has one bit per pixel, with rows padded to 4 bytes: 16 pixels take 4 bytes and 48
    // pixels take 8.
    const size_t maskRow = size_t((cx + 31) / 32) * 4;
    // The order matters: `header < 40` comes first, so `dib` is not read when it is null or too
    // short. The limit of 256 on both sides keeps the sizes small, and the last test makes sure
    // that header, colours and mask all lie inside the resource.
    if (header < 40 || cx <= 0 || cy <= 0 || cx > 256 || cy > 256 || ReadLittle(dib + 14, 2) != 32 ||
        ReadLittle(dib + 16, 4) != BI_RGB || size < header + colour + maskRow * size_t(cy)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // Keyed by the bytes, not the module: a module's handle may come back for another one.
    std::string key(reinterpret_cast<const char*>(dib), header + colour + maskRow * size_t(cy));
    {
        // Held only for the lookup. NewIcon takes the lock further down, so it has to be free
        // again by then.
        std::lock_guard<std::mutex> guard(State().lock);
        auto it = State().loaded.find(key);
        if (it != State().loaded.end())
            return it->second;
    }
    Icon icon;
    icon.cx = cx;
    icon.cy = cy;
    icon.shared = true;
    icon.pixels.assign(size_t(cx) * size_t(cy), 0);
    const uint8_t* rows = dib + header;
    const uint8_t* mask = rows + colour;
    bool anyAlpha = false;
    for (size_t k = 0; k < colour; k += 4)
        anyAlpha = anyAlpha || rows[k + 3] != 0;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            // The rows are stored bottom up, so the top row of the icon comes from the last stored
            // one: with cy = 32, y = 0 reads row 31. The mask is stored the same way and uses the
            // same row.
            const size_t from = size_t(cy - 1 - y);
            uint32_t p = ReadLittle(rows + (from * size_t(cx) + size_t(x)) * 4, 4);
            // The leftmost pixel is the highest bit of a mask byte, so x = 10 tests byte 1 with
            // 0x80 >> 2 = 0x20. A set bit makes the pixel transparent, a clear one fully opaque.
            if (!anyAlpha)
                p = (mask[from * maskRow + size_t(x / 8)] & (0x80 >> (x % 8))) ? 0 : (p | 0xFF000000u);
            icon.pixels[size_t(y) * size_t(cx) + size_t(x)] = p;
        }
    HICON made = NewIcon(std::move(icon));
    std::lock_guard<std::mutex> guard(State().lock);
    // Another thread may have stored the same image since the lookup above. Then emplace adds
    // nothing, the icon just made is erased, and both callers get the first handle.
    auto [it, added] = State().loaded.emplace(std::move(key), made);
    if (!added)
        State().icons.erase(made);
    return it->second;
}

} // namespace

namespace {

// A top-down 32-bit DIB section of side x side pixels; null (and no pixels) when it
// cannot be made.
HBITMAP SquareDib(int side, void*& pixels)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = side;
    bi.bmiHeader.biHeight = -side;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap && !pixels) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

// The bitmaps of the system itself (a null instance): the sizing grip, three pairs of
// diagonal strokes in the highlight and shadow colours on the button face, and the check
// mark.
HBITMAP CheckMarkBitmap()
{
    constexpr int kSide = 16;
    void* out = nullptr;
    HBITMAP bitmap = SquareDib(kSide, out);
    if (!bitmap)
        return nullptr;
    auto* pixels = static_cast<uint32_t*>(out);
    // White paper; the strokes are then set to 0, black.
    std::fill(pixels, pixels + kSide * kSide, 0x00FFFFFFu);
    // A stroke three pixels thick down from (4, 7) to (6, 9), then up to (11, 4).
    auto stroke = [pixels](int x, int y) {
        for (int k = 0; k < 3; ++k)
            pixels[(y + k) * kSide + x] = 0;
    };
    // The two loops draw columns 4 to 6 and then 7 to 11. The lowest pixel written is in row 9 + 2
    // = 11, so the strokes stay inside the 16 rows.
    for (int i = 0; i <= 2; ++i)
        stroke(4 + i, 7 + i);
    for (int i = 1; i <= 5; ++i)
        stroke(6 + i, 9 - i);
    return bitmap;
}

// Makes a new bitmap at each call, so the caller owns it, and the size grip takes on the system
// colours of that moment. Ids other than OBM_CHECK and OBM_SIZE fail with
// ERROR_RESOURCE_NAME_NOT_FOUND.
HBITMAP SystemBitmap(UINT id)
{
    if (id == OBM_CHECK)
        return CheckMarkBitmap();
    if (id != OBM_SIZE) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    constexpr int kSide = 12;
    void* out = nullptr;
    HBITMAP bitmap = SquareDib(kSide, out);
    if (!bitmap)
        return nullptr;
    // COLORREF 0x00BBGGRR as DIB bytes 0x00RRGGBB.
    auto dib = [](COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); };
    const uint32_t face = dib(GetSysColor(COLOR_BTNFACE)), light = dib(GetSysColor(COLOR_BTNHIGHLIGHT)),
                   dark = dib(GetSysColor(COLOR_BTNSHADOW));
    auto* pixels = static_cast<uint32_t*>(out);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Strokes run from bottom-left to top-right; x + y picks the stroke.
            const int k = (x + y - (kSide - 1)) % 4;
            const bool inside = x + y >= kSide - 1;
            pixels[y * kSide + x] = !inside ? face : k == 0 ? light : (k == 1 || k == 2) ? dark : face;
        }
    return bitmap;
}

} // namespace

extern "C" {

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow)
{
    // The limit keeps cx * cy at 16777216 pixels at most, so the sizes and the int index
    // arithmetic elsewhere don't overflow.
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto list = std::make_unique<ImageList>();
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    list->grow = std::max(grow, 1);
    // `initial` only reserves room, and at most for 1024 images; the new list is still empty and
    // its count is 0.
    list->images.reserve(static_cast<size_t>(std::clamp(initial, 0, 1024)));
    std::lock_guard<std::mutex> guard(State().lock);
    auto h = reinterpret_cast<HIMAGELIST>(State().next);
    State().next += 0x10;
    State().lists[h] = std::move(list);
    return h;
}

// Frees the list and its images. Icons made by ImageList_GetIcon have their own pixels and live
// on.
BOOL ImageList_Destroy(HIMAGELIST list)
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().lists.erase(list) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    std::lock_guard<std::mutex> guard(State().lock);
    ImageList* l = Find(list);
    return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count)
{
    std::lock_guard<std::mutex> guard(State().lock);
    ImageList* l = Find(list);
    if (!l || count > 65536)
        return FALSE;
    // Images added this way are fully transparent until they are replaced; a smaller count drops
    // images from the end.
    l->images.resize(count, Pixels(static_cast<size_t>(l->cx) * static_cast<size_t>(l->cy), 0));
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    int w = 0, h = 0, mw = 0, mh = 0;
    Pixels strip, maskPixels;
    if (!ReadBitmap(image, w, h, strip))
        return -1;
    // A mask that can't be read or differs in size from the image is ignored, not treated as an
    // error. AddStrip needs equal sizes because it reads both with the same index.
    const bool haveMask = mask && ReadBitmap(mask, mw, mh, maskPixels) && mw == w && mh == h;
    UINT flags = 0;
    {
        // The flags are read under a short lock that is released before KeepAlpha takes the lock
        // of GDI. The list is looked up again afterwards, since it may have been destroyed in
        // between.
        std::lock_guard<std::mutex> guard(State().lock);
        if (ImageList* l = Find(list))
            flags = l->flags;
    }
    // 0xFE leaves out the ILC_MASK bit, so lists made with ILC_COLOR32 alone or together with
    // ILC_MASK both match. A usable mask takes precedence over the picture's alpha.
    if (!haveMask && (flags & 0xFE) == ILC_COLOR32)
        KeepAlpha(image, strip);
    std::lock_guard<std::mutex> guard(State().lock);
    ImageList* l = Find(list);
    return l ? AddStrip(*l, strip, w, h, haveMask ? &maskPixels : nullptr, CLR_NONE) : -1;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColour)
{
    int w = 0, h = 0;
    Pixels strip;
    if (!ReadBitmap(image, w, h, strip))
        return -1;
    std::lock_guard<std::mutex> guard(State().lock);
    ImageList* l = Find(list);
    if (!l)
        return -1;
    // CLR_DEFAULT takes the top-left pixel of the strip as the transparent colour.
    const COLORREF key = maskColour == CLR_DEFAULT ? ToColorRef(strip[0]) : maskColour;
    // Without ILC_MASK the list ignores the key colour, and the whole strip goes in opaque.
    return AddStrip(*l, strip, w, h, nullptr, (l->flags & ILC_MASK) ? key : CLR_NONE);
}

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask)
{
    int w = 0, h = 0, mw = 0, mh = 0;
    Pixels strip, maskPixels;
    if (!ReadBitmap(image, w, h, strip))
        return FALSE;
    const bool haveMask = mask && ReadBitmap(mask, mw, mh, maskPixels) && mw == w && mh == h;
    std::lock_guard<std::mutex> guard(State().lock);
    ImageList* l = Find(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size()))
        return FALSE;
    // Everything but the images: the strip is read as the list's own.
    ImageList one;
    one.cx = l->cx;
    one.cy = l->cy;
    one.flags = l->flags;
    one.grow = l->grow;
    one.bk = l->bk;
    // AddStrip appends, so it works on a temporary list of the same size and its first image is
    // taken over. A strip that holds several images replaces only the one at `index`; one that is
    // too narrow fails and leaves the list as it was.
    if (AddStrip(one, strip, w, h, haveMask ? &maskPixels : nullptr, CLR_NONE) < 0)
        return FALSE;
    l->images[static_cast<size_t>(index)] = one.images.front();
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    std::lock_guard<std::mutex> guard(State().lock);
    ImageList* l = Find(list);
    if (!l)
        return FALSE;
    // -1 removes all images. Otherwise the images after `index` move down by one, so indices kept
    // by the caller shift.
    if (index == -1) {
        l->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(l->images.size()))
        return FALSE;
    l->images.erase(l->images.begin() + index);
    return TRUE;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
    std::lock_guard<std::mutex> guard(State().lock);
    ImageList* l = Find(list);
    auto it = State().icons.find(icon);
    if (!l || it == State().icons.end())
        return -1;
    Pixels image(static_cast<size_t>(l->cx) * static_cast<size_t>(l->cy), 0);
    const Icon& ic = it->second;
    for (int y = 0; y < l->cy; ++y)
        for (int x = 0; x < l->cx; ++x) {
            // Scales by taking the nearest source pixel, rounded down: a 32-pixel icon in a list
            // of 16-pixel images fills column 5 from column 5 * 32 / 16 = 10. An icon without
            // width or height leaves the image transparent.
            const int sx = ic.cx ? x * ic.cx / l->cx : 0, sy = ic.cy ? y * ic.cy / l->cy : 0;
            if (sx < ic.cx && sy < ic.cy)
                image[static_cast<size_t>(y * l->cx + x)] = ic.pixels[static_cast<size_t>(sy * ic.cx + sx)];
        }
    // -1 appends, and the result is the new index. The list holds a copy of the pixels, so the
    // icon may be destroyed afterwards.
    if (index == -1) {
        l->images.push_back(std::move(image));
        return static_cast<int>(l->images.size()) - 1;
    }
    if (index < 0 || index >= static_cast<int>(l->images.size()))
        return -1;
    l->images[static_cast<size_t>(index)] = std::move(image);
    return index;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT)
{
    // The pixels are copied inside the block, which releases the lock before NewIcon takes it
    // again. The new icon is not shared, so the caller ends it with DestroyIcon.
    Icon icon;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        ImageList* l = Find(list);
        if (!l || index < 0 || index >= static_cast<int>(l->images.size()))
            return nullptr;
        icon.cx = l->cx;
        icon.cy = l->cy;
        icon.pixels = l->images[static_cast<size_t>(index)];
    }
    return NewIcon(std::move(icon));
}

BOOL DestroyIcon(HICON icon)
{
    std::lock_guard<std::mutex> guard(State().lock);
    auto it = State().icons.find(icon);
    if (it == State().icons.end())
        return FALSE;
    // Shared icons report success but stay, because `standard` and `loaded` hand out the same
    // handle to later callers.
    if (!it->second.shared)
        State().icons.erase(it);
    return TRUE;
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    if (instance && name)
        return LoadModuleIcon(instance, name);
    // A name that is a string gives id 0, which falls outside the range below and fails. The seven
    // ids from 32512 to 32518 match the seven entries of kColours.
    const WORD id = IS_INTRESOURCE(name) ? static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)) : 0;
    if (instance || id < 32512 || id > 32518) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(State().lock);
        auto it = State().standard.find(id);
        if (it != State().standard.end())
            return it->second;
    }
    // A disc in the colour of its kind: red for errors, blue for questions and
    // information, yellow for warnings, white for the application's.
    static const uint32_t kColours[] = {0xFFFFFFFFu, 0xFFD02020u, 0xFF2050D0u, 0xFFF0C000u,
                                        0xFF2080F0u, 0xFF20A040u, 0xFF3060C0u};
    Icon icon;
    icon.cx = std::max(1, GetSystemMetrics(SM_CXICON));
    icon.cy = std::max(1, GetSystemMetrics(SM_CYICON));
    icon.shared = true;
    icon.pixels.assign(static_cast<size_t>(icon.cx) * static_cast<size_t>(icon.cy), 0);
    const double rx = icon.cx / 2.0, ry = icon.cy / 2.0;
    for (int y = 0; y < icon.cy; ++y)
        for (int x = 0; x < icon.cx; ++x) {
            const double dx = (x + 0.5 - rx) / rx, dy = (y + 0.5 - ry) / ry;
            // Pixel centres are measured from the middle in units of the radius, so unequal sides
            // give an ellipse. In a 32 x 32 icon, row 15, column 0 gives about 0.94 and stays
            // transparent, while column 1 gives about 0.82 and is filled.
            if (dx * dx + dy * dy <= 0.9)
                icon.pixels[static_cast<size_t>(y * icon.cx + x)] = kColours[id - 32512];
        }
    HICON made = NewIcon(std::move(icon));
    std::lock_guard<std::mutex> guard(State().lock);
    auto [it, added] = State().standard.emplace(id, made);
    if (!added) // another thread made it first
        State().icons.erase(made);
    return it->second;
}

// On success the caller owns both bitmaps and must delete them. The hot spot is the middle of the
// icon. An unknown icon leaves `info` untouched.
BOOL GetIconInfo(HICON icon, ICONINFO* info)
{
    if (!info)
        return FALSE;
    Icon copy;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        auto it = State().icons.find(icon);
        if (it == State().icons.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        copy = it->second;
    }
    *info = ICONINFO{TRUE, static_cast<DWORD>(copy.cx / 2), static_cast<DWORD>(copy.cy / 2), nullptr, nullptr};
    info->hbmColor = CreateBitmap(copy.cx, copy.cy, 1, 32, copy.pixels.data());
    info->hbmMask = CreateBitmap(copy.cx, copy.cy, 1, 1, nullptr);
    // Both bitmaps or neither: if one could not be made, the other is deleted, so a failed call
    // leaves the caller nothing to free.
    if (!info->hbmColor || !info->hbmMask) {
        if (info->hbmColor)
            DeleteObject(info->hbmColor);
        if (info->hbmMask)
            DeleteObject(info->hbmMask);
        info->hbmColor = info->hbmMask = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    // A copy, so that the drawing runs without the store's lock and another thread may destroy the
    // icon meanwhile.
    Icon copy;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        auto it = State().icons.find(icon);
        if (it == State().icons.end())
            return FALSE;
        copy = it->second;
    }
    for (int row = 0; row < copy.cy; ++row)
        for (int column = 0; column < copy.cx; ++column) {
            const uint32_t p = copy.pixels[static_cast<size_t>(row * copy.cx + column)];
            // There is no blending here: pixels of at least half alpha are drawn solid, the others
            // leave the target as it is.
            if ((p >> 24) >= 0x80)
                SetPixel(dc, x + column, y + row, ToColorRef(p));
        }
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    std::lock_guard<std::mutex> guard(State().lock);
    ImageList* l = Find(list);
    if (!l)
        return FALSE;
    if (cx)
        *cx = l->cx;
    if (cy)
        *cy = l->cy;
    return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy)
{
    std::lock_guard<std::mutex> guard(State().lock);
    ImageList* l = Find(list);
    if (!l || cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return FALSE;
    // The images must go along with the size, since drawing would otherwise index the old pixels
    // with the new width. Setting the size the list already has empties it too.
    l->cx = cx;
    l->cy = cy;
    l->images.clear(); // as on Windows, a new size empties the list
    return TRUE;
}

// Returns the former colour. CLR_NONE may mean either that no background was set or that the list
// is unknown.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour)
{
    std::lock_guard<std::mutex> guard(State().lock);
    ImageList* l = Find(list);
    if (!l)
        return CLR_NONE;
    const COLORREF old = l->bk;
    l->bk = colour;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list)
{
    std::lock_guard<std::mutex> guard(State().lock);
    ImageList* l = Find(list);
    return l ? l->bk : CLR_NONE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info)
{
    std::lock_guard<std::mutex> guard(State().lock);
    ImageList* l = Find(list);
    if (!l || !info || index < 0 || index >= static_cast<int>(l->images.size()))
        return FALSE;
    *info = IMAGEINFO{};
    // The rectangle the image would have if all of them lay side by side in one strip: index 3 in
    // a list of 16 x 16 images gives left 48, right 64. The bitmap handles stay null.
    info->rcImage = RECT{index * l->cx, 0, (index + 1) * l->cx, l->cy};
    return TRUE;
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF background,
                      COLORREF foreground, UINT style)
{
    Pixels image;
    int cx = 0, cy = 0;
    COLORREF bk = CLR_NONE;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        ImageList* l = Find(list);
        if (!l || index < 0 || index >= static_cast<int>(l->images.size()))
            return FALSE;
        // The image is copied with its size and background, so the SetPixel calls below run
        // without the store's lock.
        image = l->images[static_cast<size_t>(index)];
        cx = l->cx;
        cy = l->cy;
        bk = background == CLR_DEFAULT ? l->bk : background;
    }
    // dx and dy can only cut the image down at its right and bottom edges, not stretch it; 0 or
    // less means the full size.
    const int w = dx > 0 ? std::min(dx, cx) : cx, h = dy > 0 ? std::min(dy, cy) : cy;
    // The blend's share of the foreground colour, in quarters.
    const int share = (style & ILD_BLEND50) ? 2 : (style & ILD_BLEND25) ? 1 : 0;
    const COLORREF fg = foreground == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : foreground;
    auto blend = [&](COLORREF c) {
        if (!share || fg == CLR_NONE)
            return c;
        // With a channel of 200 and a foreground of 100, ILD_BLEND50 gives (200 * 2 + 100 * 2) / 4
        // = 150 and ILD_BLEND25 gives (200 * 3 + 100) / 4 = 175.
        auto mix = [share](int a, int b) { return (a * (4 - share) + b * share) / 4; };
        return RGB(mix(GetRValue(c), GetRValue(fg)), mix(GetGValue(c), GetGValue(fg)), mix(GetBValue(c), GetBValue(fg)));
    };
    // Transparent pixels keep what is under them (or take the background colour).
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const uint32_t p = image[static_cast<size_t>(row * cx + col)];
            // ILD_MASK draws the shape alone, black where the image is opaque and white where it
            // is transparent, and ignores colours and blending.
            if (style & ILD_MASK) {
                SetPixel(dc, x + col, y + row, (p >> 24) ? RGB(0, 0, 0) : RGB(255, 255, 255));
                continue;
            }
            if ((p >> 24) == 0) {
                // ILD_TRANSPARENT overrides the background colour, both the list's own and one
                // passed by the caller.
                if (bk != CLR_NONE && !(style & ILD_TRANSPARENT))
                    SetPixel(dc, x + col, y + row, bk);
                continue;
            }
            SetPixel(dc, x + col, y + row, blend(ToColorRef(p)));
        }
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST list)
{
    std::lock_guard<std::mutex> guard(State().lock);
    ImageList* l = Find(list);
    if (!l)
        return nullptr;
    // Copies the pixels as well, so the two lists can be changed and destroyed independently.
    auto copy = std::make_unique<ImageList>(*l);
    auto h = reinterpret_cast<HIMAGELIST>(State().next);
    State().next += 0x10;
    State().lists[h] = std::move(copy);
    return h;
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    if (!instance && IS_INTRESOURCE(name))
        return SystemBitmap(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
    HRSRC found = FindResourceW(instance, name, RT_BITMAP);
    if (!found)
        return nullptr;
    hvn::win::TemplateReader r(LockResource(LoadResource(instance, found)), SizeofResource(instance, found));
    DWORD headerSize = 0, compression = 0, used = 0, skip = 0;
    LONG width = 0, height = 0;
    WORD planes = 0, bits = 0;
    DWORD w32 = 0, h32 = 0;
    // Reads the fields in the order of BITMAPINFOHEADER. Skip(12) passes over the image size and
    // the two resolutions, and with the last two DWORDs the reader has consumed 40 bytes. The
    // final Skip moves past the rest of a longer header, to where the palette or the pixels start.
    if (!r.Dword(headerSize) || headerSize < 40 || !r.Dword(w32) || !r.Dword(h32) || !r.Word(planes) ||
        !r.Word(bits) || !r.Dword(compression) || !r.Skip(12) || !r.Dword(used) || !r.Dword(skip) ||
        !r.Skip(headerSize - 40)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    width = static_cast<LONG>(w32);
    height = static_cast<LONG>(h32);
    const bool topDown = height < 0;
    // Negated as long long because the lowest LONG has no positive counterpart in a LONG.
    const long long rows = topDown ? -static_cast<long long>(height) : height;
    if (width <= 0 || rows <= 0 || compression != BI_RGB || width > 16384 || rows > 16384 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        // A count of 0 means the full palette for the depth: 16 entries for 4 bits. The limit of
        // 256 is checked before the multiplication, so entries * 4 can't overflow.
        const DWORD entries = used ? used : (1u << bits);
        if (entries > 256 || r.Left() < entries * 4) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        for (DWORD i = 0; i < entries; ++i) {
            DWORD quad = 0;
            r.Dword(quad);
            // Palette entries are stored as blue, green, red and a spare byte. Read as a
            // little-endian DWORD they already form 0x00RRGGBB, and only the spare byte has to go.
            palette.push_back(quad & 0x00FFFFFFu);
        }
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    if (r.Left() < stride * static_cast<size_t>(rows)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // Taken only after the palette has been read, since the pixels follow it directly.
    const uint8_t* data = r.Here();
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -static_cast<LONG>(rows);
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* out = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &out, nullptr, 0);
    if (!bitmap || !out)
        return nullptr;
    auto* pixels = static_cast<uint32_t*>(out);
    for (long long y = 0; y < rows; ++y) {
        // The output is top-down, so a bottom-up source is read from its last row backwards.
        const uint8_t* line = data + stride * static_cast<size_t>(topDown ? y : rows - 1 - y);
        for (LONG x = 0; x < width; ++x) {
            uint32_t value = 0;
            if (bits == 32 || bits == 24) {
                const uint8_t* p = line + static_cast<size_t>(x) * (bits / 8);
                value = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
            } else {
                const size_t bit = static_cast<size_t>(x) * bits;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 2 reads
                // byte 1 shifted by 4 and x = 3 the same byte shifted by 0; at 1 bit, x = 10 reads
                // byte 1 shifted by 5.
                const unsigned index = (line[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // A palette may have fewer entries than the depth allows, so an index beyond its
                // end gives black.
                value = index < palette.size() ? palette[index] : 0;
            }
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = value;
        }
    }
    return bitmap;
}

// Each pixel of a `from` colour of a LoadBitmapW bitmap replaced by its `to` colour (the
// first entry that matches wins); the bitmap itself.
static HBITMAP MapColours(HBITMAP bitmap, const COLORMAP* colorMap, int mapCount)
{
    if (!bitmap || !colorMap || mapCount <= 0)
        return bitmap;
    BITMAP info{};
    // Bitmaps whose pixels can't be reached directly, or that aren't 32-bit, come back unchanged.
    if (!GetObjectW(bitmap, sizeof info, &info) || !info.bmBits || info.bmBitsPixel != 32)
        return bitmap;
    // A DIB section of LoadBitmapW: 32-bit pixels 0x00RRGGBB, rows without padding.
    auto* pixels = static_cast<uint32_t*>(info.bmBits);
    const size_t count = static_cast<size_t>(info.bmWidth) * static_cast<size_t>(std::abs(info.bmHeight));
    for (size_t i = 0; i < count; ++i) {
        const COLORREF c = ToColorRef(pixels[i]);
        for (int m = 0; m < mapCount; ++m)
            if (colorMap[m].from == c) {
                const COLORREF to = colorMap[m].to;
                pixels[i] = uint32_t(GetRValue(to)) << 16 | uint32_t(GetGValue(to)) << 8 | GetBValue(to);
                // Stopping at the first match also keeps a replaced pixel from being mapped again
                // when its new colour is the `from` of a later entry.
                break;
            }
    }
    return bitmap;
}

HBITMAP CreateMappedBitmap(HINSTANCE instance, INT_PTR bitmapId, UINT, LPCOLORMAP colorMap, int mapCount)
{
    return MapColours(LoadBitmapW(instance, MAKEINTRESOURCEW(static_cast<WORD>(bitmapId))), colorMap, mapCount);
}

// For icons cx picks the image from the group, with 0 for the system's size, and the icon is
// shared. Bitmaps come in their own size whatever cx says, and the caller owns them.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int, UINT flags)
{
    if (type == IMAGE_ICON) {
        if (!instance || !name)
            return nullptr;
        return LoadModuleIcon(instance, name, cx);
    }
    if (type != IMAGE_BITMAP)
        return nullptr;
    HBITMAP bitmap = LoadBitmapW(instance, name);
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info) || !info.bmBits || info.bmBitsPixel != 32)
        return bitmap;
    std::vector<COLORMAP> map;
    if (flags & LR_LOADTRANSPARENT) {
        // The top-left pixel's colour stands for the background: the window colour.
        const auto* pixels = static_cast<const uint32_t*>(info.bmBits);
        const size_t topLeft = info.bmHeight < 0 ? 0 : size_t(info.bmHeight - 1) * size_t(info.bmWidth);
        // Goes in before the three greys, so it wins when the top-left pixel is one of them: a
        // background of RGB(192, 192, 192) becomes the window colour, not the 3D face.
        map.push_back({ToColorRef(pixels[topLeft]), GetSysColor(COLOR_WINDOW)});
    }
    if (flags & LR_LOADMAP3DCOLORS) {
        map.push_back({RGB(128, 128, 128), GetSysColor(COLOR_3DSHADOW)});
        map.push_back({RGB(192, 192, 192), GetSysColor(COLOR_3DFACE)});
        map.push_back({RGB(223, 223, 223), GetSysColor(COLOR_3DLIGHT)});
    }
    return MapColours(bitmap, map.data(), int(map.size()));
}

HIMAGELIST ImageList_LoadImageW(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF maskColour, UINT type,
                                UINT)
{
    if (type != IMAGE_BITMAP)
        return nullptr;
    HBITMAP bitmap = LoadBitmapW(instance, name);
    if (!bitmap)
        return nullptr;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    const int height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    // Without a width the images are squares as high as the bitmap: a 64 x 16 bitmap with cx = 0
    // gives four 16 x 16 images. ILC_MASK is set only when there is a colour to mask, because
    // ImageList_AddMasked ignores the key without it.
    HIMAGELIST list =
        ImageList_Create(cx > 0 ? cx : height, height, ILC_COLOR32 | (maskColour != CLR_NONE ? ILC_MASK : 0), 0, grow);
    if (list)
        ImageList_AddMasked(list, bitmap, maskColour);
    // The list has its own copy of the pixels, so the bitmap is no longer needed.
    DeleteObject(bitmap);
    return list;
}

} // extern "C"

namespace hvn::win {

// Gives a copy of one image, alpha included, that stays valid when the list changes. On failure
// `pixels` is left alone.
bool ImageListPixels(HIMAGELIST list, int index, std::vector<uint32_t>& pixels)
{
    std::lock_guard<std::mutex> guard(State().lock);
    ImageList* l = Find(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size()))
        return false;
    pixels = l->images[static_cast<size_t>(index)];
    return true;
}

// The icon counterpart of ImageListPixels: copies size and pixels under the lock and leaves the
// outputs alone when the icon is unknown.
bool IconPixels(HICON icon, int& cx, int& cy, std::vector<uint32_t>& pixels)
{
    std::lock_guard<std::mutex> guard(State().lock);
    auto it = State().icons.find(icon);
    if (it == State().icons.end())
        return false;
    cx = it->second.cx;
    cy = it->second.cy;
    pixels = it->second.pixels;
    return true;
}

} // namespace hvn::win

namespace {

// Guards g_drag. It is separate from the store's lock, and the drag functions don't hold both at
// once.
std::mutex g_dragLock;
hvn::win::ImageListDragState g_drag;

// Appends the call to the log, refused ones included, and turns `allowed` into the result. The
// caller must hold g_dragLock.
BOOL Record(const char* call, bool allowed)
{
    g_drag.calls.emplace_back(call);
    return allowed ? TRUE : FALSE;
}

} // namespace

extern "C" {

BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int dxHotspot, int dyHotspot)
{
    // Asked for before g_dragLock is taken, as it uses the store's lock. An unknown list counts 0
    // images, so any index is refused.
    const int count = ImageList_GetImageCount(list);
    std::lock_guard<std::mutex> guard(g_dragLock);
    // Only one drag at a time: a second BeginDrag fails until ImageList_EndDrag, and the running
    // drag keeps its list and image.
    if (g_drag.dragging || index < 0 || index >= count)
        return Record("BeginDrag", false);
    g_drag.dragging = true;
    g_drag.list = list;
    g_drag.image = index;
    g_drag.hotSpot = {dxHotspot, dyHotspot};
    // A drag starts hidden; ImageList_DragEnter or ImageList_DragShowNolock makes it shown.
    g_drag.shown = false;
    return Record("BeginDrag", true);
}

BOOL ImageList_DragEnter(HWND lock, int x, int y)
{
    std::lock_guard<std::mutex> guard(g_dragLock);
    if (g_drag.dragging) {
        g_drag.lock = lock;
        g_drag.position = {x, y};
        g_drag.shown = true;
    }
    return Record("DragEnter", g_drag.dragging);
}

// Only the position changes, so a hidden drag image can be moved and turns up at the new place
// when it is shown again.
BOOL ImageList_DragMove(int x, int y)
{
    std::lock_guard<std::mutex> guard(g_dragLock);
    if (g_drag.dragging)
        g_drag.position = {x, y};
    return Record("DragMove", g_drag.dragging);
}

BOOL ImageList_DragShowNolock(BOOL show)
{
    std::lock_guard<std::mutex> guard(g_dragLock);
    if (g_drag.dragging)
        g_drag.shown = show != FALSE;
    return Record("DragShowNolock", g_drag.dragging);
}

BOOL ImageList_DragLeave(HWND lock)
{
    std::lock_guard<std::mutex> guard(g_dragLock);
    // Only the window named in the last DragEnter can be left. The drag itself goes on, so
    // DragEnter may follow for another window.
    const bool ok = g_drag.dragging && g_drag.lock == lock;
    if (ok) {
        g_drag.shown = false;
        g_drag.lock = nullptr;
    }
    return Record("DragLeave", ok);
}

// Ends the drag whether or not one was running. Position, hot spot and the log of calls are kept;
// ResetImageListDragState clears those too.
void ImageList_EndDrag()
{
    std::lock_guard<std::mutex> guard(g_dragLock);
    g_drag.dragging = false;
    g_drag.shown = false;
    g_drag.lock = nullptr;
    g_drag.list = nullptr;
    g_drag.image = -1;
    Record("EndDrag", true);
}

} // extern "C"

namespace hvn::win {

// Returns a copy made under the lock, so the caller can read it while other threads go on
// dragging.
ImageListDragState GetImageListDragState()
{
    std::lock_guard<std::mutex> guard(g_dragLock);
    return g_drag;
}

void ResetImageListDragState()
{
    std::lock_guard<std::mutex> guard(g_dragLock);
    g_drag = ImageListDragState();
}

} // namespace hvn::win
