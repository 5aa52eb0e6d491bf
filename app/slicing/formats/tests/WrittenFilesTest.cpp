// Slice files as another program reads them: each written file is taken apart here by a
// small parser of the format's own layout (not the program's reader), and every closed
// polyline is judged by its signed area in the file's frame and by how it nests among the
// others of its layer: material counter-clockwise, holes clockwise, CLI directions to match,
// nothing degenerate, and every layer of the stack at its height, empty ones included.
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "slicing/slicer/MStlOperatorSlicer.h"
#include "slicing/formats/SliceFileFormats.h"
#include "slicing/tests/SlicerTestSupport.h"

using namespace formattest;

namespace {

using slicertest::P3;

// A UV sphere whose triangles face away from its centre, or towards it (the wall of a cavity).
void AddSphereFacing(MStlBase& m, double r, int segments, int rings, double cx, double cy, double cz, bool outward)
{
    const MMPoint3d<double> centre(cx, cy, cz);
    // Ring j = 0 is the lowest pole, at cz - r, and j = rings the highest. The i % segments makes
    // the last column reuse the very vertices of the first, so the surface closes without a seam.
    auto at = [&](int i, int j) {
        const double theta = M_PI * j / rings, phi = 2 * M_PI * (i % segments) / segments;
        return slicertest::Rounded(cx + r * std::sin(theta) * std::cos(phi), cy + r * std::sin(theta) * std::sin(phi),
                                   cz - r * std::cos(theta));
    };
    // The cross product gives the triangle's normal, and its dot product with the vector from the
    // centre tells whether it faces away. If that is not the side asked for, b and c change
    // places, so callers may pass corners in either order.
    auto add = [&](const P3& a, const P3& b, const P3& c) {
        const MMPoint3d<double> pa(a[0], a[1], a[2]), pb(b[0], b[1], b[2]), pc(c[0], c[1], c[2]);
        const bool out = DotProduct(Cross(pb - pa, pc - pa), pa - centre) >= 0;
        if (out == outward)
            m.AddTriangle(a.data(), b.data(), c.data());
        else
            m.AddTriangle(a.data(), c.data(), b.data());
    };
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            const P3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            // In the lowest ring a and b are both the pole, and in the highest ring c and d are,
            // so one of the two triangles would have no area there and is left out. With 32
            // segments and 16 rings this leaves 32 * 30 = 960 triangles.
            if (j > 0)
                add(a, b, c);
            if (j + 1 < rings)
                add(a, c, d);
        }
}

// A sphere inside a sphere, the lowest pole at z = 0.
void HollowSphere(MStlBase& m)
{
    // The outer ball spans z from 0 to 40000 and the cavity from 10000 to 30000, so levels between
    // those last two show a ring of material around a hole.
    AddSphereFacing(m, 20000, 32, 16, 50000, 50000, 20000, true);
    AddSphereFacing(m, 10000, 24, 12, 50000, 50000, 20000, false);
}

// Three separate balls and a ring (a thick tube), all standing on z = 0.
void Islands(MStlBase& m)
{
    AddSphereFacing(m, 8000, 24, 12, 20000, 20000, 8000, true);
    AddSphereFacing(m, 8000, 24, 12, 80000, 20000, 8000, true);
    AddSphereFacing(m, 6000, 24, 12, 20000, 80000, 6000, true);
    slicertest::AddThickTube(m, 14000, 7000, 12000, 32, -1, 70000, 75000);
}

// Every 1000 units from 0 (through the lowest poles) to 44000, above every part's top.
void SliceInto(MStlBase& mesh, Stack& stack)
{
    stack.SetSliceThickness(1000);
    MSliceSourceStlStandardZOptimized source(&mesh);
    // This makes 44000 / 1000 + 1 = 45 slices. The slice is created before the slicer runs, so a
    // level that cuts nothing still has its place in the stack.
    for (int32_t level = 0; level <= 44000; level += 1000) {
        M2DSlice* slice = stack.GetOrCreateSlice(level);
        MSliceTargetM2DSlice target(slice);
        MSliceMediumZ medium{level, level, level};
        MStlOperatorSlicerTemplate<MSliceSourceStlStandardZOptimized, MSliceTargetM2DSlice, MSliceMediumZ, float> slicer(
            &target, &medium, &source);
        slicer.Run(true);
    }
}

// ---- what an outside reader finds ----

struct Loop {
    std::vector<std::pair<double, double>> points; // without the closing repeat
    int dir = -1;                                   // CLI only
};

struct FileLayer {
    double height = 0; // internal units
    std::vector<Loop> loops;
};

// Reads plain values and packed numbers from a byte string in sequence. It keeps a reference to
// the string, which must outlive it. The first read past the end records one test failure and sets
// bad; AtEnd is true from then on, which is what stops the parsers' loops on a short file.
class Cursor {
public:
    explicit Cursor(const std::string& b, size_t at = 0) : bytes(b), pos(at) {}
    template <class T>
    T Get()
    {
        // A read that does not fit returns zero, yet pos still moves on. The memcpy is needed
        // because values in these files may start at any offset, aligned or not.
        T v{};
        if (pos + sizeof(T) <= bytes.size())
            std::memcpy(&v, bytes.data() + pos, sizeof(T));
        else if (!bad) {
            bad = true;
            ADD_FAILURE() << "read beyond the end at " << pos;
        }
        pos += sizeof(T);
        return v;
    }
    bool AtEnd() const { return bad || pos >= bytes.size(); }
    // The top three bits of the first byte say how many bytes follow, and its low five bits are
    // the highest bits of the value. Bytes 0x21 0x2C mean one more byte: (1 << 8) | 0x2C = 300.
    // Values up to 31 fit in a single byte.
    uint64_t Packed()
    {
        const uint8_t first = Get<uint8_t>();
        uint64_t v = first & 0x1F;
        for (int k = 0; k < first >> 5; ++k)
            v = (v << 8) | Get<uint8_t>();
        return v;
    }
    const std::string& bytes;
    size_t pos;
    bool bad = false;
};

// Closed polylines given as points with the first repeated at the end (any other is open).
void AddIfClosed(FileLayer& layer, std::vector<std::pair<double, double>> points, int dir = -1)
{
    // Exact comparison of doubles is right here, as equal stored values convert to equal doubles.
    // Two identical points pass and leave a loop of one point, so a collapsed contour in a file is
    // still counted and judged, not hidden.
    if (points.size() < 2 || points.front() != points.back())
        return;
    points.pop_back();
    layer.loops.push_back({points, dir});
}

// The scale turns file units into internal ones: 10000 for divisor 1, 100 for divisor 100. A
// stored height of 50 at scale 100 is thus 5000. Long and short commands are told apart one by
// one, so a single parser serves both variants.
std::vector<FileLayer> ParseCli(const std::string& bytes, double scale)
{
    std::vector<FileLayer> layers;
    const size_t end = bytes.find("$$HEADEREND");
    EXPECT_NE(end, std::string::npos);
    // The marker is 11 characters long and the binary commands start right behind it.
    Cursor c(bytes, end + 11);
    while (!c.AtEnd()) {
        const uint16_t command = c.Get<uint16_t>();
        if (command == 127 || command == 128) {
            layers.emplace_back();
            layers.back().height = (command == 127 ? double(c.Get<float>()) : double(c.Get<uint16_t>())) * scale;
        } else if (command == 129 || command == 130) {
            const bool isLong = command == 130;
            // This number is not needed, but it has to be read to bring the cursor to the
            // direction and the point count.
            isLong ? c.Get<int32_t>() : c.Get<uint16_t>();
            const int dir = isLong ? c.Get<int32_t>() : c.Get<uint16_t>();
            const int n = isLong ? c.Get<int32_t>() : c.Get<uint16_t>();
            std::vector<std::pair<double, double>> points;
            for (int k = 0; k < n && !c.AtEnd(); ++k) {
                const double x = isLong ? c.Get<float>() : c.Get<uint16_t>();
                const double y = isLong ? c.Get<float>() : c.Get<uint16_t>();
                points.emplace_back(x * scale, y * scale);
            }
            // Direction 2 marks an open polyline; with any other the last point must repeat the
            // first. AddIfClosed alone would silently drop an unclosed one, so it is reported
            // here.
            EXPECT_TRUE(dir == 2 || (points.size() > 1 && points.front() == points.back())) << "dir " << dir;
            AddIfClosed(layers.back(), points, dir);
        } else if (command == 131 || command == 132) {
            const bool isLong = command == 132;
            isLong ? c.Get<int32_t>() : c.Get<uint16_t>();
            const int n = isLong ? c.Get<int32_t>() : c.Get<uint16_t>();
            // Each entry is four numbers, 4 * 4 = 16 bytes in the long form and 4 * 2 = 8 in the
            // short one, and is stepped over unread.
            c.pos += size_t(n) * (isLong ? 16 : 8);
        } else {
            ADD_FAILURE() << "command " << command;
            // The length of an unknown command cannot be told, so there is no way to find the next
            // one.
            break;
        }
    }
    return layers;
}

std::vector<FileLayer> ParseSlc(const std::string& bytes)
{
    std::vector<FileLayer> layers;
    const size_t end = bytes.find("\r\n\x1a");
    EXPECT_NE(end, std::string::npos);
    // The three marker bytes are followed by a block of 256 bytes, then by a one-byte count of
    // 16-byte entries. All of it is skipped to reach the first layer.
    Cursor c(bytes, end + 3 + 256);
    const uint8_t samplings = c.Get<uint8_t>();
    c.pos += 16 * size_t(samplings);
    while (!c.AtEnd()) {
        const double z = c.Get<float>();
        const uint32_t count = c.Get<uint32_t>();
        // A count with all bits set ends the list. The height read just before it belongs to no
        // layer, so the test comes before a layer is added.
        if (count == 4294967295u || c.AtEnd())
            break;
        layers.emplace_back();
        layers.back().height = z * 10000;
        for (uint32_t b = 0; b < count && !c.AtEnd(); ++b) {
            const uint32_t v = c.Get<uint32_t>();
            c.Get<uint32_t>();
            std::vector<std::pair<double, double>> points;
            for (uint32_t k = 0; k < v && !c.AtEnd(); ++k) {
                const double x = c.Get<float>();
                // x is read in a statement of its own because the order in which call arguments
                // are evaluated is not fixed; two reads inside the call could swap x and y.
                points.emplace_back(x * 10000, c.Get<float>() * 10000.0);
            }
            AddIfClosed(layers.back(), points);
        }
    }
    // The end mark must be the last thing in the file, with no bytes left over.
    EXPECT_EQ(c.pos, bytes.size());
    return layers;
}

std::vector<FileLayer> ParseSli(const std::string& bytes, double scale)
{
    std::vector<FileLayer> layers;
    const std::string marker("\x01\x02\x01\x02\x03\x04\x7f", 7);
    const size_t end = bytes.find(marker);
    EXPECT_NE(end, std::string::npos);
    Cursor c(bytes, end + marker.size());
    while (!c.AtEnd()) {
        EXPECT_EQ(c.Get<uint8_t>(), 0);
        layers.emplace_back();
        layers.back().height = c.Get<uint16_t>() * scale;
        // The chain lives outside the block loop, so a polyline may run on from one block into the
        // next of the same layer.
        std::vector<std::pair<double, double>> chain;
        // A zero byte opens the next layer, so it is looked at here without being consumed. AtEnd
        // is asked first to keep the index within the string.
        while (!c.AtEnd() && bytes[c.pos] != 0) {
            const uint8_t type = c.Get<uint8_t>();
            const uint16_t words = c.Get<uint16_t>();
            // The block length counts 16-bit words, four to a segment. Segments of other types are
            // read too, to keep the cursor in step, and then ignored.
            for (int v = 0; v < words / 4; ++v) {
                const double x1 = c.Get<uint16_t>() * scale, y1 = c.Get<uint16_t>() * scale;
                const double x2 = c.Get<uint16_t>() * scale, y2 = c.Get<uint16_t>() * scale;
                if (type != 1)
                    continue;
                // Border segments chain into polylines where one starts at the previous one's end.
                if (chain.empty() || chain.back() != std::make_pair(x1, y1)) {
                    // A segment that does not start at the last end finishes the chain. Segments
                    // (0,0)-(1,0), (1,0)-(1,1), (1,1)-(0,0) give four points, closed, and so a
                    // loop of three. On the first segment the chain is empty and AddIfClosed does
                    // nothing.
                    AddIfClosed(layers.back(), chain);
                    chain = {{x1, y1}};
                }
                chain.emplace_back(x2, y2);
            }
        }
        // No further segment comes to finish the layer's last chain, so it is handed over here;
        // without this each layer would lose its last polyline.
        AddIfClosed(layers.back(), chain);
    }
    return layers;
}

std::vector<FileLayer> ParseKbl(const std::string& bytes)
{
    std::vector<FileLayer> layers;
    const size_t end = bytes.find("</Header>\r\n");
    EXPECT_NE(end, std::string::npos);
    Cursor c(bytes, end + 11);
    while (!c.AtEnd()) {
        EXPECT_EQ(c.Get<uint16_t>(), 1);
        const size_t layerEnd = c.pos + 4 + c.Get<uint32_t>();
        layers.emplace_back();
        while (c.pos < layerEnd && !c.AtEnd()) {
            const uint16_t type = c.Get<uint16_t>();
            const uint32_t length = c.Get<uint32_t>();
            if (type == 12) {
                // Heights are stored as integers in internal units and need no scale, unlike the
                // float coordinates below, which are multiplied by 10000.
                layers.back().height = c.Get<int32_t>();
            } else if (type == 2 || type == 4) {
                // A group's length is that of the one record it holds, without that record's head.
                const uint16_t inner = c.Get<uint16_t>();
                const uint32_t n = c.Get<uint32_t>();
                std::vector<std::pair<double, double>> points;
                // The record length is in bytes, and a point is two floats, hence n / 8. For
                // another inner type the loop does not run, the bytes are skipped below, and the
                // empty list adds no loop.
                for (uint32_t k = 0; inner == 3 && k < n / 8 && !c.AtEnd(); ++k) {
                    const double x = c.Get<float>();
                    points.emplace_back(x * 10000, c.Get<float>() * 10000.0);
                }
                if (inner != 3)
                    c.pos += n;
                AddIfClosed(layers.back(), points);
            } else {
                c.pos += length;
            }
        }
    }
    return layers;
}

// Records, blocks and entries share one shape: a packed type, a packed length, then the content.
// Layers of type 10 hold the polylines, while their heights stand in a separate index of type 8
// that names a layer by the byte position of its record. The two are joined after the whole file
// is read, so their order in the file does not matter.
std::vector<FileLayer> ParseZuv(const std::string& bytes)
{
    std::vector<FileLayer> layers;
    std::map<uint64_t, size_t> layerAt; // record position -> layer
    std::map<uint64_t, uint64_t> heightAt;
    Cursor c(bytes);
    while (!c.AtEnd()) {
        // Taken before the type is read, since the index refers to the first byte of the record.
        const uint64_t at = c.pos;
        const uint64_t type = c.Packed(), length = c.Packed();
        const size_t end = c.pos + length;
        if (type == 10) {
            layerAt[at] = layers.size();
            layers.emplace_back();
            while (c.pos < end && !c.AtEnd()) {
                const uint64_t blockType = c.Packed(), blockLength = c.Packed();
                const size_t blockEnd = c.pos + blockLength;
                while (blockType == 11 && c.pos < blockEnd && !c.AtEnd()) {
                    const uint64_t t = c.Packed(), l = c.Packed();
                    std::vector<std::pair<double, double>> points;
                    for (uint64_t k = 0; t == 19 && k < l / 8; ++k) {
                        const double x = c.Get<float>();
                        points.emplace_back(x * 10000, c.Get<float>() * 10000.0);
                    }
                    if (t != 19)
                        c.pos += l;
                    AddIfClosed(layers.back(), points);
                }
                // Blocks other than type 11 skip the inner loop, and this jump carries the cursor
                // over them.
                c.pos = blockEnd;
            }
        } else if (type == 8) {
            while (c.pos < end && !c.AtEnd()) {
                EXPECT_EQ(c.Packed(), 9u);
                const size_t entryEnd = c.pos + c.Packed();
                uint64_t position = 0, height = 0;
                while (c.pos < entryEnd && !c.AtEnd()) {
                    const uint64_t t = c.Packed(), l = c.Packed();
                    const size_t valueEnd = c.pos + l;
                    (t == 23 ? position : height) = c.Packed();
                    // The value is itself a packed number; going to the stated end keeps the
                    // cursor right even if it took fewer bytes than the length says.
                    c.pos = valueEnd;
                }
                heightAt[position] = height;
            }
        }
        c.pos = end;
    }
    for (const auto& [position, index] : layerAt) {
        // Checked before the lookup below, which would insert a height of 0 for a layer that the
        // index does not name.
        EXPECT_EQ(heightAt.count(position), 1u);
        layers[index].height = double(heightAt[position]);
    }
    return layers;
}

// ---- the judgement ----

double SignedArea(const Loop& l)
{
    // The shoelace sum, positive for counter-clockwise. The corners (0,0), (4000,0), (4000,4000),
    // (0,4000) give 32000000 / 2 = 16000000, and the reverse order gives the same with a minus.
    // The modulo supplies the closing edge, as the repeated first point has been removed.
    double a = 0;
    for (size_t i = 0; i < l.points.size(); ++i) {
        const auto& p = l.points[i];
        const auto& q = l.points[(i + 1) % l.points.size()];
        a += p.first * q.second - q.first * p.second;
    }
    return a / 2;
}

bool Inside(const std::pair<double, double>& p, const Loop& l)
{
    // Counts the edges crossed by a ray from p towards greater x; an odd number means inside.
    // Comparing both ends with the same strict test counts a corner shared by two edges once when
    // the ray passes through it, and it leaves out horizontal edges, which would divide by zero.
    bool in = false;
    for (size_t i = 0, j = l.points.size() - 1; i < l.points.size(); j = i++) {
        const auto& a = l.points[i];
        const auto& b = l.points[j];
        if ((a.second > p.second) != (b.second > p.second) &&
            p.first < (b.first - a.first) * (p.second - a.second) / (b.second - a.second) + a.first)
            in = !in;
    }
    return in;
}

// Running totals over all layers of one mesh. Judge fills them through a reference because the
// ASSERT macros need a function that returns void.
struct Tally {
    size_t material = 0, holes = 0;
};

// Every closed polyline of the layer: at least three distinct points and an area; material
// (inside an even number of others) counter-clockwise, holes clockwise; CLI's direction
// 1 for counter-clockwise and 0 for clockwise.
void Judge(const FileLayer& layer, bool directions, Tally& tally)
{
    for (size_t i = 0; i < layer.loops.size(); ++i) {
        const Loop& l = layer.loops[i];
        std::vector<std::pair<double, double>> distinct(l.points);
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        ASSERT_GE(distinct.size(), 3u);
        const double area = SignedArea(l);
        ASSERT_NE(area, 0);
        // One point of the loop stands for all of it, which holds as long as the polylines of a
        // layer do not cross. In the hollow sphere at 20000 the outer loop has depth 0 and is
        // material; the inner has depth 1 and is a hole.
        int depth = 0;
        for (size_t j = 0; j < layer.loops.size(); ++j)
            if (j != i && Inside(l.points.front(), layer.loops[j]))
                ++depth;
        const bool material = depth % 2 == 0;
        EXPECT_EQ(area > 0, material) << "polyline " << i << " at depth " << depth;
        if (directions) {
            EXPECT_EQ(l.dir, area > 0 ? 1 : 0) << "polyline " << i;
        }
        ++(material ? tally.material : tally.holes);
    }
}

struct Written {
    int16_t code;
    int32_t divisor;
    const char* name;
};

class WrittenFiles : public ::testing::TestWithParam<Written> {};

TEST_P(WrittenFiles, MaterialCounterClockwiseHolesClockwiseAndEveryLayerKept)
{
    RegisterSliceFileFormats();
    const Written w = GetParam();
    for (auto build : {HollowSphere, Islands}) {
        MStlBase mesh;
        build(mesh);
        Stack stack;
        SliceInto(mesh, stack);
        const uint32_t n = stack.GetSliceCount();
        ASSERT_EQ(n, 45u);
        // The lowest level touches the sphere's poles only (the islands' tube stands on it);
        // the top ones lie above every part.
        if (build == HollowSphere) {
            EXPECT_EQ(stack.GetSlice(0)->GetContours().GetCount(), 0u);
        }
        EXPECT_EQ(stack.GetSlice(n - 1)->GetContours().GetCount(), 0u);

        testsupport::TempFolder folder{"written-"};
        auto writer = I2DSliceIO::Create(w.code);
        // The same divisor has to go into the parser's scale below: with 100, x = 50000 is stored
        // as 500 and comes back as 500 * 100.
        writer->header.divisor = w.divisor;
        writer->header.hatchSpacingX = writer->header.hatchSpacingY = 500;
        ASSERT_TRUE(writer->WriteSlices(stack, Name(folder, "f")));
        const std::string bytes = folder.Read("f");
        const double scale = 10000.0 / w.divisor;
        std::vector<FileLayer> layers;
        switch (w.code) {
        case 0:
        case 35: layers = ParseCli(bytes, scale); break;
        case 3: layers = ParseSli(bytes, scale); break;
        case 4: layers = ParseSlc(bytes); break;
        case 44: layers = ParseKbl(bytes); break;
        case 46: layers = ParseZuv(bytes); break;
        }
        // This has to stop the test before layers[i] is indexed. It also catches a format code
        // that has no case in the switch, as the list then stays empty.
        ASSERT_EQ(layers.size(), n);
        Tally tally;
        for (uint32_t i = 0; i < n; ++i) {
            SCOPED_TRACE("layer " + std::to_string(i));
            M2DSlice& s = *stack.GetSlice(i);
            // Heights kept as floats do not come back exactly: 4.4 as a float times 10000 is
            // slightly more than 44000. Half a unit still tells any two integer heights apart.
            EXPECT_NEAR(layers[i].height, s.GetHeight(), 0.5);
            // The file holds every closed contour of the slice, no more.
            EXPECT_EQ(layers[i].loops.size(), s.GetContours().GetCount());
            Judge(layers[i], w.code == 0 || w.code == 35, tally);
        }
        // Without these totals a file of empty layers could pass unjudged. The hollow sphere has
        // 39 levels strictly between its poles and 19 strictly inside the cavity, well above both
        // limits.
        EXPECT_GT(tally.material, 20u);
        EXPECT_GT(tally.holes, 10u);

        // The program's own reader gives back every layer at its height, the empty ones too,
        // and (where the format keeps contours) every contour.
        Stack back;
        ASSERT_TRUE(LoadSlicesFromFile(I2DSliceIO::Create(w.code).get(), back, Name(folder, "f")));
        ASSERT_EQ(back.GetSliceCount(), n);
        for (uint32_t i = 0; i < n; ++i) {
            // Here the heights must be equal, with no tolerance, unlike those from the parsers
            // above.
            EXPECT_EQ(back.GetSlice(i)->GetHeight(), stack.GetSlice(i)->GetHeight()) << i;
            if (w.code != 44 && w.code != 46) {
                EXPECT_EQ(back.GetSlice(i)->GetContours().GetCount(), stack.GetSlice(i)->GetContours().GetCount()) << i;
            }
        }
    }
}

// The third field becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores. Entries with 16-bit coordinates use divisor 100, which leaves them steps
// of 100 internal units.
INSTANTIATE_TEST_SUITE_P(Formats, WrittenFiles,
                         ::testing::Values(Written{0, 1, "cli_long"}, Written{35, 100, "cli_short"},
                                           Written{3, 100, "sli"}, Written{4, 1, "slc"}, Written{44, 1, "kbl"},
                                           Written{46, 1, "zuv"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever a slice holds, no writer puts out a closed contour without area: repeated
// points, a back-and-forth, a lone point.
TEST(WrittenFiles, DegenerateContoursAreLeftOut)
{
    RegisterSliceFileFormats();
    for (int16_t code : {0, 35, 3, 4, 44, 46}) {
        Stack stack;
        M2DSlice& s = *stack.GetOrCreateSlice(1000);
        AddContour(s, {{500, 500}, {500, 500}, {500, 500}}, true, true);
        // This one does not end where it starts, but it runs along a single line and so has no
        // area.
        AddContour(s, {{100, 100}, {900, 900}, {100, 100}, {900, 900}}, true, true);
        AddContour(s, {{700, 700}}, true, false);
        // Seven points for four corners: the start and (4000,4000) stand twice in a row, and the
        // last point closes the loop.
        AddContour(s, {{0, 0}, {0, 0}, {0, 4000}, {4000, 4000}, {4000, 4000}, {4000, 0}, {0, 0}}, true, true);
        testsupport::TempFolder folder{"degenerate-"};
        auto writer = I2DSliceIO::Create(code);
        writer->header.divisor = code == 35 || code == 3 ? 100 : 1;
        writer->header.hatchSpacingX = writer->header.hatchSpacingY = 500;
        ASSERT_TRUE(writer->WriteSlices(stack, Name(folder, "f"))) << code;
        const std::string bytes = folder.Read("f");
        // These are 10000 divided by the divisors set above and must change with them.
        const double scale = code == 35 || code == 3 ? 100 : 10000;
        std::vector<FileLayer> layers = code == 0 || code == 35 ? ParseCli(bytes, scale)
                                        : code == 3             ? ParseSli(bytes, scale)
                                        : code == 4             ? ParseSlc(bytes)
                                        : code == 44            ? ParseKbl(bytes)
                                                                : ParseZuv(bytes);
        ASSERT_EQ(layers.size(), 1u) << code;
        // The square alone may remain; any of the other three, written as a closed polyline, would
        // raise this count.
        ASSERT_EQ(layers[0].loops.size(), 1u) << code;
        EXPECT_EQ(layers[0].loops[0].points.size(), 4u) << code << ": the repeated corners go";
        // The corners were listed clockwise, with an area of -16000000, so a positive area shows
        // that the loop was turned on its way into the file.
        EXPECT_GT(SignedArea(layers[0].loops[0]), 0) << code;
    }
}

} // namespace
