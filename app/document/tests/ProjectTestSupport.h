#pragma once
// What the document's tests share: a private folder and registry, cube parts, a project
// written through the program's root, and the project header read back as text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/files/Registry.h"
#include "xmlpersist/MSAXReader.h"

namespace projecttest {

// A private folder that also holds the registry and the temporary files of a test.
class Sandbox {
public:
    Sandbox()
    {
        m_previousRegistry = hvn::win::RegistryFolder();
        hvn::win::SetRegistryFolder(m_folder.Path() + "/registry");
        const char* tmp = std::getenv("TMPDIR");
        m_previousTmp = tmp ? tmp : "";
        m_hadTmp = tmp != nullptr;
        const std::string temp = m_folder.Path() + "/tmp";
        std::filesystem::create_directories(temp);
        ::setenv("TMPDIR", temp.c_str(), 1);
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::ClearScript();
    }
    ~Sandbox()
    {
        hvn::win::SetRegistryFolder(m_previousRegistry);
        if (m_hadTmp)
            ::setenv("TMPDIR", m_previousTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        hvn::win::Prompter::ClearLog();
    }
    std::string File(const std::string& name) const { return m_folder.File(name); }
    std::wstring WFile(const std::string& name) const { return hvn::win::Utf8ToWide(File(name)); }
    std::string TempPath() const { return m_folder.Path() + "/tmp"; }

private:
    testsupport::TempFolder m_folder{"corvan-document-"};
    std::string m_previousRegistry;
    std::string m_previousTmp;
    bool m_hadTmp = false;
};

// The parts directly in a data set, in order.
inline std::vector<CorvanCore::Part*> PartsOf(const CorvanCore::DataSet* set)
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, set);
    return parts;
}

inline CorvanCore::Part* CubePart(const std::wstring& name, int32_t size = 10, int32_t x = 0)
{
    auto* mesh = new MStlBase();
    fixtures::AddCube(*mesh, size, x, 0, 0);
    auto* part = new CorvanCore::Part(mesh);
    part->SetName(name);
    return part;
}

inline std::string ReadBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// The plain XML of a written container's header, as written (UTF-16 or UTF-8).
inline std::string ExtractHeader(const std::string& container, const std::string& target)
{
    const std::wstring from = hvn::win::Utf8ToWide(container);
    const std::wstring to = hvn::win::Utf8ToWide(target);
    if (!MSAXReader::ExtractXMLHeader(from.c_str(), to.c_str()))
        return std::string();
    return ReadBytes(target);
}

// Runs xmllint on a file and gives its output; "missing" without the tool.
inline std::string XmlLint(const std::string& arguments)
{
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        return "missing";
    std::string output;
    FILE* pipe = ::popen(("xmllint " + arguments + " 2>&1").c_str(), "r");
    if (!pipe)
        return "missing";
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int status = ::pclose(pipe);
    return status == 0 ? output : "failed: " + output;
}

} // namespace projecttest
