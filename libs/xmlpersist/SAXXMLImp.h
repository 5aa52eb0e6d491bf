/*
 * Passes blob bytes through files in a temporary folder, because callers handle a blob as a byte
 * stream while the document holds it as text. On the way out MXMLBlobWrite stages the bytes and
 * _WriteBase64 takes the path of a staged file. On the way in the parse callbacks of
 * MSAXReaderXMLImp share the blob file and base64 state held in its members, and MXMLBlobRead
 * streams a file back.
 */
#pragma once
// The plain XML container: the whole project in one XML document, blobs embedded as
// base64 in an "HvnBase64Data" element inside the caller's element.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "xmlpersist/xml/SAXWriterOverXML.h"
#include "xmlpersist/FileIOExport.h"
#include "xmlpersist/xml/MXMLWriter.h"
#include "xmlpersist/SAXPersist.h"
#include "xmlpersist/xml/SAXReaderBase.h"
#include "xmlpersist/SAXStreamBinary.h"
#include "xmlpersist/SAXUtilities.h"

namespace HvnSAX {

class HVN_FILEIO_API MXMLBlobWrite : public ISAXBlobWrite {
public:
    // Stages the blob's bytes in its own file of the folder.
    MXMLBlobWrite(const std::wstring& folder, const std::string& name, const std::wstring& stagingName);
    ~MXMLBlobWrite() override;
    bool Finish() override;
    MSAXStreamBinaryOut* GetStream() override;
    const std::string& GetName() override { return m_name; }
    int GetOffset() override;
    int GetSize() override;
    const std::wstring& GetStagingPath() const { return m_stagingPath; }

private:
    std::wstring m_folder;
    std::string m_name;
    std::wstring m_stagingPath;
    std::unique_ptr<MFileStreamBinaryOut> m_stream;
    int64_t m_size;
};

class HVN_FILEIO_API MXMLBlobRead : public ISAXBlobRead {
public:
    // The stream member opens the file, so MSAXError::MFileOpenRead leaves this constructor too
    // when that fails.
    explicit MXMLBlobRead(const std::wstring& path);
    ~MXMLBlobRead() override;
    // The stream is part of this object: callers must not delete it or use it after the blob is
    // gone.
    MSAXStreamBinaryIn* GetStream() override { return &m_stream; }

private:
    MFileStreamBinaryIn m_stream;
};

class HVN_FILEIO_API MSAXWriterXMLImp : public MSAXWriterOverXML {
public:
    explicit MSAXWriterXMLImp(EXMLEncoding encoding);
    ~MSAXWriterXMLImp() override;

    bool Open(const wchar_t* path) override;
    bool Close() override;
    ISAXBlobWrite* GetBlob(const std::string& name) override;
    ISAXBlobWrite* GetBlob() override;
    bool WriteValue(const wchar_t* tag, ISAXBlobWrite*& blob) override;
    using MSAXWriterOverXML::WriteValue;

private:
    bool _WriteBase64(const std::wstring& stagingPath);

    EXMLEncoding m_encoding;
    std::unique_ptr<TempSAXDirectory> m_staging;
    // Raw pointers, at most one per name; erasing an entry does not delete the blob.
    std::map<std::string, MXMLBlobWrite*> m_openBlobs;
    unsigned long m_stagingSerial;
};

class HVN_FILEIO_API MSAXReaderXMLImp : public MSAXReaderImpBase {
public:
    MSAXReaderXMLImp(MSAXReader* reader, ReaderReferenceTable* references);
    ~MSAXReaderXMLImp() override;

    void Parse(const wchar_t* path, ISAXPersist* root) override;
    bool ReadValue(ISAXBlobRead*& blob) override;
    ESAXEncryptionLevel GetFileInfoEncryption() override;
    bool GetFileInfoEncryption(std::wstring& name) override;
    std::wstring GetArchiveFileName() override;

protected:
    void _OnStartElement(const char* name, const char** attributes) override;
    void _OnEndElement(const char* name) override;
    void _OnCharacterData(const char* text, int length) override;

private:
    void _DecodeBase64(const char* text, int length);
    void _CloseBlobFile();

    // Members are destroyed in reverse order, so m_blobReader and its stream go before the folder
    // is emptied.
    std::unique_ptr<TempSAXDirectory> m_staging;
    std::unique_ptr<MXMLBlobRead> m_blobReader;
    FILE* m_blobFile;
    int m_blobDepth;
    bool m_blobReady;
    bool m_padded;
    // Four base64 characters make three bytes, and a text callback may end inside such a group, so
    // the group and its count outlive one call.
    unsigned char m_quad[4];
    int m_quadCount;
    std::string m_decoded;
};

} // namespace HvnSAX
