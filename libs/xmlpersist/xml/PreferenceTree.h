#pragma once
// The model of a settings file: chapters holding sub-chapters and elements, saved as one
// XML document and loaded back with expat, each item installing the callbacks of its
// kind while it is read. Value elements and concrete chapters belong to the application.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/CodePage.h"
#include "xmlpersist/FileIOExport.h"

class MSAXWriter;
class MXMLWriter;
struct XML_ParserStruct;

class HVN_FILEIO_API CPreferenceItem {
public:
    explicit CPreferenceItem(const wchar_t* tag);
    CPreferenceItem(const CPreferenceItem&);
    CPreferenceItem& operator=(const CPreferenceItem&) = delete;

    virtual bool Save(MSAXWriter& writer) = 0;
    virtual bool Save(MXMLWriter& writer) = 0;
    // The item's value from its text (the root: a file path).
    virtual bool Load(const std::wstring& text) = 0;
    virtual void Dump(int& level) = 0;
    virtual ~CPreferenceItem();
    // Installs the expat callbacks for this item's kind.
    virtual void SetHandlers(XML_ParserStruct* parser) = 0;

    const std::wstring& GetTag() const { return m_tag; }

protected:
    // Output hook of Dump: writes nothing in this library.
    virtual void _DumpLevel(int level);

    std::wstring m_tag;
};

class HVN_FILEIO_API CPreferenceElement : public CPreferenceItem {
public:
    explicit CPreferenceElement(const wchar_t* tag);
    CPreferenceElement(const CPreferenceElement&);
    ~CPreferenceElement() override;
    void Dump(int& level) override;
};

class HVN_FILEIO_API CPreferenceElementSimpleBase : public CPreferenceElement {
public:
    explicit CPreferenceElementSimpleBase(const wchar_t* tag);
    CPreferenceElementSimpleBase(const CPreferenceElementSimpleBase&);
    ~CPreferenceElementSimpleBase() override;
    void SetHandlers(XML_ParserStruct* parser) override;
};

class HVN_FILEIO_API CPreferenceElementDualBase : public CPreferenceElement {
public:
    explicit CPreferenceElementDualBase(const wchar_t* tag);
    CPreferenceElementDualBase(const CPreferenceElementDualBase&);
    ~CPreferenceElementDualBase() override;
    void SetHandlers(XML_ParserStruct* parser) override;
};

// A list of sub-items of one type; owns them.
class HVN_FILEIO_API CPreferenceElementCollection : public CPreferenceElement {
public:
    explicit CPreferenceElementCollection(const wchar_t* tag);
    // The tag only: items are not shared between collections.
    CPreferenceElementCollection(const CPreferenceElementCollection&);
    ~CPreferenceElementCollection() override;

    bool Save(MSAXWriter& writer) override;
    bool Save(MXMLWriter& writer) override;
    bool Load(const std::wstring& text) override;
    void Dump(int& level) override;
    void SetHandlers(XML_ParserStruct* parser) override;
    // A new item of the collection's type, appended to the list and returned.
    virtual CPreferenceItem* CreateItem() = 0;
    // The collection's element starts in a file; the base keeps its items, so a file
    // appends to them.
    virtual void OnStartXmlParsing();
    // Deletes every item.
    void Clear();

    const std::vector<CPreferenceItem*>& GetItems() const { return m_items; }

protected:
    // Takes the item, appends it and returns it.
    CPreferenceItem* Append(std::unique_ptr<CPreferenceItem> item);

private:
    std::vector<CPreferenceItem*> m_items;
    std::vector<std::unique_ptr<CPreferenceItem>> m_owned;
};

// Named sub-elements; does not own them.
class HVN_FILEIO_API CPreferenceElementComposite : public CPreferenceElement {
public:
    explicit CPreferenceElementComposite(const wchar_t* tag);
    CPreferenceElementComposite(const CPreferenceElementComposite&);
    ~CPreferenceElementComposite() override;

    bool Save(MSAXWriter& writer) override;
    bool Save(MXMLWriter& writer) override;
    bool Load(const std::wstring& text) override;
    void Dump(int& level) override;
    void SetHandlers(XML_ParserStruct* parser) override;
    CPreferenceElement* FindElement(const std::wstring& tag) const;

protected:
    void _Insert(CPreferenceElement* element);

    std::map<std::wstring, CPreferenceElement*, hvn::win::Utf16Less> m_elements;
};

// Sub-chapters and elements by tag, in the order of their UTF-16 code units (the order
// they are saved in); does not own them.
class HVN_FILEIO_API CPreferenceChapter : public CPreferenceItem {
public:
    using ChapterMap = std::map<std::wstring, CPreferenceChapter*, hvn::win::Utf16Less>;
    using ElementMap = std::map<std::wstring, CPreferenceElement*, hvn::win::Utf16Less>;

    explicit CPreferenceChapter(const wchar_t* tag);
    CPreferenceChapter(const CPreferenceChapter&);
    ~CPreferenceChapter() override;

    bool Save(MSAXWriter& writer) override;
    bool Save(MXMLWriter& writer) override;
    bool Load(const std::wstring& text) override;
    void Dump(int& level) override;
    void SetHandlers(XML_ParserStruct* parser) override;
    CPreferenceChapter* FindChapter(const std::wstring& tag) const;
    CPreferenceElement* FindElement(const std::wstring& tag) const;

protected:
    bool _Insert(CPreferenceChapter* chapter);
    bool _Insert(CPreferenceElement* element);

    ChapterMap m_chapters;
    ElementMap m_elements;
};

class HVN_FILEIO_API CPreferenceRoot : public CPreferenceChapter {
public:
    explicit CPreferenceRoot(const wchar_t* tag);
    CPreferenceRoot(const CPreferenceRoot&);
    ~CPreferenceRoot() override;

    using CPreferenceChapter::Save;
    // The whole tree as a UTF-16 file; false when it cannot be created.
    bool Save(const std::wstring& path);
    // False for a missing or unreadable file or a document that is not well-formed;
    // values read before the break stay.
    bool Load(const std::wstring& path) override;
    using CPreferenceChapter::Dump;
    void Dump();

    // State of the load in progress, for the expat callbacks.
    struct LoadState {
        std::deque<std::pair<std::wstring, CPreferenceItem*>> stack;
        std::wstring text;
        XML_ParserStruct* parser = nullptr;
        bool failed = false;
    };
    LoadState* GetLoadState() { return m_load; }

private:
    LoadState* m_load;
};

// The expat callbacks; the user data is the root.
HVN_FILEIO_API void XMLStartHandlerChapter(void* root, const char* name, const char** attributes);
HVN_FILEIO_API void XMLEndHandlerChapter(void* root, const char* name);
HVN_FILEIO_API void XMLCharHandlerChapter(void* root, const char* text, int length);
HVN_FILEIO_API void XMLStartHandlerSimple(void* root, const char* name, const char** attributes);
HVN_FILEIO_API void XMLEndHandlerSimple(void* root, const char* name);
HVN_FILEIO_API void XMLCharHandlerElement(void* root, const char* text, int length);
HVN_FILEIO_API void XMLStartHandlerCollection(void* root, const char* name, const char** attributes);
HVN_FILEIO_API void XMLEndHandlerCollection(void* root, const char* name);
HVN_FILEIO_API void XMLStartHandlerComposite(void* root, const char* name, const char** attributes);
HVN_FILEIO_API void XMLEndHandlerComposite(void* root, const char* name);
