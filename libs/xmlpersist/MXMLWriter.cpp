/*
 * Writes an XML document piece by piece to a file, as UTF-8 or little-endian UTF-16. A start tag
 * goes out without its '>' so that attributes can follow; m_startTagOpen remembers this, and the
 * next child tag, text, comment or end tag supplies the missing sign. Texts are escaped first,
 * then they and the markup are encoded and written. Calls must come in document order, since
 * nesting and matching names are left to the caller.
 */
#include "xmlpersist/MXMLWriter.h"

#include <cstring>
#include <cwchar>
#include <stdexcept>

#include "platform/win/Paths.h"

MXMLWriter::MXMLWriter(EXMLEncoding encoding) : m_file(nullptr), m_encoding(encoding), m_startTagOpen(false) {}

MXMLWriter::~MXMLWriter()
{
    Close();
}

bool MXMLWriter::Open(const wchar_t* path)
{
    Close();
    if (!path)
        return false;
    m_file = std::fopen(hvn::win::ToFsPath(std::wstring_view(path)).c_str(), "wb");
    if (!m_file)
        return false;
    if (m_encoding == XML_ENCODING_UTF16) {
        // These two bytes announce low byte first, the order in which _Encode stores UTF-16 units.
        static const unsigned char bom[2] = {0xFF, 0xFE};
        if (std::fwrite(bom, 1, 2, m_file) != 2)
            return false;
        // The number is the length of the literal in characters and must change with its text, as
        // must the 39 below.
        return _WriteDirect(L"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>", 40);
    }
    if (m_encoding == XML_ENCODING_UTF8)
        return _WriteDirect(L"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 39);
    return false;
}

// The member is cleared before fclose, so a second call finds nothing to do and returns true.
// False can mean that buffered data did not reach the disk.
bool MXMLWriter::Close()
{
    if (!m_file)
        return true;
    FILE* f = m_file;
    m_file = nullptr;
    return std::fclose(f) == 0;
}

bool MXMLWriter::_IsValidTag(const wchar_t*) const
{
    return true;
}

// XML 1.0 has no way to hold the other control characters, not even as references, so one of them
// refuses the whole text.
bool MXMLWriter::IsWritableText(const wchar_t* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r')
            return false;
    }
    return true;
}

bool MXMLWriter::_Encode(const wchar_t* text, size_t length, std::string& out) const
{
    out.clear();
    if (m_encoding == XML_ENCODING_UTF16) {
        out.reserve(length * 2);
        for (size_t i = 0; i < length; ++i) {
            uint32_t c = static_cast<uint32_t>(text[i]);
            if (c > 0x10FFFF)
                throw std::range_error("text holds a value that is no Unicode code point");
            // Happens where wchar_t has 32 bits. U+1F600 leaves 0xF600, which splits into D83D and
            // DE00 and is stored as the bytes 3D D8 00 DE.
            if (c >= 0x10000) {
                c -= 0x10000;
                const uint32_t hi = 0xD800 + (c >> 10), lo = 0xDC00 + (c & 0x3FF);
                out.push_back(static_cast<char>(hi & 0xFF));
                out.push_back(static_cast<char>(hi >> 8));
                out.push_back(static_cast<char>(lo & 0xFF));
                out.push_back(static_cast<char>(lo >> 8));
            } else {
                // Where wchar_t has 16 bits, surrogate pairs come through here as two units and
                // need no work.
                out.push_back(static_cast<char>(c & 0xFF));
                out.push_back(static_cast<char>(c >> 8));
            }
        }
        return true;
    }
    if (m_encoding != XML_ENCODING_UTF8)
        return false;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        // D83D DE00 joins to 0x10000 + 0xF400 + 0x200 = U+1F600. Coded one by one, the halves
        // would give two three-byte sequences that are not valid UTF-8.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && static_cast<uint32_t>(text[i + 1]) >= 0xDC00 &&
            static_cast<uint32_t>(text[i + 1]) <= 0xDFFF) {
            // A surrogate pair that arrived as two units.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            throw std::range_error("text holds an unpaired surrogate");
        }
        // The lead byte tells the length and each following byte carries six bits: U+00E9 becomes
        // C3 A9, U+20AC becomes E2 82 AC and U+1F600 becomes F0 9F 98 80.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// The piece is encoded completely before anything is written, so an exception from _Encode leaves
// none of it in the file. An empty piece counts as success.
bool MXMLWriter::_WriteDirect(const wchar_t* text, size_t length)
{
    if (!m_file)
        return false;
    if (!_Encode(text, length, m_scratch))
        return false;
    if (m_scratch.empty())
        return true;
    return std::fwrite(m_scratch.data(), 1, m_scratch.size(), m_file) == m_scratch.size();
}

bool MXMLWriter::_WriteCharacterData(const wchar_t* text, size_t length, bool closeStartTag, bool attribute)
{
    if (!m_file || (m_encoding != XML_ENCODING_UTF8 && m_encoding != XML_ENCODING_UTF16))
        return false;
    if (!IsWritableText(text, length))
        return false;
    m_escaped.clear();
    m_escaped.reserve(length + 8);
    // Goes in front of the escaped text as markup, so it must not pass through the switch below.
    if (closeStartTag)
        m_escaped.push_back(L'>');
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        switch (c) {
        case L'&': m_escaped.append(L"&amp;"); break;
        case L'<': m_escaped.append(L"&lt;"); break;
        // Escaping this one also keeps "]]>" out of element text, where XML forbids it.
        case L'>': m_escaped.append(L"&gt;"); break;
        case L'"':
            if (attribute)
                m_escaped.append(L"&quot;");
            else
                m_escaped.push_back(c);
            break;
        default: m_escaped.push_back(c);
        }
    }
    return _WriteDirect(m_escaped.data(), m_escaped.size());
}

bool MXMLWriter::WriteStartTag(const wchar_t* tag)
{
    if (!m_file || !tag || !_IsValidTag(tag))
        return false;
    // The '>' of a parent still open is written together with the child's '<'.
    std::wstring piece = m_startTagOpen ? L"><" : L"<";
    piece += tag;
    const bool ok = _WriteDirect(piece.data(), piece.size());
    m_startTagOpen = true;
    return ok;
}

bool MXMLWriter::WriteAttribute(const wchar_t* name, const wchar_t* value)
{
    if (!m_file || !name)
        return false;
    if (!value)
        value = L"";
    // Checked before the name goes out; otherwise a refused value would leave half an attribute in
    // the file.
    if (!IsWritableText(value, std::wcslen(value)))
        return false;
    std::wstring head = L" ";
    head += name;
    head += L"=\"";
    bool ok = _WriteDirect(head.data(), head.size());
    // The call stands before "&& ok" so that it runs even after a failed write, and the closing
    // quote is still attempted.
    ok = _WriteCharacterData(value, std::wcslen(value), false, true) && ok;
    ok = _WriteDirect(L"\"", 1) && ok;
    return ok;
}

bool MXMLWriter::WriteEndTag(const wchar_t* tag)
{
    if (!m_file || !tag)
        return false;
    // An element without content becomes <a></a>, not the short form <a/>.
    std::wstring piece = m_startTagOpen ? L"></" : L"</";
    piece += tag;
    piece += L'>';
    m_startTagOpen = false;
    return _WriteDirect(piece.data(), piece.size());
}

bool MXMLWriter::WriteCharacterData(const wchar_t* text)
{
    return WriteCharacterData(text ? text : L"", text ? std::wcslen(text) : 0);
}

// Refused text leaves the start tag open, so attributes may still follow. Empty text is accepted
// and closes it.
bool MXMLWriter::WriteCharacterData(const wchar_t* text, size_t length)
{
    if (!m_file)
        return false;
    if (!IsWritableText(text, length))
        return false;
    const bool close = m_startTagOpen;
    m_startTagOpen = false;
    return _WriteCharacterData(text, length, close);
}

bool MXMLWriter::WriteComment(const wchar_t* text)
{
    if (!m_file)
        return false;
    if (!text)
        text = L"";
    const size_t n = std::wcslen(text);
    // Tested before the head is written and the flag cleared, so a refused comment changes
    // nothing.
    if (!IsWritableText(text, n))
        return false;
    const wchar_t* head = m_startTagOpen ? L"><!--" : L"<!--";
    m_startTagOpen = false;
    if (!_WriteDirect(head, std::wcslen(head)))
        return false;
    if (!_WriteCharacterData(text, n, false))
        return false;
    return _WriteDirect(L"-->", 3);
}

// Stops at the first failure; after refused text the start tag is already written and no end tag
// follows.
bool MXMLWriter::WriteTaggedCharacterData(const wchar_t* tag, const wchar_t* text)
{
    if (!WriteStartTag(tag))
        return false;
    if (!WriteCharacterData(text))
        return false;
    return WriteEndTag(tag);
}

// Neither escapes the text nor touches m_startTagOpen, so the caller must pass finished markup
// that fits the current place. Null only asks whether a file is open.
bool MXMLWriter::WriteDirect(const wchar_t* text)
{
    if (!text)
        return m_file != nullptr;
    return _WriteDirect(text, std::wcslen(text));
}
