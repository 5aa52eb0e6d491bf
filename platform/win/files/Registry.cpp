#include "platform/win/files/Registry.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"

// File format, one line each, UTF-8:
//   corvan-registry 1 <16 hex digits: save stamp>
//   K =<key path below the root, '\' between names>
//   V <type> =<value name> =<data>
// Every key has its K line (so empty keys survive); V lines belong to the K line above.
// Names, paths and string data are escaped: characters up to space, '%', DEL and
// non-scalar units are written "%<hex>;". Other data is written as hex bytes.
// A new stamp is drawn at every save; a reader whose stamp differs from the file's reloads.

namespace {

// Counts every change this process made or saw loaded from another.
std::atomic<uint64_t> g_changes{0};

constexpr size_t kMaxKeyNameChars = 255;
constexpr size_t kMaxValueNameChars = 16383;
constexpr size_t kMaxDepth = 512;
constexpr size_t kMaxValueBytes = 16u << 20;
constexpr off_t kMaxFileBytes = off_t(256) << 20;
constexpr REGSAM kAllAccess = KEY_ALL_ACCESS;
constexpr char kMagic[] = "corvan-registry 1 ";
constexpr size_t kMagicLen = sizeof(kMagic) - 1;
constexpr uintptr_t kFirstHandle = 0x10000;
constexpr const char* kTreeNames[4] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::wstring Fold(std::wstring_view s)
{
    std::wstring out(s);
    for (wchar_t& c : out)
        c = hvn::win::NameUpcase(c);
    return out;
}

struct Value {
    std::wstring name;
    std::wstring folded;
    DWORD type = REG_NONE;
    std::wstring text; // string types: the units as given, terminators included
    std::string bytes; // other types

    // Windows byte size: two bytes per character for strings.
    DWORD Size() const { return IsStringType(type) ? static_cast<DWORD>(text.size() * 2) : static_cast<DWORD>(bytes.size()); }
    bool SameData(const Value& o) const { return type == o.type && text == o.text && bytes == o.bytes; }
};

struct Key {
    std::wstring name;
    std::wstring folded;
    std::vector<std::unique_ptr<Key>> subkeys; // sorted by folded name
    std::vector<Value> values;                 // sorted by folded name

    template <class V>
    static auto Lower(V& v, const std::wstring& folded)
    {
        return std::lower_bound(v.begin(), v.end(), folded, [](const auto& e, const std::wstring& f) {
            if constexpr (std::is_same_v<std::decay_t<decltype(e)>, Value>)
                return e.folded < f;
            else
                return e->folded < f;
        });
    }

    Key* FindSub(const std::wstring& folded)
    {
        auto it = Lower(subkeys, folded);
        return it != subkeys.end() && (*it)->folded == folded ? it->get() : nullptr;
    }
    Key* AddSub(const std::wstring& name, const std::wstring& folded)
    {
        auto it = Lower(subkeys, folded);
        auto k = std::make_unique<Key>();
        k->name = name;
        k->folded = folded;
        return subkeys.insert(it, std::move(k))->get();
    }
    bool RemoveSub(const std::wstring& folded)
    {
        auto it = Lower(subkeys, folded);
        if (it == subkeys.end() || (*it)->folded != folded)
            return false;
        subkeys.erase(it);
        return true;
    }
    Value* FindValue(const std::wstring& folded)
    {
        auto it = Lower(values, folded);
        return it != values.end() && it->folded == folded ? &*it : nullptr;
    }
    // Returns false when an equal value was already there.
    bool SetValue(Value v)
    {
        auto it = Lower(values, v.folded);
        if (it != values.end() && it->folded == v.folded) {
            if (it->SameData(v))
                return false;
            v.name = std::move(it->name); // the first spelling stays
            *it = std::move(v);
        } else {
            values.insert(it, std::move(v));
        }
        return true;
    }
    bool RemoveValue(const std::wstring& folded)
    {
        auto it = Lower(values, folded);
        if (it == values.end() || it->folded != folded)
            return false;
        values.erase(it);
        return true;
    }
};

// ---- escaping ----

const char kHex[] = "0123456789abcdef";

void Escape(std::wstring_view s, std::string& out)
{
    for (wchar_t c : s) {
        const auto u = static_cast<uint32_t>(c);
        const bool scalar = u < 0xD800 || (u > 0xDFFF && u <= 0x10FFFF);
        if (u > 0x20 && u != '%' && u != 0x7F && scalar) {
            out += hvn::win::WideToUtf8(std::wstring_view(&c, 1));
        } else {
            out += '%';
            bool started = false;
            for (int shift = 28; shift >= 0; shift -= 4) {
                const unsigned d = (u >> shift) & 0xF;
                if (d || started || shift == 0) {
                    out += kHex[d];
                    started = true;
                }
            }
            out += ';';
        }
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool Unescape(std::string_view s, std::wstring& out)
{
    out.clear();
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '%') {
            uint32_t u = 0;
            size_t j = i + 1;
            size_t digits = 0;
            for (; j < s.size() && s[j] != ';'; ++j, ++digits) {
                const int d = HexDigit(s[j]);
                if (d < 0 || digits == 8)
                    return false;
                u = (u << 4) | static_cast<uint32_t>(d);
            }
            if (j >= s.size() || digits == 0)
                return false;
            out += static_cast<wchar_t>(u);
            i = j + 1;
        } else {
            const size_t j = std::min(s.find('%', i), s.size());
            out += hvn::win::Utf8ToWide(s.substr(i, j - i));
            i = j;
        }
    }
    return true;
}

bool UnhexBytes(std::string_view s, std::string& out)
{
    if (s.size() % 2)
        return false;
    out.clear();
    out.reserve(s.size() / 2);
    for (size_t i = 0; i < s.size(); i += 2) {
        const int hi = HexDigit(s[i]);
        const int lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>((hi << 4) | lo);
    }
    return true;
}

// ---- trees and files ----

enum class State { Unloaded, Missing, Stamped, Unstamped };

struct Tree {
    std::unique_ptr<Key> root = std::make_unique<Key>();
    State state = State::Unloaded;
    uint64_t stamp = 0;
    std::string folder;
};

struct Handle {
    int tree = 0;
    std::vector<std::wstring> path; // key names below the root
    REGSAM access = 0;
};

struct Store {
    std::mutex mutex;
    bool hasOverride = false;
    std::string folderOverride;
    Tree trees[4];
    // Trees that refuse every change (tests: a user without rights on the machine's tree).
    bool writeDenied[4] = {false, false, false, false};
    std::unordered_map<uintptr_t, Handle> handles;
    uintptr_t next = kFirstHandle;
};

Store& TheStore()
{
    // Never destroyed: handles may be closed from static destructors of other modules.
    static Store* store = new Store;
    return *store;
}

std::string FolderLocked(Store& st)
{
    if (st.hasOverride)
        return st.folderOverride;
    if (const char* v = std::getenv("CORVAN_REGISTRY_DIR"); v && *v)
        return v;
    return hvn::win::UserConfigFolder() + "/registry";
}

std::string TreeFile(const std::string& folder, int tree) { return folder + "/" + kTreeNames[tree] + ".reg"; }

bool ParseStamp(std::string_view head, uint64_t& stamp)
{
    if (head.size() < kMagicLen + 16 || head.substr(0, kMagicLen) != kMagic)
        return false;
    uint64_t v = 0;
    for (size_t i = 0; i < 16; ++i) {
        const int d = HexDigit(head[kMagicLen + i]);
        if (d < 0)
            return false;
        v = (v << 4) | static_cast<uint64_t>(d);
    }
    if (head.size() > kMagicLen + 16 && head[kMagicLen + 16] != '\n' && head[kMagicLen + 16] != '\r')
        return false;
    stamp = v;
    return true;
}

bool SplitPath(std::wstring_view path, std::vector<std::wstring>& names)
{
    names.clear();
    if (path.empty())
        return true;
    size_t i = 0;
    while (true) {
        const size_t j = std::min(path.find(L'\\', i), path.size());
        if (j == i || j - i > kMaxKeyNameChars)
            return false;
        names.emplace_back(path.substr(i, j - i));
        if (names.size() > kMaxDepth)
            return false;
        if (j == path.size())
            return true;
        i = j + 1;
    }
}

// Bad lines are skipped; values below a bad key line are dropped with it.
void ParseTree(std::string_view text, Key& root)
{
    Key* current = nullptr;
    std::wstring path;
    std::wstring name;
    std::vector<std::wstring> names;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() >= 3 && line.substr(0, 3) == "K =") {
            current = nullptr;
            if (!Unescape(line.substr(3), path) || !SplitPath(path, names))
                continue;
            Key* k = &root;
            for (const std::wstring& n : names) {
                const std::wstring f = Fold(n);
                Key* sub = k->FindSub(f);
                k = sub ? sub : k->AddSub(n, f);
            }
            current = k;
        } else if (line.size() >= 2 && line.substr(0, 2) == "V " && current) {
            line.remove_prefix(2);
            const size_t s1 = line.find(' ');
            if (s1 == std::string_view::npos)
                continue;
            const size_t s2 = line.find(' ', s1 + 1);
            if (s2 == std::string_view::npos || line.find(' ', s2 + 1) != std::string_view::npos)
                continue;
            const std::string_view typeText = line.substr(0, s1);
            const std::string_view nameText = line.substr(s1 + 1, s2 - s1 - 1);
            const std::string_view dataText = line.substr(s2 + 1);
            if (typeText.empty() || typeText.size() > 10 || nameText.empty() || nameText[0] != '=' ||
                dataText.empty() || dataText[0] != '=')
                continue;
            uint64_t type = 0;
            bool ok = true;
            for (char c : typeText) {
                if (c < '0' || c > '9') {
                    ok = false;
                    break;
                }
                type = type * 10 + static_cast<uint64_t>(c - '0');
            }
            if (!ok || type > 0xFFFFFFFFu || !Unescape(nameText.substr(1), name) || name.size() > kMaxValueNameChars)
                continue;
            Value v;
            v.type = static_cast<DWORD>(type);
            if (IsStringType(v.type) ? !Unescape(dataText.substr(1), v.text) : !UnhexBytes(dataText.substr(1), v.bytes))
                continue;
            if (v.Size() > kMaxValueBytes)
                continue;
            v.folded = Fold(name);
            v.name = std::move(name);
            current->SetValue(std::move(v));
        }
    }
}

void WriteKey(const Key& k, std::wstring& path, std::string& out)
{
    out += "K =";
    Escape(path, out);
    out += '\n';
    for (const Value& v : k.values) {
        out += "V ";
        out += std::to_string(v.type);
        out += " =";
        Escape(v.name, out);
        out += " =";
        if (IsStringType(v.type)) {
            Escape(v.text, out);
        } else {
            for (char c : v.bytes) {
                out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
                out += kHex[static_cast<unsigned char>(c) & 0xF];
            }
        }
        out += '\n';
    }
    for (const auto& sub : k.subkeys) {
        const size_t len = path.size();
        if (!path.empty())
            path += L'\\';
        path += sub->name;
        WriteKey(*sub, path, out);
        path.resize(len);
    }
}

uint64_t NewStamp()
{
    uint64_t v = 0;
    if (getrandom(&v, sizeof v, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof v))
        return v;
    static uint64_t counter = 0;
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    v = (static_cast<uint64_t>(ts.tv_sec) * 1000000007ull) ^ static_cast<uint64_t>(ts.tv_nsec) ^
        (static_cast<uint64_t>(getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    return v;
}

bool WriteAll(int fd, const char* p, size_t n)
{
    while (n) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool ReadAll(int fd, size_t size, std::string& out)
{
    out.resize(size);
    size_t got = 0;
    while (got < size) {
        const ssize_t r = ::pread(fd, out.data() + got, size - got, static_cast<off_t>(got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
    }
    out.resize(got);
    return true;
}

// Brings the tree up to date with its file.
LONG Refresh(Store& st, int index)
{
    Tree& t = st.trees[index];
    const std::string folder = FolderLocked(st);
    if (t.folder != folder) {
        t.folder = folder;
        t.state = State::Unloaded;
    }
    const std::string file = TreeFile(folder, index);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return ERROR_CANTREAD;
        if (t.state != State::Missing) {
            t.root = std::make_unique<Key>();
            t.state = State::Missing;
            ++g_changes;
        }
        return ERROR_SUCCESS;
    }
    char head[64];
    ssize_t n;
    do
        n = ::pread(fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    uint64_t stamp = 0;
    const bool stamped = n > 0 && ParseStamp(std::string_view(head, static_cast<size_t>(n)), stamp);
    if (stamped && t.state == State::Stamped && t.stamp == stamp) {
        ::close(fd);
        return ERROR_SUCCESS;
    }
    struct stat sb {};
    std::string text;
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
        ::close(fd);
        return ERROR_CANTREAD;
    }
    if (sb.st_size > kMaxFileBytes) {
        ::close(fd);
        return ERROR_BADDB;
    }
    const bool read = ReadAll(fd, static_cast<size_t>(sb.st_size), text);
    ::close(fd);
    if (!read)
        return ERROR_CANTREAD;
    auto root = std::make_unique<Key>();
    ParseTree(text, *root);
    t.root = std::move(root);
    // The stamp is taken from the text actually parsed, not the first peek.
    t.state = ParseStamp(text, t.stamp) ? State::Stamped : State::Unstamped;
    ++g_changes;
    return ERROR_SUCCESS;
}

LONG Save(Store& st, int index)
{
    Tree& t = st.trees[index];
    const uint64_t stamp = NewStamp();
    std::string out = kMagic;
    for (int shift = 60; shift >= 0; shift -= 4)
        out += kHex[(stamp >> shift) & 0xF];
    out += '\n';
    std::wstring path;
    WriteKey(*t.root, path, out);
    if (out.size() > static_cast<size_t>(kMaxFileBytes))
        return ERROR_CANTWRITE;

    const std::string file = TreeFile(t.folder, index);
    std::string temp = t.folder + "/." + kTreeNames[index] + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return ERROR_CANTWRITE;
    const bool ok = WriteAll(fd, out.data(), out.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return ERROR_CANTWRITE;
    }
    if (const int dfd = ::open(t.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    t.stamp = stamp;
    t.state = State::Stamped;
    ++g_changes;
    return ERROR_SUCCESS;
}

// Runs a change under the folder's lock on the current tree and saves it when it changed.
// fn(Key& root, bool& changed) returns the call's result.
template <class Fn>
LONG Mutate(Store& st, int index, Fn fn)
{
    if (st.writeDenied[index])
        return ERROR_ACCESS_DENIED;
    const std::string folder = FolderLocked(st);
    if (!hvn::win::MakeFolders(folder))
        return ERROR_CANTWRITE;
    const std::string lockName = folder + "/" + kTreeNames[index] + ".lock";
    const int lock = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return ERROR_CANTWRITE;
    int rc;
    do
        rc = ::flock(lock, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    LONG result = Refresh(st, index);
    if (result == ERROR_SUCCESS) {
        bool changed = false;
        result = fn(*st.trees[index].root, changed);
        if (changed) {
            const LONG saved = Save(st, index);
            if (saved != ERROR_SUCCESS) {
                // Drop the unsaved change: the next call reloads the file.
                st.trees[index].state = State::Unloaded;
                result = saved;
            }
        }
    }
    ::close(lock);
    return result;
}

int PredefinedIndex(HKEY key)
{
    const auto v = reinterpret_cast<uintptr_t>(key);
    return v >= 0x80000000u && v <= 0x80000003u ? static_cast<int>(v - 0x80000000u) : -1;
}

constexpr REGSAM kChangeAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;

LONG Resolve(Store& st, HKEY key, Handle& out)
{
    if (const int i = PredefinedIndex(key); i >= 0) {
        out.tree = i;
        out.path.clear();
        out.access = st.writeDenied[i] ? (kAllAccess & ~kChangeAccess) : kAllAccess;
        return ERROR_SUCCESS;
    }
    const auto it = st.handles.find(reinterpret_cast<uintptr_t>(key));
    if (it == st.handles.end())
        return ERROR_INVALID_HANDLE;
    out = it->second;
    return ERROR_SUCCESS;
}

Key* Walk(Key& root, const std::vector<std::wstring>& path)
{
    Key* k = &root;
    for (const std::wstring& n : path) {
        k = k->FindSub(Fold(n));
        if (!k)
            return nullptr;
    }
    return k;
}

// The key a handle stands for; its own key may have been deleted meanwhile.
LONG HandleKey(Store& st, const Handle& h, Key*& out)
{
    out = Walk(*st.trees[h.tree].root, h.path);
    return out ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

LONG ParseSubKey(LPCWSTR subKey, std::vector<std::wstring>& names)
{
    names.clear();
    if (!subKey)
        return ERROR_SUCCESS;
    std::wstring_view s(subKey);
    while (!s.empty() && s.back() == L'\\')
        s.remove_suffix(1);
    if (!SplitPath(s, names))
        return s.front() == L'\\' || s.find(L"\\\\") != std::wstring_view::npos ? ERROR_BAD_PATHNAME
                                                                           : ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

HKEY NewHandle(Store& st, Handle h)
{
    uintptr_t id = st.next;
    st.next += 4;
    if (st.next >= 0x80000000u && st.next <= 0x80000010u)
        st.next = 0x80000010u;
    st.handles.emplace(id, std::move(h));
    return reinterpret_cast<HKEY>(id);
}

REGSAM EffectiveAccess(REGSAM access) { return (access & MAXIMUM_ALLOWED) ? kAllAccess : access; }

LONG CopyOut(const Value& v, LPDWORD type, LPBYTE data, LPDWORD dataBytes)
{
    if (type)
        *type = v.type;
    const DWORD needed = v.Size();
    if (!data) {
        if (dataBytes)
            *dataBytes = needed;
        return ERROR_SUCCESS;
    }
    const DWORD avail = *dataBytes;
    *dataBytes = needed;
    if (needed > avail)
        return ERROR_MORE_DATA;
    if (IsStringType(v.type)) {
        // The caller's buffer holds avail / 2 wide characters.
        if (!v.text.empty())
            std::memcpy(data, v.text.data(), v.text.size() * sizeof(wchar_t));
        if ((v.text.empty() || v.text.back() != 0) && (v.text.size() + 1) * 2 <= avail) {
            const wchar_t zero = 0;
            std::memcpy(data + v.text.size() * sizeof(wchar_t), &zero, sizeof zero);
        }
    } else if (!v.bytes.empty()) {
        std::memcpy(data, v.bytes.data(), v.bytes.size());
    }
    return ERROR_SUCCESS;
}

// Copies a name with its terminator into a buffer of *chars characters.
LONG CopyName(const std::wstring& name, LPWSTR buffer, LPDWORD chars)
{
    if (name.size() + 1 > *chars)
        return ERROR_MORE_DATA;
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = 0;
    *chars = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

void ZeroTime(void* lastWriteTime)
{
    if (lastWriteTime)
        std::memset(lastWriteTime, 0, 8);
}

LONG OpenOrCreate(HKEY key, LPCWSTR subKey, REGSAM access, PHKEY result, LPDWORD disposition, bool create)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& st = TheStore();
    std::lock_guard guard(st.mutex);
    Handle parent;
    if (LONG r = Resolve(st, key, parent); r != ERROR_SUCCESS)
        return r;
    std::vector<std::wstring> names;
    if (LONG r = ParseSubKey(subKey, names); r != ERROR_SUCCESS)
        return r;
    if (parent.path.size() + names.size() > kMaxDepth)
        return ERROR_INVALID_PARAMETER;

    if ((create || (EffectiveAccess(access) & kChangeAccess)) && st.writeDenied[parent.tree])
        return ERROR_ACCESS_DENIED;
    // The classes root is a merged view: a key that the user's "SOFTWARE\Classes" holds is
    // opened there, else one the machine's holds; anything else lives in the classes tree.
    if (PredefinedIndex(key) == 0 && !names.empty()) {
        for (int tree : {1, 2}) {
            std::vector<std::wstring> full = {L"SOFTWARE", L"Classes"};
            full.insert(full.end(), names.begin(), names.end());
            if (Refresh(st, tree) != ERROR_SUCCESS || !Walk(*st.trees[tree].root, full))
                continue;
            if ((create || (EffectiveAccess(access) & kChangeAccess)) && st.writeDenied[tree])
                return ERROR_ACCESS_DENIED;
            Handle merged;
            merged.tree = tree;
            merged.path = std::move(full);
            merged.access = EffectiveAccess(access);
            if (disposition)
                *disposition = REG_OPENED_EXISTING_KEY;
            *result = NewHandle(st, std::move(merged));
            return ERROR_SUCCESS;
        }
    }

    Handle h;
    h.tree = parent.tree;
    h.access = EffectiveAccess(access);
    bool created = false;
    // Existing keys are opened without taking the lock.
    auto lookup = [&](Key& root, bool& changed) -> LONG {
        Key* k = Walk(root, parent.path);
        if (!k)
            return ERROR_KEY_DELETED;
        h.path = parent.path;
        for (const std::wstring& n : names) {
            const std::wstring f = Fold(n);
            Key* sub = k->FindSub(f);
            if (!sub) {
                if (!create)
                    return ERROR_FILE_NOT_FOUND;
                if (!(parent.access & KEY_CREATE_SUB_KEY))
                    return ERROR_ACCESS_DENIED;
                sub = k->AddSub(n, f);
                changed = created = true;
            }
            h.path.push_back(sub->name);
            k = sub;
        }
        return ERROR_SUCCESS;
    };
    LONG r = Refresh(st, parent.tree);
    if (r == ERROR_SUCCESS) {
        Key* k = Walk(*st.trees[parent.tree].root, parent.path);
        for (size_t i = 0; k && i < names.size(); ++i)
            k = k->FindSub(Fold(names[i]));
        if (k || !create) {
            bool changed = false; // stays false: nothing is created on this path
            r = lookup(*st.trees[parent.tree].root, changed);
        } else {
            r = Mutate(st, parent.tree, lookup);
        }
    }
    if (r != ERROR_SUCCESS)
        return r;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(st, std::move(h));
    return ERROR_SUCCESS;
}

// Common frame of the calls that read one key through a handle.
template <class Fn>
LONG ReadKey(HKEY key, REGSAM need, Fn fn)
{
    Store& st = TheStore();
    std::lock_guard guard(st.mutex);
    Handle h;
    if (LONG r = Resolve(st, key, h); r != ERROR_SUCCESS)
        return r;
    if ((h.access & need) != need)
        return ERROR_ACCESS_DENIED;
    if (LONG r = Refresh(st, h.tree); r != ERROR_SUCCESS)
        return r;
    Key* k = nullptr;
    if (LONG r = HandleKey(st, h, k); r != ERROR_SUCCESS)
        return r;
    return fn(*k);
}

} // namespace

namespace hvn::win {

wchar_t NameUpcase(wchar_t c)
{
    const auto u = static_cast<uint32_t>(c);
    if (u < 0x80)
        return u >= 'a' && u <= 'z' ? static_cast<wchar_t>(u - 32) : c;
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
        return static_cast<wchar_t>(u - 0x20);
    if (u == 0xFF)
        return 0x178;
    if (u >= 0x100 && u <= 0x17F) {
        if (u == 0x130 || u == 0x131 || u == 0x138 || u == 0x149 || u == 0x178 || u == 0x17F)
            return c;
        const bool oddLower = (u <= 0x137) || (u >= 0x14A && u <= 0x177);
        if (oddLower)
            return (u & 1) ? static_cast<wchar_t>(u - 1) : c;
        return (u & 1) ? c : static_cast<wchar_t>(u - 1);
    }
    if (u >= 0x3B1 && u <= 0x3CB && u != 0x3C2)
        return static_cast<wchar_t>(u - 0x20);
    if (u == 0x3C2)
        return 0x3A3;
    if (u == 0x3AC)
        return 0x386;
    if (u >= 0x3AD && u <= 0x3AF)
        return static_cast<wchar_t>(u - 0x25);
    if (u == 0x3CC)
        return 0x38C;
    if (u == 0x3CD || u == 0x3CE)
        return static_cast<wchar_t>(u - 0x3F);
    if (u >= 0x430 && u <= 0x44F)
        return static_cast<wchar_t>(u - 0x20);
    if (u >= 0x450 && u <= 0x45F)
        return static_cast<wchar_t>(u - 0x50);
    if (u >= 0xFF41 && u <= 0xFF5A)
        return static_cast<wchar_t>(u - 0x20);
    return c;
}

void SetRegistryFolder(const std::string& fsFolder)
{
    Store& st = TheStore();
    std::lock_guard guard(st.mutex);
    st.hasOverride = !fsFolder.empty();
    st.folderOverride = fsFolder;
    for (Tree& t : st.trees)
        t.state = State::Unloaded;
    ++g_changes;
}

void SetRegistryWriteDenied(HKEY root, bool denied)
{
    Store& st = TheStore();
    std::lock_guard guard(st.mutex);
    if (const int i = PredefinedIndex(root); i >= 0)
        st.writeDenied[i] = denied;
}

std::string RegistryFolder()
{
    Store& st = TheStore();
    std::lock_guard guard(st.mutex);
    return FolderLocked(st);
}

} // namespace hvn::win

extern "C" {

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    return OpenOrCreate(key, subKey, access, result, nullptr, false);
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, void*, PHKEY result,
                     LPDWORD disposition)
{
    return OpenOrCreate(key, subKey, access, result, disposition, true);
}

LONG RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    if (!subKey || !*subKey) {
        Store& st = TheStore();
        std::lock_guard guard(st.mutex);
        Handle h;
        const LONG r = Resolve(st, key, h);
        *result = r == ERROR_SUCCESS ? key : nullptr;
        return r;
    }
    return RegOpenKeyExW(key, subKey, 0, MAXIMUM_ALLOWED, result);
}

LONG RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result)
{
    if (!subKey || !*subKey)
        return RegOpenKeyW(key, subKey, result);
    return RegCreateKeyExW(key, subKey, 0, nullptr, 0, MAXIMUM_ALLOWED, nullptr, result, nullptr);
}

LONG RegCloseKey(HKEY key)
{
    if (PredefinedIndex(key) >= 0)
        return ERROR_SUCCESS;
    Store& st = TheStore();
    std::lock_guard guard(st.mutex);
    return st.handles.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataBytes)
{
    if (data && !dataBytes)
        return ERROR_INVALID_PARAMETER;
    const std::wstring folded = Fold(valueName ? valueName : L"");
    return ReadKey(key, KEY_QUERY_VALUE, [&](Key& k) -> LONG {
        const Value* v = k.FindValue(folded);
        return v ? CopyOut(*v, type, data, dataBytes) : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataBytes)
{
    if (!data && dataBytes)
        return ERROR_INVALID_PARAMETER;
    if (dataBytes > kMaxValueBytes)
        return ERROR_INVALID_PARAMETER;
    Value v;
    v.name = valueName ? valueName : L"";
    if (v.name.size() > kMaxValueNameChars)
        return ERROR_INVALID_PARAMETER;
    v.folded = Fold(v.name);
    v.type = type;
    if (IsStringType(type)) {
        v.text.resize(dataBytes / 2);
        if (!v.text.empty())
            std::memcpy(v.text.data(), data, v.text.size() * sizeof(wchar_t));
    } else if (dataBytes) {
        v.bytes.assign(reinterpret_cast<const char*>(data), dataBytes);
    }

    Store& st = TheStore();
    std::lock_guard guard(st.mutex);
    Handle h;
    if (LONG r = Resolve(st, key, h); r != ERROR_SUCCESS)
        return r;
    if (!(h.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    return Mutate(st, h.tree, [&](Key& root, bool& changed) -> LONG {
        Key* k = Walk(root, h.path);
        if (!k)
            return ERROR_KEY_DELETED;
        changed = k->SetValue(std::move(v));
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
    const std::wstring folded = Fold(valueName ? valueName : L"");
    Store& st = TheStore();
    std::lock_guard guard(st.mutex);
    Handle h;
    if (LONG r = Resolve(st, key, h); r != ERROR_SUCCESS)
        return r;
    if (!(h.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    return Mutate(st, h.tree, [&](Key& root, bool& changed) -> LONG {
        Key* k = Walk(root, h.path);
        if (!k)
            return ERROR_KEY_DELETED;
        changed = k->RemoveValue(folded);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    Store& st = TheStore();
    std::lock_guard guard(st.mutex);
    Handle h;
    if (LONG r = Resolve(st, key, h); r != ERROR_SUCCESS)
        return r;
    std::vector<std::wstring> names;
    if (LONG r = ParseSubKey(subKey, names); r != ERROR_SUCCESS)
        return r;
    std::vector<std::wstring> full = h.path;
    full.insert(full.end(), names.begin(), names.end());
    if (full.empty())
        return ERROR_ACCESS_DENIED;
    return Mutate(st, h.tree, [&](Key& root, bool& changed) -> LONG {
        if (!Walk(root, h.path))
            return ERROR_KEY_DELETED;
        Key* target = Walk(root, full);
        if (!target)
            return ERROR_FILE_NOT_FOUND;
        if (!target->subkeys.empty())
            return ERROR_ACCESS_DENIED;
        Key* parent = Walk(root, std::vector<std::wstring>(full.begin(), full.end() - 1));
        changed = parent && parent->RemoveSub(target->folded);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey)
{
    Store& st = TheStore();
    std::lock_guard guard(st.mutex);
    Handle h;
    if (LONG r = Resolve(st, key, h); r != ERROR_SUCCESS)
        return r;
    std::vector<std::wstring> names;
    if (LONG r = ParseSubKey(subKey, names); r != ERROR_SUCCESS)
        return r;
    return Mutate(st, h.tree, [&](Key& root, bool& changed) -> LONG {
        Key* k = Walk(root, h.path);
        if (!k)
            return ERROR_KEY_DELETED;
        if (names.empty()) {
            // Empties the key itself and keeps it.
            changed = !k->subkeys.empty() || !k->values.empty();
            k->subkeys.clear();
            k->values.clear();
            return ERROR_SUCCESS;
        }
        Key* parent = Walk(*k, std::vector<std::wstring>(names.begin(), names.end() - 1));
        changed = parent && parent->RemoveSub(Fold(names.back()));
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD, LPWSTR keyClass,
                   LPDWORD classChars, void* lastWriteTime)
{
    if (!name || !nameChars)
        return ERROR_INVALID_PARAMETER;
    return ReadKey(key, KEY_ENUMERATE_SUB_KEYS, [&](Key& k) -> LONG {
        if (index >= k.subkeys.size())
            return ERROR_NO_MORE_ITEMS;
        if (LONG r = CopyName(k.subkeys[index]->name, name, nameChars); r != ERROR_SUCCESS)
            return r;
        if (keyClass && classChars && *classChars)
            keyClass[0] = 0;
        if (classChars)
            *classChars = 0;
        ZeroTime(lastWriteTime);
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD nameChars)
{
    return RegEnumKeyExW(key, index, name, &nameChars, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataBytes)
{
    if (!name || !nameChars || (data && !dataBytes))
        return ERROR_INVALID_PARAMETER;
    return ReadKey(key, KEY_QUERY_VALUE, [&](Key& k) -> LONG {
        if (index >= k.values.size())
            return ERROR_NO_MORE_ITEMS;
        const Value& v = k.values[index];
        if (LONG r = CopyName(v.name, name, nameChars); r != ERROR_SUCCESS)
            return r;
        return CopyOut(v, type, data, dataBytes);
    });
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classChars, LPDWORD, LPDWORD subKeys,
                      LPDWORD maxSubKeyChars, LPDWORD maxClassChars, LPDWORD values, LPDWORD maxValueNameChars,
                      LPDWORD maxValueBytes, LPDWORD securityDescriptorBytes, void* lastWriteTime)
{
    if (keyClass && !classChars)
        return ERROR_INVALID_PARAMETER;
    return ReadKey(key, KEY_QUERY_VALUE, [&](Key& k) -> LONG {
        if (keyClass && *classChars)
            keyClass[0] = 0;
        if (classChars)
            *classChars = 0;
        DWORD maxSub = 0, maxName = 0, maxData = 0;
        for (const auto& s : k.subkeys)
            maxSub = std::max(maxSub, static_cast<DWORD>(s->name.size()));
        for (const Value& v : k.values) {
            maxName = std::max(maxName, static_cast<DWORD>(v.name.size()));
            maxData = std::max(maxData, v.Size());
        }
        if (subKeys)
            *subKeys = static_cast<DWORD>(k.subkeys.size());
        if (maxSubKeyChars)
            *maxSubKeyChars = maxSub;
        if (maxClassChars)
            *maxClassChars = 0;
        if (values)
            *values = static_cast<DWORD>(k.values.size());
        if (maxValueNameChars)
            *maxValueNameChars = maxName;
        if (maxValueBytes)
            *maxValueBytes = maxData;
        if (securityDescriptorBytes)
            *securityDescriptorBytes = 0;
        ZeroTime(lastWriteTime);
        return ERROR_SUCCESS;
    });
}

LONG RegFlushKey(HKEY key)
{
    // Every change is on disk when its call returns.
    Store& st = TheStore();
    std::lock_guard guard(st.mutex);
    Handle h;
    return Resolve(st, key, h);
}

} // extern "C"

namespace hvn::win {

uint64_t RegistryChangeCount()
{
    return g_changes.load();
}

bool ReadRegistryString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, std::wstring& text)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    bool ok = RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ);
    if (ok) {
        // One more character than the size asks for: a stored value need not end in a null.
        std::wstring buffer(size / 2 + 1, L'\0');
        DWORD bytes = DWORD(buffer.size() * 2);
        ok = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &bytes) ==
             ERROR_SUCCESS;
        if (ok) {
            buffer.resize(std::min<size_t>(bytes / 2, buffer.size()));
            while (!buffer.empty() && buffer.back() == L'\0')
                buffer.pop_back();
            text = buffer;
        }
    }
    RegCloseKey(key);
    return ok;
}

} // namespace hvn::win
