// The overlay's drawing state, text measuring and rasterising, images as texture tiles, and
// the retained text, polylines and polygons kept as device resources of the renderer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "render/ColorPacking.h"
#include "render/RenderFactory.h"
#include "render/Texture.h"
#include "render/overlay/Render2DIV.h"
#include "render/soft/DisplaySurfaceSoft.h"
#include "render/soft/RenderSoft.h"

namespace {

// If the stock font is unavailable the description stays zeroed, which CreateFontIndirectW accepts
// as a request for defaults, so callers need no failure case.
LOGFONTW SystemFont()
{
    LOGFONTW font{};
    if (HGDIOBJ stock = GetStockObject(SYSTEM_FONT))
        GetObjectW(stock, sizeof(font), &font);
    return font;
}

// Doubles from 1, so 476 gives 512, 1024 stays 1024, and zero or a negative count gives 1. The
// bound at 2^30 stops the loop before the shift could overflow a signed int.
int PowerOfTwoAtLeast(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

// The text's extent in the font, through a memory context of its own.
bool MeasureText(const std::wstring& text, const LOGFONTW& font, SIZE& size, HDC dc = nullptr)
{
    // A context passed in is borrowed and left with its old font; one created here is deleted
    // before returning.
    HDC memory = dc ? dc : CreateCompatibleDC(nullptr);
    if (!memory)
        return false;
    HFONT handle = CreateFontIndirectW(&font);
    HGDIOBJ previous = handle ? SelectObject(memory, handle) : nullptr;
    const BOOL ok = GetTextExtentPoint32W(memory, text.c_str(), int(text.size()), &size);
    if (handle) {
        // GDI does not delete a font while it is selected, so the previous one goes back in first.
        // The same order holds wherever a font or bitmap is deleted below.
        SelectObject(memory, previous);
        DeleteObject(handle);
    }
    if (!dc)
        DeleteDC(memory);
    return ok != FALSE;
}

} // namespace

IVRender2D::DrawAttributes::DrawAttributes() : font(SystemFont()) {}

// A negative alpha means that none was given and becomes fully opaque. Each colour setter calls
// this after copying its four values, so the stored alphas are not negative when drawing packs
// them.
void IVRender2D::FixAlphas()
{
    for (float* c : {m_attributes.penColor, m_attributes.brushColor, m_attributes.textColor})
        if (c[3] < 0)
            c[3] = 1;
}

void IVRender2D::SetPenColor(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    std::copy(c, c + 4, m_attributes.penColor);
    FixAlphas();
}

void IVRender2D::SetBrushColor(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    std::copy(c, c + 4, m_attributes.brushColor);
    FixAlphas();
}

void IVRender2D::SetTextColor(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    std::copy(c, c + 4, m_attributes.textColor);
    FixAlphas();
}

// Only the font's description is copied, so the CFont may be destroyed afterwards. A null font, or
// one whose description cannot be read, selects the system font through SetFont(nullptr).
void IVRender2D::SelectFont(CFont* font)
{
    LOGFONTW description{};
    if (font && font->GetObject(sizeof(description), &description) > 0)
        SetFont(&description);
    else
        SetFont(nullptr);
}

void IVRender2D::SetFont(const LOGFONTW* font)
{
    m_attributes.font = font ? *font : SystemFont();
}

// The extent of -1 × -1 marks text that could not be measured, because the overload below leaves
// its outputs alone on failure.
SIZE IVRender2D::GetTextExtent(const wchar_t* text)
{
    SIZE size{-1, -1};
    int w = -1, h = -1;
    GetTextExtent(text, w, h);
    size.cx = w, size.cy = h;
    return size;
}

// Measures in the context of m_measuring with the current font. Without that window, its context
// or a text, width and height keep what the caller put there, so they must be set beforehand.
void IVRender2D::GetTextExtent(const wchar_t* text, int& width, int& height)
{
    if (!m_measuring || !text)
        return;
    HDC dc = m_measuring->GetSafeHdc();
    if (!dc)
        return;
    HFONT font = CreateFontIndirectW(&m_attributes.font);
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    // The context belongs to the measuring window and outlives this call, so background mode,
    // alignment and font are each put back after use.
    const int mode = SetBkMode(dc, TRANSPARENT);
    UINT align = m_attributes.alignH == 1 ? TA_CENTER : (m_attributes.alignH == 2 ? TA_RIGHT : TA_LEFT);
    if (m_attributes.alignV == 1)
        align |= TA_BOTTOM;
    const UINT oldAlign = ::SetTextAlign(dc, align);
    SIZE size{};
    if (GetTextExtentPoint32W(dc, text, int(std::wcslen(text)), &size))
        width = size.cx, height = size.cy;
    ::SetTextAlign(dc, oldAlign);
    SetBkMode(dc, mode);
    if (font) {
        SelectObject(dc, previous);
        DeleteObject(font);
    }
}

// lfEscapement counts tenths of a degree, so 900 gives about 1.5708. Zero gives exactly 0, which
// lets callers test for unturned text with a plain comparison.
double TextEscapementRadians(const LOGFONTW& font)
{
    return font.lfEscapement / 10.0 / 360.0 * 6.28318;
}

// The move from the anchor to the text's top left corner, before any turning. Centring rounds the
// half width up: 101 pixels move by -51 and 100 by -50. Vertically only alignment 1 moves the
// text, by its full height, so that it stands on the anchor.
void TextAlignmentMove(int alignH, int alignV, int cx, int cy, double& dx, double& dy)
{
    dx = alignH == 1 ? -((cx + 1) / 2) : (alignH == 2 ? -cx : 0);
    dy = alignV == 1 ? -cy : 0;
}

void IVRender2D::GetTextBox(const wchar_t* text, int x, int y, int mx, int my, POINT corners[4])
{
    SIZE size{0, 0};
    // A null text keeps the zero extent, so an unturned box shrinks to the anchor point.
    if (text)
        MeasureText(text, m_attributes.font, size);
    const double angle = TextEscapementRadians(m_attributes.font);
    double dx, dy;
    TextAlignmentMove(m_attributes.alignH, m_attributes.alignV, size.cx, size.cy, dx, dy);
    // The alignment move must turn with the text, or it would push along the screen axes instead
    // of the baseline. Right-aligned text 100 wide at 90 degrees has dx = -100, which becomes
    // about (0, 100): it starts 100 pixels below the anchor and runs up to it.
    if (angle != 0) {
        // Escapement turns counter-clockwise on a screen whose y runs down.
        const double c = std::cos(angle), s = std::sin(angle);
        const double rx = dx * c + dy * s, ry = -dx * s + dy * c;
        dx = rx, dy = ry;
    }
    const double x0 = x + dx, y0 = y + dy, x1 = x0 + size.cx, y1 = y0 + size.cy;
    if (angle == 0) {
        corners[0] = {int32_t(x0), int32_t(y0)};
        corners[1] = {int32_t(x1), int32_t(y0)};
        corners[2] = {int32_t(x0), int32_t(y1)};
        corners[3] = {int32_t(x1), int32_t(y1)};
        return;
    }
    // The negated angle gives the directions of the box's sides on a screen whose y runs down: (c,
    // s) along the text and (-s, c) across it. At 90 degrees these are about (0, -1) and (1, 0),
    // so the width runs upwards and the height to the right.
    const double c = std::cos(-angle), s = std::sin(-angle);
    const double H = y1 - y0 + 2 * my, W = x1 - x0 + 2 * mx;
    const double px = x0 - mx, py = y0 - my;
    corners[0] = {int32_t(px), int32_t(py)};
    corners[1] = {int32_t(px + int32_t(-s * H)), int32_t(py + int32_t(c * H))};
    corners[2] = {int32_t(px + int32_t(c * W)), int32_t(py + int32_t(s * W))};
    corners[3] = {int32_t(px + int32_t(-s * H + c * W)), int32_t(py + int32_t(c * H + s * W))};
}

// Draws the text white on black in a memory bitmap and turns the brightness into alpha under the
// given colour. Empty text and every GDI failure return an image of width 0, which callers take as
// nothing to draw. The offsets lead from the anchor to the image's top left pixel, with alignment
// and turning included.
TextImage RasteriseText(const std::wstring& text, const LOGFONTW& font, const float colour[4], int alignH, int alignV)
{
    TextImage image;
    if (text.empty())
        return image;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return image;
    HFONT handle = CreateFontIndirectW(&font);
    HGDIOBJ previousFont = handle ? SelectObject(dc, handle) : nullptr;
    SIZE size{};
    if (!GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size) || size.cx <= 0 || size.cy <= 0) {
        if (handle)
            SelectObject(dc, previousFont), DeleteObject(handle);
        DeleteDC(dc);
        return image;
    }
    const double angle = TextEscapementRadians(font);
    // The box of the (turned) text rectangle about the anchor.
    double minX = 0, minY = 0, maxX = size.cx, maxY = size.cy;
    const double c = std::cos(angle), s = std::sin(angle);
    if (angle != 0) {
        const double xs[4] = {0, double(size.cx), 0, double(size.cx)}, ys[4] = {0, 0, double(size.cy), double(size.cy)};
        // The bounds start inside out so that the first turned corner replaces all four. A 100 ×
        // 20 text at 90 degrees then spans about 0 to 20 in x and -100 to 0 in y.
        minX = minY = 1e300, maxX = maxY = -1e300;
        for (int k = 0; k < 4; ++k) {
            const double rx = xs[k] * c + ys[k] * s, ry = -xs[k] * s + ys[k] * c;
            minX = std::min(minX, rx), maxX = std::max(maxX, rx);
            minY = std::min(minY, ry), maxY = std::max(maxY, ry);
        }
    }
    // Rounding outwards keeps partly covered edge pixels. The left and top found here may be
    // negative; they shift the drawing into the bitmap and go into the offsets that shift it back.
    const int left = int(std::floor(minX)), top = int(std::floor(minY));
    image.width = int(std::ceil(maxX)) - left;
    image.height = int(std::ceil(maxY)) - top;
    double dx, dy;
    TextAlignmentMove(alignH, alignV, size.cx, size.cy, dx, dy);
    // The same turn as for the corners, so that the aligned point of the text, not its top left
    // corner, lands on the anchor.
    const double mx = dx * c + dy * s, my = -dx * s + dy * c;
    image.offsetX = left + int(mx);
    image.offsetY = top + int(my);

    const BITMAPINFO info = TopDownInfo32(image.width, image.height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The image already has its size here, so an empty one is returned instead; callers test only
    // the width.
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        if (handle)
            SelectObject(dc, previousFont), DeleteObject(handle);
        DeleteDC(dc);
        return {};
    }
    HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, OPAQUE);
    // Starting at (-left, -top) puts the box's corner on pixel (0, 0). The new context still has
    // its default top left alignment, so the alignment asked for acts through the offsets alone.
    TextOutW(dc, -left, -top, text.c_str(), int(text.size()));
    // GDI may queue drawing calls; they must be finished before the bitmap's memory is read
    // directly.
    GdiFlush();
    // The packed colour has red in its lowest byte while the image wants blue there, so the
    // channels are taken apart and put together again below.
    const uint32_t rgba = PackColorRGBA(colour);
    const uint32_t r = rgba & 0xFF, g = (rgba >> 8) & 0xFF, b = (rgba >> 16) & 0xFF, a = rgba >> 24;
    const uint32_t* drawn = static_cast<const uint32_t*>(bits);
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // White text has equal channels, so the lowest byte alone serves as the coverage. Dividing
        // by 256 makes full coverage at alpha 255 come out as 65025 / 256 = 254. The colour is not
        // multiplied by alpha, which is the form BlendSoftware expects.
        const uint32_t alpha = ((drawn[i] & 0xFF) * a) / 256;
        // Blue, green, red, alpha bytes in memory.
        image.pixels[i] = b | g << 8 | r << 16 | alpha << 24;
    }
    // The pixels belong to the bitmap and have been copied by now, so it can go; it is selected
    // out first, as is the font.
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    if (handle)
        SelectObject(dc, previousFont), DeleteObject(handle);
    DeleteDC(dc);
    return image;
}

namespace overlay {

namespace {

// Copies one rectangle of the image into a zero-filled block of the padded size and uploads it.
// The stride is the whole image's width in pixels, not the tile's. A tile whose texture cannot be
// created or filled is left out, and the remaining tiles are still made.
void OneTile(std::vector<ImageTile>& tiles, const uint32_t* pixels, int stride, int x, int y, int w, int h,
             IVRender* render)
{
    ImageTile tile;
    tile.x = x, tile.y = y, tile.width = w, tile.height = h;
    tile.paddedWidth = PowerOfTwoAtLeast(w);
    tile.paddedHeight = PowerOfTwoAtLeast(h);
    tile.texture.reset(CreateTexture(render));
    if (!tile.texture || !tile.texture->Create(tile.paddedWidth, tile.paddedHeight, kTexture2D))
        return;
    std::vector<uint32_t> padded(size_t(tile.paddedWidth) * size_t(tile.paddedHeight), 0u);
    for (int row = 0; row < h; ++row)
        std::memcpy(&padded[size_t(row) * size_t(tile.paddedWidth)], pixels + size_t(y + row) * size_t(stride) + x,
                    size_t(w) * sizeof(uint32_t));
    IVTextureUpload upload;
    upload.replicateEdges = true;
    if (!tile.texture->UploadRGBA(padded.data(), int(padded.size()), upload))
        return;
    tiles.push_back(std::move(tile));
}

} // namespace

// Tiles run row by row from the top left, and those at the right and bottom take what remains. An
// image of 1500 × 1100 gives widths 1024 and 476 and heights 1024 and 76; the last tile, 476 × 76,
// is padded to 512 × 128. Missing pixels or an empty size give no tiles.
std::vector<ImageTile> TileImage(const uint32_t* pixels, int width, int height, IVRender* render)
{
    std::vector<ImageTile> tiles;
    if (!pixels || width <= 0 || height <= 0)
        return tiles;
    constexpr int kTile = 1024;
    for (int y = 0; y < height; y += kTile)
        for (int x = 0; x < width; x += kTile)
            OneTile(tiles, pixels, width, x, y, std::min(kTile, width - x), std::min(kTile, height - y), render);
    return tiles;
}

void AddTileQuad(IIVVertexStream<IVVertexPT>& s, const ImageTile& tile, float x, float y)
{
    // The shift by half a pixel applies to the whole quad, so its size stays that of the tile and
    // one texel covers one pixel.
    const float x0 = x + tile.x - 0.5f, y0 = y + tile.y - 0.5f;
    const float x1 = x0 + tile.width, y1 = y0 + tile.height;
    // The texture coordinates stop where the image does, so the padding is not stretched into the
    // quad: 476 pixels on a 512 texture end at u = 0.9297.
    const float u = float(tile.width) / float(tile.paddedWidth), v = float(tile.height) / float(tile.paddedHeight);
    const IVVertexPT tl{{x0, y0, 0}, {0, 0}}, tr{{x1, y0, 0}, {u, 0}}, br{{x1, y1, 0}, {u, v}}, bl{{x0, y1, 0}, {0, v}};
    // Both triangles share the diagonal from top left to bottom right and run in the same
    // direction, so culling would treat them alike.
    s.AddTriangle(tl, br, tr);
    s.AddTriangle(tl, bl, br);
}

} // namespace overlay

using namespace overlay;

namespace {

// The software back-end draws images straight into its colour buffer, blended by their
// alpha: its textured quads are opaque blits, which would cover the picture with the
// transparent parts of a text. False on the other back-ends.
bool BlendSoftware(IVRender* render, const uint32_t* pixels, int width, int height, int x, int y)
{
    // The result tells whether the software back-end is in charge, not whether anything was drawn.
    // It is true even without a colour buffer or pixels, so callers do not fall through to the
    // textured path.
    if (!dynamic_cast<IVRenderSoft*>(render))
        return false;
    auto* surface = dynamic_cast<IVDisplaySurfaceSoft*>(render->GetSurface());
    IVColorBufferDIB* target = surface ? surface->GetColorBuffer() : nullptr;
    if (!target || !pixels)
        return true;
    // The image is clipped to the target first; the sums are 64-bit so that a far position cannot
    // overflow. At x = -10 a width of 30 fills columns 0 to 19 and reads from source column 10. An
    // image wholly outside leaves an empty range.
    const int x0 = std::max(x, 0), x1 = std::min<int64_t>(int64_t(x) + width, target->GetWidth());
    const int y0 = std::max(y, 0), y1 = std::min<int64_t>(int64_t(y) + height, target->GetHeight());
    for (int row = y0; row < y1; ++row)
        for (int col = x0; col < x1; ++col) {
            const uint32_t src = pixels[size_t(row - y) * size_t(width) + size_t(col - x)];
            const uint32_t a = src >> 24;
            if (a == 0)
                continue;
            uint32_t* dst = target->PixelAt(col, row);
            if (!dst)
                continue;
            uint32_t out = 0;
            // The three colour bytes are blended by position, so source and target must agree on
            // their order. Adding 127 rounds to nearest: 255 over 0 at alpha 128 gives (32640 +
            // 127) / 255 = 128. The target's top byte is kept.
            for (int k = 0; k < 24; k += 8) {
                const uint32_t s = (src >> k) & 0xFF, d = (*dst >> k) & 0xFF;
                out |= ((s * a + d * (255 - a) + 127) / 255) << k;
            }
            *dst = (*dst & 0xFF000000u) | out;
        }
    return true;
}

} // namespace

// Textures are made, drawn once and thrown away within the call, so a picture that repeats every
// frame costs an upload each time.
void IVRender2DIV::DrawImage(const uint32_t* pixels, int x, int y, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0 || !m_render)
        return;
    // The kind changes before anything else, so that primitives still waiting in a stream are
    // drawn beneath the image.
    SetBatch(Batch::Textured);
    // The software blend bypasses the matrix, so the origin is added by hand. The nudge is taken
    // out first, leaving the origin that the integer position needs.
    if (BlendSoftware(m_render, pixels, width, height, x + int(m_matrix[3] - m_nudge[0]),
                      y + int(m_matrix[7] - m_nudge[1])))
        return;
    std::vector<ImageTile> tiles = TileImage(pixels, width, height, m_render);
    for (const ImageTile& tile : tiles) {
        if (!m_textured)
            break;
        // Each tile has its own texture and therefore its own begin and end. The texture stays
        // bound until End and is unbound before the tiles are destroyed.
        m_render->SetTexture(tile.texture.get());
        m_textured->BeginTriangles();
        AddTileQuad(*m_textured, tile, float(x), float(y));
        m_textured->End();
        m_render->SetTexture(nullptr);
    }
    for (ImageTile& tile : tiles)
        tile.texture->Release();
}

// The text is rasterised again on each call; StaticText is the way to keep the result between
// draws.
void IVRender2DIV::DrawText(const wchar_t* text, int x, int y)
{
    if (!text)
        return;
    const TextImage image =
        RasteriseText(text, m_attributes.font, m_attributes.textColor, m_attributes.alignH, m_attributes.alignV);
    if (image.width > 0)
        DrawImage(image.pixels.data(), x + image.offsetX, y + image.offsetY, image.width, image.height);
}

// ---- retained drawing -----------------------------------------------------------------

namespace {

// A payload on the renderer's resource list; the handles count its uses. Releasing the
// device resources drops the payload, which the next draw builds again.
template <class X>
class IVResourceHandle {
public:
    // The payload can vanish at any time through the renderer's list, while this object and its
    // handle stay. Payload pointers must therefore not be kept across draws.
    class ResourceObject : public IResourceObject {
    public:
        void ReleaseDeviceResources() override { payload.reset(); }
        std::unique_ptr<X> payload;
    };

    // The handle holds one use of the resource from construction to destruction.
    IVResourceHandle() : m_resource(new ResourceObject) { m_resource->AddUse(); }
    virtual ~IVResourceHandle()
    {
        m_resource->RemoveUse();
        // With the last use gone, the resource leaves the renderer's list before its payload is
        // freed, so the list keeps no pointer to it. Deletion is a separate question, decided by
        // IsInUse.
        if (m_resource->GetUses() <= 0) {
            m_resource->Register(nullptr);
            m_resource->ReleaseDeviceResources();
        }
        if (!m_resource->IsInUse())
            delete m_resource;
    }
    // A copy would remove a use in its destructor that it never added.
    IVResourceHandle(const IVResourceHandle&) = delete;
    IVResourceHandle& operator=(const IVResourceHandle&) = delete;
    ResourceObject* GetResource() const { return m_resource; }

private:
    ResourceObject* m_resource;
};

struct StaticPolyLineIV {
    LineState line;
    std::unique_ptr<IIVVertexStream<IVVertexPC>> stream;
};
struct StaticPolygonIV {
    LineState line;
    std::unique_ptr<IIVVertexStream<IVVertexPC>> fill, outline;
};
// The built form of one text. On textured back-ends streams[i] draws tiles[i]; on the software one
// both stay empty and only the pixels are kept.
struct StaticTextIV {
    std::wstring text;
    LOGFONTW font{};
    float colour[4] = {};
    int alignH = 0, alignV = 0;
    IVRender* render = nullptr;
    std::vector<ImageTile> tiles;
    std::vector<std::unique_ptr<IIVVertexStream<IVVertexPT>>> streams;
    std::vector<uint32_t> pixels; // the software back-end's copy of the image
    int offsetX = 0, offsetY = 0, width = 0, height = 0;
};

// Each class joins the interface that the retained object's handle has with a payload of this
// back-end. The draw methods find their own by dynamic_cast, so a handle of another class counts
// as not built.
class StaticPolyLineIVObject : public IVRender2D::IStaticPolyLine, public IVResourceHandle<StaticPolyLineIV> {};
class StaticPolygonIVObject : public IVRender2D::IStaticPolygon, public IVResourceHandle<StaticPolygonIV> {};
class StaticTextIVObject : public IVRender2D::IStaticText, public IVResourceHandle<StaticTextIV> {};

bool Valid(IIVVertexStreamBase* stream)
{
    return stream && stream->HasData();
}

// Returns null, which makes the caller build, when there is no handle, the payload was dropped,
// the resource is on no list or the check rejects it. The object's contents are not compared, so a
// change to them shows only once the payload is built anew.
template <class Handle, class Payload>
Payload* CachedPayload(Handle* handle, bool (*valid)(Payload&))
{
    if (!handle)
        return nullptr;
    auto* resource = handle->GetResource();
    if (!resource->payload || !resource->GetList() || !valid(*resource->payload))
        return nullptr;
    return resource->payload.get();
}

// Gives the slot a handle of the wanted class and returns it; the slot keeps ownership. With
// keepSameClass a matching handle is reused, and Store then replaces its payload.
template <class Handle, class Base>
Handle* Renew(std::unique_ptr<Base>& slot, bool keepSameClass)
{
    if (keepSameClass)
        if (auto* same = dynamic_cast<Handle*>(slot.get()))
            return same;
    auto handle = std::make_unique<Handle>();
    Handle* raw = handle.get();
    slot = std::move(handle); // the old handle is deleted
    return raw;
}

// The old payload is freed before the new one moves in. Registering puts the resource on the
// renderer's list, without which CachedPayload would reject it and each draw would build again.
template <class Handle, class Payload>
void Store(Handle* handle, std::unique_ptr<Payload> payload, IVRender* render)
{
    auto* resource = handle->GetResource();
    resource->ReleaseDeviceResources();
    resource->payload = std::move(payload);
    resource->Register(render->GetResourceList());
}

Pen PenOf(const float colour[4], int width, int style)
{
    return {PackColorRGBA(colour), width, style};
}

} // namespace

// Elements 3 and 7 are the x and y translation. Each retained draw calls this twice, with opposite
// signs, so a return between the two calls would leave all later drawing displaced.
void IVRender2DIV::MoveOrigin(float dx, float dy)
{
    m_matrix[3] += dx;
    m_matrix[7] += dy;
    if (m_render)
        m_render->SetProjectionMatrix(m_matrix);
}

// The vertices are built relative to the object's own origin and the position goes into the
// matrix, so one stream serves any x and y without rebuilding.
void IVRender2DIV::StaticPolyLine(StaticPolyLineObject& object, int x, int y)
{
    if (!m_render)
        return;
    // Waiting primitives must be drawn before the matrix moves, or they would shift with this
    // object.
    SetBatch(Batch::Static);
    MoveOrigin(float(x), float(y));
    // The plus sign turns the lambda into a function pointer, from which CachedPayload deduces the
    // payload type; a bare lambda would not match.
    auto valid = +[](StaticPolyLineIV& p) { return Valid(p.stream.get()); };
    if (!object.visible) {
        // A hidden record draws nothing, built or not.
    } else if (StaticPolyLineIV* cached =
                   CachedPayload(dynamic_cast<StaticPolyLineIVObject*>(object.handle.get()), valid)) {
        cached->stream->Render();
    } else {
        auto payload = std::make_unique<StaticPolyLineIV>();
        payload->stream.reset(CreateVertexStream<IVVertexPC>(m_render, false, false));
        // Without a stream nothing is stored, so the next draw tries again.
        if (payload->stream) {
            ++m_staticBuilds;
            const Pen pen = PenOf(object.color, object.width, object.style);
            // The stream's kind must match what AddPenSegment emits: triangles for pens wider than
            // one pixel, lines otherwise.
            if (pen.width > 1)
                payload->stream->BeginTriangles();
            else
                payload->stream->BeginLines();
            // One line state runs through all the lines, so the dash pattern carries on from one
            // to the next. A line of fewer than two points adds no segment.
            for (const std::vector<POINT>& line : object.lines)
                for (size_t i = 1; i < line.size(); ++i)
                    AddPenSegment(*payload->stream, payload->line, pen, float(line[i - 1].x), float(line[i - 1].y),
                                  float(line[i].x), float(line[i].y), true);
            payload->stream->End();
            Store(Renew<StaticPolyLineIVObject>(object.handle, false), std::move(payload), m_render);
        }
    }
    MoveOrigin(-float(x), -float(y));
}

void IVRender2DIV::StaticPolygon(StaticPolygonObject& object, int x, int y)
{
    if (!m_render)
        return;
    SetBatch(Batch::Static);
    MoveOrigin(float(x), float(y));
    // A polygon that fills nothing (or outlines nothing) still counts as built.
    auto valid = +[](StaticPolygonIV& p) { return p.fill && p.outline && (p.fill->HasData() || p.outline->HasData()); };
    if (!object.visible) {
        // A hidden record draws nothing, built or not.
    } else if (StaticPolygonIV* cached =
                   CachedPayload(dynamic_cast<StaticPolygonIVObject*>(object.handle.get()), valid)) {
        // The fill comes first so that the outline lies on top of it.
        cached->fill->Render();
        cached->outline->Render();
    } else {
        auto payload = std::make_unique<StaticPolygonIV>();
        payload->fill.reset(CreateVertexStream<IVVertexPC>(m_render, false, false));
        payload->outline.reset(CreateVertexStream<IVVertexPC>(m_render, false, false));
        // Both streams must exist even if the polygon uses only one, since the cached draw renders
        // the two without asking.
        if (payload->fill && payload->outline) {
            ++m_staticBuilds;
            const Pen pen = PenOf(object.outlineColor, object.width, object.style);
            const uint32_t fill = PackColorRGBA(object.fillColor);
            for (const std::vector<POINT>& polygon : object.polygons) {
                if (polygon.empty())
                    continue;
                if (object.fill) {
                    payload->fill->BeginLines();
                    AddScanlineFill(*payload->fill, polygon.data(), int(polygon.size()), fill);
                    payload->fill->End();
                }
                if (object.outline) {
                    if (pen.width > 1)
                        payload->outline->BeginTriangles();
                    else
                        payload->outline->BeginLines();
                    AddClosedOutline(*payload->outline, payload->line, pen, polygon.data(), int(polygon.size()));
                    payload->outline->End();
                }
            }
            Store(Renew<StaticPolygonIVObject>(object.handle, false), std::move(payload), m_render);
        }
    }
    MoveOrigin(-float(x), -float(y));
}

void IVRender2DIV::StaticText(StaticTextObject& object, int x, int y)
{
    if (!m_render)
        return;
    SetBatch(Batch::Static);
    MoveOrigin(float(x), float(y));
    // Having no streams counts as built: an empty text and a software payload have none and should
    // not be rasterised on every draw.
    auto valid = +[](StaticTextIV& p) { return p.streams.empty() || Valid(p.streams.front().get()); };
    StaticTextIV* cached = CachedPayload(dynamic_cast<StaticTextIVObject*>(object.handle.get()), valid);
    const bool software = dynamic_cast<IVRenderSoft*>(m_render) != nullptr;
    if (cached && !software) {
        // There can be fewer streams than tiles if building stopped early, so both counts bound
        // the loop.
        for (size_t i = 0; i < cached->tiles.size() && i < cached->streams.size(); ++i) {
            m_render->SetTexture(cached->tiles[i].texture.get());
            cached->streams[i]->Render();
            m_render->SetTexture(nullptr);
        }
    } else if (cached) {
        // MoveOrigin has already put x and y into the matrix, so here they come from it and are
        // not added again as in DrawImage.
        BlendSoftware(m_render, cached->pixels.data(), cached->width, cached->height,
                      cached->offsetX + int(m_matrix[3] - m_nudge[0]), cached->offsetY + int(m_matrix[7] - m_nudge[1]));
    } else {
        auto payload = std::make_unique<StaticTextIV>();
        payload->text = object.text;
        payload->font = object.font;
        std::copy(object.color, object.color + 4, payload->colour);
        payload->alignH = object.alignH, payload->alignV = object.alignV;
        payload->render = m_render;
        const TextImage image = RasteriseText(object.text, object.font, object.color, object.alignH, object.alignV);
        payload->offsetX = image.offsetX, payload->offsetY = image.offsetY;
        payload->width = image.width, payload->height = image.height;
        ++m_staticBuilds;
        if (software) {
            payload->pixels = image.pixels;
            BlendSoftware(m_render, image.pixels.data(), image.width, image.height,
                          image.offsetX + int(m_matrix[3] - m_nudge[0]), image.offsetY + int(m_matrix[7] - m_nudge[1]));
        } else {
            if (image.width > 0)
                payload->tiles = TileImage(image.pixels.data(), image.width, image.height, m_render);
            for (const ImageTile& tile : payload->tiles) {
                std::unique_ptr<IIVVertexStream<IVVertexPT>> stream(
                    CreateVertexStream<IVVertexPT>(m_render, false, false));
                // Stopping, rather than skipping the tile, keeps the streams and tiles paired by
                // index.
                if (!stream)
                    break;
                m_render->SetTexture(tile.texture.get());
                stream->BeginTriangles();
                AddTileQuad(*stream, tile, float(image.offsetX), float(image.offsetY));
                stream->End();
                m_render->SetTexture(nullptr);
                payload->streams.push_back(std::move(stream));
            }
        }
        // Text reuses its handle where the class matches, unlike the polylines and polygons, which
        // get a new one with each build.
        Store(Renew<StaticTextIVObject>(object.handle, true), std::move(payload), m_render);
    }
    MoveOrigin(-float(x), -float(y));
}
