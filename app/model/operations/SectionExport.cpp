/*
 * Exports the active section contours of the visible, selected parts as DXF text or through an
 * installable IGES writer. Both exports ask for a file name, then let CollectSectionContours fill
 * two lists: the points of all contours in one flat array, and the number of points per contour,
 * which the output loops walk with a running start index. DXF points are turned by a rotation
 * built from the section normal and lose their third coordinate; IGES receives the points as
 * collected. The IGES writer works in stages, and once its parameter file exists each return path
 * calls Finish.
 */
#include "model/operations/commands/SectionExport.h"

#include <charconv>
#include <cmath>

#include <log4cxx/logger.h>

#include "common/strings/LoadResourceText.h"
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "model/scene/parts/Part.h"
#include "model/scene/database/SectionData.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/window/Prompter.h"

namespace CorvanCore {

namespace {

// A function-local static is built on first use, so a factory can be registered from another
// static initialiser without depending on their order.
std::function<std::unique_ptr<IIgesPolylineWriter>()>& WriterFactory()
{
    static std::function<std::unique_ptr<IIgesPolylineWriter>()> factory;
    return factory;
}

void LogError(const std::wstring& text)
{
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Log");
    LOG4CXX_ERROR(logger, text);
}

void Warn(uint32_t textId)
{
    const std::wstring text = LoadResourceText(textId);
    MessageBoxW(nullptr, text.c_str(), LoadResourceText(57344).c_str(), MB_OK | MB_ICONWARNING);
}

size_t CountParts(DataSet& set)
{
    size_t n = 0;
    for (IDataItem* item : set.GetItems())
        if (dynamic_cast<Part*>(item))
            ++n;
    return n;
}

DataSet* ActiveDataSet()
{
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    return db ? db->GetActiveDataSet() : nullptr;
}

void AppendNumber(std::string& out, double value)
{
    // The longest finite double in fixed form takes 317 characters (sign, 309 digits, point, 6
    // decimals), so the buffer holds it. std::to_chars ignores the locale: 1.5 is written as
    // 1.500000 everywhere.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
    out += '\n';
}

void AppendLines(std::string& out, std::initializer_list<const char*> lines)
{
    for (const char* line : lines) {
        out += line;
        out += '\n';
    }
}

} // namespace

std::unique_ptr<IIgesPolylineWriter> CreateIgesPolylineWriter()
{
    return WriterFactory() ? WriterFactory()() : nullptr;
}

void SetIgesPolylineWriterFactory(std::function<std::unique_ptr<IIgesPolylineWriter>()> factory)
{
    WriterFactory() = std::move(factory);
}

namespace SectionExport {

std::vector<Part*> GetExportedParts(DataSet& set)
{
    std::vector<Part*> parts;
    for (IDataItem* item : set.GetItems())
        if (Part* part = dynamic_cast<Part*>(item))
            if (part->IsVisible() && part->IsSelected())
                parts.push_back(part);
    return parts;
}

std::wstring ProposedFileName(DataSet& set, int32_t kind)
{
    const wchar_t* extension = kind == KIND_IGES ? L".igs" : L".dxf";
    // Counts hidden and unselected parts too. A sole part named Gear gives Gear_section.dxf; with
    // two parts the name is Section.dxf.
    if (CountParts(set) == 1)
        for (IDataItem* item : set.GetItems())
            if (Part* part = dynamic_cast<Part*>(item))
                return part->GetName() + L"_section" + extension;
    return std::wstring(L"Section") + extension;
}

bool ChooseSectionExportFile(int32_t kind, std::wstring& fileName)
{
    DataSet* set = ActiveDataSet();
    if (!set || CountParts(*set) == 0)
        return false;
    const bool iges = kind == KIND_IGES;
    // Resource filters separate their fields with '|'; the dialog wants nulls.
    std::wstring filter = LoadResourceText(iges ? 36092 : 35752);
    for (wchar_t& c : filter)
        if (c == L'|')
            c = L'\0';
    // The dialog finds the end of the filter list by two nulls in a row.
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    const std::wstring title = LoadResourceText(iges ? 35662 : 36288);
    std::wstring proposed = ProposedFileName(*set, kind);
    // Zero-filled, and the copy stops at 4095 characters, because wstring::copy adds no terminator
    // itself.
    std::vector<wchar_t> buffer(4096, L'\0');
    proposed.copy(buffer.data(), std::min(proposed.size(), buffer.size() - 1));

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = DWORD(buffer.size());
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = iges ? L"igs" : L"dxf";
    ofn.Flags = OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameW(&ofn))
        return false;
    const std::wstring chosen = buffer.data();
    if (chosen != fileName)
        fileName = chosen;
    return true;
}

// Appends to both lists. One part without section info, or whose cut fails, makes the whole
// collection fail; an empty part list succeeds with nothing added.
bool CollectSectionContours(DataSet& set, const std::vector<Part*>& parts, std::vector<MMPoint3d<float>>& points,
                            std::vector<uint32_t>& counts)
{
    SectionData* sections = GetOrCreateSectionData(set);
    for (Part* part : parts) {
        MStlSectionInfo* info = part->GetSectionInfo();
        if (!info)
            return false;
        info->SetSectionData(sections);
        // The cut walks the standard storage; a compact or parked mesh is switched for it.
        MStlBase* mesh = part->GetStl();
        const MStlStorageState state = mesh ? mesh->GetStorageState() : MStlStorageState::Standard;
        try {
            if (mesh && state != MStlStorageState::Standard)
                mesh->GetHybrid().SetStorageState(MStlStorageState::Standard);
            const bool ok = info->GetActiveSectionPoints(points, counts);
            // Put back before ok is tested, so a cut that returns false also leaves the mesh in
            // its earlier storage state.
            if (mesh && state != MStlStorageState::Standard)
                mesh->GetHybrid().SetStorageState(state);
            if (!ok)
                return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

std::string FormatSectionDxf(const std::vector<MMPoint3d<float>>& points, const std::vector<uint32_t>& counts,
                             const MMPoint3d<double>& normal)
{
    // R = k k^T + n u^T + (k x n)(k x u)^T with u = (0, 0, 1) and k = u x n normalised:
    // the rotation about k that takes u onto n.
    float r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // A zero normal keeps the identity, so x and y pass through unchanged.
    const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (length != 0) {
        const float n[3] = {float(normal.x / length), float(normal.y / length), float(normal.z / length)};
        float k[3] = {-n[1], n[0], 0}; // u x n
        const float kk = k[0] * k[0] + k[1] * k[1];
        // With n along z the cross product vanishes and gives no axis, so y is used. For n = (0,
        // 0, 1) the result is the identity; for (0, 0, -1) x changes sign, and the point (5, 2, 3)
        // is written as (-5, 2).
        if (double(kk) < 2.220446049250313e-15) {
            k[0] = 0;
            k[1] = 1;
            k[2] = 0;
        } else {
            const float l = std::sqrt(kk);
            k[0] /= l;
            k[1] /= l;
        }
        const float u[3] = {0, 0, 1};
        const float kn[3] = {k[1] * n[2] - k[2] * n[1], k[2] * n[0] - k[0] * n[2], k[0] * n[1] - k[1] * n[0]};
        const float ku[3] = {k[1] * u[2] - k[2] * u[1], k[2] * u[0] - k[0] * u[2], k[0] * u[1] - k[1] * u[0]};
        // Traced for n = (1, 0, 0): k = (0, 1, 0), k x n = (0, 0, -1) and k x u = (1, 0, 0), so x
        // takes the old z and y stays. The point (5, 2, 3) is written as (3, 2).
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r[i][j] = k[i] * k[j] + n[i] * u[j] + kn[i] * ku[j];
    }

    std::string out;
    // DXF text alternates a group code line and a value line, so strings are added in pairs; a
    // single one missing would shift everything after it.
    AppendLines(out, {"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1006", "9", "$DIMSCALE", "40", "1.0",
                      "0", "ENDSEC"});
    AppendLines(out, {"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LTYPE", "70", "1", "0", "LTYPE", "2",
                      "CONTINUOUS", "70", "0", "3", "Solid line", "72", "65", "73", "0", "40", "0.000000", "0",
                      "ENDTAB"});
    AppendLines(out, {"0", "TABLE", "2", "LAYER", "70", "1", "0", "LAYER", "2", "0", "70", "0", "62", "7", "6",
                      "CONTINUOUS", "0", "ENDTAB", "0", "ENDSEC"});
    AppendLines(out, {"0", "SECTION", "2", "ENTITIES"});
    size_t first = 0;
    for (uint32_t count : counts) {
        // Counts {4, 1, 3} take points 0 to 3, skip point 4 and take 5 to 7: a lone point makes no
        // polyline but still moves the start. A count reaching past the points ends the entities
        // there.
        if (first + count > points.size())
            break;
        if (count > 1) {
            AppendLines(out, {"0", "POLYLINE", "8", "0", "66", "1", "10", "0.0", "20", "0.0", "30", "0.0"});
            for (size_t i = first; i < first + count; ++i) {
                const float v[3] = {points[i].x, points[i].y, points[i].z};
                const float x = r[0][0] * v[0] + r[0][1] * v[1] + r[0][2] * v[2];
                const float y = r[1][0] * v[0] + r[1][1] * v[1] + r[1][2] * v[2];
                AppendLines(out, {"0", "VERTEX", "8", "0", "10"});
                AppendNumber(out, x);
                out += "20\n";
                AppendNumber(out, y);
            }
            AppendLines(out, {"0", "SEQEND", "8", "0"});
        }
        first += count;
    }
    AppendLines(out, {"0", "ENDSEC", "0", "EOF"});
    return out;
}

bool WriteSectionDxf(const MFileName& name, const std::string& text)
{
    MFile file;
    if (!file.OPEN_WRITE(name)) {
        LogError(L"Section export: cannot open " + std::wstring(name.GET()));
        return false;
    }
    const bool written = file.WRITE(text.data(), unsigned(text.size())) == text.size();
    file.CLOSE();
    // A short write or an error result removes the partial file, so that no truncated drawing
    // stays under the chosen name.
    if (!written || file.GET_RESULT() != 0) {
        name.REMOVE();
        LogError(L"Section export: cannot write " + std::wstring(name.GET()));
        return false;
    }
    return true;
}

namespace {

// The chosen file and the active data set; null on Cancel or without one.
DataSet* ChooseExport(int32_t kind, std::wstring& fileName)
{
    if (!ChooseSectionExportFile(kind, fileName))
        return nullptr;
    return ActiveDataSet();
}

} // namespace

bool ExportSectionToDxf()
{
    std::wstring fileName;
    DataSet* set = ChooseExport(KIND_DXF, fileName);
    if (!set)
        return false;
    std::vector<MMPoint3d<float>> points;
    std::vector<uint32_t> counts;
    // With no visible selected part both lists stay empty, and a DXF without entities is still
    // written.
    if (!CollectSectionContours(*set, GetExportedParts(*set), points, counts))
        return false;
    // Stays zero when the active section index is out of range, which FormatSectionDxf treats as
    // no rotation.
    MMPoint3d<double> normal{0, 0, 0};
    SectionData* sections = GetOrCreateSectionData(*set);
    if (sections && sections->ActiveSection >= 0 && sections->ActiveSection < SectionData::COUNT)
        normal = sections->sections[sections->ActiveSection].NormalVector;
    return WriteSectionDxf(MFileName(fileName.c_str()), FormatSectionDxf(points, counts, normal));
}

bool ExportSectionToIges()
{
    std::wstring fileName;
    DataSet* set = ChooseExport(KIND_IGES, fileName);
    if (!set)
        return false;
    std::unique_ptr<IIgesPolylineWriter> writer = CreateIgesPolylineWriter();
    if (!writer || !writer->CreateParameterFile()) {
        Warn(34963);
        return false;
    }
    if (!writer->CreateDirectoryFile()) {
        Warn(34964);
        writer->Finish();
        return false;
    }
    std::vector<MMPoint3d<float>> points;
    std::vector<uint32_t> counts;
    if (!CollectSectionContours(*set, GetExportedParts(*set), points, counts)) {
        writer->Finish();
        return false;
    }
    uint32_t first = 0;
    for (uint32_t count : counts) {
        // Summed in 64 bits: 4,000,000,000 + 500,000,000 would wrap to 205,032,704 in 32 bits and
        // could pass the test.
        if (uint64_t(first) + count > points.size())
            break;
        if (count > 1 && !writer->AddPolyline(count, points, first)) {
            Warn(34965);
            writer->Finish();
            return false;
        }
        first += count;
    }
    bool ok = writer->FlushTemporaryFiles() && writer->WriteIgesFile(fileName);
    if (!ok)
        Warn(34965);
    // Finish runs even after a failed flush or write, and its own failure warns only if that step
    // succeeded, so the user sees one message.
    if (!writer->Finish()) {
        if (ok)
            Warn(34965);
        ok = false;
    }
    return ok;
}

} // namespace SectionExport

} // namespace CorvanCore
