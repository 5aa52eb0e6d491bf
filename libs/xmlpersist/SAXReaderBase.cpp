#include "xmlpersist/xml/SAXReaderBase.h"

#include <string_view>

#include "xmlpersist/MStreamText.h"

namespace HvnSAX {

MSAXReaderImpBase::MSAXReaderImpBase(MSAXReader* reader, ReaderReferenceTable* references)
    : m_reader(reader), m_references(references)
{
}

MSAXReaderImpBase::~MSAXReaderImpBase()
{
    _DeleteHelpers();
}

void MSAXReaderImpBase::_DeleteHelpers()
{
    // Newest first: a helper nested in another's element may work on what that one owns.
    for (auto it = m_helpers.rbegin(); it != m_helpers.rend(); ++it)
        delete *it;
    m_helpers.clear();
}

void MSAXReaderImpBase::InitHelpersAfterLoading()
{
    for (ISAXPersistHelper* helper : m_helpers)
        helper->InitAfterLoading();
}

void MSAXReaderImpBase::PushTagHandler(ISAXPersist* handler)
{
    if (!handler)
        return;
    handler->SetDefaults();
    if (m_handlers.empty())
        m_handlers.push_back(handler);
    else
        m_handlers.back() = handler;
}

void MSAXReaderImpBase::PushTagHandlerHelper(ISAXPersistHelper* helper)
{
    if (!helper)
        return;
    m_helpers.push_back(helper);
    PushTagHandler(helper);
}

const std::wstring& MSAXReaderImpBase::GetCharacterData()
{
    return m_value;
}

std::wstring MSAXReaderImpBase::ReadAttribute(const std::wstring& name)
{
    return MXMLExpat::ReadAttribute(name);
}

std::wstring MSAXReaderImpBase::GetParentTag(int level)
{
    return MXMLExpat::GetParentTag(level);
}

unsigned int MSAXReaderImpBase::GetNumParentTags()
{
    return MXMLExpat::GetNumParentTags();
}

bool MSAXReaderImpBase::_HandleTag(const std::wstring& tag)
{
    if (m_handlers.empty())
        return false;
    m_handlers.push_back(m_handlers.back());
    ISAXPersist* top = m_handlers.back();
    if (tag == std::wstring_view(L"id")) {
        unsigned int id = 0;
        MStreamTextIn in(m_value);
        in >> id;
        // 0 stands for null; an id that is no number defines nothing.
        if (top && !in.fail() && id != 0) {
            top->SetID(id);
            m_references->objects[id] = top->GetReference();
        }
        return true;
    }
    return top ? top->HandleTag(tag, *m_reader) : false;
}

void MSAXReaderImpBase::_OnChunkParsed()
{
    if (m_reader)
        m_reader->OnBlockParsed();
}

void MSAXReaderImpBase::_HandleEndTag(const std::wstring& tag)
{
    if (m_handlers.size() != m_tagStack.size() + 1)
        return;
    m_handlers.pop_back();
    if (tag != std::wstring_view(L"id") && !m_handlers.empty() && m_handlers.back())
        m_handlers.back()->HandleEndTag(tag);
}

void MSAXReaderImpBase::_StartParse(ISAXPersist* root)
{
    m_handlers.clear();
    _DeleteHelpers();
    m_handlers.push_back(root);
    m_references->Reset();
}

void MSAXReaderImpBase::_ResolveReferences()
{
    // Copy: a resolver may register further objects.
    const std::set<ISAXPersist*> resolvers = m_references->resolvers;
    for (ISAXPersist* object : resolvers)
        object->ResolveReferences(*m_reader);
}

} // namespace HvnSAX
