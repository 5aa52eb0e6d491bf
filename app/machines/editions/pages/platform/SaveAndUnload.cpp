/*
 * Checks, optionally merges and exports the active platform, then unloads the parts added since a
 * snapshot. The page keeps the folder and the merge choice in members: OnEnter writes them to the
 * controls, OnLeave reads them back, and Apply calls OnLeave itself to get the current values.
 * Apply stops at the first step that fails, and its unloading comes last, so it removes parts only
 * after a successful export. TakeSnapshot has to run before HasNewParts or UnloadNewParts, because
 * against an empty snapshot every part on the platform counts as new.
 */
#include "machines/editions/pages/platform/SaveAndUnload.h"

#include <algorithm>
#include <cwctype>
#include <memory>

#include "common/files/MFileName.h"
#include "common/strings/LoadResourceText.h"
#include "document/dialogs/SmallDialogs.h"
#include "machines/editions/pages/platform/PlatformChecks.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationUnloadPart.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/win/system/WallClock.h"
#include "tools/creation/export/ExportPlatform.h"
#include "ui/fix/FixCommands.h"

namespace Corvan::Editions {

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

std::wstring WithoutTrailingBlanks(std::wstring text)
{
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t'))
        text.pop_back();
    return text;
}

// Null when there is no application, database or active data set. Callers pass the null on, and
// PartsOf turns it into an empty list.
CorvanCore::DataSet* ActivePlatform()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

std::vector<CorvanCore::Part*> PartsOf(const CorvanCore::DataSet* platform)
{
    std::vector<CorvanCore::Part*> parts;
    if (platform)
        CorvanCore::CollectPartsOfDataSet(parts, platform);
    return parts;
}

// The system's temporary folder as the folder part of a fresh temporary name.
std::wstring TemporaryFolder()
{
    MFileName name;
    name.SET_TEMP_NAME(nullptr, L"~hvn", L"tmp");
    return name.GET_DRIVE_DIR_PARTS(true);
}

} // namespace

bool IsUsableOutputFolder(const std::wstring& folder)
{
    // A drive is skipped first, so one test serves paths with and without it. "C:\out" sets rest
    // to 2, finds the separator there and a name behind it, and passes; "C:out" has a letter at
    // index 2 and is refused as relative to the drive's current folder.
    const std::wstring text = WithoutTrailingBlanks(folder);
    std::size_t rest = 0;
    if (text.size() >= 2 && text[1] == L':' && std::iswalpha(text[0]))
        rest = 2;
    // Relative paths depend on where the program happens to run: only rooted ones.
    if (rest >= text.size() || !IsSeparator(text[rest]))
        return false;
    return std::any_of(text.begin() + std::ptrdiff_t(rest), text.end(), [](wchar_t c) { return !IsSeparator(c); });
}

std::wstring ExportFolderText(const std::wstring& folder)
{
    // The blanks go first, or the separator would be added behind them: "C:\out  " gives
    // "C:\out\". Empty text would turn into a bare root, which Apply has already refused by the
    // time it calls this.
    std::wstring text = WithoutTrailingBlanks(folder);
    if (text.empty() || !IsSeparator(text.back()))
        text += L'\\';
    return text;
}

std::wstring MergedPartName(const std::wstring& oldName, const std::wstring& machineName, const std::tm& local)
{
    std::size_t titleStart = oldName.size();
    while (titleStart > 0 && !IsSeparator(oldName[titleStart - 1]))
        --titleStart;
    // The last dot starts the extension only when it lies in the title. In "C:\jobs\a.b.stl" the
    // title starts at 8 and the dot is at 11, so "a.b" is replaced and ".stl" kept; in
    // "C:\v1.2\cube" the dot at 5 belongs to the folder, so all of "cube" is replaced.
    const std::size_t dot = oldName.rfind(L'.');
    const std::size_t titleEnd = dot != std::wstring::npos && dot >= titleStart ? dot : oldName.size();
    return oldName.substr(0, titleStart) + ExportPlatform::MachineTimeTitle(machineName, local)
           + oldName.substr(titleEnd);
}

bool MergePlatformParts(CorvanCore::DataSet* platform)
{
    std::vector<CorvanCore::Part*> parts = PartsOf(platform);
    if (parts.size() < 2)
        return false;
    for (CorvanCore::Part* part : parts)
        part->SetSelected(true);
    if (!Corvan::Fix::FixTriangleMergeParts(parts))
        return false;
    // The merge may have replaced the Part objects, so the old pointers are not used again and the
    // list is collected anew.
    parts = PartsOf(platform);
    if (parts.empty())
        return false;
    const MachineLayer::IMachine* machine = MachineLayer::GetMachine(platform);
    const std::wstring machineName = machine ? machine->GetName() : std::wstring();
    parts.front()->SetName(MergedPartName(parts.front()->GetName(), machineName, hvn::win::LocalTimeNow()));
    return true;
}

void PartSnapshot::Take(const CorvanCore::DataSet* platform)
{
    // Each call replaces the earlier snapshot; a null platform leaves it empty.
    m_parts.clear();
    for (const CorvanCore::Part* part : PartsOf(platform))
        m_parts.push_back(part);
    // NewParts looks the pointers up with a binary search, which needs this order.
    std::sort(m_parts.begin(), m_parts.end());
}

std::vector<CorvanCore::Part*> PartSnapshot::NewParts(const CorvanCore::DataSet* platform) const
{
    std::vector<CorvanCore::Part*> added;
    // The remembered pointers are only compared and never dereferenced, since a part may have been
    // deleted after the snapshot was taken.
    for (CorvanCore::Part* part : PartsOf(platform))
        if (!std::binary_search(m_parts.begin(), m_parts.end(), static_cast<const CorvanCore::Part*>(part)))
            added.push_back(part);
    return added;
}

bool UnloadWithoutSaving(const std::vector<CorvanCore::Part*>& parts)
{
    if (parts.empty())
        return true;
    auto removal = std::make_unique<CorvanCore::OperationUndoFileRemoveParts>();
    removal->GetParameters().skipPartQuestions = true;
    removal->GetParameters().skipSupportQuestions = true;
    removal->GetItems().assign(parts.begin(), parts.end());
    // ExecuteOperation takes its argument as a pointer to the interface, so the parameters and
    // items are filled in while the concrete type is still at hand.
    std::unique_ptr<CorvanCore::IOperation> operation = std::move(removal);
    return ExecuteOperation(operation);
}

CDlgSubSaveAndUnload::CDlgSubSaveAndUnload(unsigned dialogTemplate, CWnd& container, bool meridex)
    : SubPageDialog(dialogTemplate, container), m_meridex(meridex), m_merge(meridex)
{
}

BOOL CDlgSubSaveAndUnload::OnInitDialog()
{
    SubPageDialog::OnInitDialog();
    if (!m_meridex)
        return TRUE;
    // The platform goes to the temporary folder, always merged: nothing to choose.
    CRect browse;
    if (CWnd* button = GetDlgItem(kSaveBrowseButton)) {
        button->GetWindowRect(&browse);
        ScreenToClient(&browse);
    }
    // Disabled as well as hidden, because a hidden control can still be reached through its
    // keyboard mnemonic.
    for (int control : {kSaveBrowseButton, kSaveMergeCheck, kSaveFolderEdit})
        if (CWnd* child = GetDlgItem(control)) {
            child->ShowWindow(SW_HIDE);
            child->EnableWindow(FALSE);
        }
    SetDlgItemText(kSaveInstruction, L"Press Apply to send the platform to the Forgewell Software");
    CWnd* first = GetDlgItem(kSaveInstruction);
    if (!first)
        return TRUE;
    CRect top;
    first->GetWindowRect(&top);
    ScreenToClient(&top);
    // The two texts move up together and keep their distance. With the button's top at 20 and the
    // instruction's at 80 the shift is 60, so a status text at 110 ends at 50.
    const int shift = top.top - browse.top;
    for (int control : {kSaveInstruction, kSaveStatusText})
        if (CWnd* child = GetDlgItem(control)) {
            CRect r;
            child->GetWindowRect(&r);
            ScreenToClient(&r);
            r.OffsetRect(0, -shift);
            child->MoveWindow(&r);
        }
    return TRUE;
}

void CDlgSubSaveAndUnload::OnEnter()
{
    if (m_meridex)
        m_folder = TemporaryFolder();
    SetStatus(kSaveReadyText);
    if (!m_meridex) {
        SetDlgItemText(kSaveFolderEdit, m_folder.c_str());
        CheckDlgButton(kSaveMergeCheck, m_merge ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CDlgSubSaveAndUnload::OnLeave()
{
    // The controls are hidden in this case; reading them would overwrite the temporary folder and
    // the fixed merge choice.
    if (m_meridex)
        return;
    CString text;
    GetDlgItemText(kSaveFolderEdit, text);
    m_folder = static_cast<const wchar_t*>(text);
    m_merge = IsDlgButtonChecked(kSaveMergeCheck) == BST_CHECKED;
}

void CDlgSubSaveAndUnload::SetStatus(unsigned textId)
{
    SetDlgItemText(kSaveStatusText, LoadResourceText(textId).c_str());
}

void CDlgSubSaveAndUnload::Browse()
{
    CDlgDirectory picker(CString(m_folder.c_str()), true, CString(LoadResourceText(kSaveReadyText).c_str()), nullptr,
        this);
    if (picker.DoModal() != IDOK)
        return;
    // Member and edit field change together: OnLeave reads the field back, so a folder stored only
    // in the member would be lost.
    m_folder = static_cast<const wchar_t*>(picker.m_selected);
    SetDlgItemText(kSaveFolderEdit, m_folder.c_str());
}

BOOL CDlgSubSaveAndUnload::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kSaveBrowseButton && HIWORD(wParam) == BN_CLICKED) {
        Browse();
        return TRUE;
    }
    return SubPageDialog::OnCommand(wParam, lParam);
}

void CDlgSubSaveAndUnload::Apply()
{
    CorvanCore::DataSet* platform = ActivePlatform();
    // No warning function is passed, so the check shows its own message box; the status line then
    // keeps the same text on the page after the box is closed.
    if (!CheckPartsDoNotCollide(platform)) {
        SetStatus(kPartsCollideWarning);
        return;
    }
    if (!CheckPartsInsideBuildEnvelope(platform)) {
        SetStatus(kPartsOutsideEnvelopeWarning);
        return;
    }
    OnLeave();
    if (!IsUsableOutputFolder(m_folder)) {
        AfxMessageBox(UINT(kBadOutputFolder), MB_OK | MB_ICONWARNING);
        return;
    }
    // The parts are counted here because MergePlatformParts also returns false for fewer than two,
    // and a platform with a single part is to be exported, not reported as a failed merge.
    if (m_merge && PartsOf(platform).size() >= 2 && !MergePlatformParts(platform)) {
        SetStatus(kMergeFailedText);
        return;
    }
    // A platform that did not reach its folder is still the user's only copy: keep it. A
    // stop the person chose needs no warning; the page stays for another try.
    const ExportPlatform::ExportOutcome outcome = ExportPlatform::ExportActivePlatform(ExportFolderText(m_folder));
    if (outcome == ExportPlatform::ExportOutcome::Stopped)
        return;
    if (outcome == ExportPlatform::ExportOutcome::Failed) {
        SetStatus(kExportFailedText);
        AfxMessageBox(UINT(kExportFailedText), MB_OK | MB_ICONWARNING);
        return;
    }
    UnloadNewParts();
    // Posted: the container goes while its Apply is still on the stack otherwise.
    if (CWnd* container = GetParent())
        container->PostMessage(WM_COMMAND, WPARAM(IDCANCEL), 0);
}

void CDlgSubSaveAndUnload::TakeSnapshot()
{
    m_snapshot.Take(ActivePlatform());
}

bool CDlgSubSaveAndUnload::HasNewParts() const
{
    // Worked out on each call and not stored, so parts added or removed in the meantime are taken
    // into account.
    return !m_snapshot.NewParts(ActivePlatform()).empty();
}

void CDlgSubSaveAndUnload::UnloadNewParts()
{
    const std::vector<CorvanCore::Part*> added = m_snapshot.NewParts(ActivePlatform());
    if (added.empty())
        return;
    UnloadWithoutSaving(added);
    CorvanCore::RedrawAllViews();
}

} // namespace Corvan::Editions
