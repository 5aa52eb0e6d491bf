/*
 * Builds the text, option bits and sizes that the machine dialogs show, and carries out their save
 * and delete actions. The file actions get their path from MachineFilePath, talk to the user
 * through message boxes and return whether the change was made. No state is kept here: the caller
 * passes in the folders, the definition and the active list.
 */
#include "machines/ui/MachineSetup.h"

#include <filesystem>

#include "common/files/MFileName.h"
#include "document/dialogs/SmallDialogs.h"
#include "machines/MSAXMachine.h"
#include "machines/ui/MachineTexts.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/files/Paths.h"

namespace fs = std::filesystem;

namespace machines_ui {

std::wstring SetupLine(const MachineInformation& entry, const ActiveMachineList& active)
{
    std::wstring line;
    const int position = active.Position(entry.DisplayName());
    // Position 0 means the machine is not active, so its line gets no number or star.
    if (position != 0)
        line = L"(" + std::to_wstring(position) + L") *";
    if (!entry.IsNotPrinter())
        line += LoadText(kTextPrinterPrefix);
    return line + entry.DisplayName();
}

std::wstring ShortMachineName(const std::wstring& name)
{
    // 31 characters become 27 + 3 = 30, while a name of exactly 30 stays whole, so no result is
    // longer than 30.
    return name.size() >= 31 ? name.substr(0, 27) + L"..." : name;
}

bool SaveMachineAs(const MachineFolders& folders, const MSAXMachine& definition, const std::wstring& name)
{
    CString text(name.c_str());
    std::wstring target;
    // The text lives outside the loop, so a rejected name is still there to correct at the next
    // prompt.
    for (;;) {
        if (!ShowTextEntryDialog(CString(LoadText(kTextNewNamePrompt).c_str()), text))
            return false;
        const std::wstring entered(text.GetString());
        if (!CheckMachineName(entered))
            continue;
        target = MachineFilePath(folders, entered);
        std::error_code error;
        // If the existence check itself fails, exists returns false, no question is asked and the
        // save is tried.
        if (fs::exists(hvn::win::ToFsPath(target), error) &&
            AfxMessageBox(LoadText(kTextNameExists).c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            continue;
        // The new name goes on a copy, so the caller's definition keeps its own.
        MSAXMachine copy(definition);
        copy.SetName(entered);
        return copy.Save(MFileName(target.c_str()));
    }
}

bool DeleteMachine(const MachineFolders& folders, const std::wstring& name, ActiveMachineList& active)
{
    CString question;
    question.Format(LoadText(kTextDeleteQuestion).c_str(), name.c_str());
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    std::error_code error;
    // remove returns false without an error when the file was already missing; that counts as a
    // failure too, and the active list stays as it was.
    if (!fs::remove(hvn::win::ToFsPath(MachineFilePath(folders, name)), error) || error) {
        AfxMessageBox(LoadText(kTextDeleteFailed).c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    active.Remove(name);
    return true;
}

unsigned ToggleOption(unsigned options, unsigned enabled, unsigned changed, bool checked)
{
    options = checked ? (options | changed) : (options & ~changed);
    // With both boxes enabled, setting kApplyToAll on options 0 gives 3; clearing kApplyToCurrent
    // from 3 leaves 2, then 0. Clearing kApplyToAll leaves the current-platform bit alone.
    if (changed == kApplyToAll && checked && (enabled & kApplyToCurrent))
        options |= kApplyToCurrent;
    if (changed == kApplyToCurrent && !checked && (enabled & kApplyToAll))
        options &= ~kApplyToAll;
    return options;
}

WindowSize PropertiesWindowSize(int dpiX, int dpiY)
{
    // Only the first term scales with the dpi: 144 by 144 gives 825 + 300 = 1125 wide and 780 +
    // 130 = 910 high.
    return {550 * dpiX / 96 + 300, 520 * dpiY / 96 + 130};
}

bool SavePropertiesTarget(const MachineFolders& folders, MSAXMachine& definition)
{
    const std::wstring name = definition.GetName();
    if (!CheckMachineName(name))
        return false;
    const std::wstring target = MachineFilePath(folders, name);
    const std::string fsTarget = hvn::win::ToFsPath(target);
    std::error_code error;
    // The read-only attribute is the owner's write bit, whatever rights the process has.
    const fs::file_status status = fs::status(fsTarget, error);
    // A missing file or a failed status query does not block the save.
    if (!error && fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        CString text;
        text.Format(LoadText(kTextReadOnlyTarget).c_str(), target.c_str());
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
        return false;
    }
    return definition.SaveAs(MFileName(target.c_str()));
}

} // namespace machines_ui
