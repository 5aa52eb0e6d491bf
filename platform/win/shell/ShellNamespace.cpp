/*
 * Turns file-system paths into shell item lists and back, and answers folder, enumeration,
 * allocator and folder-dialog calls on top of them. Components splits a path and Build packs the
 * names into one allocator block; on the way back Items walks and checks that block and Join puts
 * the names after a base folder. The allocator functions and the walk share a table of live
 * blocks, which is how the end of a list is known, so a list has to lie in memory from
 * CoTaskMemAlloc to be readable. The other shared state is the namespace root, from which absolute
 * lists count.
 */
#include "platform/win/shell/ShellNamespace.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/com/ComCounted.h"
#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/ShellFolders.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

const IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellFolder = {0x000214E6, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IEnumIDList = {0x000214F2, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// Every live block by its start, so that any pointer into one finds the block's end.
std::mutex g_blocksLock;
// The size is the one asked for, not the one given to malloc: a block of no bytes is held as 0, so
// no list can be read from it. Guarded by g_blocksLock.
std::map<const BYTE*, size_t> g_blocks;

// An item's first byte after its length says what it is: a named entry of its parent, or
// the anchor at the file system's top (a folder outside the namespace root).
constexpr BYTE kNamed = 'N';
constexpr BYTE kAnchor = 'A';
// Two length bytes and the kind byte. An item's length counts all three: the entry "ab" has length
// 5, the anchor 3.
constexpr size_t kHeader = 3;

std::mutex g_rootLock;
// Empty while no root is set; NamespaceRoot then uses the default. Guarded by g_rootLock.
std::string g_root;

HRESULT NotFound()
{
    return static_cast<HRESULT>(0x80070000u | ERROR_FILE_NOT_FOUND);
}

// The bytes from p to the end of its allocator block; 0 when p is in none.
size_t BytesLeft(const BYTE* p)
{
    std::lock_guard<std::mutex> guard(g_blocksLock);
    // The first block starting after p; only the one before it can hold p. With blocks at 100 (20
    // bytes) and 200 (8 bytes), p = 110 steps back to 100 and has 20 - 10 = 10 bytes left, while p
    // = 130 has offset 30, past the end, and gives 0.
    auto it = g_blocks.upper_bound(p);
    if (it == g_blocks.begin())
        return 0;
    --it;
    const size_t offset = static_cast<size_t>(p - it->first);
    return offset < it->second ? it->second - offset : 0;
}

// The items of a list, checked; false for a damaged list.
bool Items(LPCITEMIDLIST list, std::vector<std::pair<BYTE, std::string>>* out)
{
    if (!list)
        return false;
    const BYTE* p = reinterpret_cast<const BYTE*>(list);
    // The table is asked once and the lock is not held during the walk, so the caller has to keep
    // the list from being freed or moved meanwhile.
    size_t left = BytesLeft(p);
    for (;;) {
        // Even the terminator takes two bytes, so a block that ends without one is refused here.
        if (left < 2)
            return false;
        USHORT cb = 0;
        // Copied rather than read through a USHORT pointer: items may have odd lengths, which puts
        // the next length at an odd address.
        std::memcpy(&cb, p, 2);
        if (cb == 0)
            return true;
        // A length below kHeader would make the name size below wrap around, and one above left
        // would read past the block.
        if (cb < kHeader || cb > left)
            return false;
        const BYTE kind = p[2];
        if (kind != kNamed && kind != kAnchor)
            return false;
        std::string name(reinterpret_cast<const char*>(p + kHeader), cb - kHeader);
        // A named item is one non-empty entry name; the anchor carries none.
        if (kind == kNamed &&
            (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
             name.find('\0') != std::string::npos))
            return false;
        if (kind == kAnchor && !name.empty())
            return false;
        // Items stored before a damaged one stay in out, so a caller must not use out after false.
        if (out)
            out->emplace_back(kind, std::move(name));
        p += cb;
        left -= cb;
    }
}

// Packs the items into one block that the caller has to free: "a" and "bc" take 4 + 5 bytes and
// the terminator 2, so 11. No items give the bare terminator. Null when a name is too long or
// memory runs out.
LPITEMIDLIST Build(const std::vector<std::pair<BYTE, std::string>>& items)
{
    size_t total = 2;
    for (const auto& item : items) {
        // The length field has 16 bits, so a name may have at most 65535 - 3 = 65532 bytes. A
        // longer one would be cut by the cast below and put every later walk out of step.
        if (kHeader + item.second.size() > 0xFFFF)
            return nullptr;
        total += kHeader + item.second.size();
    }
    BYTE* block = static_cast<BYTE*>(CoTaskMemAlloc(total));
    if (!block)
        return nullptr;
    BYTE* p = block;
    for (const auto& item : items) {
        const USHORT cb = static_cast<USHORT>(kHeader + item.second.size());
        std::memcpy(p, &cb, 2);
        p[2] = item.first;
        std::memcpy(p + kHeader, item.second.data(), item.second.size());
        p += cb;
    }
    p[0] = p[1] = 0;
    return reinterpret_cast<LPITEMIDLIST>(block);
}

// Works on the text alone, so a symbolic link before a ".." is not followed. "/a//b/./../c" gives
// a and c. A ".." with nothing left to take off is dropped, so the parts cannot climb above their
// start. The leading '/' leaves no trace: callers test for an absolute path themselves.
std::vector<std::string> Components(const std::string& fsPath)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= fsPath.size()) {
        size_t end = fsPath.find('/', start);
        if (end == std::string::npos)
            end = fsPath.size();
        std::string part = fsPath.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    return parts;
}

// An anchor throws away everything before it, base included. With base "/home/u", the names a and
// b give "/home/u/a/b", while the anchor and etc give "/etc". No items give the base unchanged.
std::string Join(std::string base, const std::vector<std::pair<BYTE, std::string>>& items)
{
    for (const auto& item : items) {
        if (item.first == kAnchor) {
            base.clear();
            base.push_back('/');
            continue;
        }
        if (base.empty() || base.back() != '/')
            base += '/';
        base += item.second;
    }
    return base;
}

// The copy comes from the shell allocator because the receiver of a STRRET frees it with
// CoTaskMemFree. Null when memory runs out.
wchar_t* OleString(const std::wstring& text)
{
    auto* out = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (out)
        std::copy_n(text.c_str(), text.size() + 1, out);
    return out;
}

bool IsFolder(const std::string& fsPath)
{
    struct stat st {};
    // stat follows links: a link to a folder counts as a folder, a dangling link does not.
    return ::stat(fsPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HasSubfolder(const std::string& fsPath)
{
    std::error_code ec;
    // Stops at the first sub-folder, hidden ones included. A folder that cannot be read counts as
    // having none.
    for (std::filesystem::directory_iterator it(fsPath, ec), end; !ec && it != end; it.increment(ec))
        if (IsFolder(it->path().string()))
            return true;
    return false;
}

// Compares without case first, then by length, then by bytes. "a" comes before "B", though its
// byte is larger; "Readme" and "readme" tie on letters and length, and the bytes put "Readme"
// first.
int CompareNames(const std::string& a, const std::string& b)
{
    const std::wstring wa = hvn::win::Utf8ToWide(a), wb = hvn::win::Utf8ToWide(b);
    const size_t n = std::min(wa.size(), wb.size());
    for (size_t i = 0; i < n; ++i) {
        const wint_t ca = std::towlower(static_cast<wint_t>(wa[i])), cb = std::towlower(static_cast<wint_t>(wb[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (wa.size() != wb.size())
        return wa.size() < wb.size() ? -1 : 1;
    // Names that differ only in case are different entries here: they must not compare equal.
    return a == b ? 0 : (a < b ? -1 : 1);
}


// Works on a list of names taken when it was made, so entries created or deleted later do not
// change the run. Each item it gives out is a new list of one name, relative to the enumerated
// folder.
class ItemEnumerator final : public hvn::com::Counted<IEnumIDList, IID_IEnumIDList> {
public:
    explicit ItemEnumerator(std::vector<std::string> names, size_t at = 0) : m_names(std::move(names)), m_at(at) {}

    HRESULT Next(ULONG count, LPITEMIDLIST* items, ULONG* fetched) override
    {
        // fetched may be left out for a single item only, where S_OK or S_FALSE already tells
        // whether it came.
        if (!items || (count > 1 && !fetched))
            return E_POINTER;
        ULONG n = 0;
        while (n < count && m_at < m_names.size()) {
            LPITEMIDLIST item = Build({{kNamed, m_names[m_at]}});
            // m_at stays at this name: the caller gets what was built so far with S_FALSE, and a
            // later call begins with the same name.
            if (!item)
                break;
            items[n++] = item;
            ++m_at;
        }
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        const size_t left = m_names.size() - m_at;
        // Limited to what is left, so m_at cannot pass the end: with 2 names left, a count of 5
        // moves by 2 and answers S_FALSE.
        m_at += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_at = 0;
        return S_OK;
    }
    // The copy starts at the current position, not at the beginning, and moves on its own from
    // there.
    HRESULT Clone(IEnumIDList** copy) override
    {
        if (!copy)
            return E_POINTER;
        *copy = new ItemEnumerator(m_names, m_at);
        return S_OK;
    }

private:
    ~ItemEnumerator() = default;
    std::vector<std::string> m_names;
    size_t m_at;
};

// Holds a path and no open folder, so each call reads the file system as it is at that moment.
class FileSystemFolder final : public hvn::com::Counted<IShellFolder, IID_IShellFolder> {
public:
    FileSystemFolder(std::string fsPath, bool desktop) : m_path(std::move(fsPath)), m_desktop(desktop) {}


    HRESULT ParseDisplayName(HWND, void*, LPWSTR name, ULONG* eaten, LPITEMIDLIST* list, ULONG* attributes) override
    {
        if (!list)
            return E_POINTER;
        *list = nullptr;
        if (!name || !*name)
            return E_INVALIDARG;
        const std::string fs = hvn::win::ToFsPath(std::wstring_view(name));
        std::vector<std::string> parts;
        std::vector<std::pair<BYTE, std::string>> items;
        if (!fs.empty() && fs[0] == '/') {
            // An absolute path: relative to this folder when it lies below it; the desktop
            // also names any other folder through the anchor.
            parts = Components(fs);
            const std::vector<std::string> base = Components(m_path);
            // Compared by whole names, so "/home/u2" does not count as below "/home/u". For the
            // folder "/home/u", the path "/home/u/docs/a" keeps docs and a, and the folder's own
            // path keeps nothing, which gives the bare terminator.
            const bool below = parts.size() >= base.size() && std::equal(base.begin(), base.end(), parts.begin());
            if (below) {
                parts.erase(parts.begin(), parts.begin() + static_cast<long>(base.size()));
            } else if (m_desktop) {
                items.emplace_back(kAnchor, std::string());
            } else {
                return E_INVALIDARG;
            }
        } else {
            parts = Components(fs);
        }
        for (auto& part : parts)
            items.emplace_back(kNamed, std::move(part));
        const std::string target = Join(m_path, items);
        struct stat st {};
        // lstat does not follow a last link, so a dangling link can still be named: it is an entry
        // of its folder.
        if (::lstat(target.c_str(), &st) != 0)
            return NotFound();
        *list = Build(items);
        if (!*list)
            return E_OUTOFMEMORY;
        if (eaten)
            *eaten = static_cast<ULONG>(std::wcslen(name));
        // The caller passes the bits it asks about and gets back those that hold. They also go to
        // Attributes, which searches for sub-folders only on request.
        if (attributes)
            *attributes &= Attributes(target, *attributes);
        return S_OK;
    }

    HRESULT EnumObjects(HWND, DWORD flags, IEnumIDList** items) override
    {
        if (!items)
            return E_POINTER;
        *items = nullptr;
        // The error_code forms keep std::filesystem from throwing out of the interface call. A
        // folder that cannot be opened is answered as not found, whatever the reason.
        std::error_code ec;
        std::filesystem::directory_iterator it(m_path, ec), end;
        if (ec)
            return NotFound();
        std::vector<std::string> names;
        for (; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.empty() || (name[0] == '.' && !(flags & SHCONTF_INCLUDEHIDDEN)))
                continue;
            const bool folder = IsFolder(it->path().string());
            // The caller has to name at least one of the two kinds; with neither flag the
            // enumeration is empty.
            if ((folder && (flags & SHCONTF_FOLDERS)) || (!folder && (flags & SHCONTF_NONFOLDERS)))
                names.push_back(name);
        }
        // The file system gives entries in no fixed order. This is byte order, "B" before "a", and
        // not the order of CompareIDs: a caller that wants folders first has to sort with
        // CompareIDs itself.
        std::sort(names.begin(), names.end());
        *items = new ItemEnumerator(std::move(names));
        return S_OK;
    }

    HRESULT BindToObject(PCUIDLIST_RELATIVE list, void*, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        std::vector<std::pair<BYTE, std::string>> items;
        if (!Items(list, &items))
            return E_INVALIDARG;
        const std::string target = Join(m_path, items);
        if (!IsFolder(target))
            return NotFound();
        // Not the desktop, even when the bare terminator binds the desktop's own path again: the
        // new folder refuses absolute paths outside it and is shown by its own name.
        auto* folder = new FileSystemFolder(target, false);
        const HRESULT hr = folder->QueryInterface(iid, object);
        // Drops the creator's reference. After a successful QueryInterface the caller's reference
        // keeps the folder alive; after a refused one nothing does.
        folder->Release();
        return hr;
    }
    HRESULT BindToStorage(PCUIDLIST_RELATIVE, void*, REFIID, void** object) override
    {
        // Cleared even though the call is not offered, so that a caller who overlooks the result
        // does not use an old pointer.
        if (object)
            *object = nullptr;
        return E_NOTIMPL;
    }

    HRESULT CompareIDs(LPARAM column, PCUIDLIST_RELATIVE a, PCUIDLIST_RELATIVE b) override
    {
        if ((column & 0xFFFF) != 0)
            return E_INVALIDARG;
        std::vector<std::pair<BYTE, std::string>> ia, ib;
        if (!Items(a, &ia) || !Items(b, &ib))
            return E_INVALIDARG;
        int result = 0;
        std::string pa = m_path, pb = m_path;
        const size_t n = std::min(ia.size(), ib.size());
        // Goes down level by level, and the first level that differs decides. Both paths grow
        // along with it because the folder test needs the full path of each level.
        for (size_t i = 0; i < n && result == 0; ++i) {
            if (ia[i].first != ib[i].first) {
                // An anchor sorts before any named entry, so folders outside the root come first.
                result = ia[i].first == kAnchor ? -1 : 1;
                break;
            }
            pa = Join(pa, {ia[i]});
            pb = Join(pb, {ib[i]});
            const bool fa = IsFolder(pa), fb = IsFolder(pb);
            if (fa != fb)
                result = fa ? -1 : 1;
            else
                result = CompareNames(ia[i].second, ib[i].second);
        }
        // One list is the beginning of the other: the parent goes before what lies in it.
        if (result == 0 && ia.size() != ib.size())
            result = ia.size() < ib.size() ? -1 : 1;
        // The casts keep the sign inside the low 16 bits: -1 becomes 0x0000FFFF, still a success
        // code. Without them the sign would spread into the severity bit and the answer would read
        // as a failure. A caller gets it back by casting HRESULT_CODE to short.
        return MAKE_HRESULT(SEVERITY_SUCCESS, 0, static_cast<USHORT>(static_cast<short>(result)));
    }

    HRESULT CreateViewObject(HWND, REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOTIMPL;
    }

    HRESULT GetAttributesOf(UINT count, LPCITEMIDLIST* items, ULONG* attributes) override
    {
        if (!attributes || (count && !items))
            return E_POINTER;
        // Starts with every bit and keeps what all items share: for a folder and a file,
        // SFGAO_FOLDER drops out. *attributes is written only at the end, so it remains the asked
        // set for each item and is unchanged when a list is refused.
        ULONG all = 0xFFFFFFFFu;
        for (UINT i = 0; i < count; ++i) {
            std::vector<std::pair<BYTE, std::string>> parts;
            if (!Items(items[i], &parts))
                return E_INVALIDARG;
            all &= Attributes(Join(m_path, parts), *attributes);
        }
        // The folder itself when no item is named.
        if (count == 0)
            all = Attributes(m_path, *attributes);
        *attributes &= all;
        return S_OK;
    }

    HRESULT GetUIObjectOf(HWND, UINT, LPCITEMIDLIST*, REFIID, UINT*, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOTIMPL;
    }

    HRESULT GetDisplayNameOf(PCUITEMID_CHILD item, DWORD flags, STRRET* name) override
    {
        if (!name)
            return E_POINTER;
        std::vector<std::pair<BYTE, std::string>> parts;
        // A null item, like the bare terminator, leaves parts empty and stands for this folder
        // itself.
        if (item && !Items(item, &parts))
            return E_INVALIDARG;
        const std::string target = Join(m_path, parts);
        std::string text;
        // SHGDN_FORPARSING gives the full path only without SHGDN_INFOLDER; together they give the
        // last name, as for plain display.
        if ((flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER)) {
            text = target;
        } else if (!parts.empty()) {
            text = parts.back().first == kAnchor ? "/" : parts.back().second;
        } else if (m_desktop) {
            text = "Desktop";
        } else {
            text = std::filesystem::path(m_path).filename().string();
        }
        name->uType = STRRET_WSTR;
        name->pOleStr = OleString(hvn::win::Utf8ToWide(text));
        return name->pOleStr ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, DWORD, LPITEMIDLIST* out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }

private:
    ~FileSystemFolder() = default;

    // Whether a folder has sub-folders means reading it: done only when the caller asks.
    ULONG Attributes(const std::string& fsPath, ULONG asked) const
    {
        struct stat st {};
        // An entry that is gone has no attributes, which clears every bit the caller asked about.
        if (::lstat(fsPath.c_str(), &st) != 0)
            return 0;
        ULONG out = SFGAO_FILESYSTEM;
        if (S_ISLNK(st.st_mode))
            out |= SFGAO_LINK;
        const std::string leaf = std::filesystem::path(fsPath).filename().string();
        if (!leaf.empty() && leaf[0] == '.')
            out |= SFGAO_HIDDEN;
        // access follows links, so a dangling link is reported as read-only.
        if (::access(fsPath.c_str(), W_OK) != 0)
            out |= SFGAO_READONLY;
        // This follows links while the test above does not, so a link to a folder carries both
        // SFGAO_LINK and SFGAO_FOLDER.
        if (IsFolder(fsPath)) {
            out |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
            if ((asked & SFGAO_HASSUBFOLDER) && HasSubfolder(fsPath))
                out |= SFGAO_HASSUBFOLDER;
        }
        return out;
    }

    std::string m_path;
    // Lets ParseDisplayName anchor a path outside m_path and gives the folder the display name
    // "Desktop".
    bool m_desktop;
};

// The interface form of the CoTaskMem functions. Both use the same table, so a block from one side
// can be resized or freed through the other.
class ShellAllocator final : public IMalloc {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IMalloc)) {
            *object = static_cast<IMalloc*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // One allocator for the process: references are not counted.
    ULONG AddRef() override { return 1; }
    // The only object is a static in SHGetMalloc, so a last Release has nothing to destroy.
    ULONG Release() override { return 1; }
    void* Alloc(SIZE_T size) override { return CoTaskMemAlloc(size); }
    void* Realloc(void* block, SIZE_T size) override { return CoTaskMemRealloc(block, size); }
    void Free(void* block) override { CoTaskMemFree(block); }
    SIZE_T GetSize(void* block) override
    {
        std::lock_guard<std::mutex> guard(g_blocksLock);
        // find matches a block's start only; a pointer into the middle is unknown here, although
        // BytesLeft would accept it.
        auto it = g_blocks.find(static_cast<const BYTE*>(block));
        return it == g_blocks.end() ? static_cast<SIZE_T>(-1) : it->second;
    }
    int DidAlloc(void* block) override
    {
        std::lock_guard<std::mutex> guard(g_blocksLock);
        return g_blocks.count(static_cast<const BYTE*>(block)) ? 1 : 0;
    }
    void HeapMinimize() override {}
};

} // namespace

namespace hvn::win {

// Desktop folders already made keep their path. Absolute lists without an anchor follow the
// change: the list of x means "/a/x" under the root "/a" and "/b/x" once the root is "/b".
void SetNamespaceRoot(const std::string& fsPath)
{
    std::lock_guard<std::mutex> guard(g_rootLock);
    g_root = fsPath;
    // Trailing slashes go, but the root "/" itself has to stay, since an empty root means the
    // default.
    while (g_root.size() > 1 && g_root.back() == '/')
        g_root.pop_back();
}

std::string NamespaceRoot()
{
    {
        std::lock_guard<std::mutex> guard(g_rootLock);
        if (!g_root.empty())
            return g_root;
    }
    // Asked outside the lock and anew on each call; the default is never stored in g_root.
    return ShellRoot();
}

long CheckedItemListSize(LPCITEMIDLIST list)
{
    std::vector<std::pair<BYTE, std::string>> items;
    if (!Items(list, &items))
        return -1;
    // A list of "ab" and "c" gives 5 + 4 = 9. The desktop's bare terminator gives 0, which is why
    // damage needs -1.
    long size = 0;
    for (const auto& item : items)
        size += static_cast<long>(kHeader + item.second.size());
    return size;
}

LPITEMIDLIST ItemListFromPath(const std::string& fsPath)
{
    const std::string root = NamespaceRoot();
    std::vector<std::string> parts = Components(fsPath);
    const std::vector<std::string> base = Components(root);
    std::vector<std::pair<BYTE, std::string>> items;
    // Under the root "/home/u", "/home/u/docs" becomes docs and "/etc" becomes the anchor and etc.
    // A path without a leading '/' is anchored too and so read from the top: "a/b" comes back as
    // "/a/b", so callers have to make a path absolute first.
    const bool below = !fsPath.empty() && fsPath[0] == '/' && parts.size() >= base.size() &&
                       std::equal(base.begin(), base.end(), parts.begin());
    if (below)
        parts.erase(parts.begin(), parts.begin() + static_cast<long>(base.size()));
    else
        items.emplace_back(kAnchor, std::string());
    for (auto& part : parts)
        items.emplace_back(kNamed, std::move(part));
    return Build(items);
}

std::string PathFromItemList(LPCITEMIDLIST list)
{
    std::vector<std::pair<BYTE, std::string>> items;
    if (!Items(list, &items))
        return std::string();
    return Join(NamespaceRoot(), items);
}

} // namespace hvn::win

extern "C" {

void* CoTaskMemAlloc(SIZE_T size)
{
    // A block of no bytes still gets an address of its own.
    auto* block = static_cast<BYTE*>(std::malloc(size ? size : 1));
    if (!block)
        return nullptr;
    std::lock_guard<std::mutex> guard(g_blocksLock);
    g_blocks[block] = size;
    return block;
}

void* CoTaskMemRealloc(void* block, SIZE_T size)
{
    if (!block)
        return CoTaskMemAlloc(size);
    // Held across realloc: it may release the old address, and another thread that gets it from
    // malloc must not enter it in the table before the old entry is erased.
    std::lock_guard<std::mutex> guard(g_blocksLock);
    auto it = g_blocks.find(static_cast<const BYTE*>(block));
    if (it == g_blocks.end())
        return nullptr;
    // One byte is asked for in place of none, since realloc with size 0 may free the block. On
    // failure the old block and its entry stay as they were and still belong to the caller.
    auto* moved = static_cast<BYTE*>(std::realloc(block, size ? size : 1));
    if (!moved)
        return nullptr;
    // Erased before the new entry is written: when the block grows in place both have the same
    // address, and erasing afterwards would lose the new one.
    g_blocks.erase(it);
    g_blocks[moved] = size;
    return moved;
}

void CoTaskMemFree(void* block)
{
    if (!block)
        return;
    {
        std::lock_guard<std::mutex> guard(g_blocksLock);
        auto it = g_blocks.find(static_cast<const BYTE*>(block));
        if (it == g_blocks.end())
            return;
        // The entry goes before the memory does. Once freed, the address can be handed to another
        // thread, and a late erase would remove that thread's new entry.
        g_blocks.erase(it);
    }
    std::free(block);
}

namespace {

// The window a browser's callback talks to while the question is open: it keeps what the
// callback preselects and the status text it shows.
struct BrowserWindow {
    explicit BrowserWindow(BROWSEINFOW* info) : info(info)
    {
        // Without a callback there is nobody to talk to: hwnd stays null and Tell does nothing.
        if (!info->lpfn)
            return;
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &Proc;
            wc.lpszClassName = kClass;
            return RegisterClassW(&wc) != 0;
        }();
        if (registered)
            hwnd = CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 0, 0, info->hwndOwner, nullptr, nullptr, nullptr);
        // Ties the window to this object for Proc. Messages that arrive during creation come
        // before this and go to DefWindowProcW.
        if (hwnd)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~BrowserWindow()
    {
        if (hwnd)
            DestroyWindow(hwnd);
    }
    // The window keeps this object's address, so a copy would leave it pointing at the first
    // object and destroy the window twice.
    BrowserWindow(const BrowserWindow&) = delete;
    BrowserWindow& operator=(const BrowserWindow&) = delete;

    void Tell(UINT message, LPARAM detail)
    {
        if (hwnd && info->lpfn)
            info->lpfn(hwnd, message, detail, info->lParam);
    }

    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<BrowserWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && message == BFFM_SETSELECTIONW && lParam) {
            // wParam tells what lParam is: non-zero for a path as text, zero for an item list.
            // Either way the text is copied, so the callback may free its own afterwards.
            if (wParam)
                self->selection = reinterpret_cast<const wchar_t*>(lParam);
            else
                self->selection = hvn::win::Utf8ToWide(hvn::win::PathFromItemList(reinterpret_cast<LPCITEMIDLIST>(lParam)));
            return TRUE;
        }
        if (self && message == BFFM_SETSTATUSTEXTW) {
            self->status = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
            return TRUE;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    static constexpr const wchar_t* kClass = L"HvnFolderBrowser";
    BROWSEINFOW* info;
    HWND hwnd = nullptr;
    std::wstring selection;
    std::wstring status;
};

} // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info)
{
    if (!info)
        return nullptr;
    hvn::win::Prompt question;
    question.kind = L"Folder";
    question.owner = info->hwndOwner;
    question.subject = info;
    question.caption = info->lpszTitle ? info->lpszTitle : L"";
    BrowserWindow browser(info);
    // Has to come before the question's text is set: on this message the callback can send
    // BFFM_SETSELECTIONW, and the selection it leaves is what the question starts with.
    browser.Tell(BFFM_INITIALIZED, 0);
    question.text = browser.selection;
    const hvn::win::Prompt asked = hvn::win::Ask(question, IDCANCEL);
    // An OK without a path counts as a cancel.
    if (asked.answer != IDOK || asked.answerText.empty())
        return nullptr;
    if (info->pszDisplayName) {
        // MAX_PATH characters.
        const size_t sep = asked.answerText.find_last_of(L"\\/");
        const std::wstring name = asked.answerText.substr(sep == std::wstring::npos ? 0 : sep + 1);
        // 259 characters and the terminator fill the 260 units the caller provides.
        const size_t n = std::min<size_t>(name.size(), 259);
        std::copy_n(name.data(), n, info->pszDisplayName);
        info->pszDisplayName[n] = 0;
    }
    // The shell's own list of the folder, so that SHGetPathFromIDListW and the namespace
    // folders read it like any other.
    std::string fs = hvn::win::ToFsPath(std::wstring_view(asked.answerText));
    std::error_code ec;
    // A relative answer is completed from the current folder, because ItemListFromPath would place
    // it directly below "/".
    if (!fs.empty() && fs[0] != '/')
        fs = std::filesystem::absolute(fs, ec).string();
    LPITEMIDLIST chosen = hvn::win::ItemListFromPath(fs);
    // The callback only borrows the list; it is then returned and belongs to this function's
    // caller.
    if (chosen)
        browser.Tell(BFFM_SELCHANGED, reinterpret_cast<LPARAM>(chosen));
    return chosen;
}

HRESULT SHGetMalloc(IMalloc** allocator)
{
    static ShellAllocator shared;
    if (!allocator)
        return E_POINTER;
    *allocator = &shared;
    return S_OK;
}

HRESULT SHGetDesktopFolder(IShellFolder** folder)
{
    if (!folder)
        return E_POINTER;
    *folder = new FileSystemFolder(hvn::win::NamespaceRoot(), true);
    return S_OK;
}

HRESULT SHGetSpecialFolderLocation(HWND, int csidl, LPITEMIDLIST* list)
{
    if (!list)
        return E_POINTER;
    *list = nullptr;
    if (csidl != CSIDL_DESKTOP)
        return E_INVALIDARG;
    *list = Build({});
    return *list ? S_OK : E_OUTOFMEMORY;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path)
{
    if (!path)
        return FALSE;
    // Cleared first, so that path holds an empty string after a refused list or a path that is too
    // long.
    path[0] = 0;
    const std::string fs = hvn::win::PathFromItemList(list);
    if (fs.empty())
        return FALSE;
    const std::wstring wide = hvn::win::Utf8ToWide(fs);
    // Counted in wide units after conversion, not in UTF-8 bytes. The terminator needs a unit too,
    // so MAX_PATH - 1 is the longest path that fits.
    if (wide.size() >= MAX_PATH)
        return FALSE;
    std::copy_n(wide.c_str(), wide.size() + 1, path);
    return TRUE;
}

HRESULT StrRetToBufW(STRRET* text, PCUITEMID_CHILD item, LPWSTR buffer, UINT size)
{
    if (!text || !buffer || size == 0)
        return E_INVALIDARG;
    std::wstring value;
    switch (text->uType) {
    case STRRET_WSTR:
        if (text->pOleStr)
            value = text->pOleStr;
        // Freed even when the buffer takes only part of the text. The pointer is cleared so that a
        // second call with the same STRRET gives an empty text and does not read freed memory.
        CoTaskMemFree(text->pOleStr);
        text->pOleStr = nullptr;
        break;
    case STRRET_CSTR:
        // The text may fill all of cStr without a terminator, so the search for its end stops at
        // the array's size.
        value = hvn::win::Utf8ToWide(std::string(text->cStr, strnlen(text->cStr, sizeof text->cStr)));
        break;
    case STRRET_OFFSET: {
        // The text lies inside the item's own bytes: it must end before the item does.
        const long length = hvn::win::CheckedItemListSize(item);
        // The offset counts the item's header: an item for "ab" has 5 bytes, so offset 3 gives
        // "ab" and 5 is refused. The test also keeps the subtraction below from wrapping.
        if (length < 0 || text->uOffset >= static_cast<UINT>(length))
            return E_INVALIDARG;
        const char* start = reinterpret_cast<const char*>(item) + text->uOffset;
        value = hvn::win::Utf8ToWide(std::string(start, strnlen(start, static_cast<size_t>(length) - text->uOffset)));
        break;
    }
    default: return E_INVALIDARG;
    }
    // A text that is too long is cut and still answered with S_OK: size 4 turns "hello" into
    // "hel". Size 0 was refused at the top, so size - 1 cannot wrap.
    const size_t n = std::min<size_t>(value.size(), size - 1);
    std::copy_n(value.data(), n, buffer);
    buffer[n] = 0;
    return S_OK;
}

} // extern "C"
