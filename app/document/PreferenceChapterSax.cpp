#include "document/project/PreferenceChapterSax.h"

#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/xml/PreferenceTree.h"

bool CorvanSAXPreference::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_chapter)
        return false;
    if (CPreferenceChapter* chapter = m_chapter->FindChapter(tag)) {
        auto child = std::make_shared<CorvanSAXPreference>(chapter);
        m_children.push_back(child);
        reader.PushTagHandler(child.get());
        return true;
    }
    if (CPreferenceElement* element = m_chapter->FindElement(tag)) {
        std::wstring text;
        reader.ReadValue(text);
        element->Load(text);
        return true;
    }
    return false;
}
