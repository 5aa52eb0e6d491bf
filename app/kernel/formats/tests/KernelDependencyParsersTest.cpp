// The kernel is a static library. This program names none of the dependency classes: the
// element info and zones must come back only because the readers register their parsers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "kernel/mesh/tests/MeshFixtures.h"
#include "MeshXmlTestSupport.h"
#include "kernel/mesh/elements/MSAXTypedValues.h"

namespace {

const std::vector<std::wstring> kKinds = {L"ElementInfo", L"SurfaceZones"};

bool IsRegistered(const std::wstring& name)
{
    for (IStlDependencyFileIOParser* p : GetFileIOParsers())
        if (p->GetElementName() == name)
            return true;
    return false;
}

std::vector<std::wstring> SectionNames(MStlBase& mesh)
{
    std::vector<std::wstring> names;
    for (IStlDependencyFileIO* f : mesh.GetDependencies().GetFileIOs())
        names.push_back(f->GetName());
    return names;
}

bool Holds(const std::vector<std::wstring>& names, const std::wstring& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A cube whose mesh element also carries element info and an (empty) no-support zone.
void WriteMeshWithDependencies(const std::wstring& path)
{
    MStlBase cube;
    fixtures::AddCube(cube, 10);
    ASSERT_TRUE(meshxml::WriteMeshElement(path, cube, {}, false, [](MSAXWriter& w) {
        w.WriteStartTag(L"ElementInfo");
        w.WriteStartTag(L"DefaultEdgeThickness");
        SaxWriteValue(w, L"Diameter1", 150);
        SaxWriteValue(w, L"Diameter2", 250);
        w.WriteEndTag(L"DefaultEdgeThickness");
        w.WriteEndTag(L"ElementInfo");
        w.WriteStartTag(L"SurfaceZones");
        w.WriteStartTag(L"NoSupportZone");
        w.WriteValue(L"NumTriangles", 0u);
        w.WriteEndTag(L"NoSupportZone");
        w.WriteEndTag(L"SurfaceZones");
    }));
}

// The dependency elements as the mesh writes them, for comparing two meshes.
std::string DependencyXml(MStlBase& mesh, const meshxml::Scratch& dir, const char* name)
{
    const std::wstring path = dir.File(name);
    meshxml::WriteXml(path, [&](MSAXWriter& w) { meshxml::WriteDependencies(w, mesh); });
    std::ifstream in(hvn::win::WideToUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Mesh element reads in a process that has not registered the parsers yet.
bool MeshElementReadsRegisterOnce()
{
    if (IsRegistered(L"ElementInfo") || IsRegistered(L"SurfaceZones"))
        return false;
    meshxml::Scratch dir;
    const std::wstring xml = dir.File("mesh.xml");
    WriteMeshWithDependencies(xml);
    MStlBase first;
    MStlBase second;
    meshxml::ReadMeshElement(xml, first);
    meshxml::ReadMeshElement(xml, second);
    bool ok = true;
    for (const std::wstring& kind : kKinds) {
        ok = ok && Holds(SectionNames(first), kind) && Holds(SectionNames(second), kind);
        const auto& parsers = GetFileIOParsers();
        ok = ok && std::count_if(parsers.begin(), parsers.end(), [&](IStlDependencyFileIOParser* p) {
                       return p->GetElementName() == kind;
                   }) == 1;
    }
    return ok;
}

// A native read in a process that has not registered the parsers yet. The image is made in
// a forked child, whose mesh element read registers nothing here.
bool NativeReadRegisters()
{
    const auto fail = [](const char* why) {
        std::fprintf(stderr, "%s\n", why);
        return false;
    };
    if (IsRegistered(L"ElementInfo") || IsRegistered(L"SurfaceZones"))
        return fail("registered before any read");
    meshxml::Scratch dir;
    const std::wstring xml = dir.File("mesh.xml");
    const std::string native = hvn::win::WideToUtf8(dir.File("mesh.bin"));
    WriteMeshWithDependencies(xml);
    const pid_t child = fork();
    if (child == 0) {
        MStlBase mesh;
        meshxml::ReadMeshElement(xml, mesh);
        const meshxml::Bytes bytes = meshxml::WriteNative(mesh);
        std::ofstream(native, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        _exit(Holds(SectionNames(mesh), L"ElementInfo") && Holds(SectionNames(mesh), L"SurfaceZones") ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return fail("no native image");
    if (IsRegistered(L"ElementInfo") || IsRegistered(L"SurfaceZones"))
        return fail("registered by the child");

    std::ifstream in(native, std::ios::binary);
    const meshxml::Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    MStlBase mesh;
    if (bytes.empty() || meshxml::ReadNative(bytes, mesh) != 0 || mesh.CountTriangles() != 12u)
        return fail("native read failed");
    for (const std::wstring& kind : kKinds)
        if (!Holds(SectionNames(mesh), kind))
            return fail("a dependency section was skipped");

    // The same data as the mesh element gives.
    MStlBase fromXml;
    meshxml::ReadMeshElement(xml, fromXml);
    const std::string a = DependencyXml(mesh, dir, "a.xml"), b = DependencyXml(fromXml, dir, "b.xml");
    if (a.find("<Diameter2>250</Diameter2>") == std::string::npos || a != b)
        return fail("the native image lost data");
    return true;
}

} // namespace

TEST(KernelDependencyParsers, NativeFileReaderRegistersThem)
{
    // Re-executed, so the process is fresh whichever test ran here before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(NativeReadRegisters() ? 0 : 1), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, "fast");
}

TEST(KernelDependencyParsers, MeshElementReaderRegistersThemOnce)
{
    // Re-executed, so the process is fresh whichever test ran here before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(MeshElementReadsRegisterOnce() ? 0 : 1), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, "fast");
}
