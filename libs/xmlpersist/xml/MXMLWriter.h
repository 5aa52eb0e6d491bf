#pragma once
// Writes an XML document into a file call by call; no tree, no indentation, no line ends.
// Text is encoded straight into one output buffer that goes to the file in large pieces,
// so an element costs no allocation and no file call of its own; a failed write of the
// buffer fails every later call and Close.
#include <cstdio>
#include <memory>
#include <string>

#include "xmlpersist/FileIOExport.h"
#include "xmlpersist/SAXTypes.h"

class HVN_FILEIO_API MXMLWriter {
public:
    explicit MXMLWriter(EXMLEncoding encoding = XML_ENCODING_UTF16);
    virtual ~MXMLWriter();
    MXMLWriter(const MXMLWriter&) = delete;
    MXMLWriter& operator=(const MXMLWriter&) = delete;

    bool Open(const wchar_t* path);
    bool Close();
    bool IsOpen() const { return m_file != nullptr; }

    bool WriteStartTag(const wchar_t* tag);
    bool WriteAttribute(const wchar_t* name, const wchar_t* value);
    bool WriteEndTag(const wchar_t* tag);
    bool WriteCharacterData(const wchar_t* text);
    bool WriteCharacterData(const wchar_t* text, size_t length);
    bool WriteComment(const wchar_t* text);
    bool WriteTaggedCharacterData(const wchar_t* tag, const wchar_t* text);
    bool WriteDirect(const wchar_t* text);

    // Control characters other than tab, line feed and carriage return have no place
    // in XML 1.0: texts holding them are refused.
    static bool IsWritableText(const wchar_t* text, size_t length);

protected:
    virtual bool _IsValidTag(const wchar_t* tag) const;
    bool _WriteDirect(const wchar_t* text, size_t length);
    // Escapes text (and, in attribute values, the double quote); with closeStartTag an
    // open start tag's ">" goes in front, in the same write.
    bool _WriteCharacterData(const wchar_t* text, size_t length, bool closeStartTag, bool attribute = false);

    FILE* m_file;
    EXMLEncoding m_encoding;
    bool m_startTagOpen;

private:
    // Appends the encoded (and, when `escape`, escaped) text whole or not at all: a text
    // that cannot be encoded throws std::range_error and leaves the buffer as it was.
    bool _Put(const wchar_t* text, size_t length, bool escape, bool attribute);
    // Appends markup characters (ASCII) as they are.
    bool _PutMarkup(const char* markup, size_t length);
    // Room for `bytes` more at the buffer's end (the buffer goes to the file first when
    // it is full).
    char* _Reserve(size_t bytes);
    bool _Flush();

    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity = 0;
    size_t m_used = 0;
    bool m_failed = false;
};
