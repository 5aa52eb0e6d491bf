#include "ui/mainframe/profiles/ImportProfileDialog.h"

#include <filesystem>
#include <system_error>

#include "base/files/Directory.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Input.h"

namespace {
using S = ProfileTransferSettings;
constexpr DWORD kGenericWrite = 0x40000000u;
constexpr UINT kAdoptFrame = 6210;
} // namespace

const std::array<CDlgImportCorvanProfile::Box, 15> CDlgImportCorvanProfile::kBoxes = {{
    {6211, false, S::ImportGuiProfile, 0},
    {6212, false, S::ImportPreferenceSet, 0},
    {6199, false, S::ImportFixProfiles, 0},
    {6181, false, S::ImportMachineFiles, 0},
    {6209, false, S::ImportReportTemplates, 0},
    {6214, false, S::ImportPylonixParameters, 0},
    {6177, false, S::ImportLatticeStructures, 0},
    {6208, false, S::ImportHoldrex, 0},
    {574, false, S::ImportTessoryProfiles, 0},
    {6183, true, S::AdoptFixProfiles, S::FixProfiles},
    {6204, true, S::AdoptMachineFiles, S::MachineFiles},
    {6202, true, S::AdoptReportTemplates, S::ReportTemplates},
    {6206, true, S::AdoptPylonixParameters, S::PylonixParameters},
    {6193, true, S::AdoptLatticeStructures, S::LatticeStructures},
    {573, true, S::AdoptTessoryProfiles, S::TessoryProfiles},
}};

BEGIN_MESSAGE_MAP(CDlgImportCorvanProfile, CDialogCorvan)
ON_CONTROL_RANGE(BN_CLICKED, 573, 6214, OnBoxClicked)
END_MESSAGE_MAP()

CDlgImportCorvanProfile::CDlgImportCorvanProfile(ProfileTransferSettings& target,
                                                 const ProfileTransferSettings& source, CWnd* parent)
    : CDialogCorvan(IDD, parent), m_target(target), m_source(source)
{
}

void CDlgImportCorvanProfile::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    for (size_t i = 0; i < kBoxes.size(); ++i)
        DDX_Check(dx, kBoxes[i].control, m_values[i]);
}

BOOL CDlgImportCorvanProfile::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // The adopt boxes' frame, always open.
    AddDropContainer(nullptr, kAdoptFrame, false, true, true);
    InitDropContainers();
    for (size_t i = 0; i < kBoxes.size(); ++i)
        m_values[i] = kBoxes[i].adopt ? 0 : 1;
    UpdateData(FALSE);
    if (HWND ok = ::GetDlgItem(m_hWnd, IDOK))
        ::SetFocus(ok);
    return FALSE;
}

void CDlgImportCorvanProfile::OnBoxClicked(UINT id)
{
    for (const Box& box : kBoxes)
        if (box.adopt && UINT(box.control) == id)
            _CheckFolder(box);
}

namespace {

// A profile holds its folders in Windows form; the user is shown the folder's own name.
std::wstring Shown(const std::wstring& folder)
{
    return hvn::win::Utf8ToWide(hvn::win::ToFsPath(std::wstring_view(folder)));
}

} // namespace

void CDlgImportCorvanProfile::_CheckFolder(const Box& box)
{
    if (!UpdateData(TRUE))
        return;
    int& value = m_values[size_t(&box - kBoxes.data())];
    if (value != 1)
        return;
    const std::wstring& folder = m_source.SlotPath(box.slot);
    std::wstring warning;
    if (folder.empty()) {
        warning = SettingsProfile::Text(2253);
    } else {
        std::error_code ec;
        if (!std::filesystem::is_directory(hvn::win::ToFsPath(folder), ec)) {
            // A missing folder on an existing drive is fine: the import makes it.
            const std::wstring root =
                folder.size() >= 2 && folder[1] == L':' ? folder.substr(0, 2) + L"\\" : std::wstring(L"\\");
            if (!std::filesystem::exists(hvn::win::ToFsPath(root), ec))
                // A drive of another computer is named as that computer names it.
                warning = hvn::win::FormatW(SettingsProfile::Text(38784).c_str(), root.c_str());
        } else if (!MDirectory::DirectoryHasAccess(folder, kGenericWrite)) {
            warning = hvn::win::FormatW(SettingsProfile::Text(38783).c_str(), Shown(folder).c_str());
        }
    }
    if (warning.empty())
        return;
    AfxMessageBox(warning.c_str(), MB_ICONWARNING | MB_OK);
    value = 0;
    UpdateData(FALSE);
}

void CDlgImportCorvanProfile::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (AfxMessageBox(SettingsProfile::Text(1437).c_str(), MB_ICONWARNING | MB_YESNO) != IDYES) {
        EndDialog(IDCANCEL);
        return;
    }
    for (size_t i = 0; i < kBoxes.size(); ++i) {
        const bool ticked = m_values[i] == 1;
        if (kBoxes[i].adopt)
            m_target.adopt[size_t(kBoxes[i].index)] = ticked;
        else
            m_target.import[size_t(kBoxes[i].index)] = ticked;
    }
    EndDialog(IDOK);
}
