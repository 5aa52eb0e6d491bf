#include "base/files/MTempCleaner.h"

#include <ctime>
#include <cwctype>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/files/Directory.h"
#include "base/text/StringMaps.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/Environment.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"

namespace fs = std::filesystem;

namespace {

std::string Fs(const std::wstring& path)
{
    return hvn::win::ToFsPath(std::wstring_view(path));
}


bool IsDigits(const std::wstring& s, size_t from, size_t count)
{
    if (from + count > s.size())
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (!std::iswdigit(s[i]))
            return false;
    return true;
}

} // namespace

MTempCleaner::MPauser::MPauser(MTempCleaner* cleaner) : m_cleaner(cleaner)
{
    if (m_cleaner)
        m_cleaner->Pause();
}

MTempCleaner::MPauser::~MPauser()
{
    if (m_cleaner)
        m_cleaner->Resume();
}

MTempCleaner::MTempCleaner(const wchar_t* entryName, const MFileName* root)
    : m_entryName(entryName ? entryName : L"")
{
    SetFileName(root);
}

MTempCleaner::MTempCleaner(std::wstring& entryName, const MFileName* root) : m_entryName(entryName)
{
    // Set as a folder name the entry would carry a leading separator; it is dropped here.
    while (!m_entryName.empty() && (m_entryName[0] == L'\\' || m_entryName[0] == L'/'))
        m_entryName.erase(0, 1);
    SetFileName(root);
}

MTempCleaner::~MTempCleaner()
{
    if (m_active || m_initialised) {
        try {
            Finish();
        } catch (...) {
        }
    }
    m_runLock.Unlock();
    m_sweepLock.Unlock();
}

void MTempCleaner::SetEntryName(const wchar_t* entryName)
{
    if (m_active || !entryName)
        return;
    MFileName name(entryName);
    name.MAKE_SAFE(4);
    m_entryName = name.GET_FILE_PART();
}

void MTempCleaner::SetEntryName(std::wstring& entryName)
{
    SetEntryName(entryName.c_str());
}

void MTempCleaner::SetFileName(const MFileName* root)
{
    if (root) {
        m_root = *root;
        m_rootGiven = true;
    }
}

void MTempCleaner::_PointVariables(const std::wstring& tmp, const std::wstring& temp)
{
    std::wstring t = tmp;
    _SetTmpPath(t, true);
    t = temp;
    _SetTmpPath(t, false);
}

void MTempCleaner::_SetTmpPath(std::wstring& path, bool tmp)
{
    hvn::win::SetEnv(tmp ? L"TMP" : L"TEMP", &path);
}

bool MTempCleaner::_IsOwnFolderName(const std::wstring& name) const
{
    // entry + "_HH_MM_SS", optionally "_<n>" for a later attempt within the same second.
    if (m_entryName.empty() || name.size() < m_entryName.size() + 9)
        return false;
    if (!EqualNoCase(name.substr(0, m_entryName.size()), m_entryName))
        return false;
    size_t p = m_entryName.size();
    for (int part = 0; part < 3; ++part, p += 3)
        if (name[p] != L'_' || !IsDigits(name, p + 1, 2))
            return false;
    if (p == name.size())
        return true;
    return name[p] == L'_' && p + 1 < name.size() && IsDigits(name, p + 1, name.size() - p - 1);
}

bool MTempCleaner::Init()
{
    if (m_active)
        return true;
    std::wstring tmp, temp;
    m_originalTmp.reset();
    m_originalTemp.reset();
    if (hvn::win::GetEnv(L"TMP", tmp))
        m_originalTmp = tmp;
    if (hvn::win::GetEnv(L"TEMP", temp))
        m_originalTemp = temp;
    if (m_rootGiven) {
        m_savedTmp = m_root.GET();
        m_savedTemp = m_savedTmp;
    } else {
        m_savedTmp = tmp.empty() ? MDirectory::GetTemporary() : tmp;
        m_savedTemp = temp.empty() ? m_savedTmp : temp;
    }
    AssurePath(m_savedTmp);

    bool locked = false;
    for (int attempt = 0; attempt < mg_max_attempts && !locked; ++attempt) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        m_curPath = m_savedTmp + m_entryName +
                    hvn::win::FormatW(L"_%02d_%02d_%02d", local.tm_hour, local.tm_min, local.tm_sec);
        // Another process holding this second's folder: vary the name instead of waiting.
        if (attempt > 0)
            m_curPath += hvn::win::FormatW(L"_%d", attempt);
        if (!mkdirchain(m_curPath.c_str()))
            continue;
        locked = m_runLock.Lock(m_curPath.c_str()) == 0;
    }
    if (!locked) {
        m_curPath.clear();
        return false;
    }
    m_active = true;
    m_initialised = true;
    _PointVariables(m_curPath, m_curPath);
    if (!m_entryName.empty())
        _DeletePath(m_savedTmp.c_str(), (m_entryName + L"*").c_str());
    return true;
}

void MTempCleaner::Finish()
{
    if (!m_initialised)
        return;
    if (m_originalTmp)
        hvn::win::SetEnv(L"TMP", &*m_originalTmp);
    else
        hvn::win::SetEnv(L"TMP", nullptr);
    if (m_originalTemp)
        hvn::win::SetEnv(L"TEMP", &*m_originalTemp);
    else
        hvn::win::SetEnv(L"TEMP", nullptr);
    m_runLock.Unlock();
    m_active = true; // the path operations run only while active
    _DeletePath(m_curPath.c_str(), nullptr);
    m_active = false;
    m_initialised = false;
}

void MTempCleaner::Pause()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_originalTmp)
        hvn::win::SetEnv(L"TMP", &*m_originalTmp);
    else
        hvn::win::SetEnv(L"TMP", nullptr);
    if (m_originalTemp)
        hvn::win::SetEnv(L"TEMP", &*m_originalTemp);
    else
        hvn::win::SetEnv(L"TEMP", nullptr);
}

void MTempCleaner::Resume()
{
    if (!m_initialised || m_active)
        return;
    m_active = true;
    _PointVariables(m_curPath, m_curPath);
}

int MTempCleaner::EnumerateRootTempFolders()
{
    if (m_entryName.empty())
        return -1;
    return _DoOperationOnPath(OPERATION_COUNT, m_savedTmp.c_str(), (m_entryName + L"*").c_str());
}

int MTempCleaner::_DeletePath(const wchar_t* folder, const wchar_t* pattern)
{
    return _DoOperationOnPath(OPERATION_DELETE, folder, pattern);
}

int MTempCleaner::_DoOperationOnPath(EPathOperation operation, const wchar_t* folder, const wchar_t* pattern)
{
    if (!m_active || !folder || !folder[0])
        return 0;
    std::wstring base = folder;
    std::vector<std::wstring> found;
    std::error_code ec;
    if (!pattern) {
        std::string fsPath = Fs(base);
        while (fsPath.size() > 1 && fsPath.back() == '/')
            fsPath.pop_back();
        if (!fs::exists(fs::symlink_status(fsPath, ec)))
            return -1;
        while (!base.empty() && (base.back() == L'\\' || base.back() == L'/'))
            base.pop_back();
        found.push_back(base);
    } else {
        fs::directory_iterator it(Fs(base), ec);
        if (ec)
            return -1;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            std::wstring name = hvn::win::Utf8ToWide(it->path().filename().string());
            if (name == L"." || name == L".." || !hvn::win::WildcardMatch(pattern, name.c_str()))
                continue;
            std::wstring full = base;
            AssurePathAppend(full, name.c_str());
            found.push_back(full);
        }
        if (found.empty())
            return -1;
    }
    bool sweepingRoot = pattern && std::wstring(pattern) != L"*";
    int result = operation == OPERATION_COUNT ? 0 : 1;
    for (const std::wstring& path : found) {
        std::string fsPath = Fs(path);
        fs::file_status st = fs::symlink_status(fsPath, ec);
        bool isDir = fs::is_directory(st);
        if (sweepingRoot) {
            // In the shared temporary folder only real folders of our own naming.
            std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
            if (!isDir || !_IsOwnFolderName(name))
                continue;
        }
        if (operation == OPERATION_COUNT) {
            if (isDir)
                ++result;
            continue;
        }
        if (isDir) {
            if (m_sweepLock.Lock(path.c_str()) != 0)
                continue; // held by a living process
            m_sweepLock.Unlock();
            _DoOperationOnPath(OPERATION_DELETE, path.c_str(), L"*");
            ::rmdir(fsPath.c_str());
        } else if (::unlink(fsPath.c_str()) != 0) {
            // Links are removed as links, never followed.
            --result;
        }
    }
    return result;
}
