#include "shell/ApplicationPreferences.h"

#include "ui/preferences/CPreferencesRP.h"

namespace Corvan {

namespace {

// The chapter at the path below `parent`, made where missing. Tags are string literals.
CPreferencesChapterRP* Chapter(CPreferencesChapterRP& parent, const wchar_t* tag)
{
    if (auto* found = dynamic_cast<CPreferencesChapterRP*>(parent.FindChapter(tag)))
        return found;
    return parent.AddChapter(std::make_unique<CPreferencesChapterRP>(tag));
}

CPreferencesChapterRP* TopChapter(CPreferencesRP& root, const wchar_t* tag)
{
    if (auto* found = dynamic_cast<CPreferencesChapterRP*>(root.FindChapter(tag)))
        return found;
    return root.AddChapter(std::make_unique<CPreferencesChapterRP>(tag));
}

template <class T>
void Element(CPreferencesChapterRP* chapter, const wchar_t* tag, T value)
{
    if (chapter && !chapter->FindElement(tag))
        chapter->AddElement<CPreferencesElementSimpleRP<T>>(value, tag);
}

} // namespace

void AddApplicationPreferences(CPreferencesRP& root)
{
    CPreferencesChapterRP* import = TopChapter(root, L"Import");
    Element<int32_t>(import, L"memory_state_stl", 0);
    Element<int32_t>(import, L"memory_state_project", 0);
    if (import) {
        Element<bool>(Chapter(*import, L"STL"), L"ask_mem_state_conversions", true);
        Element<bool>(Chapter(*import, L"Auto_Unit_Conversion"), L"link_to_machine_setup", true);
    }
    CPreferencesChapterRP* view = TopChapter(root, L"View");
    Element<bool>(view, L"show_part_name", true);
    Element<int32_t>(view, L"show_path_in_name", 0);
}

} // namespace Corvan
