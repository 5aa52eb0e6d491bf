/*
 * Writes project files with supported meshes and reads them back, checking that each support is
 * stored once, in the file that holds its mesh, and returns with the same surfaces. Supports take
 * part through a slot that the fixture installs and removes; without it they are neither written
 * nor read. The tests look at a file in two ways: as plain text, to count elements, and through
 * the reader, to compare the support found on the mesh.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SupportTestSupport.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "model/projectmodel/database/AMProjectFile.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "support/MSupport.h"
#include "support/xml/SupportXml.h"

namespace {

// A plain project file's text (UTF-16 after a byte-order mark), as narrow text.
std::string PlainProjectText(const std::string& bytes)
{
    // The first two bytes are the byte-order mark. Shorter input gives empty text, since substr(2)
    // would throw on it.
    const std::wstring wide = bytes.size() < 2 ? std::wstring() : hvn::win::Utf16LEToWide(bytes.substr(2));
    return hvn::win::WideToUtf8(wide);
}

size_t Occurrences(const std::string& bytes, const std::string& part)
{
    const std::string text = PlainProjectText(bytes);
    size_t n = 0;
    // The search is for bare text, so a part without its closing bracket, such as "<SupportedStl",
    // also finds elements with attributes.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The surfaces and their triangle counts: enough to tell one support from another.
std::vector<size_t> SurfaceSizes(MSupport* support)
{
    // A null support gives an empty list, so a missing support differs from one that has surfaces.
    std::vector<size_t> shape;
    if (support)
        for (const auto& surface : support->Surfaces())
            shape.push_back(surface->triangles.size());
    return shape;
}

class ProjectModelSupports : public ::testing::Test {
protected:
    ProjectModelSupports() : mesh(supporttest::MakeBox())
    {
        InstallProjectModelSupports();
        support = SupportAttachment::Create(nullptr, mesh.get())->support;
        // A value chosen for the test, so that finding it again after reading shows that it came
        // from the file.
        support->platformHeight = 4321;
        MSupportSurface* surface = support->NewSurface(1);
        surface->triangles = supporttest::DownFacing(*mesh);
        surface->ComputeBox();
        surface->BuildBorder();
    }
    ~ProjectModelSupports() override
    {
        // The slot goes first, then the mesh with the support attached to it, and the supports are
        // shut down once nothing uses them.
        RemoveProjectModelSupports();
        mesh.reset();
        ShutdownSupports();
    }

    bool Write(const char* name, HvnAM::Database& source, bool meshListed, bool separateFiles = false)
    {
        HvnAM::ProjectFileWriter writer;
        writer.Source = &source;
        // Plain text output is what lets Occurrences search the file.
        writer.Settings.PlainXml = true;
        writer.Settings.UniquePartsAsSeparateFiles = separateFiles;
        // Adds the mesh on its own, apart from the parts in the database, so a mesh can be passed
        // both ways in one call.
        if (meshListed)
            writer.Meshes.push_back(mesh.get());
        return writer.Write(folder.WFile(name));
    }

    // Declared first and so destroyed last, after the mesh and the support are gone.
    testsupport::TempFolder folder{"projectsupports-"};
    std::unique_ptr<MStlBase> mesh;
    MSupport* support = nullptr;
};

TEST_F(ProjectModelSupports, AListedMeshAndAUniquePartsMeshBringTheirSupportOnce)
{
    for (const bool asPart : {false, true}) {
        SCOPED_TRACE(asPart ? "unique part" : "listed mesh");
        HvnAM::Database source;
        if (asPart)
            source.CreateUniquePart(mesh.get());
        // Listed as well as held by the part: still one mesh object and one support.
        ASSERT_TRUE(Write("both.HvnAMX", source, true));
        const std::string xml = folder.Read("both.HvnAMX");
        EXPECT_EQ(Occurrences(xml, "<SupportedStl"), 1u);
        EXPECT_EQ(Occurrences(xml, "<Stl>"), 1u);

        HvnAM::Database read;
        std::wstring error;
        ASSERT_TRUE(HvnAM::ReadProjectFile(folder.WFile("both.HvnAMX"), read, error)) << std::string(error.begin(), error.end());
        // The mesh belongs to the database just read, which must stay alive while its supports are
        // examined. A missing entry makes at() throw, which fails the test instead of reading past
        // the end.
        MStlBase* back = asPart ? read.GetUniqueParts().at(0)->GetMesh() : read.GetStandAloneMeshes().at(0).Mesh.get();
        const std::vector<MSupport*> supports = SupportsOf(back);
        ASSERT_EQ(supports.size(), 1u);
        EXPECT_EQ(supports[0]->platformHeight, 4321);
        EXPECT_EQ(SurfaceSizes(supports[0]), SurfaceSizes(support));

        // Skipped on request: the same file reads, the mesh comes without its support.
        HvnAM::Database bare;
        HvnAM::AMXFileReadContext context;
        // The context reads into a database supplied by the caller, so this is set before Read,
        // together with the request to skip supports.
        context.database = &bare;
        context.skipSupports = true;
        ASSERT_TRUE(context.Read(folder.WFile("both.HvnAMX")));
        MStlBase* plain = asPart ? bare.GetUniqueParts().at(0)->GetMesh() : bare.GetStandAloneMeshes().at(0).Mesh.get();
        EXPECT_TRUE(SupportsOf(plain).empty());
    }
}

TEST_F(ProjectModelSupports, APartInAFileOfItsOwnKeepsItsSupportThere)
{
    HvnAM::Database source;
    source.CreateUniquePart(mesh.get())->SetName(L"Bracket");
    // The mesh is not listed separately here; it reaches the output through the part, whose name
    // becomes the name of its file.
    ASSERT_TRUE(Write("platform.HvnAMX", source, false, true));
    // The main file holds no mesh, so no support that would name one.
    EXPECT_EQ(Occurrences(folder.Read("platform.HvnAMX"), "<SupportedStl"), 0u);
    EXPECT_EQ(Occurrences(folder.Read("Bracket.HvnAMX"), "<SupportedStl"), 1u);

    HvnAM::Database read;
    std::wstring error;
    // Opening the main file is enough: the part with its mesh and support comes in from the second
    // file.
    ASSERT_TRUE(HvnAM::ReadProjectFile(folder.WFile("platform.HvnAMX"), read, error));
    ASSERT_EQ(read.GetUniqueParts().size(), 1u);
    EXPECT_EQ(SurfaceSizes(SupportsOf(read.GetUniqueParts()[0]->GetMesh()).at(0)), SurfaceSizes(support));
}

TEST_F(ProjectModelSupports, WithoutTheSlotSupportsAreNeitherWrittenNorRead)
{
    HvnAM::Database source;
    ASSERT_TRUE(Write("with.HvnAMX", source, true));
    // The first file was written with the slot in place and has a support to pass over later. The
    // destructor removes the slot again, so removing it twice must be harmless.
    RemoveProjectModelSupports();
    ASSERT_TRUE(Write("without.HvnAMX", source, true));
    EXPECT_EQ(Occurrences(folder.Read("without.HvnAMX"), "<SupportedStl"), 0u);

    // A file with a support still reads; the support is passed over.
    HvnAM::Database read;
    std::wstring error;
    ASSERT_TRUE(HvnAM::ReadProjectFile(folder.WFile("with.HvnAMX"), read, error));
    // The mesh has to arrive even though its support does not; the check also protects the index
    // below.
    ASSERT_EQ(read.GetStandAloneMeshes().size(), 1u);
    EXPECT_TRUE(SupportsOf(read.GetStandAloneMeshes()[0].Mesh.get()).empty());
}

} // namespace
