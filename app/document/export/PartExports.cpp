/*
 * Writes single parts or meshes as STL, UDM text or a point cloud, and holds the dialogs that lead
 * to the latter two. The writers share one pattern: open the file, write, close it, and only then
 * read the file's result to decide between success and the write error message. Changes a writer
 * makes to the mesh for the export are held by scope objects that put them back. The UDM command
 * walks the selected parts and hands each confirmed path to the UDM writer.
 */
#include "document/export/PartExports.h"

#include <cmath>
#include <memory>
#include <optional>

#include "base/system/SystemInfo.h"
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "document/CorvanDoc.h"
#include "document/StatusMessages.h"
#include "document/dialogs/FileDialogs.h"
#include "document/export/PreExportSaver.h"
#include "document/parts/PartSaving.h"
#include "kernel/formats/export/UdmText.h"
#include "common/MInternalUnits.h"
#include "common/strings/CharacterSetConversions.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/ApplicationFiles.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"

namespace {

constexpr UINT kCannotCreate = 34699;
constexpr UINT kWriteError = 563;
constexpr UINT kWritingUdm = 36771;
constexpr UINT kUdmFilter = 36772;
constexpr UINT kUdmTitle = 36773;
constexpr UINT kPointCloudFilter = 35705;
constexpr UINT kPointCloudTitle = 35645;

constexpr UINT kWritingStl = 34122;

// Ties the status message to a scope, so that it also ends on the early returns of the writers.
struct StatusScope {
    StatusMessageScope scope;
    StatusScope(UINT text, const std::wstring& path) { BeginStatusMessage(scope, text, path.c_str()); }
    ~StatusScope() { EndStatusMessage(scope); }
};

} // namespace

std::string ProgramVersionText()
{
    MVersionInfo version;
    if (!version.GET_MODULE_VERSION_INFO(nullptr))
        return std::string();
    return hvn::win::FormatA("V%d.%d.%d.%d", int(version.GET_VERSION_VALUE(0)), int(version.GET_VERSION_VALUE(1)),
                             int(version.GET_VERSION_VALUE(2)), int(version.GET_VERSION_VALUE(3)));
}

bool ExportStl(const std::wstring& path, MStlBase* mesh, int variant)
{
    // The comparison relies on the variants being numbered without gaps from kStlAscii to
    // kStlColoured; a new variant has to extend this range and the choice below.
    if (!mesh || variant < kStlAscii || variant > kStlColoured)
        return false;
    // A large buffer: binary STL of millions of triangles is written in few system calls.
    MFile file(0x40000);
    if (!file.OPEN_WRITE(MFileName(path.c_str()))) {
        ShowPartFileMessage(kCannotCreate, L"The file %s cannot be created.", MB_ICONERROR, path);
        return false;
    }
    StatusScope status(kWritingStl, path);
    // The two writers answer differently: the ASCII one with a number that is negative on failure,
    // the binary one with a plain success flag.
    bool written = variant == kStlAscii ? mesh->WriteAsciiStl(file) >= 0
                                        : mesh->WriteBinaryStl(file, variant == kStlColoured);
    file.CLOSE();
    // The file's result is read after the close, so that an error while the last buffered bytes go
    // out counts as well.
    if (!written || file.GET_RESULT() != 0) {
        ShowPartFileMessage(kWriteError, L"The file could not be written completely.", MB_ICONERROR);
        return false;
    }
    return true;
}

void AddToRecentFiles(const std::wstring& path)
{
    if (CWinApp* app = AfxGetApp())
        app->AddToRecentFileList(path.c_str());
}

// The file is created before the part is looked at, which is why a part without a mesh still
// leaves an empty file.
bool ExportUdm(const std::wstring& path, CorvanCore::Part* part)
{
    StatusScope status(kWritingUdm, path);
    MFile file;
    if (!file.OPEN_ASCII_WRITE(MFileName(path.c_str()))) {
        ShowPartFileMessage(kCannotCreate, L"The file %s cannot be created.", MB_ICONERROR, path);
        return false;
    }
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    bool written = true;
    if (mesh) {
        // Has to live until WriteUdmMesh is done, since the mesh is written in the prepared state.
        // It ends with this block, so the mesh has its name, storage and placement back before an
        // error message can appear.
        Export::ScopedStlPreExportSaver prepared(*part, Export::ScopedStlPreExportSaver::All);
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        // localtime_r fills the caller's own structure instead of the static one that localtime
        // shares between threads.
        localtime_r(&now, &local);
        WriteUdmTitle(file, ProgramVersionText(), local);
        WriteUdmGlobalLine(file);
        WriteUdmColours(file);
        WriteUdmLayers(file);
        WriteUdmPropertySets(file);
        written = WriteUdmMesh(*mesh, file, nullptr);
    }
    file.CLOSE();
    if (!written || file.GET_RESULT() != 0) {
        ShowPartFileMessage(kWriteError, L"The file could not be written completely.", MB_ICONERROR);
        return false;
    }
    return true;
}

BEGIN_MESSAGE_MAP(CDlgExportPointCloud, CDialog)
ON_BN_CLICKED(CDlgExportPointCloud::IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CDlgExportPointCloud::CDlgExportPointCloud(CWnd* parent) : CDialog(IDD, parent) {}

// `m_browse` is read here once, so it must be set before DoModal.
BOOL CDlgExportPointCloud::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* browse = GetDlgItem(IDC_BROWSE))
        browse->ShowWindow(m_browse ? SW_SHOW : SW_HIDE);
    return TRUE;
}

void CDlgExportPointCloud::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_PATH, m_path);
    // DDX_Radio stores the zero-based position of the chosen button in its group, so the order of
    // the buttons in the dialog must match the layout numbers of WritePointCloud.
    DDX_Radio(dx, IDC_LAYOUT, m_layout);
}

void CDlgExportPointCloud::OnBrowse()
{
    // Takes over what the user has typed and chosen so far. Without it the UpdateData(FALSE) at
    // the end would set the layout back to its old value, and the file dialog would start from an
    // old path.
    UpdateData(TRUE);
    CString filter, title;
    filter.LoadString(kPointCloudFilter);
    title.LoadString(kPointCloudTitle);
    std::unique_ptr<CFileDialogCorvanForm> dialog(CreateFileDialogCorvan(
        FALSE, L"asc", m_path, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING, filter, this));
    dialog->SetTitle(static_cast<LPCWSTR>(title));
    if (dialog->DoModal() != IDOK)
        return;
    m_path = dialog->GetPathName();
    UpdateData(FALSE);
}

bool WritePointCloud(const std::wstring& path, MStlBase* mesh, int layout)
{
    MFile file;
    if (!file.OPEN_ASCII_WRITE(MFileName(path.c_str())))
        return false;
    // The points are listed in standard storage only; the mesh's own state comes back after.
    std::optional<MStlStorageStateScope> storage;
    if (mesh)
        storage.emplace(mesh, MStlStorageState::Standard);
    // Counted after the switch to standard storage, in the same state the loop below walks.
    // Without a mesh the header is still written, with a count of 0.
    const int32_t count = mesh ? mesh->CountPoints() : 0;
    // Coordinates are kept in internal units; dividing by the units per millimetre gives
    // millimetres. With 1000 units, for example, 12500 is written as 12.500000.
    const double units = std::trunc(StdBase::MInternalUnits::Get());
    std::string text;
    switch (layout) {
    case 0: text = hvn::win::FormatA("6\n0 0 0 0\n%d\n", count); break;
    case 1: text = hvn::win::FormatA("%d\n", count); break;
    default:
        // The doubled percent signs come out as single ones: the header shows "X %f Y %f Z %f"
        // literally, and just the count is filled in.
        text = hvn::win::FormatA("! Point Format = 'X %%f Y %%f Z %%f'\n!\n! Total number of points = %d\n!\n", count);
        break;
    }
    const char* line = layout == 2 ? "X %f Y %f Z %f\n" : "%f %f %f\n";
    bool written = file.WRITE_STRING(text) == text.size();
    text.clear();
    if (mesh)
        for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p && written; p = p->Next()) {
            text += hvn::win::FormatA(line, p->x / units, p->y / units, p->z / units);
            // Lines are collected and written in blocks of a little over 1 MiB, which saves a
            // write call per point. A short write clears `written` and so ends the loop; the rest
            // below 1 MiB goes out after it.
            if (text.size() > (1u << 20)) {
                written = file.WRITE_STRING(text) == text.size();
                text.clear();
            }
        }
    if (written && !text.empty())
        written = file.WRITE_STRING(text) == text.size();
    // Comes after the last use of the point list and before a possible message, so that the mesh
    // is back in its own storage while the message is open.
    storage.reset();
    file.CLOSE();
    if (!written || file.GET_RESULT() != 0) {
        ShowPartFileMessage(kWriteError, L"The file could not be written completely.", MB_ICONERROR);
        return false;
    }
    return true;
}

bool ExportPointCloud(const std::wstring& path, MStlBase* mesh)
{
    CDlgExportPointCloud dialog;
    dialog.m_path = path.c_str();
    dialog.m_browse = false;
    if (dialog.DoModal() != IDOK)
        return false;
    return WritePointCloud(static_cast<LPCWSTR>(dialog.m_path), mesh, dialog.m_layout);
}

// Cancelling one dialog skips that part and goes on to the next selected one. A failed export does
// not stop the loop either, as ExportUdm shows its own message.
void ExportSelectedPartsAsUdm(CCorvanDoc& document)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (!database)
        return;
    CString filter, title;
    filter.LoadString(kUdmFilter);
    title.LoadString(kUdmTitle);
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(database->GetMainDataSet())) {
        if (!part->IsSelected())
            continue;
        std::wstring name = part->GetName();
        // A part's name may hold characters that a file name cannot; the cleaned copy is just the
        // dialog's suggestion, and the part keeps its name.
        MakeValidFileName(name);
        std::unique_ptr<CFileDialogCorvanForm> dialog(CreateFileDialogCorvan(
            FALSE, L"udm", (name + L".udm").c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING, filter,
            nullptr));
        dialog->SetTitle(static_cast<LPCWSTR>(title));
        if (dialog->DoModal() != IDOK)
            continue;
        CWaitCursorScope wait(document);
        ExportUdm(static_cast<LPCWSTR>(dialog->GetPathName()), part);
    }
}

void CCorvanDoc::OnUdmExport()
{
    ExportSelectedPartsAsUdm(*this);
}
