// Support walls as meshes and the STL export: one mesh surface per plane chain, closed
// items as solids and open ones with the thin walls, shared files, failures reported.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/PlaneProfile.h"
#include "support/SupportStlExport.h"
#include "support/SupportStlSet.h"
#include "support/tests/SupportTestSupport.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::string s;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return s;
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0)
        s.append(b, n);
    std::fclose(f);
    return s;
}

uint32_t CountAt80(const std::string& s)
{
    if (s.size() < 84)
        return UINT32_MAX;
    return uint32_t(uint8_t(s[80])) | uint32_t(uint8_t(s[81])) << 8 | uint32_t(uint8_t(s[82])) << 16 |
           uint32_t(uint8_t(s[83])) << 24;
}

void AddCube(MStlBase& m, int32_t s)
{
    const int32_t c[8][3] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
    const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    for (const auto& f : q) {
        m.AddTriangle(c[f[0]], c[f[1]], c[f[2]]);
        m.AddTriangle(c[f[0]], c[f[2]], c[f[3]]);
    }
    m.RecalculateNormals(false);
}

class StlExport : public ::testing::Test {
protected:
    StlExport() : part(supporttest::MakeBox()), support(SupportAttachment::Create(nullptr, part.get())->support)
    {
        surface = support->NewSurface(0);
        // A 5/6 chain of two planes, then a plane of its own.
        Plane(5, 0, 0, 1000, 0);
        Plane(6, 1000, 0, 0, 1000);
        Plane(1, 5000, 5000, 1000, 0);
        const std::string base = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/supstl" +
                                 std::to_string(getpid());
        closedPath = base + "-closed.stl";
        thinPath = base + "-thin.stl";
    }
    ~StlExport() override
    {
        std::remove(closedPath.c_str());
        std::remove(thinPath.c_str());
        ShutdownSupports();
    }

    void Plane(uint8_t type, int32_t x, int32_t y, int32_t dx, int32_t dy)
    {
        SupportPlane* p = supporttest::AddPlane(*surface, type, x, y, dx, dy);
        ProfileSpan* span = TakeSpan();
        *span = ProfileSpan{0, 0.0f, 1.0f, 0.0f, 0.0f, 3000.0f, 3000.0f};
        InsertSpanOrdered(span, nullptr, p->profile);
    }
    void AddItems()
    {
        SupportStlItem* closed = surface->meshes.AddItem();
        closed->raw = std::make_unique<MStlBase>();
        AddCube(*closed->raw, 1000);
        SupportStlItem* open = surface->meshes.AddItem();
        open->raw = std::make_unique<MStlBase>();
        const int32_t a[3] = {0, 0, 0}, b[3] = {1000, 0, 0}, c[3] = {0, 1000, 0};
        open->raw->AddTriangle(a, b, c);
    }
    static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

    std::unique_ptr<MStlBase> part;
    MSupport* support;
    MSupportSurface* surface;
    std::string closedPath, thinPath;
};

TEST_F(StlExport, OneMeshSurfacePerChain)
{
    MStlBase thin;
    ASSERT_TRUE(BuildSurfaceWallMeshes(&thin, *surface, 0));
    EXPECT_EQ(thin.CountTriangles(), 6u);
    size_t filled = 0;
    for (size_t i = 0; i < thin.GetSurfaceList().GetCount(); ++i)
        filled += thin.GetSurfaceList().GetSurface(i)->GetTriangles().GetHead() != nullptr;
    EXPECT_EQ(filled, 2u);
    // Solid walls are not built here.
    MStlBase untouched;
    EXPECT_FALSE(BuildSurfaceWallMeshes(&untouched, *surface, 200));
    EXPECT_EQ(untouched.CountTriangles(), 0u);
}

TEST_F(StlExport, ClosedItemsAsSolidsOpenOnesWithTheWalls)
{
    AddItems();
    SupportStlExportOptions options;
    options.support = support;
    ASSERT_TRUE(ExportSupportStl(Wide(closedPath).c_str(), options, Wide(thinPath).c_str()));
    const std::string closed = ReadFile(closedPath), thin = ReadFile(thinPath);
    EXPECT_EQ(CountAt80(closed), 12u);
    EXPECT_EQ(closed.size(), 84u + 12u * 50u);
    EXPECT_NE(closed.substr(0, 80).find(";ISSUP;SOLID"), std::string::npos);
    EXPECT_EQ(CountAt80(thin), 6u + 1u);
    EXPECT_NE(thin.substr(0, 80).find(";ISSUP;FACES"), std::string::npos);

    // One path for both: one writer, everything in one file.
    ASSERT_TRUE(ExportSupportStl(Wide(closedPath).c_str(), options, Wide(closedPath).c_str()));
    EXPECT_EQ(CountAt80(ReadFile(closedPath)), 12u + 6u + 1u);
}

TEST_F(StlExport, FailuresAreReported)
{
    AddItems();
    SupportStlExportOptions options;
    options.support = support;
    EXPECT_FALSE(ExportSupportStl(L"/nonexistent-directory/closed.stl", options, Wide(thinPath).c_str()));
    // Solid walls asked for: the items still go out, the export says the walls did not.
    options.wallThickness = 200;
    EXPECT_FALSE(ExportSupportStl(Wide(closedPath).c_str(), options, nullptr));
    EXPECT_EQ(CountAt80(ReadFile(closedPath)), 12u);
    options.support = nullptr;
    EXPECT_FALSE(ExportSupportStl(Wide(closedPath).c_str(), options, nullptr));
}

} // namespace
