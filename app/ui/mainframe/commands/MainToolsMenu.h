#pragma once
// The main-tools pop-up of the selection mouse mode: the fix and the measure tools, with
// the images of the main-tools toolbar, made anew for each request.
#include "platform/mfc/CWnd.h"

class MPopupMenu;

// Replaces the process's main-tools menu by a new one; `owner` keeps its hidden window.
void BuildMainToolsMenu(CWnd* owner);
// The menu at the point of the window's client area, tracked with the left button; the main
// window receives its commands. Nothing before a menu was built.
void TrackMainToolsMenu(CWnd* window, int x, int y);
// The current menu, null before the first build.
MPopupMenu* GetMainToolsMenu();
// Takes the menu and its hidden window down; the main frame calls it when it goes.
void DestroyMainToolsMenu();
