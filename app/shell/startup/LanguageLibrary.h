#pragma once
// The language library: every text, menu and dialog template of the program comes from the
// library of the user-interface language that the product definition names. A library that
// is missing, or whose string 139 does not spell its language's name, stops start-up.
#include <cstdint>
#include <string>

#include "platform/mfc/CString.h"

// The names of language codes 0 ("Unknown") to 9; empty outside.
const wchar_t* GetLanguageName(int32_t code);
// "Corvan_<Language>.dll" for the codes that have a library (1-7 and 9); null otherwise.
const wchar_t* GetLanguageLibraryFile(int32_t code);
// Finds the position of an exactly spelled name in the table; -1 when absent.
int32_t FindLanguageCode(const std::wstring& name);

// Loads the library of the product definition's language and makes it the source of every
// resource the framework loads. On failure it shows "Resource Dll not found!" or
// "Resource Dll is not the <name> Dll!" (fixed English: no library translates them) and
// returns false; a library loaded but not identified stays the resource source.
bool LoadLanguageLibrary();
// As above for a given language code.
bool LoadLanguageLibrary(int32_t code);
// The string resource of the id into `text` (empty when there is none); returns it.
CString& LoadResourceString(CString& text, UINT id);

class IResStringWrapper;
// The texts every library loads by id (the common library's hook): the language library's
// string first, then the libraries' own table of the resource-string library.
IResStringWrapper* GetProgramTextWrapper();
