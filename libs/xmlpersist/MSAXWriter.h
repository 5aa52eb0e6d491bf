#pragma once
// Writes one project file: picks the container at open, writes the project root element,
// hands out blobs and numbers object references.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "xmlpersist/FileIOExport.h"
#include "xmlpersist/SAXPersist.h"
#include "xmlpersist/SAXTypes.h"

class MZipEntryCache;

namespace HvnSAX {
struct WriterReferenceTable {
    std::map<const ISAXReference*, unsigned int> ids;
    std::set<const ISAXReference*> registered;
    void Reset();
};
} // namespace HvnSAX

class HVN_FILEIO_API MSAXWriter {
public:
    MSAXWriter();
#ifndef HVN_SAX_PROGRAM_BUILD
    // Prepares a zip container at once (level 1, default compression) and no root element.
    explicit MSAXWriter(bool zipSignatureFlag);
#endif
    virtual ~MSAXWriter();
    MSAXWriter(const MSAXWriter&) = delete;
    MSAXWriter& operator=(const MSAXWriter&) = delete;

    void SetXMLEncoding(EXMLEncoding encoding);
    void SetProjectTag(const std::wstring& tag);
    void SetProjectNamespaceName(const std::wstring& name);
    void SetProjectNamespaceValue(const std::wstring& value);

    // A zip container; the flag selects the "KX" record signatures.
    virtual bool Open(const wchar_t* path, ESAXEncryptionLevel encryption, ESAXCompressionLevel compression,
                      bool zipSignatureFlag);
    // Zip containers opened afterwards keep their deflated blob entries in the cache and take
    // unchanged ones from it (see MZipEntryCache); null for none.
    void SetEntryCache(std::shared_ptr<MZipEntryCache> cache) { m_entryCache = std::move(cache); }
#ifndef HVN_SAX_PROGRAM_BUILD
    // A 64-bit archive container.
    bool Open64Bit(const wchar_t* path, ESAXEncryptionLevel encryption, ESAXCompressionLevel compression);
#endif
    // A plain XML document with base64 blobs.
    bool OpenXMLBase64(const wchar_t* path);
    virtual bool Close();

    bool WriteStartTag(const wchar_t* tag);
    bool WriteEndTag(const wchar_t* tag);
    bool WriteAttribute(const wchar_t* name, const std::wstring& value);

    bool WriteValue(const std::wstring& value);
    bool WriteValue(const wchar_t* tag, const std::wstring& value);
    bool WriteValue(const float& value, int precision, bool fixedNotation);
    bool WriteValue(const double& value, int precision, bool fixedNotation);
    bool WriteValue(const wchar_t* tag, const float& value, int precision, bool fixedNotation);
    bool WriteValue(const wchar_t* tag, const double& value, int precision, bool fixedNotation);
    bool WriteValue(const unsigned int& value);
    bool WriteValue(const bool& value);
    bool WriteValue(const wchar_t* tag, const unsigned int& value);
    bool WriteValue(const wchar_t* tag, const bool& value);

    ISAXBlobWrite* GetBlob();
    ISAXBlobWrite* GetBlob(const std::string& name);
    bool WriteValue(const wchar_t* tag, ISAXBlobWrite*& blob);

    void _WriteTrimmedCharData(const std::wstring& text);

    void SetPrecision(int64_t precision);
    int64_t GetPrecision() const;

    bool RegisterReference(const ISAXReference* object);
    void GetReferenceID(const ISAXReference* object, unsigned int& id);
    bool WriteReference(const wchar_t* tag, const ISAXReference* object);

private:
    void _WriteProjectOpenTag();
    bool _WriteProjectCloseTag();
    std::wstring _QualifiedTag() const;
    bool _HasNamespace() const;
    bool _Begin(HvnSAX::ISAXWriter* implementation, const wchar_t* path);

    std::unique_ptr<HvnSAX::ISAXWriter> m_implementation;
    std::unique_ptr<HvnSAX::WriterReferenceTable> m_references;
    std::shared_ptr<MZipEntryCache> m_entryCache;
    std::wstring m_projectTag;
    std::wstring m_namespaceName;
    std::wstring m_namespaceValue;
    EXMLEncoding m_encoding;
};

// Writes one element for the lifetime of a scope. The tag text is not copied.
class HVN_FILEIO_API MSAXTagWriter {
public:
    MSAXTagWriter(MSAXWriter& writer, const wchar_t* tag);
    ~MSAXTagWriter();
    MSAXTagWriter(const MSAXTagWriter&) = delete;
    MSAXTagWriter& operator=(const MSAXTagWriter&) = delete;

    bool WriteValue(const std::wstring& value);
    bool WriteValue(const float& value, int precision, bool fixedNotation);
    bool WriteValue(const double& value, int precision, bool fixedNotation);

private:
    MSAXWriter& m_writer;
    const wchar_t* m_tag;
};
