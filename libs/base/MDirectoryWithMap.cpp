#include "base/files/MDirectoryWithMap.h"

#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "base/files/Directory.h"
#include "platform/win/system/Clock.h"
#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"

namespace fs = std::filesystem;

const wchar_t* const MDirectoryWithMap::mg_map_file_name_default = L".map";
const wchar_t* const MDirectoryWithMap::mg_maped_nonmapped_devider = L"->";

namespace {

std::string Fs(const std::wstring& path)
{
    std::string p = hvn::win::ToFsPath(std::wstring_view(path));
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
    std::wstring out = folder;
    if (out.empty())
        return name.empty() || (name[0] != L'\\' && name[0] != L'/') ? name : name.substr(1);
    AssurePathAppend(out, name.c_str());
    return out;
}

DWORD LastErrorOr(DWORD fallback)
{
    DWORD e = hvn::win::ErrnoToWin32(errno);
    return e ? e : fallback;
}

bool Exists(const std::wstring& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(Fs(path), ec));
}

// Windows' rules for a file or folder name, so names stay usable there.
bool IsValidName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L".." || name.size() > 255)
        return false;
    for (wchar_t c : name)
        if (c < 32 || std::wcschr(L"\\/:*?\"<>|", c))
            return false;
    return name.back() != L' ' && name.back() != L'.';
}


// "*.*" matches every name, as on Windows, also names without a dot.
bool MatchesWin(const std::wstring& pattern, const std::wstring& name)
{
    if (pattern == L"*.*" || pattern == L"*")
        return true;
    return hvn::win::WildcardMatch(pattern.c_str(), name.c_str());
}

std::wstring Trim(const std::wstring& s)
{
    size_t b = s.find_first_not_of(L" \t\r\n");
    if (b == std::wstring::npos)
        return std::wstring();
    size_t e = s.find_last_not_of(L" \t\r\n");
    return s.substr(b, e - b + 1);
}

} // namespace

MDirectoryWithMap::MDirectoryWithMap() = default;
MDirectoryWithMap::~MDirectoryWithMap() = default;

void MDirectoryWithMap::Clear()
{
    m_map.RemoveAll();
    m_names.clear();
    m_flags.clear();
}

bool MDirectoryWithMap::_MappedName2NameSafe(const wchar_t* mapped, std::wstring* name) const
{
    if (!mapped)
        return false;
    for (const auto& [disk, logical] : m_map.Entries()) {
        if (EqualNoCase(logical, mapped)) {
            if (name)
                *name = disk;
            return true;
        }
    }
    return false;
}

bool MDirectoryWithMap::MappedName2Name(const wchar_t* mapped, std::wstring* name) const
{
    return _MappedName2NameSafe(mapped, name);
}

bool MDirectoryWithMap::Name2MappedName(const wchar_t* disk, std::wstring* mapped) const
{
    std::wstring value;
    if (!disk || !m_map.Lookup(disk, value))
        return false;
    if (mapped)
        *mapped = value;
    return true;
}

unsigned int MDirectoryWithMap::GetNameIndex(const wchar_t* name) const
{
    if (!name)
        return 0xFFFFFFFFu;
    for (size_t i = m_names.size(); i-- > 0;)
        if (EqualNoCase(m_names[i], name))
            return unsigned(i);
    return 0xFFFFFFFFu;
}

void MDirectoryWithMap::GetName(std::wstring& name, unsigned int index) const
{
    if (index >= m_names.size())
        throw std::invalid_argument("name index out of range");
    name = m_names[index];
}

unsigned short MDirectoryWithMap::GetNameFlags(unsigned int index) const
{
    if (index >= m_flags.size())
        throw std::invalid_argument("name index out of range");
    return m_flags[index];
}

void MDirectoryWithMap::GetMappedName(std::wstring& name, unsigned int index) const
{
    if (index >= m_names.size())
        throw std::invalid_argument("name index out of range");
    if (!(m_flags[index] & NAME_MAPPED) || !m_map.Lookup(m_names[index].c_str(), name))
        name = m_names[index];
}

unsigned int MDirectoryWithMap::GetMappedNameIndex(const wchar_t* name) const
{
    std::wstring disk;
    if (_MappedName2NameSafe(name, &disk))
        return GetNameIndex(disk.c_str());
    return GetNameIndex(name);
}

bool MDirectoryWithMap::GetNonmappedName(std::wstring& out, const wchar_t* name) const
{
    if (_MappedName2NameSafe(name, &out))
        return true;
    unsigned int index = GetNameIndex(name);
    if (index == 0xFFFFFFFFu)
        return false;
    out = m_names[index];
    return true;
}

unsigned short MDirectoryWithMap::RemoveName(const wchar_t* diskName)
{
    unsigned int index = GetNameIndex(diskName);
    if (index == 0xFFFFFFFFu)
        return 0;
    unsigned short flags = m_flags[index];
    m_names.erase(m_names.begin() + index);
    m_flags.erase(m_flags.begin() + index);
    m_map.RemoveKey(diskName);
    return flags;
}

void MDirectoryWithMap::ClearMapFromUnusedNames()
{
    for (bool removed = true; removed;) {
        removed = false;
        for (const auto& entry : m_map.Entries()) {
            if (GetNameIndex(entry.first.c_str()) == 0xFFFFFFFFu) {
                std::wstring key = entry.first;
                m_map.RemoveKey(key.c_str());
                removed = true;
                break;
            }
        }
    }
}

DWORD MDirectoryWithMap::_ReadMapFile(const std::wstring& path)
{
    std::ifstream in(Fs(path), std::ios::binary);
    if (!in)
        return 0; // no map file is no error
    std::string line;
    while (std::getline(in, line)) {
        std::wstring wide = hvn::win::AnsiToWide(line);
        // Long lines are read in pieces of at most 529 characters, each taken as a line.
        for (size_t start = 0; start < wide.size() || start == 0; start += 529) {
            std::wstring piece = Trim(wide.substr(start, 529));
            if (piece.empty() || (piece.front() == L'[' && piece.back() == L']'))
                continue;
            size_t arrow = piece.find(mg_maped_nonmapped_devider);
            if (arrow == std::wstring::npos)
                continue;
            std::wstring disk = Trim(piece.substr(0, arrow));
            std::wstring mapped = Trim(piece.substr(arrow + 2));
            if (disk.empty() || mapped.empty())
                continue;
            std::wstring owner;
            if (_MappedName2NameSafe(mapped.c_str(), &owner) && owner != disk)
                return 1017;
            m_map[disk.c_str()] = mapped;
            if (wide.size() <= 529)
                break;
        }
    }
    if (in.bad())
        return ERROR_READ_FAULT;
    return 0;
}

DWORD MDirectoryWithMap::Read(const wchar_t* folderText, unsigned short flags, const wchar_t* mapFileName,
                              const wchar_t* patternText, const wchar_t* prefixText)
{
    if (!prefixText)
        Clear();
    std::wstring folder = folderText ? folderText : L"";
    AssurePath(folder);
    const std::wstring mapName = mapFileName ? mapFileName : mg_map_file_name_default;
    const std::wstring pattern = patternText ? patternText : L"*.*";
    const std::wstring prefix = prefixText ? prefixText : L"";
    auto fail = [&](DWORD error) {
        Clear();
        return error;
    };
    if (flags & READ_MAP) {
        if (DWORD e = _ReadMapFile(folder + mapName))
            return fail(e);
    }
    std::error_code ec;
    const std::string fsFolder = Fs(folder);
    if (flags & READ_RECURSIVE) {
        std::vector<std::wstring> subs;
        for (fs::directory_iterator it(fsFolder, ec), end; !ec && it != end; it.increment(ec))
            if (it->symlink_status(ec).type() == fs::file_type::directory)
                subs.push_back(hvn::win::Utf8ToWide(it->path().filename().string()));
        for (const std::wstring& sub : subs) {
            std::wstring subPrefix = prefix.empty() ? sub : Join(prefix, sub);
            if (DWORD e = Read((folder + sub).c_str(), flags, mapName.c_str(), pattern.c_str(), subPrefix.c_str()))
                return e;
        }
    }
    struct stat st {};
    if (::stat(fsFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        DWORD e = ERROR_PATH_NOT_FOUND;
        return (flags & READ_RECURSIVE) && e == ERROR_FILE_NOT_FOUND ? 0 : fail(e);
    }
    struct Found {
        std::wstring name;
        bool folder;
    };
    std::vector<Found> found;
    if (MatchesWin(pattern, L".")) {
        found.push_back({L".", true});
        found.push_back({L"..", true});
    }
    for (fs::directory_iterator it(fsFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::wstring name = hvn::win::Utf8ToWide(it->path().filename().string());
        if (MatchesWin(pattern, name))
            found.push_back({name, it->symlink_status(ec).type() == fs::file_type::directory});
    }
    if (found.empty()) {
        if (flags & READ_RECURSIVE)
            return 0;
        return fail(ERROR_FILE_NOT_FOUND);
    }
    for (const Found& f : found) {
        unsigned short nameFlags;
        bool dots = f.name == L"." || f.name == L"..";
        if (f.folder) {
            if (!(flags & READ_FOLDERS) || (dots && !(flags & READ_DOTS)))
                continue;
            nameFlags = dots ? (NAME_FOLDER | NAME_DOTS) : NAME_FOLDER;
        } else {
            if (!(flags & READ_FILES) || ((flags & READ_MAP) && EqualNoCase(f.name, mapName)))
                continue;
            nameFlags = NAME_FILE;
        }
        std::wstring listed = prefix.empty() ? f.name : Join(prefix, f.name);
        if (_MappedName2NameSafe(listed.c_str(), nullptr))
            return fail(1017);
        std::wstring mapped;
        if (m_map.Lookup(listed.c_str(), mapped))
            nameFlags |= NAME_MAPPED;
        m_names.push_back(listed);
        m_flags.push_back(nameFlags);
    }
    ClearMapFromUnusedNames();
    return 0;
}

DWORD MDirectoryWithMap::_WriteMapFileEntry(FILE* file, const wchar_t* name, const wchar_t* mapped)
{
    // Text mode on Windows: the line feed reaches the disk as CR LF.
    std::string line = "\r\n" + hvn::win::WideToAnsi(name ? name : L"") + "->" + hvn::win::WideToAnsi(mapped ? mapped : L"");
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size())
        return LastErrorOr(ERROR_WRITE_FAULT);
    return 0;
}

DWORD MDirectoryWithMap::WriteMapFile(const wchar_t* pathOrFolder, const wchar_t* fileName) const
{
    std::wstring target = pathOrFolder ? pathOrFolder : L"";
    if (fileName)
        target = Join(target, fileName);
    errno = 0;
    FILE* file = std::fopen(Fs(target).c_str(), "wb");
    if (!file)
        return LastErrorOr(ERROR_WRITE_FAULT);
    DWORD result = 0;
    for (const auto& [disk, mapped] : m_map.Entries()) {
        result = _WriteMapFileEntry(file, disk.c_str(), mapped.c_str());
        if (result)
            break;
    }
    if (std::fclose(file) != 0 && result == 0)
        result = LastErrorOr(ERROR_WRITE_FAULT);
    return result;
}

DWORD MDirectoryWithMap::FindUniqueName(const std::wstring& folderText, const wchar_t* pattern, std::wstring& name)
{
    std::wstring folder = folderText;
    AssurePath(folder);
    std::wstring p = pattern ? pattern : L"";
    DWORD counter = GetTickCount() + 1;
    for (uint64_t tried = 0; tried <= 0xFFFFFFFFull; ++tried, ++counter) {
        std::wstring hex = hvn::win::FormatW(L"%x", counter);
        std::wstring candidate;
        if (p.find(L'*') == std::wstring::npos) {
            candidate = p + hex;
        } else {
            for (wchar_t c : p)
                candidate += c == L'*' ? hex : std::wstring(1, c);
        }
        if (!Exists(folder + candidate)) {
            name = candidate;
            return 0;
        }
    }
    return 4;
}

DWORD MDirectoryWithMap::CheckCreateFolder(std::wstring& parent, const wchar_t* wantedText, bool reread)
{
    if (!wantedText || !*wantedText)
        return ERROR_INVALID_PARAMETER;
    const std::wstring wanted = wantedText;
    AssurePath(parent);
    if (reread) {
        if (DWORD e = Read(parent.c_str(), READ_MAP | READ_FOLDERS))
            return e;
    }
    std::wstring disk;
    bool isMapped = _MappedName2NameSafe(wanted.c_str(), &disk);
    if (!isMapped)
        disk = wanted;
    bool missing = (!isMapped && GetNameIndex(wanted.c_str()) == 0xFFFFFFFFu) || !Exists(parent + disk);
    if (missing) {
        errno = 0;
        bool made = IsValidName(disk) && ::mkdir(Fs(parent + disk).c_str(), 0777) == 0;
        if (!made && !(IsValidName(disk) && Exists(parent + disk))) {
            // The logical name cannot be a folder name: a generated one stands for it.
            std::wstring candidate;
            for (;;) {
                if (FindUniqueName(parent, L"map", candidate) != 0)
                    return 4;
                if (GetNameIndex(candidate.c_str()) == 0xFFFFFFFFu)
                    break;
            }
            std::wstring attempted = parent + candidate;
            errno = 0;
            if (::mkdir(Fs(attempted).c_str(), 0777) != 0) {
                parent = attempted;
                return LastErrorOr(ERROR_INVALID_FUNCTION);
            }
            FILE* map = std::fopen(Fs(parent + mg_map_file_name_default).c_str(), "ab");
            if (!map) {
                ::rmdir(Fs(attempted).c_str());
                parent = attempted;
                return ERROR_WRITE_FAULT;
            }
            DWORD e = _WriteMapFileEntry(map, candidate.c_str(), wanted.c_str());
            if (std::fclose(map) != 0 && e == 0)
                e = LastErrorOr(ERROR_WRITE_FAULT);
            if (e) {
                ::rmdir(Fs(attempted).c_str());
                parent = attempted;
                return e;
            }
            disk = candidate;
        }
    }
    unsigned int index = GetNameIndex(disk.c_str());
    if (index == 0xFFFFFFFFu) {
        m_names.push_back(disk);
        m_flags.push_back(NAME_FOLDER);
        index = unsigned(m_names.size() - 1);
    }
    if (!EqualNoCase(disk, wanted)) {
        m_map[disk.c_str()] = wanted;
        m_flags[index] |= NAME_MAPPED;
    }
    parent = parent + disk + L"\\";
    return 0;
}

DWORD MDirectoryWithMap::_CollectTree(const std::wstring& folder,
                                      std::vector<std::pair<std::wstring, bool>>& items) const
{
    items.push_back({folder, true});
    MDirectoryWithMap level;
    DWORD e = level.Read(folder.c_str(), READ_FOLDERS | READ_FILES);
    if (e == ERROR_FILE_NOT_FOUND)
        return 0; // an empty folder
    if (e)
        return e;
    for (unsigned int i = level.GetCount(); i-- > 0;) {
        std::wstring path = folder + level.m_names[i];
        if (level.m_flags[i] & NAME_FOLDER) {
            if (DWORD sub = _CollectTree(path + L"\\", items))
                return sub;
        } else {
            items.push_back({path, false});
        }
    }
    return 0;
}

DWORD MDirectoryWithMap::DeleteFolder(std::wstring& parent, const wchar_t* nameText, bool reread,
                                      IDirectoryRemoveAsker* asker)
{
    AssurePath(parent);
    if (!nameText || !*nameText) {
        return ERROR_INVALID_PARAMETER;
    }
    if (reread) {
        if (DWORD e = Read(parent.c_str(), READ_MAP | READ_FOLDERS | READ_FILES))
            return e;
    }
    std::wstring disk;
    const bool isMapped = _MappedName2NameSafe(nameText, &disk);
    const std::wstring mapPath = parent + mg_map_file_name_default;
    if (isMapped) {
        if (Exists(mapPath) && ::access(Fs(mapPath).c_str(), R_OK | W_OK) != 0) {
            parent = mapPath;
            return ERROR_ACCESS_DENIED;
        }
    } else {
        disk = nameText;
    }
    std::vector<std::pair<std::wstring, bool>> items;
    if (DWORD e = _CollectTree(parent + disk + L"\\", items))
        return e;
    for (size_t i = items.size(); i-- > 0;) {
        std::wstring path = items[i].first;
        const bool isFolder = items[i].second;
        while (isFolder && !path.empty() && path.back() == L'\\')
            path.pop_back();
        if (path.empty())
            return ERROR_INVALID_PARAMETER;
        if (asker) {
            std::wstring leaf = path.substr(path.find_last_of(L'\\') + 1);
            DWORD answer = asker->AskRemove(isFolder, path.c_str(), leaf.c_str());
            if (answer == 0xFFFFFFFFu) {
                parent = path;
                return ERROR_CANCELLED;
            }
            if (answer != 0) {
                parent = path;
                return answer;
            }
        }
        errno = 0;
        int rc = isFolder ? ::rmdir(Fs(path).c_str()) : ::unlink(Fs(path).c_str());
        if (rc != 0) {
            parent = path;
            return LastErrorOr(ERROR_INVALID_FUNCTION);
        }
    }
    if (isMapped) {
        RemoveName(disk.c_str());
        m_map.RemoveKey(disk.c_str());
        if (DWORD e = WriteMapFile(mapPath.c_str())) {
            parent = mapPath;
            return e;
        }
    } else {
        RemoveName(disk.c_str());
    }
    return 0;
}
