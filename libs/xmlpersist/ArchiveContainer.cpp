/*
 * Writes and reads a container of named blobs: magic, kind, two length-prefixed filter
 * descriptors, the blobs, a table of contents and two offsets that bound the table. Plain bytes
 * pass through the compression filter, then the encryption filter, and the reader undoes this in
 * reverse. The stream pair is rebuilt for each blob and for the table, so a piece can be decoded
 * from its start and end offsets alone. Writer and reader each keep one live pair over one sink or
 * source, so asking for another blob ends the use of the previous stream.
 */
#include "xmlpersist/archive/ArchiveContainer.h"

#include <algorithm>
#include <cstring>

#include "platform/win/CodePage.h"

namespace HvnSax64Bit {

const unsigned char g_archiveMagic[11] = {'H', 'A', 'R', 'R', 'O', 'W', 'G', 'R', 'O', 'V', 'E'};
const unsigned char g_archiveKind[16] = {0x60, 0xDB, 0x90, 0x33, 0xE0, 0x11, 0x06, 0x09,
                                         0x02, 0x00, 0x03, 0xB6, 0x1B, 0xC5, 0xD5, 0xA5};

namespace {
// The plain table of contents can be larger than its stored form by zlib's ratio at most.
constexpr uint64_t kMaxExpansion = 1032;
// Limits far beyond any project, so that a hostile archive cannot make the reader
// allocate what the file does not hold: descriptors are a few dozen bytes, entry names
// are file-like, and a project has far fewer blobs.
constexpr uint64_t kMaxDescriptor = 1u << 20;
// Counted in UTF-16 units of two bytes, so a name takes at most 128 KiB.
constexpr uint64_t kMaxNameUnits = 1u << 16;
constexpr uint64_t kMaxEntries = 1u << 24;
constexpr size_t kReadBuffer = 4096;

[[maybe_unused]] void PutLE64(std::vector<unsigned char>& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Goes from p[7] down to p[0], so the result does not depend on the host's byte order: the bytes
// 10 27 followed by six zeros (hex) give 0x2710, which is 10000.
uint64_t GetLE64(const unsigned char* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Reads exactly n bytes or throws ArchiveReadError.
void ReadExactly(IInputStream& in, unsigned char* data, size_t n)
{
    size_t got = 0;
    while (got < n) {
        // Read takes a 32-bit size, so a larger request is split into pieces of at most 1 GiB
        // instead of being cut off by the cast.
        const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(n - got, 1u << 30));
        const uint32_t k = in.Read(ByteBuffer(data + got, chunk));
        // A short read is continued by the loop; a read of nothing means the data ended before n
        // bytes.
        if (k == 0)
            throw ArchiveReadError();
        got += k;
    }
}

uint64_t ReadLE64(IInputStream& in)
{
    unsigned char b[8];
    ReadExactly(in, b, 8);
    return GetLE64(b);
}
} // namespace

// ------------------------------------------------------------------- ArchiveWriter

#ifndef HVN_SAX_PROGRAM_BUILD
ArchiveWriter::ArchiveWriter(IRandomAccessOutputStream& sink, IFilter& compression, IFilter& encryption,
                             const IFilterRepository& repository)
    : m_sink(sink), m_compression(compression), m_encryption(encryption), m_repository(repository), m_closed(false)
{
    // The encryption stream has to exist first, because the compression stream writes into it.
    m_encryptionStream = std::make_unique<FilteringOutputStream>(m_encryption, m_sink);
    m_compressionStream = std::make_unique<FilteringOutputStream>(m_compression, *m_encryptionStream);
    _WriteHeader();
    _WriteFilters();
}

// An exception that left a destructor could end the process, so it is swallowed here. After an
// explicit Close this call returns at once.
ArchiveWriter::~ArchiveWriter()
{
    try {
        Close();
    } catch (...) {
        // Owners close explicitly to learn about failures.
    }
}

void ArchiveWriter::_WriteHeader()
{
    m_sink.Write(ConstByteBuffer(g_archiveMagic, sizeof g_archiveMagic));
    m_sink.Write(ConstByteBuffer(g_archiveKind, sizeof g_archiveKind));
}

void ArchiveWriter::_WriteFilters()
{
    // Compression comes first; ArchiveReader::_ReadFilters takes the descriptors by position, so
    // both sides must keep this order.
    for (const IFilter* filter : {&m_compression, &m_encryption}) {
        const ByteVector descriptor = m_repository.Save(*filter);
        ByteVector length;
        PutLE64(length, descriptor.size());
        m_sink.Write(ConstByteBuffer(length));
        m_sink.Write(ConstByteBuffer(descriptor));
    }
}

void ArchiveWriter::_CloseFilteringStreams()
{
    if (m_compressionStream)
        m_compressionStream->Close();
    if (m_encryptionStream)
        m_encryptionStream->Close();
}

// Drops the outer stream before the one it writes to, and both before their filters are reset, so
// no stream is left on a filter that starts over. The reference returned dies with the next call.
IOutputStream& ArchiveWriter::_RecreateFilteringStreams()
{
    m_compressionStream.reset();
    m_encryptionStream.reset();
    m_encryption.Reset();
    m_compression.Reset();
    m_encryptionStream = std::make_unique<FilteringOutputStream>(m_encryption, m_sink);
    m_compressionStream = std::make_unique<FilteringOutputStream>(m_compression, *m_encryptionStream);
    return *m_compressionStream;
}

IOutputStream& ArchiveWriter::AddNextBlob(const std::wstring& name)
{
    if (m_closed)
        throw ArchiveClosedError();
    _CloseFilteringStreams();
    // Taken only once both streams are closed, since it is both the end of the previous entry and
    // the start of the new one. If the first blob fills 100 to 150, the second starts at 150.
    const uint64_t p = m_sink.GetPosition();
    if (!m_entries.empty())
        m_entries.back().end = p;
    // The end stays 0 until the next AddNextBlob or Close fills it in.
    m_entries.push_back(ArchiveEntry{name, p, 0});
    return _RecreateFilteringStreams();
}

void ArchiveWriter::_WriteTableOfContents()
{
    IOutputStream& out = _RecreateFilteringStreams();
    ByteVector toc;
    PutLE64(toc, m_entries.size());
    for (const ArchiveEntry& entry : m_entries) {
        const std::string name = hvn::win::WideToUtf16LE(entry.name);
        // The count is in UTF-16 units, not bytes: "abc" is stored as 3 followed by 6 bytes.
        PutLE64(toc, name.size() / 2);
        toc.insert(toc.end(), name.begin(), name.end());
        PutLE64(toc, entry.start);
        PutLE64(toc, entry.end);
        // Passes the table on in parts so that memory stays bounded with many entries. Where it is
        // split does not matter, as all parts go through the same stream.
        if (toc.size() >= 64 * 1024) {
            out.Write(ConstByteBuffer(toc));
            toc.clear();
        }
    }
    if (!toc.empty())
        out.Write(ConstByteBuffer(toc));
    _CloseFilteringStreams();
}

void ArchiveWriter::Close()
{
    if (m_closed)
        return;
    // Set before the work, so that when a write throws, the destructor does not try to finish the
    // archive a second time.
    m_closed = true;
    _CloseFilteringStreams();
    const uint64_t t0 = m_sink.GetPosition();
    if (!m_entries.empty())
        m_entries.back().end = t0;
    _WriteTableOfContents();
    // _WriteTableOfContents has closed its streams by now, so the position covers the whole
    // filtered table.
    const uint64_t t1 = m_sink.GetPosition();
    ByteVector trailer;
    PutLE64(trailer, t0);
    PutLE64(trailer, t1);
    // Goes straight to the sink, unfiltered: the reader needs these 16 bytes at a fixed distance
    // from the end before it can decode the table.
    m_sink.Write(ConstByteBuffer(trailer));
    m_compressionStream.reset();
    m_encryptionStream.reset();
}
#endif

// ------------------------------------------------------------------- ArchiveReader

ArchiveReader::ArchiveReader(IRandomAccessInputStream& source, const IFilterRepository& repository)
    : m_source(source), m_repository(repository), m_dataStart(0), m_tocStart(0), m_tocEnd(0)
{
    // Each step needs the one before: the filters follow the header, and the table is decoded with
    // the loaded filters and checked against m_dataStart.
    _ReadHeader();
    _ReadFilters();
    _ReadTableOfContents();
}

// Members are destroyed in reverse order of declaration, which would drop m_piece first while the
// streams still refer to it, hence the explicit order.
ArchiveReader::~ArchiveReader()
{
    // Streams before the filters they use.
    m_decompressionStream.reset();
    m_decryptionStream.reset();
    m_piece.reset();
}

// Leaves the stream just behind the magic on success, where _ReadHeader goes on with the kind.
// Fewer than 11 bytes count as no archive.
bool ArchiveReader::IsArchive(IInputStream& stream)
{
    unsigned char magic[11];
    size_t got = 0;
    while (got < sizeof magic) {
        const uint32_t k = stream.Read(ByteBuffer(magic + got, sizeof magic - got));
        if (k == 0)
            return false;
        got += k;
    }
    return std::memcmp(magic, g_archiveMagic, sizeof magic) == 0;
}

void ArchiveReader::_ReadHeader()
{
    if (!IsArchive(m_source))
        throw UnknownFormatError();
    unsigned char kind[16];
    size_t got = 0;
    while (got < sizeof kind) {
        const uint32_t k = m_source.Read(ByteBuffer(kind + got, sizeof kind - got));
        if (k == 0)
            throw UnknownFormatError();
        got += k;
    }
    if (std::memcmp(kind, g_archiveKind, sizeof kind) != 0)
        throw UnknownFormatError();
}

void ArchiveReader::_ReadFilters()
{
    const uint64_t end = m_source.GetEndPosition();
    ByteVector descriptors[2];
    for (ByteVector& descriptor : descriptors) {
        const uint64_t length = ReadLE64(m_source);
        if ((length >> 32) != 0)
            throw ArchiveReadError();
        // Never more than the file holds.
        const uint64_t here = m_source.GetPosition();
        // Testing here > end first keeps the subtraction from wrapping, and comparing with the
        // remainder avoids a sum that could overflow.
        if (here > end || length > end - here || length > kMaxDescriptor)
            throw ArchiveReadError();
        descriptor.resize(static_cast<size_t>(length));
        ReadExactly(m_source, descriptor.data(), descriptor.size());
    }
    m_dataStart = m_source.GetPosition();
    m_compression = m_repository.Load(descriptors[0]);
    if (!m_compression)
        throw UnknownArchiveCompressionMethod();
    m_encryption = m_repository.Load(descriptors[1]);
    if (!m_encryption)
        throw UnknownArchiveEncryptionMethod();
}

void ArchiveReader::_ReadTableOfContents()
{
    const uint64_t e = m_source.GetEndPosition();
    // The last 16 bytes are the two table offsets; e < 16 is tested first so that e - 16 cannot
    // wrap.
    if (e < 16 || e - 16 < m_dataStart)
        throw ArchiveReadError();
    m_source.SetPosition(e - 16);
    m_tocStart = ReadLE64(m_source);
    m_tocEnd = ReadLE64(m_source);
    // Keeps the table between the descriptors and the offsets, and makes the subtraction below
    // non-negative.
    if (m_tocStart < m_dataStart || m_tocStart > m_tocEnd || m_tocEnd > e - 16)
        throw ArchiveReadError();
    const uint64_t stored = m_tocEnd - m_tocStart;
    // Saturates instead of wrapping. A stored table of 100 bytes allows 100 * 1032 + 64 = 103264
    // plain bytes.
    const uint64_t plainLimit = stored > (UINT64_MAX - 64) / kMaxExpansion ? UINT64_MAX : stored * kMaxExpansion + 64;

    IInputStream& toc = _RecreateFilteringStreams(m_tocStart, m_tocEnd);
    const uint64_t n = ReadLE64(toc);
    // An entry takes at least 24 bytes: name length, start and end. The 103264 bytes of the
    // example allow 4302 entries.
    if ((n >> 32) != 0 || n > plainLimit / 24 || n > kMaxEntries)
        throw ArchiveReadError();
    m_entries.clear();
    // Reserves for 4096 entries at most, so a false count costs little memory before reading
    // fails; the vector grows as real entries arrive.
    m_entries.reserve(static_cast<size_t>(std::min<uint64_t>(n, 4096)));
    std::string name;
    for (uint64_t i = 0; i < n; ++i) {
        // Only the low 32 bits are kept, so units * 2 cannot overflow.
        const uint64_t units = ReadLE64(toc) & 0xFFFFFFFFu;
        if (units * 2 > plainLimit || units > kMaxNameUnits)
            throw ArchiveReadError();
        name.resize(static_cast<size_t>(units * 2));
        ReadExactly(toc, reinterpret_cast<unsigned char*>(name.data()), name.size());
        ArchiveEntry entry;
        entry.name = hvn::win::Utf16LEToWide(name);
        entry.start = ReadLE64(toc);
        entry.end = ReadLE64(toc);
        if (entry.start > entry.end || entry.end > m_tocStart)
            throw ArchiveReadError();
        m_entries.push_back(std::move(entry));
    }
    m_index.clear();
}

IInputStream& ArchiveReader::_RecreateFilteringStreams(uint64_t start, uint64_t end)
{
    m_decompressionStream.reset();
    m_decryptionStream.reset();
    m_piece.reset();
    // SubInputStream is given a length but no offset, so the source must stand at the start of the
    // piece.
    m_source.SetPosition(start);
    m_piece = std::make_unique<SubInputStream>(m_source, end - start);
    m_decryptionStream = std::make_unique<FilteringInputStream>(*m_encryption, *m_piece, kReadBuffer);
    m_decompressionStream = std::make_unique<FilteringInputStream>(*m_compression, *m_decryptionStream, kReadBuffer);
    return *m_decompressionStream;
}

IInputStream& ArchiveReader::GetBlob(const std::wstring& name)
{
    // The index is built on the first lookup. It refers to m_entries by position, so the entries
    // must not be reordered afterwards.
    if (m_index.empty())
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_index.emplace(m_entries[i].name, i); // keeps the first of equal names
    const auto it = m_index.find(name);
    if (it == m_index.end())
        throw ArchiveReadError();
    const ArchiveEntry& entry = m_entries[it->second];
    return _RecreateFilteringStreams(entry.start, entry.end);
}

bool IsArchiveFile(const wchar_t* path) noexcept
{
    if (!path)
        return false;
    try {
        InputFileStream file(path);
        return ArchiveReader::IsArchive(file);
    } catch (...) {
        return false;
    }
}

} // namespace HvnSax64Bit
