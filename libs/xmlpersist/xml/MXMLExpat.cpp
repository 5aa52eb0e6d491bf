/*
 * Turns Expat's callbacks into wide-character tag, attribute and end-tag handlers for derived
 * classes. A start tag is only remembered; its handler runs when a child starts or when the
 * element ends, whichever comes first. If the handler refuses an element with children, the
 * subtree is skipped until that element closes. Exceptions from handlers are stored while Expat is
 * on the call stack and thrown again from _ParseChunk. MXMLExpatEx keeps this scheme but hands
 * over the attributes as a flat list.
 */
#include "xmlpersist/xml/MXMLExpat.h"

#include <expat.h>

#include <cstdint>
#include <cstring>

#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "xmlpersist/SAXError.h"

// GetParentTag returns a reference, so its "no such tag" answer needs a string that outlives the
// call.
const std::wstring MXMLExpat::m_empty;

MXMLExpat::MXMLExpat()
    : m_file(nullptr), m_parser(nullptr), m_hasPendingTag(false), m_skipDepth(0), m_idleLevel(0)
{
}

MXMLExpat::~MXMLExpat()
{
    _Close();
}

void MXMLExpat::_AppendUtf8(std::wstring& out, const char* text, size_t length)
{
    // Expat hands out well-formed UTF-8 only. A code point takes at least one byte, so the
    // text fits in `length` units: written in place, then cut to what it became.
    const size_t start = out.size();
    out.resize(start + length);
    wchar_t* w = out.data() + start;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + length;
    // Names and most texts are plain ASCII: one unit per byte.
    while (p < end && *p < 0x80)
        *w++ = static_cast<wchar_t>(*p++);
    while (p < end) {
        uint32_t c = *p++;
        if (c >= 0x80) {
            // The lead byte gives the number of bytes that follow. For E4 B8 AD that is two: E4
            // leaves 4, B8 makes it 0x138 and AD makes it 0x4E2D. Each code point is stored as a
            // single wchar_t.
            int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            c &= more == 3 ? 0x07 : more == 2 ? 0x0F : 0x1F;
            while (more-- > 0 && p < end)
                c = (c << 6) | (*p++ & 0x3F);
        }
        *w++ = static_cast<wchar_t>(c);
    }
    out.resize(static_cast<size_t>(w - out.data()));
}

bool MXMLExpat::ReadValue(std::wstring& value) const
{
    value = m_value;
    return true;
}

std::wstring MXMLExpat::ReadAttribute(const std::wstring& name) const
{
    auto it = m_attributes.find(name);
    return it == m_attributes.end() ? std::wstring() : it->second;
}

const std::wstring& MXMLExpat::GetParentTag(int n) const
{
    // While a handler runs, the element it is called for is still on top of the stack. So 0 gives
    // that element itself, 1 its parent, and anything outside the stack the empty string.
    if (n < 0 || static_cast<size_t>(n) >= m_tagStack.size())
        return m_empty;
    return m_tagStack[m_tagStack.size() - 1 - static_cast<size_t>(n)];
}

// The current element is on the stack but is not its own parent, hence the minus one. The result
// has a meaning only while an element is open.
unsigned int MXMLExpat::GetNumParentTags() const
{
    return static_cast<unsigned int>(m_tagStack.size()) - 1u;
}

// The default refuses, so a class that does not override this gets no calls for children of the
// root.
bool MXMLExpat::_HandleTag(const std::wstring&)
{
    return false;
}

bool MXMLExpat::_HandleAttribute(const std::wstring&, const std::wstring&)
{
    return false;
}

void MXMLExpat::_HandleEndTag(const std::wstring&) {}

void MXMLExpat::_HandleCharData(const wchar_t* text, size_t length)
{
    m_value.append(text, length);
}

void MXMLExpat::_SetAttributes(const char** attributes)
{
    m_attributes.clear();
    // Expat passes names and values alternately and ends the array with a null pointer.
    for (const char** a = attributes; a && a[0] && a[1]; a += 2) {
        std::wstring name, value;
        _AppendUtf8(name, a[0], std::strlen(a[0]));
        _AppendUtf8(value, a[1], std::strlen(a[1]));
        m_attributes[name] = std::move(value);
    }
}

void MXMLExpat::_ClearAttributes()
{
    m_attributes.clear();
}

// Runs after _HandleTag, which can still look attributes up by name because they are cleared only
// here.
void MXMLExpat::_HandleAttributes()
{
    for (const auto& [name, value] : m_attributes)
        _HandleAttribute(name, value);
    m_attributes.clear();
}

void MXMLExpat::_HandleTagBegin(const std::wstring& tag, const char** attributes)
{
    // Text before a first child is dropped before the parent's handler runs. Only elements without
    // children see their text in m_value.
    m_value.clear();
    if (!m_tagStack.empty() && m_hasPendingTag && m_skipDepth == m_idleLevel) {
        if (_HandleTag(m_pendingTag)) {
            _HandleAttributes();
        } else {
            _ClearAttributes();
            // The child is not on the stack yet, so the size is the depth of the refused element.
            // For a/b/c with b refused it is 2: the end of c comes at size 3 and changes nothing,
            // the end of b at size 2 ends the skipping.
            m_skipDepth = static_cast<int>(m_tagStack.size());
        }
    }
    m_pendingTag = tag;
    m_hasPendingTag = true;
    _SetAttributes(attributes);
    _PushTag(tag);
}

void MXMLExpat::_PushTag(const std::wstring& tag)
{
    // The storage of closed elements' names is used again: no allocation per element.
    if (m_spareTags.empty()) {
        m_tagStack.push_back(tag);
        return;
    }
    m_tagStack.push_back(std::move(m_spareTags.back()));
    m_spareTags.pop_back();
    m_tagStack.back().assign(tag);
}

void MXMLExpat::_PopTag()
{
    if (m_tagStack.empty())
        return;
    m_spareTags.push_back(std::move(m_tagStack.back()));
    m_tagStack.pop_back();
}

void MXMLExpat::_HandleTagEnd(const std::wstring& tag)
{
    // The tag is still pending only if no child started, so this is where elements without
    // children are handled. The result of _HandleTag does not matter here, as there is nothing
    // below to skip.
    if (m_hasPendingTag) {
        if (m_skipDepth == m_idleLevel) {
            _HandleTag(m_pendingTag);
            _HandleAttributes();
        }
        m_pendingTag.clear();
        m_hasPendingTag = false;
    }
    m_value.clear();
    if (static_cast<int>(m_tagStack.size()) == m_skipDepth)
        m_skipDepth = m_idleLevel;
    // The tag may be a reference to the top of the stack, as _OnEndElement passes it. It must be
    // used before _PopTag moves that string away.
    _HandleEndTag(tag);
    _PopTag();
}

void MXMLExpat::_OnStartElement(const char* name, const char** attributes)
{
    m_scratch.clear();
    _AppendUtf8(m_scratch, name, std::strlen(name));
    _HandleTagBegin(m_scratch, attributes);
}

namespace {
// True when the UTF-8 name is the wide one, decided for ASCII names only (false otherwise).
bool IsSameAsciiName(const std::wstring& wide, const char* name)
{
    size_t i = 0;
    for (; name[i] != 0; ++i)
        if (static_cast<unsigned char>(name[i]) >= 0x80 || i >= wide.size() ||
            wide[i] != static_cast<wchar_t>(name[i]))
            return false;
    // The wide name must end here too, or a mere prefix would count as equal.
    return i == wide.size();
}
} // namespace

void MXMLExpat::_OnEndElement(const char* name)
{
    // The element that ends is the innermost open one: its name is at hand already.
    if (!m_tagStack.empty() && IsSameAsciiName(m_tagStack.back(), name)) {
        _HandleTagEnd(m_tagStack.back());
        return;
    }
    m_scratch.clear();
    _AppendUtf8(m_scratch, name, std::strlen(name));
    _HandleTagEnd(m_scratch);
}

// Expat may deliver one run of text in several calls, so each piece is appended.
void MXMLExpat::_OnCharacterData(const char* text, int length)
{
    // Skipped subtrees gather nothing worth keeping, but their text is harmless to append:
    // it is emptied at the next tag.
    _AppendUtf8(m_value, text, static_cast<size_t>(length));
}

void MXMLExpat::_Guard(void (*call)(MXMLExpat&, const void*, const void*, int), const void* a, const void* b, int n)
{
    // Expat may still make some callbacks after it was told to stop. They are ignored, so the
    // first failure is kept.
    if (m_failure)
        return;
    // No exception may pass through Expat's C code, so whatever a handler throws is held in
    // m_failure.
    try {
        call(*this, a, b, n);
    } catch (MSAXError::MStopParsing& stop) {
        // The innermost open element is filled in here, so the handler that stops the parse need
        // not name it.
        stop.tag = GetParentTag(0);
        m_failure = std::make_exception_ptr(stop);
    } catch (...) {
        m_failure = std::current_exception();
    }
    if (m_failure && m_parser)
        XML_StopParser(static_cast<XML_Parser>(m_parser), XML_FALSE);
}

void MXMLExpat::_BeginHandler(void* user, const char* name, const char** attributes)
{
    static_cast<MXMLExpat*>(user)->_Guard(
        [](MXMLExpat& self, const void* a, const void* b, int) {
            self._OnStartElement(static_cast<const char*>(a), static_cast<const char**>(const_cast<void*>(b)));
        },
        name, attributes, 0);
}

void MXMLExpat::_EndHandler(void* user, const char* name)
{
    static_cast<MXMLExpat*>(user)->_Guard(
        [](MXMLExpat& self, const void* a, const void*, int) { self._OnEndElement(static_cast<const char*>(a)); },
        name, nullptr, 0);
}

void MXMLExpat::_CharHandler(void* user, const char* text, int length)
{
    static_cast<MXMLExpat*>(user)->_Guard(
        [](MXMLExpat& self, const void* a, const void*, int n) {
            self._OnCharacterData(static_cast<const char*>(a), n);
        },
        text, nullptr, length);
}

void MXMLExpat::_CreateParser()
{
    _FreeParser();
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser)
        throw MSAXError::MParse();
    m_parser = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &MXMLExpat::_BeginHandler, &MXMLExpat::_EndHandler);
    XML_SetCharacterDataHandler(parser, &MXMLExpat::_CharHandler);
    // State from an earlier parse, possibly broken off inside a skipped subtree, must not reach
    // the new document.
    m_failure = nullptr;
    m_attributes.clear();
    m_tagStack.clear();
    m_pendingTag.clear();
    m_hasPendingTag = false;
    m_value.clear();
    m_skipDepth = m_idleLevel;
}

void MXMLExpat::_ParseChunk(const char* data, int length, bool isFinal)
{
    if (!m_parser)
        throw MSAXError::MParse();
    const XML_Status status =
        XML_Parse(static_cast<XML_Parser>(m_parser), data, length, isFinal ? XML_TRUE : XML_FALSE);
    // This comes before the status check: a stopped parser also reports an error, which would hide
    // the handler's own exception. The member is cleared first so the failure is thrown only once.
    if (m_failure) {
        std::exception_ptr failure = m_failure;
        m_failure = nullptr;
        std::rethrow_exception(failure);
    }
    if (status != XML_STATUS_OK) {
        XML_Parser parser = static_cast<XML_Parser>(m_parser);
        const char* why = XML_ErrorString(XML_GetErrorCode(parser));
        throw MSAXError::MParse(uint64_t(XML_GetCurrentLineNumber(parser)),
                                uint64_t(XML_GetCurrentColumnNumber(parser)) + 1,
                                hvn::win::Utf8ToWide(why ? why : ""));
    }
    _OnChunkParsed();
}

// Called after each chunk that parsed without error; derived classes may override it.
void MXMLExpat::_OnChunkParsed() {}

void MXMLExpat::_FreeParser()
{
    if (m_parser) {
        XML_ParserFree(static_cast<XML_Parser>(m_parser));
        m_parser = nullptr;
    }
}

void MXMLExpat::_Close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    _FreeParser();
}

// Returns false for a null path or a file that cannot be opened; read and syntax errors are
// thrown. Parser and file are released on every way out.
bool MXMLExpat::Parse(const wchar_t* path)
{
    _Close();
    if (!path)
        return false;
    m_file = hvn::win::OpenRegularFile(hvn::win::ToFsPath(std::wstring_view(path)));
    if (!m_file)
        return false;
    try {
        _CreateParser();
        char buffer[4096];
        size_t got;
        do {
            got = std::fread(buffer, 1, sizeof buffer, m_file);
            if (got < sizeof buffer && std::ferror(m_file))
                throw MSAXError::MParse();
            // A short read marks the end. 5000 bytes go in as 4096 and a final 904, while exactly
            // 4096 bytes need a second, empty chunk to finish the document.
            _ParseChunk(buffer, static_cast<int>(got), got < sizeof buffer);
        } while (got == sizeof buffer);
    } catch (...) {
        _Close();
        throw;
    }
    _Close();
    return true;
}

bool MXMLExpat::ParseString(const std::wstring& text)
{
    // Empty text counts as success and calls no handler.
    if (text.empty())
        return true;
    _Close();
    try {
        // The byte order mark tells Expat that UTF-16LE follows.
        std::string bytes = "\xFF\xFE";
        bytes += hvn::win::WideToUtf16LE(text);
        // XML_Parse takes the length as an int.
        if (bytes.size() > static_cast<size_t>(INT32_MAX))
            throw MSAXError::MParse();
        _CreateParser();
        _ParseChunk(bytes.data(), static_cast<int>(bytes.size()), true);
    } catch (...) {
        _Close();
        throw;
    }
    _Close();
    return true;
}

MXMLExpatEx::MXMLExpatEx() = default;
MXMLExpatEx::~MXMLExpatEx() = default;

bool MXMLExpatEx::_HandleTag(const std::wstring&, const std::vector<std::wstring>&)
{
    return false;
}

// Here the attributes go to the handler together with the tag, as name, value, name, value in
// document order: a="1" b="2" becomes a, 1, b, 2.
void MXMLExpatEx::_OnStartElement(const char* name, const char** attributes)
{
    std::wstring tag;
    _AppendUtf8(tag, name, std::strlen(name));
    if (!m_tagStack.empty() && m_hasPendingTag && m_skipDepth == m_idleLevel) {
        // The list still belongs to the pending element at this point, so the handler must run
        // before it is refilled for the new one.
        if (!_HandleTag(m_pendingTag, m_attributeList))
            m_skipDepth = static_cast<int>(m_tagStack.size());
    }
    m_pendingTag = tag;
    m_hasPendingTag = true;
    m_attributeList.clear();
    for (const char** a = attributes; a && a[0] && a[1]; a += 2) {
        m_attributeList.emplace_back();
        _AppendUtf8(m_attributeList.back(), a[0], std::strlen(a[0]));
        m_attributeList.emplace_back();
        _AppendUtf8(m_attributeList.back(), a[1], std::strlen(a[1]));
    }
    m_tagStack.push_back(std::move(tag));
}

void MXMLExpatEx::_OnEndElement(const char* name)
{
    std::wstring tag;
    _AppendUtf8(tag, name, std::strlen(name));
    if (m_hasPendingTag) {
        if (m_skipDepth == m_idleLevel)
            _HandleTag(m_pendingTag, m_attributeList);
        m_pendingTag.clear();
        m_hasPendingTag = false;
    }
    m_value.clear();
    if (static_cast<int>(m_tagStack.size()) == m_skipDepth)
        m_skipDepth = m_idleLevel;
    // The closing element is still on the stack here, so GetParentTag(0) names it during the call.
    _HandleEndTag(tag);
    if (!m_tagStack.empty())
        m_tagStack.pop_back();
}
