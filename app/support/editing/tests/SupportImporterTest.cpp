// Supports imported from mesh files into the first selected part's support: each file one
// surface of the imported type named after it, all in one undo step, the last one current;
// a file that cannot be read ends the import and keeps what came before it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../../../model/operations/tests/PartOperationsTestSupport.h"
#include "../../tests/SupportTestSupport.h"
#include "document/parts/CvxExport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/TempFolder.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/SupportStlSet.h"
#include "support/editing/import/SupportImporter.h"

namespace {

class SupportImport : public partops::Scene {
protected:
    SupportImport()
    {
        InstallSupportServices();
        db.ActivateDataSet(db.GetMainDataSet());
        part = Add(supporttest::MakeBox().release(), L"p");
        support = SupportAttachment::Create(nullptr, part->GetStl())->support;
    }
    ~SupportImport() override { RemoveSupportServices(); }

    // An ASCII STL file of one tetrahedron, `size` mm along each axis.
    std::wstring WriteTetrahedron(const std::string& name, double size)
    {
        const std::string path = folder.File(name);
        std::ofstream out(path);
        const double p[4][3] = {{0, 0, 0}, {size, 0, 0}, {0, size, 0}, {0, 0, size}};
        const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
        out << "solid t\n";
        for (const auto& f : faces) {
            out << " facet normal 0 0 0\n  outer loop\n";
            for (int k : f)
                out << "   vertex " << p[k][0] << ' ' << p[k][1] << ' ' << p[k][2] << "\n";
            out << "  endloop\n endfacet\n";
        }
        out << "endsolid t\n";
        return std::wstring(path.begin(), path.end());
    }
    std::wstring WriteGarbage(const std::string& name)
    {
        const std::string path = folder.File(name);
        std::ofstream(path) << "no mesh here";
        return std::wstring(path.begin(), path.end());
    }
    static std::wstring NameOf(const MSupportSurface& surface)
    {
        return surface.meshes.items.empty() || !surface.meshes.items.front()->raw
                   ? std::wstring()
                   : surface.meshes.items.front()->raw->GetName();
    }

    testsupport::TempFolder folder{"corvan-supportimport-"};
    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
};

} // namespace

TEST_F(SupportImport, EachFileBecomesAnImportedSurfaceInOneStep)
{
    const std::wstring files[] = {WriteTetrahedron("a.stl", 5), WriteTetrahedron("b.STL", 6),
                                  WriteTetrahedron("c.stl", 7), WriteTetrahedron("skipped.txt", 7)};
    {
        SupportGeneration::SupportImporter importer(part);
        for (const std::wstring& file : files)
            importer.Import(file);
    }
    ASSERT_EQ(support->SurfaceCount(), 3u) << "the extension test ignores case; other files are skipped";
    const wchar_t* names[] = {L"a", L"b", L"c"};
    for (size_t i = 0; i < 3; ++i) {
        const MSupportSurface& surface = *support->Surface(i);
        EXPECT_EQ(surface.supportType, 16);
        EXPECT_EQ(NameOf(surface), names[i]);
        EXPECT_GT(surface.meshes.items.front()->raw->CountTriangles(), 0u);
    }
    EXPECT_EQ(support->currentSurface, support->Surface(2)) << "the last one is current";
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 1059);
    // The one step takes all three away.
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(SupportGeneration::GetPartSupport(part)->SurfaceCount(), 0u);
}

TEST_F(SupportImport, AFileThatCannotBeReadEndsTheImportKeepingTheOnesBefore)
{
    const std::wstring first = WriteTetrahedron("first.stl", 5), broken = WriteGarbage("broken.stl");
    {
        SupportGeneration::SupportImporter importer(part);
        importer.Import(first);
        EXPECT_THROW(importer.Import(broken), SupportGeneration::SupportImporter::ImportFailed);
    }
    ASSERT_EQ(support->SurfaceCount(), 1u);
    EXPECT_EQ(NameOf(*support->Surface(0)), L"first");
    EXPECT_EQ(manager.GetUndoList().size(), 1u);
}

TEST_F(SupportImport, APartWithoutASupportImportsNothingAndSaysSo)
{
    SupportAttachment::Remove(part->GetStl(), nullptr);
    const std::wstring file = WriteTetrahedron("a.stl", 5);
    SupportGeneration::SupportImporter importer(part);
    EXPECT_THROW(importer.Import(file), SupportGeneration::SupportImporter::ImportFailed);
    EXPECT_TRUE(manager.GetUndoList().empty());
}

TEST_F(SupportImport, AContainerGivesOneSurfacePerMeshAndItsPartsGo)
{
    std::vector<std::unique_ptr<CorvanCore::Part>> carriers;
    std::vector<CorvanCore::Part*> parts;
    for (double x : {0.0, 20.0, 40.0, 60.0}) {
        carriers.push_back(std::make_unique<CorvanCore::Part>(supporttest::MakeBox(x, 0, 10).release()));
        parts.push_back(carriers.back().get());
    }
    const std::string path = folder.File("four.CVX");
    ASSERT_TRUE(WriteCvxFile(std::wstring(path.begin(), path.end()), CString(), parts, false));
    const size_t before = db.GetMainDataSet()->GetItems().size();
    {
        SupportGeneration::SupportImporter importer(part);
        importer.Import(std::wstring(path.begin(), path.end()));
    }
    ASSERT_EQ(support->SurfaceCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(support->Surface(i)->supportType, 16);
        EXPECT_EQ(NameOf(*support->Surface(i)), L"four");
    }
    EXPECT_EQ(db.GetMainDataSet()->GetItems().size(), before) << "the parts the load made are gone";
    EXPECT_EQ(manager.GetUndoList().size(), 1u);
}
