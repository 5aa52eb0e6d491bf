#include "xmlpersist/zip/MZipArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unordered_map>
#include <zlib.h>

#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "xmlpersist/SAXUtilities.h"
#include "xmlpersist/zip/PieceDeflate.h"

namespace HvnZip {

namespace {

constexpr size_t kIoBuffer = 65536;
constexpr uint32_t kMax32 = 0xFFFFFFFFu;

uint16_t Get16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Get32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::string& s, uint32_t v)
{
    v = v > 0xFFFF ? 0xFFFF : v;
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutSignature(std::string& s, bool alternative, char c, char d)
{
    s.push_back(alternative ? 'K' : 'P');
    s.push_back(alternative ? 'X' : 'K');
    s.push_back(c);
    s.push_back(d);
}
bool IsSignature(const unsigned char* p, unsigned char c, unsigned char d)
{
    return ((p[0] == 'P' && p[1] == 'K') || (p[0] == 'K' && p[1] == 'X')) && p[2] == c && p[3] == d;
}

std::string FoldAtoZ(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Traditional PKWARE encryption (APPNOTE 6.1).
struct ZipCrypto {
    uint32_t k0 = 0x12345678u, k1 = 0x23456789u, k2 = 0x34567890u;
    const z_crc_t* table = get_crc_table();
    uint32_t Crc(uint32_t crc, unsigned char b) const { return table[(crc ^ b) & 0xFF] ^ (crc >> 8); }
    void Init(const char* password)
    {
        k0 = 0x12345678u;
        k1 = 0x23456789u;
        k2 = 0x34567890u;
        for (; *password; ++password)
            Update(static_cast<unsigned char>(*password));
    }
    void Update(unsigned char c)
    {
        k0 = Crc(k0, c);
        k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
        k2 = Crc(k2, static_cast<unsigned char>(k1 >> 24));
    }
    unsigned char Stream() const
    {
        const uint32_t t = (k2 | 2) & 0xFFFFu;
        return static_cast<unsigned char>((t * (t ^ 1)) >> 8);
    }
    unsigned char Decrypt(unsigned char c)
    {
        c ^= Stream();
        Update(c);
        return c;
    }
    unsigned char Encrypt(unsigned char c)
    {
        const unsigned char t = Stream();
        Update(c);
        return c ^ t;
    }
};

} // namespace

struct Entry {
    std::string name;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t internalAttributes = 0;
    uint64_t localOffset = 0;
    std::wstring wideName;
};

// The Info-ZIP Unicode Path Extra Field (0x7075), version 1, whose CRC matches the name.
std::wstring UnicodePathName(const std::string& name, const unsigned char* extra, size_t length)
{
    size_t pos = 0;
    while (pos + 4 <= length) {
        const uint16_t id = Get16(extra + pos);
        const uint16_t size = Get16(extra + pos + 2);
        if (pos + 4 + size > length)
            break;
        if (id == 0x7075 && size >= 5) {
            const unsigned char* d = extra + pos + 4;
            const uint32_t nameCrc = Get32(d + 1);
            const size_t utf8Length = size - 5u;
            const uint32_t actual = static_cast<uint32_t>(
                crc32(0L, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size())));
            if (d[0] == 1 && nameCrc == actual && utf8Length <= 259)
                return hvn::win::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(d + 5), utf8Length));
            return std::wstring();
        }
        pos += 4u + size;
    }
    return std::wstring();
}

class Reader {
public:
    ~Reader()
    {
        CloseEntry();
        if (m_file)
            std::fclose(m_file);
    }

    bool Open(const std::wstring& path)
    {
        m_file = hvn::win::OpenRegularFile(hvn::win::ToFsPath(path));
        if (!m_file)
            return false;
        if (fseeko(m_file, 0, SEEK_END) != 0)
            return false;
        const off_t size = ftello(m_file);
        if (size < 22)
            return false;
        m_fileSize = static_cast<uint64_t>(size);
        const uint64_t tailLength = std::min<uint64_t>(m_fileSize, 65535u + 22u);
        std::vector<unsigned char> tail(tailLength);
        if (!ReadAt(m_fileSize - tailLength, tail.data(), tail.size()))
            return false;
        // The last end record: the search runs backwards from the end.
        int64_t found = -1;
        for (int64_t i = static_cast<int64_t>(tailLength) - 22; i >= 0; --i) {
            if (IsSignature(&tail[static_cast<size_t>(i)], 5, 6)) {
                found = i;
                break;
            }
        }
        if (found < 0)
            return false;
        const unsigned char* e = &tail[static_cast<size_t>(found)];
        const uint64_t endPos = m_fileSize - tailLength + static_cast<uint64_t>(found);
        const uint16_t disk = Get16(e + 4), cdDisk = Get16(e + 6);
        const uint16_t entriesHere = Get16(e + 8), entriesTotal = Get16(e + 10);
        const uint32_t cdSize = Get32(e + 12), cdOffset = Get32(e + 16);
        if (disk != 0 || cdDisk != 0 || entriesHere != entriesTotal)
            return false;
        if (static_cast<uint64_t>(cdOffset) + cdSize > endPos)
            return false;
        // Bytes in front of the archive move every offset by the same amount.
        m_shift = endPos - (static_cast<uint64_t>(cdOffset) + cdSize);
        m_cdStart = cdOffset + m_shift;
        std::vector<unsigned char> cd(cdSize);
        if (cdSize && !ReadAt(m_cdStart, cd.data(), cd.size()))
            return false;
        size_t pos = 0;
        while (pos + 46 <= cd.size() && (entriesTotal == 0xFFFF || m_entries.size() < entriesTotal)) {
            const unsigned char* h = &cd[pos];
            if (!IsSignature(h, 1, 2))
                break;
            const size_t n = Get16(h + 28), x = Get16(h + 30), c = Get16(h + 32);
            if (pos + 46 + n + x + c > cd.size())
                break;
            Entry entry;
            entry.flags = Get16(h + 8);
            entry.method = Get16(h + 10);
            entry.time = Get16(h + 12);
            entry.date = Get16(h + 14);
            entry.crc = Get32(h + 16);
            entry.compressedSize = Get32(h + 20);
            entry.uncompressedSize = Get32(h + 24);
            entry.internalAttributes = Get16(h + 36);
            entry.localOffset = Get32(h + 42) + m_shift;
            entry.name.assign(reinterpret_cast<const char*>(h + 46), n);
            entry.wideName = UnicodePathName(entry.name, h + 46 + n, x);
            m_entries.push_back(std::move(entry));
            pos += 46 + n + x + c;
        }
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].name.size() <= 255)
                m_index[FoldAtoZ(m_entries[i].name)].push_back(i);
        m_current = 0;
        return true;
    }

    const std::vector<Entry>& Entries() const { return m_entries; }
    size_t Current() const { return m_current; }

    bool Locate(const std::string& name)
    {
        if (m_entries.empty() || name.size() > 255)
            return false;
        auto it = m_index.find(FoldAtoZ(name));
        if (it == m_index.end())
            return false;
        // The first match from the current entry on, wrapping round.
        const std::vector<size_t>& hits = it->second;
        auto next = std::lower_bound(hits.begin(), hits.end(), m_current);
        m_current = next != hits.end() ? *next : hits.front();
        return true;
    }

    bool OpenEntry(size_t index, const char* password)
    {
        CloseEntry();
        if (index >= m_entries.size())
            return false;
        const Entry& e = m_entries[index];
        unsigned char h[30];
        if (!ReadAt(e.localOffset, h, sizeof h) || !IsSignature(h, 3, 4))
            return false;
        const uint64_t dataPos = e.localOffset + 30 + Get16(h + 26) + Get16(h + 28);
        if (dataPos + e.compressedSize > m_cdStart)
            return false;
        if (e.method != 0 && e.method != 8)
            return false;
        m_encrypted = (e.flags & 1) != 0;
        m_position = dataPos;
        m_compressedLeft = e.compressedSize;
        if (m_encrypted) {
            if (!password || m_compressedLeft < 12)
                return false;
            unsigned char header[12];
            if (!ReadAt(dataPos, header, 12))
                return false;
            m_crypto.Init(password);
            for (unsigned char& b : header)
                b = m_crypto.Decrypt(b);
            const unsigned char check = (e.flags & 8) ? static_cast<unsigned char>(e.time >> 8)
                                                      : static_cast<unsigned char>(e.crc >> 24);
            if (header[11] != check)
                return false;
            m_position += 12;
            m_compressedLeft -= 12;
        }
        if (e.method == 0 && m_compressedLeft != e.uncompressedSize)
            return false;
        if (e.method == 8) {
            std::memset(&m_stream, 0, sizeof m_stream);
            if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
                return false;
            m_streamInit = true;
            m_input.resize(kIoBuffer);
        }
        m_uncompressedLeft = e.uncompressedSize;
        m_crc = 0;
        m_expectedCrc = e.crc;
        m_method = e.method;
        m_streamEnded = false;
        m_failed = false;
        m_entryOpen = true;
        m_entryIndex = index;
        return true;
    }

    bool EntryOpen() const { return m_entryOpen; }
    size_t EntryIndex() const { return m_entryIndex; }
    bool AtEnd() const { return m_entryOpen && m_uncompressedLeft == 0; }

    // Bytes delivered, 0 at the end of the entry, -1 on damaged or truncated data.
    int Read(unsigned char* out, unsigned int length)
    {
        if (!m_entryOpen || m_failed)
            return -1;
        if (m_uncompressedLeft == 0 || length == 0)
            return 0;
        const uint32_t want = static_cast<uint32_t>(
            std::min<uint64_t>({length, m_uncompressedLeft, static_cast<uint64_t>(std::numeric_limits<int>::max())}));
        uint32_t produced = 0;
        if (m_method == 0) {
            if (!ReadAt(m_position, out, want))
                return Fail();
            if (m_encrypted)
                for (uint32_t i = 0; i < want; ++i)
                    out[i] = m_crypto.Decrypt(out[i]);
            m_position += want;
            m_compressedLeft -= want;
            produced = want;
        } else {
            m_stream.next_out = out;
            m_stream.avail_out = want;
            while (m_stream.avail_out > 0 && !m_streamEnded) {
                // With no input left zlib may still hold the end of a match it had no room
                // for; only when it makes no progress was the stream cut short.
                if (m_stream.avail_in == 0 && m_compressedLeft > 0) {
                    const size_t chunk = static_cast<size_t>(std::min<uint64_t>(m_input.size(), m_compressedLeft));
                    if (!ReadAt(m_position, m_input.data(), chunk))
                        return Fail();
                    if (m_encrypted)
                        for (size_t i = 0; i < chunk; ++i)
                            m_input[i] = m_crypto.Decrypt(m_input[i]);
                    m_position += chunk;
                    m_compressedLeft -= chunk;
                    m_stream.next_in = m_input.data();
                    m_stream.avail_in = static_cast<uInt>(chunk);
                }
                const int ret = inflate(&m_stream, Z_NO_FLUSH);
                if (ret == Z_STREAM_END)
                    m_streamEnded = true;
                else if (ret != Z_OK)
                    return Fail(); // damaged, or cut short (no progress: Z_BUF_ERROR)
            }
            produced = want - m_stream.avail_out;
            if (m_streamEnded && produced < want)
                return Fail(); // the stream holds less than the entry says
        }
        m_crc = static_cast<uint32_t>(crc32(m_crc, out, produced));
        m_uncompressedLeft -= produced;
        if (m_uncompressedLeft == 0 && m_crc != m_expectedCrc)
            return Fail();
        return static_cast<int>(produced);
    }

    void CloseEntry()
    {
        if (m_streamInit) {
            inflateEnd(&m_stream);
            m_streamInit = false;
        }
        m_entryOpen = false;
    }

private:
    int Fail()
    {
        m_failed = true;
        return -1;
    }

    bool ReadAt(uint64_t pos, unsigned char* out, size_t length)
    {
        if (pos > m_fileSize && m_fileSize)
            return false;
        if (pos != m_filePos) {
            if (fseeko(m_file, static_cast<off_t>(pos), SEEK_SET) != 0)
                return false;
        }
        const size_t got = std::fread(out, 1, length, m_file);
        m_filePos = pos + got;
        return got == length;
    }

    FILE* m_file = nullptr;
    uint64_t m_fileSize = 0;
    uint64_t m_filePos = std::numeric_limits<uint64_t>::max();
    uint64_t m_shift = 0;
    uint64_t m_cdStart = 0;
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::vector<size_t>> m_index;
    size_t m_current = 0;

    bool m_entryOpen = false;
    size_t m_entryIndex = 0;
    z_stream m_stream{};
    bool m_streamInit = false;
    std::vector<unsigned char> m_input;
    uint64_t m_position = 0;
    uint64_t m_compressedLeft = 0;
    uint64_t m_uncompressedLeft = 0;
    uint32_t m_crc = 0;
    uint32_t m_expectedCrc = 0;
    uint16_t m_method = 0;
    bool m_encrypted = false;
    bool m_streamEnded = false;
    bool m_failed = false;
    ZipCrypto m_crypto;
};

class Writer {
public:
    Writer(bool alternative, std::shared_ptr<MZipEntryCache> cache) : m_alternative(alternative), m_cache(std::move(cache))
    {
    }
    ~Writer()
    {
        if (m_file) {
            CloseEntry();
            std::fclose(m_file);
        }
    }

    bool Open(const std::wstring& path)
    {
        m_file = std::fopen(hvn::win::ToFsPath(path).c_str(), "wb");
        if (m_file && m_cache)
            m_cache->BeginArchive();
        return m_file != nullptr;
    }

    bool OpenEntry(const std::string& name, int level, const char* password, const std::tm& when, uint32_t checkCrc)
    {
        CloseEntry();
        if (!m_file || name.empty() || name.size() > 0xFFFF || level < -1 || level > 9 || m_failed)
            return false;
        if (m_position > kMax32)
            return false;
        Entry e;
        e.name = name;
        e.method = level == 0 ? 0 : 8;
        e.flags = static_cast<uint16_t>(password ? 1 : 0);
        if (level == 8 || level == 9)
            e.flags |= 2;
        else if (level == 2)
            e.flags |= 4;
        else if (level == 1)
            e.flags |= 6;
        const int year = when.tm_year + 1900;
        e.date = static_cast<uint16_t>(((year >= 1980 ? year - 1980 : 0) << 9) | ((when.tm_mon + 1) << 5) | when.tm_mday);
        e.time = static_cast<uint16_t>((when.tm_hour << 11) | (when.tm_min << 5) | (when.tm_sec / 2));
        e.localOffset = m_position;
        std::string h;
        PutSignature(h, m_alternative, 3, 4);
        Put16(h, 20);
        Put16(h, e.flags);
        Put16(h, e.method);
        Put16(h, e.time);
        Put16(h, e.date);
        Put32(h, 0);
        Put32(h, 0);
        Put32(h, 0);
        Put16(h, static_cast<uint32_t>(name.size()));
        Put16(h, 0);
        h += name;
        if (!WriteRaw(h.data(), h.size()))
            return false;
        m_entry = e;
        m_crc = 0;
        m_compressed = 0;
        m_uncompressed = 0;
        m_encrypted = password != nullptr;
        if (m_encrypted) {
            m_crypto.Init(password);
            unsigned char header[12];
            std::random_device rd;
            for (int i = 0; i < 10; ++i)
                header[i] = static_cast<unsigned char>(rd());
            header[10] = static_cast<unsigned char>(checkCrc >> 16);
            header[11] = static_cast<unsigned char>(checkCrc >> 24);
            for (unsigned char& b : header)
                b = m_crypto.Encrypt(b);
            if (!WriteRaw(reinterpret_cast<char*>(header), 12))
                return false;
            m_compressed = 12;
        }
        m_collect = m_cache && e.method == 8 && !m_encrypted;
        m_level = level;
        m_pending.clear();
        m_pieced = e.method == 8 && !m_collect;
        if (m_pieced) {
            m_deflater = HvnDeflate::Deflater(level);
            m_deflater.Reset();
        }
        m_entryOpen = true;
        m_entryFailed = false;
        return true;
    }

    bool EntryOpen() const { return m_entryOpen; }

    bool Write(const unsigned char* data, unsigned int length)
    {
        if (!m_entryOpen || m_entryFailed)
            return false;
        if (m_uncompressed + length > kMax32)
            return FailEntry();
        m_crc = static_cast<uint32_t>(crc32(m_crc, data, length));
        m_uncompressed += length;
        if (m_collect) {
            m_pending.insert(m_pending.end(), data, data + length);
            return true;
        }
        if (m_entry.method == 0)
            return Emit(data, length) || FailEntry();
        m_output.clear();
        try {
            m_deflater.Add(data, length, m_output);
        } catch (const std::exception&) {
            return FailEntry();
        }
        return m_output.empty() || Emit(m_output.data(), m_output.size()) || FailEntry();
    }

    bool CloseEntry()
    {
        if (!m_entryOpen)
            return true;
        m_entryOpen = false;
        bool ok = !m_entryFailed;
        if (m_collect) {
            m_collect = false;
            if (ok)
                ok = EmitCollected();
            std::vector<unsigned char>().swap(m_pending);
        }
        if (m_pieced) {
            m_pieced = false;
            if (ok)
                ok = EmitDeflated();
            m_deflater.Reset();
            std::vector<unsigned char>().swap(m_output);
        }
        if (ok && m_compressed > kMax32)
            ok = false;
        if (ok) {
            m_entry.crc = m_crc;
            m_entry.compressedSize = static_cast<uint32_t>(m_compressed);
            m_entry.uncompressedSize = static_cast<uint32_t>(m_uncompressed);
            std::string patch;
            Put32(patch, m_entry.crc);
            Put32(patch, m_entry.compressedSize);
            Put32(patch, m_entry.uncompressedSize);
            ok = std::fflush(m_file) == 0 && fseeko(m_file, static_cast<off_t>(m_entry.localOffset + 14), SEEK_SET) == 0 &&
                 std::fwrite(patch.data(), 1, 12, m_file) == 12 && fseeko(m_file, static_cast<off_t>(m_position), SEEK_SET) == 0;
        }
        if (ok)
            m_entries.push_back(m_entry);
        else
            m_failed = true; // the archive cannot be completed soundly any more
        return ok;
    }

    bool Close()
    {
        bool ok = CloseEntry() && !m_failed;
        if (m_cache)
            m_cache->EndArchive();
        if (ok) {
            const uint64_t cdOffset = m_position;
            std::string cd;
            for (const Entry& e : m_entries) {
                PutSignature(cd, m_alternative, 1, 2);
                Put16(cd, 0);
                Put16(cd, 20);
                Put16(cd, e.flags);
                Put16(cd, e.method);
                Put16(cd, e.time);
                Put16(cd, e.date);
                Put32(cd, e.crc);
                Put32(cd, e.compressedSize);
                Put32(cd, e.uncompressedSize);
                Put16(cd, static_cast<uint32_t>(e.name.size()));
                Put16(cd, 0);
                Put16(cd, 0);
                Put16(cd, 0);
                Put16(cd, e.internalAttributes);
                Put32(cd, 0);
                Put32(cd, static_cast<uint32_t>(e.localOffset));
                cd += e.name;
            }
            const uint64_t cdSize = cd.size();
            if (cdOffset > kMax32 || cdSize > kMax32 || cdOffset + cdSize > kMax32) {
                ok = false;
            } else {
                PutSignature(cd, m_alternative, 5, 6);
                Put16(cd, 0);
                Put16(cd, 0);
                Put16(cd, static_cast<uint32_t>(std::min<size_t>(m_entries.size(), 0xFFFF)));
                Put16(cd, static_cast<uint32_t>(std::min<size_t>(m_entries.size(), 0xFFFF)));
                Put32(cd, static_cast<uint32_t>(cdSize));
                Put32(cd, static_cast<uint32_t>(cdOffset));
                Put16(cd, 0);
                ok = WriteRaw(cd.data(), cd.size());
            }
        }
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
        return ok;
    }

private:
    // The collected bytes of the entry, deflated now or taken from the cache.
    bool EmitCollected()
    {
        std::shared_ptr<const std::vector<unsigned char>> compressed;
        bool text = false;
        try {
            m_cache->EmitEntry(m_entry.name, m_level, m_pending, m_crc, compressed, text);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!compressed || !Emit(compressed->data(), compressed->size()))
            return false;
        if (text)
            m_entry.internalAttributes = 1;
        return true;
    }

    // The rest of a streamed entry; one that stayed small is one plain run, as it always was.
    bool EmitDeflated()
    {
        bool text = false;
        m_output.clear();
        try {
            if (m_deflater.Started()) {
                m_deflater.Finish(m_output);
                text = m_deflater.Text();
            } else if (!HvnDeflate::DeflateWhole(m_deflater.Held().data(), m_deflater.Held().size(), m_level,
                                                 m_output, text)) {
                return false;
            }
        } catch (const std::exception&) {
            return false;
        }
        if (!m_output.empty() && !Emit(m_output.data(), m_output.size()))
            return false;
        if (text)
            m_entry.internalAttributes = 1;
        return true;
    }

    bool FailEntry()
    {
        m_entryFailed = true;
        return false;
    }

    bool WriteRaw(const char* data, size_t length)
    {
        if (std::fwrite(data, 1, length, m_file) != length) {
            m_failed = true;
            return false;
        }
        m_position += length;
        return true;
    }

    bool Emit(const unsigned char* data, size_t length)
    {
        m_compressed += length;
        if (m_compressed > kMax32)
            return false;
        if (!m_encrypted)
            return WriteRaw(reinterpret_cast<const char*>(data), length);
        unsigned char chunk[4096];
        while (length > 0) {
            const size_t n = std::min(length, sizeof chunk);
            for (size_t i = 0; i < n; ++i)
                chunk[i] = m_crypto.Encrypt(data[i]);
            if (!WriteRaw(reinterpret_cast<char*>(chunk), n))
                return false;
            data += n;
            length -= n;
        }
        return true;
    }

    FILE* m_file = nullptr;
    bool m_alternative;
    std::shared_ptr<MZipEntryCache> m_cache;
    // Entries going through the cache are collected whole before they are emitted.
    bool m_collect = false;
    int m_level = 0;
    std::vector<unsigned char> m_pending;
    bool m_failed = false;
    uint64_t m_position = 0;
    std::vector<Entry> m_entries;

    bool m_entryOpen = false;
    bool m_entryFailed = false;
    Entry m_entry;
    // Deflated entries go out in pieces compressed on all cores.
    bool m_pieced = false;
    HvnDeflate::Deflater m_deflater{Z_DEFAULT_COMPRESSION};
    std::vector<unsigned char> m_output;
    uint32_t m_crc = 0;
    uint64_t m_compressed = 0;
    uint64_t m_uncompressed = 0;
    bool m_encrypted = false;
    ZipCrypto m_crypto;
};

} // namespace HvnZip

using HvnZip::Reader;
using HvnZip::Writer;

// ---- the entry cache ----

namespace {

// Four independent lanes of 64-bit words: fast enough beside zlib's CRC that a kept entry
// costs a small part of what deflating it would.
uint64_t Hash64(const unsigned char* data, size_t size)
{
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    size_t at = 0;
    for (; at + 32 <= size; at += 32)
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, data + at + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * kMul;
            lane[k] ^= lane[k] >> 31;
        }
    uint64_t h = size * kMul;
    for (uint64_t l : lane)
        h = (h ^ l) * kMul, h ^= h >> 29;
    for (; at < size; ++at)
        h = (h ^ data[at]) * kMul;
    return h ^ (h >> 32);
}

struct KeptEntry {
    int level = 0;
    size_t size = 0;
    uint32_t crc = 0;
    uint64_t hash = 0;
    bool text = false;
    std::shared_ptr<const std::vector<unsigned char>> compressed;
};

} // namespace

struct MZipEntryCache::Impl {
    mutable std::mutex lock;
    std::unordered_map<std::string, KeptEntry> kept, next;
    size_t reused = 0, deflated = 0, lastReused = 0, lastDeflated = 0;
};

MZipEntryCache::MZipEntryCache() : m_impl(std::make_unique<Impl>()) {}

MZipEntryCache::~MZipEntryCache() = default;

size_t MZipEntryCache::ReusedEntries() const
{
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->lastReused;
}

size_t MZipEntryCache::DeflatedEntries() const
{
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->lastDeflated;
}

void MZipEntryCache::BeginArchive()
{
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->next.clear();
    m_impl->reused = m_impl->deflated = 0;
}

void MZipEntryCache::EmitEntry(const std::string& name, int level, const std::vector<unsigned char>& data,
                               uint32_t crc, std::shared_ptr<const std::vector<unsigned char>>& compressed, bool& text)
{
    const uint64_t hash = Hash64(data.data(), data.size());
    {
        std::lock_guard<std::mutex> guard(m_impl->lock);
        const auto it = m_impl->kept.find(name);
        if (it != m_impl->kept.end() && it->second.level == level && it->second.size == data.size() &&
            it->second.crc == crc && it->second.hash == hash) {
            compressed = it->second.compressed;
            text = it->second.text;
            m_impl->next[name] = it->second;
            ++m_impl->reused;
            return;
        }
    }
    auto out = std::make_shared<std::vector<unsigned char>>();
    bool isText = false;
    if (!HvnDeflate::DeflateWhole(data.data(), data.size(), level, *out, isText))
        return;
    KeptEntry entry;
    entry.level = level;
    entry.size = data.size();
    entry.crc = crc;
    entry.hash = hash;
    entry.text = isText;
    entry.compressed = out;
    compressed = out;
    text = isText;
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->next[name] = std::move(entry);
    ++m_impl->deflated;
}

void MZipEntryCache::EndArchive()
{
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->kept.swap(m_impl->next);
    m_impl->next.clear();
    m_impl->lastReused = m_impl->reused;
    m_impl->lastDeflated = m_impl->deflated;
}

namespace {
std::wstring Widen(const std::string& name)
{
    return HvnSAX::EntryNameToWide(name);
}

void FillInfo(const HvnZip::Entry& e, MZipArchive::MZipFileInfo& info)
{
    info.name = e.name;
    info.uncompressedSize = e.uncompressedSize;
    info.compressedSize = e.compressedSize;
    info.wideName = e.wideName;
}

// Entry date and time as local time, the C library deciding on daylight saving time.
bool SetFileTime(const std::string& fsPath, uint16_t date, uint16_t time)
{
    std::tm tm{};
    tm.tm_year = ((date >> 9) & 0x7F) + 80;
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_mday = date & 0x1F;
    tm.tm_hour = (time >> 11) & 0x1F;
    tm.tm_min = (time >> 5) & 0x3F;
    tm.tm_sec = (time & 0x1F) * 2;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1))
        return false;
    struct timespec times[2];
    times[0].tv_sec = t;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return utimensat(AT_FDCWD, fsPath.c_str(), times, 0) == 0;
}
} // namespace

MZipArchive::MZipArchive(bool alternativeSignatures) : m_alternative(alternativeSignatures), m_directoryValid(false) {}

MZipArchive::~MZipArchive()
{
    CloseArchive();
    m_directory.clear();
}

bool MZipArchive::OpenArchiveRead(const std::wstring& path)
{
    m_reader.reset();
    m_directory.clear();
    m_directoryValid = false;
    auto reader = std::make_unique<Reader>();
    if (!reader->Open(path))
        return false;
    m_reader = std::move(reader);
    return true;
}

bool MZipArchive::OpenArchiveWrite(const std::wstring& path, bool append)
{
    // Appending to an existing archive is not offered: the archive is created anew.
    (void)append;
    m_writer.reset();
    auto writer = std::make_unique<Writer>(m_alternative, m_entryCache);
    if (!writer->Open(path))
        return false;
    m_writer = std::move(writer);
    return true;
}

bool MZipArchive::CloseArchive()
{
    if (m_writer) {
        const bool ok = m_writer->Close();
        m_writer.reset();
        return ok;
    }
    if (m_reader) {
        m_reader.reset();
        return true;
    }
    return false;
}

bool MZipArchive::_UpdateDirectory()
{
    m_directory.clear();
    m_directoryValid = true;
    if (!m_reader)
        return false;
    for (const HvnZip::Entry& e : m_reader->Entries()) {
        MZipFileInfo info;
        FillInfo(e, info);
        m_directory.push_back(std::move(info));
    }
    return true;
}

unsigned int MZipArchive::GetNumFiles()
{
    return static_cast<unsigned int>(GetDirectory().size());
}

const MZipArchive::MDirectory& MZipArchive::GetDirectory()
{
    if (!m_directoryValid)
        _UpdateDirectory();
    return m_directory;
}

bool MZipArchive::_MakeFileCurrent(const std::string& name)
{
    return m_reader && m_reader->Locate(name);
}

bool MZipArchive::_GetCurrentFileInfo(MZipFileInfo& info)
{
    if (!m_reader || m_reader->Current() >= m_reader->Entries().size())
        return false;
    FillInfo(m_reader->Entries()[m_reader->Current()], info);
    return true;
}

bool MZipArchive::GetFileInfo(const std::string& name, MZipFileInfo& info)
{
    return _MakeFileCurrent(name) && _GetCurrentFileInfo(info);
}

bool MZipArchive::GetFileInfo(unsigned int index, MZipFileInfo& info)
{
    const MDirectory& dir = GetDirectory();
    if (index >= dir.size())
        return false;
    info = dir[index];
    return true;
}

bool MZipArchive::ExtractFile(const std::string& name, const std::wstring& destination, const char* password)
{
    if (!_MakeFileCurrent(name))
        throw MZipArchiveError::MFileNotFound(Widen(name));
    const size_t index = m_reader->Current();
    if (!m_reader->OpenEntry(index, password))
        throw MZipArchiveError::MFileNotFound(Widen(name));
    const std::string fsPath = hvn::win::ToFsPath(destination);
    FILE* out = std::fopen(fsPath.c_str(), "wb");
    if (!out) {
        m_reader->CloseEntry();
        throw MZipArchiveError::MDeflate(Widen(name));
    }
    unsigned char buffer[16384];
    for (;;) {
        const int got = m_reader->Read(buffer, sizeof buffer);
        if (got < 0 || (got > 0 && std::fwrite(buffer, 1, static_cast<size_t>(got), out) != static_cast<size_t>(got))) {
            std::fclose(out);
            std::remove(fsPath.c_str());
            m_reader->CloseEntry();
            throw MZipArchiveError::MDeflate(Widen(name));
        }
        if (got == 0)
            break;
    }
    const bool closed = std::fclose(out) == 0;
    const HvnZip::Entry& e = m_reader->Entries()[index];
    if (closed)
        SetFileTime(fsPath, e.date, e.time);
    m_reader->CloseEntry();
    if (!closed) {
        std::remove(fsPath.c_str());
        throw MZipArchiveError::MDeflate(Widen(name));
    }
    return true;
}

bool MZipArchive::IsSafeEntryPath(const std::wstring& name)
{
    if (name.empty() || name[0] == L'/' || name[0] == L'\\')
        return false;
    if (name.size() >= 2 && name[1] == L':')
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of(L"/\\", start);
        if (end == std::wstring::npos)
            end = name.size();
        if (name.compare(start, end - start, L"..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool MZipArchive::ExtractFiles(std::vector<std::wstring>& out, const std::wstring& folder, bool noSeparator)
{
#ifdef HVN_SAX_PROGRAM_BUILD
    noSeparator = false;
#endif
    if (!m_reader || m_reader->Entries().empty())
        return true;
    const auto& entries = m_reader->Entries();
    std::vector<std::wstring> names;
    names.reserve(entries.size());
    for (const HvnZip::Entry& e : entries) {
        std::wstring wide = e.wideName.empty() ? Widen(e.name.substr(0, 259)) : e.wideName;
        if (!IsSafeEntryPath(wide))
            return false;
        names.push_back(std::move(wide));
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        std::wstring destination = folder;
        if (!noSeparator)
            destination += L'/';
        destination += names[i];
        if (destination.size() > 259)
            destination.resize(259);
        if (!_MakeFileCurrent(entries[i].name))
            return false;
        ExtractFile(entries[i].name, destination, nullptr);
        out.push_back(destination);
    }
    return true;
}

#ifdef HVN_SAX_PROGRAM_BUILD
bool MZipArchive::AddFile(const std::wstring& source, const std::wstring& entryName, int level)
{
    const char* password = nullptr;
#else
bool MZipArchive::AddFile(const std::wstring& source, const std::wstring& entryName, int level, const char* password)
{
#endif
    if (!m_writer)
        return false;
    const std::string fsSource = hvn::win::ToFsPath(source);
    FILE* in = std::fopen(fsSource.c_str(), "rb");
    if (!in)
        return false;
    const std::string name = HvnSAX::EntryNameFromWide(entryName);
    const std::string utf8 = hvn::win::WideToUtf8(entryName);
    if (name.empty() || utf8.empty() || utf8.size() > 251) {
        std::fclose(in);
        return false;
    }
    std::tm when{};
    struct stat st;
    if (stat(fsSource.c_str(), &st) == 0) {
        std::tm local{};
        const std::time_t t = st.st_mtime;
        if (localtime_r(&t, &local) && local.tm_year + 1900 >= 1980)
            when = local;
    }
    // Large pieces: a staged document of megabytes costs few calls.
    std::vector<unsigned char> piece(size_t(1) << 16);
    unsigned char* const buffer = piece.data();
    uint32_t crc = 0;
    if (password) {
        size_t got;
        while ((got = std::fread(buffer, 1, piece.size(), in)) > 0)
            crc = static_cast<uint32_t>(crc32(crc, buffer, static_cast<uInt>(got)));
        if (std::ferror(in) || std::fseek(in, 0, SEEK_SET) != 0) {
            std::fclose(in);
            return false;
        }
    }
    if (!m_writer->OpenEntry(name, level, password, when, crc)) {
        std::fclose(in);
        return false;
    }
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(buffer, 1, piece.size(), in);
        if (got > 0 && !m_writer->Write(buffer, static_cast<unsigned int>(got))) {
            ok = false;
            break;
        }
        if (got < piece.size()) {
            ok = !std::ferror(in);
            break;
        }
    }
    std::fclose(in);
    const bool closed = m_writer->CloseEntry();
    return ok && closed;
}

MZipFile MZipArchive::FileOpenRead(const std::string& name)
{
    if (!_MakeFileCurrent(name) || !m_reader->OpenEntry(m_reader->Current(), nullptr))
        throw MZipArchiveError::MFileNotFound(Widen(name));
    MZipFile file;
    file.handle = m_reader.get();
    file.name = name;
    return file;
}

MZipFile MZipArchive::FileOpenWrite(const std::string& name, int level)
{
    if (!m_writer || !m_writer->OpenEntry(name, level, nullptr, std::tm{}, 0))
        throw MZipArchiveError::MFileNotCreated(Widen(name));
    MZipFile file;
    file.handle = m_writer.get();
    file.name = name;
    return file;
}

int MZipArchive::FileExtractBuffer(MZipFile& file, unsigned char* buffer, unsigned int length)
{
    if (!m_reader || file.handle != m_reader.get() || !m_reader->EntryOpen())
        throw MZipArchiveError::MDeflate(Widen(file.name));
    const int got = m_reader->Read(buffer, length);
    if (got < 0)
        throw MZipArchiveError::MDeflate(Widen(file.name));
    return got;
}

int MZipArchive::FileWriteBuffer(MZipFile& file, const unsigned char* buffer, unsigned int length)
{
    if (!m_writer || file.handle != m_writer.get() || !m_writer->Write(buffer, length))
        throw MZipArchiveError::MInflate(Widen(file.name));
    return 0;
}

void MZipArchive::FileCloseRead(MZipFile& file)
{
    if (m_reader && file.handle == m_reader.get())
        m_reader->CloseEntry();
    file.handle = nullptr;
}

bool MZipArchive::FileCloseWrite(MZipFile& file)
{
    bool ok = false;
    if (m_writer && file.handle == m_writer.get())
        ok = m_writer->CloseEntry();
    file.handle = nullptr;
    return ok;
}

bool MZipArchive::FileIsEndOfFile(MZipFile& file)
{
    return m_reader && file.handle == m_reader.get() && m_reader->AtEnd();
}
