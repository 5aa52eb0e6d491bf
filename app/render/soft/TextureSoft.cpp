/*
 * Keeps a software texture's pixels in a 32-bit buffer, draws them scaled or mirrored onto a
 * surface, and flattens a chain of texture entries into one image. Create must succeed before an
 * upload can fill the texels; DrawInto then copies them, through a cached scaled picture when
 * filtering is on. A chain of several entries is blended into a composite texture, while a single
 * alpha-format entry is coloured into that same composite. Validity flags let later draws reuse
 * the result, which reaches the renderer through DrawTexturedRect.
 */
#include "render/soft/TextureSoft.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "render/soft/DisplaySurfaceSoft.h"

namespace {

// Blends the four bytes separately, so nothing carries from one channel into the next. The two
// weights add up to 256: bytes 100 and 200 at t = 64 give (100 * 192 + 200 * 64) >> 8 = 125.
uint32_t Lerp(uint32_t a, uint32_t b, uint32_t t) // t of 256
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
        out |= ((ca * (256 - t) + cb * t) >> 8) << shift;
    }
    return out;
}

// A corner of a pixel rectangle: whole pixels only, and far from overflowing.
int PixelCorner(float v)
{
    // The limit also lets the difference of two corners fit in an int. NaN would pass through the
    // clamp, so DrawInto rejects non-finite corners beforehand.
    return int(std::lround(std::clamp(v, -1e8f, 1e8f)));
}

} // namespace

bool IVTextureSoft::Create(int width, int height, int format)
{
    m_format = format;
    if (format == kTextureCube || m_kind != kSurfaceKindSoft)
        return false;
    // The new buffer is built aside and moved in only once it exists, so a failed allocation
    // leaves the earlier texels and size in place.
    auto texels = std::make_unique<IVColorBufferDIB>();
    if (!texels->Create(width, height))
        return false;
    m_texels = std::move(texels);
    m_scaled.reset();
    m_width = width;
    m_height = height;
    return true;
}

void IVTextureSoft::Release()
{
    m_texels.reset();
    m_scaled.reset();
}

// Shared body of both uploads. Source rows are packed without padding, and count is in elements,
// not bytes; surplus elements are ignored.
template <class T, class Convert>
bool IVTextureSoft::Upload(const T* texels, int count, const IVTextureUpload& upload, Convert convert)
{
    // The product is taken in 64 bits, so large dimensions cannot wrap round and let a short
    // source through.
    if (upload.cubeFace != -1 || m_format == kTextureCube || !m_texels || !texels ||
        int64_t(count) < int64_t(m_width) * m_height)
        return false;
    if (!m_texels->Lock())
        return false;
    for (int y = 0; y < m_height; ++y) {
        uint32_t* row = m_texels->PixelAt(0, y);
        const T* source = texels + size_t(y) * size_t(m_width);
        for (int x = 0; x < m_width; ++x)
            row[x] = convert(source[x]);
    }
    // The scaled picture stays allocated, but its remembered source rectangle now matches nothing,
    // so the next filtered DrawInto resamples from the new texels.
    std::fill(std::begin(m_scaledSource), std::end(m_scaledSource), FLT_MAX);
    m_texels->Unlock();
    return true;
}

bool IVTextureSoft::UploadRGBA(const uint32_t* texels, int count, const IVTextureUpload& upload)
{
    if (!Upload(texels, count, upload, [](uint32_t texel) { return texel; }))
        return false;
    m_colour = true;
    return true;
}

bool IVTextureSoft::UploadLuminance(const uint8_t* texels, int count, const IVTextureUpload& upload)
{
    // The grey value is repeated in the three low bytes and the top byte stays zero: 0x80 becomes
    // 0x00808080. DrawSingle relies on this when it reads the low byte as the grey level.
    if (!Upload(texels, count, upload, [](uint8_t v) { return uint32_t(v) * 0x010101u; }))
        return false;
    m_colour = false;
    return true;
}

// Stretches the source rectangle, given in texels with fractions allowed, over the whole target.
// Samples beyond the source edge repeat the edge texel.
void ResampleBilinear(IVColorBufferDIB& source, float u0, float v0, float u1, float v1, IVColorBufferDIB& target)
{
    const int sw = source.GetWidth(), sh = source.GetHeight(), tw = target.GetWidth(), th = target.GetHeight();
    if (!source.GetBits() || !target.GetBits() || sw <= 0 || sh <= 0)
        return;
    const double du = (double(u1) - u0) / tw, dv = (double(v1) - v0) / th;
    // Column weights once per target column, not per texel.
    const auto columns = static_cast<size_t>(tw);
    std::vector<int> left(columns), right(columns);
    std::vector<uint32_t> weight(columns);
    for (int x = 0; x < tw; ++x) {
        // The half-pixel shifts line up pixel centres with texel centres. Two texels stretched
        // over four pixels give positions -0.25, 0.25, 0.75 and 1.25, clamped to 0..1, hence
        // right-hand weights 0, 64, 192 and 0.
        const double u = std::clamp(u0 + (x + 0.5) * du - 0.5, 0.0, double(sw - 1));
        left[size_t(x)] = int(u);
        right[size_t(x)] = std::min(sw - 1, left[size_t(x)] + 1);
        weight[size_t(x)] = uint32_t((u - left[size_t(x)]) * 256.0);
    }
    for (int y = 0; y < th; ++y) {
        const double v = std::clamp(v0 + (y + 0.5) * dv - 0.5, 0.0, double(sh - 1));
        // On the last row top and bottom are the same, so the blend never reads past the source.
        const int top = int(v), bottom = std::min(sh - 1, top + 1);
        const uint32_t wy = uint32_t((v - top) * 256.0);
        const uint32_t* upper = source.PixelAt(0, top);
        const uint32_t* lower = source.PixelAt(0, bottom);
        uint32_t* out = target.PixelAt(0, y);
        for (int x = 0; x < tw; ++x) {
            const size_t l = size_t(left[size_t(x)]), r = size_t(right[size_t(x)]);
            out[x] = Lerp(Lerp(upper[l], upper[r], weight[size_t(x)]), Lerp(lower[l], lower[r], weight[size_t(x)]), wy);
        }
    }
}

// Picks one source texel per target pixel without mixing neighbours; three columns stretched over
// six are read as 0, 0, 1, 1, 2, 2. The 64-bit products keep large sizes from overflowing.
void ResampleNearest(IVColorBufferDIB& source, IVColorBufferDIB& target)
{
    const int sw = source.GetWidth(), sh = source.GetHeight(), tw = target.GetWidth(), th = target.GetHeight();
    if (!source.GetBits() || !target.GetBits())
        return;
    for (int y = 0; y < th; ++y) {
        const uint32_t* in = source.PixelAt(0, int(int64_t(y) * sh / th));
        uint32_t* out = target.PixelAt(0, y);
        for (int x = 0; x < tw; ++x)
            out[x] = in[int64_t(x) * sw / tw];
    }
}

void IVTextureSoft::DrawInto(IVDisplaySurfaceSoft* surface, float x0, float x1, float y0, float y1)
{
    IVColorBufferDIB* target = surface ? surface->GetColorBuffer() : nullptr;
    if (!target || !m_texels || !std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return;
    // Without filtering the whole texture is blitted to the unclipped rectangle. Corners keep the
    // caller's order, so a mirrored rectangle stays reversed.
    if (!m_filter) {
        m_scaled.reset();
        m_texels->BlitTo(target, RECT{PixelCorner(x0), PixelCorner(y0), PixelCorner(x1), PixelCorner(y1)});
        return;
    }
    const bool flipX = x0 > x1, flipY = y0 > y1;
    const double left = std::min(x0, x1), right = std::max(x0, x1);
    const double top = std::min(y0, y1), bottom = std::max(y0, y1);
    if (!(right > left) || !(bottom > top))
        return;
    // Texels per screen pixel. A 100-texel texture drawn from x = -50 to 150 has sx = 0.5; with
    // its visible part starting at pixel 0, the source starts at texel 25, or ends at texel 75
    // when mirrored.
    const double sx = m_width / (right - left), sy = m_height / (bottom - top);
    // The visible pixels; a pixel only partly covered at the start counts from the next.
    const int px0 = int(std::ceil(std::max(left, 0.0))), px1 = int(std::min(right, double(target->GetWidth())));
    const int py0 = int(std::ceil(std::max(top, 0.0))), py1 = int(std::min(bottom, double(target->GetHeight())));
    // Also catches rectangles that cover no whole pixel: 10.3 to 10.9 gives px0 = 11 and px1 = 10.
    if (px1 <= px0 || py1 <= py0)
        return;
    // The texels under them, in texel order (a mirrored side counts from the far edge).
    const float source[4] = {
        float((flipX ? right - px1 : px0 - left) * sx), float((flipY ? bottom - py1 : py0 - top) * sy),
        float((flipX ? right - px0 : px1 - left) * sx), float((flipY ? bottom - py0 : py1 - top) * sy)};
    const int vw = px1 - px0, vh = py1 - py0;
    // The scaled picture is only as large as the visible part, however far the view is zoomed in.
    // A new one starts with an unmatched source rectangle, which forces the resampling below.
    if (!m_scaled || m_scaled->GetWidth() != vw || m_scaled->GetHeight() != vh) {
        auto scaled = std::make_unique<IVTextureSoft>(m_kind);
        if (!scaled->Create(vw, vh, kTexture2D))
            return;
        m_scaled = std::move(scaled);
        std::fill(std::begin(m_scaledSource), std::end(m_scaledSource), FLT_MAX);
    }
    // Redrawing at the same place and size skips the resampling. The rectangle is in texel order,
    // so mirroring is left to the blit, which gets its corners swapped.
    if (!std::equal(std::begin(source), std::end(source), std::begin(m_scaledSource))) {
        ResampleBilinear(*m_texels, source[0], source[1], source[2], source[3], *m_scaled->m_texels);
        std::copy(std::begin(source), std::end(source), std::begin(m_scaledSource));
    }
    m_scaled->m_texels->BlitTo(target, RECT{flipX ? px1 : px0, flipY ? py1 : py0, flipX ? px0 : px1,
                                            flipY ? py0 : py1});
}

// Returns the one composite that Draw and DrawSingle share, replacing it when the size differs. A
// replacement has no picture yet, hence the Invalidate; if creation fails, the old composite is
// kept and null is returned.
IVTextureSoft* IVTextureChainSoftware::Composite(int width, int height)
{
    if (!m_composite || m_composite->GetWidth() != width || m_composite->GetHeight() != height) {
        auto composite = std::make_unique<IVTextureSoft>();
        if (!composite->Create(width, height, kTexture2D))
            return nullptr;
        m_composite = std::move(composite);
        Invalidate();
    }
    return m_composite.get();
}

namespace {

bool Tinted(const IVTextureChain::Entry& entry)
{
    // The margin lets nearly white tints count as untinted; alpha plays no part.
    return entry.r < 0.99f || entry.g < 0.99f || entry.b < 0.99f;
}

// A tint component in 256ths, kept to 0..1.
uint32_t Tint256(float v)
{
    // Full strength is 256 rather than 255, so that multiplying and shifting by 8 returns a byte
    // unchanged. NaN fails the comparison and becomes 0.
    return v > 0.f ? uint32_t(std::lround(std::min(v, 1.f) * 256.f)) : 0u;
}

IVTextureSoft* Drawable(IVTexture* texture)
{
    // The cast yields null for a missing texture as well as for one of another renderer.
    auto* soft = dynamic_cast<IVTextureSoft*>(texture);
    return soft && soft->GetTexels() && soft->GetTexels()->GetBits() ? soft : nullptr;
}

} // namespace

// Returns the number of entries in the chain, or 0 when nothing could be drawn.
int IVTextureChainSoftware::Draw(const Vec3* origin, const Vec3* axisU, const Vec3* axisV, IVRender* render)
{
    if (m_entries.empty() || !render)
        return 0;
    if (m_entries.size() == 1) {
        const Entry& entry = m_entries.front();
        // Only an alpha-format texture needs its colour worked in first; another single texture is
        // drawn directly, without its entry's tint.
        if (entry.texture && entry.texture->GetFormat() == kTextureAlpha)
            return DrawSingle(origin, axisU, axisV, render);
        render->DrawTexturedRect(origin, axisU, axisV, entry.texture, 1, 1, 1, 1, false);
        return 1;
    }
    int width = 0, height = 0;
    for (const Entry& entry : m_entries)
        if (entry.texture) {
            // The composite takes the largest width and the largest height, which may come from
            // different entries.
            width = std::max(width, entry.texture->GetWidth());
            height = std::max(height, entry.texture->GetHeight());
        }
    IVTextureSoft* composite = Composite(width, height);
    if (!composite)
        return 0;
    composite->SetParameter(m_entries.front().texture ? m_entries.front().texture->GetFilter() : 0);
    if (!m_compositeValid)
        Compose();
    render->DrawTexturedRect(origin, axisU, axisV, composite, 1, 1, 1, 1, false);
    return int(m_entries.size());
}

void IVTextureChainSoftware::Compose()
{
    IVColorBufferDIB& out = *m_composite->GetTexels();
    const int width = out.GetWidth(), height = out.GetHeight();
    // Entries without usable pixels are skipped below, so the buffer must start from zero rather
    // than from an earlier picture.
    std::fill_n(out.GetBits(), size_t(width) * size_t(height), 0u);
    bool colour = false;
    IVColorBufferDIB scratch;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        IVTextureSoft* texture = Drawable(entry.texture);
        if (!texture)
            continue;
        colour = colour || texture->IsColour() || Tinted(entry);
        IVColorBufferDIB* texels = texture->GetTexels();
        const bool sameSize = texels->GetWidth() == width && texels->GetHeight() == height;
        // The first entry is the opaque base: it is copied or smoothly stretched, and its tint and
        // alpha are not applied to the pixels.
        if (i == 0) {
            if (sameSize)
                for (int y = 0; y < height; ++y)
                    std::copy_n(texels->PixelAt(0, y), width, out.PixelAt(0, y));
            else
                ResampleBilinear(*texels, 0, 0, float(texels->GetWidth()), float(texels->GetHeight()), out);
            continue;
        }
        if (!sameSize) {
            if (!scratch.Create(width, height))
                continue;
            ResampleNearest(*texels, scratch);
            texels = &scratch;
        }
        // Source over, the entry's texels tinted and laid on with its alpha.
        const uint32_t tint[3] = {Tint256(entry.r), Tint256(entry.g), Tint256(entry.b)};
        const uint32_t alpha = Tint256(entry.a);
        for (int y = 0; y < height; ++y) {
            const uint32_t* in = texels->PixelAt(0, y);
            uint32_t* dst = out.PixelAt(0, y);
            for (int x = 0; x < width; ++x) {
                uint32_t blended = dst[x] & 0xFF000000u;
                for (int c = 0; c < 3; ++c) {
                    const int shift = 8 * c;
                    // A byte of 200 with tint 0.5 becomes 100; laid at alpha 0.5 over 50 it gives
                    // (100 * 128 + 50 * 128) >> 8 = 75. The texel's own top byte is not used as
                    // alpha.
                    const uint32_t s = ((in[x] >> shift & 0xFF) * tint[c]) >> 8, d = dst[x] >> shift & 0xFF;
                    blended |= ((s * alpha + d * (256 - alpha)) >> 8) << shift;
                }
                dst[x] = blended;
            }
        }
    }
    m_composite->SetColour(colour);
    m_compositeValid = true;
}

// Colours the first entry's grey texels with its tint and draws the result. The composite has the
// texture's own size, so texels map one to one.
int IVTextureChainSoftware::DrawSingle(const Vec3* origin, const Vec3* axisU, const Vec3* axisV, IVRender* render)
{
    if (m_entries.empty() || !render)
        return 0;
    const Entry& entry = m_entries.front();
    IVTextureSoft* texture = Drawable(entry.texture);
    if (!texture)
        return 0;
    IVTextureSoft* composite = Composite(texture->GetWidth(), texture->GetHeight());
    if (!composite)
        return 0;
    composite->SetParameter(texture->GetFilter());
    if (!m_singleValid) {
        auto scaled = [](float tint, uint32_t grey) {
            return tint > 0.f ? uint32_t(std::min(tint, 1.f) * float(grey)) : 0u;
        };
        uint32_t table[256];
        // One table replaces three multiplications per texel. Tint 0.5, 1, 0 turns grey 200 into
        // red 100, green 200, blue 0, packed as 0x0000C864.
        for (uint32_t i = 0; i < 256; ++i)
            table[i] = scaled(entry.r, i) | scaled(entry.g, i) << 8 | scaled(entry.b, i) << 16;
        IVColorBufferDIB& in = *texture->GetTexels();
        IVColorBufferDIB& out = *composite->GetTexels();
        for (int y = 0; y < out.GetHeight(); ++y) {
            const uint32_t* source = in.PixelAt(0, y);
            uint32_t* target = out.PixelAt(0, y);
            for (int x = 0; x < out.GetWidth(); ++x)
                target[x] = source[x] ? table[source[x] & 0xFF] : 0u;
        }
        composite->SetColour(texture->IsColour() || Tinted(entry));
        m_singleValid = true;
    }
    render->DrawTexturedRect(origin, axisU, axisV, composite, 1, 1, 1, 1, false);
    return 1;
}
