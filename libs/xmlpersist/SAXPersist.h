#pragma once
// The contract between persistent objects and the library: objects write themselves
// through MSAXWriter and handle the elements that MSAXReader hands them.
#include <string>

#include "xmlpersist/FileIOExport.h"
#include "xmlpersist/SAXTypes.h"

class MSAXReader;
class MSAXWriter;
class MSAXStreamBinaryOut;
class MSAXStreamBinaryIn;

// Anything that can be the target of a reference.
class HVN_FILEIO_API ISAXReference {
public:
    virtual ~ISAXReference();
};

class HVN_FILEIO_API ISAXPersist : public virtual ISAXReference {
public:
    virtual void SetDefaults();
    // False skips the element's subtree.
    virtual bool HandleTag(const std::wstring& tag, MSAXReader& reader);
    virtual void HandleEndTag(const std::wstring& tag);
    virtual void ResolveReferences(MSAXReader& reader);
    virtual void InitAfterLoading();
    virtual bool Write(MSAXWriter& writer) const;
    virtual ISAXReference* GetReference();
    virtual void SetID(unsigned int id);
};

// A handler that reads or writes another object.
class HVN_FILEIO_API ISAXPersistHelper : public ISAXPersist {
public:
    ISAXReference* GetReference() override;
};

template <typename T>
class MSAXPersistHelper : public ISAXPersistHelper {
public:
    explicit MSAXPersistHelper(T* object = nullptr) : m_object(object) {}
    ISAXReference* GetReference() override
    {
        return m_object ? static_cast<ISAXReference*>(m_object) : nullptr;
    }
    T* GetObject() const { return m_object; }
    void SetObject(T* object) { m_object = object; }

protected:
    T* m_object;
};

// A blob being written; made and owned by the writer, handed back through WriteValue.
class HVN_FILEIO_API ISAXBlobWrite {
public:
    virtual bool Finish() = 0;
    virtual ~ISAXBlobWrite();
    virtual MSAXStreamBinaryOut* GetStream() = 0;
    virtual const std::string& GetName() = 0;
    virtual int GetOffset() = 0;
    virtual int GetSize() = 0;
};

// A blob being read; owned by the reader.
class HVN_FILEIO_API ISAXBlobRead {
public:
    virtual ~ISAXBlobRead();
    virtual MSAXStreamBinaryIn* GetStream() = 0;
};

class ISAXPersistHelper;

namespace HvnSAX {

class HVN_FILEIO_API ISAXWriter {
public:
    virtual ~ISAXWriter();
    virtual bool Open(const wchar_t* path) = 0;
    virtual bool Close() = 0;
    virtual bool WriteStartTag(const wchar_t* tag) = 0;
    virtual bool WriteAttribute(const wchar_t* name, const wchar_t* value) = 0;
    virtual void WriteCharacterData(const std::wstring& text, bool trimTrailingBlank) = 0;
    virtual bool WriteEndTag(const wchar_t* tag) = 0;
    virtual ISAXBlobWrite* GetBlob(const std::string& name) = 0;
    virtual ISAXBlobWrite* GetBlob() = 0;
    virtual bool WriteValue(const wchar_t* tag, ISAXBlobWrite*& blob) = 0;
    virtual bool WriteValue(const std::wstring& value) = 0;
};

class HVN_FILEIO_API ISAXReader {
public:
    virtual ~ISAXReader();
    virtual void PushTagHandler(ISAXPersist* handler) = 0;
    virtual void PushTagHandlerHelper(ISAXPersistHelper* helper) = 0;
};

class HVN_FILEIO_API ISAXReaderImp {
public:
    virtual ~ISAXReaderImp();
    virtual void InitHelpersAfterLoading() = 0;
    virtual void Parse(const wchar_t* path, ISAXPersist* root) = 0;
    virtual void PushTagHandler(ISAXPersist* handler) = 0;
    virtual void PushTagHandlerHelper(ISAXPersistHelper* helper) = 0;
    virtual const std::wstring& GetCharacterData() = 0;
    virtual std::wstring ReadAttribute(const std::wstring& name) = 0;
    virtual bool ReadValue(ISAXBlobRead*& blob) = 0;
    virtual std::wstring GetParentTag(int level) = 0;
    virtual unsigned int GetNumParentTags() = 0;
    virtual ESAXEncryptionLevel GetFileInfoEncryption() = 0;
    virtual bool GetFileInfoEncryption(std::wstring& name) = 0;
    virtual std::wstring GetArchiveFileName() = 0;
};

} // namespace HvnSAX
