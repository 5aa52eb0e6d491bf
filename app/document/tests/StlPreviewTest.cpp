/*
 * Renders previews of small STL files and checks what reaches the renderer and the cache.
 * RenderStlPreview gets its renderer from a factory; the fixture supplies one that copies what it
 * is told into the recorded member, so tests can inspect camera, colours and facets without
 * judging a picture. Facets pile up there, so a test that renders several files resets the record
 * before each. RenderStlPreviewCached adds the .mmp picture file and its time rule, and the last
 * tests cover the software renderer and the bitmap file format.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "document/dialogs/StlPreview.h"
#include "model/scene/database/ViewPoint.h"
#include "platform/tests/TempFolder.h"

namespace {

using doctest_support::BinaryStl;
using doctest_support::Cube;
using doctest_support::Triangle;
using doctest_support::WriteFile;

// Kept apart from the renderer, which the factory hands over as a unique_ptr, so the results can
// be read whatever becomes of it.
struct Recorded {
    int begun = 0;
    int32_t width = 0, height = 0;
    uint32_t background = 0;
    float material[3] = {0, 0, 0};
    double angles[3] = {0, 0, 0};
    double window[6] = {0, 0, 0, 0, 0, 0};
    MMPoint3d<double> centre{0, 0, 0};
    std::vector<PreviewFacet> facets;
};

// Keeps what the preview asks of its renderer; its picture is a plain 2 x 2 bitmap.
class RecordingRenderer : public IPreviewRenderer {
public:
    explicit RecordingRenderer(Recorded& r) : m_r(r) {}
    bool Begin(int32_t width, int32_t height) override
    {
        ++m_r.begun;
        m_r.width = width;
        m_r.height = height;
        // True lets the preview go on to draw. begun counts the renderings started, and stays 0
        // when a file is refused or the cache is used.
        return true;
    }
    void SetBackground(uint32_t colour) override { m_r.background = colour; }
    void SetMaterial(float red, float green, float blue) override
    {
        m_r.material[0] = red;
        m_r.material[1] = green;
        m_r.material[2] = blue;
    }
    void SetViewPoint(const CorvanCore::ViewPoint& vp) override
    {
        vp.GetAngles(m_r.angles[0], m_r.angles[1], m_r.angles[2]);
        vp.GetViewWindow(m_r.window);
        m_r.centre = vp.GetCenter();
    }
    void DrawFacets(const PreviewFacet* facets, size_t count) override
    {
        // Appended, since the facets may come in more than one call; their order is kept and the
        // tests rely on it.
        m_r.facets.insert(m_r.facets.end(), facets, facets + count);
    }
    bool End(PreviewDib& out) override
    {
        // The size is not the one asked for: 2 x 2 in colour 0x123456 tells this picture from a
        // cached one.
        if (!out.Create(2, 2))
            return false;
        out.Fill(0x123456);
        return true;
    }

private:
    Recorded& m_r;
};

class StlPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures the fixture, so it must not stay installed after the test. TearDown
        // replaces it with null, which brings back the software renderer.
        SetPreviewRendererFactory([this] { return std::make_unique<RecordingRenderer>(recorded); });
    }
    void TearDown() override { SetPreviewRendererFactory(nullptr); }

    std::wstring File(const std::string& name, const std::string& bytes)
    {
        WriteFile(folder.File(name), bytes);
        return W(folder.File(name));
    }
    // Widens byte by byte, which holds for ASCII paths; SetTime narrows them again in the same
    // way.
    static std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }
    // Sets the file's modification time to `seconds` after the epoch plus `nanos`.
    static void SetTime(const std::wstring& path, int64_t seconds, long nanos = 0)
    {
        const std::string p(path.begin(), path.end());
        // utimensat takes the access time first and the modification time second; both get the
        // same value.
        const timespec times[2] = {{time_t(seconds), nanos}, {time_t(seconds), nanos}};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, p.c_str(), times, 0));
    }

    Recorded recorded;
    testsupport::TempFolder folder;
    PreviewDib bitmap;
};

// Carriage returns and an upper-case second facet show that line ends and letter case do not
// matter to the reader.
const char* const ASCII_TWO_FACETS =
    "solid part\r\n"
    " facet normal 0 0 1\r\n  outer loop\r\n   vertex 0 0 0\r\n   vertex 4 0 0\r\n   vertex 0 2 0\r\n"
    "  endloop\r\n endfacet\r\n"
    " FACET NORMAL 0 0 -1\r\n  OUTER LOOP\r\n   VERTEX 0 0 -1\r\n   VERTEX 0 2 -1\r\n   VERTEX 4 0 -1\r\n"
    "  ENDLOOP\r\n ENDFACET\r\n"
    "endsolid part\r\n";

TEST_F(StlPreviewTest, FileKindDecidesWhetherAPictureIsDrawn)
{
    const std::string oneTriangle = BinaryStl({{0, 0, 0, 1, 0, 0, 0, 1, 0}});
    ASSERT_EQ(134u, oneTriangle.size());
    // 134 bytes are 84 + 50 for one record. 135 is no whole number of records, and 83 is one byte
    // short of a header with its count, so neither is drawn.
    const struct {
        const char* name;
        std::string bytes;
        bool drawn;
        size_t facets;
    } cases[] = {
        {"one.stl", oneTriangle, true, 1},
        {"odd.stl", oneTriangle + "x", false, 0},
        {"short.stl", std::string(83, '\0'), false, 0},
        {"crlf.stl", ASCII_TWO_FACETS, true, 2},
        {"empty.stl", std::string(), false, 0},
    };
    for (const auto& c : cases) {
        recorded = Recorded();
        EXPECT_EQ(c.drawn, RenderStlPreview(40, 30, bitmap, File(c.name, c.bytes), PreviewBackground())) << c.name;
        EXPECT_EQ(c.facets, recorded.facets.size()) << c.name;
        // A refused file is turned down before the renderer is started.
        EXPECT_EQ(c.drawn ? 1 : 0, recorded.begun) << c.name;
    }
    EXPECT_FALSE(RenderStlPreview(40, 30, bitmap, W(folder.File("missing.stl")), PreviewBackground()));
}

TEST_F(StlPreviewTest, AsciiNumbersReadAsTheFullParserReadsThem)
{
    const char* const numbers[] = {"1e2",   "-0.5",         "+3",         "1.25E-1",     "0.1",
                                   "-7.3e+5", "123456789012345678901234", "3.4028236e38", "1e-50",
                                   "0.000000000000000000000012345", "12345678.901234567", "5."};
    for (const char* n : numbers) {
        recorded = Recorded();
        const std::string text = std::string("solid s\nfacet normal 0 0 1\nouter loop\nvertex ") + n +
                                 " 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid s\n";
        ASSERT_TRUE(RenderStlPreview(8, 8, bitmap, File("n.stl", text), PreviewBackground())) << n;
        // The float nearest to the text; beyond the float range infinite (the facet is
        // left out), below it zero.
        const char* b = n[0] == '+' ? n + 1 : n;
        // from_chars takes no leading plus, hence the step past it for +3.
        float expected = 0;
        // When the value is out of range from_chars stores nothing, so the text is read as a
        // double and narrowed: 3.4028236e38 gives infinity and 1e-50 gives 0.
        if (std::from_chars(b, n + std::strlen(n), expected).ec != std::errc()) {
            double wide = 0;
            std::from_chars(b, n + std::strlen(n), wide);
            expected = float(wide);
        }
        if (!std::isfinite(expected)) {
            // The facet is dropped, but the file still counts as drawn with nothing in it.
            EXPECT_TRUE(recorded.facets.empty()) << n;
            continue;
        }
        ASSERT_EQ(1u, recorded.facets.size()) << n;
        EXPECT_EQ(expected, recorded.facets[0].corners[0]) << n;
    }
}

// The box the camera frames is the box of exactly the facets that are drawn, whatever form
// their numbers take: short decimals, exponents, long digits, unreadable words, and facets
// that are left out (a number beyond the float range, a fourth corner).
TEST_F(StlPreviewTest, AsciiBoxIsTheBoxOfTheDrawnFacets)
{
    // Each inner string is one facet, written as corner triples. In the fourth file the -500
    // belongs to a facet with four corners, so the box in x is 0..1 with centre 0.5, where
    // counting that facet would give -249.5.
    const std::vector<std::vector<std::string>> files = {
        {"0 0 0  14.9999 0 0  0 1 0", "1.5e1 0 0  0 -2.5 0  0 0 3"},
        {"0 0 0  15 0 0  0 1 0", "15.000000001 0 0  0 -2.5E0 0  0 0 0.125"},
        {"0 0 0  1 0 0  0 1 0", "-500 0 0  0 0 0  0 0 1e39"},
        {"0 0 0  1 0 0  0 1 0", "-500 0 0  0 0 0  0 0 1  9 9 9"},
        {"-0.1234567 0 0  1 0 0  0 1 0", "-0.12345671 0 0  0 0 0  0 0 1"},
        {"abc -7.25 0  1 0 0  0 1 0", "0 0 0  2 0 0  0 0 -0.000"},
        {"-33.3 -44.4 -55.5  -11 -12 -13  -0.5 -0.25 -0.125"},
    };
    for (size_t i = 0; i < files.size(); ++i) {
        std::string text = "solid s\n";
        for (const std::string& facet : files[i]) {
            text += "facet normal 0 0 1\nouter loop\n";
            std::istringstream numbers(facet);
            std::string a, b, c;
            while (numbers >> a >> b >> c)
                text += "vertex " + a + " " + b + " " + c + "\n";
            text += "endloop\nendfacet\n";
        }
        text += "endsolid s\n";
        recorded = Recorded();
        ASSERT_TRUE(RenderStlPreview(8, 8, bitmap, File("box.stl", text), PreviewBackground())) << i;
        ASSERT_FALSE(recorded.facets.empty()) << i;
        // Inverted infinities let the first corner set both ends. Index k runs x, y, z over three
        // corners, so k % 3 is the axis: 7 is the y of the third corner.
        float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (const PreviewFacet& f : recorded.facets)
            for (int k = 0; k < 9; ++k) {
                low[k % 3] = std::min(low[k % 3], f.corners[k]);
                high[k % 3] = std::max(high[k % 3], f.corners[k]);
            }
        // The box is checked through its centre. In the first file x runs 0..15, since 1.5e1 beats
        // 14.9999, and the centre must be 7.5.
        EXPECT_DOUBLE_EQ((double(low[0]) + double(high[0])) / 2, recorded.centre.x) << i;
        EXPECT_DOUBLE_EQ((double(low[1]) + double(high[1])) / 2, recorded.centre.y) << i;
        EXPECT_DOUBLE_EQ((double(low[2]) + double(high[2])) / 2, recorded.centre.z) << i;
    }
}

// A text of many buffers' length, with white-space runs of every kind, words longer than
// a token and numbers of every length, gives every facet in order with the numbers the
// library reads, and the box of them all.
TEST_F(StlPreviewTest, LongAsciiFileGivesEveryFacetAcrossBuffers)
{
    const char* const spaces[] = {" ", "\t", "  \r\n", "\n\n   ", "\v\f "};
    // A fixed seed makes the test repeatable. The unsigned product wraps, and the shift drops the
    // low bits, which repeat soonest in such a generator; the 24 bits left are enough for the
    // largest range asked for, 2000001.
    uint32_t seed = 12345;
    auto random = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    std::string text = "solid long\n";
    std::vector<float> expected;
    auto number = [&](std::string& out) {
        char digits[64];
        const double v = (double(random(2000001)) - 1000000.0) / double(1 + random(1000));
        const int n = random(7) == 0 ? std::snprintf(digits, sizeof digits, "%.6e", v)
                                     : std::snprintf(digits, sizeof digits, "%.*f", int(random(9)), v);
        // The expected value is read back from the digits, not taken from v, because printing has
        // rounded it: 0.126 with two decimals is 0.13.
        float f = 0;
        std::from_chars(digits, digits + n, f);
        expected.push_back(f);
        out.append(digits, size_t(n));
        out += spaces[random(5)];
    };
    const int facets = 4000;
    for (int i = 0; i < facets; ++i) {
        // Facets 50, 147, 244 and so on are preceded by a word of 300 to 599 letters that is no
        // keyword and must be skipped.
        if (i % 97 == 50)
            text += std::string(300 + random(300), 'q') + spaces[random(5)];
        // Keyword forms change with i % 2 here and with i % 3 at the corners, so six facets in a
        // row meet all combinations.
        text += i % 2 ? "FACET  NORMAL\t" : "facet normal ";
        for (int k = 0; k < 3; ++k)
            number(text);
        text += "outer loop\n";
        for (int corner = 0; corner < 3; ++corner) {
            text += i % 3 ? "vertex " : "Vertex\r\n";
            for (int k = 0; k < 3; ++k)
                number(text);
        }
        text += "endloop";
        text += spaces[random(5)];
        text += "endfacet";
        text += spaces[random(5)];
    }
    // No line end follows, so the last word is closed by the end of the file.
    text += "endsolid long";
    // Guards the premise of the test: a text of 524288 bytes or less might not cross enough
    // buffers.
    ASSERT_GT(text.size(), size_t(8) << 16);
    ASSERT_TRUE(RenderStlPreview(8, 8, bitmap, File("long.stl", text), PreviewBackground()));
    ASSERT_EQ(size_t(facets), recorded.facets.size());
    float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < facets; ++i) {
        // Twelve floats per facet, three of the normal and nine of the corners, so facet 2 starts
        // at 24.
        const float* e = &expected[size_t(12 * i)];
        const PreviewFacet& f = recorded.facets[size_t(i)];
        // Compares bits, so the sign of a zero counts: -0.001 printed with two decimals reads back
        // as negative zero.
        ASSERT_EQ(0, std::memcmp(e, f.normal, sizeof f.normal)) << i;
        ASSERT_EQ(0, std::memcmp(e + 3, f.corners, sizeof f.corners)) << i;
        for (int k = 0; k < 9; ++k) {
            low[k % 3] = std::min(low[k % 3], e[3 + k]);
            high[k % 3] = std::max(high[k % 3], e[3 + k]);
        }
    }
    EXPECT_DOUBLE_EQ((double(low[0]) + double(high[0])) / 2, recorded.centre.x);
    EXPECT_DOUBLE_EQ((double(low[1]) + double(high[1])) / 2, recorded.centre.y);
    EXPECT_DOUBLE_EQ((double(low[2]) + double(high[2])) / 2, recorded.centre.z);
}

TEST_F(StlPreviewTest, CameraLooksAtTheBoxFromFixedAnglesWithRoomForAnyTurn)
{
    // Box 0..10 x 0..4 x 0..2 over two triangles.
    const std::wstring path = File("box.stl", BinaryStl({{0, 0, 0, 10, 0, 0, 0, 4, 0}, {0, 0, 2, 10, 4, 2, 0, 4, 2}}));
    const PreviewBackground background{1.0f, 0.5f, 0.0f, 1.0f};
    ASSERT_TRUE(RenderStlPreview(64, 48, bitmap, path, background));
    EXPECT_EQ(64, recorded.width);
    EXPECT_EQ(48, recorded.height);
    // Red sits in the lowest byte: 1.0 gives FF, green 0.5 gives 80 and blue 0.0 gives 00.
    EXPECT_EQ(0x0080FFu, recorded.background);
    EXPECT_FLOAT_EQ(0.75f, recorded.material[0]);
    EXPECT_FLOAT_EQ(0.75f, recorded.material[1]);
    EXPECT_FLOAT_EQ(0.75f, recorded.material[2]);
    // -70 degrees is kept as 290.
    EXPECT_DOUBLE_EQ(290, recorded.angles[0]);
    EXPECT_DOUBLE_EQ(0, recorded.angles[1]);
    EXPECT_DOUBLE_EQ(30, recorded.angles[2]);
    EXPECT_DOUBLE_EQ(5, recorded.centre.x);
    EXPECT_DOUBLE_EQ(2, recorded.centre.y);
    EXPECT_DOUBLE_EQ(1, recorded.centre.z);
    // Half the space diagonal of a cube on the longest side, 10: about 8.66, so x runs from -3.66
    // to 13.66. No corner of the box is further from its centre, so the box stays in the window at
    // any turn.
    const double half = 10 * std::sqrt(3.0) / 2;
    EXPECT_NEAR(5 - half, recorded.window[0], 1e-9);
    EXPECT_NEAR(5 + half, recorded.window[1], 1e-9);
    EXPECT_NEAR(2 - half, recorded.window[2], 1e-9);
    EXPECT_NEAR(2 + half, recorded.window[3], 1e-9);
    ASSERT_EQ(2u, recorded.facets.size());
    EXPECT_FLOAT_EQ(10, recorded.facets[0].corners[3]);
    EXPECT_FLOAT_EQ(2, recorded.facets[1].corners[8]);
}

TEST_F(StlPreviewTest, BinaryBoxComesFromTheSizeAndDrawingFromTheBoundedHeaderCount)
{
    const std::vector<Triangle> two = {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 0, 8, 0, 0, 0, 8, 0}};
    // The file holds two records. The header count is used for drawing but capped at what the size
    // allows: 1 draws one, 0 draws none and still succeeds, and 1000000000 draws two.
    const struct {
        int64_t countField;
        size_t drawn;
    } cases[] = {{1, 1}, {0, 0}, {2, 2}, {1000000000, 2}, {0xFFFFFFFF, 2}};
    for (const auto& c : cases) {
        recorded = Recorded();
        ASSERT_TRUE(RenderStlPreview(16, 16, bitmap, File("count.stl", BinaryStl(two, c.countField)), PreviewBackground()));
        EXPECT_EQ(c.drawn, recorded.facets.size()) << c.countField;
        // The second triangle's corner at 8 sets the box whatever the header says.
        EXPECT_DOUBLE_EQ(4, recorded.centre.x) << c.countField;
    }
}

TEST_F(StlPreviewTest, CacheIsUsedOnlyWhenStrictlyNewerThanTheFile)
{
    const std::wstring stl = File("part.stl", BinaryStl(Cube(0, 0, 0, 5)));
    const std::wstring cache = StlPreviewCachePath(stl);
    EXPECT_EQ(W(folder.File("part.mmp")), cache);
    PreviewDib cached;
    // 3 x 5 differs from the 2 x 2 of the recording renderer and the 64 x 64 asked for, so the
    // width shows where a picture came from.
    ASSERT_TRUE(cached.Create(3, 5));
    cached.Fill(0x00FF00);
    // One nanosecond newer is enough for the cache to be used; equal times mean a new drawing.
    const struct {
        int64_t stlSeconds;
        long stlNanos;
        int64_t cacheSeconds;
        long cacheNanos;
        bool fromCache;
    } cases[] = {
        {1000, 0, 2000, 0, true},
        {1000, 0, 1000, 1, true},
        {1000, 0, 1000, 0, false},
        {3000, 0, 2000, 0, false},
    };
    for (const auto& c : cases) {
        recorded = Recorded();
        // Saved anew for each case, because a redraw replaces it, and before SetTime, because
        // writing the file changes its time.
        ASSERT_TRUE(cached.Save(cache));
        SetTime(stl, c.stlSeconds, c.stlNanos);
        SetTime(cache, c.cacheSeconds, c.cacheNanos);
        // The requested size differs from the cached picture's: a cache hit keeps its own.
        ASSERT_TRUE(RenderStlPreviewCached(stl, bitmap, cache, 64, 64, PreviewBackground()));
        EXPECT_EQ(c.fromCache ? 0 : 1, recorded.begun);
        EXPECT_EQ(c.fromCache ? 3 : 2, bitmap.GetWidth());
        if (!c.fromCache) {
            // The fresh picture went into the cache.
            PreviewDib stored;
            ASSERT_TRUE(stored.Load(cache));
            EXPECT_EQ(0x123456u, stored.GetPixel(1, 1));
        }
    }
}

TEST_F(StlPreviewTest, DrawnButUnstorablePictureAnswersFalseAndKeepsThePicture)
{
    const std::wstring stl = File("part.stl", BinaryStl(Cube(0, 0, 0, 5)));
    // The folder does not exist, so storing fails after the drawing is done. A false answer
    // therefore does not mean that the bitmap is empty.
    EXPECT_FALSE(RenderStlPreviewCached(stl, bitmap, W(folder.File("no-such-folder/part.mmp")), 8, 8,
                                        PreviewBackground()));
    EXPECT_EQ(0x123456u, bitmap.GetPixel(0, 0));
    // Nothing drawn, nothing stored.
    bitmap.Clear();
    EXPECT_FALSE(RenderStlPreviewCached(File("bad.stl", "not an stl file"), bitmap, W(folder.File("bad.mmp")), 8, 8,
                                        PreviewBackground()));
    EXPECT_TRUE(bitmap.IsEmpty());
    // No cache file may appear for a source that could not be drawn.
    std::ifstream cache(folder.File("bad.mmp"));
    EXPECT_FALSE(cache.good());
}

TEST_F(StlPreviewTest, SoftwareRendererShadesThePartOverTheBackground)
{
    SetPreviewRendererFactory(nullptr);
    const std::wstring stl = File("cube.stl", BinaryStl(Cube(-5, -5, -5, 10)));
    ASSERT_TRUE(RenderStlPreview(32, 32, bitmap, stl, PreviewBackground{0, 0, 1, 1}));
    ASSERT_EQ(32, bitmap.GetWidth());
    EXPECT_EQ(0xFF0000u, bitmap.GetPixel(0, 0)) << "corner shows the blue background";
    const uint32_t centre = bitmap.GetPixel(16, 16);
    const uint32_t red = centre & 0xFF, green = (centre >> 8) & 0xFF, blue = centre >> 16;
    EXPECT_EQ(red, green);
    EXPECT_EQ(red, blue);
    // Grey 0.75 at most, lit by the facet normal: darker than full grey, brighter than black.
    EXPECT_GT(red, 40u);
    // 0.75 * 255 is 191.25, so 192 leaves room for rounding up.
    EXPECT_LE(red, 192u);
    // Drawn once more, the same picture: nothing depends on memory left over.
    PreviewDib again;
    ASSERT_TRUE(RenderStlPreview(32, 32, again, stl, PreviewBackground{0, 0, 1, 1}));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(bitmap.GetPixel(x, y), again.GetPixel(x, y));
}

TEST_F(StlPreviewTest, BitmapFileIsAPlain24BitBmpAndDamagedOnesAreRefused)
{
    PreviewDib picture;
    ASSERT_TRUE(picture.Create(3, 2));
    // Different colours in opposite corners make swapped rows, columns or channels visible.
    picture.SetPixel(0, 0, 0x0000FF);
    picture.SetPixel(2, 1, 0xFF8000);
    const std::wstring path = W(folder.File("p.mmp"));
    ASSERT_TRUE(picture.Save(path));
    std::ifstream in(folder.File("p.mmp"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 header bytes, two rows of 9 bytes padded to 12, bottom row first.
    ASSERT_EQ(54u + 24u, bytes.size());
    EXPECT_EQ("BM", bytes.substr(0, 2));
    EXPECT_EQ(24, bytes[28]);
    // Bottom row, x = 2: 0xFF8000 as blue, green, red bytes.
    EXPECT_EQ(std::string("\xFF\x80\x00", 3), bytes.substr(54 + 6, 3));
    EXPECT_EQ(char(0xFF), bytes[54 + 12 + 2]); // top row, x = 0: red byte of 0x0000FF

    PreviewDib loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(0x0000FFu, loaded.GetPixel(0, 0));
    EXPECT_EQ(0xFF8000u, loaded.GetPixel(2, 1));

    // Overwrites bytes in place, so the file keeps its length and just the one field is wrong.
    auto patched = [&](size_t at, std::string with) { return bytes.substr(0, at) + with + bytes.substr(at + with.size()); };
    // Offset 18 holds the width, 28 the bits per pixel and 30 the compression. The widths written
    // are 2147483647 and -3, lowest byte first.
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"truncated pixels", bytes.substr(0, bytes.size() - 1)},
        {"truncated header", bytes.substr(0, 40)},
        {"32 bits", patched(28, std::string("\x20", 1))},
        {"huge width", patched(18, std::string("\xFF\xFF\xFF\x7F", 4))},
        {"negative width", patched(18, std::string("\xFD\xFF\xFF\xFF", 4))},
        {"compressed", patched(30, std::string("\x01", 1))},
        {"not a bitmap", patched(0, "XX")},
    };
    for (const auto& d : damaged) {
        WriteFile(folder.File("bad.mmp"), d.bytes);
        // A copy of a good picture: a refused load must leave the old pixels alone.
        PreviewDib keep = loaded;
        EXPECT_FALSE(keep.Load(W(folder.File("bad.mmp")))) << d.what;
        EXPECT_EQ(0xFF8000u, keep.GetPixel(2, 1)) << d.what;
    }
}

} // namespace
