/*
 * Builds the element tree behind the mouse mode shortcuts: constructors create each entry's
 * elements with zero or empty defaults and keep plain pointers to them, and one lookup function
 * finds or creates the list of entries.
 */
#include "ui/preferences/chapters/MouseModeShortcutChapters.h"

#include "ui/preferences/CPreferencesRP.h"

CPreferencesRPModeShortcut::CPreferencesRPModeShortcut() : CPreferencesChapterRP(L"Mode_Shortcut")
{
    ctrl = AddSimple<int32_t>(L"b1_ctrl", 0);
    shift = AddSimple<int32_t>(L"b2_shift", 0);
    alt = AddSimple<int32_t>(L"b3_alt", 0);
    key = AddSimple<int32_t>(L"b4_key", 0);
}

CPreferencesRPModeShortcuts::CPreferencesRPModeShortcuts() : CPreferencesChapterRP(L"Mouse_Mode")
{
    first = AddSimple<int32_t>(L"value1", 0);
    second = AddSimple<int32_t>(L"value2", 0);
    name = AddSimple<std::wstring>(L"name", std::wstring());
    shortcuts = AddElement<CPreferencesElementCollectionChapterRP<CPreferencesRPModeShortcut>>(L"mode_shortcuts");
}

CPreferencesRPModeShortcutList* EnsureModeShortcutList(CPreferencesRP& root)
{
    CPreferencesChapterRP* chapter = root.EnsureChapterPath(L"Mouse_Mode_Shortcuts");
    if (!chapter)
        return nullptr;
    // An element already under this tag is never replaced. If it is of another class, the cast
    // gives null, so callers have to check the result.
    if (CPreferenceElement* e = chapter->FindElement(L"modes"))
        return dynamic_cast<CPreferencesRPModeShortcutList*>(e);
    return chapter->AddElement<CPreferencesRPModeShortcutList>(L"modes");
}
