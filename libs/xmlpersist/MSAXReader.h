#pragma once
// Reads one project file: recognises the container, feeds its elements to a stack of
// tag handlers and resolves references once the document has been read.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "xmlpersist/FileIOExport.h"
#include "xmlpersist/SAXPersist.h"

namespace HvnSAX {
struct ReaderReferenceTable {
    std::map<unsigned int, ISAXReference*> objects;
    std::set<ISAXPersist*> resolvers;
    void Reset();
};
} // namespace HvnSAX

class HVN_FILEIO_API MSAXReader : public HvnSAX::ISAXReader {
public:
    MSAXReader();
    ~MSAXReader() override;
    MSAXReader(const MSAXReader&) = delete;
    MSAXReader& operator=(const MSAXReader&) = delete;

    void Parse(const wchar_t* path, ISAXPersist* root);

    void PushTagHandler(ISAXPersist* handler) override;
    void PushTagHandlerHelper(ISAXPersistHelper* helper) override;
    virtual bool GetFileInfoEncryption(std::wstring& name);
    void InitHelpersAfterLoading();

    bool ReadValue(std::wstring& text);
    bool ReadValue(ISAXBlobRead*& blob);
    bool ReadValue(unsigned int& value);
    bool ReadValue(bool& value);
    // Numbers as MStreamTextIn reads them; false and the value unchanged when the text is
    // empty or holds no number (or no finite one).
    bool ReadValue(int& value);
    bool ReadValue(float& value);
    bool ReadValue(double& value);
    // Three reals separated by blanks; all three or none are taken.
    bool ReadValue(double (&values)[3]);
    std::wstring ReadAttribute(const std::wstring& name);

    std::wstring GetParentTag(int level);
    unsigned int GetNumParentTags() const;
    ESAXEncryptionLevel GetFileInfoEncryption();
    std::wstring GetArchiveFileName() const;

    void AddToReferenceResolver(ISAXPersist* object);
    void SetReferenceForIndex(unsigned int id, ISAXReference* object);
    ISAXReference* GetReferenceForIndex(unsigned int id);

    // The zip project's plain header document into a file (HvnSAXUtilities::ExtractXMLHeader).
    static bool ExtractXMLHeader(const wchar_t* containerPath, const wchar_t* outputPath);

    HvnSAX::ReaderReferenceTable& GetReferenceTable() { return *m_references; }

    // Called after each parsed block of 4096 bytes of the document; readers that report
    // progress override it.
    virtual void OnBlockParsed();

private:
    std::unique_ptr<HvnSAX::ISAXReaderImp> m_implementation;
    std::unique_ptr<HvnSAX::ReaderReferenceTable> m_references;
    bool m_zipIsOwnDefault;
};

// Parses the file at `path` into the root handler: throws MSAXError::MFileOpenRead when the
// file cannot be opened, and the MSAXError::MGeneric family for whatever the reading meets.
HVN_FILEIO_API void ParseFileIntoHandler(const wchar_t* path, ISAXPersist* root);
