#pragma once
// Expat's event stream as one call per element, made once its text and attributes are
// known, with the chain of open elements at hand; rejected subtrees are passed over.
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "xmlpersist/FileIOExport.h"

class HVN_FILEIO_API MXMLExpat {
public:
    MXMLExpat();
    virtual ~MXMLExpat();
    MXMLExpat(const MXMLExpat&) = delete;
    MXMLExpat& operator=(const MXMLExpat&) = delete;

    // False when the file cannot be opened; MSAXError::MParse for a document that is
    // not well-formed or a failing read; handler exceptions pass on after clean-up.
    bool Parse(const wchar_t* path);
    bool ParseString(const std::wstring& text);

    bool ReadValue(std::wstring& value) const;
    std::wstring ReadAttribute(const std::wstring& name) const;
    const std::wstring& GetParentTag(int n) const;
    unsigned int GetNumParentTags() const;

protected:
    virtual bool _HandleTag(const std::wstring& tag);
    virtual bool _HandleAttribute(const std::wstring& name, const std::wstring& value);
    virtual void _HandleEndTag(const std::wstring& tag);
    void _HandleCharData(const wchar_t* text, size_t length);
    void _Close();

    // Raw events from expat (names and text in UTF-8). The element logic below is the
    // default; readers that intercept elements (blob data) override these.
    virtual void _OnStartElement(const char* name, const char** attributes);
    virtual void _OnEndElement(const char* name);
    virtual void _OnCharacterData(const char* text, int length);

    void _HandleTagBegin(const std::wstring& tag, const char** attributes);
    void _PushTag(const std::wstring& tag);
    void _PopTag();
    void _HandleTagEnd(const std::wstring& tag);
    void _SetAttributes(const char** attributes);
    void _ClearAttributes();
    void _HandleAttributes();

    // Parser life: create (state reset, skip depth at the idle level), feed, free.
    void _CreateParser();
    void _ParseChunk(const char* data, int length, bool isFinal);
    void _FreeParser();
    // Called after each chunk the parser took (4096 bytes of a file); nothing here.
    virtual void _OnChunkParsed();

    static void _BeginHandler(void* user, const char* name, const char** attributes);
    static void _EndHandler(void* user, const char* name);
    static void _CharHandler(void* user, const char* text, int length);
    static void _AppendUtf8(std::wstring& out, const char* text, size_t length);

    std::map<std::wstring, std::wstring> m_attributes;
    std::vector<std::wstring> m_tagStack;
    std::vector<std::wstring> m_spareTags;
    FILE* m_file;
    void* m_parser;
    std::wstring m_pendingTag;
    bool m_hasPendingTag;
    std::wstring m_value;
    int m_skipDepth;
    int m_idleLevel;
    std::exception_ptr m_failure;
    std::wstring m_scratch;

    static const std::wstring m_empty;

private:
    void _Guard(void (*call)(MXMLExpat&, const void*, const void*, int), const void* a, const void* b, int n);
};

// Hands each element with its attribute list (name, value, ... in document order).
class HVN_FILEIO_API MXMLExpatEx : public MXMLExpat {
public:
    MXMLExpatEx();
    ~MXMLExpatEx() override;

protected:
    using MXMLExpat::_HandleTag;
    virtual bool _HandleTag(const std::wstring& tag, const std::vector<std::wstring>& attributes);
    void _OnStartElement(const char* name, const char** attributes) override;
    void _OnEndElement(const char* name) override;

    std::vector<std::wstring> m_attributeList;
};
