/*
 * Answers shell queries about a path or item list with an icon index, names and attributes, and
 * draws the few icons it hands out itself. A query first settles whether the item is known and
 * whether it is a folder, from the caller's attributes or from the file system, and then fills in
 * the fields the flags ask for. The icons are painted as pixel arrays, turned into a colour bitmap
 * and a mask, and gathered into two image lists that the whole process shares. Those lists are
 * built on the first query that wants an icon index.
 */
#include "platform/win/shell/ShellFileInfo.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"

namespace {

// Pixels as 0xAARRGGBB rows, top first.
using Pixels = std::vector<uint32_t>;

// x1 and y1 are exclusive, and the outermost pixels inside the box take the edge colour. Nothing
// is clipped, so the corners must lie within the size x size image.
void Box(Pixels& p, int size, int x0, int y0, int x1, int y1, uint32_t fill, uint32_t edge)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            p[static_cast<size_t>(y * size + x)] = (x == x0 || y == y0 || x == x1 - 1 || y == y1 - 1) ? edge : fill;
}

Pixels Icon(hvn::win::SystemIcon icon, int size)
{
    Pixels p(static_cast<size_t>(size * size), 0x00000000u);
    // Shapes are laid out on a 16 x 16 grid and scaled by whole units: at size 32 a unit is 2
    // pixels, so the file's box runs from x = 6 up to, not including, 26. A size below 16 would
    // make the unit 0 and leave the image blank.
    const int u = size / 16;
    switch (icon) {
    case hvn::win::kIconFile: Box(p, size, 3 * u, 1 * u, 13 * u, 15 * u, 0xFFFFFFFFu, 0xFF707070u); break;
    case hvn::win::kIconFolder:
        Box(p, size, 1 * u, 3 * u, 7 * u, 5 * u, 0xFFE8C050u, 0xFF906818u);
        Box(p, size, 1 * u, 4 * u, 15 * u, 14 * u, 0xFFF0D070u, 0xFF906818u);
        break;
    case hvn::win::kIconFolderOpen:
        Box(p, size, 1 * u, 3 * u, 7 * u, 5 * u, 0xFFE8C050u, 0xFF906818u);
        Box(p, size, 1 * u, 4 * u, 15 * u, 14 * u, 0xFFE8C050u, 0xFF906818u);
        Box(p, size, 3 * u, 7 * u, 16 * u, 14 * u, 0xFFFFE8A0u, 0xFF906818u);
        break;
    case hvn::win::kIconDesktop:
        Box(p, size, 1 * u, 2 * u, 15 * u, 12 * u, 0xFF3070C0u, 0xFF202020u);
        Box(p, size, 5 * u, 12 * u, 11 * u, 14 * u, 0xFF808080u, 0xFF202020u);
        break;
    default: break;
    }
    return p;
}

HIMAGELIST MakeList(int size)
{
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, hvn::win::kSystemIconCount, 4);
    if (!list)
        return nullptr;
    // Images are added in enum order, because a SystemIcon value serves directly as the index into
    // the list.
    for (int i = 0; i < hvn::win::kSystemIconCount; ++i) {
        const Pixels pixels = Icon(static_cast<hvn::win::SystemIcon>(i), size);
        // The mask is white where the icon is transparent.
        std::vector<uint16_t> mask(static_cast<size_t>(size * ((size + 15) / 16)), 0);
        const int wordsPerRow = (size + 15) / 16;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if ((pixels[static_cast<size_t>(y * size + x)] >> 24) == 0) {
                    // Mask rows are padded to whole 16-bit words. For size 32 and x = 19 this is
                    // the row's second word, its first byte, and bit 0x80 >> 3 = 0x10.
                    const size_t word = static_cast<size_t>(y * wordsPerRow + x / 16);
                    // Monochrome rows are read as bytes, most significant bit first.
                    auto* bytes = reinterpret_cast<uint8_t*>(&mask[word]);
                    bytes[(x % 16) / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
        HBITMAP image = CreateBitmap(size, size, 1, 32, pixels.data());
        HBITMAP bits = CreateBitmap(size, size, 1, 1, mask.data());
        ImageList_Add(list, image, bits);
        DeleteObject(image);
        DeleteObject(bits);
    }
    return list;
}

HIMAGELIST SystemList(bool small)
{
    static std::once_flag once;
    static HIMAGELIST lists[2] = {nullptr, nullptr};
    // Runs once even when several threads ask together. A list that could not be made stays null
    // and is not tried again.
    std::call_once(once, [] {
        lists[0] = MakeList(32);
        lists[1] = MakeList(16);
    });
    return lists[small ? 1 : 0];
}

bool IsDriveRoot(const std::wstring& path)
{
    return (path.size() == 2 || (path.size() == 3 && (path[2] == L'\\' || path[2] == L'/'))) &&
           std::iswalpha(static_cast<wint_t>(path[0])) && path[1] == L':';
}

// Trailing slashes are dropped first, so "/home/a/" gives "a", while "/" alone stays "/".
std::wstring Leaf(const std::string& fsPath)
{
    std::string p = fsPath;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    return hvn::win::Utf8ToWide(slash == std::string::npos || p.size() == 1 ? p : p.substr(slash + 1));
}

// Cuts the text to fit and always terminates it. The capacity must be at least 1, or the
// subtraction wraps around.
void Copy(const std::wstring& text, wchar_t* out, size_t capacity)
{
    const size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
}

} // namespace

extern "C" DWORD_PTR SHGetFileInfoW(LPCWSTR item, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags)
{
    if (!item || (info && size < sizeof(SHFILEINFOW)))
        return 0;
    std::string fs;
    bool desktop = false;
    bool folder = false;
    bool known = false;
    if (flags & SHGFI_PIDL) {
        const auto* list = reinterpret_cast<LPCITEMIDLIST>(item);
        // A negative size marks a damaged list; zero is the empty list, which stands for the
        // desktop.
        if (hvn::win::CheckedItemListSize(list) < 0)
            return 0;
        desktop = hvn::win::CheckedItemListSize(list) == 0;
        fs = hvn::win::PathFromItemList(list);
    } else {
        const std::wstring wide(item);
        if (IsDriveRoot(wide)) {
            // A drive root counts as a known folder even if the stat below finds nothing at its
            // path.
            folder = known = true;
        }
        fs = hvn::win::ToFsPath(std::wstring_view(wide));
    }
    ULONG shellAttributes = 0;
    if (flags & SHGFI_USEFILEATTRIBUTES) {
        folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        known = true;
    } else {
        // stat follows links, so a link to a folder is reported as a folder; lstat then looks at
        // the link itself to add SFGAO_LINK. A dangling link fails the stat and so stays unknown.
        struct stat st {};
        if (::stat(fs.c_str(), &st) == 0) {
            folder = S_ISDIR(st.st_mode);
            known = true;
            shellAttributes = SFGAO_FILESYSTEM | (folder ? SFGAO_FOLDER : 0u);
        }
        struct stat ls {};
        if (::lstat(fs.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode))
            shellAttributes |= SFGAO_LINK;
    }
    if (!known)
        return 0;
    if (info) {
        *info = SHFILEINFOW{};
        if (flags & SHGFI_SYSICONINDEX)
            info->iIcon = desktop                     ? hvn::win::kIconDesktop
                          : !folder                   ? hvn::win::kIconFile
                          : (flags & SHGFI_OPENICON) ? hvn::win::kIconFolderOpen
                                                      : hvn::win::kIconFolder;
        if (flags & SHGFI_DISPLAYNAME)
            Copy(desktop ? std::wstring(L"Desktop") : Leaf(fs), info->szDisplayName, 260);
        if (flags & SHGFI_TYPENAME) {
            std::wstring type = L"File folder";
            if (!folder) {
                const std::wstring leaf = Leaf(fs);
                const size_t dot = leaf.rfind(L'.');
                // The type comes from the text after the last dot: "notes.txt" gives "txt File",
                // and the loop stops before the 5 characters of " File", making it "TXT File". A
                // name with no dot, or ending in one, is plain "File".
                type = dot == std::wstring::npos || dot + 1 == leaf.size() ? L"File" : leaf.substr(dot + 1) + L" File";
                if (dot != std::wstring::npos && dot + 1 < leaf.size())
                    for (size_t i = 0; i + 5 < type.size(); ++i)
                        type[i] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(type[i])));
            }
            Copy(type, info->szTypeName, 80);
        }
        if (flags & SHGFI_ATTRIBUTES)
            info->dwAttributes = shellAttributes;
    }
    // The handle is returned even when info is null, and it is 0 if the list could not be made.
    if (flags & SHGFI_SYSICONINDEX)
        return reinterpret_cast<DWORD_PTR>(SystemList((flags & SHGFI_SMALLICON) != 0));
    return 1;
}
