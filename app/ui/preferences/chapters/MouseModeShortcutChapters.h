#pragma once
// The keyboard shortcuts of mouse modes as the preferences keep them: a list of modes, each
// with its two identifiers, its name and its list of shortcuts of four bytes (Ctrl, Shift,
// Alt, virtual-key code; their tags sort, and so are saved, in that order). Bytes are kept as
// numbers 0 to 255.
#include <cstdint>
#include <string>

#include "ui/preferences/elements/PreferenceElements.h"

class CPreferencesRP;

class CPreferencesRPModeShortcut : public CPreferencesChapterRP {
public:
    CPreferencesRPModeShortcut();
    CPreferencesElementSimpleRP<int32_t>* ctrl = nullptr;
    CPreferencesElementSimpleRP<int32_t>* shift = nullptr;
    CPreferencesElementSimpleRP<int32_t>* alt = nullptr;
    CPreferencesElementSimpleRP<int32_t>* key = nullptr;
};

class CPreferencesRPModeShortcuts : public CPreferencesChapterRP {
public:
    CPreferencesRPModeShortcuts();
    CPreferencesElementSimpleRP<int32_t>* first = nullptr;
    CPreferencesElementSimpleRP<int32_t>* second = nullptr;
    CPreferencesElementSimpleRP<std::wstring>* name = nullptr;
    CPreferencesElementCollectionChapterRP<CPreferencesRPModeShortcut>* shortcuts = nullptr;
};

using CPreferencesRPModeShortcutList = CPreferencesElementCollectionChapterRP<CPreferencesRPModeShortcuts>;

// The list in the root's chapter "Mouse_Mode_Shortcuts", made on first use; null only when
// a chapter of another kind holds that tag.
CPreferencesRPModeShortcutList* EnsureModeShortcutList(CPreferencesRP& root);
