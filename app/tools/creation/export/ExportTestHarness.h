#pragma once
// The export's own regression run: a list of prepared projects exported one after another
// without questions into a private output folder, and a report of every file each export
// produced with its SHA-1 digest and size, to be compared with an expected report.
#include <istream>
#include <string>
#include <vector>

namespace ExportPlatform {

// One test of the list: "project|parameter file|uses the support program|unused".
struct TestLine {
    std::wstring project;
    std::wstring parameters;
    bool usesPylonix = false;
};
// The valid lines: empty ones and "#" comments skipped, lines of other than four fields
// skipped; a line longer than 4095 characters ends the list. UTF-8 text.
std::vector<TestLine> ReadTestList(std::istream& in);

// Every file below the folder, one line each, ordered by the relative path's UTF-16 code
// units, sub-folders joined with "\": the path, then " [sha1: <40 upper-case hex>, <n>
// bytes]" except for the top-level "exp.corvan", "*.xml" and titles ending in "_ex"; ".dat"
// files give only " [<n> bytes]". Lines end with CR LF.
std::wstring DirectoryListing(const std::wstring& folder);

// Removes the folder and everything below it, but only a real folder (no link) lying
// strictly below `root` once both are made canonical; true when nothing is left of it.
bool RemoveDirectoryTree(const std::wstring& folder, const std::wstring& root);

// The run over the list file into the output folder (removed and written again for every
// test); the report replaces `reportFile`. One progress step a test; a cancel seen after a
// project loaded or after its listing ends the report with "Test cancelled." and takes the
// cancel back. False when the list could not be read.
bool RunExportPlatformTests(const std::wstring& listFile, const std::wstring& outputFolder, const std::wstring& reportFile);

// The command-line run: a fresh private folder of the temporary folder holds the output
// folder "exp"; undo recording is off for the run and comes back after it.
bool RunExportPlatformTestsFromCommandLine(const std::wstring& listFile, const std::wstring& reportFile);

} // namespace ExportPlatform
