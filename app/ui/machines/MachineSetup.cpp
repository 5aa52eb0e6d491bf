/*
 * Builds the lines and carries out the actions behind the machine setup dialogs; its only windows
 * are message boxes and the name prompt. MachineSetupList keeps the catalogue's entries, one text
 * line per entry at the same index, and the selected index, from which Show derives the caption,
 * position and name that the dialog reads. Changes to the active list go through Fill, which
 * queries again and finds the selection by name. The free functions copy, save and delete machine
 * files under the given folders and work out the properties dialog's option bits and window size.
 */
#include "ui/machines/MachineSetup.h"

#include <filesystem>

#include "common/files/MFileName.h"
#include "document/dialogs/SmallDialogs.h"
#include "machines/MSAXMachine.h"
#include "ui/machines/MachineTexts.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/files/Paths.h"

namespace fs = std::filesystem;

namespace machines_ui {

std::wstring SetupLine(const MachineInformation& entry, const ActiveMachineList& active)
{
    std::wstring line;
    const int position = active.Position(entry.DisplayName());
    // Zero stands for an entry outside the active list; its line starts with the printer prefix or
    // the name itself.
    if (position != 0)
        line = L"(" + std::to_wstring(position) + L") *";
    if (!entry.IsNotPrinter())
        line += LoadText(kTextPrinterPrefix);
    return line + entry.DisplayName();
}

std::wstring ShortMachineName(const std::wstring& name)
{
    // A name of 31 characters comes out as 27 + 3 = 30 and one of 30 passes whole, so the result
    // is never longer than 30.
    return name.size() >= 31 ? name.substr(0, 27) + L"..." : name;
}

MachineSetupList::MachineSetupList(IMachineCatalogue& catalogue, const MachineFolders& folders,
                                   ActiveMachineList& active)
    : m_catalogue(catalogue), m_folders(folders), m_active(active)
{
}

MachineInformation* MachineSetupList::Current() const
{
    // The entry belongs to m_entries: do not keep the pointer across a Fill, which replaces them.
    return m_selected >= 0 ? m_entries[m_selected].get() : nullptr;
}

std::vector<std::wstring> MachineSetupList::Names() const
{
    std::vector<std::wstring> names;
    for (const auto& entry : m_entries) {
        if (!entry->IsNoMachine() && entry->IsNotPrinter())
            names.push_back(entry->DisplayName());
    }
    return names;
}

void MachineSetupList::Fill()
{
    // The name is copied before the query replaces the entry it comes from. The flag beside it
    // tells an entry with an empty display name from no selection at all.
    const std::wstring previous = Current() ? Current()->DisplayName() : std::wstring();
    const bool hadSelection = Current() != nullptr;
    // Pruning comes before the lines are built, so the positions written into them no longer count
    // the dropped names.
    PruneActiveMachines(m_active, m_folders);
    m_entries = m_catalogue.Query(kCatalogueNoMachine | kCatalogueMachineFiles | kCataloguePrinters);
    m_lines.clear();
    m_selected = -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        m_lines.push_back(SetupLine(*m_entries[i], m_active));
        // Testing m_selected < 0 keeps the first of several entries that share the name.
        if (hadSelection && m_selected < 0 && m_entries[i]->DisplayName() == previous)
            m_selected = static_cast<int>(i);
    }
    Show();
}

void MachineSetupList::SelectByMachineName(const std::wstring& name)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        MachineInformation& entry = *m_entries[i];
        bool found = false;
        try {
            // Definition() is asked only after HasDefinition() has agreed, and both stay inside
            // the try because loading may throw.
            found = name.empty() ? entry.IsNoMachine()
                                 : (!entry.IsNoMachine() && entry.HasDefinition() && entry.Definition() &&
                                    entry.Definition()->GetName() == name);
        } catch (...) {
            // A damaged file is not the machine looked for; the search goes on.
        }
        if (found) {
            Select(static_cast<int>(i));
            return;
        }
    }
}

void MachineSetupList::Select(int line)
{
    // LB_ERR (-1) from a list box without a selection, or a line past the end, becomes "none";
    // this keeps the index that Current uses in range.
    m_selected = (line >= 0 && line < static_cast<int>(m_entries.size())) ? line : -1;
    Show();
}

void MachineSetupList::Show()
{
    const MachineInformation* entry = Current();
    const int position = entry ? m_active.Position(entry->DisplayName()) : 0;
    // Position 3 shows as combo index 2. An entry that is not active also gets an index, 0, but
    // with the combo disabled.
    m_toggleCaption = LoadText(position != 0 ? kTextDeactivate : kTextActivate);
    m_positionIndex = position != 0 ? position - 1 : 0;
    m_positionEnabled = position != 0;
    m_nameText = entry ? ShortMachineName(entry->DisplayName()) : std::wstring();
}

void MachineSetupList::Toggle()
{
    const MachineInformation* entry = Current();
    if (!entry)
        return;
    // Both branches use the entry's name before Fill replaces the entry.
    if (m_active.Contains(entry->DisplayName()))
        m_active.Remove(entry->DisplayName());
    else
        m_active.Add(entry->DisplayName());
    Fill();
}

void MachineSetupList::SetPositionIndex(int index)
{
    if (const MachineInformation* entry = Current())
        m_active.SetPosition(entry->DisplayName(), PositionFromIndex(index));
    Fill();
}

bool SaveMachineAs(const MachineFolders& folders, const MSAXMachine& definition, const std::wstring& name)
{
    // Declared outside the loop, so that after a refused name or a declined overwrite the prompt
    // starts from the last text and not from the original name.
    CString text(name.c_str());
    std::wstring target;
    for (;;) {
        if (!ShowTextEntryDialog(CString(LoadText(kTextNewNamePrompt).c_str()), text))
            return false;
        const std::wstring entered(text.GetString());
        if (!CheckMachineName(entered))
            continue;
        target = MachineFilePath(folders, entered);
        std::error_code error;
        if (fs::exists(hvn::win::ToFsPath(target), error) &&
            AfxMessageBox(LoadText(kTextNameExists).c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            continue;
        // Only the copy takes the new name; the caller's definition keeps its own.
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
    // remove() returns false without an error when there was no such file, so a missing file
    // counts as a failure too and the name stays in the active list.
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
    // With both boxes enabled (3), setting kApplyToAll on options 0 gives 2 and then 3; clearing
    // kApplyToCurrent from 3 gives 2 and then 0. A disabled partner keeps its bit.
    if (changed == kApplyToAll && checked && (enabled & kApplyToCurrent))
        options |= kApplyToCurrent;
    if (changed == kApplyToCurrent && !checked && (enabled & kApplyToAll))
        options &= ~kApplyToAll;
    return options;
}

WindowSize PropertiesWindowSize(int dpiX, int dpiY)
{
    // Only the 550 by 520 part scales; 300 and 130 are fixed pixels. 96 dpi gives 850 by 650, 144
    // dpi gives 1125 by 910. Multiplying before dividing keeps the integer result from losing the
    // fraction of dpi / 96.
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
    // A target that does not exist yet, or whose status cannot be read, passes this test and is
    // left to SaveAs, whose result is returned.
    if (!error && fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        CString text;
        text.Format(LoadText(kTextReadOnlyTarget).c_str(), target.c_str());
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
        return false;
    }
    return definition.SaveAs(MFileName(target.c_str()));
}

} // namespace machines_ui
