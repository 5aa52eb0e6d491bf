#pragma once
// The preference elements the application shell reads and writes itself: the import
// questions and start states ("Import", "Import/STL", "Import/Auto_Unit_Conversion") and the
// part list's display options ("View") and the working folder ("General"). Added to the
// preference root when it lacks them, before the saved set is read.
class CPreferencesRP;

namespace Corvan {
void AddApplicationPreferences(CPreferencesRP& root);
} // namespace Corvan
