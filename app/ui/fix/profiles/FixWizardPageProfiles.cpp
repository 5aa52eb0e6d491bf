/*
 * Runs the page that lists the fix profiles and loads, saves, renames, deletes and resets them. A
 * command on one profile takes its name from the selected row or a text box and turns it into a
 * file path in the profile folder; loading and saving move data between that file and the current
 * fix profile. The other wizard pages join in through the order of calls: deactivating them stores
 * what they show in the current profile, activating them makes them show it. Docked tool pages
 * follow through one callback installed from outside.
 */
#include "ui/fix/profiles/FixWizardPageProfiles.h"

#include <algorithm>
#include <new>

#include "common/files/MFileName.h"
#include "document/dialogs/SmallDialogs.h"
#include "dyndialog/layout/GridLayout.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/scene/core/IPreferences.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/files/Paths.h"
#include "ui/fix/profiles/FixProfileNames.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/elements/PreferenceElements.h"

using namespace Corvan::Fix;

namespace {

constexpr unsigned kNewCaption = 36451, kRenameCaption = 36710, kNoSelectionText = 36707, kBadNameText = 36725,
                   kDeleteQuestion = 36761, kLoadedText = 36762, kLoadFailedText = 36763, kSaveFailedText = 36760,
                   kResetAllQuestion = 40603;

// Load, rename, delete, an empty row (overwrite from the template), new; reset to defaults
// below the group.
constexpr PageButton kProfileButtons[5] = {
    {CDlgFixWizardPageProfilesImpl::kLoad, 36519, 24},   {CDlgFixWizardPageProfilesImpl::kRename, 36708, 26},
    {CDlgFixWizardPageProfilesImpl::kDelete, 36522, 27}, {CDlgFixWizardPageProfilesImpl::kNew, 36521, 25},
    {CDlgFixWizardPageProfilesImpl::kResetToDefaults, 40604, 9},
};

// The callback lives in a function-local static, so it is constructed at first use, even when it
// is installed during start-up. It begins empty, and ReloadFixToolPagesFromProfile tests for that
// before calling it.
std::function<void()>& ToolPagesReload()
{
    static std::function<void()> reload;
    return reload;
}

MFileName ProfileFile(const std::wstring& name)
{
    return MFileName(FixProfileFolder().c_str(), name.c_str(), L"fix");
}

void Tell(const std::wstring& text, UINT icon = MB_ICONINFORMATION)
{
    AfxMessageBox(text.c_str(), MB_OK | icon);
}

bool Confirm(const std::wstring& text)
{
    return AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Asks for a profile name; empty when the user cancelled, left it empty or gave a name that
// is no plain file name (told with 36725).
std::wstring AskProfileName(unsigned caption, const std::wstring& initial)
{
    // The same string carries the initial text into the box and the typed text out of it.
    CString text = initial.c_str();
    if (!ShowTextEntryDialog(FixWizardText(caption), text) || text.IsEmpty())
        return {};
    const std::wstring name = text.GetString();
    if (!IsValidFixProfileName(name)) {
        Tell(FixWizardText(kBadNameText).GetString(), MB_ICONWARNING);
        return {};
    }
    return name;
}

} // namespace

namespace Corvan::Fix {

std::wstring FixProfileFolder()
{
    // Read from the preferences at each call and not cached, so a changed folder counts from the
    // next list, load or save on.
    return CorvanCore::GetPreference<std::wstring>(L"General/Working_Folders", L"fix_profiles_folder", L"");
}

void SetFixToolPagesReload(std::function<void()> reload)
{
    // A later call replaces the earlier callback, and an empty function switches the reload off
    // again.
    ToolPagesReload() = std::move(reload);
}

void ReloadFixToolPagesFromProfile()
{
    if (ToolPagesReload())
        ToolPagesReload()();
}

CDlgFixWizardPage* CreateProfilesPage(IFixWizard* wizard)
{
    return CreateRepairPage<CDlgFixWizardPageProfilesImpl>(wizard);
}

} // namespace Corvan::Fix

// The list's item-changed notification is mapped next to the buttons, so a selection made by the
// user and one made by SelectRow both reach UpdateProfileButtons.
BEGIN_MESSAGE_MAP(CDlgFixWizardPageProfilesImpl, CDlgFixWizardRepairPage)
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgFixWizardPageProfilesImpl::kLoad, OnLoad)
ON_BN_CLICKED(CDlgFixWizardPageProfilesImpl::kNew, OnNew)
ON_BN_CLICKED(CDlgFixWizardPageProfilesImpl::kOverwrite, OnOverwrite)
ON_BN_CLICKED(CDlgFixWizardPageProfilesImpl::kRename, OnRename)
ON_BN_CLICKED(CDlgFixWizardPageProfilesImpl::kDelete, OnDelete)
ON_BN_CLICKED(CDlgFixWizardPageProfilesImpl::kReset, OnReset)
ON_BN_CLICKED(CDlgFixWizardPageProfilesImpl::kResetToDefaults, OnResetToDefaults)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgFixWizardPageProfilesImpl::kList, OnListChanged)
END_MESSAGE_MAP()

CDlgFixWizardPageProfilesImpl::~CDlgFixWizardPageProfilesImpl()
{
    // The window has to go while this class is still whole. Once the base destructor runs,
    // messages are no longer routed through this class's map and its OnDestroy would not be
    // reached.
    if (m_hWnd)
        DestroyWindow();
}

bool CDlgFixWizardPageProfilesImpl::CreateControls()
{
    if (!CDlgFixWizardRepairPage::CreateControls())
        return false;
    if (!m_list.CreateProfileList(this))
        return false;
    m_list.SetFont(m_font.get());
    if (!m_group.Create(FixWizardText(36703), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(0, 0, 0, 0), this, kGroup))
        return false;
    m_group.SetFont(m_font.get());
    // The order of kProfileButtons fixes the indices that Layout relies on: 0 load, 1 rename, 2
    // delete, 3 new and 4 reset to defaults. Reordering the table means changing Layout too.
    return CreateBitmapButtons(m_buttons, kProfileButtons, 5);
}

void CDlgFixWizardPageProfilesImpl::Layout(bool apply)
{
    // The base builds its part of the grid without applying it, because the rows below are still
    // to come; the finished grid is applied once at the end if the caller asked for it.
    CDlgFixWizardRepairPage::Layout(false);
    if (!m_contentRow || !m_group.m_hWnd)
        return;
    CGridItem* holder = m_layout->AddRow(m_contentRow, 100, 100);
    holder->AddControl(m_group.m_hWnd);
    CGridItem* inside = m_layout->AddInsets(holder, 10);
    m_layout->AddRow(inside, 6, 0);
    // The list and the button column stand side by side, with an empty column between them as a
    // gap.
    CGridItem* body = m_layout->AddRow(inside, 0, 100);
    m_layout->AddColumn(body, 0, 100)->AddControl(m_list.m_hWnd);
    m_layout->AddColumn(body, 4, 0);
    CGridItem* column = m_layout->AddColumn(body, 130, 0);
    // The template's overwrite button takes the empty row between delete and new.
    CWnd* overwrite = GetDlgItem(kOverwrite);
    const HWND rows[5] = {m_buttons[0].m_hWnd, m_buttons[1].m_hWnd, m_buttons[2].m_hWnd,
                          overwrite ? overwrite->m_hWnd : nullptr, m_buttons[3].m_hWnd};
    for (HWND row : rows) {
        // The row is added even when its window is missing, so that the buttons after it keep
        // their places.
        CGridItem* line = m_layout->AddRow(column, 28, 0);
        if (row)
            line->AddControl(row);
    }
    CGridItem* below = m_layout->AddRow(m_contentRow, 28, 0);
    m_layout->AddColumn(below, 0, 100)->AddControl(m_buttons[4].m_hWnd);
    if (CWnd* reset = GetDlgItem(kReset))
        m_layout->AddColumn(below, 0, 100)->AddControl(reset->m_hWnd);
    if (apply)
        ApplyLayout();
}

void CDlgFixWizardPageProfilesImpl::Refresh()
{
    // The list is filled first because filling it drops the selection, on which the state of the
    // buttons depends.
    ListProfiles();
    UpdateProfileButtons();
}

void CDlgFixWizardPageProfilesImpl::UpdateProfileButtons()
{
    // GetNextItem gives -1 when no row is selected. Overwrite and reset are not switched here;
    // their handlers answer a missing selection with a message.
    const BOOL selected = m_list.m_hWnd && m_list.GetNextItem(-1, LVNI_SELECTED) >= 0;
    for (UINT id : {kLoad, kDelete, kRename})
        if (CWnd* button = GetDlgItem(int(id)))
            button->EnableWindow(selected);
}

void CDlgFixWizardPageProfilesImpl::AddProfileName(const std::wstring& name)
{
    // Names are appended, so they go in in the order in which ListFixProfileNames sorted them.
    m_list.InsertItem(m_list.GetItemCount(), name.c_str());
}

void CDlgFixWizardPageProfilesImpl::ClearProfileList()
{
    m_list.DeleteAllItems();
}

void CDlgFixWizardPageProfilesImpl::ListProfiles()
{
    if (!m_list.m_hWnd)
        return;
    // Rebuilding loses the selection. A caller that wants a row selected afterwards has to select
    // it again, as OnNew and OnDelete do.
    ClearProfileList();
    for (const std::wstring& name : ListFixProfileNames(FixProfileFolder()))
        AddProfileName(name);
}

std::wstring CDlgFixWizardPageProfilesImpl::GetSelectedProfileName()
{
    const int row = m_list.m_hWnd ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
    // An empty string stands for no selection, and the commands test for it before they touch a
    // file.
    return row < 0 ? std::wstring() : std::wstring(m_list.GetItemText(row, 0).GetString());
}

bool CDlgFixWizardPageProfilesImpl::SaveCurrentProfileAs(const std::wstring& name)
{
    // The pages must hand over their values before the profile is written. Without this call the
    // file would get the values from the last time the pages stored theirs, not what the user
    // sees.
    if (m_wizard)
        m_wizard->DeactivateAllPages();
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile)
        return false;
    profile->name = name;
    const MFileName file = ProfileFile(name);
    // The folder may not exist before the first save. Whether the save worked is judged by the
    // path and the write below, not by this call.
    file.CREATE_DIRECTORY();
    const bool saved = !file.IS_EMPTY() && SaveFixProfile(file.GET(), *profile);
    // The list is read again after a failed save too, so it shows what the folder really holds.
    ListProfiles();
    // A profile that was not written must not look saved.
    if (!saved)
        Tell(FormatWithName(kSaveFailedText, name, L"The profile '%s' could not be saved."), MB_ICONERROR);
    return saved;
}

void CDlgFixWizardPageProfilesImpl::SelectRow(int row)
{
    // Index -1 addresses all rows at once, which clears the old selection first. A row outside the
    // list therefore leaves nothing selected, and SelectRow(-1) is the way to ask for that.
    m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row >= 0 && row < m_list.GetItemCount()) {
        m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(row, FALSE);
    }
    UpdateProfileButtons();
}

void CDlgFixWizardPageProfilesImpl::OnLoad()
{
    UpdateData(FALSE);
    const std::wstring name = GetSelectedProfileName();
    CorvanFixProfileCurrent* holder = CorvanFixProfileCurrent::GetInstance();
    if (name.empty() || !holder || !hvn::win::IsFolder(FixProfileFolder()))
        return;
    // A file that cannot be read leaves the current profile as it was; the user is told
    // that the load failed instead of being told it was loaded.
    if (!LoadFixProfile(ProfileFile(name), *holder)) {
        Tell(FormatWithName(kLoadFailedText, name, L"The profile '%s' could not be loaded."), MB_ICONERROR);
        return;
    }
    // The pages are activated, not deactivated, after a load: deactivating would store the values
    // they still show over the profile just read.
    if (m_wizard)
        m_wizard->ActivateAllPages();
    // The docked fix pages show the loaded profile at once, not only after the wizard.
    ReloadFixToolPagesFromProfile();
    Tell(FormatWithName(kLoadedText, name, L"The profile '%s' is loaded."));
}

void CDlgFixWizardPageProfilesImpl::OnNew()
{
    UpdateData(TRUE);
    const std::wstring name = AskProfileName(kNewCaption, L"");
    if (name.empty())
        return;
    SelectRow(-1);
    SaveCurrentProfileAs(name);
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    find.psz = name.c_str();
    // A start index of -1 begins the search before the first row, so row 0 is included.
    const int row = m_list.FindItem(&find, -1);
    // The list finds names without regard to case; only the row that is the name counts.
    if (row >= 0 && std::wstring(m_list.GetItemText(row, 0).GetString()) == name)
        SelectRow(row);
    else
        for (int r = 0; r < m_list.GetItemCount(); ++r)
            if (std::wstring(m_list.GetItemText(r, 0).GetString()) == name)
                SelectRow(r);
}

void CDlgFixWizardPageProfilesImpl::OnOverwrite()
{
    UpdateData(TRUE);
    const std::wstring name = GetSelectedProfileName();
    if (name.empty()) {
        Tell(FixWizardText(kNoSelectionText).GetString());
        return;
    }
    const std::wstring question =
        L"Are you sure you want to overwrite the '" + name + L"' profile with the current values?";
    if (Confirm(question))
        SaveCurrentProfileAs(name);
}

void CDlgFixWizardPageProfilesImpl::OnRename()
{
    UpdateData(TRUE);
    // The row number is kept because a successful rename only changes the text of this row. The
    // list is not read again, so the row stays selected and in its place.
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    const std::wstring old = GetSelectedProfileName();
    if (old.empty()) {
        Tell(FixWizardText(kNoSelectionText).GetString());
        return;
    }
    // The old name is offered as the initial text, so the user can edit it instead of typing it
    // anew.
    const std::wstring name = AskProfileName(kRenameCaption, old);
    if (name.empty())
        return;
    // The move never replaces a file of the new name; the name inside the file stays, a
    // profile takes its file's name whenever it is loaded. The move reports no failure of
    // its own: a name taken or a file gone is told here, the row left as it was.
    MFileName target = ProfileFile(name);
    if (!target.IS_EMPTY() && ProfileFile(old).RENAME_SHELL(target, true))
        m_list.SetItemText(row, 0, name.c_str());
    else
        Tell(L"The profile '" + old + L"' could not be renamed to '" + name + L"'.", MB_ICONERROR);
}

void CDlgFixWizardPageProfilesImpl::OnDelete()
{
    const std::wstring name = GetSelectedProfileName();
    if (!Confirm(FormatWithName(kDeleteQuestion, name, L"Delete the profile '%s'?")))
        return;
    // The row is remembered before the list is rebuilt, since rebuilding loses the selection.
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    UpdateData(TRUE);
    const MFileName file = ProfileFile(name);
    // An empty name is ruled out before the path is used; without a selection no file is deleted.
    if (!name.empty() && file.DOES_EXIST())
        DeleteFileW(file.GET());
    ListProfiles();
    const int count = m_list.GetItemCount();
    // The selection moves to the row that took the deleted one's place, or to the last row. After
    // deleting row 4 of rows 0 to 4, four rows remain and min(4, 3) selects row 3; after deleting
    // row 1, the former row 2 is selected.
    if (count > 0)
        SelectRow(row < 0 ? -1 : std::min(row, count - 1));
    // Needed for an emptied list, where SelectRow is not called and the buttons would otherwise
    // keep their state.
    UpdateProfileButtons();
}

void CDlgFixWizardPageProfilesImpl::OnReset()
{
    UpdateData(TRUE);
    const std::wstring name = GetSelectedProfileName();
    // Without a selection there is no file to reset (it would be written as ".fix").
    if (name.empty()) {
        Tell(FixWizardText(kNoSelectionText).GetString());
        return;
    }
    if (!Confirm(L"Are you sure you want to reset the profile: '" + name + L"' ?"))
        return;
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile)
        return;
    ResetToApplicationDefaults(*profile);
    // The name is set after the reset, so whatever the reset does to it, the profile is saved
    // under the selected name.
    profile->name = name;
    const MFileName file = ProfileFile(name);
    file.CREATE_DIRECTORY();
    const bool saved = !file.IS_EMPTY() && SaveFixProfile(file.GET(), *profile);
    // The pages still show the values before the reset: they give them back to the
    // current profile, only the file holds the defaults.
    if (m_wizard)
        m_wizard->DeactivateAllPages();
    if (saved)
        Tell(L"Profile reset.");
    else
        Tell(FormatWithName(kSaveFailedText, name, L"The profile '%s' could not be saved."), MB_ICONERROR);
}

void CDlgFixWizardPageProfilesImpl::OnResetToDefaults()
{
    if (!Confirm(FixWizardText(kResetAllQuestion).GetString()))
        return;
    // The current profile is reset before any page is told to show it; the pages and the docked
    // tool pages below read their values from it.
    if (MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile())
        ResetToApplicationDefaults(*profile);
    if (CWnd* wizard = GetParent())
        wizard->UpdateData(FALSE);
    // The pages show the defaults too: a page left later stores what it shows, which
    // would otherwise bring the old values back.
    if (m_wizard)
        m_wizard->ActivateAllPages();
    // Settings kept in the preferences go back to their defaults as well. The dynamic_cast gives
    // null for a path that leads to nothing or to something other than a chapter, and that path is
    // passed over.
    if (CPreferencesRP* root = CPreferencesRP::GetInstance())
        for (const wchar_t* path : {L"View/FixOverlap", L"View/FixTriangle"})
            if (auto* chapter = dynamic_cast<CPreferencesChapterRP*>(root->FindChapterPath(path)))
                chapter->ResetToDefaults();
    ReloadFixToolPagesFromProfile();
}

void CDlgFixWizardPageProfilesImpl::OnListChanged(NMHDR*, LRESULT* result)
{
    UpdateProfileButtons();
    if (result)
        *result = 0;
}

void CDlgFixWizardPageProfilesImpl::OnDestroy()
{
    // The handles are tested one by one because CreateControls stops at the first failure, which
    // can leave some controls without a window. The children go before the base class does its own
    // clean-up.
    for (MButtonBitmap& b : m_buttons)
        if (b.m_hWnd)
            b.DestroyWindow();
    for (CWnd* w : {static_cast<CWnd*>(&m_list), static_cast<CWnd*>(&m_group)})
        if (w->m_hWnd)
            w->DestroyWindow();
    CDlgFixWizardRepairPage::OnDestroy();
}
