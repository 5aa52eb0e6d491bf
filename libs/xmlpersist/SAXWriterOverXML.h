#pragma once
// The tag, attribute and text calls of every container writer whose document is written
// by one MXMLWriter (plain XML, zip and 64-bit archive): they differ only in where that
// document and the blobs go.
#include <memory>
#include <string>

#include "xmlpersist/FileIOExport.h"
#include "xmlpersist/xml/MXMLWriter.h"
#include "xmlpersist/SAXPersist.h"

namespace HvnSAX {

class HVN_FILEIO_API MSAXWriterOverXML : public ISAXWriter {
public:
    bool WriteStartTag(const wchar_t* tag) override { return m_writer && m_writer->WriteStartTag(tag); }
    bool WriteAttribute(const wchar_t* name, const wchar_t* value) override
    {
        return m_writer && m_writer->WriteAttribute(name, value);
    }
    void WriteCharacterData(const std::wstring& text, bool trimTrailingBlank) override
    {
        if (!m_writer)
            return;
        size_t n = text.size();
        if (trimTrailingBlank && n > 0 && text[n - 1] == L' ')
            --n;
        m_writer->WriteCharacterData(text.data(), n);
    }
    bool WriteEndTag(const wchar_t* tag) override { return m_writer && m_writer->WriteEndTag(tag); }
    bool WriteValue(const std::wstring& value) override
    {
        return m_writer && m_writer->WriteCharacterData(value.data(), value.size());
    }
    using ISAXWriter::WriteValue;

protected:
    std::unique_ptr<MXMLWriter> m_writer;
};

} // namespace HvnSAX
