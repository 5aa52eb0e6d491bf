#pragma once
// Zip archives (PKWARE APPNOTE, stored or deflated entries, no ZIP64), written with the
// standard "PK" record signatures or the alternative "KX" set; both are read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xmlpersist/FileIOExport.h"

namespace HvnZip {
class Reader;
class Writer;
} // namespace HvnZip

// The open entry of an archive, handed out by value.
struct HVN_FILEIO_API MZipFile {
    void* handle = nullptr;
    std::string name;
};

namespace MZipArchiveError {
struct HVN_FILEIO_API MGeneric {
    MGeneric(const std::wstring& msg, const std::wstring& entry) : message(msg), name(entry) {}
    std::wstring message;
    std::wstring name;
};
struct HVN_FILEIO_API MFileNotFound : MGeneric {
    explicit MFileNotFound(const std::wstring& entry) : MGeneric(L"File not Found", entry) {}
};
struct HVN_FILEIO_API MFileNotCreated : MGeneric {
    explicit MFileNotCreated(const std::wstring& entry) : MGeneric(L"Error while creating file", entry) {}
};
// Reading direction.
struct HVN_FILEIO_API MDeflate : MGeneric {
    explicit MDeflate(const std::wstring& entry) : MGeneric(L"Error while decompressing", entry) {}
};
// Writing direction.
struct HVN_FILEIO_API MInflate : MGeneric {
    explicit MInflate(const std::wstring& entry) : MGeneric(L"Error while compressing", entry) {}
};
} // namespace MZipArchiveError

// Deflated entries kept from one archive to the next. An entry written with the same name,
// level and bytes (their length, CRC and a 64-bit hash) as one of the archive written before
// with this cache takes that entry's compressed bytes again instead of being deflated anew;
// only the entries of the last archive written are kept. The caller keeps the cache for
// archives rewritten again and again with mostly the same large entries.
class HVN_FILEIO_API MZipEntryCache {
public:
    MZipEntryCache();
    ~MZipEntryCache();
    MZipEntryCache(const MZipEntryCache&) = delete;
    MZipEntryCache& operator=(const MZipEntryCache&) = delete;

    // Of the last archive written with the cache: the entries that took kept bytes, and
    // those deflated.
    size_t ReusedEntries() const;
    size_t DeflatedEntries() const;

    // For the archive's writer: an archive begins, an entry's bytes are to be emitted (the
    // bytes to emit and their text flag), an archive ends.
    void BeginArchive();
    void EmitEntry(const std::string& name, int level, const std::vector<unsigned char>& data, uint32_t crc,
                   std::shared_ptr<const std::vector<unsigned char>>& compressed, bool& text);
    void EndArchive();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

class HVN_FILEIO_API MZipArchive {
public:
    struct MZipFileInfo {
        std::string name;
        uint32_t uncompressedSize = 0;
        uint32_t compressedSize = 0;
        std::wstring wideName;
    };
    using MDirectory = std::vector<MZipFileInfo>;

    explicit MZipArchive(bool alternativeSignatures = false);
    virtual ~MZipArchive();
    MZipArchive(const MZipArchive&) = delete;
    MZipArchive& operator=(const MZipArchive&) = delete;

    bool OpenArchiveRead(const std::wstring& path);
    bool OpenArchiveWrite(const std::wstring& path, bool append = false);
    // Archives opened for writing afterwards keep and take deflated entries through it
    // (null: none). Encrypted and stored entries never go through it.
    void SetEntryCache(std::shared_ptr<MZipEntryCache> cache) { m_entryCache = std::move(cache); }
    bool CloseArchive();
    bool IsOpenForReading() const { return m_reader != nullptr; }
    bool IsOpenForWriting() const { return m_writer != nullptr; }

    unsigned int GetNumFiles();
    const MDirectory& GetDirectory();
    bool GetFileInfo(const std::string& name, MZipFileInfo& info);
    bool GetFileInfo(unsigned int index, MZipFileInfo& info);

    bool ExtractFile(const std::string& name, const std::wstring& destination, const char* password = nullptr);
    // Entry names that would leave the folder (absolute, rooted, drive letters, "..")
    // make the whole extraction fail before anything is written. The program's build
    // always puts a separator between folder and name.
    bool ExtractFiles(std::vector<std::wstring>& out, const std::wstring& folder, bool noSeparator = false);
#ifdef HVN_SAX_PROGRAM_BUILD
    bool AddFile(const std::wstring& source, const std::wstring& entryName, int level);
#else
    bool AddFile(const std::wstring& source, const std::wstring& entryName, int level, const char* password = nullptr);
#endif

    MZipFile FileOpenRead(const std::string& name);
    MZipFile FileOpenWrite(const std::string& name, int level);
    int FileExtractBuffer(MZipFile& file, unsigned char* buffer, unsigned int length);
    int FileWriteBuffer(MZipFile& file, const unsigned char* buffer, unsigned int length);
    void FileCloseRead(MZipFile& file);
    // False when the entry could not be completed (its sizes or CRC not written).
    bool FileCloseWrite(MZipFile& file);
    bool FileIsEndOfFile(MZipFile& file);

    // True for a name that stays inside a folder it is extracted to.
    static bool IsSafeEntryPath(const std::wstring& name);

protected:
    bool _MakeFileCurrent(const std::string& name);
    bool _GetCurrentFileInfo(MZipFileInfo& info);
    bool _UpdateDirectory();

private:
    std::unique_ptr<HvnZip::Reader> m_reader;
    std::unique_ptr<HvnZip::Writer> m_writer;
    bool m_alternative;
    std::shared_ptr<MZipEntryCache> m_entryCache;
    MDirectory m_directory;
    bool m_directoryValid;
};
