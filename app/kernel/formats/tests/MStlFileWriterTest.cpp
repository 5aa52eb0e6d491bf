// The shared binary STL file writer: meshes appended in turn, the header from the first
// one, the count written when the last holder lets go, and failures that stay failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "common/MInternalUnits.h"
#include "kernel/formats/MStlFileWriter.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "StlFileTestSupport.h"

namespace {

using stlfile::GetF32;
using stlfile::GetU32;
using stlfile::ExpectAdmeshClosedSolids;
using stlfile::RunAdmesh;
using stlfile::AdmeshReport;
using stlfile::TempFile;

TEST(MStlFileWriter, MeshesAppendAndTheLastHolderWritesTheCount)
{
    MStlBase support, other;
    fixtures::AddCube(support, 1000);
    fixtures::AddCube(other, 1000, 5000);
    support.GetProperties().isSupport = true;
    support.GetProperties().isSupposedSolid = true;
    TempFile f;
    {
        auto writer = std::make_shared<MStlFileWriter>(f.wpath.c_str());
        std::shared_ptr<MStlFileWriter> second = writer;
        EXPECT_TRUE(writer->WriteMesh(&support));
        writer.reset();
        EXPECT_TRUE(second->WriteMesh(&other));
        // Not finished while a holder remains: the count is not there yet.
        const std::string meanwhile = f.Read();
        EXPECT_TRUE(meanwhile.size() < 84 || GetU32(meanwhile, 80) == 0u);
    }
    const std::string bytes = f.Read();
    ASSERT_EQ(bytes.size(), 84u + 24u * 50u);
    const std::string header = bytes.substr(0, 80);
    EXPECT_NE(header.find(";ISSUP"), std::string::npos);
    EXPECT_NE(header.find(";SOLID"), std::string::npos);
    EXPECT_EQ(GetU32(bytes, 80), 24u);
    // Corners in millimetres; the attribute word 0.
    const double mm = StdBase::MInternalUnits::Get();
    float largest = 0;
    for (size_t i = 0; i < 24; ++i) {
        for (int k = 0; k < 9; ++k)
            largest = std::max(largest, GetF32(bytes, 84 + 50 * i + 12 + 4 * size_t(k)));
        EXPECT_EQ(bytes[84 + 50 * i + 48], 0);
        EXPECT_EQ(bytes[84 + 50 * i + 49], 0);
    }
    EXPECT_FLOAT_EQ(largest, float(6000 / mm));
}

// Another program reads what the writer wrote: admesh finds both cubes closed, with their
// normals and orientation as written and their volume.
TEST(MStlFileWriter, AdmeshReadsTheFileAsTwoClosedSolids)
{
    const double mm = StdBase::MInternalUnits::Get();
    const int32_t edge = int32_t(10 * mm);
    MStlBase first, second;
    fixtures::AddCube(first, edge);
    fixtures::AddCube(second, edge, 3 * edge);
    TempFile f;
    {
        MStlFileWriter writer(f.wpath.c_str());
        ASSERT_TRUE(writer.WriteMesh(&first));
        ASSERT_TRUE(writer.WriteMesh(&second));
        ASSERT_TRUE(writer.Finish());
    }
    const AdmeshReport report = RunAdmesh(f.path);
    if (!report.available)
        GTEST_SKIP() << "admesh is not installed";
    ExpectAdmeshClosedSolids(report, 24, 2);
    EXPECT_NEAR(report.Number("Volume"), 2000.0, 1e-3) << report.text;
}

TEST(MStlFileWriter, EmptyAndFailedFiles)
{
    TempFile f;
    {
        MStlFileWriter writer(f.wpath.c_str());
        EXPECT_TRUE(writer.Finish());
        EXPECT_TRUE(writer.Finish());
        MStlBase late;
        fixtures::AddCube(late, 1000);
        EXPECT_FALSE(writer.WriteMesh(&late));
    }
    const std::string bytes = f.Read();
    ASSERT_EQ(bytes.size(), 84u);
    EXPECT_EQ(GetU32(bytes, 80), 0u);

    MStlFileWriter nowhere(L"/nonexistent-directory/support.stl");
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    EXPECT_FALSE(nowhere.WriteMesh(&mesh));
    EXPECT_FALSE(nowhere.Finish());
    MStlFileWriter unnamed(L"");
    EXPECT_FALSE(unnamed.WriteMesh(&mesh));
}

} // namespace
