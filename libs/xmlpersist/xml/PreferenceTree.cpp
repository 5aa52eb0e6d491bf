/*
 * Writes a tree of settings as nested XML elements and reads such a file back into the existing
 * tree. Saving walks from the root down, each item writing its own start tag, children and end
 * tag. Loading feeds the file to expat while a stack in LoadState holds the items whose elements
 * are open. The item on top decides which callbacks are installed, so entering an item and leaving
 * it both switch handlers. Text gathers in the shared state and reaches a value item through Load
 * at an end tag. The callbacks find that state through the root, where it is set only while
 * CPreferenceRoot::Load runs.
 */
#include "xmlpersist/xml/PreferenceTree.h"

#include <expat.h>

#include <climits>
#include <cstdio>
#include <sys/stat.h>

#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/xml/MXMLWriter.h"

// ------------------------------------------------------------------------- items

CPreferenceItem::CPreferenceItem(const wchar_t* tag) : m_tag(tag ? tag : L"") {}
CPreferenceItem::CPreferenceItem(const CPreferenceItem&) = default;
CPreferenceItem::~CPreferenceItem() = default;
void CPreferenceItem::_DumpLevel(int) {}

CPreferenceElement::CPreferenceElement(const wchar_t* tag) : CPreferenceItem(tag) {}
CPreferenceElement::CPreferenceElement(const CPreferenceElement&) = default;
CPreferenceElement::~CPreferenceElement() = default;

// Reports at the level it was given, without raising it, so a plain element shares the level of
// the container that holds it.
void CPreferenceElement::Dump(int& level)
{
    _DumpLevel(level);
}

CPreferenceElementSimpleBase::CPreferenceElementSimpleBase(const wchar_t* tag) : CPreferenceElement(tag) {}
CPreferenceElementSimpleBase::CPreferenceElementSimpleBase(const CPreferenceElementSimpleBase&) = default;
CPreferenceElementSimpleBase::~CPreferenceElementSimpleBase() = default;

void CPreferenceElementSimpleBase::SetHandlers(XML_ParserStruct* parser)
{
    XML_SetElementHandler(parser, XMLStartHandlerSimple, XMLEndHandlerSimple);
    XML_SetCharacterDataHandler(parser, XMLCharHandlerElement);
}

CPreferenceElementDualBase::CPreferenceElementDualBase(const wchar_t* tag) : CPreferenceElement(tag) {}
CPreferenceElementDualBase::CPreferenceElementDualBase(const CPreferenceElementDualBase&) = default;
CPreferenceElementDualBase::~CPreferenceElementDualBase() = default;

void CPreferenceElementDualBase::SetHandlers(XML_ParserStruct* parser)
{
    // Same callbacks as the simple kind: the gathered text is handed to the item's own Load, which
    // decides how to read it.
    XML_SetElementHandler(parser, XMLStartHandlerSimple, XMLEndHandlerSimple);
    XML_SetCharacterDataHandler(parser, XMLCharHandlerElement);
}

// -------------------------------------------------------------------- collection

CPreferenceElementCollection::CPreferenceElementCollection(const wchar_t* tag) : CPreferenceElement(tag) {}
// Copies just the base part. The items belong to the source through unique_ptr, so the copy starts
// empty.
CPreferenceElementCollection::CPreferenceElementCollection(const CPreferenceElementCollection& other)
    : CPreferenceElement(other)
{
}
CPreferenceElementCollection::~CPreferenceElementCollection() = default;

void CPreferenceElementCollection::Clear()
{
    // m_items points into what m_owned holds, so the plain pointers go first and never refer to
    // destroyed items.
    m_items.clear();
    m_owned.clear();
}

// Keeps the item alive in m_owned and its place in m_items. The returned pointer is valid until
// Clear or the end of the collection; a null item is ignored and gives null.
CPreferenceItem* CPreferenceElementCollection::Append(std::unique_ptr<CPreferenceItem> item)
{
    if (!item)
        return nullptr;
    m_items.push_back(item.get());
    m_owned.push_back(std::move(item));
    return m_items.back();
}

bool CPreferenceElementCollection::Save(MSAXWriter& writer)
{
    writer.WriteStartTag(m_tag.c_str());
    for (CPreferenceItem* item : m_items)
        item->Save(writer);
    writer.WriteEndTag(m_tag.c_str());
    return true;
}

bool CPreferenceElementCollection::Save(MXMLWriter& writer)
{
    writer.WriteStartTag(m_tag.c_str());
    for (CPreferenceItem* item : m_items)
        item->Save(writer);
    writer.WriteEndTag(m_tag.c_str());
    return true;
}

// The text of the collection's own element carries no value; its content arrives through the child
// items.
bool CPreferenceElementCollection::Load(const std::wstring&)
{
    return true;
}

void CPreferenceElementCollection::Dump(int& level)
{
    ++level;
    _DumpLevel(level);
    for (CPreferenceItem* item : m_items)
        item->Dump(level);
    --level;
}

void CPreferenceElementCollection::SetHandlers(XML_ParserStruct* parser)
{
    XML_SetElementHandler(parser, XMLStartHandlerCollection, XMLEndHandlerCollection);
    XML_SetCharacterDataHandler(parser, XMLCharHandlerElement);
}

// Hook called when a chapter meets this collection's start tag, before any child item is created.
void CPreferenceElementCollection::OnStartXmlParsing() {}

// --------------------------------------------------------------------- composite

CPreferenceElementComposite::CPreferenceElementComposite(const wchar_t* tag) : CPreferenceElement(tag) {}
CPreferenceElementComposite::CPreferenceElementComposite(const CPreferenceElementComposite&) = default;
CPreferenceElementComposite::~CPreferenceElementComposite() = default;

void CPreferenceElementComposite::_Insert(CPreferenceElement* element)
{
    // Stores a plain pointer that is never deleted here, so the element must outlive its use
    // through the composite. A second element with the same tag replaces the first, and null is
    // ignored.
    if (element)
        m_elements[element->GetTag()] = element;
}

CPreferenceElement* CPreferenceElementComposite::FindElement(const std::wstring& tag) const
{
    const auto it = m_elements.find(tag);
    return it == m_elements.end() ? nullptr : it->second;
}

bool CPreferenceElementComposite::Save(MSAXWriter& writer)
{
    writer.WriteStartTag(m_tag.c_str());
    for (auto& [tag, element] : m_elements)
        element->Save(writer);
    writer.WriteEndTag(m_tag.c_str());
    return true;
}

bool CPreferenceElementComposite::Save(MXMLWriter& writer)
{
    writer.WriteStartTag(m_tag.c_str());
    for (auto& [tag, element] : m_elements)
        element->Save(writer);
    writer.WriteEndTag(m_tag.c_str());
    return true;
}

// Nothing to take from text here: the inner elements are loaded on their own, matched by tag.
bool CPreferenceElementComposite::Load(const std::wstring&)
{
    return true;
}

void CPreferenceElementComposite::Dump(int& level)
{
    ++level;
    _DumpLevel(level);
    for (auto& [tag, element] : m_elements)
        element->Dump(level);
    --level;
}

void CPreferenceElementComposite::SetHandlers(XML_ParserStruct* parser)
{
    XML_SetElementHandler(parser, XMLStartHandlerComposite, XMLEndHandlerComposite);
    XML_SetCharacterDataHandler(parser, XMLCharHandlerElement);
}

// ----------------------------------------------------------------------- chapter

CPreferenceChapter::CPreferenceChapter(const wchar_t* tag) : CPreferenceItem(tag) {}
CPreferenceChapter::CPreferenceChapter(const CPreferenceChapter&) = default;
CPreferenceChapter::~CPreferenceChapter() = default;

bool CPreferenceChapter::_Insert(CPreferenceChapter* chapter)
{
    // As in the composite, the chapter keeps only a plain pointer and the last one inserted under
    // a tag wins. Sub-chapters and elements live in separate maps, so one tag can occur in both.
    if (chapter)
        m_chapters[chapter->GetTag()] = chapter;
    return true;
}

bool CPreferenceChapter::_Insert(CPreferenceElement* element)
{
    if (element)
        m_elements[element->GetTag()] = element;
    return true;
}

CPreferenceChapter* CPreferenceChapter::FindChapter(const std::wstring& tag) const
{
    const auto it = m_chapters.find(tag);
    return it == m_chapters.end() ? nullptr : it->second;
}

CPreferenceElement* CPreferenceChapter::FindElement(const std::wstring& tag) const
{
    const auto it = m_elements.find(tag);
    return it == m_elements.end() ? nullptr : it->second;
}

bool CPreferenceChapter::Save(MSAXWriter& writer)
{
    writer.WriteStartTag(m_tag.c_str());
    try {
        for (auto& [tag, chapter] : m_chapters)
            chapter->Save(writer);
        for (auto& [tag, element] : m_elements)
            element->Save(writer);
    } catch (...) {
        // The end tag is written even when a child throws, for example on text the writer cannot
        // encode. As the exception climbs, each enclosing chapter closes its own tag too.
        writer.WriteEndTag(m_tag.c_str());
        throw;
    }
    writer.WriteEndTag(m_tag.c_str());
    return true;
}

bool CPreferenceChapter::Save(MXMLWriter& writer)
{
    writer.WriteStartTag(m_tag.c_str());
    try {
        for (auto& [tag, chapter] : m_chapters)
            chapter->Save(writer);
        for (auto& [tag, element] : m_elements)
            element->Save(writer);
    } catch (...) {
        writer.WriteEndTag(m_tag.c_str());
        throw;
    }
    writer.WriteEndTag(m_tag.c_str());
    return true;
}

// A chapter takes no value from text. The chapter callbacks never call this.
bool CPreferenceChapter::Load(const std::wstring&)
{
    return false;
}

void CPreferenceChapter::Dump(int& level)
{
    // The level is raised for the chapter and its content and restored at the end, so siblings
    // start from the same number.
    ++level;
    _DumpLevel(level);
    for (auto& [tag, chapter] : m_chapters)
        chapter->Dump(level);
    for (auto& [tag, element] : m_elements)
        element->Dump(level);
    --level;
}

void CPreferenceChapter::SetHandlers(XML_ParserStruct* parser)
{
    XML_SetElementHandler(parser, XMLStartHandlerChapter, XMLEndHandlerChapter);
    XML_SetCharacterDataHandler(parser, XMLCharHandlerChapter);
}

// -------------------------------------------------------------------------- root

CPreferenceRoot::CPreferenceRoot(const wchar_t* tag) : CPreferenceChapter(tag), m_load(nullptr) {}
// m_load points to a local of a running Load, so a copy must not take it over.
CPreferenceRoot::CPreferenceRoot(const CPreferenceRoot& other) : CPreferenceChapter(other), m_load(nullptr) {}
CPreferenceRoot::~CPreferenceRoot() = default;

bool CPreferenceRoot::Save(const std::wstring& path)
{
    MXMLWriter writer(XML_ENCODING_UTF16);
    // Opening truncates a file already at this path. If a child throws later, the writer's
    // destructor closes the file.
    if (!writer.Open(path.c_str())) {
        writer.Close();
        return false;
    }
    CPreferenceChapter::Save(writer);
    writer.Close();
    return true;
}

void CPreferenceRoot::Dump()
{
    int level = 0;
    // Starting from 0, the root reports at level 1, its plain elements also at 1 and its direct
    // sub-chapters at 2.
    CPreferenceChapter::Dump(level);
}

// Reads the whole file into memory before parsing, so a missing, irregular or short-read file
// leaves the tree untouched. Once parsing has begun, values are stored as their end tags arrive,
// and a later error returns false without restoring the earlier ones.
bool CPreferenceRoot::Load(const std::wstring& path)
{
    const std::string fsPath = hvn::win::ToFsPath(path);
    struct stat st;
    if (stat(fsPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const size_t size = static_cast<size_t>(st.st_size);
    std::string buffer(size, '\0');
    FILE* f = std::fopen(fsPath.c_str(), "rb");
    if (!f)
        return false;
    const size_t got = size ? std::fread(buffer.data(), 1, size, f) : 0;
    std::fclose(f);
    if (got < size)
        return false;

    // No encoding is forced, so expat goes by the byte order mark and the declaration. The
    // callbacks receive UTF-8 in any case, also for the UTF-16 files that Save writes.
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser)
        return false;
    LoadState state;
    state.parser = parser;
    // A settings file has no use for a document type: one stops the load before any entity
    // it declares can be expanded, and nothing outside the file is ever opened.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetStartDoctypeDeclHandler(parser, [](void* root, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        if (LoadState* s = static_cast<CPreferenceRoot*>(root)->GetLoadState()) {
            s->failed = true;
            XML_StopParser(s->parser, XML_FALSE);
        }
    });
    // The root is on the stack before parsing starts. The document's outermost start tag is
    // therefore looked up among the root's children and, if it matches none, passed over; its end
    // tag pops the root when the name equals m_tag.
    state.stack.emplace_back(m_tag, this);
    m_load = &state;
    // The callbacks cast this pointer back to CPreferenceRoot*, so it has to be passed as exactly
    // that type.
    XML_SetUserData(parser, this);
    SetHandlers(parser);
    bool ok = true;
    size_t at = 0;
    do {
        // XML_Parse takes an int length, so larger files go in pieces: 3000000000 bytes become
        // 2147483647 and then 852516353, marked as last. An empty file still makes one final call
        // with length 0, which expat rejects for having no element.
        const size_t piece = std::min<size_t>(size - at, INT_MAX);
        const bool last = at + piece == size;
        if (XML_Parse(parser, buffer.data() + at, static_cast<int>(piece), last ? XML_TRUE : XML_FALSE) !=
            XML_STATUS_OK) {
            ok = false;
            break;
        }
        at += piece;
    } while (at < size);
    XML_ParserFree(parser);
    // The state ends with this function, so the pointer to it is cleared before returning.
    m_load = nullptr;
    return ok && !state.failed;
}

// ---------------------------------------------------------------- expat callbacks

namespace {

CPreferenceRoot::LoadState* State(void* root)
{
    return static_cast<CPreferenceRoot*>(root)->GetLoadState();
}

std::wstring Name(const char* name)
{
    return hvn::win::Utf8ToWide(name);
}

void Install(CPreferenceRoot::LoadState& s)
{
    // Expat holds one set of handlers at a time, so those of the item now on top must be put back
    // after a pop. After the root's own end the stack is empty and there is nothing to install.
    if (!s.stack.empty())
        s.stack.back().second->SetHandlers(s.parser);
}

// No exception may cross expat: a failing item stops the load.
template <typename F>
void Guarded(void* root, F&& body)
{
    CPreferenceRoot::LoadState* s = State(root);
    // Expat may still deliver some callbacks after XML_StopParser; the failed flag makes them do
    // nothing. The test for an empty stack lets the bodies use stack.back() freely.
    if (!s || s->failed || s->stack.empty())
        return;
    try {
        body(*s);
    } catch (...) {
        s->failed = true;
        XML_StopParser(s->parser, XML_FALSE);
    }
}

void Push(CPreferenceRoot::LoadState& s, const std::wstring& tag, CPreferenceItem* item)
{
    // The stack holds a plain pointer, so the item has to stay alive until its end tag has been
    // handled.
    s.stack.emplace_back(tag, item);
    item->SetHandlers(s.parser);
}

void PopIfOwnEnd(CPreferenceRoot::LoadState& s, const char* name)
{
    // End tags of passed-over elements arrive here as well. They were never pushed, so a name that
    // differs from the top entry leaves the stack alone: inside "view", the end of an unknown "x"
    // changes nothing.
    if (Name(name) != s.stack.back().first)
        return;
    s.stack.pop_back();
    Install(s);
}

} // namespace

void XMLStartHandlerChapter(void* root, const char* name, const char**)
{
    Guarded(root, [&](CPreferenceRoot::LoadState& s) {
        // Drops what is left from before, such as line breaks gathered between the children of a
        // collection, so that a value starts with empty text.
        s.text.clear();
        auto* chapter = dynamic_cast<CPreferenceChapter*>(s.stack.back().second);
        if (!chapter)
            return;
        const std::wstring tag = Name(name);
        if (CPreferenceChapter* sub = chapter->FindChapter(tag)) {
            Push(s, tag, sub);
        } else if (CPreferenceElement* element = chapter->FindElement(tag)) {
            s.stack.emplace_back(tag, element);
            // A collection is told before its first child arrives; this is why the push is written
            // out here instead of going through Push.
            if (auto* collection = dynamic_cast<CPreferenceElementCollection*>(element))
                collection->OnStartXmlParsing();
            element->SetHandlers(s.parser);
        }
        // Otherwise passed over: its children are matched against this chapter.
    });
}

void XMLEndHandlerChapter(void* root, const char* name)
{
    Guarded(root, [&](CPreferenceRoot::LoadState& s) { PopIfOwnEnd(s, name); });
}

// Text directly inside a chapter, usually white space between elements, is dropped.
void XMLCharHandlerChapter(void*, const char*, int) {}

void XMLStartHandlerSimple(void* root, const char*, const char**)
{
    // The value's own start tag was handled by its container; this runs for elements nested inside
    // it, which are not pushed.
    Guarded(root, [&](CPreferenceRoot::LoadState& s) { s.text.clear(); });
}

void XMLEndHandlerSimple(void* root, const char* name)
{
    Guarded(root, [&](CPreferenceRoot::LoadState& s) {
        // Load has to run before the pop, while the item is still on top. For "<size>12</size>"
        // the container's handler pushed the item, the text handler gathered "12", and Load
        // receives it here; an empty element gives Load an empty string.
        s.stack.back().second->Load(s.text);
        s.text.clear();
        PopIfOwnEnd(s, name);
    });
}

void XMLCharHandlerElement(void* root, const char* text, int length)
{
    Guarded(root, [&](CPreferenceRoot::LoadState& s) {
        // Expat may deliver one run of text in several calls, so the parts are appended. They are
        // not zero-terminated, hence the explicit length.
        s.text += hvn::win::Utf8ToWide(std::string_view(text, static_cast<size_t>(length)));
    });
}

void XMLStartHandlerCollection(void* root, const char* name, const char**)
{
    Guarded(root, [&](CPreferenceRoot::LoadState& s) {
        s.text.clear();
        auto* collection = dynamic_cast<CPreferenceElementCollection*>(s.stack.back().second);
        if (!collection)
            return;
        // CreateItem is not given the tag, so children of any name ask for an item. Null passes
        // the child over, and the collection's handlers stay in place.
        if (CPreferenceItem* item = collection->CreateItem())
            Push(s, Name(name), item);
    });
}

void XMLEndHandlerCollection(void* root, const char* name)
{
    Guarded(root, [&](CPreferenceRoot::LoadState& s) { PopIfOwnEnd(s, name); });
}

void XMLStartHandlerComposite(void* root, const char* name, const char**)
{
    Guarded(root, [&](CPreferenceRoot::LoadState& s) {
        s.text.clear();
        auto* composite = dynamic_cast<CPreferenceElementComposite*>(s.stack.back().second);
        if (!composite)
            return;
        const std::wstring tag = Name(name);
        // Unlike a collection, a composite has a fixed set of elements: a child is matched by tag,
        // and one that is not found is passed over.
        if (CPreferenceElement* element = composite->FindElement(tag))
            Push(s, tag, element);
    });
}

void XMLEndHandlerComposite(void* root, const char* name)
{
    // Leaving a composite needs the same steps as leaving a collection: pop on its own end tag,
    // then bring back the container's handlers.
    XMLEndHandlerCollection(root, name);
}
