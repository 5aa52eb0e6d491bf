#pragma once
// Reads a tree of preference values from XML into an existing preference chapter: element
// names are the names of the chapter's sub-chapters and elements, so a subtree written from
// a chapter reads back into it. The reader writes nothing.
#include <memory>
#include <string>
#include <vector>

#include "xmlpersist/SAXPersist.h"

class CPreferenceChapter;

class CorvanSAXPreference : public ISAXPersist {
public:
    explicit CorvanSAXPreference(CPreferenceChapter* chapter) : m_chapter(chapter) {}

    // A sub-chapter goes to a reader of its own, an element takes the text as its value,
    // anything else is skipped with its subtree.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return true; }

private:
    CPreferenceChapter* m_chapter;
    std::vector<std::shared_ptr<CorvanSAXPreference>> m_children;
};
