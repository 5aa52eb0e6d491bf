#pragma once
// The preference elements the document and the part import read, with their defaults. The
// application adds them before it reads the saved preferences, so that saved values reach
// them; the document adds any that are still missing when it is built (they then start
// with their defaults).
class CPreferencesRP;

void AddDocumentPreferences(CPreferencesRP& root);
