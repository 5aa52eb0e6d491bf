#pragma once
// The import of a list of files as one undo step: meshes, part containers and projects,
// each by its own reader, in the order given. Files of the application modules (tooling
// work, quotation data) are not imported here; their modules open them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CCorvanDoc;

// ".mtl" and ".ruv" in the normal mode 0, ".mte" and ".mts" in modes 0 and 6.
bool IsModuleFile(const std::wstring& path, int32_t applicationMode);

namespace Import {
// Whether the file carries history records. No reader of them exists here: the slot
// answers, and without it no file does.
bool ContainsHistory(const std::wstring& path);
std::function<bool(const std::wstring& path)>& ContainsHistorySlot();
} // namespace Import

class OperationImport {
public:
    static constexpr int32_t kKind = 1046;

    explicit OperationImport(std::vector<std::wstring> files) : m_files(std::move(files)) {}
    // True when every file was read.
    bool Execute(CCorvanDoc& document);
    const std::vector<std::wstring>& GetFiles() const { return m_files; }

private:
    std::vector<std::wstring> m_files;
};

// The import command: the open dialog (title 37051, several files, each must exist) chooses
// meshes, part containers and projects; files that carry a part history are kept or
// dropped after one warning (40622); the rest are imported as one undo step. False when
// cancelled, nothing was left or a file could not be read.
bool ImportChosenFiles(CCorvanDoc& document);

// Whether a path names a project or part-list file (the two project extensions).
bool IsProjectFileName(const std::wstring& path);
