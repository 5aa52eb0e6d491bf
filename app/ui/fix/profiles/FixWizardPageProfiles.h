#pragma once
// The Profiles page, the wizard's last: the named fix profiles of the profile folder, one
// file each. It loads one into the current fix profile, saves what the pages show as a new
// profile or over one, renames, deletes and resets profiles, and puts every setting back
// to the defaults. The list holds only the names; the files are the truth.
#include <functional>
#include <string>

#include "ui/fix/FixWizardRepairPage.h"
#include "ui/fix/ShellListControl.h"

class CDlgFixWizardPageProfilesImpl : public CDlgFixWizardRepairPage {
public:
    static constexpr UINT kTemplate = 4969;
    static constexpr UINT kList = Corvan::Fix::ProfileListControl::kControlId, kOverwrite = 1251, kDelete = 1252,
                          kNew = 1254, kLoad = 1255, kGroup = 1256, kRename = 1257, kReset = 1259,
                          kResetToDefaults = 1260;

    explicit CDlgFixWizardPageProfilesImpl(IFixWizard* wizard) : CDlgFixWizardRepairPage(wizard) {}
    ~CDlgFixWizardPageProfilesImpl() override;

    UINT GetTemplateId() override { return kTemplate; }
    int GetKey() override { return Corvan::Fix::kPageProfiles; }
    unsigned GetTitleId() override { return 36469; }
    unsigned GetDescriptionId() override { return 36486; }
    bool HasOptionsGroup() override { return true; }
    bool CreateControls() override;
    void Layout(bool apply) override;
    void Activate() override {}
    void Deactivate() override {}
    void Refresh() override;

    virtual void UpdateProfileButtons();
    virtual void AddProfileName(const std::wstring& name);
    virtual void ClearProfileList();

    // The profile folder's names, in the list.
    void ListProfiles();
    // The text of the selected row; empty without one.
    std::wstring GetSelectedProfileName();
    // What every page shows, under the name, into the name's file (replacing it); false
    // when the file could not be written.
    bool SaveCurrentProfileAs(const std::wstring& name);
    Corvan::Fix::ProfileListControl& ProfileList() { return m_list; }

protected:
    void OnDestroy();
    void OnLoad();
    void OnNew();
    void OnOverwrite();
    void OnRename();
    void OnDelete();
    void OnReset();
    void OnResetToDefaults();
    void OnListChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void SelectRow(int row);

    Corvan::Fix::ProfileListControl m_list;
    CButton m_group;
    MButtonBitmap m_buttons[5];
};

namespace Corvan::Fix {

// The folder the profiles live in: the working folders' "fix_profiles_folder".
std::wstring FixProfileFolder();
// The fix tool pages reload their controls from the current profile; the frame installs
// the reload (nothing happens without one).
void SetFixToolPagesReload(std::function<void()> reload);
void ReloadFixToolPagesFromProfile();

CDlgFixWizardPage* CreateProfilesPage(IFixWizard* wizard);

} // namespace Corvan::Fix
