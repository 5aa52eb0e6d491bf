/*
 * Turns start tags, attributes, text and comments into UTF-8 or little-endian UTF-16 bytes and
 * gathers them in one buffer. The public calls check their arguments, pass names and text through
 * CheckEncodable and append with _PutMarkup or _Put, which both take room from _Reserve and hand a
 * full buffer to _Flush. A start tag is left without its ">" so that attributes can follow, and
 * m_startTagOpen tells a later call to supply it. Open must come first. A true result means the
 * text was accepted into the buffer, so the outcome of the last bytes is known only from Close.
 */
#include "xmlpersist/xml/MXMLWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <stdexcept>

#include "platform/win/files/Paths.h"

namespace {
// The buffer goes to the file once it holds this much.
constexpr size_t kFlushSize = size_t(1) << 16;
// Texts are encoded in pieces of this many units, each into room reserved for its worst
// case: an escape of six characters, two bytes each in UTF-16.
constexpr size_t kPiece = 4096;
constexpr size_t kMostBytesPerUnit = 12;

bool IsHighSurrogate(uint32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(uint32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Throws what no Unicode encoding can hold, before anything of the text is written: a
// lone surrogate would make UTF-16 output as unreadable as UTF-8 output.
void CheckEncodable(const wchar_t* text, size_t length)
{
    // The units 0xD83D 0xDE00 pass as one pair, while 0xD83D at the end of the text, or 0xDE00
    // with no high half before it, throws. Values from 0xE000 up to 0x10FFFF pass singly.
    for (size_t i = 0; i < length; ++i) {
        const uint32_t c = static_cast<uint32_t>(text[i]);
        if (c < 0xD800)
            continue;
        if (IsHighSurrogate(c) && i + 1 < length && IsLowSurrogate(static_cast<uint32_t>(text[i + 1]))) {
            ++i; // a surrogate pair that arrived as two units
            continue;
        }
        if (c <= 0xDFFF || c > 0x10FFFF)
            throw std::range_error("text holds an unpaired surrogate or no code point");
    }
}

// Null means the character is copied as it stands. The apostrophe needs no entry because
// WriteAttribute delimits values with double quotes.
const char* EscapeOf(wchar_t c, bool attribute)
{
    switch (c) {
    case L'&': return "&amp;";
    case L'<': return "&lt;";
    case L'>': return "&gt;";
    case L'"': return attribute ? "&quot;" : nullptr;
    default: return nullptr;
    }
}
} // namespace

MXMLWriter::MXMLWriter(EXMLEncoding encoding) : m_file(nullptr), m_encoding(encoding), m_startTagOpen(false) {}

MXMLWriter::~MXMLWriter()
{
    // The result is lost here, so a caller who must know whether the last bytes were written calls
    // Close itself.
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
        static const unsigned char bom[2] = {0xFF, 0xFE};
        // The mark bypasses the buffer, which is empty at this point, so it lands ahead of the
        // declaration. FF FE announces low byte first, the order _Put and _PutMarkup use.
        if (std::fwrite(bom, 1, 2, m_file) != 2)
            return false;
        // The length counts the characters of the literal without its terminator and has to change
        // with it.
        return _WriteDirect(L"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>", 40);
    }
    if (m_encoding == XML_ENCODING_UTF8)
        return _WriteDirect(L"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 39);
    return false;
}

bool MXMLWriter::Close()
{
    if (!m_file)
        return true;
    // Flushing comes before m_file is cleared, because _Flush writes through that member.
    // Resetting m_failed afterwards lets the same writer open another file.
    const bool written = _Flush();
    FILE* f = m_file;
    m_file = nullptr;
    m_failed = false;
    // fclose stands on the left so that it runs even when the flush failed.
    return std::fclose(f) == 0 && written;
}

bool MXMLWriter::_Flush()
{
    if (m_used == 0)
        return !m_failed;
    const bool ok = !m_failed && m_file && std::fwrite(m_buffer.get(), 1, m_used, m_file) == m_used;
    // The bytes are dropped on failure too. m_failed then stays set until Close, so nothing later
    // is written behind a gap.
    m_used = 0;
    if (!ok)
        m_failed = true;
    return ok;
}

char* MXMLWriter::_Reserve(size_t bytes)
{
    if (m_capacity - m_used < bytes) {
        if (m_used > 0 && !_Flush())
            return nullptr;
        if (m_capacity < bytes) {
            // With these constants the capacity is 65536 + 4096 * 12 = 114688 bytes, so a buffer
            // below the flush mark still has room for a usual full piece. Replacing the array
            // loses nothing: m_used is 0 here, either from the start or after the flush above.
            m_capacity = std::max(bytes, kFlushSize + kPiece * kMostBytesPerUnit);
            m_buffer.reset(new char[m_capacity]); // filled before it is read: no clearing
        }
    }
    return m_buffer.get() + m_used;
}

bool MXMLWriter::_PutMarkup(const char* markup, size_t length)
{
    const bool utf16 = m_encoding == XML_ENCODING_UTF16;
    char* const out = _Reserve(utf16 ? 2 * length : length);
    if (!out)
        return false;
    if (utf16) {
        for (size_t i = 0; i < length; ++i) {
            out[2 * i] = markup[i];
            out[2 * i + 1] = 0;
        }
        m_used += 2 * length;
    } else {
        std::memcpy(out, markup, length);
        m_used += length;
    }
    // Below the mark the bytes just wait in the buffer.
    return m_used < kFlushSize || _Flush();
}

// Hook for derived writers: WriteStartTag asks it before writing a non-null name, and this default
// accepts them all.
bool MXMLWriter::_IsValidTag(const wchar_t*) const
{
    return true;
}

bool MXMLWriter::IsWritableText(const wchar_t* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r')
            return false;
    }
    return true;
}

// Does no check of its own for lone surrogates; callers run CheckEncodable first. Room is reserved
// per piece for the worst case, so the inner loop can write through p without testing bounds.
bool MXMLWriter::_Put(const wchar_t* text, size_t length, bool escape, bool attribute)
{
    const bool utf16 = m_encoding == XML_ENCODING_UTF16;
    size_t i = 0;
    while (i < length) {
        size_t end = std::min(length, i + kPiece);
        // A surrogate pair stays in one piece.
        if (end < length && IsHighSurrogate(static_cast<uint32_t>(text[end - 1])))
            ++end;
        // Uses end - i rather than kPiece, since a piece stretched to keep a pair together has
        // 4097 units.
        char* const out = _Reserve((end - i) * kMostBytesPerUnit);
        if (!out)
            return false;
        char* p = out;
        for (; i < end; ++i) {
            if (!utf16) {
                // Runs of plain ASCII, the bulk of any document, one byte each.
                while (i < end && static_cast<uint32_t>(text[i]) < 0x80 &&
                       !(escape && (text[i] == L'&' || text[i] == L'<' || text[i] == L'>' || text[i] == L'"')))
                    *p++ = static_cast<char>(text[i++]);
                // The run can stop because the piece is used up; going on would read the unit
                // after it, which for the last piece lies beyond the text.
                if (i == end)
                    break;
            }
            uint32_t c = static_cast<uint32_t>(text[i]);
            if (escape && c < 0x80) {
                if (const char* e = EscapeOf(text[i], attribute)) {
                    for (; *e; ++e) {
                        *p++ = *e;
                        if (utf16)
                            *p++ = 0;
                    }
                    continue;
                }
            }
            if (utf16) {
                if (c >= 0x10000) {
                    // For 0x1F600 the remainder is 0xF600, giving hi 0xD83D and lo 0xDE00, written
                    // as 3D D8 00 DE. Text that already holds surrogate units takes the other
                    // branch and is copied unit by unit.
                    c -= 0x10000;
                    const uint32_t hi = 0xD800 + (c >> 10), lo = 0xDC00 + (c & 0x3FF);
                    *p++ = static_cast<char>(hi & 0xFF);
                    *p++ = static_cast<char>(hi >> 8);
                    *p++ = static_cast<char>(lo & 0xFF);
                    *p++ = static_cast<char>(lo >> 8);
                } else {
                    *p++ = static_cast<char>(c & 0xFF);
                    *p++ = static_cast<char>(c >> 8);
                }
                continue;
            }
            if (c < 0x80) {
                *p++ = static_cast<char>(c);
                continue;
            }
            if (IsHighSurrogate(c) && i + 1 < length && IsLowSurrogate(static_cast<uint32_t>(text[i + 1]))) {
                // The reverse step: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
                // extra increment consumes the low half, and the code point becomes F0 9F 98 80
                // below.
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
                ++i;
            }
            if (c < 0x800) {
                *p++ = static_cast<char>(0xC0 | (c >> 6));
                *p++ = static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                *p++ = static_cast<char>(0xE0 | (c >> 12));
                *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *p++ = static_cast<char>(0x80 | (c & 0x3F));
            } else {
                *p++ = static_cast<char>(0xF0 | (c >> 18));
                *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *p++ = static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        m_used += static_cast<size_t>(p - out);
    }
    return m_used < kFlushSize || _Flush();
}

bool MXMLWriter::_WriteDirect(const wchar_t* text, size_t length)
{
    if (!m_file || m_failed || (m_encoding != XML_ENCODING_UTF8 && m_encoding != XML_ENCODING_UTF16))
        return false;
    CheckEncodable(text, length);
    return _Put(text, length, false, false);
}

bool MXMLWriter::_WriteCharacterData(const wchar_t* text, size_t length, bool closeStartTag, bool attribute)
{
    if (!m_file || (m_encoding != XML_ENCODING_UTF8 && m_encoding != XML_ENCODING_UTF16))
        return false;
    if (!IsWritableText(text, length))
        return false;
    if (m_failed)
        return false;
    // Checked first: the ">" and the text go in together or not at all.
    CheckEncodable(text, length);
    bool ok = !closeStartTag || _PutMarkup(">", 1);
    return _Put(text, length, true, attribute) && ok;
}

bool MXMLWriter::WriteStartTag(const wchar_t* tag)
{
    if (!m_file || !tag || !_IsValidTag(tag))
        return false;
    const size_t n = std::wcslen(tag);
    bool ok = !m_failed && (m_encoding == XML_ENCODING_UTF8 || m_encoding == XML_ENCODING_UTF16);
    if (ok) {
        CheckEncodable(tag, n);
        // A tag still open belongs to the parent, so its ">" is supplied together with the child's
        // "<".
        ok = _PutMarkup(m_startTagOpen ? "><" : "<", m_startTagOpen ? 2 : 1);
        ok = _Put(tag, n, false, false) && ok;
    }
    m_startTagOpen = true;
    return ok;
}

bool MXMLWriter::WriteAttribute(const wchar_t* name, const wchar_t* value)
{
    if (!m_file || !name)
        return false;
    if (!value)
        value = L"";
    // Tested before the head goes out, so a value with a control character does not leave a name
    // and an opening quote behind.
    if (!IsWritableText(value, std::wcslen(value)))
        return false;
    std::wstring head = L" ";
    head += name;
    head += L"=\"";
    bool ok = _WriteDirect(head.data(), head.size());
    ok = _WriteCharacterData(value, std::wcslen(value), false, true) && ok;
    ok = _WriteDirect(L"\"", 1) && ok;
    return ok;
}

bool MXMLWriter::WriteEndTag(const wchar_t* tag)
{
    if (!m_file || !tag)
        return false;
    const bool open = m_startTagOpen;
    m_startTagOpen = false;
    if (m_failed || (m_encoding != XML_ENCODING_UTF8 && m_encoding != XML_ENCODING_UTF16))
        return false;
    const size_t n = std::wcslen(tag);
    CheckEncodable(tag, n);
    // An element without content is written in the long form: after WriteStartTag("a") this adds
    // "></a>", giving "<a></a>". The name is not compared with the one that was opened.
    bool ok = _PutMarkup(open ? "></" : "</", open ? 3 : 2);
    ok = _Put(tag, n, false, false) && ok;
    return _PutMarkup(">", 1) && ok;
}

bool MXMLWriter::WriteCharacterData(const wchar_t* text)
{
    // Null counts as empty text, which still closes an open start tag.
    return WriteCharacterData(text ? text : L"", text ? std::wcslen(text) : 0);
}

bool MXMLWriter::WriteCharacterData(const wchar_t* text, size_t length)
{
    if (!m_file)
        return false;
    // Refused text leaves m_startTagOpen as it was, so attributes can still be added.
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

bool MXMLWriter::WriteTaggedCharacterData(const wchar_t* tag, const wchar_t* text)
{
    // With tag "a" and text "x<y" the result is "<a>x&lt;y</a>". The first step that returns false
    // ends the call.
    if (!WriteStartTag(tag))
        return false;
    if (!WriteCharacterData(text))
        return false;
    return WriteEndTag(tag);
}

bool MXMLWriter::WriteDirect(const wchar_t* text)
{
    // Null writes nothing and just tells whether a file is open. Other text goes out unescaped and
    // leaves m_startTagOpen alone, so straight after WriteStartTag it lands inside the tag.
    if (!text)
        return m_file != nullptr;
    return _WriteDirect(text, std::wcslen(text));
}
