/*
 * Runs a list of projects through the export and writes a text report that can be compared with an
 * expected one. RunExportPlatformTests drives it: ReadTestList supplies the tests, and for each
 * one the project is loaded, the output folder is removed and exported into anew, and
 * DirectoryListing turns the result into report lines. RemoveDirectoryTree guards that removal
 * with the output folder's parent as root. RunExportPlatformTestsFromCommandLine provides a
 * private parent and keeps undo off around the run.
 */
#include "tools/creation/export/ExportTestHarness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/Sha1.h"
#include "common/progress/MProgress.h"
#include "document/CorvanDoc.h"
#include "document/dialogs/PreviewFileDialog.h"
#include "machines/MSAXMachine.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Window.h"
#include "tools/creation/export/ExportPlatform.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace ExportPlatform {

namespace fs = std::filesystem;

namespace {

constexpr size_t kLongestLine = 4095;

// Gives DirectoryListing its sort key. Where wchar_t has 32 bits, code unit order differs from
// code point order: surrogates start at D800 and so come before U+E000 to U+FFFF. U+1F600 becomes
// D83D DE00: less 0x10000 it is 0xF600, which splits into 0x3D and the low ten bits 0x200.
std::u16string Utf16(const std::wstring& text)
{
    std::u16string out;
    for (wchar_t c : text) {
        const uint32_t u = uint32_t(c);
        if (u >= 0x10000) {
            out += char16_t(0xD800 + ((u - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            out += char16_t(u);
        }
    }
    return out;
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

// The digest and size of a file's bytes; false when it cannot be read.
bool DigestOf(const fs::path& file, std::wstring& hex, uint64_t& size)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    hvn::Sha1 sha;
    std::vector<char> block(1 << 20);
    size = 0;
    while (in) {
        in.read(block.data(), std::streamsize(block.size()));
        const std::streamsize n = in.gcount();
        if (n <= 0)
            break;
        sha.Update(reinterpret_cast<const unsigned char*>(block.data()), uint32_t(n));
        size += uint64_t(n);
    }
    sha.Final();
    static const wchar_t digits[] = L"0123456789ABCDEF";
    hex.clear();
    for (int i = 0; i < 20; ++i) {
        hex += digits[sha.Digest()[i] >> 4];
        hex += digits[sha.Digest()[i] & 15];
    }
    return true;
}

std::wstring Joined(const std::wstring& folder, const std::wstring& relative)
{
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    return path + relative;
}

void WriteUtf8(std::ofstream& out, const std::wstring& text)
{
    out << hvn::win::WideToUtf8(text);
}

void Line(std::ofstream& out, const std::wstring& text)
{
    WriteUtf8(out, text);
    out << "\r\n";
}

} // namespace

std::vector<TestLine> ReadTestList(std::istream& in)
{
    std::vector<TestLine> lines;
    for (std::string raw; std::getline(in, raw);) {
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const std::wstring line = hvn::win::Utf8ToWide(raw);
        // Measured before the comment test, so an overlong comment ends the list too.
        if (line.size() > kLongestLine)
            break;
        if (line.empty() || line[0] == L'#')
            continue;
        // One field exists from the start and each bar opens another: "a|b|1|" has four, the last
        // one empty, while "a|b|1" has three and is skipped.
        std::vector<std::wstring> fields(1);
        for (wchar_t c : line)
            if (c == L'|')
                fields.emplace_back();
            else
                fields.back() += c;
        if (fields.size() != 4)
            continue;
        // Only the exact text "0" means no; an empty third field counts as yes.
        lines.push_back({fields[0], fields[1], fields[2] != L"0"});
    }
    return lines;
}

std::wstring DirectoryListing(const std::wstring& folder)
{
    struct Entry {
        std::wstring relative;
        fs::path file;
    };
    std::map<std::u16string, Entry> files;
    std::error_code error;
    const fs::path top(hvn::win::ToFsPath(folder));
    // Linked folders are not entered. A missing folder gives an empty listing, and an error while
    // advancing ends the walk with what was found up to then.
    for (fs::recursive_directory_iterator it(top, fs::directory_options::none, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        std::wstring relative = hvn::win::Utf8ToWide(fs::relative(it->path(), top, error).generic_string());
        std::replace(relative.begin(), relative.end(), L'/', L'\\');
        files.emplace(Utf16(relative), Entry{relative, it->path()});
    }
    std::wstring listing;
    for (const auto& [key, entry] : files) {
        const std::wstring name = entry.relative.substr(entry.relative.find_last_of(L'\\') + 1);
        const size_t dot = name.rfind(L'.');
        const std::wstring extension = dot == std::wstring::npos ? L"" : Lower(name.substr(dot));
        const std::wstring title = Lower(dot == std::wstring::npos ? name : name.substr(0, dot));
        // "exp.corvan" must match the whole relative path in exact case, while extension and title
        // were lower-cased: "sub\Part_EX.stl" has the title "part_ex" and stays bare.
        const bool bare = entry.relative == L"exp.corvan" || extension == L".xml" ||
                          (title.size() >= 3 && title.compare(title.size() - 3, 3, L"_ex") == 0);
        std::wstring line = entry.relative;
        std::wstring hex;
        uint64_t size = 0;
        // A file that cannot be opened keeps its line with the path alone.
        if (!bare && DigestOf(entry.file, hex, size))
            line += extension == L".dat" ? L" [" + std::to_wstring(size) + L" bytes]"
                                         : L" [sha1: " + hex + L", " + std::to_wstring(size) + L" bytes]";
        listing += line + L"\r\n";
    }
    return listing;
}

bool RemoveDirectoryTree(const std::wstring& folder, const std::wstring& root)
{
    std::error_code error;
    const fs::path path(hvn::win::ToFsPath(folder));
    if (!fs::exists(fs::symlink_status(path, error)))
        return true;
    // A link is never followed, and only what lies strictly below the private root goes.
    if (fs::is_symlink(fs::symlink_status(path, error)))
        return false;
    // Has to come after the link test, since canonical resolves links and would hide one.
    const fs::path canonical = fs::canonical(path, error);
    if (error)
        return false;
    const fs::path base = fs::canonical(fs::path(hvn::win::ToFsPath(root)), error);
    if (error)
        return false;
    // Compares whole path components. With the root /t/run, /t/run/exp leaves "exp" over and
    // passes; /t/run itself leaves nothing over and /t/run2 differs at its last name, so both are
    // refused.
    const auto [b, c] = std::mismatch(base.begin(), base.end(), canonical.begin(), canonical.end());
    if (b != base.end() || c == canonical.end())
        return false;
    fs::remove_all(canonical, error);
    return !error && !fs::exists(fs::symlink_status(canonical, error));
}

// The output folder's name must not be empty, as its last character is read. The report is opened,
// and so emptied, before the list is tried. The result tells only whether the list was read:
// skipped tests and a cancelled run still give true.
bool RunExportPlatformTests(const std::wstring& listFile, const std::wstring& outputFolder, const std::wstring& reportFile)
{
    std::ofstream report(hvn::win::ToFsPath(reportFile), std::ios::binary | std::ios::trunc);
    std::ifstream list(hvn::win::ToFsPath(listFile), std::ios::binary);
    if (!list)
        return false;
    const std::vector<TestLine> tests = ReadTestList(list);
    const std::wstring listFolder = FolderOf(listFile);
    const std::wstring root = FolderOf(outputFolder.back() == L'\\' || outputFolder.back() == L'/'
                                           ? outputFolder.substr(0, outputFolder.size() - 1)
                                           : outputFolder);
    // Declared before the guard below, so that the guard is destroyed first and detaches the log
    // while this string still exists.
    std::wstring asked;
    SetUnattendedMessageLog({true, &asked});
    struct Restore {
        ~Restore() { SetUnattendedMessageLog({}); }
    } restore;
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MProgress progress(0, double(tests.size()));
    // A cancel is seen between tests, once the window had its say; the run's report ends there.
    const auto cancelled = [&report] {
        hvn::win::PumpMessages();
        if (!MProgress::GetAbortFlag())
            return false;
        Line(report, L"Test cancelled.");
        // With the flag taken back a second call would answer false, so a caller must leave the
        // loop at once.
        MProgress::ResetAbortFlag();
        return true;
    };
    for (const TestLine& test : tests) {
        progress.Increment();
        hvn::win::PumpMessages();
        // A project that does not load is passed over without a line in the report.
        if (!document || !document->LoadProject(Joined(listFolder, test.project).c_str(), 0, CCorvanDoc::OpenProject,
                                                true, false, false))
            continue;
        if (cancelled())
            break;
        Line(report, L"");
        Line(report, L"Test file: " + test.project);
        CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
        MachineLayer::IMachine* machine = db ? MachineLayer::GetActiveMachine(db) : nullptr;
        // The parameter file is copied under one fixed name, replacing that of an earlier test;
        // the machine definition below refers to it by that name without the extension.
        if (test.usesPylonix) {
            const std::wstring working =
                PreferenceValue<std::wstring>(kWorkingFolders, L"pylonix_working_folder", L"");
            std::error_code error;
            const fs::path target = fs::path(hvn::win::ToFsPath(Joined(working, L"pylnix_test_parameters.pylonix_par")));
            fs::create_directories(target.parent_path(), error);
            fs::copy_file(hvn::win::ToFsPath(Joined(listFolder, test.parameters)), target,
                          fs::copy_options::overwrite_existing, error);
            if (error) {
                Line(report, L"Could not copy parameters file. Skipping this test.");
                continue;
            }
            // Only 2 lets the test go on. The value -1, returned when the program did not start or
            // its log could not be read, gets the last of the texts.
            const int code = ValidatePylonixParameters(hvn::win::Utf8ToWide(target.string()));
            if (code != 2) {
                Line(report, code == 0   ? L"Probably no Velmora Pylonix parameter file is selected yet."
                             : code == 1 ? L"The selected par file is from an older Velmora Pylonix version than the "
                                           L"installed Velmora Pylonix version."
                             : code == 3 ? L"The selected par file is from a newer Velmora Pylonix version than the "
                                           L"installed Velmora Pylonix version. Your Velmora Pylonix version cannot "
                                           L"use this par file."
                                         : L"Unknown Velmora Pylonix validation error.");
                continue;
            }
            if (!machine) {
                Line(report, L"Current dataset doesn't have Machine. Skipping this test.");
                continue;
            }
            // This is a local copy; the change reaches the machine only through
            // SetMachineDefinition.
            MSAXMachine definition = machine->GetMachineDefinition();
            definition.GetExportPart().PylonixParFile = L"pylnix_test_parameters";
            machine->SetMachineDefinition(definition);
        }
        // Reached only when the test will really export, so a skipped test leaves the previous
        // output in place. A second failure is reported but does not stop the export, and the
        // listing can then include older files.
        if (!RemoveDirectoryTree(outputFolder, root)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            if (!RemoveDirectoryTree(outputFolder, root))
                Line(report, L"Could not clean directory \"" + outputFolder + L"\"");
        }
        // Drops what was collected while loading, so that the report shows the export's messages
        // alone.
        asked.clear();
        RunExportPlatform(Joined(outputFolder, L"exp.corvan"));
        // For "a\nb" the first pass writes "a" and moves start to 2; the second finds no line
        // feed, and substr cuts the oversized count down to "b".
        for (size_t start = 0; start < asked.size();) {
            const size_t end = asked.find(L'\n', start);
            Line(report, asked.substr(start, end - start));
            start = end == std::wstring::npos ? asked.size() : end + 1;
        }
        Line(report, L"Output directory content:");
        WriteUtf8(report, DirectoryListing(outputFolder));
        Line(report, L"");
        report.flush();
        if (cancelled())
            break;
    }
    if (document)
        document->ResetDocument();
    return true;
}

bool RunExportPlatformTestsFromCommandLine(const std::wstring& listFile, const std::wstring& reportFile)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvan-export-test-XXXXXX";
    // Replaces the six X in place and creates the folder, so pattern holds the real path from here
    // on. This folder becomes the root for RemoveDirectoryTree, with "exp" strictly below it.
    if (!mkdtemp(pattern.data()))
        return false;
    const std::wstring output = hvn::win::Utf8ToWide(pattern) + L"/exp";
    OperationManager* manager = GetGlobalOperationManager();
    // The manager's state and the stored preference are separate; both are read before either is
    // switched off, so each gets its own value back.
    const bool undo = manager && manager->IsUndoEnabled();
    const bool undoPreference = PreferenceValue<bool>(L"Undo_Recovery", L"enable_undo", true);
    if (manager)
        manager->EnableUndo(false);
    SetPreferenceValue<bool>(L"Undo_Recovery", L"enable_undo", false);
    // A cancel left over from earlier work would otherwise end the run at its first check.
    MProgress::ResetAbortFlag();
    const bool ran = RunExportPlatformTests(listFile, output, reportFile);
    if (manager)
        manager->EnableUndo(undo);
    SetPreferenceValue<bool>(L"Undo_Recovery", L"enable_undo", undoPreference);
    std::error_code error;
    fs::remove_all(fs::path(pattern), error);
    return ran;
}

} // namespace ExportPlatform
