#pragma once
// File-system and registry chores of the document, import, export and start-up: valid
// file names from part names, where a part's file came from, path joining, folder
// deletion, file listing, self-deleting unique temporary files, and the registration of
// the program's document type and file extensions with the desktop.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/files/MFileName.h"
#include "platform/win/files/Registry.h"
#include "platform/win/system/Guid.h"

namespace CorvanCore {
class Part;
}

// The program's document type.
constexpr const wchar_t* CorvanDocumentProgId = L"CorvanRP.Document";

// In place: \ / : * ? " < > | become spaces; the device names con, prn, aux, nul and
// com1..com9, lpt1..lpt9 (any letter case) get "_" appended; an empty name becomes "_".
void MakeValidFileName(std::wstring& name);
// Stores the path's drive and folder and its extension as the part's loaded-file record;
// the part takes the file's base name when its own differs.
void SetPartFileInfoFromPath(CorvanCore::Part* part, const std::wstring& path);
// The record's folder, the part's name and the record's extension.
MFileName GetPartFileName(CorvanCore::Part* part);
// `more` appended to `base` with one backslash between them, within 260 characters
// (empty when the result would not fit).
std::wstring AppendPath(const std::wstring& base, const std::wstring& more);

// The rename check of an assembly component: an unchanged name passes; an empty one shows
// the error box of text 37464 and is refused; a name that no file could carry (a path
// separator, a wildcard, a reserved character or a control character) shows the system
// text of ERROR_INVALID_NAME and is refused. Nothing is created on disk.
bool ValidateComponentName(const std::wstring& name, const std::wstring& previousName);

// Deletes the folder with its content. A path that does not exist is true; a path that is
// not a folder, is empty, is a root or the user's home folder is refused (false). Links
// inside are removed, never followed.
bool DeleteFolder(const std::wstring& path);
// The print-queue client's helpers. A GUID in its registry form (38 characters, braces,
// upper-case hexadecimal), and back: the text with or without its braces; all zero when it
// does not parse.
std::wstring GuidToString(const GUID& guid);
GUID StringToGuid(const std::wstring& text);
// A new folder "Corvan<8 hex digits>" in the user's temporary folder, for this user only
// (0700); the counter starts at the tick count and moves on past names taken, a bounded
// number of times. Raises CorvanException when none can be made.
std::wstring CreateUniqueTempFolder();
// The folder with its contents (links removed, never followed), then the path emptied.
void RemoveTempFolder(std::wstring& folder);
// MIME Base64 with CR LF after every line of 76 characters (Base64.h); false for inputs of
// 2^29 bytes or more.
bool EncodeBase64(const uint8_t* data, size_t size, std::string& out);

// The full paths of the plain entries that match the pattern ("<folder>\<wildcards>"),
// sorted. Nothing matching raises CorvanException with the system text of
// ERROR_FILE_NOT_FOUND; a folder that cannot be read, that of ERROR_PATH_NOT_FOUND.
std::vector<std::wstring> ListFiles(const std::wstring& pattern);
// A new empty file "<prefix><8 hex digits><suffix>" in the user's temporary folder,
// created exclusively for this user; the counter starts at the tick count and moves on
// past names already taken. Empty when none can be made.
std::wstring CreateUniqueTempFile(const std::wstring& prefix, const std::wstring& suffix);
// A new unique temporary file ("~TMP" for an empty prefix; the extension, ".tmp" when
// empty, ends the name). The file stays, made empty and for this user only: the caller
// writes or replaces it, so no one else can take the name between making and use.
std::wstring MakeTempFileName(const std::wstring& prefix = {}, const std::wstring& extension = {});
// The same with prefix "~TMP" in the folder of the path (the file stays). Empty when none
// can be made.
std::wstring MakeTempFileNameBeside(const std::wstring& path);
// The name itself when no such file exists; otherwise the first free "<folder and
// stem><counter><extension>", the counter from 001 up (more digits past 999).
std::wstring MakeUniqueFileName(const std::wstring& fileName);
// Both strings cleared; when the file exists the second is the path, and the answer true.
bool FileExists(std::pair<std::wstring, std::wstring>& out, const std::wstring& path);

// A temporary file's path; the file is deleted when the object ends.
class TempFile {
public:
    TempFile() = default;
    explicit TempFile(std::wstring path) : m_path(std::move(path)) {}
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    TempFile& operator=(std::wstring path);
    const std::wstring& GetPath() const { return m_path; }

private:
    std::wstring m_path;
};

// Document type registration. Roots are HKEY_CLASSES_ROOT (the merged view, reading only),
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE (below "SOFTWARE\Classes"); values compare
// without letter case. None of them throws.
bool ReadClassesDefaultValue(HKEY root, const std::wstring& keyPath, std::wstring& value);
// Writes the default value unless it is already equal. Access denied counts as success
// under HKEY_LOCAL_MACHINE (the user's tree carries the registration) and as failure
// under HKEY_CURRENT_USER. `changed` is set when something was written.
bool SetClassesDefaultValue(const std::wstring& keyPath, HKEY root, const std::wstring& value, bool* changed);
// Empties the default value when it is `value`; another value or none is left alone.
bool ClearClassesDefaultValueIfOwned(const std::wstring& keyPath, HKEY root, const std::wstring& value,
                                     bool* changed);
// Creates the key below the root and writes `value` (when given) as its default value.
bool SetKeyDefaultValue(const std::wstring* value, HKEY root, const std::wstring& keyPath);
// "<progId>\shell\open\command" = "\"exe\" \"%1\"" in both trees; then, when both
// worked, "<progId>\DefaultIcon" = "\"exe\",1".
bool RegisterShellOpenCommand(const std::wstring& progId, const std::wstring& exe);
bool RegisterFileExtension(const std::wstring& extension, const std::wstring& progId, bool* changed);
bool UnregisterFileExtension(const std::wstring& extension, const std::wstring& progId, bool* changed);
// The extension's default value in the merged view is the program's type.
bool IsFileExtensionRegistered(const std::wstring& extension, const std::wstring& progId);
