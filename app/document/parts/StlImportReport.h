#pragma once
// What one STL import came to, told to the session log and the user: why a file could not
// become a part, how a file that did was damaged, and what was read, in numbers a user can
// check against the file.
#include <cstdint>
#include <string>

#include "kernel/formats/MStlFiles.h"
#include "platform/mfc/CString.h"

namespace CorvanCore {
class Part;
}

struct StlImportReport {
    StlReadReport read;
    // Why the file did not become a part; empty when it did or the user declined it.
    std::wstring failure;
    // The damage of a file that still gave a part; empty for a sound file.
    std::wstring warning;
    // The new part's mesh.
    uint32_t triangles = 0;
    uint32_t points = 0;
};

// The language library's text `id` as a format, filled with the arguments.
template <typename... Args>
std::wstring FormatDocumentText(UINT id, Args... arguments)
{
    CString format;
    format.LoadString(id);
    CString text;
    text.Format(format, arguments...);
    return text.GetString();
}

// Why a file could not be opened to read: missing, no plain file (a folder, a pipe, a
// device), or unreadable; and the same in words.
enum class UnopenableFile { Missing, NotPlain, Unreadable };
UnopenableFile ClassifyUnopenableFile(const std::wstring& path);
std::wstring DescribeUnopenableFile(const std::wstring& path);
// The read's numbers as one phrase ("4 facets read, 1 degenerate ...").
std::wstring DescribeStlRead(const StlReadReport& read);
// The facets the read left out, and why, as one sentence without its stop ("56 facets with
// coinciding corners were left out"); empty when none was.
std::wstring DescribeLeftOutFacets(const StlReadReport& read);
// The damage the read found in `path`, empty for none.
std::wstring DescribeStlDamage(const std::wstring& path, const StlReadReport& read);

// Tells the session log and the user that a file cannot be read, and why.
void ReportUnreadableFile(const std::wstring& reason);

// Tells the session log and the user what the import of `path` came to: `loaded` is the
// import's result, `part` the new part (null when the user declined it). A failure is shown
// as the "cannot be read" message with its reason, damage as a warning, facets left out as
// a warning of the log. Returns the line about the facets left out ("'bar.stl': 56 facets
// ... left out."), empty when none was, for the status bar of an import the user asked for.
std::wstring ReportStlImport(const std::wstring& path, bool loaded, const CorvanCore::Part* part,
                             const StlImportReport& report);
