#pragma once
// The save-and-unload page of the prepare-platform container: the platform checked, merged
// into one part on request (named after the machine and the time), exported into a folder,
// and the parts added since the container was shown unloaded. The page is also the
// container's unload guard, so leaving with Cancel unloads the same parts.
#include <ctime>
#include <string>
#include <vector>

#include "machines/editions/pages/subpages/SubPageContainer.h"
#include "machines/editions/pages/subpages/SubPageDialog.h"

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

namespace Corvan::Editions {

inline constexpr int kSaveFolderEdit = 5570, kSaveBrowseButton = 5571, kSaveMergeCheck = 5572,
                     kSaveInstruction = 5573, kSaveStatusText = 5574;
inline constexpr unsigned kSaveReadyText = 37348, kBadOutputFolder = 37410, kExportFailedText = 37297,
                       kMergeFailedText = 37298;

// A folder the export may write into: an absolute path below a root ("C:\out", "/home/out").
// Empty text, a bare drive ("C:" in any case), a bare root ("\", "/", "C:\") and relative
// paths are refused.
bool IsUsableOutputFolder(const std::wstring& folder);
// The folder as the export takes it: trailing blanks dropped, one separator at the end.
std::wstring ExportFolderText(const std::wstring& folder);
// The merged part's name: the old name's title replaced by the machine and the time, its
// folder and extension kept.
std::wstring MergedPartName(const std::wstring& oldName, const std::wstring& machineName, const std::tm& local);
// With two or more parts, merges them all into one and names it after the platform's machine
// and the current time; false when there was nothing to merge or the merge did not happen.
bool MergePlatformParts(CorvanCore::DataSet* platform);

// The parts present when the container was last shown. Parts are remembered by identity, so
// renaming a part or adding one of the same name changes nothing about which are new.
class PartSnapshot {
public:
    void Take(const CorvanCore::DataSet* platform);
    std::vector<CorvanCore::Part*> NewParts(const CorvanCore::DataSet* platform) const;

private:
    std::vector<const CorvanCore::Part*> m_parts; // sorted
};

// Removes the parts as one undo step without offering to save them (the user agreed to
// lose them); true when nothing was to be removed or the removal ran.
bool UnloadWithoutSaving(const std::vector<CorvanCore::Part*>& parts);

class CDlgSubSaveAndUnload final : public SubPageDialog, public IUnloadGuard {
public:
    CDlgSubSaveAndUnload(unsigned dialogTemplate, CWnd& container, bool meridex);
    void Apply() override;

    void TakeSnapshot() override;
    bool HasNewParts() const override;
    void UnloadNewParts() override;

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    void OnLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void SetStatus(unsigned textId);
    void Browse();

    bool m_meridex;
    std::wstring m_folder;
    bool m_merge;
    PartSnapshot m_snapshot;
};

} // namespace Corvan::Editions
