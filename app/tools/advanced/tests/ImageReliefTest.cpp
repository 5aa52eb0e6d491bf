/*
 * Relief plaques are built here from small grey grids and measured as meshes, in internal units
 * throughout. Uniform and Sizes supply the inputs, BuildImageRelief turns them into an MStlBase,
 * and Inspect boils that mesh down to a few plain numbers that the tests compare. The refusal test
 * asks CheckRelief first and then the builder, so that both must give the same verdict. The last
 * test sets the code against outside programs: a picture drawn by ImageMagick goes through the
 * reader, and a written STL file is counted by assimp. Each of those two parts is skipped where
 * its program is not installed.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "kernel/mesh/core/MStlBase.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "tools/advanced/parttools/ImageRelief.h"

using namespace ImageRelief;

namespace {

using Vertex = std::tuple<int32_t, int32_t, int32_t>;

// For a mesh without triangles closedAndOriented stays true and minZ stays above maxZ, so a test
// has to look at the triangle count or the volume as well.
struct MeshFacts {
    bool closedAndOriented = true;
    double volume = 0; // internal units cubed
    int32_t minZ = INT32_MAX, maxZ = INT32_MIN;
    uint64_t triangles = 0;
};

// Every directed edge once and its reverse once; the enclosed volume by the divergence sum.
MeshFacts Inspect(MStlBase& mesh)
{
    MeshFacts f;
    // Corners are compared by coordinates, not by point object, so triangles that meet in space
    // count as joined even if they hold separate points.
    std::map<std::pair<Vertex, Vertex>, int> edges;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        ++f.triangles;
        Vertex v[3];
        for (int i = 0; i < 3; ++i) {
            const MStlPoint* p = t->points[i];
            v[i] = {p->x, p->y, p->z};
            f.minZ = std::min(f.minZ, p->z);
            f.maxZ = std::max(f.maxZ, p->z);
        }
        for (int i = 0; i < 3; ++i)
            ++edges[{v[i], v[(i + 1) % 3]}];
        // Coordinates become double before they are multiplied: three factors of 100000 make 1e15,
        // far beyond int32_t.
        auto d = [](const Vertex& a, int k) { return double(k == 0 ? std::get<0>(a) : k == 1 ? std::get<1>(a) : std::get<2>(a)); };
        const double ax = d(v[0], 0), ay = d(v[0], 1), az = d(v[0], 2), bx = d(v[1], 0), by = d(v[1], 1),
                     bz = d(v[1], 2), cx = d(v[2], 0), cy = d(v[2], 1), cz = d(v[2], 2);
        // This is the signed volume of the tetrahedron from the origin to the triangle, a · (b ×
        // c) / 6. Over a closed mesh the parts outside the body cancel, and the sum is positive
        // when the triangles wind counter-clockwise seen from outside. A positive volume therefore
        // proves the outward orientation, which the edge test alone cannot tell from a mesh turned
        // inside out.
        f.volume += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6.0;
    });
    // A directed edge counted twice means two neighbours wind against each other or too many
    // triangles meet there; a missing reverse means a hole.
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1)
            f.closedAndOriented = false;
    }
    return f;
}

GreyGrid Uniform(uint32_t w, uint32_t h, uint16_t grey)
{
    GreyGrid g;
    g.width = w;
    g.height = h;
    g.grey.assign(size_t(w) * h, grey);
    return g;
}

// With the defaults the pocket floor lies at 100000 - 70000 = 30000, and the frame is 20 pixels of
// 1000 units wide on each side.
ReliefSizes Sizes(double pixel = 1000, double relief = 70000, double depth = 100000, double frame = 20000)
{
    ReliefSizes s;
    s.pixelX = s.pixelY = pixel;
    s.reliefHeight = relief;
    s.frameDepth = depth;
    for (double& f : s.frame)
        f = frame;
    return s;
}

// Gives back what the command prints, read until the pipe ends. A pipe that can't be opened yields
// an empty string, and the exit status is dropped, so callers must judge the text.
std::string RunCommand(const std::string& command)
{
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

} // namespace

TEST(ImageRelief, PlaquesAreClosedOrientedAndStandOnTheFloor)
{
    GreyGrid ramp;
    ramp.width = 5;
    ramp.height = 3;
    // Fifteen different greys from 0 to 14 * 17 = 238, so neighbouring pixels differ in height.
    for (uint32_t i = 0; i < 15; ++i)
        ramp.grey.push_back(uint16_t(i * 17));
    const struct {
        const char* name;
        GreyGrid grid;
    } cases[] = {
        {"a grey ramp", ramp},      {"one pixel", Uniform(1, 1, 0)},       {"one row", Uniform(4, 1, 128)},
        {"one column", Uniform(1, 4, 40)}, {"all white", Uniform(3, 3, 255)}, {"all black", Uniform(2, 3, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        ASSERT_EQ(BuildImageRelief(c.grid, Sizes(), mesh), ReliefCheck::Ok);
        const MeshFacts f = Inspect(mesh);
        EXPECT_TRUE(f.closedAndOriented);
        EXPECT_GT(f.volume, 0.0);
        EXPECT_EQ(f.triangles, PlaqueTriangleCount(c.grid.width, c.grid.height));
        EXPECT_EQ(f.minZ, 0);
        EXPECT_EQ(f.maxZ, 100000) << "the frame top at the frame depth";
    }
    // The callback refuses at its first call. Since heard keeps the latest value, 0.0 shows that
    // the first report comes before any progress and that no later one with another value
    // followed; the mesh must then be empty.
    MStlBase cancelled;
    double heard = -1;
    EXPECT_EQ(BuildImageRelief(ramp, Sizes(), cancelled, [&](double done) {
                  heard = done;
                  return false;
              }),
              ReliefCheck::Cancelled);
    EXPECT_EQ(heard, 0.0);
    EXPECT_EQ(cancelled.CountTriangles(), 0u);
}

TEST(ImageRelief, GreyValuesSetTheReliefHeight)
{
    // White lies on the pocket floor at depth - relief; black near the frame top.
    for (auto [grey, floor] : {std::pair<uint16_t, int32_t>{255, 30000}, {0, 30000 + int32_t(std::trunc(
                                                                                    std::log(256.0) * 12623.0))}}) {
        // For black, ln 256 = 5.54518 times 12623 is 69996.8, cut to 69996, which puts the vertex
        // at 99996, four units below the frame top. For white the logarithm's share is zero and
        // the floor stays at 30000.
        SCOPED_TRACE(grey);
        MStlBase mesh;
        ASSERT_EQ(BuildImageRelief(Uniform(3, 3, grey), Sizes(), mesh), ReliefCheck::Ok);
        // The centre pixel's vertex.
        const MStlPoint* centre = mesh.FindPoint(20000 + 1500, 20000 + 1500, floor);
        // The vertex sits in the middle of pixel 1 on both axes: 20000 of frame plus one and a
        // half pixels of 1000.
        EXPECT_NE(centre, nullptr) << floor;
    }
    // The weighted sum is cut, not rounded, yet white must still come out as 255.
    EXPECT_EQ(GreyOf(255, 255, 255), 255);
    EXPECT_EQ(GreyOf(0, 0, 0), 0);
    EXPECT_EQ(GreyOf(100, 0, 0), 29);  // 29.9
    EXPECT_EQ(GreyOf(0, 100, 0), 58);  // 58.9, the green weight 0.589
    EXPECT_EQ(GreyOf(0, 0, 100), 11);  // 11.4
}

TEST(ImageRelief, UnbuildableSizesAreRefused)
{
    // The relief of 0.4 and the frame of 0.5 are less than one internal unit. A frame depth equal
    // to the relief is already refused. In the range case 100000 pixels of 30000 units make 3e9,
    // more than int32_t holds.
    const struct {
        const char* name;
        uint32_t w, h;
        ReliefSizes sizes;
        ReliefCheck expected;
    } cases[] = {
        {"pixels that truncate together", 4, 4, Sizes(1.5), ReliefCheck::PixelTooSmall},
        {"pixels of two units", 4, 4, Sizes(2.0), ReliefCheck::Ok},
        {"no relief left in internal units", 2, 2, Sizes(1000, 0.4), ReliefCheck::ReliefTooLow},
        {"frame as deep as the relief", 2, 2, Sizes(1000, 70000, 70000), ReliefCheck::FrameNotDeeper},
        {"no frame", 2, 2, Sizes(1000, 70000, 100000, 0.5), ReliefCheck::FrameTooNarrow},
        {"beyond the mesh's range", 100000, 2, Sizes(30000), ReliefCheck::TooLarge},
        {"no pixels", 0, 0, Sizes(), ReliefCheck::NoPixels},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckRelief(c.w, c.h, c.sizes), c.expected);
        // Refused sizes go to the builder too, but just for small grids: the 200000-pixel case
        // would only cost memory, and a grid without pixels is left to CheckRelief.
        if (c.expected != ReliefCheck::Ok && c.w * c.h > 0 && c.w * c.h < 1000) {
            MStlBase mesh;
            EXPECT_EQ(BuildImageRelief(Uniform(c.w, c.h, 0), c.sizes, mesh), c.expected);
            EXPECT_EQ(mesh.CountTriangles(), 0u);
        }
    }
}

TEST(ImageRelief, PartNamesFollowThePicture)
{
    // The dot in "pictures.d" belongs to a folder and must not be taken for an extension. A path
    // without a file name gives an empty name.
    const struct {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"/pictures/logo.png", L"/pictures/logo.stl"},
        {L"/pictures.d/logo", L"/pictures.d/logo.stl"},
        {L"/pictures/", L""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PartNameOfPicture(c.path), c.name) << hvn::win::WideToUtf8(c.path);
}

TEST(ImageRelief, OtherProgramsAgreeWithThePictureAndThePlaque)
{
    testsupport::TempFolder temp{"image-relief-"};
    // ImageMagick draws a 3 x 2 picture: red, green, blue over black, grey, white.
    const std::string png = temp.File("grid.png");
    if (std::system("command -v convert >/dev/null 2>&1") == 0) {
        const std::string command =
            "convert -size 3x2 xc:white -fill 'rgb(255,0,0)' -draw 'point 0,0' -fill 'rgb(0,255,0)' -draw 'point "
            "1,0' -fill 'rgb(0,0,255)' -draw 'point 2,0' -fill 'rgb(0,0,0)' -draw 'point 0,1' -fill "
            "'rgb(128,128,128)' -draw 'point 1,1' PNG24:'" +
            png + "' 2>/dev/null";
        if (std::system(command.c_str()) == 0) {
            GreyGrid grid;
            ASSERT_TRUE(ReadGreyGrid(hvn::win::Utf8ToWide(png), grid));
            ASSERT_EQ(grid.width, 3u);
            ASSERT_EQ(grid.height, 2u);
            // Row 0 is the picture's bottom row.
            EXPECT_EQ(grid.At(0, 1), 76);  // red
            // 0.589 * 255 = 150.2; a green weight of 0.587 would give 149.
            EXPECT_EQ(grid.At(1, 1), 150); // green
            EXPECT_EQ(grid.At(2, 1), 29);  // blue
            EXPECT_EQ(grid.At(0, 0), 0);
            EXPECT_EQ(grid.At(1, 0), 128);
            EXPECT_EQ(grid.At(2, 0), 255);
            uint32_t w = 0, h = 0;
            EXPECT_TRUE(ReadPictureSize(hvn::win::Utf8ToWide(png), w, h));
            // Both sizes in one number: 3 * 10 + 2. Swapped, they would give 23.
            EXPECT_EQ(w * 10 + h, 32u);
        }
    }
    GreyGrid none;
    EXPECT_FALSE(ReadGreyGrid(hvn::win::Utf8ToWide(temp.File("missing.png")), none));
    std::FILE* damaged = std::fopen(temp.File("damaged.png").c_str(), "wb");
    ASSERT_NE(damaged, nullptr);
    // The file starts with the genuine PNG signature, so it can't be turned down by its first
    // bytes alone; the reader has to fail on what follows and leave the grid empty.
    std::fputs("\x89PNG\r\n\x1a\n broken", damaged);
    std::fclose(damaged);
    EXPECT_FALSE(ReadGreyGrid(hvn::win::Utf8ToWide(temp.File("damaged.png")), none));
    EXPECT_EQ(none.width, 0u);

    // This return ends the whole test, so checks that don't need assimp belong above it.
    if (std::system("command -v assimp >/dev/null 2>&1") != 0)
        return;
    MStlBase mesh;
    ASSERT_EQ(BuildImageRelief(Uniform(4, 3, 90), Sizes(), mesh), ReliefCheck::Ok);
    const std::string stl = temp.File("plaque.stl");
    ASSERT_TRUE(mesh.WriteStlFile(1.0, hvn::win::Utf8ToWide(stl).c_str()));
    // The -r switch asks for a raw import without postprocessing, so the face count is that of the
    // file.
    const std::string info = RunCommand("assimp info '" + stl + "' -r 2>&1");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(info, match, std::regex("Faces:\\s+(\\d+)"))) << info;
    EXPECT_EQ(std::stoull(match[1]), PlaqueTriangleCount(4, 3));
}
