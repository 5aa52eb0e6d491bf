#pragma once
// Cut, copy and paste of parts, and the files dropped on the main window. The clipboard
// carries parts as a file drop naming a part-list project file that the program reserved
// on first use, so another running instance can paste them too. Pasting and dropping run
// the same import of the named files.
#include <cstdint>
#include <string>

#include "platform/win/shell/Shell.h"

class CCorvanDoc;

class ClipboardManager {
public:
    // The process's manager, made on first use.
    static ClipboardManager& Instance();
    // Set while a copy or a paste runs; the project load reads it.
    static bool IsOperationRunning();

    // Reserves a file in the folder (empty: the user's private clipboard folder under the
    // temporary folder); without one the clipboard commands stay disabled. The file goes
    // with the manager, and the private folder too when it is left empty.
    explicit ClipboardManager(const std::wstring& folder = std::wstring());
    virtual ~ClipboardManager();
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    // The name a counter gives in the folder: "cvx", the counter in lower-case hex and
    // the project extension.
    static std::wstring ReservedName(const std::wstring& folder, uint32_t counter);
    // The folder only this user may enter, made when missing; empty when it cannot be made
    // or is not this user's alone.
    static std::wstring PrivateFolder();

    const std::wstring& GetFileName() const { return m_fileName; }
    bool CanCut() const;
    bool CanCopy() const;
    bool CanPaste() const;

    // The selected parts of the active data set go to the clipboard; a cut removes them
    // once the clipboard took the file.
    void Copy(bool cut);
    void Paste();
    // The files of a drop handle: projects and meshes imported, module files skipped. Into
    // the current document unless another is given.
    void ImportFiles(HDROP drop, bool fromDrop, CCorvanDoc* document = nullptr);

private:
    CCorvanDoc* Document() const;

    std::wstring m_fileName;
    // The private folder the file was reserved in, removed with the file when no other
    // instance keeps one there (empty: a folder the caller gave).
    std::wstring m_privateFolder;
    // The file the clipboard named at its change count (empty: none, or no file drop), so
    // that the clipboard is opened again only once it changed.
    mutable bool m_pasteKnown = false;
    mutable DWORD m_pasteSequence = 0;
    mutable std::wstring m_pasteFile;
};
