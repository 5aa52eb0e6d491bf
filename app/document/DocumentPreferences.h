#pragma once
// The preference elements of the document that no chapter of the tree builds (the surface
// converter's switches, the platform question), with their defaults. The
// application adds them before it reads the saved preferences, so that saved values reach
// them; the document adds any that are still missing when it is built (they then start
// with their defaults).
class CPreferencesRP;

void AddDocumentPreferences(CPreferencesRP& root);
