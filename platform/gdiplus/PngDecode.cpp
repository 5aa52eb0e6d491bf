// PNG: every colour type and bit depth, palettes and tRNS transparency, Adam7
// interlacing. The image data is inflated with zlib as it arrives, so the buffer never
// grows beyond what the file really holds.
#include <algorithm>
#include <cstring>
#include <span>
#include <zlib.h>

#include "platform/gdiplus/ImageDecode.h"

namespace hvn::gdiplus {

namespace {

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// One sweep over the picture: the first pixel and the distance to the next in each direction. A
// picture without interlacing is a single pass with steps of 1, so both kinds share the same code.
struct Pass {
    uint32_t x0, y0, dx, dy;
};
constexpr Pass kWhole[1] = {{0, 0, 1, 1}};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// What the header, PLTE and tRNS chunks say about the picture. Palette entries at or beyond
// paletteSize are not set and must not be read.
struct Png {
    uint32_t width = 0, height = 0;
    uint32_t depth = 0, colourType = 0, channels = 0;
    bool interlaced = false;
    uint32_t palette[256];
    uint32_t paletteSize = 0;
    bool hasKey = false; // tRNS on grey or RGB: that exact colour is transparent
    uint16_t key[3] = {0, 0, 0};

    // Rounds up, and gives 0 when the pass starts outside the picture. For width 5, a pass with x0
    // = 1 and dx = 2 has (5 - 1 + 1) / 2 = 2 columns, 1 and 3.
    uint32_t PassWidth(const Pass& p) const { return width > p.x0 ? (width - p.x0 + p.dx - 1) / p.dx : 0; }
    uint32_t PassHeight(const Pass& p) const { return height > p.y0 ? (height - p.y0 + p.dy - 1) / p.dy : 0; }
    // Pixels below 8 bits are packed and the row is filled up to a whole byte: 10 one-bit pixels
    // take 17 / 8 = 2 bytes.
    uint64_t RowBytes(uint32_t w) const { return (uint64_t(w) * channels * depth + 7) / 8; }
};

// Also sets channels, which RowBytes depends on, so it must run before any sizes are worked out.
bool ValidHeader(Png& png)
{
    const uint32_t d = png.depth;
    switch (png.colourType) {
    case 0: png.channels = 1; return d == 1 || d == 2 || d == 4 || d == 8 || d == 16;
    case 2: png.channels = 3; return d == 8 || d == 16;
    case 3: png.channels = 1; return d == 1 || d == 2 || d == 4 || d == 8;
    case 4: png.channels = 2; return d == 8 || d == 16;
    case 6: png.channels = 4; return d == 8 || d == 16;
    default: return false;
    }
}

// Picks the neighbour closest to a + b - c; ties go to a, then b. For a = 100, b = 110, c = 105
// the estimate is 105, so c is chosen.
uint8_t Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Restores a row in place, left to right, since the bytes to the left must already be restored.
// Sums wrap at 256 through the cast. prev is the restored row above, or null for the first row of
// a pass, which counts as zeros; an unknown filter type answers false.
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp)
{
    switch (filter) {
    case 0: return true;
    case 1:
        for (size_t i = bpp; i < n; ++i)
            row[i] = uint8_t(row[i] + row[i - bpp]);
        return true;
    case 2:
        if (prev)
            for (size_t i = 0; i < n; ++i)
                row[i] = uint8_t(row[i] + prev[i]);
        return true;
    case 3:
        for (size_t i = 0; i < n; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0, up = prev ? prev[i] : 0;
            row[i] = uint8_t(row[i] + ((left + up) >> 1));
        }
        return true;
    case 4:
        for (size_t i = 0; i < n; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0, up = prev ? prev[i] : 0;
            const int upLeft = (prev && i >= bpp) ? prev[i - bpp] : 0;
            row[i] = uint8_t(row[i] + Paeth(left, up, upLeft));
        }
        return true;
    default: return false;
    }
}

// Sample s (of `depth` bits) of an unfiltered row.
uint32_t Sample(const Png& png, const uint8_t* row, size_t s)
{
    switch (png.depth) {
    case 16: return uint32_t(row[2 * s]) << 8 | row[2 * s + 1];
    case 8: return row[s];
    default: {
        const size_t bit = s * png.depth;
        // Samples are packed from the high bits down. At depth 2, sample 5 starts at bit 10: byte
        // 1, shifted right by 8 - 2 - 2 = 4 and masked with 3.
        return (row[bit / 8] >> (8 - png.depth - bit % 8)) & ((1u << png.depth) - 1);
    }
    }
}

uint32_t To8(const Png& png, uint32_t v)
{
    if (png.depth == 16)
        return v >> 8;
    if (png.depth == 8)
        return v;
    // Scales so the largest value becomes 255: at depth 4, 9 gives 9 * 255 / 15 = 153.
    return v * 255 / ((1u << png.depth) - 1);
}

// Writes count pixels, each step entries apart in dst, which is how an interlaced pass leaves gaps
// for the others.
void ConvertRow(const Png& png, const uint8_t* row, uint32_t count, uint32_t* dst, size_t step)
{
    for (uint32_t x = 0; x < count; ++x, dst += step) {
        const size_t s = size_t(x) * png.channels;
        uint32_t r, g, b, a = 255;
        switch (png.colourType) {
        case 3: {
            // An index beyond the palette gives opaque black instead of failing the picture.
            const uint32_t index = Sample(png, row, s);
            *dst = index < png.paletteSize ? png.palette[index] : 0xFF000000u;
            continue;
        }
        case 0: {
            const uint32_t v = Sample(png, row, s);
            r = g = b = To8(png, v);
            // The key is compared with the full sample, before To8 drops the low byte; otherwise
            // 16-bit shades close to the key would turn transparent too.
            if (png.hasKey && v == png.key[0])
                a = 0;
            break;
        }
        case 4:
            r = g = b = To8(png, Sample(png, row, s));
            a = To8(png, Sample(png, row, s + 1));
            break;
        default: { // 2 and 6
            const uint32_t v0 = Sample(png, row, s), v1 = Sample(png, row, s + 1), v2 = Sample(png, row, s + 2);
            r = To8(png, v0);
            g = To8(png, v1);
            b = To8(png, v2);
            if (png.colourType == 6)
                a = To8(png, Sample(png, row, s + 3));
            else if (png.hasKey && v0 == png.key[0] && v1 == png.key[1] && v2 == png.key[2])
                a = 0;
            break;
        }
        }
        *dst = a << 24 | r << 16 | g << 8 | b;
    }
}

bool CheckCrc(const uint8_t* chunk, uint32_t length)
{
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    (void)chunk;
    (void)length;
    return true;
#else
    // The checksum covers the type and the data but not the length field. The caller must have
    // made sure that length + 12 bytes are there.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), chunk + 4, uInt(length) + 4);
    return crc == Be32(chunk + 8 + length);
#endif
}

// Releases zlib's state on each of DecodePng's early returns. open is set only after inflateInit
// succeeds, so a stream that was not set up is not ended.
struct Inflater {
    z_stream z{};
    bool open = false;
    ~Inflater()
    {
        if (open)
            inflateEnd(&z);
    }
};

} // namespace

// Works in two stages: the chunk loop checks the file and inflates the image data into raw, then
// the passes unfilter raw in place and spread its pixels over out. out stays empty until all
// expected bytes are there.
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out)
{
    out = DecodedImage();
    if (!data || SniffImageFormat(data, size) != ImageFormat::Png)
        return false;
    Png png;
    bool haveHeader = false, haveEnd = false, streamEnded = false, seenData = false;
    uint64_t expected = 0;
    std::vector<uint8_t> raw;
    Inflater inflater;

    size_t pos = 8;
    while (!haveEnd) {
        // A chunk takes at least 12 bytes: length, type and checksum of 4 each. Since the length
        // is also checked against what remains, pos never exceeds size and the subtraction cannot
        // wrap.
        if (size - pos < 12)
            return false;
        const uint32_t length = Be32(data + pos);
        if (length > 0x7FFFFFFF || size - pos - 12 < length)
            return false;
        const uint8_t* chunk = data + pos;
        const uint8_t* body = chunk + 8;
        if (!CheckCrc(chunk, length))
            return false;
        const bool isHeader = std::memcmp(chunk + 4, "IHDR", 4) == 0;
        // The two flags are equal when another chunk comes before IHDR or when a second IHDR
        // appears. The branches below can therefore rely on the header fields.
        if (haveHeader == isHeader)
            return false; // IHDR first, and once
        if (isHeader) {
            if (length != 13)
                return false;
            png.width = Be32(body);
            png.height = Be32(body + 4);
            png.depth = body[8];
            png.colourType = body[9];
            if (!ValidHeader(png) || body[10] != 0 || body[11] != 0 || body[12] > 1)
                return false;
            png.interlaced = body[12] == 1;
            if (!ImageSizeAllowed(png.width, png.height))
                return false;
            // Adds up the exact inflated size, with one filter byte per row: 3 rows of 10 one-bit
            // pixels need 3 * (1 + 2) = 9 bytes. Passes without pixels have no rows in the data,
            // so they add nothing.
            for (const Pass& p : png.interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(kWhole)) {
                const uint32_t w = png.PassWidth(p), h = png.PassHeight(p);
                if (w && h)
                    expected += uint64_t(h) * (1 + png.RowBytes(w));
            }
            if (inflateInit(&inflater.z) != Z_OK)
                return false;
            inflater.open = true;
            haveHeader = true;
        } else if (std::memcmp(chunk + 4, "PLTE", 4) == 0) {
            if (length % 3 || length / 3 > 256 || length == 0 || seenData)
                return false;
            png.paletteSize = length / 3;
            for (uint32_t k = 0; k < png.paletteSize; ++k)
                png.palette[k] = 0xFF000000u | uint32_t(body[3 * k]) << 16 | uint32_t(body[3 * k + 1]) << 8 | body[3 * k + 2];
        } else if (std::memcmp(chunk + 4, "tRNS", 4) == 0) {
            if (png.colourType == 3) {
                // A short list changes only the first entries and the rest stay opaque; surplus
                // bytes are ignored.
                for (uint32_t k = 0; k < length && k < png.paletteSize; ++k)
                    png.palette[k] = (png.palette[k] & 0x00FFFFFFu) | uint32_t(body[k]) << 24;
            } else if (png.colourType == 0 && length >= 2) {
                png.hasKey = true;
                png.key[0] = uint16_t(body[0] << 8 | body[1]);
            } else if (png.colourType == 2 && length >= 6) {
                png.hasKey = true;
                for (int k = 0; k < 3; ++k)
                    png.key[k] = uint16_t(body[2 * k] << 8 | body[2 * k + 1]);
            }
        } else if (std::memcmp(chunk + 4, "IDAT", 4) == 0) {
            seenData = true;
            if (png.colourType == 3 && png.paletteSize == 0)
                return false;
            // The zlib state lives on between IDAT chunks, because the compressed stream may be
            // split at any byte.
            z_stream& z = inflater.z;
            z.next_in = const_cast<Bytef*>(body);
            z.avail_in = length;
            // Grows with what arrives, up to one byte past the expected size (excess is ignored).
            while (z.avail_in && !streamEnded && uint64_t(z.total_out) <= expected) {
                const size_t have = size_t(z.total_out);
                // Starts at 64 KiB and doubles, but stops at expected + 1. The spare byte gives
                // inflate room to go on to the end of the stream once the last wanted byte is out.
                if (have == raw.size())
                    raw.resize(size_t(std::min<uint64_t>(expected + 1, std::max<uint64_t>(uint64_t(raw.size()) * 2, 65536))));
                z.next_out = raw.data() + have;
                // zlib counts the space in 32 bits, so one call is offered at most 1 GiB.
                z.avail_out = uInt(std::min<size_t>(raw.size() - have, 0x40000000));
                const int rc = inflate(&z, Z_NO_FLUSH);
                if (rc == Z_STREAM_END)
                    streamEnded = true;
                else if (rc == Z_BUF_ERROR)
                    break;
                else if (rc != Z_OK)
                    return false;
            }
        } else if (std::memcmp(chunk + 4, "IEND", 4) == 0) {
            haveEnd = true;
        } else if (!(chunk[4] & 0x20)) {
            return false; // an unknown chunk that is critical
        }
        pos += 12 + size_t(length);
    }
    // Too little data is refused; the possible extra byte is cut off by the resize below.
    if (!haveHeader || uint64_t(inflater.z.total_out) < expected)
        return false;
    raw.resize(size_t(expected));

    out.width = png.width;
    out.height = png.height;
    out.pixels.resize(size_t(png.width) * png.height);
    // The filters look back one whole pixel, but at least one byte: 16-bit RGB gives 6, while
    // 1-bit grey gives 1 / 8 = 0 and is raised to 1.
    const size_t bpp = std::max<size_t>(1, png.channels * png.depth / 8);
    uint8_t* cursor = raw.data();
    for (const Pass& p : png.interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(kWhole)) {
        const uint32_t w = png.PassWidth(p), h = png.PassHeight(p);
        // Must skip the same passes that were left out of expected, or cursor would lose its place
        // in raw.
        if (!w || !h)
            continue;
        const size_t rowBytes = size_t(png.RowBytes(w));
        // Each pass is filtered as a picture of its own, so its first row has no row above.
        const uint8_t* prev = nullptr;
        for (uint32_t y = 0; y < h; ++y) {
            uint8_t* row = cursor + 1;
            if (!Unfilter(cursor[0], row, prev, rowBytes, bpp)) {
                out = DecodedImage();
                return false;
            }
            // Places the row by the pass's offsets: for the pass {0, 2, 2, 4}, row 1 goes to
            // picture row 2 + 1 * 4 = 6, in every second column.
            ConvertRow(png, row, w, out.pixels.data() + size_t(p.y0 + y * p.dy) * png.width + p.x0, p.dx);
            // The next row needs this one already unfiltered, so the rows of a pass must be
            // handled in order.
            prev = row;
            cursor += 1 + rowBytes;
        }
    }
    return true;
}

} // namespace hvn::gdiplus
