/*
 * Gives the program its shell services on a desktop that has xdg-open: opening documents and
 * addresses, splitting command lines, passing dropped files and copying default files.
 * ShellExecuteW and OpenWithDesktop both let Classify refuse a target before the opener starts;
 * the first blocks for the opener's verdict, the second awaits it on a thread and queues the
 * failure call back to the caller's thread. For drops, MakeDropFiles writes the byte layout that
 * ReadDrop parses, DropFiles posts the block, and DragFinish frees it.
 */
#include "platform/win/shell/Shell.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/modules/Module.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/ShellFolders.h"
#include "platform/win/system/Process.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/DisplayBackend.h"

namespace {

// ShellExecute and FindExecutable return a number dressed as a handle; callers take values above
// 32 as success, so the SE_ERR codes read as failures.
HINSTANCE Code(int code)
{
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code));
}

bool Blank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

std::wstring Lower(std::wstring s)
{
    for (auto& c : s)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// The scheme of an address ("http" of "http://..."), empty for paths (a drive letter is
// not a scheme).
std::wstring SchemeOf(const std::wstring& target)
{
    const size_t colon = target.find(L':');
    if (colon == std::wstring::npos || colon < 2 || !std::iswalpha(static_cast<wint_t>(target[0])))
        return {};
    // A character outside this set makes the text a path: "my file:x" has a space before its colon
    // and gives no scheme.
    for (size_t i = 1; i < colon; ++i) {
        const wchar_t c = target[i];
        if (!std::iswalnum(static_cast<wint_t>(c)) && c != L'+' && c != L'-' && c != L'.')
            return {};
    }
    return Lower(target.substr(0, colon));
}

// Programs and scripts the opener must not start.
bool IsProgram(const std::string& path, const struct stat& st)
{
    // One execute bit for anybody is enough. The test for a regular file matters because folders
    // carry the same bits with the meaning of search permission.
    if (S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)))
        return true;
    // The ending alone also refuses a file without execute bits, since a desktop handler may run
    // it all the same.
    static const char* const kinds[] = {".exe", ".com", ".bat", ".cmd", ".msi", ".scr", ".pif", ".ps1",
                                        ".vbs", ".vbe", ".wsf", ".sh",  ".jar", ".lnk", ".desktop", ".appimage"};
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* k : kinds) {
        const size_t n = std::strlen(k);
        // The size test comes first because the subtraction would wrap for a path shorter than the
        // ending.
        if (lower.size() >= n && lower.compare(lower.size() - n, n, k) == 0)
            return true;
    }
    return false;
}

// How long the opener is given to say it found nothing to open with.
constexpr DWORD kOpenerVerdictMs = 1500;

// What the opener may open: an address or an existing document or folder; the
// ShellExecute code otherwise.
int Classify(const std::wstring& target, std::string& what)
{
    const std::wstring scheme = SchemeOf(target);
    if (!scheme.empty()) {
        // Just these three schemes pass; another one, such as "ftp", is refused without looking
        // for a file of that name.
        if (scheme != L"http" && scheme != L"https" && scheme != L"mailto")
            return SE_ERR_NOASSOC;
        what = hvn::win::WideToUtf8(target);
        return 0;
    }
    const std::string fs = hvn::win::ToFsPath(std::wstring_view(target));
    struct stat st {};
    if (fs.empty() || stat(fs.c_str(), &st) != 0) {
        // A missing target is reported as file not found when its parent is a folder, else as path
        // not found. For "/a/b.txt" the parent is "/a"; for "/b.txt" the slash is at 0 and one
        // character is kept, giving "/"; a name without a slash is looked for in the current
        // folder.
        const size_t slash = fs.rfind('/');
        struct stat parent {};
        const std::string folder = slash == std::string::npos ? std::string(".") : fs.substr(0, slash ? slash : 1);
        return stat(folder.c_str(), &parent) == 0 && S_ISDIR(parent.st_mode) ? SE_ERR_FNF : SE_ERR_PNF;
    }
    if (!S_ISDIR(st.st_mode) && IsProgram(fs, st))
        return SE_ERR_ACCESSDENIED;
    // Pipes, sockets and devices are neither documents nor folders.
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        return SE_ERR_ACCESSDENIED;
    // The output is filled only on success, so callers must check for 0 before using it.
    what = fs;
    return 0;
}

// Reads the names of a DROPFILES block, never past its end.
bool ReadDrop(HDROP drop, std::vector<std::wstring>& names, POINT* point, bool* nonClient = nullptr)
{
    auto block = reinterpret_cast<HGLOBAL>(drop);
    const auto* p = static_cast<const unsigned char*>(GlobalLock(block));
    if (!p)
        return false;
    const size_t size = GlobalSize(block);
    bool ok = false;
    // Joins four bytes, lowest first, which needs neither an aligned block nor a particular byte
    // order of the machine. It does no bounds check, so the size test below must precede its use.
    auto u32 = [&](size_t at) {
        return static_cast<DWORD>(p[at]) | static_cast<DWORD>(p[at + 1]) << 8 | static_cast<DWORD>(p[at + 2]) << 16 |
               static_cast<DWORD>(p[at + 3]) << 24;
    };
    if (size >= sizeof(DROPFILES)) {
        const DWORD offset = u32(0);
        const bool wide = u32(16) != 0;
        if (point)
            *point = POINT{static_cast<LONG>(u32(4)), static_cast<LONG>(u32(8))};
        if (nonClient)
            *nonClient = u32(12) != 0;
        // The names may not start inside the header or past the end of the block.
        if (offset >= sizeof(DROPFILES) && offset <= size) {
            std::wstring name;
            std::string narrow;
            size_t at = offset;
            const size_t unit = wide ? 2 : 1;
            // Each step needs a whole unit, so an odd last byte of a wide list is never read as
            // half a character.
            while (at + unit <= size) {
                const unsigned v = wide ? (p[at] | (p[at + 1] << 8)) : p[at];
                at += unit;
                if (v == 0) {
                    // A NUL right after another NUL, or at the very start, closes the list: "a",
                    // NUL, "b", NUL, NUL gives two names, and a lone NUL gives a valid empty list.
                    if (wide ? name.empty() : narrow.empty()) {
                        ok = true; // the closing NUL
                        break;
                    }
                    names.push_back(wide ? name : hvn::win::AnsiToWide(narrow));
                    name.clear();
                    narrow.clear();
                } else if (wide) {
                    name.push_back(static_cast<wchar_t>(v));
                } else {
                    narrow.push_back(static_cast<char>(v));
                }
            }
        }
    }
    GlobalUnlock(block);
    // A list without its closing NUL is rejected as a whole, so no caller sees a partly read set
    // of names.
    if (!ok)
        names.clear();
    return ok;
}

} // namespace

extern "C" {

LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argc)
{
    if (!argc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::wstring> args;
    if (!commandLine || !commandLine[0]) {
        wchar_t self[4096];
        const DWORD n = GetModuleFileNameW(nullptr, self, 4096);
        // A full buffer means the path was cut off, so an empty name is used instead of a wrong
        // one.
        args.emplace_back(self, n < 4096 ? n : 0);
    } else {
        const wchar_t* p = commandLine;
        // The program name: no escapes.
        std::wstring first;
        // A quoted name runs to the next quote, an unquoted one to the first blank. A command line
        // that starts with a blank therefore has an empty program name.
        if (*p == L'"') {
            ++p;
            while (*p && *p != L'"')
                first.push_back(*p++);
            if (*p == L'"')
                ++p;
        } else {
            while (*p && !Blank(*p))
                first.push_back(*p++);
        }
        args.push_back(first);
        for (;;) {
            while (Blank(*p))
                ++p;
            if (!*p)
                break;
            std::wstring arg;
            bool quoted = false;
            while (*p && (quoted || !Blank(*p))) {
                if (*p == L'\\') {
                    size_t slashes = 0;
                    while (*p == L'\\') {
                        ++slashes;
                        ++p;
                    }
                    // Backslashes are special only before a quote: each pair gives one, and an odd
                    // one left over makes the quote literal. Three and a quote give one backslash
                    // and a quote; after two, the quote is left in place for the next round to
                    // open or close quoting.
                    if (*p == L'"') {
                        arg.append(slashes / 2, L'\\');
                        if (slashes % 2) {
                            arg.push_back(L'"');
                            ++p;
                        }
                    } else {
                        arg.append(slashes, L'\\');
                    }
                } else if (*p == L'"') {
                    // Inside quotes a doubled quote stands for one and quoting goes on, so "a""b"
                    // gives a"b.
                    if (quoted && p[1] == L'"') {
                        arg.push_back(L'"');
                        p += 2;
                    } else {
                        quoted = !quoted;
                        ++p;
                    }
                } else {
                    arg.push_back(*p++);
                }
            }
            // Pushed even when empty, so a pair of quotes alone passes an empty argument.
            args.push_back(arg);
        }
    }
    // One block: the pointers, then the texts.
    size_t bytes = (args.size() + 1) * sizeof(LPWSTR);
    // With 8-byte pointers and a 4-byte wchar_t, the arguments "a" and "bc" need 3 * 8 bytes for
    // pointers and (2 + 3) * 4 for texts, 44 in all.
    for (const auto& a : args)
        bytes += (a.size() + 1) * sizeof(wchar_t);
    // A single allocation lets the caller release everything with one LocalFree. The pointers lie
    // first because they need the stricter alignment.
    auto* block = static_cast<unsigned char*>(LocalAlloc(LMEM_FIXED, bytes));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* pointers = reinterpret_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<wchar_t*>(block + (args.size() + 1) * sizeof(LPWSTR));
    for (size_t i = 0; i < args.size(); ++i) {
        pointers[i] = text;
        std::copy(args[i].begin(), args[i].end(), text);
        text += args[i].size();
        *text++ = 0;
    }
    // The list ends with a null pointer that argc does not count.
    pointers[args.size()] = nullptr;
    *argc = static_cast<int>(args.size());
    return pointers;
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, INT show)
{
    if (!file || !file[0])
        return Code(SE_ERR_FNF);
    // A null or empty verb means open. Other verbs, such as "print", are refused before the target
    // is looked at.
    const std::wstring v = verb ? Lower(verb) : std::wstring();
    if (!v.empty() && v != L"open" && v != L"explore")
        return Code(SE_ERR_NOASSOC);
    std::string what;
    const int refused = Classify(file, what);
    if (refused)
        return Code(refused);
    (void)show;
    std::shared_ptr<hvn::win::IProcess> opener;
    if (!hvn::win::StartProgram(L"xdg-open", {L"xdg-open", hvn::win::Utf8ToWide(what)}, L"", &opener))
        return Code(SE_ERR_NOASSOC);
    // An opener that finds nothing to open with (no browser, no handler) gives up at once
    // with an error; one that hands over to a program ends well or stays with it.
    DWORD exitCode = 0;
    // An opener still running after the wait, or one without a process object to watch, counts as
    // success. The calling thread is held up for the length of this wait.
    if (opener && opener->Wait(kOpenerVerdictMs) && opener->Ended(exitCode) && exitCode != 0)
        return Code(SE_ERR_NOASSOC);
    return Code(42);
}

HINSTANCE FindExecutableW(LPCWSTR file, LPCWSTR, LPWSTR result)
{
    // Cleared first, so each failure below leaves an empty string.
    if (result)
        result[0] = 0;
    if (!file || !file[0])
        return Code(SE_ERR_FNF);
    std::string what;
    const std::string fs = hvn::win::ToFsPath(std::wstring_view(file));
    struct stat st {};
    std::string program;
    if (stat(fs.c_str(), &st) != 0)
        return Code(SE_ERR_FNF);
    // A program answers for itself; a document or folder gets the opener, whatever its type.
    if (S_ISREG(st.st_mode) && IsProgram(fs, st))
        program = fs;
    else
        program = hvn::win::ResolveProgram(L"xdg-open");
    if (program.empty() || access(program.c_str(), X_OK) != 0)
        return Code(SE_ERR_NOASSOC);
    if (result) {
        const std::wstring w = hvn::win::Utf8ToWide(program);
        // The caller's buffer must hold MAX_PATH characters; a longer path is cut to leave room
        // for the NUL.
        const size_t n = std::min<size_t>(w.size(), MAX_PATH - 1);
        std::copy_n(w.data(), n, result);
        result[n] = 0;
    }
    return Code(42);
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size)
{
    std::vector<std::wstring> names;
    if (!ReadDrop(drop, names, nullptr))
        return 0;
    // This index asks for the number of names and must be handled before the range check, which
    // would reject it.
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(names.size());
    if (index >= names.size())
        return 0;
    const std::wstring& name = names[index];
    // The length leaves out the NUL, so a caller sizing a buffer has to add one.
    if (!buffer)
        return static_cast<UINT>(name.size());
    if (size == 0)
        return 0;
    // A name that does not fit is cut: "report" with a size of 4 gives "rep" and returns 3.
    const size_t n = std::min<size_t>(name.size(), size - 1);
    std::copy_n(name.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point)
{
    std::vector<std::wstring> names;
    POINT pt{0, 0};
    bool nonClient = false;
    if (!ReadDrop(drop, names, &pt, &nonClient))
        return FALSE;
    if (point)
        *point = pt;
    // FALSE also stands for a drop outside the client area, and then the point has still been
    // filled in.
    return nonClient ? FALSE : TRUE;
}

void DragFinish(HDROP drop)
{
    GlobalFree(reinterpret_cast<HGLOBAL>(drop));
}

void DragAcceptFiles(HWND window, BOOL accept)
{
    const LONG_PTR ex = GetWindowLongPtrW(window, GWL_EXSTYLE);
    // The other extended style bits are kept. DropFiles looks for this bit when it searches for a
    // window to take a drop.
    if (IsWindow(window))
        SetWindowLongPtrW(window, GWL_EXSTYLE, accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES));
}

} // extern "C"

namespace hvn::win {

namespace {

// Every byte but the unreserved ones and '/' as %XX: the address reads the same in any
// browser, and nothing in it can end the page's quoted attribute.
std::string PercentEncoded(const std::string& text)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char is invalid for isalnum and would index outside
    // the digits. A space becomes %20, and a character of several UTF-8 bytes gets one group for
    // each byte.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

} // namespace

// Returns a file that leads to the place when opened. A place with an anchor gets a small page in
// the cache folder that redirects to the full address, because an opener may drop the anchor from
// a file name. If that page cannot be made, the plain page is returned and opens at its start.
std::wstring DesktopPageFor(const std::wstring& place)
{
    const size_t hash = place.find(L'#');
    const std::wstring page = place.substr(0, hash);
    // An empty anchor counts as none: "guide.html#" gives "guide.html".
    if (hash == std::wstring::npos || hash + 1 == place.size())
        return page;
    const std::string section = WideToUtf8(place.substr(hash + 1));
    wchar_t cache[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, cache, CSIDL_INTERNET_CACHE, TRUE) || !cache[0])
        return page;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::path(ToFsPath(std::wstring_view(cache))) / "corvan-help";
    fs::create_directories(folder, error);
    // One page per place: two places asked for at once do not take each other's page.
    const fs::path forwarder = folder / (PercentEncoded(section) + ".html");
    // The separating # is added after encoding, since PercentEncoded would turn it into %23 and
    // make it part of the file name.
    const std::string address = "file://" + PercentEncoded(ToFsPath(std::wstring_view(page))) + "#" +
                                PercentEncoded(section);
    {
        std::ofstream out(forwarder, std::ios::binary | std::ios::trunc);
        out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
            << "<meta http-equiv=\"refresh\" content=\"0; url=" << address << "\">"
            << "<script>location.replace(\"" << address << "\");</script></head>\n"
            << "<body><p><a href=\"" << address << "\">" << address << "</a></p></body></html>\n";
        // Flushing before the test brings out write errors still hidden by buffering. It also
        // catches a stream that never opened, for instance because the folder could not be
        // created.
        if (!out.flush())
            return page;
    }
    return Utf8ToWide(forwarder.string());
}

// False means that nothing was started and the callback will not run. True means only that the
// opener started; a failure noticed later reaches the callback, at most once, through the caller's
// message queue.
bool OpenWithDesktop(const std::wstring& target, std::function<void()> failed)
{
    std::string what;
    if (target.empty() || Classify(target, what))
        return false;
    std::shared_ptr<IProcess> opener;
    if (!StartProgram(L"xdg-open", {L"xdg-open", Utf8ToWide(what)}, L"", &opener))
        return false;
    if (!opener || !failed)
        return true;
    // The verdict is awaited beside the caller, whose window keeps answering meanwhile.
    // A caller that has not yet looked for messages gets its queue first: an opener that
    // gives up at once would otherwise find nowhere to send the verdict.
    detail::EnsureThreadQueue();
    // Taken here because inside the new thread the same call would name that thread instead.
    const DWORD caller = GetCurrentThreadId();
    // The detached thread shares ownership of the process object, which keeps it alive after this
    // function returns.
    std::thread([opener, caller, failed = std::move(failed)]() mutable {
        DWORD exitCode = 0;
        if (opener->Wait(kOpenerVerdictMs) && opener->Ended(exitCode) && exitCode != 0)
            detail::QueueCallForThread(caller, std::move(failed));
    }).detach();
    return true;
}

} // namespace hvn::win

namespace hvn::win {

HGLOBAL MakeDropFiles(const std::vector<std::wstring>& files, POINT point, bool nonClient)
{
    std::vector<unsigned char> bytes(sizeof(DROPFILES), 0);
    auto put32 = [&](size_t at, DWORD v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(0, sizeof(DROPFILES));
    put32(4, static_cast<DWORD>(point.x));
    put32(8, static_cast<DWORD>(point.y));
    put32(12, nonClient ? 1 : 0);
    // Marks the names as wide, matching the UTF-16 text appended below.
    put32(16, 1);
    // Each name gets its own two-byte NUL and the list one more: the single name "a" makes a
    // 20-byte header and 2 + 2 + 2 bytes, 26 in all. An empty name would read as the end of the
    // list.
    for (const auto& f : files) {
        const std::string u16 = WideToUtf16LE(f);
        bytes.insert(bytes.end(), u16.begin(), u16.end());
        bytes.push_back(0);
        bytes.push_back(0);
    }
    bytes.push_back(0);
    bytes.push_back(0);
    HGLOBAL block = GlobalAlloc(GHND, bytes.size());
    if (!block)
        return nullptr;
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

bool DropFiles(HWND window, const std::vector<std::wstring>& files, POINT clientPoint)
{
    POINT pt = clientPoint;
    // Climbs from the window under the drop to the first one that accepts files, as a child often
    // leaves drops to its parent.
    for (HWND w = window; w && IsWindow(w);) {
        if (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) {
            HGLOBAL block = MakeDropFiles(files, pt);
            if (!block)
                return false;
            // Once posted, the block belongs to the receiver, which frees it with DragFinish; it
            // is freed here only when the post fails.
            if (!PostMessageW(w, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) {
                GlobalFree(block);
                return false;
            }
            return true;
        }
        // The climb ends at a window that is no child, because GetParent could return its owner,
        // which does not contain it.
        if (!(GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD))
            break;
        HWND parent = GetParent(w);
        // The point is kept relative to the window being tried, so the receiver gets it in its own
        // client coordinates.
        MapWindowPoints(w, parent, &pt, 1);
        w = parent;
    }
    return false;
}

} // namespace hvn::win

namespace hvn::win {

bool CopyMissingFiles(const std::wstring& from, const std::wstring& to)
{
    namespace fs = std::filesystem;
    const fs::path source(ToFsPath(from));
    const fs::path target(ToFsPath(to));
    std::error_code ec;
    // A source that is missing or unreadable fails here, before the target folder is created.
    fs::directory_iterator it(source, ec);
    if (ec)
        return false;
    bool ok = true;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return false;
        std::error_code typeError;
        // Subfolders are passed over, so only the top level is copied.
        if (!it->is_regular_file(typeError))
            continue;
        std::error_code made;
        // The target is created only once there is a file to copy. An error here is not checked,
        // as the copy then fails and reports it.
        fs::create_directories(target, made);
        std::error_code copied;
        // skip_existing: a file the user has edited since stays theirs.
        fs::copy_file(it->path(), target / it->path().filename(), fs::copy_options::skip_existing, copied);
        // One failed copy makes the result false but does not stop the others. A skipped existing
        // file sets no error and counts as success.
        ok = ok && !copied;
    }
    return ok;
}

} // namespace hvn::win
