#pragma once
// The program's document type on file extensions in the registry: registered in the
// machine's and the user's classes, unregistered only where it is the program's own, and
// read back as the shell sees it.

// Registers "CorvanRP.Document" (associate) or takes it off (not). True when a registry
// value changed.
bool SetDocumentAssociation(const wchar_t* extension, bool associate);

// In HKEY_LOCAL_MACHINE, then HKEY_CURRENT_USER, under "SOFTWARE\Classes": the extension's
// default value becomes the type unless it holds it already (letter case aside). A machine
// hive that denies writing counts as done. True when either hive succeeded.
bool RegisterDocumentType(const wchar_t* extension, const wchar_t* type, bool& changed);
// The user's hive, then, when that went well, the machine's: a default value naming the
// type becomes empty; one naming another program stays (and counts as success).
bool UnregisterDocumentType(const wchar_t* extension, const wchar_t* type, bool& changed);

// The association switches of "File_Associations" from the classes the shell reads
// (".cvx", ".stl", ".HvnAMX"): set when the extension's default value is the program's type.
void ReadFileAssociationsFromRegistry();
