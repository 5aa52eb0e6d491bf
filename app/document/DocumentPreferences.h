#pragma once
// The preference elements the document and the part import read, with their defaults;
// made (where missing) in the application's preference root when the document is built.
class CPreferencesRP;

void AddDocumentPreferences(CPreferencesRP& root);
