#pragma once
// Opening web pages, help pages and documents through the desktop, with the program that
// the classes root registers for ".htm" files as the fallback for addresses. Programs
// start through the platform's launcher with an argument vector: no command line is ever
// composed for a shell.
#include "guicontrols/GuiControlsExport.h"
#include "platform/win/Types.h"

// Opens the address with the desktop's opener; when that fails, starts the program of the
// ".htm" association with the address as one argument, hidden for show command 0. False
// when neither could start anything.
HVN_GUI_API bool OPEN_URL(const wchar_t* address, int show = 1);
// Opens a page of "help\pages" beside the program, at "#anchor" when given. A missing
// page shows text 109 with its full path; a failed opening text 110 with the target.
HVN_GUI_API bool OPEN_HELP_FILE(const wchar_t* page, const wchar_t* anchor = nullptr);
// Opens a document: `location` 0 takes the name in the program's folder, 1 in its help
// pages, anything else as a complete path. When the desktop cannot open it, the program
// associated with its type is started with it; for a missing file the association comes
// from an empty temporary file of the same type (text 108 when that cannot be made).
HVN_GUI_API bool OPEN_FILE(const wchar_t* name, DWORD location);
