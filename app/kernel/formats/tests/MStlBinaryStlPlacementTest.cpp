/*
 * Checks the reading of 50-byte triangle records from binary STL files, and the scan that turns
 * them into an extent, an offset and an out-of-range flag. The tests build their bytes, mostly
 * with Record and Stl, put them on disk through TempStl and pass the open MFile to the function
 * under test. Data is composed little-endian; the two byte order tests reverse each field and call
 * SET_FILESWAP(0) before reading. Several tests preset the extent, which shows what a plan
 * overwrites and what it leaves as it was.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include "platform/tests/TempFolder.h"
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/formats/MStlBinaryStlPlacement.h"

namespace {

// Keeps a real file open for one test. The destructor closes it in its body, before the members
// are destroyed, so the handle is released while folder still exists.
class TempStl {
public:
    explicit TempStl(const std::string& bytes)
    {
        path = folder.File("prescan.stl");
        folder.Write("prescan.stl", bytes);
        // The path is widened char by char, which holds only for ASCII paths. A failed open is
        // recorded without stopping, since gtest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(file.OPEN_READ(MFileName(std::wstring(path.begin(), path.end()).c_str())));
    }
    ~TempStl() { file.CLOSE(); }
    testsupport::TempFolder folder{"prescan-"};
    std::string path;
    MFile file;
};

// Shifting the copied bits gives little-endian output on any host and keeps NaN and infinity
// intact: 1.0f is 0x3F800000 and becomes 00 00 80 3F.
void PutF32(std::string& s, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    for (int i = 0; i < 4; ++i)
        s.push_back(char(uint8_t(v >> (8 * i))));
}

// normal, three vertices, attribute.
std::string Record(const float n[3], const float v[9], uint16_t attribute = 0)
{
    // Twelve floats and the attribute make 12 * 4 + 2 = 50 bytes.
    std::string s;
    for (int i = 0; i < 3; ++i)
        PutF32(s, n[i]);
    for (int i = 0; i < 9; ++i)
        PutF32(s, v[i]);
    s.push_back(char(attribute & 0xFF));
    s.push_back(char(attribute >> 8));
    return s;
}

// Header claiming `count` (not trusted), then the records.
std::string Stl(const std::vector<std::string>& records, uint32_t count = 0)
{
    // 80 header bytes and 4 count bytes put record i at 84 + 50 * i.
    std::string s(80, ' ');
    for (int i = 0; i < 4; ++i)
        s.push_back(char(uint8_t(count >> (8 * i))));
    for (const std::string& r : records)
        s += r;
    return s;
}

const float UP[3] = {0, 0, 1};
const float NaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST(BinaryStlRecord, ReadsFieldsInOrderAndJudgesOnlyVertices)
{
    struct Case {
        const char* name;
        float normal[3];
        float vertices[9];
        bool valid;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"plain", {0, 0, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
        {"NaN normal", {NaN, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
        {"NaN vertex", {0, 0, 1}, {1, 2, 3, 4, 5, 6, 7, 8, NaN}, false},
        {"infinite vertex", {0, 0, 1}, {1, -inf, 3, 4, 5, 6, 7, 8, 9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStl stl(Stl({Record(c.normal, c.vertices, 0xBEEF)}, 1));
        ASSERT_TRUE(stl.file.SEEK(84, 0));
        MStlBinaryStlRecord r;
        EXPECT_EQ(ReadBinaryStlRecord(r, stl.file), c.valid);
        // A rejected record is still read whole: its attribute arrives and the position moves from
        // 84 to 134, so a caller can go on to the next record.
        EXPECT_EQ(r.attribute, 0xBEEF);
        // NaN equals nothing, itself included, so the cases keep it in normal[0] and vertices[8],
        // which are not compared. The -inf in vertices[1] does compare equal.
        EXPECT_EQ(r.vertices[0], c.vertices[0]);
        EXPECT_EQ(r.vertices[1], c.vertices[1]);
        EXPECT_EQ(r.normal[2], c.normal[2]);
        EXPECT_EQ(stl.file.TELL(), 134);
    }
}

TEST(BinaryStlRecord, FollowsTheFileByteOrderAndFailsOnShortData)
{
    // The same record stored big-endian.
    const float v[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::string little = Record(UP, v, 0x1234), big;
    // rbegin() + k is little[49 - k], so for i = 0 the range runs from little[3] down to
    // little[0]. The 16-bit attribute lies outside the loop and is swapped by hand.
    for (size_t i = 0; i + 4 <= 48; i += 4)
        big.append(little.rbegin() + std::ptrdiff_t(little.size() - i - 4), little.rbegin() + std::ptrdiff_t(little.size() - i));
    big.push_back(little[49]);
    big.push_back(little[48]);
    // There is no 84-byte header here, so the first read starts at position 0 and the second finds
    // the end of the file.
    TempStl stl(big);
    stl.file.SET_FILESWAP(0);
    MStlBinaryStlRecord r;
    EXPECT_TRUE(ReadBinaryStlRecord(r, stl.file));
    EXPECT_EQ(r.vertices[8], 9.0f);
    EXPECT_EQ(r.normal[2], 1.0f);
    EXPECT_EQ(r.attribute, 0x1234);
    EXPECT_FALSE(ReadBinaryStlRecord(r, stl.file)); // nothing left
}

TEST(BinaryStlScan, EmptyFilesKeepTheStartValuesAndAreInRange)
{
    // None of these lengths holds a record, and 50 is even shorter than the header, where length -
    // 84 would be negative.
    for (size_t length : {size_t(0), size_t(50), size_t(84)}) {
        SCOPED_TRACE(length);
        TempStl stl(std::string(length, '\0'));
        MStlBinaryStlPlacementOptions o;
        o.centreMode = 1;
        o.targetX = 5;
        o.targetY = -6;
        o.targetZ = 7;
        MStlBinaryStlExtent e;
        PlanBinaryStlPlacement(o, e, stl.file);
        EXPECT_EQ(e.minX, 3.4028235e38f);
        EXPECT_EQ(e.minZ, 3.4028235e38f);
        EXPECT_EQ(e.maxY, -3.4028235e38f);
        EXPECT_FALSE(o.outOfRange);
        // An offset is the target minus the midpoint. The start values cancel to a midpoint of 0,
        // which leaves the target itself.
        EXPECT_EQ(e.offsetX, 5.0f);
        EXPECT_EQ(e.offsetY, -6.0f);
        EXPECT_EQ(e.offsetZ, 7.0f);
    }
}

TEST(BinaryStlScan, TakesEveryRecordTheLengthAllowsAndRestoresThePosition)
{
    const float a[9] = {1, -2, 3, 4, 5, 6, 7, 8, -9};
    // Only the NaN itself is passed over: the same record still supplies minX -10, maxY 20 and
    // maxZ 30.
    const float b[9] = {-10, 20, 0, NaN, 1, 1, 1, 1, 30};
    // The count says 1 and a partial record trails: (length - 84) / 50 = 2 decides.
    TempStl stl(Stl({Record(UP, a), Record(UP, b)}, 1) + std::string(49, '\x7f'));
    ASSERT_TRUE(stl.file.SEEK(17, 0));
    MStlBinaryStlExtent e;
    ScanBinaryStlExtent(e, stl.file);
    EXPECT_EQ(stl.file.TELL(), 17);
    EXPECT_EQ(e.minX, -10.0f);
    // Had the trailing 0x7f bytes been taken as coordinates, the maxima would be near 3.4e38.
    EXPECT_EQ(e.maxX, 7.0f);
    EXPECT_EQ(e.minY, -2.0f);
    EXPECT_EQ(e.maxY, 20.0f);
    EXPECT_EQ(e.minZ, -9.0f);
    EXPECT_EQ(e.maxZ, 30.0f);
}

TEST(BinaryStlScan, PlansByModeAndRange)
{
    // far spans x from 0 to 300000 with midpoint 150000, near from 0 to 10 with midpoint 5. With
    // targetX 100 the centred offsets are -149900 and 95.
    const float far[9] = {0, 0, 0, 300000, 10, 10, 100000, 20, 20};
    const float near[9] = {0, 0, 0, 10, 0, 0, 0, 10, 4};
    const float inf = std::numeric_limits<float>::infinity();
    const float infinite[9] = {0, 0, 0, inf, 0, 0, 0, 10, 4};
    struct Case {
        const char* name;
        const float* vertices;
        bool check;
        int32_t mode;
        float scale;
        bool out;
        float offsetX;
    };
    const Case cases[] = {
        {"x = 300000 at scale 1 is out", far, true, 0, 1.0f, false, 0}, // mode 0 scans nothing
        {"range check only", far, true, 3, 1.0f, true, 0},
        {"centre when out", far, false, 2, 1.0f, true, 100 - 150000.0f},
        {"always centre", near, false, 1, 1.0f, false, 100 - 5.0f},
        {"centre when out, in range", near, false, 2, 1.0f, false, 0},
        {"scale shrinks the part into range", far, true, 3, 0.5f, false, 0},
        {"an infinite coordinate is out but moves nothing", infinite, false, 1, 1.0f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStl stl(Stl({Record(UP, c.vertices)}));
        MStlBinaryStlPlacementOptions o;
        o.checkRange = c.check;
        o.centreMode = c.mode;
        o.scale = c.scale;
        o.targetX = 100;
        MStlBinaryStlExtent e;
        e.offsetX = 42; // mode 0 clears, modes without a scan keep
        PlanBinaryStlPlacement(o, e, stl.file);
        // Scale 0.5 turns 300000 into 150000 and leaves the flag unset, so the range applies to
        // scaled values.
        EXPECT_EQ(o.outOfRange, c.out);
        EXPECT_EQ(e.offsetX, c.mode == 0 ? 0.0f : c.offsetX);
        EXPECT_EQ(e.scale, c.scale);
    }
}

TEST(BinaryStlScan, NoScanWithoutCheckOrCentring)
{
    const float far[9] = {0, 0, 0, 300000, 10, 10, 100000, 20, 20};
    TempStl stl(Stl({Record(UP, far)}));
    MStlBinaryStlPlacementOptions o;
    o.centreMode = 3;
    MStlBinaryStlExtent e;
    e.offsetX = 42;
    e.minX = 7;
    PlanBinaryStlPlacement(o, e, stl.file);
    EXPECT_FALSE(o.outOfRange);
    EXPECT_EQ(e.offsetX, 42.0f);
    // A scan would have lowered minX to the 0 found in far, so the kept 7 shows that none took
    // place.
    EXPECT_EQ(e.minX, 7.0f);
}

TEST(BinaryStlScan, OutOfRangeStaysSetWhenALaterFileFits)
{
    const float far[9] = {0, 0, 0, 300000, 10, 10, 100000, 20, 20};
    const float near[9] = {0, 0, 0, 10, 0, 0, 0, 10, 4};
    MStlBinaryStlPlacementOptions o;
    o.checkRange = true;
    o.centreMode = 3;
    MStlBinaryStlExtent e;
    {
        TempStl stl(Stl({Record(UP, far)}));
        PlanBinaryStlPlacement(o, e, stl.file);
    }
    EXPECT_TRUE(o.outOfRange);
    TempStl stl(Stl({Record(UP, near)}));
    PlanBinaryStlPlacement(o, e, stl.file);
    // The extent starts afresh with each scan, or 300000 would remain here. The flag does not, so
    // a caller who wants an answer per file has to clear it first.
    EXPECT_EQ(e.maxX, 10.0f);
    EXPECT_TRUE(o.outOfRange);
}

TEST(BinaryStlScan, ReadsInTheFileByteOrder)
{
    const float v[9] = {1, -2, 3, 4, 5, -6, -7, 8, 9};
    std::string little = Record(UP, v), big;
    // b-- > 0 tests before it decrements, so the inner body sees 3, 2, 1, 0. The two attribute
    // bytes are both zero and need no swap.
    for (size_t i = 0; i < 48; i += 4)
        for (size_t b = 4; b-- > 0;)
            big.push_back(little[i + b]);
    big += little.substr(48);
    TempStl stl(Stl({big, big}));
    stl.file.SET_FILESWAP(0);
    MStlBinaryStlExtent e;
    ScanBinaryStlExtent(e, stl.file);
    EXPECT_EQ(e.minX, -7.0f);
    EXPECT_EQ(e.maxX, 4.0f);
    EXPECT_EQ(e.minY, -2.0f);
    EXPECT_EQ(e.maxY, 8.0f);
    EXPECT_EQ(e.minZ, -6.0f);
    EXPECT_EQ(e.maxZ, 9.0f);
}
