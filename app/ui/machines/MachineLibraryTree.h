#pragma once
// The machine library's tree: the machine files of the library folder itself, by title.
#include <string>

#include "ui/controlkit/trees/TreeCtrlDirectory.h"

namespace machines_ui {

class CMachineLibraryCtrlDirectory : public CTreeCtrlDirectory {
public:
    // Takes either separator; set before the window is made or taken over.
    explicit CMachineLibraryCtrlDirectory(const std::wstring& libraryFolder = {});
    void SetLibraryFolder(const std::wstring& libraryFolder);

    // Everything but files whose extension is exactly ".mmcf": a folder is left out
    // whatever its name, so the tree never goes below the library folder.
    bool IsExcluded(const std::wstring& name) const override;
};

} // namespace machines_ui
