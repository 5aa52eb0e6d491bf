#pragma once
// The 64-bit archive behind the SAX front ends: the document is staged in a temporary
// file and stored last as "header.xml"; every blob is an entry of its own (or continues
// the current one) and is streamed through the filters while it is written.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "xmlpersist/xml/SAXWriterOverXML.h"
#include "xmlpersist/archive/ArchiveContainer.h"
#include "xmlpersist/FileIOExport.h"
#include "xmlpersist/SAXPersist.h"
#include "xmlpersist/xml/SAXReaderBase.h"
#include "xmlpersist/SAXStreamBinary.h"
#include "xmlpersist/SAXTypes.h"

class MXMLWriter;

namespace HvnSAX {
class TempSAXDirectory;
}

namespace HvnSax64Bit {

#ifndef HVN_SAX_PROGRAM_BUILD
// Blob bytes into an archive entry. Small writes are gathered so that the filters see
// large pieces; Flush hands them on.
class HVN_FILEIO_API MSaxStreamBinaryOut : public MSAXStreamBinaryOut {
public:
    explicit MSaxStreamBinaryOut(IOutputStream& out);
    ~MSaxStreamBinaryOut() override;
    int WriteBuffer(const char* data, int length) override;
    using MSAXStreamBinaryOut::WriteBuffer;
    uint64_t CurrentPosition() const { return m_position; }
    void Flush();
    // After its entry has ended: flushed, and every later write takes nothing.
    void Detach();

private:
    IOutputStream* m_out;
    std::vector<unsigned char> m_pending;
    uint64_t m_position;
};

class MSAXWriterImp;

class HVN_FILEIO_API WriteBlob : public ISAXBlobWrite {
public:
    WriteBlob(MSAXWriterImp* owner, const std::string& name, IOutputStream& out);
    ~WriteBlob() override;
    bool Finish() override;
    MSAXStreamBinaryOut* GetStream() override;
    const std::string& GetName() override;
    int GetOffset() override;
    int GetSize() override;

    MSaxStreamBinaryOut& Stream() { return m_stream; }
    uint64_t GetStartMark() const { return m_start; }
    void SetStartMark(uint64_t mark) { m_start = mark; }

private:
    friend class MSAXWriterImp;
    MSAXWriterImp* m_owner;
    std::string m_name;
    MSaxStreamBinaryOut m_stream;
    uint64_t m_start;
};

class HVN_FILEIO_API MSAXWriterImp : public HvnSAX::MSAXWriterOverXML {
public:
    MSAXWriterImp(ESAXEncryptionLevel encryption, ESAXCompressionLevel compression, EXMLEncoding encoding);
    ~MSAXWriterImp() override;
    MSAXWriterImp(const MSAXWriterImp&) = delete;
    MSAXWriterImp& operator=(const MSAXWriterImp&) = delete;

    // False when already open, without a staging folder or without an encryptor for the
    // level; OpenWriteError when the archive file cannot be created.
    bool Open(const wchar_t* path) override;
    bool Close() override;
    // The current blob again when it has this name (the new blob continues its entry);
    // null when no archive is open or for the name of an entry already left, "header.xml"
    // included.
    ISAXBlobWrite* GetBlob(const std::string& name) override;
    // "blob_" and a number of at least four digits, skipping names already taken.
    ISAXBlobWrite* GetBlob() override;
    // Only the current blob is accepted; it stays the writer's and the pointer is left.
    // Any other blob is refused (pointer nulled) and left to the writer that made it.
    bool WriteValue(const wchar_t* tag, ISAXBlobWrite*& blob) override;
    using HvnSAX::MSAXWriterOverXML::WriteValue;

private:
    friend class WriteBlob;
    void _Release();
    void _CopyHeader();

    ESAXCompressionLevel m_compressionLevel;
    ESAXEncryptionLevel m_encryptionLevel;
    EXMLEncoding m_encoding;
    std::unique_ptr<HvnSAX::TempSAXDirectory> m_staging;
    std::wstring m_stagingFile;
    std::unique_ptr<CrcOutputStream<OutputFileStream>> m_file;
    std::unique_ptr<FilterRepository> m_repository;
    std::unique_ptr<GZipEncodingFilter> m_compression;
    std::unique_ptr<SaxEncryptionFilter> m_encryption;
    std::unique_ptr<ArchiveWriter> m_archive;
    WriteBlob* m_current;
    unsigned int m_blobCounter;
    std::set<std::string> m_usedNames;
};
#endif

// Blob bytes from an archive entry; several blobs of one entry follow one another.
class HVN_FILEIO_API MSaxStreamBinaryIn : public MSAXStreamBinaryIn {
public:
    explicit MSaxStreamBinaryIn(IInputStream& in);
    ~MSaxStreamBinaryIn() override;
    int ReadBuffer(void* data, int length) override;
    using MSAXStreamBinaryIn::ReadBuffer;
    // The size the document gives, at most INT_MAX.
    int GetSize() override;
    void SetSize(uint64_t size) { m_size = size; }
    uint64_t GetBytesRead() const { return m_count; }

protected:
    // ArchiveReadError when the entry ends inside the word.
    uint32_t _ReadWord() override;

private:
    IInputStream& m_in;
    uint64_t m_size;
    uint64_t m_count;
};

class HVN_FILEIO_API ReadBlob : public ISAXBlobRead {
public:
    explicit ReadBlob(IInputStream& in);
    ~ReadBlob() override;
    MSAXStreamBinaryIn* GetStream() override;
    MSaxStreamBinaryIn& Stream() { return m_stream; }

private:
    MSaxStreamBinaryIn m_stream;
};

class HVN_FILEIO_API MSaxReaderImp : public HvnSAX::MSAXReaderImpBase {
public:
    MSaxReaderImp(MSAXReader* reader, HvnSAX::ReaderReferenceTable* references);
    ~MSaxReaderImp() override;

    // Checks the CRC, then parses "header.xml" from its entry. MSAXError::MParse for a
    // document that is not well-formed, ArchiveReadError for one that ends early;
    // handler errors pass on (MStopParsing after the references are resolved).
    void Parse(const wchar_t* path, ISAXPersist* root) override;
    bool ReadValue(ISAXBlobRead*& blob) override;
    // std::runtime_error "not supported".
    ESAXEncryptionLevel GetFileInfoEncryption() override;
    bool GetFileInfoEncryption(std::wstring& name) override;
    std::wstring GetArchiveFileName() override;

private:
    void _ReleaseBlobSource();

    FilterRepository m_repository;
    std::wstring m_path;
    std::unique_ptr<CrcInputStream<InputFileStream>> m_blobFile;
    std::unique_ptr<ArchiveReader> m_blobArchive;
    std::wstring m_currentBlobName;
    std::unique_ptr<ReadBlob> m_currentBlob;
};

} // namespace HvnSax64Bit
