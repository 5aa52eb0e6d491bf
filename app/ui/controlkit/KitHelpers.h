#pragma once
// Helpers the pages, frames and dialogs share: whether the classic look is in force, line
// ends for edit controls, comparisons with language texts, system error texts and the
// search of commands and submenus in nested menus.
#include "platform/mfc/CString.h"
#include "platform/win/controls/Menu.h"
#include "ui/controlkit/SystemErrorText.h"

namespace controlkit {

// The window's class name compared with the name (64 characters at most are read).
bool IsWindowClass(HWND window, const wchar_t* name, bool ignoreCase = true);
// Whether a button of the style takes the flat look: check boxes, radio buttons and
// three-state boxes (and split buttons when asked), unless they are push-like.
bool TakesFlatLook(DWORD style, bool splitButtonsToo);

// True when the theme module cannot be loaded, lacks its theme queries, or either answers
// that no theme is in force.
bool IsClassicLook();

// Every LF not already preceded by a CR gets one, as multi-line edits need.
void ToCrLf(CString& text);

// The comparison of the language text of the id with the string.
int CompareWithText(const CString& text, UINT textId);
int CompareWithTextNoCase(const CString& text, UINT textId);

// Depth first: the (sub)menu that holds the command and the command's position in it.
bool FindMenuCommand(HMENU menu, UINT command, HMENU& holder, int& position);
// Depth first: the menu that holds the submenu and its position; false for an invalid
// submenu or one not found.
bool FindSubMenu(HMENU menu, HMENU subMenu, HMENU& holder, int& position);

} // namespace controlkit
