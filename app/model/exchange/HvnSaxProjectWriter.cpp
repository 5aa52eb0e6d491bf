#include "model/exchange/HvnSaxProjectWriter.h"

#include <cstdio>
#include <sstream>

#include "model/exchange/IHvnSaxProjectReporting.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/exchange/HvnSaxProjectReader.h"
#include "platform/win/system/Environment.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/files/Registry.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/xml/MXMLValidate.h"
#include "xmlpersist/SAXCompatibility.h"

namespace {

bool ReadSchemaSetting(std::wstring& schema)
{
    return hvn::win::ReadRegistryString(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove\\Validation", L"Schema", schema);
}

} // namespace

HvnSaxProjectWriter::HvnSaxProjectWriter() = default;

HvnSaxProjectWriter::~HvnSaxProjectWriter()
{
    for (auto& [object, owned] : ExchangeObjectList)
        if (owned)
            delete object;
    ExchangeObjectList.clear();
}

void HvnSaxProjectWriter::AddMesh(MStlBase* mesh)
{
    MMTransformMatrix identity;
    auto* object = new MSaxProjectObjectStl(&identity, mesh, false);
    object->Settings.Compression = MeshCompression;
    ExchangeObjectList.emplace_back(object, true);
}

void HvnSaxProjectWriter::AddMesh(const MRegisteredID<MStlBase>& mesh)
{
    MRegisteredIDRegistry<MStlBase>* registry = MRegisteredIDRegistry<MStlBase>::Instance();
    MRegisteredEntry<MStlBase>* entry = registry ? registry->FindEntry(mesh.value) : nullptr;
    AddMesh(entry ? entry->object : nullptr);
}

bool HvnSaxProjectWriter::Write(const wchar_t* path, bool plainXml)
{
    const std::wstring file = path ? path : L"";
    const IHvnSaxProjectReporting& reports = GetHvnSaxProjectReporting();
    m_writer = std::make_unique<MSAXWriter>();
    const bool opened = plainXml ? m_writer->OpenXMLBase64(file.c_str())
                                 : m_writer->Open(file.c_str(), SAX_ENCRYPTION_HVN32, SAX_COMPRESSION_DEFAULT, true);
    if (!opened) {
        if (LogEnabled)
            reports.ReportProblem(
                hvn::win::FormatW(L"HvnSaxProjectWriter::Write - cannot open %s for writing ", file.c_str()).c_str());
        return false;
    }
    WriteCompatibilityInfo();
    m_writer->WriteStartTag(L"Database");
    WriteTransforms();
    m_writer->WriteStartTag(L"Objects");
    if (!WriteObjects()) {
        m_writer->Close();
        return false;
    }
    m_writer->WriteEndTag(L"Objects");
    WriteDatabaseTail();
    m_writer->WriteEndTag(L"Database");
    m_writer->Close();
    if (LogEnabled)
        reports.ReportIssue(L"HvnSaxProjectWriter::Write - successful");
    if (ValidateAfterWrite && !plainXml)
        ValidateHeader(file);
    return true;
}

bool HvnSaxProjectWriter::WriteCompatibilityInfo()
{
    MSAXCompatibilityInfo info;
    FillExchangeCompatibilityInfo(info);
    info.Write(*m_writer);
    return true;
}

bool HvnSaxProjectWriter::WriteTransforms()
{
    for (auto& [object, owned] : ExchangeObjectList) {
        if (!object || !object->GetTransform())
            continue;
        auto system = std::make_unique<HvnSaxCoordinateSystem>();
        system->Transform = *object->GetTransform();
        system->To = &m_world;
        object->SetCoordinateSystem(system.get());
        m_coordinateSystems.push_back(std::move(system));
    }
    m_writer->WriteStartTag(L"Transforms");
    m_writer->WriteStartTag(L"CoordinateSystems");
    for (const auto& system : m_coordinateSystems)
        system->Write(*m_writer);
    m_writer->WriteEndTag(L"CoordinateSystems");
    m_writer->WriteStartTag(L"World");
    m_world.Write(*m_writer);
    m_writer->WriteEndTag(L"World");
    m_writer->WriteEndTag(L"Transforms");
    return true;
}

bool HvnSaxProjectWriter::WriteObjects()
{
    const IHvnSaxProjectReporting& reports = GetHvnSaxProjectReporting();
    for (auto& [object, owned] : ExchangeObjectList) {
        if (!object || !object->IsValid()) {
            if (LogEnabled)
                reports.ReportProblem(L"HvnSaxProjectWriter::Write - one of the objects is invalid, skipping");
            continue;
        }
        m_writer->WriteStartTag(L"Object");
        const std::wstring& type = object->GetTypeName();
        m_writer->WriteStartTag(type.c_str());
        const bool ok = object->Write(*m_writer);
        m_writer->WriteEndTag(type.c_str());
        if (!ok) {
            if (LogEnabled)
                reports.ReportProblem(L"HvnSaxProjectWriter::Write - failure during STL writing");
            return false;
        }
        m_writer->WriteEndTag(L"Object");
    }
    return true;
}

bool HvnSaxProjectWriter::RunValidation(const std::wstring& documentPath, const std::wstring& schemaPath,
                                        const std::wstring& nameSpace, std::wostream& out)
{
    MXMLValidate validator(documentPath, schemaPath, nameSpace);
    return validator.Validate(out);
}

ProjectSchemaResult ValidateProjectHeader(const std::wstring& containerPath, const ProjectSchemaRunner& run)
{
    ProjectSchemaResult result;
    std::wstring schema;
    if (!ReadSchemaSetting(schema))
        return result;
    result.ran = true;
    wchar_t folder[4096] = {};
    wchar_t name[4096] = {};
    // GetTempFileNameW creates the file exclusively, so nobody else's file is written.
    if (GetTempPathW(4096, folder) == 0 || GetTempFileNameW(folder, L"hdr", 0, name) == 0) {
        result.messages = L"No temporary file for the XML header could be created";
        return result;
    }
    const std::wstring header = name;
    std::wostringstream messages;
    if (MSAXReader::ExtractXMLHeader(containerPath.c_str(), header.c_str()))
        result.valid = run(header, schema, L"urn:harrowgrove", messages);
    else
        messages << L"The XML header could not be extracted from " << containerPath;
    result.messages = messages.str();
    std::remove(hvn::win::ToFsPath(header).c_str());
    return result;
}

void HvnSaxProjectWriter::ValidateHeader(const std::wstring& containerPath)
{
    const ProjectSchemaResult result = ValidateProjectHeader(
        containerPath, [this](const std::wstring& document, const std::wstring& schema, const std::wstring& ns,
                              std::wostream& out) { return RunValidation(document, schema, ns, out); });
    if (!result.ran)
        return;
    if (result.valid)
        MessageBoxW(nullptr, L"XML Header validated", L"Validation Result", MB_OK);
    else
        MessageBoxW(nullptr, result.messages.c_str(), L"Validation Result", MB_OK | MB_ICONERROR);
}
