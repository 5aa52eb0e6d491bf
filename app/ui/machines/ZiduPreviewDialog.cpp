/*
 * Runs a modeless window that steps through parts and two angles, and asks the main window by
 * posted messages to redraw or end the preview. The combo carries the part pointers as item data,
 * so Update can set chosen from the selected line alone. The parts and angles have to be filled in
 * before the window is created, since OnInitDialog reads them. Closing goes through the main
 * window too: OnOK, OnCancel and OnNotify post the end message, and the object deletes itself once
 * its window is gone.
 */
#include "ui/machines/ZiduPreviewDialog.h"

#include <map>

#include "common/files/MFileName.h"
#include "machines/MSAXMachine.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "ui/machines/MachineFiles.h"

namespace {
CDlgZIDUPreview* g_preview = nullptr;
}

CDlgZIDUPreview::CDlgZIDUPreview(CWnd* parent) : CDialogCorvan(kTemplate, parent)
{
    g_preview = this;
}

CDlgZIDUPreview::~CDlgZIDUPreview()
{
    // A later instance may have taken the pointer over already; it is cleared only while it still
    // means this one.
    if (g_preview == this)
        g_preview = nullptr;
}

CDlgZIDUPreview* CDlgZIDUPreview::Instance()
{
    return g_preview;
}

BOOL CDlgZIDUPreview::Create(CWnd* parent)
{
    return CDialogCorvan::Create(kTemplate, parent);
}

std::vector<std::wstring> CDlgZIDUPreview::EntryNames(const std::vector<std::wstring>& names)
{
    std::map<std::wstring, int> seen;
    std::vector<std::wstring> entries;
    for (const std::wstring& name : names) {
        // The counter is read before it is raised, so the first use gives 0 and keeps the plain
        // name. The names A, A, B, A become A, A Copy1, B, A Copy2.
        const int n = seen[name]++;
        entries.push_back(n == 0 ? name : name + L" Copy" + std::to_wstring(n));
    }
    return entries;
}

BOOL CDlgZIDUPreview::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    const bool any = !parts.empty();
    for (UINT id : {kPrevious, kParts, kNext})
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(any);
    std::vector<std::wstring> names;
    for (CorvanCore::Part* part : parts)
        names.push_back(part ? part->GetName() : std::wstring());
    HWND combo = ::GetDlgItem(m_hWnd, int(kParts));
    const std::vector<std::wstring> entries = EntryNames(names);
    for (size_t i = 0; i < entries.size(); ++i) {
        // A sorted combo may insert the text anywhere, so the part is attached at the returned
        // position and not at i.
        const LRESULT at = ::SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(entries[i].c_str()));
        ::SendMessageW(combo, CB_SETITEMDATA, WPARAM(at), LPARAM(parts[i]));
    }
    UpdateData(FALSE);
    chosen = nullptr;
    if (CorvanCore::Application* application = CorvanCore::Application::Instance())
        if (CorvanCore::Database* database = application->GetDatabase()) {
            database->AddListener(this);
            SetEnabled(true);
        }
    // Without parts nothing is selected, chosen stays null and no preview message is posted from
    // here.
    if (any)
        Select(0);
    return TRUE;
}

void CDlgZIDUPreview::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate) {
        DDX_Text(dx, int(kAngleA), angleA);
        DDX_Text(dx, int(kAngleB), angleB);
    } else {
        // With %g, 45.0 shows as 45, and at most six significant digits appear: 12.3456789 shows
        // as 12.3457, which is also what the next read from the field gives.
        SetDlgItemText(int(kAngleA), hvn::win::FormatW(L"%g", angleA).c_str());
        SetDlgItemText(int(kAngleB), hvn::win::FormatW(L"%g", angleB).c_str());
    }
}

void CDlgZIDUPreview::Select(int index)
{
    ::SendMessageW(::GetDlgItem(m_hWnd, int(kParts)), CB_SETCURSEL, WPARAM(index), 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the buttons and chosen have to be brought up to date
    // here.
    Update();
}

void CDlgZIDUPreview::Update()
{
    HWND combo = ::GetDlgItem(m_hWnd, int(kParts));
    const int index = int(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    const int count = int(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    // With three parts, index 0 enables only Next, index 1 both and index 2 only Previous. Without
    // a selection the index is -1 and both are disabled.
    if (CWnd* previous = GetDlgItem(int(kPrevious)))
        previous->EnableWindow(index > 0);
    if (CWnd* next = GetDlgItem(int(kNext)))
        next->EnableWindow(index >= 0 && index < count - 1);
    chosen = index >= 0 ? reinterpret_cast<CorvanCore::Part*>(::SendMessageW(combo, CB_GETITEMDATA, WPARAM(index), 0))
                        : nullptr;
    Tell(kPreviewAgain);
}

void CDlgZIDUPreview::Tell(UINT message)
{
    // Posting returns at once, so the main window acts after the current handler has finished. A
    // sent end message could destroy the window, and with it this object, in the middle of its own
    // handler.
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        ::PostMessageW(main->m_hWnd, message, 0, 0);
}

BOOL CDlgZIDUPreview::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    const int index = int(::SendMessageW(::GetDlgItem(m_hWnd, int(kParts)), CB_GETCURSEL, 0, 0));
    if (code == BN_CLICKED && id == kPrevious && index > 0) {
        Select(index - 1);
        return TRUE;
    }
    if (code == BN_CLICKED && id == kNext) {
        Select(index + 1);
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == kParts) {
        Update();
        return TRUE;
    }
    if (code == BN_CLICKED && id == kApply) {
        // Typed angles reach angleA and angleB only through this exchange or the one in OnOK; if
        // it fails, no new preview is asked for.
        if (UpdateData(TRUE))
            Tell(kPreviewAgain);
        return TRUE;
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

bool CDlgZIDUPreview::StoreInMachine()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    MachineLayer::IMachine* machine = application ? MachineLayer::GetActiveMachine(application->GetDatabase()) : nullptr;
    // With no active machine there is nothing to store; this counts as success, so OnOK still ends
    // the preview.
    if (!machine)
        return true;
    MSAXMachine& definition = machine->GetMachineDefinition();
    definition.GetPostParameters().zidu.UpfaceAngle = angleA;
    definition.GetPostParameters().zidu.DownfaceAngle = angleB;
    // The name becomes a file name in the user's folder: nothing that could lead out of it.
    const std::wstring name = definition.GetName();
    if (!machines_ui::IsValidMachineName(name) || name.find(L"..") != std::wstring::npos) {
        AfxMessageBox(kBadMachineName, MB_OK | MB_ICONERROR);
        return false;
    }
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    const machines_ui::MachineFolders folders =
        preferences ? machines_ui::FoldersFromPreferences(*preferences) : machines_ui::MachineFolders();
    // The empty folder is tested first, so Save isn't tried without a user folder.
    if (folders.userFolder.empty() || !definition.Save(MFileName(machines_ui::MachineFilePath(folders, name).c_str()))) {
        AfxMessageBox(kNotWritten, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void CDlgZIDUPreview::OnOK()
{
    CString question, caption;
    question.LoadString(kStoreQuestion);
    caption.LoadString(kStoreCaption);
    if (::MessageBoxW(m_hWnd, question, caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The fields are read before storing, so angles typed without Apply are stored as well. A
    // failed read or store leaves the window open, as does any answer but Yes.
    if (!UpdateData(TRUE) || !StoreInMachine())
        return;
    // The base OnOK isn't called: in a modeless dialog it would only hide the window, not destroy
    // it.
    Tell(kPreviewEnd);
}

void CDlgZIDUPreview::OnCancel()
{
    Tell(kPreviewEnd);
}

void CDlgZIDUPreview::OnNotify(INotification* notification)
{
    if (!dynamic_cast<CorvanCore::Notifications::DataSetActivated*>(notification))
        return;
    SetEnabled(false);
    // Cleared before the end message is posted, so the main window finds no part of the previous
    // data set when it handles that message.
    chosen = nullptr;
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    Tell(kPreviewEnd);
}

void CDlgZIDUPreview::PostNcDestroy()
{
    CDialogCorvan::PostNcDestroy();
    // The last message of the window has been handled, so nothing may touch members after this.
    // The object must therefore come from new.
    delete this;
}
