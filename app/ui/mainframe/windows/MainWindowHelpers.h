#pragma once
// What the print queue module's worker code reads of the main window: the program's API
// provider and the folder its files start in.
#include <string>

class CorvanApiProvider;

// The provider the main frame answers; null without a main frame.
CorvanApiProvider* GetMainWindowApiProvider();
// The active document's folder; without a document path the folder the program's file
// dialogs start in.
std::wstring GetDocumentFolder();
// The path without its last component ("C:\Parts\a.stl" gives "C:\Parts", "C:\a.stl"
// gives "C:\"); either separator counts.
std::wstring RemoveFileSpec(const std::wstring& path);
