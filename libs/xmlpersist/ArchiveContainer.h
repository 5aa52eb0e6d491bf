#pragma once
// The 64-bit archive: a header with the two filter descriptors, named entries stored
// through the compression and encryption filters, a filtered table of contents, its
// offsets and (written by the sink) a CRC-32 trailer.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "xmlpersist/archive/ArchiveFilters.h"
#include "xmlpersist/archive/ArchiveStreams.h"
#include "xmlpersist/FileIOExport.h"

namespace HvnSax64Bit {

struct ArchiveEntry {
    std::wstring name;
    uint64_t start = 0;
    uint64_t end = 0;
};

extern HVN_FILEIO_API const unsigned char g_archiveMagic[11];
extern HVN_FILEIO_API const unsigned char g_archiveKind[16];

#ifndef HVN_SAX_PROGRAM_BUILD
class HVN_FILEIO_API ArchiveWriter {
public:
    // Writes the header and both descriptors at once. Everything is borrowed.
    ArchiveWriter(IRandomAccessOutputStream& sink, IFilter& compression, IFilter& encryption,
                  const IFilterRepository& repository);
    // Closes when not closed; errors are lost here, so owners call Close.
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // The stream for the new entry's plain bytes, valid until the next AddNextBlob or
    // Close. ArchiveClosedError after Close.
    IOutputStream& AddNextBlob(const std::wstring& name);
    // Ends the last entry, writes the table of contents and its offsets.
    void Close();
    bool IsClosed() const { return m_closed; }
    const std::vector<ArchiveEntry>& GetEntries() const { return m_entries; }

private:
    void _WriteHeader();
    void _WriteFilters();
    void _WriteTableOfContents();
    void _CloseFilteringStreams();
    IOutputStream& _RecreateFilteringStreams();

    IRandomAccessOutputStream& m_sink;
    IFilter& m_compression;
    IFilter& m_encryption;
    const IFilterRepository& m_repository;
    std::unique_ptr<FilteringOutputStream> m_encryptionStream;
    std::unique_ptr<FilteringOutputStream> m_compressionStream;
    std::vector<ArchiveEntry> m_entries;
    bool m_closed;
};
#endif

class HVN_FILEIO_API ArchiveReader {
public:
    // Reads the header, the descriptors and the table of contents. The source's end
    // position must exclude the CRC trailer.
    ArchiveReader(IRandomAccessInputStream& source, const IFilterRepository& repository);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // The plain bytes of the first entry of that name, valid until the next GetBlob.
    // ArchiveReadError for an unknown name.
    IInputStream& GetBlob(const std::wstring& name);
    const std::vector<ArchiveEntry>& GetEntries() const { return m_entries; }
    const IFilter& GetCompressionFilter() const { return *m_compression; }
    const IFilter& GetEncryptionFilter() const { return *m_encryption; }

    // Whether the next 11 bytes are the magic; consumes them.
    static bool IsArchive(IInputStream& stream);

private:
    void _ReadHeader();
    void _ReadFilters();
    void _ReadTableOfContents();
    IInputStream& _RecreateFilteringStreams(uint64_t start, uint64_t end);

    IRandomAccessInputStream& m_source;
    const IFilterRepository& m_repository;
    std::unique_ptr<IFilter> m_compression;
    std::unique_ptr<IFilter> m_encryption;
    std::unique_ptr<FilteringInputStream> m_decompressionStream;
    std::unique_ptr<FilteringInputStream> m_decryptionStream;
    std::unique_ptr<SubInputStream> m_piece;
    uint64_t m_dataStart;
    uint64_t m_tocStart;
    uint64_t m_tocEnd;
    std::vector<ArchiveEntry> m_entries;
    std::unordered_map<std::wstring, size_t> m_index;
};

// Whether the file starts with the archive magic; any failure counts as no.
HVN_FILEIO_API bool IsArchiveFile(const wchar_t* path) noexcept;

} // namespace HvnSax64Bit
