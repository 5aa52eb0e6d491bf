#pragma once
// One zip entry written through a 16384-byte buffer or read through a 65536-byte one, with
// the bookkeeping that lets several blobs share the entry; the zip container's blob streams
// and objects. Reads fill the buffer ahead, but a blob hands out its own bytes only.
#include <memory>
#include <string>

#include "xmlpersist/FileIOExport.h"
#include "xmlpersist/zip/MZipArchive.h"
#include "xmlpersist/SAXPersist.h"
#include "xmlpersist/SAXStreamBinary.h"
#include "xmlpersist/SAXTypes.h"

class HVN_FILEIO_API MSAXBlobFileInfo {
public:
    static constexpr int kBufferSize = 16384;
    // Read mode: the buffer's size, read ahead.
    static constexpr int kReadAheadSize = 65536;

    // Read mode: opens the entry (MZipArchiveError::MFileNotFound when it is missing).
    MSAXBlobFileInfo(MZipArchive* archive, const std::string& entryName);
    // Write mode: a new entry (MZipArchiveError::MFileNotCreated when it cannot be made).
    MSAXBlobFileInfo(MZipArchive* archive, const std::string& entryName, ESAXCompressionLevel level);
    ~MSAXBlobFileInfo();
    MSAXBlobFileInfo(const MSAXBlobFileInfo&) = delete;
    MSAXBlobFileInfo& operator=(const MSAXBlobFileInfo&) = delete;

    int ReadBuffer(void* destination, int count);
    int WriteBuffer(const void* source, int count);

    // Read mode: positions on a blob. Negative ranges and ranges beyond the entry are
    // refused (false).
    bool Initialise(int offset, int size);
    // Write mode: the current position starts a new blob.
    bool Initialise();

    // Write mode: flushes and closes the entry; MZipArchiveError::MInflate when the
    // data cannot be written, false when the entry cannot be completed.
    bool Close();

    const std::string& GetFileName() const { return m_name; }
    int GetBlobSize() const;
    int GetBlobOffset() const { return m_blobStart; }
    bool IsEndOfFile();
    bool IsWriteMode() const { return m_mode == 1; }
    int GetAvailable() const { return m_available; }
    int GetFreeSpace() const { return m_freeSpace; }

protected:
    // Read mode, buffer used up: reads the next buffer of the entry; the bytes it got.
    int _Fill();
    void _DumpBuffer();
    int _ReadBuffer(unsigned char* destination, int count);
    int _WriteBuffer(const unsigned char* source, int count);
    void _SkipTo(int offset);
    int64_t _Position() const { return m_flushed + (kBufferSize - m_freeSpace); }

    std::string m_name;
    MZipArchive* m_archive;
    int m_readPosition;
    int m_blobStart;
    // Read mode: the size given to Initialise, whatever part of it is buffered or consumed.
    int m_blobSize = 0;
    MZipFile m_entry;
    std::unique_ptr<unsigned char[]> m_buffer;
    unsigned char* m_cursor;
    int m_available;
    int m_freeSpace;
    int64_t m_flushed;
    int m_mode;
    int64_t m_entrySize;
};

class HVN_FILEIO_API MSAXStreamBinaryOutImp : public MSAXStreamBinaryOut {
public:
    explicit MSAXStreamBinaryOutImp(MSAXBlobFileInfo* buffer);
    ~MSAXStreamBinaryOutImp() override;
    int WriteBuffer(const char* data, int length) override;
    using MSAXStreamBinaryOut::WriteBuffer;

private:
    MSAXBlobFileInfo* m_buffer;
};

namespace HvnSAX {
class HVN_FILEIO_API MSAXStreamBinaryInImp : public MSAXStreamBinaryIn {
public:
    explicit MSAXStreamBinaryInImp(MSAXBlobFileInfo* buffer);
    ~MSAXStreamBinaryInImp() override;
    int ReadBuffer(void* data, int length) override;
    using MSAXStreamBinaryIn::ReadBuffer;
    int GetSize() override;

private:
    MSAXBlobFileInfo* m_buffer;
};
} // namespace HvnSAX

class HVN_FILEIO_API MSAXBlobWrite : public ISAXBlobWrite {
public:
    MSAXBlobWrite(MSAXBlobFileInfo* buffer, const void* owner);
    ~MSAXBlobWrite() override;
    bool Finish() override;
    MSAXStreamBinaryOut* GetStream() override;
    const std::string& GetName() override { return m_name; }
    int GetOffset() override { return m_offset; }
    int GetSize() override { return m_size; }
    const void* GetOwner() const { return m_owner; }
    bool IsFinished() const { return m_stream == nullptr; }

private:
    MSAXBlobFileInfo* m_buffer;
    const void* m_owner;
    std::string m_name;
    int m_offset;
    int m_size;
    std::unique_ptr<MSAXStreamBinaryOutImp> m_stream;
};

class HVN_FILEIO_API MSAXBlobRead : public ISAXBlobRead {
public:
    explicit MSAXBlobRead(MSAXBlobFileInfo* buffer);
    ~MSAXBlobRead() override;
    MSAXStreamBinaryIn* GetStream() override;

private:
    std::unique_ptr<HvnSAX::MSAXStreamBinaryInImp> m_stream;
};
