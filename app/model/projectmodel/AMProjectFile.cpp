#include "model/projectmodel/AMProjectFile.h"

#include <algorithm>
#include <map>

#include "model/exchange/HvnSaxProjectWriter.h"
#include "model/projectmodel/AMDatabase.h"
#include "model/projectmodel/ObjectSax.h"
#include "platform/win/Format.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXPersist.h"

namespace HvnAM {
namespace {

using MeshIndex = std::map<const MStlBase*, uint32_t>;

std::wstring TransformText(const MMTransformMatrix& matrix)
{
    double values[16];
    matrix.CopyMatrix(values);
    std::wstring text;
    for (double value : values) {
        if (!text.empty())
            text += L' ';
        text += hvn::win::FormatW(L"%.17g", value);
    }
    return text;
}

bool WriteObject(MSAXWriter& writer, const Object& object)
{
    ObjectSaxWrite content(&object);
    return content.Write(writer);
}

class UniquePartObject : public ISaxProjectObject {
public:
    UniquePartObject(const UniquePart& part, uint32_t number, const MeshIndex& meshes)
        : ISaxProjectObject(L"UniquePart"), m_part(part), m_number(number), m_meshes(meshes)
    {
    }
    bool IsValid() const override { return true; }
    bool Write(MSAXWriter& writer) override
    {
        bool ok = writer.WriteValue(L"Number", hvn::win::FormatW(L"%u", m_number));
        const auto mesh = m_meshes.find(m_part.GetMesh());
        if (mesh != m_meshes.end())
            ok = writer.WriteValue(L"Mesh", hvn::win::FormatW(L"%u", mesh->second)) && ok;
        std::wstring colours;
        for (uint32_t colour : m_part.Colour.colours)
            colours += hvn::win::FormatW(L"%u ", colour);
        colours += hvn::win::FormatW(L"%.9g", double(m_part.Colour.shininess));
        ok = writer.WriteValue(L"Colour", colours) && ok;
        ok = writer.WriteValue(L"MeshTransform", TransformText(m_part.MeshTransform)) && ok;
        return WriteObject(writer, m_part) && ok;
    }

private:
    const UniquePart& m_part;
    uint32_t m_number;
    const MeshIndex& m_meshes;
};

class PlatformObject : public ISaxProjectObject {
public:
    PlatformObject(const Platform& platform, const std::map<const UniquePart*, uint32_t>& parts)
        : ISaxProjectObject(L"Platform"), m_platform(platform), m_parts(parts)
    {
    }
    bool IsValid() const override { return true; }
    bool Write(MSAXWriter& writer) override
    {
        bool ok = WriteObject(writer, m_platform);
        std::map<const Instance*, uint32_t> numbers;
        for (const auto& instance : m_platform.GetInstances()) {
            const uint32_t number = uint32_t(numbers.size());
            numbers.emplace(instance.get(), number);
            MSAXTagWriter element(writer, L"Instance");
            const auto part = m_parts.find(instance->GetUniquePart());
            if (part != m_parts.end())
                ok = writer.WriteValue(L"UniquePart", hvn::win::FormatW(L"%u", part->second)) && ok;
            ok = writer.WriteValue(L"Transform", TransformText(instance->Transform)) && ok;
            ok = WriteObject(writer, *instance) && ok;
        }
        for (const auto& assembly : m_platform.GetAssemblies()) {
            MSAXTagWriter element(writer, L"Assembly");
            ok = writer.WriteValue(L"Name", assembly->Name) && ok;
            for (const Instance* member : assembly->Members) {
                const auto number = numbers.find(member);
                if (number != numbers.end())
                    ok = writer.WriteValue(L"Member", hvn::win::FormatW(L"%u", number->second)) && ok;
            }
        }
        return ok;
    }

private:
    const Platform& m_platform;
    const std::map<const UniquePart*, uint32_t>& m_parts;
};

} // namespace

bool ProjectFileWriter::Write(const std::wstring& path)
{
    Result = ResultOk;
    std::vector<Platform*> platforms = Platforms;
    MeshIndex meshes;
    std::map<const UniquePart*, uint32_t> partNumbers;
    HvnSaxProjectWriter writer;
    writer.LogEnabled = false;
    if (Source) {
        if (platforms.empty())
            for (const auto& platform : Source->GetPlatforms())
                platforms.push_back(platform.get());
        for (const auto& part : Source->GetUniqueParts()) {
            MStlBase* mesh = part->GetMesh();
            if (mesh && meshes.emplace(mesh, uint32_t(meshes.size())).second) {
                auto* object = new MSaxProjectObjectStl(nullptr, mesh, false);
                object->Settings.WriteId = Settings.MeshOption;
                writer.ExchangeObjectList.emplace_back(object, true);
            }
        }
        for (const auto& part : Source->GetUniqueParts()) {
            const uint32_t number = uint32_t(partNumbers.size());
            partNumbers.emplace(part.get(), number);
            writer.ExchangeObjectList.emplace_back(new UniquePartObject(*part, number, meshes), true);
        }
    }
    for (const Platform* platform : platforms)
        if (platform)
            writer.ExchangeObjectList.emplace_back(new PlatformObject(*platform, partNumbers), true);
    if (!writer.Write(path.c_str(), Settings.PlainXml))
        Result = ResultWriteFailed;
    return Result == ResultOk;
}

} // namespace HvnAM
