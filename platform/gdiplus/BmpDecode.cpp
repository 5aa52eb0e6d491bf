// Windows bitmaps: core, info and v4/v5 headers; 1, 4, 8 bits with a palette (plain or
// run-length coded), 16 and 32 bits with channel masks, 24 bits.
#include <bit>
#include <cstring>

#include "platform/gdiplus/ImageDecode.h"

namespace hvn::gdiplus {

namespace {

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// Reading byte by byte works at any offset, aligned or not.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// One channel mask: where it sits and how to widen it to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint64_t max = 0;
    // Mask 0x7C00 gives shift 10 and max 31. The 64-bit type is needed for a mask of all 32 bits,
    // where 1 is shifted left by 32.
    explicit Channel(uint32_t m = 0) : mask(m)
    {
        if (m) {
            shift = std::countr_zero(m);
            max = (uint64_t(1) << std::bit_width(m >> shift)) - 1;
        }
    }
    // Scales to 0..255, rounding to the nearest: with max 31, 16 gives (4080 + 15) / 31 = 132 and
    // 31 gives 255. A channel without a mask answers none, which also avoids dividing by zero.
    uint32_t Get(uint32_t value, uint32_t none) const
    {
        if (!mask)
            return none;
        const uint64_t v = (value & mask) >> shift;
        return uint32_t((v * 255 + max / 2) / max);
    }
};

struct Header {
    // With 64 bits the lowest height a file can hold, -2147483648, can still be negated.
    int64_t width = 0;
    int64_t height = 0; // negative: top row first
    uint32_t bitCount = 0;
    uint32_t compression = kBiRgb;
    uint32_t colorsUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    bool core = false;
    size_t end = 0; // offset after the header and its masks
};

// On success h.end is at most size; the palette code subtracts one from the other and relies on
// that.
bool ReadHeader(const uint8_t* data, size_t size, const BmpReadRules& rules, Header& h)
{
    if (size < 18)
        return false;
    const uint32_t infoSize = Le32(data + 14);
    const uint8_t* p = data + 14;
    // This short header has unsigned 16-bit sizes, so its images are never top-down, and its
    // palette entries take 3 bytes instead of 4.
    if (infoSize == 12) {
        if (size < 26)
            return false;
        h.core = true;
        h.width = Le16(p + 4);
        h.height = Le16(p + 6);
        h.bitCount = Le16(p + 10);
        h.end = 26;
        return true;
    }
    if (infoSize < 40 || infoSize > 1024 || size < 14 + size_t(infoSize))
        return false;
    // Nothing past the bit count is read from this header: compression stays plain, and colorsUsed
    // stays 0, which stands for a full palette.
    if (rules.os2Headers && infoSize == 64) {
        h.width = int32_t(Le32(p + 4));
        h.height = int32_t(Le32(p + 8));
        h.bitCount = Le16(p + 14);
        h.end = 78;
        return true;
    }
    h.width = int32_t(Le32(p + 4));
    h.height = int32_t(Le32(p + 8));
    h.bitCount = Le16(p + 14);
    h.compression = Le32(p + 16);
    h.colorsUsed = Le32(p + 32);
    h.end = 14 + size_t(infoSize);
    if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
        const int count = h.compression == kBiAlphaBitfields ? 4 : 3;
        // From 52 bytes on the header itself holds the colour masks, and from 56 the alpha mask
        // too.
        if (infoSize >= 52) {
            for (int i = 0; i < 3; ++i)
                h.masks[i] = Le32(p + 40 + 4 * i);
            if (infoSize >= 56)
                h.masks[3] = Le32(p + 52);
        } else {
            // An info header is followed by its masks.
            if (size - h.end < size_t(4 * count))
                return false;
            for (int i = 0; i < count; ++i)
                h.masks[i] = Le32(data + h.end + 4 * i);
            // The palette and the earliest pixel offset move behind the masks: 14 + 40 + 12 = 66
            // with three of them.
            h.end += size_t(4 * count);
        }
        if (h.compression == kBiBitfields && infoSize < 56)
            h.masks[3] = 0;
    }
    return true;
}

// Run-length coded rows, bottom row first; pixels a code skips stay palette entry 0.
bool DecodeRle(const uint8_t* p, size_t n, bool four, uint32_t width, uint32_t height, const uint32_t* palette,
               DecodedImage& out)
{
    // i never passes n, so n - i cannot wrap below zero.
    size_t i = 0;
    uint32_t x = 0, y = 0; // y counts from the bottom
    auto put = [&](uint32_t index) {
        // Pixels outside the image are dropped while x still moves on, so an overlong literal run
        // is read through to its end.
        if (x < width && y < height)
            out.pixels[size_t(height - 1 - y) * width + x] = palette[index & 0xFF];
        ++x;
    };
    for (;;) {
        if (n - i < 2)
            return false; // no end-of-bitmap code
        const uint8_t count = p[i], value = p[i + 1];
        i += 2;
        if (count) {
            // In 4-bit runs the two halves of the byte alternate, high half first: count 3 with
            // value 0x5A draws 5, 10, 5.
            for (uint32_t k = 0; k < count && x < width; ++k)
                put(four ? ((k & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (n - i < 2)
                return false;
            // A jump goes right by the first byte and up by the second.
            x += p[i];
            y += p[i + 1];
            i += 2;
        } else {
            const size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            // Literal runs are padded to an even length: five 4-bit pixels need 3 bytes and occupy
            // 4.
            const size_t padded = (bytes + 1) & ~size_t(1);
            if (n - i < padded)
                return false;
            for (uint32_t k = 0; k < value; ++k)
                put(four ? ((k & 1) ? p[i + k / 2] & 0x0F : p[i + k / 2] >> 4) : p[i + k]);
            i += padded;
        }
        if (y >= height)
            return true; // past the last row: nothing more can be drawn
        // Holding x at width keeps repeated jumps from adding up until x wraps round to a visible
        // column.
        if (x > width)
            x = width;
    }
}

} // namespace

bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out)
{
    return DecodeBmpWithRules(data, size, BmpReadRules(), out);
}

bool DecodeBmpWithRules(const uint8_t* data, size_t size, const BmpReadRules& rules, DecodedImage& out)
{
    out = DecodedImage();
    if (!data || size < 18)
        return false;
    const uint32_t infoSize = Le32(data + 14);
    // Under this rule the two OS/2 header sizes are accepted without the BM signature.
    const bool anySignature = rules.os2Headers && (infoSize == 12 || infoSize == 64);
    if (!anySignature && (data[0] != 'B' || data[1] != 'M'))
        return false;
    Header h;
    if (!ReadHeader(data, size, rules, h))
        return false;
    const bool topDown = h.height < 0;
    const int64_t absHeight = topDown ? -h.height : h.height;
    // The sign is tested before the cast, since a negative width would turn into a huge unsigned
    // one.
    if (h.width <= 0 || !ImageSizeAllowed(uint64_t(h.width), uint64_t(absHeight)))
        return false;
    const uint32_t width = uint32_t(h.width), height = uint32_t(absHeight);
    const uint32_t bpp = h.bitCount;
    switch (h.compression) {
    case kBiRgb:
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
            return false;
        break;
    case kBiRle8:
        // DecodeRle fills rows from the bottom up, so a top-down height is refused.
        if (bpp != 8 || topDown)
            return false;
        break;
    case kBiRle4:
        if (bpp != 4 || topDown)
            return false;
        break;
    case kBiBitfields:
    case kBiAlphaBitfields:
        if (bpp != 16 && bpp != 32)
            return false;
        break;
    default:
        return false;
    }

    // Palette, right after the header.
    uint32_t palette[256];
    // Indexes beyond the stored table draw opaque black.
    for (uint32_t& c : palette)
        c = 0xFF000000u;
    const uint32_t offBits = Le32(data + 10);
    bool noTable = false;
    if (bpp <= 8 && rules.tableBeforePixels) {
        const size_t entry = h.core ? 3 : 4;
        // The table's length comes from the gap before the pixels, not from colorsUsed: with the
        // header ending at 54 and pixels at 118 there are (118 - 54) / 4 = 16 entries. The offset
        // is compared with size here already, because the loop reads the table before the general
        // check further down.
        const size_t count = offBits > h.end ? (offBits - h.end) / entry : 0;
        noTable = count == 0 || count > 256 || offBits > size;
        for (size_t k = 0; k < count && !noTable; ++k) {
            const uint8_t* e = data + h.end + k * entry;
            palette[k] = 0xFF000000u | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
        }
    } else if (bpp <= 8) {
        const size_t entry = h.core ? 3 : 4;
        // A count of 0 means the full table, 16 entries at 4 bits.
        size_t count = h.colorsUsed ? h.colorsUsed : (size_t(1) << bpp);
        if (count > 256)
            return false;
        if ((size - h.end) / entry < count)
            return false;
        for (size_t k = 0; k < count; ++k) {
            const uint8_t* e = data + h.end + k * entry;
            palette[k] = 0xFF000000u | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
        }
    }

    // Pixel data may not start inside the header, and the subtraction below needs offBits <= size.
    if (offBits < h.end || offBits > size)
        return false;
    const uint8_t* bits = data + offBits;
    const size_t left = size - offBits;

    if (h.compression == kBiRle8 || h.compression == kBiRle4) {
        // Pixels the codes skip keep this fill: palette entry 0, or zero under tableBeforePixels.
        out.pixels.assign(size_t(width) * height, rules.tableBeforePixels ? 0u : palette[0]);
        out.width = width;
        out.height = height;
        // Without a usable table the image has its right size but stays all zero, and the call
        // succeeds.
        if (noTable)
            return true;
        if (!DecodeRle(bits, left, h.compression == kBiRle4, width, height, palette, out)) {
            out = DecodedImage();
            return false;
        }
        return true;
    }

    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives
    // 16 bytes.
    const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
    // A file too short for its rows is refused before any pixels are allocated, so the row loop
    // needs no further checks.
    if (stride * height > left)
        return false;

    Channel r, g, b, a;
    if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
        r = Channel(h.masks[0]);
        g = Channel(h.masks[1]);
        b = Channel(h.masks[2]);
        a = Channel(h.masks[3]);
    } else if (bpp == 16 && rules.shiftFiveBitChannels) {
        // Filled in the row loop below.
    } else if (bpp == 16) {
        r = Channel(0x7C00);
        g = Channel(0x03E0);
        b = Channel(0x001F);
    } else if (bpp == 32) {
        // The fourth byte of a plain 32-bit bitmap is reserved, not alpha.
        r = Channel(0x00FF0000);
        g = Channel(0x0000FF00);
        b = Channel(0x000000FF);
    }

    out.pixels.assign(size_t(width) * height, 0u);
    out.width = width;
    out.height = height;
    if (noTable)
        return true;
    // These channels are shifted up without scaling, so a full 31 becomes 248, where Channel would
    // give 255.
    const bool shifted = bpp == 16 && rules.shiftFiveBitChannels && h.compression == kBiRgb;
    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* src = bits + size_t(stride) * row;
        // Files store the bottom row first unless the height is negative, so file row 0 lands in
        // the last row of the image.
        uint32_t* dst = out.pixels.data() + size_t(topDown ? row : height - 1 - row) * width;
        switch (bpp) {
        case 1:
        case 4:
        case 8: {
            const uint32_t perByte = 8 / bpp, mask = (1u << bpp) - 1;
            for (uint32_t x = 0; x < width; ++x) {
                // The leftmost pixel sits in the highest bits: at 4 bits x = 0 shifts by 4 and x =
                // 1 by 0.
                const uint32_t shift = 8 - bpp * (x % perByte + 1);
                dst[x] = palette[(src[x / perByte] >> shift) & mask];
            }
            break;
        }
        case 24:
            for (uint32_t x = 0; x < width; ++x, src += 3)
                dst[x] = 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
            break;
        case 16:
        case 32:
            if (shifted) {
                for (uint32_t x = 0; x < width; ++x) {
                    const uint32_t v = Le16(src + 2 * size_t(x));
                    dst[x] = 0xFF000000u | ((v >> 7) & 0xF8) << 16 | ((v >> 2) & 0xF8) << 8 | ((v << 3) & 0xF8);
                }
                break;
            }
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t v = bpp == 16 ? Le16(src + 2 * size_t(x)) : Le32(src + 4 * size_t(x));
                // Without an alpha mask the pixel is opaque, and a missing colour mask gives 0.
                dst[x] = a.Get(v, 255) << 24 | r.Get(v, 0) << 16 | g.Get(v, 0) << 8 | b.Get(v, 0);
            }
            break;
        }
    }
    return true;
}

} // namespace hvn::gdiplus
