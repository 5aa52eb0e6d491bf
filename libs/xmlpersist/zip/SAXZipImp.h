#pragma once
// The zip project container: the document as the enciphered entry "header.xml", the
// encryption descriptor as "blob_0000" and the blobs in further deflated entries.
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "xmlpersist/xml/SAXWriterOverXML.h"
#include "xmlpersist/FileIOExport.h"
#include "xmlpersist/xml/MXMLWriter.h"
#include "xmlpersist/zip/MZipArchive.h"
#include "xmlpersist/zip/SAXBlobFileInfo.h"
#include "xmlpersist/zip/SAXEncryption.h"
#include "xmlpersist/SAXPersist.h"
#include "xmlpersist/xml/SAXReaderBase.h"
#include "xmlpersist/SAXUtilities.h"

namespace HvnSAX {

class HVN_FILEIO_API MSAXWriterImp : public MSAXWriterOverXML {
public:
    MSAXWriterImp(bool zipSignatureFlag, ESAXEncryptionLevel encryption, ESAXCompressionLevel compression,
                  EXMLEncoding encoding);
    ~MSAXWriterImp() override;

    bool Open(const wchar_t* path) override;
    // Before Open: the blob entries go through the cache.
    void SetEntryCache(std::shared_ptr<MZipEntryCache> cache) { m_archive.SetEntryCache(std::move(cache)); }
    // False when the staged header or the archive cannot be completed, or when no
    // encryptor exists for the level (the archive is then closed without its header).
    bool Close() override;
    // Null for a name already left, reserved ("header.xml", "blob_0000", in any case),
    // empty, or holding blanks or control characters.
    ISAXBlobWrite* GetBlob(const std::string& name) override;
    ISAXBlobWrite* GetBlob() override;
    bool WriteValue(const wchar_t* tag, ISAXBlobWrite*& blob) override;
    using MSAXWriterOverXML::WriteValue;

private:
    void _FinishOpenBlobs();
    bool _EncipherHeader(ISAXEncryptor& encryptor, const std::wstring& path);
    void _AddStaged(const std::wstring& stagedPath, const wchar_t* entryName);

    std::wstring m_fileName;
    MZipArchive m_archive;
    std::unique_ptr<TempSAXDirectory> m_staging;
    std::set<std::string> m_usedNames; // folded a-z, as the reader looks names up
    std::string m_currentEntry;
    std::pair<std::string, std::wstring> m_wideEntry; // the last blob's entry name, converted
    std::unique_ptr<MSAXBlobFileInfo> m_buffer;
    std::set<MSAXBlobWrite*> m_blobs;
    ESAXCompressionLevel m_compression;
    ESAXEncryptionLevel m_encryption;
    EXMLEncoding m_encoding;
    bool m_open;
};

class HVN_FILEIO_API MSAXReaderImp : public MSAXReaderImpBase {
public:
    MSAXReaderImp(MSAXReader* reader, ReaderReferenceTable* references);
    ~MSAXReaderImp() override;

    void Parse(const wchar_t* path, ISAXPersist* root) override;
    bool ReadValue(ISAXBlobRead*& blob) override;
    ESAXEncryptionLevel GetFileInfoEncryption() override;
    bool GetFileInfoEncryption(std::wstring& name) override;
    std::wstring GetArchiveFileName() override;

protected:
    void _HandleEndTag(const std::wstring& tag) override;

private:
    struct BlobSource {
        std::wstring path;
        std::unique_ptr<MZipArchive> archive;
        std::unique_ptr<MSAXBlobFileInfo> buffer;
    };

    std::unique_ptr<BlobSource> m_source;
    std::unique_ptr<MSAXBlobRead> m_blobReader;
    std::unique_ptr<ISAXDecryptor> m_decryptor;
    ESAXEncryptionLevel m_level;
    std::pair<std::wstring, std::string> m_entryName; // the last blob reference's entry, converted
};

} // namespace HvnSAX
