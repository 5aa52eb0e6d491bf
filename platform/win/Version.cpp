/*
 * Keeps version resources in memory and serves them through the Windows version calls.
 * BuildVersionBlock writes a tree of length-prefixed nodes, RegisterVersionBlock stores the bytes
 * under a path, and the two GetFileVersionInfo calls find them again and copy them out behind a
 * 4-byte size. VerQueryValueW then works on the caller's copy alone, walking the tree one path
 * part at a time with ParseNode. The writer and the parser must agree on the header, the padding
 * and the units of the value length.
 */
#include "platform/win/modules/Version.h"

#include <cstring>
#include <mutex>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/Registry.h"

namespace hvn::win {
namespace {

// Guards the map from Blocks(). Both are function-local statics, so they exist on first use, even
// when a block is registered during static initialization.
std::mutex& BlocksLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, std::vector<uint8_t>>& Blocks()
{
    static std::map<std::string, std::vector<uint8_t>> blocks;
    return blocks;
}

std::string FileNameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    std::wstring wa = Utf8ToWide(a), wb = Utf8ToWide(b);
    if (wa.size() != wb.size())
        return false;
    for (size_t i = 0; i < wa.size(); ++i)
        if (NameUpcase(wa[i]) != NameUpcase(wb[i]))
            return false;
    return true;
}

// Tries the exact path first, then the first entry in key order whose bare file name matches
// without regard to case, so a block registered for one directory also answers for another. Call
// it under BlocksLock and keep the lock while using the result, which points into the map.
const std::vector<uint8_t>* FindBlock(LPCWSTR fileName)
{
    if (!fileName)
        return nullptr;
    std::string path = ToFsPath(std::wstring_view(fileName));
    auto& blocks = Blocks();
    auto it = blocks.find(path);
    if (it != blocks.end())
        return &it->second;
    std::string name = FileNameOf(path);
    for (const auto& [key, block] : blocks)
        if (SameNoCase(FileNameOf(key), name))
            return &block;
    return nullptr;
}

// Rounds up to a multiple of 4: 30 gives 32, and 32 stays 32.
size_t Align4(size_t n)
{
    return (n + 3) & ~size_t(3);
}

uint16_t Word(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// One node of a block, checked against the bytes it may use.
struct Node {
    size_t begin = 0;
    size_t end = 0;
    std::u16string key;
    size_t valueBegin = 0;
    size_t valueBytes = 0;
    bool text = false;
    size_t childrenBegin = 0;
};

// Reads one node at begin, which may not reach past limit. The header is three little-endian
// words: total length, value length and type. It returns false as soon as a length or the key
// would leave the node, so callers can index the data with the offsets it fills in.
bool ParseNode(const uint8_t* data, size_t begin, size_t limit, Node& node)
{
    if (begin + 6 > limit)
        return false;
    size_t length = Word(data + begin);
    size_t valueLength = Word(data + begin + 2);
    uint16_t type = Word(data + begin + 4);
    if (length < 6 || begin + length > limit)
        return false;
    node.begin = begin;
    node.end = begin + length;
    node.text = type == 1;
    node.key.clear();
    size_t p = begin + 6;
    for (;;) {
        if (p + 2 > node.end)
            return false;
        char16_t c = char16_t(Word(data + p));
        p += 2;
        if (c == 0)
            break;
        node.key += c;
    }
    // Padding counts from the start of the node. The key "Translation" ends at 6 + 22 + 2 = 30, so
    // its value begins at 32.
    p = begin + Align4(p - begin);
    node.valueBegin = p;
    // Text values give their length in 16-bit units, binary ones in bytes.
    node.valueBytes = node.text ? valueLength * 2 : valueLength;
    if (node.valueBytes > 0 && p + node.valueBytes > node.end)
        return false;
    // The last node's padding may be absent, so the offset is held to the node's end; a leaf then
    // has no room for children.
    node.childrenBegin = std::min(node.end, begin + Align4(p + node.valueBytes - begin));
    return true;
}

bool KeyEquals(const std::u16string& key, const std::wstring& part)
{
    std::wstring wide = Utf16ToWide(key);
    if (wide.size() != part.size())
        return false;
    for (size_t i = 0; i < wide.size(); ++i)
        if (NameUpcase(wide[i]) != NameUpcase(part[i]))
            return false;
    return true;
}

void PutWord(std::vector<uint8_t>& out, size_t at, size_t value)
{
    out[at] = uint8_t(value & 0xFF);
    out[at + 1] = uint8_t((value >> 8) & 0xFF);
}

void Pad(std::vector<uint8_t>& out)
{
    while (out.size() % 4)
        out.push_back(0);
}

// Writes a node's header, key and value; returns its start so the caller can fix the length.
size_t BeginNode(std::vector<uint8_t>& out, const std::wstring& key, const uint8_t* value, size_t valueBytes,
                 size_t valueLength, bool text)
{
    // Nodes start on a 4-byte boundary. The padding lands before this node's start, so it counts
    // toward the enclosing node and not toward the sibling before it.
    Pad(out);
    size_t start = out.size();
    // The length word stays zero until EndNode, since the size is known only after the children
    // are written.
    out.resize(start + 6);
    PutWord(out, start + 2, valueLength);
    PutWord(out, start + 4, text ? 1 : 0);
    std::string key16 = WideToUtf16LE(key);
    out.insert(out.end(), key16.begin(), key16.end());
    out.push_back(0);
    out.push_back(0);
    Pad(out);
    if (valueBytes)
        out.insert(out.end(), value, value + valueBytes);
    return start;
}

// Must run after all children are written and before the next sibling begins, so inner nodes are
// ended before outer ones.
void EndNode(std::vector<uint8_t>& out, size_t start)
{
    PutWord(out, start, out.size() - start);
}

} // namespace

std::vector<uint8_t> BuildVersionBlock(const VS_FIXEDFILEINFO& fixed, const VersionStrings& strings)
{
    std::vector<uint8_t> out;
    uint8_t fixedBytes[52];
    const DWORD* words = &fixed.dwSignature;
    // Writes the 13 DWORDs from dwSignature on, low byte first, whatever the host's byte order: 13
    // * 4 = 52 bytes.
    for (int i = 0; i < 13; ++i)
        for (int b = 0; b < 4; ++b)
            fixedBytes[i * 4 + b] = uint8_t(words[i] >> (8 * b));
    size_t root = BeginNode(out, L"VS_VERSION_INFO", fixedBytes, 52, 52, false);
    size_t sfi = BeginNode(out, L"StringFileInfo", nullptr, 0, 0, true);
    wchar_t tableName[16];
    // Language 0x0409 with code page 1200 gives the table name "040904b0".
    std::swprintf(tableName, 16, L"%04x%04x", strings.language, strings.codePage);
    size_t table = BeginNode(out, tableName, nullptr, 0, 0, true);
    for (const auto& [name, value] : strings.values) {
        std::string text = WideToUtf16LE(value);
        text.push_back(0);
        text.push_back(0);
        // The value length is in characters with the null: "1.0" takes 8 bytes and is recorded as
        // 4.
        size_t s = BeginNode(out, name, reinterpret_cast<const uint8_t*>(text.data()), text.size(), text.size() / 2,
                             true);
        EndNode(out, s);
    }
    EndNode(out, table);
    EndNode(out, sfi);
    size_t vfi = BeginNode(out, L"VarFileInfo", nullptr, 0, 0, true);
    uint8_t translation[4] = {uint8_t(strings.language), uint8_t(strings.language >> 8), uint8_t(strings.codePage),
                              uint8_t(strings.codePage >> 8)};
    size_t var = BeginNode(out, L"Translation", translation, 4, 4, false);
    EndNode(out, var);
    EndNode(out, vfi);
    EndNode(out, root);
    return out;
}

// An empty block removes the entry; a second block for the same path replaces the first.
void RegisterVersionBlock(const std::wstring& fileName, std::vector<uint8_t> block)
{
    std::lock_guard<std::mutex> guard(BlocksLock());
    std::string path = ToFsPath(std::wstring_view(fileName));
    if (block.empty())
        Blocks().erase(path);
    else
        Blocks()[path] = std::move(block);
}

} // namespace hvn::win

using namespace hvn::win;

extern "C" {

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    std::lock_guard<std::mutex> guard(BlocksLock());
    const std::vector<uint8_t>* block = FindBlock(fileName);
    if (!block) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    // Room for the block and its length, which VerQueryValueW checks nodes against.
    return DWORD(block->size() + 4);
}

// Lays out the buffer as a 4-byte count followed by that many bytes of the block. For a 100-byte
// block the size call answers 104; a buffer of 54 gets the first 50 bytes, and VerQueryValueW then
// refuses it because the root claims 100.
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD length, LPVOID data)
{
    std::lock_guard<std::mutex> guard(BlocksLock());
    const std::vector<uint8_t>* block = FindBlock(fileName);
    if (!block) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    if (!data || length < 4) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // A short buffer receives the start of the block; its recorded size says how much.
    DWORD copied = DWORD(std::min<size_t>(block->size(), length - 4));
    auto* out = static_cast<uint8_t*>(data);
    std::memcpy(out, &copied, 4);
    std::memcpy(out + 4, block->data(), copied);
    return TRUE;
}

// Follows the backslash-separated path from the root, matching keys without regard to case. A path
// of separators alone stays on the root, whose value is the fixed information. The pointer
// returned lies inside the caller's block and lives only as long as that block.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length)
{
    if (!block || !subBlock || !buffer || !length)
        return FALSE;
    const auto* raw = static_cast<const uint8_t*>(block);
    DWORD size = 0;
    std::memcpy(&size, raw, 4);
    const uint8_t* data = raw + 4;
    Node node;
    if (!ParseNode(data, 0, size, node))
        return FALSE;
    std::wstring path = subBlock;
    size_t pos = 0;
    while (pos < path.size()) {
        while (pos < path.size() && path[pos] == L'\\')
            ++pos;
        if (pos >= path.size())
            break;
        size_t next = path.find(L'\\', pos);
        std::wstring part = path.substr(pos, next == std::wstring::npos ? std::wstring::npos : next - pos);
        pos = next == std::wstring::npos ? path.size() : next;
        bool found = false;
        for (size_t child = node.childrenBegin; child + 6 <= node.end;) {
            Node c;
            if (!ParseNode(data, child, node.end, c))
                return FALSE;
            if (KeyEquals(c.key, part)) {
                node = c;
                found = true;
                break;
            }
            // Steps to the next sibling. ParseNode accepts no length under 6, so this always moves
            // forward.
            child = c.begin + Align4(c.end - c.begin);
        }
        if (!found)
            return FALSE;
    }
    *buffer = const_cast<uint8_t*>(data + node.valueBegin);
    *length = UINT(node.text ? node.valueBytes / 2 : node.valueBytes);
    // A text node with an empty value still counts as found; an empty binary one does not.
    return node.valueBytes > 0 || node.text;
}

} // extern "C"
