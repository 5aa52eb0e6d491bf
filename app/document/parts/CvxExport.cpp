#include "document/parts/CvxExport.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "base/files/MTag.h"
#include "common/files/MFile.h"
#include "common/files/MFileMemory.h"
#include "common/files/MFileName.h"
#include "common/MInternalUnits.h"
#include "document/CorvanDoc.h"
#include "document/dialogs/FileDialogs.h"
#include "document/parts/PartContainer.h"
#include "document/project/ProjectFile.h"
#include "fixtures/export/FixtureCvxScene.h"
#include "fixtures/items/MFBasePlate.h"
#include "fixtures/items/MFBeam.h"
#include "fixtures/items/MFFixture.h"
#include "fixtures/items/MFFixtureData.h"
#include "fixtures/placement/FixtureOutput.h"
#include "fixtures/placement/FixtureGridWork.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "model/operations/commands/PartsByMail.h"
#include "model/operations/commands/SectionExport.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "visual/PartContainerImage.h"
#include "visual/VisualObjects.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::wstring g_converterPath;
CvxExportAsker g_exportAsker = nullptr;

void ShowMessage(unsigned id)
{
    AfxMessageBox(id, MB_OK | MB_ICONERROR);
}

// The file the program's own file layer opens for the same name (separators, drive roots).
fs::path ToPath(const std::wstring& path)
{
    return fs::path(hvn::win::ToFsPath(path));
}

// The path with its extension replaced (or added).
std::wstring WithExtension(const std::wstring& path, const wchar_t* extension)
{
    const size_t dot = path.find_last_of(L'.');
    const size_t sep = path.find_last_of(L"\\/");
    const std::wstring stem = dot == std::wstring::npos || (sep != std::wstring::npos && dot < sep) ? path : path.substr(0, dot);
    return stem + extension;
}

// Writes the bytes into a new file beside the target (never one that was there) and renames
// it over the target only when all were written.
bool WriteWhole(const std::wstring& target, const std::vector<uint8_t>& head, const std::vector<uint8_t>& tail)
{
    hvn::win::SiblingFile sibling(target);
    if (!sibling.IsOpen())
        return false;
    // Through the handle held since the file was made, not by its name.
    for (const std::vector<uint8_t>* part : {&head, &tail})
        for (size_t at = 0; at < part->size();) {
            const ssize_t n = ::write(sibling.Handle(), part->data() + at, part->size() - at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            at += size_t(n);
        }
    return sibling.ReplaceTarget();
}

bool ReadWhole(const std::wstring& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(ToPath(path), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

CvxExportChoice AllTicked(const std::vector<CorvanCore::Part*>&, const std::vector<bool>& ticked,
                          CorvanCore::DataSet*)
{
    CvxExportChoice choice;
    choice.ok = true;
    choice.ticked = ticked;
    return choice;
}

CorvanCore::Database* AppDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

std::vector<CorvanCore::Part*> MainParts()
{
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::Database* database = AppDatabase())
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(database->GetMainDataSet()))
            parts.push_back(part);
    return parts;
}

} // namespace

bool GoOnWithoutUserSystems()
{
    CorvanCore::Database* database = AppDatabase();
    if (!database || Corvan::CountCoordinateSystems(database->GetMainDataSet()) == 0)
        return true;
    return AfxMessageBox(kCvxUcsQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void SetCvxConverterPath(const std::wstring& path)
{
    g_converterPath = path;
}

std::wstring GetCvxConverterPath()
{
    if (!g_converterPath.empty())
        return g_converterPath;
    MFileName module;
    if (!module.FILL_WITH_MODULE_PATH())
        return L"cvx2stl.exe";
    return std::wstring(module.GET_DRIVE_DIR_PARTS(true)) + L"cvx2stl.exe";
}

void SetCvxExportAsker(CvxExportAsker asker)
{
    g_exportAsker = asker;
}

bool WriteCvxScene(const std::vector<CorvanCore::Part*>& parts, MFile& file)
{
    return Holdrex::Utilities::WriteFixturesCvx(file, parts, {}, Holdrex::Utilities::CvxSceneStyle::PartContainer);
}

namespace {

// The container of the scene the writer gives: the "HVNZIP" header, compressed, enciphered
// with the password when it is not empty, written whole over the target.
bool WriteSceneContainer(const std::wstring& path, const CString& password, const std::function<bool(MFile&)>& scene)
{
    MFileMemory memory;
    if (!memory.OPEN_WRITE(1 << 16, nullptr))
        return false;
    MTag root("HVNZIP", 2, 1);
    const bool written = root.WRITE(memory) && scene(memory) && root.UPDATE_SKIP(memory);
    if (!written) {
        memory.CLOSE();
        ShowMessage(kContainerWriteError);
        return false;
    }
    const int64_t size = memory.SIZE();
    std::vector<uint8_t> plain(memory.GET_BUFFER(), memory.GET_BUFFER() + size);
    memory.CLOSE();
    const std::vector<uint8_t> image = vis::PackPartContainer(plain, ContainerPasswordBytes(password));
    if (!WriteWhole(path, image, {})) {
        ShowMessage(kContainerWriteError);
        return false;
    }
    return true;
}

} // namespace

bool ExportFixtureScene(const CString& password, const std::wstring& path, const FixtureSceneChoice& choice,
                        CorvanCore::DataSet* set)
{
    std::vector<CorvanCore::Part*> parts;
    std::vector<Holdrex::IHoldrexDataItem*> items;
    if (set) {
        if (choice.parts)
            for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
                parts.push_back(part);
        const auto add = [&items](const auto& found) { items.insert(items.end(), found.begin(), found.end()); };
        if (choice.fixtures) {
            std::vector<Holdrex::MFFixture*> fixtures;
            Holdrex::CollectFixtures(set, fixtures);
            // Fixtures not yet built are built first; one that cannot be goes in as its
            // preview, and the user hears of it once.
            bool built = true;
            if (Holdrex::MFFixtureData* data = Holdrex::GetOrCreateFixtureData(*set))
                for (Holdrex::MFFixture* fixture : fixtures) {
                    int code = 0;
                    if (!fixture->meshReady && !Holdrex::FinishFixture(*data, *fixture, code))
                        built = false;
                }
            if (!built)
                ShowMessage(kFixtureMeshesMissing);
            add(fixtures);
        }
        if (choice.basePlates) {
            std::vector<Holdrex::MFBasePlate*> plates;
            Holdrex::CollectBasePlates(set, plates);
            add(plates);
        }
        if (choice.beams) {
            std::vector<Holdrex::MFBeam*> beams;
            Holdrex::CollectBeams(set, beams);
            add(beams);
        }
    }
    if (parts.empty() && items.empty()) {
        ShowMessage(kFixtureSceneEmpty);
        return false;
    }
    return WriteSceneContainer(path, password, [&](MFile& file) {
        return Holdrex::Utilities::WriteFixturesCvx(file, parts, items);
    });
}

bool WriteCvxFile(const std::wstring& path, const CString& password, const std::vector<CorvanCore::Part*>& parts,
                  bool withConverter)
{
    if (!WriteSceneContainer(path, password, [&parts](MFile& file) { return WriteCvxScene(parts, file); }))
        return false;
    if (!withConverter)
        return true;
    const std::wstring exe = WithExtension(path, L".exe");
    if (!AttachCvxConverter(path, exe))
        return false; // the container stays: the export is not lost
    // The container was only a step towards the executable.
    std::error_code ec;
    fs::remove(ToPath(path), ec);
    return true;
}

bool AttachCvxConverter(const std::wstring& cvxPath, const std::wstring& exePath)
{
    std::vector<uint8_t> converter;
    if (!ReadWhole(GetCvxConverterPath(), converter) || converter.empty()) {
        ShowMessage(kCvxConverterMissing);
        return false;
    }
    static const char kMarker[] = "Invalid CVX timecode";
    const size_t markerLength = sizeof kMarker - 1;
    const auto found = std::search(converter.begin(), converter.end(), kMarker, kMarker + markerLength);
    char size[32];
    const int n = std::snprintf(size, sizeof size, " %8d", int(std::min<size_t>(converter.size(), 0x7FFFFFFF)));
    const size_t at = size_t(found - converter.begin()) + markerLength + 1;
    if (found == converter.end() || at + size_t(n) + 1 > converter.size()) {
        ShowMessage(kCvxConverterUnknown);
        return false;
    }
    std::memcpy(converter.data() + at, size, size_t(n) + 1);
    std::vector<uint8_t> container;
    if (!ReadWhole(cvxPath, container) || !WriteWhole(exePath, converter, container)) {
        ShowMessage(kCvxCannotCreateExe);
        return false;
    }
    return true;
}

bool SaveCvxWithDialog(bool& cancelled, const std::wstring& path, CorvanCore::Part* part, bool preselectSelected)
{
    cancelled = false;
    std::vector<CorvanCore::Part*> offered;
    std::vector<bool> ticked;
    if (part) {
        offered.push_back(part);
        ticked.push_back(true);
    } else {
        offered = MainParts();
        for (CorvanCore::Part* p : offered)
            ticked.push_back(!preselectSelected || p->IsSelected());
    }
    const CvxExportChoice choice = (g_exportAsker ? g_exportAsker : AllTicked)(offered, ticked, nullptr);
    if (!choice.ok) {
        cancelled = true;
        return false;
    }
    std::vector<CorvanCore::Part*> parts;
    for (size_t i = 0; i < offered.size() && i < choice.ticked.size(); ++i)
        if (choice.ticked[i])
            parts.push_back(offered[i]);
    if (parts.empty())
        return false;
    CorvanCore::OperationContract contract;
    CorvanCore::CreateOperationContract(contract);
    if (!CorvanCore::ValidateOperationContract(contract,
                                               std::vector<CorvanCore::IDataItem*>(parts.begin(), parts.end())))
        return false;
    return WriteCvxFile(path, choice.password, parts, choice.withConverter);
}

bool SaveCvxScripted(bool stlFolder, const std::wstring& path, const CString& password, CCorvanDoc* document,
                     int partIndex)
{
    (void)document;
    std::vector<CorvanCore::Part*> all = MainParts();
    if (stlFolder) {
        bool ok = true;
        for (CorvanCore::Part* part : all) {
            CorvanCore::Utilities::TempTransformedStl placed(part, true);
            MFile out;
            const std::wstring file = path + L"/" + part->GetName() + L".stl";
            ok = out.OPEN_WRITE(MFileName(file.c_str())) && part->GetStl()->WriteBinaryStl(out, true) && ok;
            out.CLOSE();
        }
        return ok;
    }
    std::vector<CorvanCore::Part*> parts;
    if (partIndex == -2) {
        for (CorvanCore::Part* part : all)
            if (part->IsSelected())
                parts.push_back(part);
    } else if (partIndex == -1) {
        parts = all;
    } else if (partIndex >= 0 && size_t(partIndex) < all.size()) {
        parts.push_back(all[size_t(partIndex)]);
    } else {
        return false;
    }
    return WriteCvxFile(path, password, parts, false);
}

void ExportCvx(CCorvanDoc& document)
{
    (void)document;
    if (!GoOnWithoutUserSystems())
        return;
    std::vector<CorvanCore::Part*> offered;
    std::vector<bool> ticked;
    for (CorvanCore::Part* part : MainParts())
        if (part->IsSelected()) {
            offered.push_back(part);
            ticked.push_back(true);
        }
    // The fixtures of the main data set follow the parts.
    CorvanCore::Database* database = AppDatabase();
    const CvxExportChoice choice = (g_exportAsker ? g_exportAsker : AllTicked)(
        offered, ticked, database ? database->GetMainDataSet() : nullptr);
    if (!choice.ok)
        return;
    std::vector<CorvanCore::Part*> parts;
    for (size_t i = 0; i < offered.size() && i < choice.ticked.size(); ++i)
        if (choice.ticked[i])
            parts.push_back(offered[i]);
    for (const std::shared_ptr<CorvanCore::Part>& part : choice.fixtureParts)
        if (part)
            parts.push_back(part.get());
    if (parts.empty())
        return;
    CString filter, title;
    filter.LoadString(choice.withConverter ? 35708 : 35711);
    title.LoadString(choice.withConverter ? 35656 : 35657);
    const wchar_t* extension = choice.withConverter ? L"exe" : L"cvx";
    const std::wstring initial = parts.size() == 1 ? parts[0]->GetName() + L"." + extension : std::wstring();
    std::unique_ptr<CFileDialogCorvanForm> dialog(CreateFileDialogCorvan(
        FALSE, extension, initial.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING, filter, nullptr));
    dialog->SetTitle(static_cast<LPCWSTR>(title));
    if (dialog->DoModal() != IDOK)
        return;
    const std::wstring path = WithExtension(static_cast<LPCWSTR>(dialog->GetPathName()), L".cvx");
    WriteCvxFile(path, choice.password, parts, choice.withConverter);
}

namespace {

void Warn(unsigned id)
{
    AfxMessageBox(id, MB_OK | MB_ICONWARNING);
}

// Writes the polylines through the installed writer; false after its warning.
bool WriteIges(const std::wstring& path, const std::vector<std::vector<float>>& polylines)
{
    std::unique_ptr<CorvanCore::IIgesPolylineWriter> writer = CorvanCore::CreateIgesPolylineWriter();
    if (!writer || !writer->CreateParameterFile()) {
        Warn(kIgesParameterFile);
        return false;
    }
    if (!writer->CreateDirectoryFile()) {
        Warn(kIgesDirectoryFile);
        writer->Finish();
        return false;
    }
    bool ok = true;
    for (const std::vector<float>& line : polylines) {
        std::vector<MMPoint3d<float>> points;
        for (size_t i = 0; i + 2 < line.size(); i += 3)
            points.emplace_back(line[i], line[i + 1], line[i + 2]);
        ok = writer->AddPolyline(uint32_t(points.size()), points, 0) && ok;
    }
    if (!ok)
        Warn(kIgesWriteFailed);
    if (!writer->FlushTemporaryFiles() || !writer->WriteIgesFile(path)) {
        Warn(kIgesWriteFailed);
        ok = false;
    }
    writer->Finish();
    return ok;
}

} // namespace

void ExportWireframeAsIges(CCorvanDoc& document)
{
    (void)document;
    if (!GoOnWithoutUserSystems())
        return;
    std::wstring folder;
    bool first = true;
    for (CorvanCore::Part* part : MainParts()) {
        if (!part->IsSelected())
            continue;
        // The part name read as a path: its extension dropped, "_wireframe.igs" added; the
        // first part's folder stays for the others.
        std::wstring name = part->GetName();
        const size_t sep = name.find_last_of(L"\\/");
        if (first && sep != std::wstring::npos)
            folder = name.substr(0, sep + 1);
        first = false;
        if (sep != std::wstring::npos)
            name = name.substr(sep + 1);
        name = folder + WithExtension(name, L"") + L"_wireframe.igs";
        CString filter, title;
        filter.LoadString(35710);
        title.LoadString(35659);
        std::unique_ptr<CFileDialogCorvanForm> dialog(CreateFileDialogCorvan(
            FALSE, L"igs", name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING, filter, nullptr));
        dialog->SetTitle(static_cast<LPCWSTR>(title));
        if (dialog->DoModal() != IDOK)
            continue;
        ExportIgesBorders(part->GetStl(), static_cast<LPCWSTR>(dialog->GetPathName()));
    }
}

std::vector<std::vector<float>> PartWireframePolylines(CorvanCore::Part& part)
{
    return MeshWireframePolylines(part.GetStl());
}

bool ExportIgesBorders(MStlBase* mesh, const std::wstring& path)
{
    return WriteIges(path, MeshWireframePolylines(mesh));
}

std::vector<std::vector<float>> MeshWireframePolylines(MStlBase* mesh)
{
    std::vector<std::vector<float>> polylines;
    if (!mesh)
        return polylines;
    MStlDataWireFrame& wireframe = mesh->EnsureWireframe();
    wireframe.Refresh();
    const double units = std::max(1.0, std::floor(StdBase::MInternalUnits::Get()));
    for (MStlSurfaceBorderContour* contour = wireframe.GetFirst(); contour; contour = contour->next) {
        std::vector<float> line;
        const MStlContourPoint* r = contour->GetFirst();
        for (int32_t i = 0; r && i < contour->GetCount(); ++i, r = r->next)
            line.insert(line.end(), {float(r->point->x / units), float(r->point->y / units), float(r->point->z / units)});
        if (contour->IsClosed() && line.size() >= 3)
            line.insert(line.end(), line.begin(), line.begin() + 3);
        // A polyline needs two points.
        if (line.size() >= 6)
            polylines.push_back(std::move(line));
    }
    return polylines;
}

void InstallCvxMailWriter()
{
    GetPartsByMailServices().writePartContainer =
        [](const std::vector<CorvanCore::Part*>& parts, const std::wstring& path, const std::wstring& password,
           bool selfExtracting) {
            // The executable is made from a container beside it.
            const std::wstring target = selfExtracting ? WithExtension(path, L".cvx") : path;
            return WriteCvxFile(target, CString(password.c_str()), parts, selfExtracting);
        };
}

void CCorvanDoc::OnExportCvx()
{
    ExportCvx(*this);
}

void CCorvanDoc::OnExportWireframeAsIges()
{
    ExportWireframeAsIges(*this);
}
