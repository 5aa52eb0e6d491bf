// Project files of the database: what is written when, the round trip of platforms sharing
// unique parts, unique parts kept in files of their own and found again by reference, and
// reads that fail without touching the database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "kernel/mesh/core/MStlBase.h"
#include "machines/MSAXMachine.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "model/projectmodel/database/AMProjectFile.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "slicing/properties/PersistentProperties.h"

namespace fs = std::filesystem;

namespace {

MStlBase* Triangles(int count)
{
    auto* mesh = new MStlBase();
    for (int i = 0; i < count; ++i)
        mesh->AddTriangle(mesh->AddPoint(i * 1000, 0, 0, true), mesh->AddPoint(i * 1000 + 500, 0, 0, true),
                          mesh->AddPoint(i * 1000, 700, 0, true));
    return mesh;
}

MMTransformMatrix Moved(double x, double y)
{
    MMTransformMatrix m;
    m.RotateXYZ(0, 0, x / 10);
    m.SetTranslationPart(MMPoint3d<double>(x, y, 0));
    return m;
}

// The plain file's text (UTF-16 with a byte-order mark).
std::wstring PlainText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    return bytes.size() < 2 ? std::wstring() : hvn::win::Utf16LEToWide(bytes.substr(2));
}

void WritePlainText(const std::string& path, const std::wstring& text)
{
    std::ofstream(path, std::ios::binary) << "\xFF\xFE" << hvn::win::WideToUtf16LE(text);
}

size_t Occurrences(const std::wstring& text, const std::wstring& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Two platforms sharing two unique parts, a group on the first, a slice stack and a mesh of
// its own.
void FillProject(HvnAM::Database& project)
{
    const std::shared_ptr<HvnAM::UniquePart> gear = project.CreateUniquePart(nullptr);
    gear->SetMesh(Triangles(3), true);
    gear->SetName(L"Gear");
    const std::shared_ptr<HvnAM::UniquePart> lever = project.CreateUniquePart(nullptr);
    lever->SetMesh(Triangles(2), true);
    for (int p = 0; p < 2; ++p) {
        const std::shared_ptr<HvnAM::Platform> platform = project.CreatePlatform();
        platform->SetName(p ? L"Second" : L"First");
        platform->AddPartInstance(gear)->Transform = Moved(10 + p, 20);
        platform->AddPartInstance(lever)->Transform = Moved(-30, 5 * p);
        platform->AddPartInstance(gear)->Transform = Moved(70, -p);
    }
    HvnAM::Platform& first = *project.GetPlatform(0);
    first.GetOrCreateMachine()->SetName(L"Blue printer");
    const std::shared_ptr<HvnAM::Group> group = first.GetGroups().Add();
    HvnAM::Groups::Join(*first.GetInstances()[0], *group);
    HvnAM::Groups::Join(*first.GetInstances()[2], *group);
    auto stack = std::make_shared<M2DSliceStack>();
    stack->GetOrCreateSlice(100)->EditVectors()->AddBlock()->push_back({0, 0, 10, 10});
    project.AddSliceSet(stack)->Name = L"Scan";
    project.AddStl(std::unique_ptr<MStlBase>(Triangles(4))).Transform = Moved(5, 5);
}

TEST(ProjectFile, PlatformsSharingUniquePartsComeBackEqual)
{
    testsupport::TempFolder temp{"am-project-"};
    HvnAM::Database project;
    FillProject(project);
    for (bool plain : {true, false}) {
        SCOPED_TRACE(plain);
        const std::string name = plain ? "plain.HvnAMX" : "packed.HvnAMX";
        HvnAM::ProjectFileWriter writer;
        writer.Source = &project;
        writer.Settings.PlainXml = plain;
        ASSERT_TRUE(writer.Write(temp.WFile(name)));
        if (plain) {
            const std::wstring text = PlainText(temp.File(name));
            EXPECT_EQ(Occurrences(text, L"<UniquePart>"), 2u + 6u) << "two parts, each instance naming one";
            EXPECT_EQ(Occurrences(text, L"<SliceStack>"), 1u);
        }
        HvnAM::Database read;
        HvnAM::AMXFileReadContext context;
        context.database = &read;
        ASSERT_TRUE(context.Read(temp.WFile(name))) << std::string(context.error.begin(), context.error.end());
        EXPECT_EQ(context.status, 0);
        ASSERT_EQ(read.GetUniqueParts().size(), 2u);
        EXPECT_EQ(read.GetUniquePart(0)->GetName(), L"Gear");
        EXPECT_EQ(read.GetUniquePart(0)->GetMesh()->CountTriangles(), 3u);
        EXPECT_EQ(read.GetUniquePart(1)->GetMesh()->CountTriangles(), 2u);
        EXPECT_EQ(read.GetUniquePart(0)->GetIDCard()->globalGuid, project.GetUniquePart(0)->GetIDCard()->globalGuid);
        ASSERT_EQ(read.GetPlatforms().size(), 2u);
        for (size_t p = 0; p < 2; ++p) {
            const HvnAM::Platform& written = *project.GetPlatform(p);
            const HvnAM::Platform& back = *read.GetPlatform(p);
            EXPECT_EQ(back.GetName(), written.GetName());
            ASSERT_EQ(back.GetInstances().size(), 3u);
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_TRUE(AreTransformsEqual(back.GetInstances()[i]->Transform, written.GetInstances()[i]->Transform));
                EXPECT_EQ(back.GetInstances()[i]->GetUniquePart(), read.GetUniquePart(i == 1 ? 1 : 0).get());
            }
        }
        const HvnAM::Platform& first = *read.GetPlatform(0);
        ASSERT_TRUE(first.GetMachine());
        EXPECT_EQ(first.GetMachine()->GetName(), L"Blue printer");
        EXPECT_TRUE(*first.GetMachine() == *project.GetPlatform(0)->GetMachine());
        EXPECT_FALSE(read.GetPlatform(1)->GetMachine());
        ASSERT_EQ(first.GetGroups().GetGroups().size(), 1u);
        EXPECT_EQ(first.GetGroups().GetGroups()[0]->id, project.GetPlatform(0)->GetGroups().GetGroups()[0]->id);
        const std::vector<HvnAM::PartInstance*> members = first.GetGroups().GetMembers(*first.GetGroups().GetGroups()[0]);
        ASSERT_EQ(members.size(), 2u);
        EXPECT_EQ(members[1], first.GetInstances()[2].get());
        ASSERT_EQ(read.GetSliceSets().size(), 1u);
        EXPECT_EQ(read.GetSliceSets()[0].Name, L"Scan");
        ASSERT_EQ(read.GetStandAloneMeshes().size(), 1u);
        EXPECT_EQ(read.GetStandAloneMeshes()[0].Mesh->CountTriangles(), 4u);
        EXPECT_TRUE(AreTransformsEqual(read.GetStandAloneMeshes()[0].Transform, Moved(5, 5)));
    }

    // The older name of the placement reads the same.
    std::wstring text = PlainText(temp.File("plain.HvnAMX"));
    for (const std::wstring tag : {L"<Position>", L"</Position>"})
        for (size_t at = text.find(tag); at != std::wstring::npos; at = text.find(tag, at))
            text.replace(at, tag.size(), tag[1] == L'/' ? L"</Transformation>" : L"<Transformation>");
    WritePlainText(temp.File("older.HvnAMX"), text);
    HvnAM::Database older;
    std::wstring error;
    ASSERT_TRUE(HvnAM::ReadProjectFile(temp.WFile("older.HvnAMX"), older, error));
    ASSERT_EQ(older.GetPlatforms().size(), 2u);
    EXPECT_TRUE(AreTransformsEqual(older.GetPlatform(1)->GetInstances()[2]->Transform, Moved(70, -1)));
}

TEST(ProjectFile, WhatIsListedDecidesWhatIsWritten)
{
    testsupport::TempFolder temp{"am-project-"};
    HvnAM::Database project;
    FillProject(project);
    std::unique_ptr<MStlBase> loose(Triangles(1));
    const struct {
        const char* what;
        bool listMesh, listPlatform, skipParts, emptySource;
        size_t loose, parts, platforms, stacks;
    } cases[] = {
        {"nothing listed: everything", false, false, false, false, 1, 2, 2, 1},
        {"one mesh, nothing else", true, false, true, true, 1, 0, 0, 0},
        {"one platform: its parts, no loose meshes or stacks", false, true, false, false, 0, 2, 1, 0},
        {"unique parts skipped", false, false, true, true, 0, 0, 0, 0},
    };
    HvnAM::Database empty;
    empty.CreateUniquePart(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HvnAM::ProjectFileWriter writer;
        writer.Source = c.emptySource ? &empty : &project;
        writer.Settings.PlainXml = true;
        writer.Settings.SkipUniqueParts = c.skipParts;
        if (c.listMesh)
            writer.Meshes.push_back(loose.get());
        if (c.listPlatform)
            writer.Platforms.push_back(project.GetPlatform(1).get());
        ASSERT_TRUE(writer.Write(temp.WFile("listed.HvnAMX")));
        const std::wstring text = PlainText(temp.File("listed.HvnAMX"));
        EXPECT_EQ(Occurrences(text, L"<SliceStack>"), c.stacks);
        HvnAM::Database read;
        std::wstring error;
        ASSERT_TRUE(HvnAM::ReadProjectFile(temp.WFile("listed.HvnAMX"), read, error));
        EXPECT_EQ(read.GetUniqueParts().size(), c.parts);
        EXPECT_EQ(read.GetPlatforms().size(), c.platforms);
        EXPECT_EQ(read.GetStandAloneMeshes().size(), c.loose);
        for (const auto& part : read.GetUniqueParts())
            EXPECT_TRUE(part->GetMesh());
    }
}

TEST(ProjectFile, UniquePartsInFilesOfTheirOwnAreFoundAgainByReference)
{
    testsupport::TempFolder temp{"am-project-"};
    HvnAM::Database project;
    const std::shared_ptr<HvnAM::UniquePart> gear = project.CreateUniquePart(nullptr);
    gear->SetMesh(Triangles(3), true);
    gear->SetName(L"Gear");
    const std::shared_ptr<HvnAM::UniquePart> unnamed = project.CreateUniquePart(nullptr);
    unnamed->SetMesh(Triangles(2), true);
    const std::shared_ptr<HvnAM::Platform> platform = project.CreatePlatform();
    platform->AddPartInstance(gear)->SetName(L"Gear");
    platform->AddPartInstance(unnamed)->SetName(L"Other");
    // Instances that only know their part by reference keep it through a save.
    MStlRevisionSystem::MGuid stranger;
    stranger.Generate();
    const struct {
        const char* what;
        HvnAM::UniquePartReference reference;
        bool found;
    } references[] = {
        {"revision GUID", {gear->GetIDCard()->GetRevisionGuid(true).ToString(), L"", L""}, true},
        {"global GUID", {L"", gear->GetIDCard()->globalGuid.ToString(), L""}, true},
        {"name", {stranger.ToString(), L"", L"Gear"}, true},
        {"nothing answers", {stranger.ToString(), stranger.ToString(), L"Nobody"}, false},
    };
    for (const auto& r : references)
        platform->AddPartInstance(std::make_shared<HvnAM::UniquePart>(nullptr))
            ->SetReference(std::make_shared<HvnAM::UniquePartReference>(r.reference));

    HvnAM::ProjectFileWriter writer;
    writer.Source = &project;
    writer.Settings.PlainXml = true;
    writer.Settings.UniquePartsAsSeparateFiles = true;
    ASSERT_TRUE(writer.Write(temp.WFile("main.HvnAMX")));
    EXPECT_TRUE(fs::exists(temp.File("Gear.HvnAMX")));
    EXPECT_TRUE(fs::exists(temp.File("UniquePart.HvnAMX")));
    const std::wstring text = PlainText(temp.File("main.HvnAMX"));
    EXPECT_NE(text.find(L"<Path>UniquePart.HvnAMX</Path>"), std::wstring::npos);
    EXPECT_NE(text.find(L"<RevisionGuid>" + gear->GetIDCard()->GetRevisionGuid(true).ToString()), std::wstring::npos);
    EXPECT_NE(text.find(L"<Name>Nobody</Name>"), std::wstring::npos) << "an unresolved reference survives a save";

    HvnAM::Database read;
    std::wstring error;
    ASSERT_TRUE(HvnAM::ReadProjectFile(temp.WFile("main.HvnAMX"), read, error));
    ASSERT_EQ(read.GetUniqueParts().size(), 2u);
    const HvnAM::UniquePart* readGear = read.GetUniquePart(0).get();
    EXPECT_EQ(readGear->GetName(), L"Gear");
    ASSERT_TRUE(readGear->GetMesh());
    EXPECT_EQ(readGear->GetMesh()->CountTriangles(), 3u);
    const auto& instances = read.GetPlatform(0)->GetInstances();
    ASSERT_EQ(instances.size(), 2u + 3u) << "the instance no part answers for is left out";
    EXPECT_EQ(instances[0]->GetUniquePart(), readGear);
    EXPECT_EQ(instances[1]->GetUniquePart(), read.GetUniquePart(1).get());
    for (size_t i = 2; i < instances.size(); ++i)
        EXPECT_EQ(instances[i]->GetUniquePart(), readGear) << references[i - 2].what;

    // Only the names, without the files; a name that climbs out or leads back is not read.
    fs::remove(temp.File("Gear.HvnAMX"));
    writer.Settings.WriteUniquePartFiles = false;
    ASSERT_TRUE(writer.Write(temp.WFile("names.HvnAMX")));
    EXPECT_FALSE(fs::exists(temp.File("Gear.HvnAMX")));
    std::wstring looping = PlainText(temp.File("names.HvnAMX"));
    looping.replace(looping.find(L"Gear.HvnAMX"), 11, L"loop.HvnAMX");
    looping.replace(looping.find(L"UniquePart.HvnAMX"), 17, L"../UniquePart.HvnAMX");
    WritePlainText(temp.File("loop.HvnAMX"), looping);
    HvnAM::Database loop;
    ASSERT_TRUE(HvnAM::ReadProjectFile(temp.WFile("loop.HvnAMX"), loop, error));
    ASSERT_EQ(loop.GetUniqueParts().size(), 2u);
    EXPECT_FALSE(loop.GetUniquePart(0)->GetMesh());
    EXPECT_FALSE(loop.GetUniquePart(1)->GetMesh());
}

TEST(ProjectFile, AFailedReadLeavesTheDatabaseAsItWas)
{
    testsupport::TempFolder temp{"am-project-"};
    HvnAM::Database project;
    FillProject(project);
    HvnAM::ProjectFileWriter writer;
    writer.Source = &project;
    ASSERT_TRUE(writer.Write(temp.WFile("good.HvnAMX")));
    std::ifstream in(temp.File("good.HvnAMX"), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::ofstream(temp.File("cut.HvnAMX"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);

    HvnAM::Database target;
    target.CreateUniquePart();
    target.CreatePlatform();
    for (const char* name : {"cut.HvnAMX", "missing.HvnAMX"}) {
        SCOPED_TRACE(name);
        HvnAM::AMXFileReadContext context;
        context.database = &target;
        EXPECT_FALSE(context.Read(temp.WFile(name)));
        EXPECT_EQ(context.status, 2);
        EXPECT_FALSE(context.error.empty());
        EXPECT_EQ(target.GetUniqueParts().size(), 1u);
        EXPECT_EQ(target.GetPlatforms().size(), 1u);
        EXPECT_TRUE(target.GetSliceSets().empty());
        EXPECT_TRUE(target.GetStandAloneMeshes().empty());
    }
}

} // namespace
