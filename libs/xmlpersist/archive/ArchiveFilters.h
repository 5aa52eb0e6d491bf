#pragma once
// The filter chain of the 64-bit archive: zlib compression and block encryption, the
// streams that put a filter in front of a byte stream, and the descriptors that tell a
// reader which filter (with which parameters) wrote an archive.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xmlpersist/archive/ArchiveStreams.h"
#include "xmlpersist/FileIOExport.h"
#include "xmlpersist/zip/SAXEncryption.h"
#include "xmlpersist/SAXTypes.h"

namespace HvnSax64Bit {

using ByteVector = std::vector<unsigned char>;

// Process and Finish empty the output first and leave in it exactly what the call made.
class HVN_FILEIO_API IFilter {
public:
    virtual ~IFilter();
    virtual void Process(ByteVector& output, ConstByteBuffer input) = 0;
    // Releases what is held and ends the stream; again after the end: nothing.
    virtual void Finish(ByteVector& output) = 0;
    // A new stream, independent of the previous one.
    virtual void Reset() = 0;
};

class HVN_FILEIO_API IFilterRepository {
public:
    virtual ~IFilterRepository();
    virtual ByteVector Save(const IFilter& filter) const = 0;
    // A new reading filter, or null when none matches.
    virtual std::unique_ptr<IFilter> Load(const ByteVector& descriptor) const = 0;
};

class HVN_FILEIO_API IdentityFilter : public IFilter {
public:
    IdentityFilter();
    ~IdentityFilter() override;
    void Process(ByteVector& output, ConstByteBuffer input) override;
    void Finish(ByteVector& output) override;
    void Reset() override;
    ByteVector Save() const;
    // FilterSerializationError for anything but the identity descriptor.
    void Load(const ByteVector& descriptor);
    static bool CanLoad(const ByteVector& descriptor);

    static const unsigned char g_guid[16];
    static constexpr uint64_t g_guid_size = 16;
};

struct ZlibState;

#ifndef HVN_SAX_PROGRAM_BUILD
// The zlib stream format (window bits 15), whatever the name says.
class HVN_FILEIO_API GZipEncodingFilter : public IFilter {
public:
    GZipEncodingFilter();
    explicit GZipEncodingFilter(ESAXCompressionLevel level);
    GZipEncodingFilter(GZipEncodingFilter&& other) noexcept;
    GZipEncodingFilter& operator=(GZipEncodingFilter&& other) noexcept;
    ~GZipEncodingFilter() override;

    // std::range_error "input buffer is empty" for no input.
    void Process(ByteVector& output, ConstByteBuffer input) override;
    void Finish(ByteVector& output) override;
    void Reset() override;
    ByteVector Save() const;
    int GetZlibLevel() const { return m_level; }

    static const unsigned char g_guid[16];
    static constexpr uint64_t g_guid_size = 16;

private:
    void _Start();
    void _End();
    int m_level;
    std::unique_ptr<ZlibState> m_zlib;
};
#endif

class HVN_FILEIO_API GZipDecodingFilter : public IFilter {
public:
    GZipDecodingFilter();
    GZipDecodingFilter(GZipDecodingFilter&& other) noexcept;
    GZipDecodingFilter& operator=(GZipDecodingFilter&& other) noexcept;
    ~GZipDecodingFilter() override;

    // std::runtime_error "bad data for gzip inflate" for corrupt data; Finish on a stream
    // that was cut short throws too, it never loops.
    void Process(ByteVector& output, ConstByteBuffer input) override;
    void Finish(ByteVector& output) override;
    void Reset() override;
    void Load(const ByteVector& descriptor);
    static bool CanLoad(const ByteVector& descriptor);

private:
    void _Start();
    void _End();
    void _Run(ByteVector& output, bool finish);
    std::unique_ptr<ZlibState> m_zlib;
};

#ifndef HVN_SAX_PROGRAM_BUILD
// Enciphers in blocks of the block length; the last block is shorter, no padding.
class HVN_FILEIO_API SaxEncryptionFilter : public IFilter {
public:
    // FilterSerializationError when no encryptor exists for the level, or for a block
    // length below 1.
    SaxEncryptionFilter(ESAXEncryptionLevel level, int32_t blockLength, const std::wstring& stagingDirectory);
    ~SaxEncryptionFilter() override;
    SaxEncryptionFilter(const SaxEncryptionFilter&) = delete;
    SaxEncryptionFilter& operator=(const SaxEncryptionFilter&) = delete;

    void Process(ByteVector& output, ConstByteBuffer input) override;
    void Finish(ByteVector& output) override;
    void Reset() override;
    // Identifier, level, block length, then the encryptor's key descriptor, which goes
    // through "SaxEncryptionFilterData.dat" in the staging directory.
    ByteVector Save() const;

    static const unsigned char g_guid[16];
    static constexpr uint64_t g_guid_size = 16;

private:
    bool _NeedsFlushing() const;
    void _FlushBuffer(ByteVector& output, size_t length);

    ESAXEncryptionLevel m_level;
    int32_t m_blockLength;
    std::wstring m_staging;
    ByteVector m_pending;
    std::unique_ptr<ISAXEncryptor> m_encryptor;
};
#endif

class HVN_FILEIO_API SaxDecryptionFilter : public IFilter {
public:
    SaxDecryptionFilter();
    ~SaxDecryptionFilter() override;
    SaxDecryptionFilter(const SaxDecryptionFilter&) = delete;
    SaxDecryptionFilter& operator=(const SaxDecryptionFilter&) = delete;

    // FilterSerializationError for a short or foreign descriptor, a block length below 1
    // or key data the decryptor rejects; MSAXError::MDecryptUnknownLevel for a level
    // without decryptor.
    void Load(const ByteVector& descriptor);
    static bool CanLoad(const ByteVector& descriptor);
    void Process(ByteVector& output, ConstByteBuffer input) override;
    void Finish(ByteVector& output) override;
    void Reset() override;
    int32_t GetBlockLength() const { return m_blockLength; }
    ESAXEncryptionLevel GetLevel() const;

private:
    bool _NeedsFlushing() const;
    void _FlushBuffer(ByteVector& output, size_t length);

    int32_t m_blockLength;
    ByteVector m_pending;
    std::unique_ptr<ISAXDecryptor> m_decryptor;
};

class HVN_FILEIO_API FilterRepository : public IFilterRepository {
public:
    FilterRepository();
    FilterRepository(const FilterRepository&);
    ~FilterRepository() override;
    // Empty for a filter that writes no descriptor (a reading or foreign filter).
    ByteVector Save(const IFilter& filter) const override;
    std::unique_ptr<IFilter> Load(const ByteVector& descriptor) const override;
};

// Runs everything written through the filter into the sink. Both are borrowed.
class HVN_FILEIO_API FilteringOutputStream : public IOutputStream {
public:
    FilteringOutputStream(IFilter& filter, IOutputStream& sink);
    // Ends the filter's stream like Close; errors are lost here, so owners call Close.
    ~FilteringOutputStream() override;
    FilteringOutputStream(const FilteringOutputStream&) = delete;
    FilteringOutputStream& operator=(const FilteringOutputStream&) = delete;

    void Write(ConstByteBuffer buffer) override;
    void Close();

private:
    void _FlushBuffer();
    IFilter& m_filter;
    IOutputStream& m_sink;
    ByteVector m_output;
};

// The plain bytes of a filtered source. Both are borrowed.
class HVN_FILEIO_API FilteringInputStream : public IInputStream {
public:
    FilteringInputStream(IFilter& filter, IInputStream& source, size_t bufferSize);
    ~FilteringInputStream() override;
    FilteringInputStream(const FilteringInputStream&) = delete;
    FilteringInputStream& operator=(const FilteringInputStream&) = delete;

    uint32_t Read(ByteBuffer buffer) override;
    bool IsAtEnd() const override;

private:
    IFilter& m_filter;
    IInputStream& m_source;
    ByteVector m_input;
    ByteVector m_output;
    size_t m_outputPos;
};

} // namespace HvnSax64Bit
