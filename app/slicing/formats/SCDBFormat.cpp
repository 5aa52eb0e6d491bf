/*
 * Writes a layer as a big-endian binary file of 32-byte blocks, and reads one back through a text
 * file that names it. WriteLayer builds the whole record in memory, patches its sizes and counts
 * once they are known and appends it after the header; Close writes the header again from the
 * members WriteLayer set. ReadLayerContours finds the binary file's name after the "$m" mark of
 * the opened text file, then walks the blocks and sorts the point lists into closed contours and
 * open polylines. Coordinates in the binary file are internal units divided by GetUserUnits.
 */
#include "slicing/formats/SCDBFormat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <vector>

#include "common/MInternalUnits.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "slicing/formats/SliceFileCodecs.h"

using namespace slicefile;

namespace {

constexpr int32_t kBlock = 32;
constexpr size_t kMaxWord = 256;

void Be32(std::string& out, uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}
void BeI32(std::string& out, int32_t v) { Be32(out, uint32_t(v)); }
void BeFloat(std::string& out, float v) { Be32(out, std::bit_cast<uint32_t>(v)); }
void BeDouble(std::string& out, double v)
{
    const uint64_t u = std::bit_cast<uint64_t>(v);
    Be32(out, uint32_t(u >> 32));
    Be32(out, uint32_t(u));
}
void PatchBe32(std::string& out, size_t at, uint32_t v)
{
    std::string b;
    Be32(b, v);
    std::memcpy(&out[at], b.data(), 4);
}
// Blank-padded and cut to twelve characters, no terminator.
void Name12(std::string& out, std::string name)
{
    name.resize(12, ' ');
    out += name;
}
// Rounded up to whole blocks: 0 bytes give 0, 60 and 64 both give 2.
int32_t Blocks(int64_t bytes) { return int32_t((bytes + kBlock - 1) / kBlock); }

uint32_t GetBe32(const unsigned char* b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }

// The file part of a path, either separator.
std::wstring FilePart(const std::wstring& path)
{
    const size_t sep = path.find_last_of(L"\\/");
    return sep == std::wstring::npos ? path : path.substr(sep + 1);
}

// The next blank-separated word of at most kMaxWord characters; false at the end or for a
// longer word.
bool NextWord(MFile& f, std::string& word)
{
    word.clear();
    char c = 0;
    while (Get(f, c))
        if (!(c == ' ' || (c >= '\t' && c <= '\r'))) {
            word.push_back(c);
            break;
        }
    if (word.empty())
        return false;
    while (Get(f, c) && !(c == ' ' || (c >= '\t' && c <= '\r'))) {
        if (word.size() == kMaxWord)
            return false;
        word.push_back(c);
    }
    return true;
}

} // namespace

bool SCDBFormat::OpenRead(const MFileName& name)
{
    m_fileName = name;
    m_writing = false;
    return m_file.OPEN_READ(name);
}

bool SCDBFormat::OpenWrite(const MFileName& name)
{
    m_fileName = name;
    m_writing = true;
    return OpenEmptyForUpdate(name);
}

bool SCDBFormat::Close()
{
    // Reading, or a file that is not open, skips the header. A failed header write is handed to
    // CloseFile as ok, so the file is still closed.
    const bool written = m_writing && m_file.IS_OPEN();
    return CloseFile(written, !written || WriteHeader());
}

std::string SCDBFormat::HeaderBytes() const
{
    // The fields add up to 1024 bytes, 32 blocks. A field added or resized before the layer Z
    // would shift it from byte 288, where ReadLayerContours takes it.
    std::string h;
    h.reserve(HEADER_BYTES);
    for (int32_t v : {2, 1, 0, 0, 0, 0, 0, 0, 32 + m_recordBlocks, 32, m_recordBlocks, 1, 0, 0, 0, 0})
        BeI32(h, v);
    // With an inverted box, min above max in both X and Y, zeros are written for these two; the Z,
    // where i % 3 is 2, keeps its value.
    const bool emptyXY = m_max[0] < m_min[0] && m_max[1] < m_min[1];
    for (int i = 0; i < 6; ++i) {
        const double v = i < 3 ? m_min[i] : m_max[i - 3];
        BeDouble(h, emptyXY && i % 3 != 2 ? 0.0 : v);
    }
    const bool noCentre = m_min[0] > m_max[0] && m_min[1] > m_max[1];
    for (int i = 0; i < 3; ++i)
        BeDouble(h, noCentre && i < 2 ? 0.0 : (m_min[i] + m_max[i]) * 0.5);
    BeI32(h, m_contourCount);
    BeI32(h, m_polylineCount);
    h.append(28 * 4, '\0');
    for (double v : {0.01, 0.0001, 1e-6, 0.1, m_layerZ, m_layerZ, m_thickness, 0.0})
        BeDouble(h, v);
    for (int32_t v : {0, 0, 1, 0, 0, 0, 0, 0})
        BeI32(h, v);
    h.append(3 * 8 + 162 * 4, '\0');
    return h;
}

bool SCDBFormat::WriteHeader()
{
    return m_file.SEEK(0, SEEK_SET) && PutText(m_file, HeaderBytes()) && m_file.SEEK(0, SEEK_END);
}

bool SCDBFormat::WriteLayer(SliceLayerData& layer, int32_t, bool)
{
    const std::wstring file = FilePart(m_fileName.GET());
    const size_t dot = file.find_last_of(L'.');
    const std::string extension = dot == std::wstring::npos ? std::string() : hvn::win::WideToUtf8(file.substr(dot + 1));
    // The layer number is the file's extension, which must be digits throughout: slice.0012 gives
    // 12, while slice.12a, slice.-1 and a number beyond int32_t are refused.
    int32_t number = 0;
    const auto parsed = std::from_chars(extension.data(), extension.data() + extension.size(), number);
    if (extension.empty() || extension[0] == '-' || parsed.ec != std::errc() ||
        parsed.ptr != extension.data() + extension.size())
        return false;
    const double units = double(int32_t(StdBase::MInternalUnits::GetUserUnits()));
    m_contourCount = 0;
    m_polylineCount = 0;
    m_layerZ = layer.value / units;
    m_thickness = m_parameters.sliceThickness / units;
    m_min[0] = layer.minX / units;
    m_min[1] = layer.minY / units;
    m_max[0] = layer.maxX / units;
    m_max[1] = layer.maxY / units;
    m_min[2] = m_max[2] = m_layerZ;
    const float z = float(m_layerZ);

    std::string out;
    for (int32_t v : {10, 0, number, 0, 0})
        BeI32(out, v);
    Name12(out, hvn::win::WideToUtf8(file));
    for (int32_t v : {11, 1, 28, 0, 0, 0, 0, 0, number, 0})
        BeI32(out, v);
    BeFloat(out, z);
    BeFloat(out, z);
    BeFloat(out, float(m_thickness));
    for (int32_t v : {1, 2, 0})
        BeI32(out, v);
    // The bytes before the first point list: a head of 20 + 12 bytes and 40 + 12 + 12 more, three
    // blocks.
    int64_t counter = 96;
    int32_t serial = 0;
    size_t head = 0;
    const auto startSub = [&] {
        head = out.size();
        for (int32_t v : {10, 0, 0, 1, 2})
            BeI32(out, v);
        Name12(out, hvn::win::FormatA("gl%d", ++serial));
    };
    const auto point = [&](int32_t x, int32_t y) {
        BeFloat(out, float(x / units));
        BeFloat(out, float(y / units));
        BeFloat(out, z);
    };
    // The point data's size and blocks into the head, zeros up to the block's end.
    const auto endSub = [&] {
        // The head of 32 bytes is not counted. A square has 5 points with the closing one, so 60
        // bytes: blocks is 2, 4 zeros follow and counter grows by 96.
        const int64_t bytes = int64_t(out.size() - head) - kBlock;
        const int32_t blocks = Blocks(bytes);
        PatchBe32(out, head + 4, uint32_t(blocks));
        PatchBe32(out, head + 8, uint32_t(bytes));
        out.append(size_t(int64_t(blocks) * kBlock - bytes), '\0');
        counter += kBlock + int64_t(blocks) * kBlock;
    };
    for (const CONTOUR* c = layer.contours.head; c; c = c->next) {
        if (!c->points || c->count <= 0)
            continue;
        startSub();
        for (int32_t k = 0; k < c->count; ++k)
            point(c->points[k].x, c->points[k].y);
        // The first point again: ReadLayerContours knows a closed contour by its equal ends.
        point(c->points[0].x, c->points[0].y);
        endSub();
        ++m_contourCount;
    }
    for (const POLYLINE* r = layer.polylines.head; r; r = r->next) {
        if (r->value == 2 || !r->data || r->count < 4)
            continue;
        ForEachRunPolyline(
            *r,
            [&](int32_t x, int32_t y) {
                startSub();
                point(x, y);
            },
            point,
            [&] {
                endSub();
                ++m_polylineCount;
            });
    }
    for (int32_t v : {-1, -1, 0, 0, 0, 0, 0, 0})
        BeI32(out, v);
    // The extra block is the terminator just appended. For a layer of one square, 96 + 96 + 32
    // bytes make 7 blocks.
    m_recordBlocks = Blocks(counter + kBlock);
    PatchBe32(out, 4, uint32_t(m_recordBlocks));
    PatchBe32(out, 68, uint32_t(m_contourCount + m_polylineCount));
    // The record is appended, so the header's bytes have to be there first; Close fills them anew.
    if (m_file.SIZE() < HEADER_BYTES && !WriteHeader())
        return false;
    return m_file.SEEK(0, SEEK_END) && PutText(m_file, out);
}

bool SCDBFormat::ReadLayerContours(SliceLayerData& layer, bool)
{
    MFile& f = m_file;
    std::string word;
    if (!f.SEEK(0, SEEK_SET) || !SearchBytes(f, "$m", MAX_TEXT_HEADER_BYTES, true))
        return false;
    for (int k = 0; k < 6; ++k) {
        // The six values are only checked to start with a number, then dropped.
        double v = 0;
        if (!NextWord(f, word) || std::from_chars(word.data(), word.data() + word.size(), v).ec != std::errc())
            return false;
    }
    if (!NextWord(f, word))
        return false;
    const std::wstring path = SideFilePath(m_fileName.GET(), word, true);
    if (path.empty())
        return false;
    MFile in(FILE_BUFFER_SIZE);
    if (!in.OPEN_READ(MFileName(path.c_str())))
        return false;
    const int64_t size = in.SIZE();
    unsigned char b[kBlock];
    const auto readAt = [&](int64_t at, unsigned n) { return at >= 0 && at + n <= size && in.SEEK(at, SEEK_SET) && in.READ(b, n) == n; };
    // Up to here a failure leaves the layer as it was. It must come in as an initialised record,
    // as ReadSlice passes it, for its old contents are released.
    ClearListContour(&layer);
    InitListContour(&layer);
    const double units = double(int32_t(StdBase::MInternalUnits::GetUserUnits()));
    if (!readAt(288, 8))
        return false;
    const double z = std::bit_cast<double>(uint64_t(GetBe32(b)) << 32 | GetBe32(b + 4));
    if (!ToInternal(z, units, layer.value))
        return false;
    std::vector<unsigned char> data;
    std::vector<int32_t> xy, run;
    int64_t at = HEADER_BYTES;
    // A head that does not fit in the file ends the loops without an error, and what was read so
    // far counts. By contrast, a point list longer than the rest of the file fails the read.
    while (readAt(at, 8) && GetBe32(b) == 10) {
        const int64_t record = at;
        const int64_t recordEnd = record + int64_t(GetBe32(b + 4)) * kBlock;
        at = record + kBlock;
        while (readAt(at, kBlock)) {
            const int32_t type = int32_t(GetBe32(b));
            if (type == -1) {
                at += kBlock;
                break;
            }
            if (type == 11) {
                at += 2 * kBlock;
                continue;
            }
            if (type != 10) {
                // An unknown type ends the record; moving on by at least one block keeps a wrong
                // record length from looping forever.
                at = std::max(recordEnd, at + kBlock);
                break;
            }
            const int64_t blocks = GetBe32(b + 4), bytes = GetBe32(b + 8);
            const int64_t points = bytes / 12;
            // Checked before the resize, so a damaged byte count cannot demand more memory than
            // the file is long.
            if (points * 12 > size - at - kBlock)
                return false;
            data.resize(size_t(points) * 12);
            if (points > 0 && (!in.SEEK(at + kBlock, SEEK_SET) || in.READ(data.data(), unsigned(data.size())) != data.size()))
                return false;
            // Takes the larger of the stated blocks and the rounded-up points. For 5 points and 2
            // stated blocks, max(64, 60 + 31) / 32 * 32 is 64, and it is 64 for 0 stated blocks
            // too, so at grows by 96 with the head.
            at += kBlock + std::max(blocks * kBlock, points * 12 + kBlock - 1) / kBlock * kBlock;
            xy.resize(size_t(points) * 2);
            for (int64_t k = 0; k < points; ++k)
                for (int j = 0; j < 2; ++j) {
                    const float v = std::bit_cast<float>(GetBe32(&data[size_t(k * 12 + j * 4)]));
                    if (!ToInternal(double(v), units, xy[size_t(k * 2 + j)]))
                        return false;
                }
            if (points < 2)
                continue;
            const size_t n = size_t(points);
            // Compared in internal units, after conversion. The square's 5 points lose the
            // repeated one and become a contour of 4; two equal points stay two.
            if (xy[0] != xy[2 * n - 2] || xy[1] != xy[2 * n - 1]) {
                SegmentsBetween(xy.data(), n, run);
                if (!AddPolyline(&layer.polylines, run.data(), int32_t(run.size()), 1))
                    return false;
            } else {
                PrependClosedContour(layer.contours, xy.data(), n > 2 ? n - 1 : n);
            }
        }
    }
    UpdateListContourBounds(&layer);
    return true;
}
