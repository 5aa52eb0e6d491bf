#include "document/project/ProjectInformation.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "document/FileNameParts.h"
#include "platform/mfc/CString.h"
#include "platform/win/files/Paths.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/SAXError.h"

namespace {

// The names of the elements that enclose the element being handled, below the project
// element, joined by "/".
std::wstring EnclosingPath(MSAXReader& reader)
{
    const unsigned int depth = reader.GetNumParentTags();
    std::wstring path;
    for (unsigned int level = depth; level-- > 1;) {
        if (!path.empty())
            path += L'/';
        path += reader.GetParentTag(int(level));
    }
    return path;
}

} // namespace

// ---- the scan ------------------------------------------------------------------------------

void ProjectSAXHandler::Reset()
{
    entries.clear();
    expectId = false;
    partCounter = -1;
    supportCounter = -1;
    hasFixtures = false;
    sceneCount = 0;
    machineCount = 0;
    projectFileType.clear();
    compatibility = MSAXCompatibilityInfo();
}

bool ProjectSAXHandler::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    const unsigned int depth = reader.GetNumParentTags();
    if (depth == 0)
        return true; // the project element itself
    const std::wstring path = EnclosingPath(reader);
    if (path.empty()) {
        if (tag == L"CompatibilityInfo")
            reader.PushTagHandler(&compatibility);
        return true;
    }
    if (path == L"Database/Corvan/CorvanCore/Database/DataSet/Objects") {
        if (tag == L"Machine") {
            ++machineCount;
            return false;
        }
        if (tag == L"Beam" || tag == L"Fixture" || tag == L"BasePlate") {
            hasFixtures = true;
            return false;
        }
        return true;
    }
    if (path == L"Database/Scenes") {
        if (tag == L"Scene") {
            ++sceneCount;
            return false;
        }
        return true;
    }
    if (path == L"Database/Objects/Object") {
        if (tag == L"Stl" || tag == L"EjectorPinStl") {
            ++partCounter;
            Entry entry;
            entry.partIndex = partCounter;
            entries.push_back(entry);
            expectId = true;
            return true;
        }
        if (tag == L"Platform") {
            ++machineCount;
            return false;
        }
        if (tag == L"Holdrex") {
            hasFixtures = true;
            return false;
        }
        return tag == L"Support";
    }
    if (path == L"ProjectInfo/Corvan/ProjectFileType") {
        if (tag == L"Type")
            reader.ReadValue(projectFileType);
        return false;
    }
    if (path == L"Database/Objects/Object/Stl" || path == L"Database/Objects/Object/EjectorPinStl") {
        if (tag == L"Label" && !entries.empty())
            reader.ReadValue(entries.back().label);
        return false;
    }
    if (path == L"Database/Objects/Object/Support") {
        if (tag == L"SupportedStl") {
            ++supportCounter;
            unsigned int id = 0;
            if (reader.ReadValue(id))
                for (Entry& entry : entries)
                    if (entry.id == id) {
                        entry.supported = true;
                        entry.supportIndex = supportCounter;
                    }
        }
        return false;
    }
    return true;
}

void ProjectSAXHandler::SetID(unsigned int id)
{
    if (!expectId)
        return;
    if (!entries.empty())
        entries.back().id = id;
    expectId = false;
}

namespace Corvan {

ProjectFileInformation::ProjectFileInformation() : m_handler(std::make_unique<ProjectSAXHandler>()) {}

bool ProjectFileInformation::Scan(const std::wstring& path)
{
    m_handler->Reset();
    try {
        MSAXReader reader;
        reader.Parse(path.c_str(), m_handler.get());
    } catch (const MSAXError::MGeneric&) {
        return false;
    }
    return true;
}

bool ProjectFileInformation::IsCurrentFormat() const
{
    const MSAXCompatibilityInfo& info = m_handler->compatibility;
    if (info.GetProductInfo().m_productLine != L"Corvan")
        return false;
    const MSAXFileVersionInfo& version = info.GetFileVersionInfoW();
    return version.GetVersionMajor() > 1 || (version.GetVersionMajor() == 1 && version.GetVersionMinor() > 0);
}

bool ProjectFileInformation::HasLegacyScenesOption() const
{
    // Unsigned on purpose: more platforms than scenes also offers the option.
    const uint32_t difference = uint32_t(m_handler->sceneCount) - uint32_t(m_handler->machineCount);
    return !IsCurrentFormat() && difference > 2;
}

bool ProjectFileInformation::HasPlatformsOption() const
{
    return m_handler->machineCount != 0 && !(IsCurrentFormat() && m_handler->projectFileType == L"PartFile");
}

int32_t GetPartIndex(MStlBase* mesh)
{
    const PartIndex* index = MStlDependency<PartIndex>::FindData(mesh);
    return index ? index->value : -1;
}

void AttachPartIndex(MStlBase* mesh, int32_t value)
{
    if (!mesh)
        return;
    MStlDependency<PartIndex>::GetOrCreate(mesh)->data->value = value;
}

void RemovePartIndex(MStlBase* mesh)
{
    if (mesh)
        MStlDependency<PartIndex>::DetachAll(mesh);
}

} // namespace Corvan

// ---- the selection record -------------------------------------------------------------------

void PartSelection::Reset()
{
    *this = PartSelection();
}

bool PartSelection::IsPartIncluded(int32_t partIndex)
{
    if (partIndex == -1)
        partIndex = ++partCounter;
    return std::find(excludedParts.begin(), excludedParts.end(), partIndex) == excludedParts.end();
}

bool PartSelection::IsNextObjectIncluded()
{
    ++objectCounter;
    return std::find(excludedObjects.begin(), excludedObjects.end(), objectCounter) == excludedObjects.end();
}

// ---- the selection dialog's choices -------------------------------------------------------

void PartSelectChoices::Fill(const Corvan::ProjectFileInformation& information, bool scanned)
{
    rows.clear();
    fixtures = fixturesEnabled = legacyScenes = platforms = false;
    if (!scanned)
        return;
    const ProjectSAXHandler& scan = information.GetHandler();
    legacyScenes = information.HasLegacyScenesOption();
    platforms = information.HasPlatformsOption();
    // Files of versions before 11 offer neither option.
    const MSAXProductInfo& writtenBy = scan.compatibility.GetProductInfo();
    if (writtenBy.m_productLine == L"Corvan" && writtenBy.m_major < 11)
        legacyScenes = platforms = false;
    for (size_t i = 0; i < scan.entries.size(); ++i) {
        Row row;
        row.entry = int32_t(i);
        row.part = !platforms;
        row.hasSupports = scan.entries[i].supported;
        row.supports = row.hasSupports && row.part;
        rows.push_back(row);
    }
    fixtures = fixturesEnabled = scan.hasFixtures;
}

void PartSelectChoices::SetPart(size_t row, bool checked)
{
    if (row >= rows.size())
        return;
    rows[row].part = checked;
    if (rows[row].hasSupports)
        rows[row].supports = checked;
}

void PartSelectChoices::SetSupports(size_t row, bool checked)
{
    if (row >= rows.size() || !rows[row].hasSupports)
        return;
    rows[row].supports = checked;
    if (checked)
        rows[row].part = true;
}

void PartSelectChoices::ApplyTo(PartSelection& record, const Corvan::ProjectFileInformation& information) const
{
    record.Reset();
    const ProjectSAXHandler& scan = information.GetHandler();
    for (const Row& row : rows) {
        if (row.entry < 0 || size_t(row.entry) >= scan.entries.size())
            continue;
        const ProjectSAXHandler::Entry& entry = scan.entries[size_t(row.entry)];
        // Imported platforms bring all their parts; only without them the part boxes decide.
        if (!row.part && !platforms)
            record.excludedParts.push_back(entry.partIndex);
        if (row.hasSupports && !row.supports && entry.supportIndex >= 0)
            record.excludedObjects.push_back(entry.supportIndex);
    }
    record.importFixtures = fixtures;
    record.importScenes = legacyScenes;
    record.importPlatforms = platforms;
}

// ---- the probe ------------------------------------------------------------------------------

std::wstring GetProjectExtension()
{
    CString text;
    if (text.LoadString(36780) && !text.IsEmpty())
        return std::wstring(text.GetString());
    return L".corvan";
}

bool IsPasswordProtectedContainer(const std::wstring& path)
{
    if (filenameparts::ExtensionOf(path) != L".cvx")
        throw BadFileException("not a part container");
    // The signature is all that decides: six bytes, never the whole file.
    std::ifstream in(hvn::win::ToFsPath(path), std::ios::binary);
    if (!in)
        throw BadFileException("cannot open the part container");
    char head[6] = {};
    in.read(head, sizeof head);
    const std::streamsize got = in.gcount();
    if (got < 4)
        throw BadFileException("the part container is empty or truncated");
    const std::string four(head, 4);
    if (four != "HVNC" && four != "HVNZ")
        throw BadFileException("not a part container");
    const std::string six(head, size_t(got));
    return six != "HVNCOM" && six != "HVNZIP";
}

ProbeResult ProbeFile(const std::wstring& path)
{
    ProbeResult result;
    std::error_code error;
    if (!std::filesystem::is_regular_file(hvn::win::ToFsPath(path), error))
        return result;
    const std::wstring extension = filenameparts::ExtensionOf(path);
    if (extension == L".stl") {
        result.partNames.push_back(filenameparts::TitleOf(path));
        result.valid = true;
    } else if (filenameparts::EqualsNoCase(extension, GetProjectExtension())) {
        Corvan::ProjectFileInformation information;
        if (information.Scan(path)) {
            for (const ProjectSAXHandler::Entry& entry : information.GetHandler().entries)
                result.partNames.push_back(entry.label);
            result.valid = true;
        }
    } else if (extension == L".cvx") {
        try {
            result.passwordProtected = IsPasswordProtectedContainer(path);
        } catch (const BadFileException&) {
            result.passwordProtected = false;
        }
    }
    return result;
}
