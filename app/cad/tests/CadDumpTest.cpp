// The Matlab dump of a face's loops: names, the file's text and where it may be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "CadLoopTestSupport.h"
#include "CadTestSurfaces.h"
#include "cad/debug/MDumpFileMatlab.h"
#include "cad/field/MCADUVField.h"
#include "kernel/mesh/core/MStlBase.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/DriveRoots.h"

namespace {

class UnitSquarePlane : public cadtest::PlaneSurface {
public:
    // _AnObject is a virtual base, so the most derived class has to initialise it itself. The
    // limits set here are what the dumps print as bounds.
    UnitSquarePlane() : _AnObject(MCADUVSurface::Class()) { m_limits.SetRanges(0, 1, 0, 1); }
};

// Binary mode keeps any '\r' visible to the caller; a file that cannot be opened reads as an empty
// string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct DumpFolder {
    // The order of the members matters: the drive mapping takes the path of the folder, so the
    // folder is built first and destroyed last.
    testsupport::TempFolder root;
    hvn::win::DriveRootScope drive{L'C', root.Path()};
    DumpFolder() { std::filesystem::create_directory(root.File("temp")); }
    std::string File(const std::string& name) const { return root.File("temp/" + name); }
};

TEST(CadDump, NumberedFilesOfTheSampleLoopUnderTheMappedDrive)
{
    DumpFolder folder;
    ASSERT_TRUE(folder.root.IsValid());
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(new UnitSquarePlane());
    MCADLoop* loop = cadtest::AddCadPolygon(*face, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // The points' 3D positions are the surface's; one point on the seam.
    for (AHandle<MCADFin>& fin : loop->Fins())
        for (MCADUVLoopPoint& p : fin->Points()) {
            // The place becomes (u, v, 0.125), so the third column of the 3D matrix can be checked
            // as a constant.
            p.m_x = p.m_u;
            p.m_y = p.m_v;
            p.m_z = 0.125;
        }
    loop->Fins().back()->Points().front().SetPointFlags(MCADUVLoopPoint::kSeamMark, true);

    EXPECT_EQ(MakeDumpPath(L""), L"c:/temp/debug.m");
    // The number runs on from dump to dump, whatever the name: two dumps of "face" take 0000 and
    // 0001, and "x" then gets 0002. Another dump added above would shift the names expected below.
    ASSERT_TRUE(DumpLoopListMatlab(face->GetLoops(), L"face"));
    ASSERT_TRUE(DumpLoopListMatlab(face->GetLoops(), L"face"));
    EXPECT_TRUE(std::filesystem::exists(folder.File("m0000_face.m")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("m0001_face.m")));
    // Compared for equality, not tested bit by bit, so an extra right for group or others fails
    // too.
    const auto permissions = std::filesystem::status(folder.File("m0000_face.m")).permissions();
    EXPECT_EQ(permissions, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    ASSERT_TRUE(DumpLoopListMatlab(face->GetLoops(), L"x"));
    const std::string text = ReadAll(folder.File("m0002_x.m"));
    EXPECT_EQ(text, ReadAll(std::string(CORVAN_TEST_DATA) + "/dump-unit-square.m"));
    EXPECT_EQ(text.find('\r'), std::string::npos);

    // A link in the next file's place is not followed.
    std::filesystem::create_symlink(folder.root.File("elsewhere.m"), folder.File("m0003_x.m"));
    // The link's target does not exist, so an open that followed the link would create it. The
    // dump has to fail and the target has to stay missing.
    EXPECT_FALSE(DumpLoopListMatlab(face->GetLoops(), L"x"));
    EXPECT_FALSE(std::filesystem::exists(folder.root.File("elsewhere.m")));

    // Where octave is at hand, the script runs with plotting functions of no effect and
    // leaves the loop's matrices behind.
    if (std::system("command -v octave-cli > /dev/null 2>&1") == 0) {
        const std::string stubs = folder.root.File("stubs");
        std::filesystem::create_directory(stubs);
        // Octave finds a function by its file's name, hence one file for each; varargin accepts
        // whatever arguments the script passes.
        for (const char* name : {"figure", "hold", "axis", "PlotLoopF"})
            std::ofstream(stubs + "/" + name + ".m") << "function " << name << "(varargin)\nend\n";
        // The UV matrix has 5 rows because the first corner is repeated to close the loop. The
        // matrix of all points has 8, two for each of the four sides, so shared corners count
        // twice.
        const std::string checks = "assert(isequal(x_0000_uv, [0 0; 1 0; 1 1; 0 1; 0 0]));"
                                   "assert(isequal(x_0000_3d(:, 3), 0.125 * ones(5, 1)));"
                                   "assert(isequal(size(x_0000_all_points), [8 2]));"
                                   "assert(isequal(segments_lengths, ones(4, 1)));"
                                   "assert(isequal(bounds, [0 1 0 1]));";
        // A failed assert ends octave-cli with a nonzero code, so 0 means that the script ran and
        // every check held. The script's strings take single quotes because the shell's double
        // quotes enclose the whole --eval text.
        const std::string command = "cd '" + folder.root.Path() + "' && octave-cli --no-gui --norc --eval \"addpath('" +
                                    stubs + "'); source('" + folder.File("m0002_x.m") + "'); " + checks +
                                    "\" > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}

TEST(CadDump, NothingIsWrittenWithoutTheDrive)
{
    testsupport::TempFolder root;
    // An empty root leaves the drive letter without a folder.
    hvn::win::DriveRootScope unmapped(L'C', std::string());
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(new UnitSquarePlane());
    cadtest::AddCadPolygon(*face, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_FALSE(DumpLoopListMatlab(face->GetLoops(), L"face"));
    // A plain host path is refused as well, even where its folder exists.
    MDumpFileMatlab elsewhere(L"/tmp/not-a-dump.m");
    EXPECT_FALSE(elsewhere.IsGood());
}

TEST(CadDump, ShortLoopsNullEntriesAndEmptyLoops)
{
    DumpFolder folder;
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(new UnitSquarePlane());
    MCADLoop* one = face->CreateLoop();
    cadtest::AddCadFins(*one, {{{0.5, 0.25}}});
    {
        // The inner scope closes the file before its text is read back.
        MDumpFileMatlab file(L"c:/temp/short.m");
        ASSERT_TRUE(file.IsGood());
        file.SetPrecision(10);
        file.WriteSegments(*one, L"b");
        file.WriteVectors(*one, L"b");
        file.WriteLoop3D(*one, L"b");
        file.WriteLoopUV(*one, L"b");
    }
    // One point makes no segment, so the segment and vector matrices are empty. The 3D matrix has
    // no row either, while the UV matrix still holds the single point.
    EXPECT_EQ(ReadAll(folder.File("short.m")),
              "b_segments = [];\nsegments = b_segments;\n"
              "b_vectors = [];\nvectors = b_vectors;\nb_vectors = [];\nsegments_lengths = b_vectors;\n"
              "b_3d = [\n];\nloop_3d = b_3d;\n"
              "umin = 0;\numax = 1;\nvmin = 0;\nvmax = 1;\nbounds = [umin umax vmin vmax];\n"
              "b_uv = [\n0.5 0.25\n];\nloop = b_uv;\n");

    MCADLoopList list;
    // The number in a name is the place in this list: null is 0, the loop without points 1, and
    // the one-point loop 2, hence k_0002.
    list.push_back(AHandle<MCADLoop>());
    list.push_back(cadtest::NewCadLoop());
    list.push_back(AHandle<MCADLoop>(one));
    {
        MDumpFileMatlab file(L"c:/temp/list.m");
        file.WriteLoopListUV(list, L"k");
        MDumpFileMatlabWhat none;
        none.m_uv = none.m_3d = none.m_allPoints = none.m_finsUV = none.m_fins3D = none.m_bounds = none.m_segments =
            none.m_vectors = false;
        file.WriteLoopList(none, list, L"k");
    }
    // Null and empty loops each become a comment in the UV part. With all matrices switched off
    // the plot commands remain; they leave out the null entry but not the empty loop.
    EXPECT_EQ(ReadAll(folder.File("list.m")),
              "%empty loop\n%empty loop\n"
              "umin = 0;\numax = 1;\nvmin = 0;\nvmax = 1;\nbounds = [umin umax vmin vmax];\n"
              "k_0002_uv = [\n0.5 0.25\n];\nloop = k_0002_uv;\nloop = k_0002_uv;\n"
              "figure\nhold on\naxis equal\n"
              "loop_counter = 1;\nloop = k_0001;\nPlotLoopF(k_0001,loop_counter);\n"
              "loop_counter = 2;\nloop = k_0002;\nPlotLoopF(k_0002,loop_counter);\n"
              "loop = k_0002_uv;\n");
}

TEST(CadDump, MeshMatrixHoldsTheMeshPointsOfTheFieldPointsTheLoopBecame)
{
    DumpFolder folder;
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(new UnitSquarePlane());
    MCADLoop* loop = cadtest::AddCadPolygon(*face, {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}});
    // 3D positions off the integer grid: the mesh points are them rounded.
    for (AHandle<MCADFin>& fin : loop->Fins())
        for (MCADUVLoopPoint& p : fin->Points()) {
            // Corner (0.25, 0.25) goes to (25.4, 24.6, 7.6) and so to mesh point (25, 25, 8);
            // truncation would give 24 and 7.
            p.m_x = p.m_u * 100 + 0.4;
            p.m_y = p.m_v * 100 - 0.4;
            p.m_z = 7.6;
        }
    // Returns the text from the mesh matrix to the end of the file, or an empty string when there
    // is no such matrix. Each call writes the same path anew.
    const auto write = [&](const MCADUVField* field) {
        {
            MDumpFileMatlab file(L"c:/temp/mesh.m");
            file.SetPrecision(10);
            file.SetField(field);
            file.WriteLoopMesh(*loop, L"b");
        }
        const std::string text = ReadAll(folder.File("mesh.m"));
        const size_t at = text.find("b_stl = [\n");
        return at == std::string::npos ? std::string() : text.substr(at);
    };
    // Not yet in a field: no point has a source.
    const std::string none = "b_stl = [\n0 0 0 \n0 0 0 \n0 0 0 \n0 0 0 \n0 0 0 \n];\n";
    EXPECT_EQ(write(nullptr), none);

    MStlBase mesh;
    MCADUVField field(nullptr, &mesh);
    const uint32_t corners[4] = {field.CreateFieldPoint({0, 0}, {0, 0, 0}), field.CreateFieldPoint({1, 0}, {100, 0, 0}),
                                 field.CreateFieldPoint({1, 1}, {100, 100, 0}),
                                 field.CreateFieldPoint({0, 1}, {0, 100, 0})};
    field.AddTriangle(corners[0], corners[1], corners[2]);
    field.AddTriangle(corners[0], corners[2], corners[3]);
    // Setting a field is not enough: the loop's points get their field points only from
    // InsertLoop.
    EXPECT_EQ(write(&field), none);
    ASSERT_EQ(field.InsertLoop(*loop, false), 1);
    // The z of 8 comes from the loop points' own 3D places; the field's triangles lie at z = 0.
    EXPECT_EQ(write(&field), "b_stl = [\n25 25 8 \n75 25 8 \n75 75 8 \n25 75 8 \n25 25 8 \n];\n");
    // A point that was left out of the field has none.
    loop->Fins().front()->Points().front().m_fieldPoint = MCADUVField::kNoPoint;
    // Only the first row turns to zero. The closing row is the last fin's own end point, which
    // keeps its field point.
    EXPECT_EQ(write(&field), "b_stl = [\n0 0 0 \n75 25 8 \n75 75 8 \n25 75 8 \n25 25 8 \n];\n");
}

} // namespace
