#include "document/dialogs/StlPreview.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "document/FileNameParts.h"
#include "kernel/formats/MStlBinaryStlPlacement.h"
#include "kernel/formats/MStlFiles.h"
#include "model/scene/database/ViewPoint.h"
#include "platform/win/files/Paths.h"

namespace {

// One bitmap side at most; the previews are a few hundred pixels.
constexpr int32_t MAX_SIDE = 16384;
constexpr int64_t MAX_PIXELS = int64_t(64) << 20;
constexpr unsigned STREAM_BUFFER = 5000;
constexpr size_t BATCH = 4096;
constexpr float FLOAT_MAX = 3.4028235e38f;

void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
uint32_t GetLE(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// ---- the software renderer ----

class SoftwarePreviewRenderer : public IPreviewRenderer {
public:
    bool Begin(int32_t width, int32_t height) override
    {
        if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE ||
            int64_t(width) * height > MAX_PIXELS)
            return false;
        m_width = width;
        m_height = height;
        m_depth.assign(size_t(width) * size_t(height), -std::numeric_limits<float>::infinity());
        m_shade.assign(size_t(width) * size_t(height), 0.0f);
        return true;
    }
    void SetBackground(uint32_t colour) override { m_background = colour; }
    void SetMaterial(float red, float green, float blue) override
    {
        m_material[0] = red;
        m_material[1] = green;
        m_material[2] = blue;
    }
    void SetViewPoint(const CorvanCore::ViewPoint& viewPoint) override
    {
        // The view matrix is affine (orthographic): its columns are the images of the unit
        // vectors, its translation the image of the origin.
        MMTransformMatrix view;
        viewPoint.GetViewMatrix(view);
        MMPoint3d<double> image;
        view.Transform(image, MMPoint3d<double>(0, 0, 0), false);
        m_view[3] = image.x;
        m_view[7] = image.y;
        m_view[11] = image.z;
        const MMTransformMatrix& rotation = viewPoint.GetRotationMatrix();
        for (int c = 0; c < 3; ++c) {
            const MMPoint3d<double> unit(c == 0, c == 1, c == 2);
            view.Transform(image, unit, true);
            m_view[c] = image.x;
            m_view[4 + c] = image.y;
            m_view[8 + c] = image.z;
            rotation.Transform(image, unit, true);
            m_rotation[c] = image.x;
            m_rotation[3 + c] = image.y;
            m_rotation[6 + c] = image.z;
        }
    }
    void DrawFacets(const PreviewFacet* facets, size_t count) override
    {
        for (size_t i = 0; i < count; ++i)
            DrawFacet(facets[i]);
    }
    bool End(PreviewDib& out) override
    {
        if (m_width <= 0 || !out.Create(m_width, m_height))
            return false;
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x) {
                const size_t k = size_t(y) * size_t(m_width) + size_t(x);
                if (m_depth[k] == -std::numeric_limits<float>::infinity()) {
                    out.SetPixel(x, y, m_background);
                    continue;
                }
                uint32_t colour = 0;
                for (int c = 0; c < 3; ++c) {
                    const float v = std::clamp(m_material[c] * m_shade[k], 0.0f, 1.0f);
                    colour |= uint32_t(std::lround(v * 255.0f)) << (8 * c);
                }
                out.SetPixel(x, y, colour);
            }
        return true;
    }

private:
    void DrawFacet(const PreviewFacet& f)
    {
        double p[3][3];
        for (int k = 0; k < 3; ++k) {
            const float* c = f.corners + 3 * k;
            for (int r = 0; r < 3; ++r)
                p[k][r] = m_view[4 * r] * c[0] + m_view[4 * r + 1] * c[1] + m_view[4 * r + 2] * c[2] + m_view[4 * r + 3];
        }
        const double minX = std::min({p[0][0], p[1][0], p[2][0]}), maxX = std::max({p[0][0], p[1][0], p[2][0]});
        const double minY = std::min({p[0][1], p[1][1], p[2][1]}), maxY = std::max({p[0][1], p[1][1], p[2][1]});
        if (!(maxX >= 0 && maxY >= 0 && minX < m_width && minY < m_height))
            return; // off the surface, or not finite
        const int32_t x0 = std::max<int32_t>(0, int32_t(std::ceil(minX - 0.5)));
        const int32_t x1 = std::min<int32_t>(m_width - 1, int32_t(std::floor(maxX - 0.5)));
        const int32_t y0 = std::max<int32_t>(0, int32_t(std::ceil(minY - 0.5)));
        const int32_t y1 = std::min<int32_t>(m_height - 1, int32_t(std::floor(maxY - 0.5)));
        if (x0 > x1 || y0 > y1)
            return;
        const double area = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
        if (area == 0 || !std::isfinite(area))
            return;
        // Flat shading, worked out only for facets that reach a pixel's centre: the facet's
        // normal turned with the scene; a file without normals (all zero) gets the corners'.
        double n[3] = {f.normal[0], f.normal[1], f.normal[2]};
        double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(length > 0) || !std::isfinite(length)) {
            const float* c = f.corners;
            const double u[3] = {double(c[3]) - c[0], double(c[4]) - c[1], double(c[5]) - c[2]};
            const double v[3] = {double(c[6]) - c[0], double(c[7]) - c[1], double(c[8]) - c[2]};
            n[0] = u[1] * v[2] - u[2] * v[1];
            n[1] = u[2] * v[0] - u[0] * v[2];
            n[2] = u[0] * v[1] - u[1] * v[0];
            length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        }
        const double nz = length > 0 && std::isfinite(length)
                              ? (m_rotation[6] * n[0] + m_rotation[7] * n[1] + m_rotation[8] * n[2]) / length
                              : 0.0;
        const float shade = float(0.25 + 0.75 * std::fabs(nz));
        for (int32_t y = y0; y <= y1; ++y) {
            const double py = y + 0.5;
            for (int32_t x = x0; x <= x1; ++x) {
                const double px = x + 0.5;
                const double w0 = ((p[2][0] - p[1][0]) * (py - p[1][1]) - (p[2][1] - p[1][1]) * (px - p[1][0])) / area;
                const double w1 = ((p[0][0] - p[2][0]) * (py - p[2][1]) - (p[0][1] - p[2][1]) * (px - p[2][0])) / area;
                const double w2 = 1.0 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0)
                    continue;
                const float z = float(w0 * p[0][2] + w1 * p[1][2] + w2 * p[2][2]);
                const size_t k = size_t(y) * size_t(m_width) + size_t(x);
                if (z > m_depth[k]) {
                    m_depth[k] = z;
                    m_shade[k] = shade;
                }
            }
        }
    }

    int32_t m_width = 0, m_height = 0;
    uint32_t m_background = 0xFFFFFF;
    float m_material[3] = {0.75f, 0.75f, 0.75f};
    double m_view[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    double m_rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<float> m_depth, m_shade;
};

std::function<std::unique_ptr<IPreviewRenderer>()>& RendererFactory()
{
    static std::function<std::unique_ptr<IPreviewRenderer>()> factory;
    return factory;
}

// ---- reading the file ----

struct Box {
    float min[3] = {FLOAT_MAX, FLOAT_MAX, FLOAT_MAX};
    float max[3] = {-FLOAT_MAX, -FLOAT_MAX, -FLOAT_MAX};
    bool IsValid() const { return min[0] <= max[0] && min[1] <= max[1] && min[2] <= max[2]; }
};

// The box of a text file. Short plain decimals, the usual numbers, are compared as exact
// counts of 1e-8 and only the extremes converted at the end: rounding to float keeps the
// order, so the box is the one of the converted numbers. Other numbers count as floats.
struct TextBox {
    int64_t minScaled[3] = {INT64_MAX, INT64_MAX, INT64_MAX};
    int64_t maxScaled[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
    Box floats;
    Box Result() const
    {
        Box box = floats;
        for (int a = 0; a < 3; ++a)
            if (minScaled[a] <= maxScaled[a]) {
                box.min[a] = std::min(box.min[a], StlScaledToFloat(minScaled[a]));
                box.max[a] = std::max(box.max[a], StlScaledToFloat(maxScaled[a]));
            }
        return box;
    }
};

bool FiniteCorners(const float* c)
{
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(c[i]))
            return false;
    return true;
}

// A number of the text (a token of the tokenizer); one too large for a float is infinite
// (and the facet left out), one too small zero. False when the token is no number.
bool ParseFloat(std::string_view text, float& out)
{
    const char* b = text.data();
    const char* e = b + text.size();
    const std::errc r = ParseStlNumberPadded(b, e, out);
    if (r == std::errc::result_out_of_range) {
        if (b != e && *b == '+')
            ++b;
        double wide = 0;
        const auto w = std::from_chars(b, e, wide);
        out = w.ec == std::errc() ? float(wide) : std::numeric_limits<float>::infinity();
        return true;
    }
    return r == std::errc();
}

// A keyword of the text as one little-endian word of its letters, with the mask of its
// length; the words are made when compiling, so a comparison is one load and two operations.
struct Keyword {
    uint64_t key = 0, mask = 0;
    size_t length = 0;
    template <size_t N>
    consteval Keyword(const char (&word)[N]) : length(N - 1)
    {
        static_assert(N >= 2 && N <= 9);
        for (size_t i = 0; i + 1 < N; ++i) {
            key |= uint64_t(uint8_t(word[i])) << (8 * i);
            mask |= uint64_t(0xFF) << (8 * i);
        }
    }
};
constexpr Keyword kFacet("facet"), kNormal("normal"), kVertex("vertex"), kEndFacet("endfacet");

// Facets of an ASCII file, one at a time: "facet" starts one with its normal, each
// "vertex" gives a corner, "endfacet" hands over a facet with three corners.
class AsciiFacets {
public:
    explicit AsciiFacets(MFile& file) : m_tokens(file) { m_at = m_end = m_tokens.ReadyBegin(); }
    void Rewind()
    {
        m_tokens.Rewind();
        m_at = m_end = m_tokens.ReadyBegin();
    }
    bool Next(PreviewFacet& f)
    {
        // The place among the tokens lives in registers while a facet is read.
        Cursor c{m_tokens.Text(), m_at, m_end};
        const bool found = NextFacet(c, f);
        m_at = c.at;
        m_end = c.end;
        return found;
    }

    // The box of every facet Next would hand over, from the file's start.
    void Bounds(TextBox& box)
    {
        Cursor c{m_tokens.Text(), m_at, m_end};
        std::string_view t;
        int64_t scaled[9];
        float value[9];
        unsigned floats = 0; // bit i: corner number i is held in value[i]
        int corners = 0;
        while (Token(c, t)) {
            // Only three keywords matter here, told apart by their lengths first.
            switch (t.size()) {
            case kFacet.length:
                if (Is(t, kFacet)) {
                    corners = 0;
                    if (Token(c, t) && Is(t, kNormal) && !Skip(c, 3))
                        return Keep(c);
                }
                break;
            case kVertex.length:
                if (Is(t, kVertex)) {
                    for (int i = 0; i < 3; ++i) {
                        if (!Token(c, t))
                            return Keep(c);
                        if (corners >= 3)
                            continue;
                        const int k = 3 * corners + i;
                        if (StlShortDecimalScaled(t.data(), t.data() + t.size(), scaled[k])) {
                            floats &= ~(1u << k);
                        } else {
                            value[k] = 0;
                            ParseFloat(t, value[k]);
                            floats |= 1u << k;
                        }
                    }
                    ++corners;
                }
                break;
            case kEndFacet.length:
                if (Is(t, kEndFacet)) {
                    if (corners == 3 && FiniteFloats(value, floats))
                        for (int k = 0; k < 9; ++k) {
                            const int a = k % 3;
                            if (floats & (1u << k)) {
                                box.floats.min[a] = std::min(box.floats.min[a], value[k]);
                                box.floats.max[a] = std::max(box.floats.max[a], value[k]);
                            } else {
                                box.minScaled[a] = std::min(box.minScaled[a], scaled[k]);
                                box.maxScaled[a] = std::max(box.maxScaled[a], scaled[k]);
                            }
                        }
                    corners = 0;
                }
                break;
            default:
                break;
            }
        }
        Keep(c);
    }

private:
    // The tokenizer's ready tokens still to be read, as pairs of buffer offsets.
    struct Cursor {
        const char* text;
        const uint16_t* at;
        const uint16_t* end;
    };
    void Keep(const Cursor& c)
    {
        m_at = c.at;
        m_end = c.end;
    }
    // The next token; false at the end of the text. Tokens that need care come from the
    // tokenizer one at a time, after which the cursor takes the next ready ones.
    bool Token(Cursor& c, std::string_view& t)
    {
        if (c.at != c.end) [[likely]] {
            t = std::string_view(c.text + c.at[0], size_t(c.at[1] - c.at[0]));
            c.at += 2;
            return true;
        }
        m_tokens.Take(c.at);
        std::string_view token;
        const bool found = m_tokens.Next(token);
        c.at = m_tokens.ReadyBegin();
        c.end = m_tokens.ReadyEnd();
        t = token;
        return found;
    }
    bool NextFacet(Cursor& c, PreviewFacet& f)
    {
        std::string_view t;
        int corners = 0;
        std::fill(f.normal, f.normal + 3, 0.0f);
        while (Token(c, t)) {
            switch (t.size()) {
            case kFacet.length:
                if (Is(t, kFacet)) {
                    corners = 0;
                    std::fill(f.normal, f.normal + 3, 0.0f);
                    if (Token(c, t) && Is(t, kNormal) && !Numbers(c, f.normal))
                        return false;
                }
                break;
            case kVertex.length:
                if (Is(t, kVertex)) {
                    float v[3] = {0, 0, 0};
                    if (!Numbers(c, v))
                        return false;
                    if (corners < 3)
                        std::copy(v, v + 3, f.corners + 3 * corners);
                    ++corners;
                }
                break;
            case kEndFacet.length:
                if (Is(t, kEndFacet)) {
                    if (corners == 3 && FiniteCorners(f.corners))
                        return true;
                    corners = 0;
                }
                break;
            default:
                break;
            }
        }
        return false;
    }
    static bool FiniteFloats(const float* value, unsigned floats)
    {
        for (int k = 0; k < 9; ++k)
            if ((floats & (1u << k)) && !std::isfinite(value[k]))
                return false;
        return true;
    }
    // Passes over n tokens; false at the end of the text.
    bool Skip(Cursor& c, int n)
    {
        std::string_view t;
        for (int i = 0; i < n; ++i)
            if (!Token(c, t))
                return false;
        return true;
    }
    // Three numbers; an unreadable one keeps its value. False at the end of the text.
    bool Numbers(Cursor& c, float out[3])
    {
        std::string_view t;
        for (int i = 0; i < 3; ++i) {
            if (!Token(c, t))
                return false;
            float v;
            if (ParseFloat(t, v))
                out[i] = v;
        }
        return true;
    }
    // The token equals the keyword, any case, compared as one word: the keywords are
    // lower-case letters, and setting bit 5 of a byte gives such a letter only from that
    // letter or its capital. A token has eight readable bytes.
    static bool Is(std::string_view t, const Keyword& word)
    {
        if (t.size() != word.length)
            return false;
        uint64_t text;
        std::memcpy(&text, t.data(), 8);
        return ((text | 0x2020202020202020ull) & word.mask) == word.key;
    }
    StlTextTokenizer m_tokens;
    const uint16_t* m_at = nullptr;
    const uint16_t* m_end = nullptr;
};

void SetUpCamera(IPreviewRenderer& renderer, const Box& box, int32_t width, int32_t height)
{
    CorvanCore::ViewPoint view;
    view.SetAngles(-70, 0, 30);
    double centre[3] = {0, 0, 0};
    double extent = 0;
    if (box.IsValid())
        for (int a = 0; a < 3; ++a) {
            centre[a] = (double(box.min[a]) + double(box.max[a])) / 2;
            extent = std::max(extent, double(box.max[a]) - double(box.min[a]));
        }
    view.SetCenter(MMPoint3d<double>(centre[0], centre[1], centre[2]));
    // Any turn of the box fits a square of its largest extent times the root of three.
    const double half = extent * std::sqrt(3.0) / 2;
    view.SetViewWindow(centre[0] - half, centre[1] - half, centre[0] + half, centre[1] + half);
    view.SetViewportRect(0, 0, width, height);
    renderer.SetViewPoint(view);
}

void DrawBinary(IPreviewRenderer& renderer, MFile& file, int32_t width, int32_t height)
{
    const int64_t size = file.SIZE();
    // The box from every record the size allows; records with a coordinate that is not a
    // number are left out, as the renderer leaves them out.
    MStlBinaryStlExtent extent;
    ScanBinaryStlRecords(extent, file, int64_t(STL_BINARY_HEADER_SIZE), CountBinaryStlRecords(size), true);
    Box box;
    box.min[0] = extent.minX, box.min[1] = extent.minY, box.min[2] = extent.minZ;
    box.max[0] = extent.maxX, box.max[1] = extent.maxY, box.max[2] = extent.maxZ;
    SetUpCamera(renderer, box, width, height);

    // Drawing: the header's count, but never more records than the file holds.
    uint8_t countBytes[4] = {0, 0, 0, 0};
    file.SEEK(80, 0);
    if (file.READ(countBytes, 4) != 4)
        return;
    const int64_t count = std::min<int64_t>(int64_t(GetLE(countBytes, 4)), CountBinaryStlRecords(size));
    const unsigned difference = unsigned(file.GET_MACHINESWAP() ^ file.GET_FILESWAP()) & 7u;
    std::vector<uint8_t> block(BATCH * STL_BINARY_RECORD_SIZE);
    std::vector<PreviewFacet> facets;
    facets.reserve(BATCH);
    for (int64_t done = 0; done < count;) {
        const size_t want = size_t(std::min<int64_t>(int64_t(BATCH), count - done));
        const size_t got = file.READ(block.data(), unsigned(want * STL_BINARY_RECORD_SIZE)) / STL_BINARY_RECORD_SIZE;
        facets.clear();
        for (size_t i = 0; i < got; ++i) {
            MStlBinaryStlRecord record;
            if (!DecodeBinaryStlRecord(block.data() + i * STL_BINARY_RECORD_SIZE, difference, record))
                continue;
            PreviewFacet f;
            std::copy(record.normal, record.normal + 3, f.normal);
            std::copy(record.vertices, record.vertices + 9, f.corners);
            facets.push_back(f);
        }
        renderer.DrawFacets(facets.data(), facets.size());
        if (got < want)
            break;
        done += int64_t(got);
    }
}

void DrawAscii(IPreviewRenderer& renderer, MFile& file, int32_t width, int32_t height)
{
    AsciiFacets reader(file);
    TextBox box;
    reader.Bounds(box);
    SetUpCamera(renderer, box.Result(), width, height);
    reader.Rewind();
    // Facets are read straight into a batch small enough to stay in the first-level cache
    // until they are drawn.
    constexpr size_t TEXT_BATCH = 256;
    std::vector<PreviewFacet> facets(TEXT_BATCH);
    size_t count = 0;
    while (reader.Next(facets[count]))
        if (++count == TEXT_BATCH) {
            renderer.DrawFacets(facets.data(), count);
            count = 0;
        }
    renderer.DrawFacets(facets.data(), count);
}

// The modification time in nanoseconds; false when the file does not exist.
bool ModificationTime(const std::wstring& path, int64_t& time)
{
    struct stat info{};
    if (::stat(hvn::win::ToFsPath(path).c_str(), &info) != 0)
        return false;
    time = int64_t(info.st_mtim.tv_sec) * 1000000000 + int64_t(info.st_mtim.tv_nsec);
    return true;
}

} // namespace

// ---- PreviewDib ----

bool PreviewDib::Create(int32_t width, int32_t height)
{
    Clear();
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE || int64_t(width) * height > MAX_PIXELS)
        return false;
    m_width = width;
    m_height = height;
    m_pixels.assign(size_t(width) * size_t(height) * 3, 0);
    return true;
}

void PreviewDib::Clear()
{
    m_width = m_height = 0;
    m_pixels.clear();
}

uint32_t PreviewDib::GetPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const uint8_t* p = &m_pixels[(size_t(y) * size_t(m_width) + size_t(x)) * 3];
    return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
}

void PreviewDib::SetPixel(int32_t x, int32_t y, uint32_t colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    uint8_t* p = &m_pixels[(size_t(y) * size_t(m_width) + size_t(x)) * 3];
    p[0] = uint8_t(colour >> 16);
    p[1] = uint8_t(colour >> 8);
    p[2] = uint8_t(colour);
}

void PreviewDib::Fill(uint32_t colour)
{
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x)
            SetPixel(x, y, colour);
}

bool PreviewDib::Save(const std::wstring& path) const
{
    if (IsEmpty())
        return false;
    const uint32_t stride = (uint32_t(m_width) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(m_height);
    std::vector<uint8_t> out;
    out.reserve(54 + imageSize);
    out.push_back('B');
    out.push_back('M');
    PutLE(out, 54 + imageSize, 4);
    PutLE(out, 0, 4);        // reserved
    PutLE(out, 54, 4);       // offset of the pixels
    PutLE(out, 40, 4);       // info header size
    PutLE(out, uint32_t(m_width), 4);
    PutLE(out, uint32_t(m_height), 4); // positive: rows bottom up
    PutLE(out, 1, 2);        // planes
    PutLE(out, 24, 2);       // bits per pixel
    PutLE(out, 0, 4);        // no compression
    PutLE(out, imageSize, 4);
    PutLE(out, 2835, 4);     // 72 dots per inch
    PutLE(out, 2835, 4);
    PutLE(out, 0, 4);
    PutLE(out, 0, 4);
    for (int32_t y = m_height - 1; y >= 0; --y) {
        const uint8_t* row = &m_pixels[size_t(y) * size_t(m_width) * 3];
        out.insert(out.end(), row, row + size_t(m_width) * 3);
        out.insert(out.end(), stride - uint32_t(m_width) * 3, 0);
    }
    MFile file;
    if (!file.OPEN_WRITE(MFileName(path.c_str())))
        return false;
    bool written = file.WRITE(out.data(), unsigned(out.size())) == out.size();
    file.FLUSH();
    written = written && file.GET_RESULT() == 0;
    file.CLOSE();
    return written;
}

bool PreviewDib::Load(const std::wstring& path)
{
    MFile file;
    if (!file.OPEN_READ(MFileName(path.c_str())))
        return false;
    const int64_t size = file.SIZE();
    uint8_t header[54];
    if (size < 54 || file.READ(header, 54) != 54 || header[0] != 'B' || header[1] != 'M')
        return false;
    const uint32_t offset = GetLE(header + 10, 4);
    const uint32_t infoSize = GetLE(header + 14, 4);
    const int32_t width = int32_t(GetLE(header + 18, 4));
    const int32_t rawHeight = int32_t(GetLE(header + 22, 4));
    if (infoSize < 40 || GetLE(header + 26, 2) != 1 || GetLE(header + 28, 2) != 24 || GetLE(header + 30, 4) != 0)
        return false;
    if (rawHeight == std::numeric_limits<int32_t>::min())
        return false;
    const bool bottomUp = rawHeight > 0;
    const int32_t height = bottomUp ? rawHeight : -rawHeight;
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE || int64_t(width) * height > MAX_PIXELS)
        return false;
    const int64_t stride = (int64_t(width) * 3 + 3) & ~int64_t(3);
    if (offset < 54 || int64_t(offset) + stride * height > size)
        return false;
    std::vector<uint8_t> rows(size_t(stride) * size_t(height));
    if (!file.SEEK(offset, 0) || file.READ(rows.data(), unsigned(rows.size())) != rows.size())
        return false;
    PreviewDib loaded;
    loaded.Create(width, height);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = &rows[size_t(bottomUp ? height - 1 - y : y) * size_t(stride)];
        std::copy(row, row + size_t(width) * 3, &loaded.m_pixels[size_t(y) * size_t(width) * 3]);
    }
    *this = std::move(loaded);
    return true;
}

// ---- the renderer ----

std::unique_ptr<IPreviewRenderer> CreateSoftwarePreviewRenderer()
{
    return std::make_unique<SoftwarePreviewRenderer>();
}

void SetPreviewRendererFactory(std::function<std::unique_ptr<IPreviewRenderer>()> factory)
{
    RendererFactory() = std::move(factory);
}

// ---- previews ----

bool RenderStlPreview(int32_t width, int32_t height, PreviewDib& bitmap, const std::wstring& stlPath,
                      const PreviewBackground& background)
{
    MFile file(STREAM_BUFFER);
    if (!file.OPEN_READ(MFileName(stlPath.c_str())))
        return false;
    const int64_t size = file.SIZE();
    const bool ascii = IsAsciiStlFile(file);
    const bool binary = !ascii && size >= int64_t(STL_BINARY_HEADER_SIZE) &&
                        (size - int64_t(STL_BINARY_HEADER_SIZE)) % int64_t(STL_BINARY_RECORD_SIZE) == 0;
    if (!ascii && !binary)
        return false;
    std::unique_ptr<IPreviewRenderer> renderer =
        RendererFactory() ? RendererFactory()() : CreateSoftwarePreviewRenderer();
    if (!renderer || !renderer->Begin(width, height))
        return false;
    auto channel = [](float v) { return uint32_t(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255)); };
    renderer->SetBackground(channel(background.red) | channel(background.green) << 8 | channel(background.blue) << 16);
    renderer->SetMaterial(0.75f, 0.75f, 0.75f);
    file.SEEK(0, 0);
    if (ascii)
        DrawAscii(*renderer, file, width, height);
    else
        DrawBinary(*renderer, file, width, height);
    file.CLOSE();
    return renderer->End(bitmap);
}

bool RenderStlPreviewCached(const std::wstring& stlPath, PreviewDib& bitmap, const std::wstring& cachePath,
                            int32_t width, int32_t height, const PreviewBackground& background)
{
    int64_t stlTime = 0, cacheTime = 0;
    if (ModificationTime(stlPath, stlTime) && ModificationTime(cachePath, cacheTime) && stlTime < cacheTime &&
        bitmap.Load(cachePath))
        return true;
    if (!RenderStlPreview(width, height, bitmap, stlPath, background))
        return false;
    return bitmap.Save(cachePath);
}

std::wstring StlPreviewCachePath(const std::wstring& stlPath)
{
    const std::wstring extension = filenameparts::ExtensionOf(stlPath);
    return stlPath.substr(0, stlPath.size() - extension.size()) + L".mmp";
}
