#pragma once
// Fixture projects for the test operators: meshes, points and planes written into a project
// exchange file in a private folder, read back, and the log lines of "Lib.AutoTesting".
#include "automation/HvnAutoTestingSuite.h"
#include "base/tests/LogCapture.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/exchange/HvnSaxProjectReader.h"
#include "model/exchange/HvnSaxProjectWriter.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace autotest {

struct PointRecord {
    std::wstring label;
    double x, y, z;
};
struct PlaneRecord {
    std::wstring label;
    double c[3], n[3];
};

// A project object of a point or plane, written the way the reader reads it.
class StandaloneObject : public ISaxProjectObject {
public:
    StandaloneObject(const wchar_t* type, std::vector<std::pair<std::wstring, std::wstring>> values)
        : ISaxProjectObject(type), m_values(std::move(values))
    {
    }
    bool IsValid() const override { return true; }
    bool Write(MSAXWriter& writer) override
    {
        for (const auto& [tag, value] : m_values)
            writer.WriteValue(tag.c_str(), value);
        return true;
    }

private:
    std::vector<std::pair<std::wstring, std::wstring>> m_values;
};

inline std::wstring Triple(double a, double b, double c)
{
    return std::to_wstring(a) + L" " + std::to_wstring(b) + L" " + std::to_wstring(c);
}

// Writes the meshes (left with the caller), points and planes; the project's path.
inline std::wstring WriteProject(const testsupport::TempFolder& dir, const std::string& name,
                                 const std::vector<MStlBase*>& meshes, const std::vector<PointRecord>& points = {},
                                 const std::vector<PlaneRecord>& planes = {})
{
    const std::wstring path = hvn::win::Utf8ToWide(dir.File(name));
    HvnSaxProjectWriter writer;
    for (MStlBase* mesh : meshes)
        writer.AddMesh(mesh);
    for (const PointRecord& p : points)
        writer.ExchangeObjectList.emplace_back(
            new StandaloneObject(L"Point3D", {{L"Label", p.label}, {L"Point", Triple(p.x, p.y, p.z)}}), true);
    for (const PlaneRecord& p : planes)
        writer.ExchangeObjectList.emplace_back(
            new StandaloneObject(L"Plane3D", {{L"Label", p.label},
                                              {L"Center", Triple(p.c[0], p.c[1], p.c[2])},
                                              {L"Normal", Triple(p.n[0], p.n[1], p.n[2])}}),
            true);
    EXPECT_TRUE(writer.Write(path.c_str(), false));
    return path;
}

// A mesh with one triangle per given x offset, named `name`.
inline std::unique_ptr<MStlBase> MakeMesh(const wchar_t* name, int triangles = 1)
{
    auto mesh = std::make_unique<MStlBase>();
    mesh->SetName(name);
    for (int i = 0; i < triangles; ++i) {
        const int32_t a[3] = {i * 100, 0, 0}, b[3] = {i * 100 + 50, 0, 0}, c[3] = {i * 100, 50, 0};
        mesh->AddTriangle(a, b, c);
    }
    return mesh;
}

// The names and triangle counts of the meshes in a project file; the meshes are freed.
inline std::vector<std::pair<std::wstring, size_t>> ReadMeshes(const std::wstring& path)
{
    std::vector<std::pair<std::wstring, size_t>> found;
    HvnSaxProjectReader reader;
    if (!reader.Read(path.c_str()))
        return found;
    auto* registry = MRegisteredIDRegistry<MStlBase>::Instance();
    for (const auto& id : reader.GetMeshes()) {
        auto* entry = registry->FindEntry(id.value);
        std::unique_ptr<MStlBase> mesh(entry ? entry->object : nullptr);
        if (mesh)
            found.emplace_back(mesh->GetName(), size_t(mesh->CountTriangles()));
    }
    return found;
}

// The problems (error level) and notes (info level) of "Lib.AutoTesting" while it lives,
// without the exchange files' own progress notes.
class Reports {
public:
    Reports() : m_capture(HvnAutoTestingSuite::LoggerName) {}
    std::vector<std::string> Problems() const { return Of(log4cxx::Level::ERROR_INT); }
    std::vector<std::string> Notes() const { return Of(log4cxx::Level::INFO_INT); }

private:
    std::vector<std::string> Of(int level) const
    {
        std::vector<std::string> lines;
        for (const testlog::Event& e : m_capture.Events())
            if (e.level == level && e.message.rfind("HvnSaxProject", 0) != 0)
                lines.push_back(e.message);
        return lines;
    }
    testlog::Capture m_capture;
};

} // namespace autotest
