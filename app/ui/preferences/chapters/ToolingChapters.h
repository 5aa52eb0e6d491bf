#pragma once
// The tooling module's settings: "Module_Settings/Tooling", what the user last entered in
// the tooling tools (most of it also read from the older registry values), and the root's
// "Tooling", the process parameters of the tooling steps in six sub-chapters.
#include <memory>

#include "ui/preferences/elements/PreferenceElements.h"

// Registry key the module chapter's older values are imported from.
inline constexpr const wchar_t* kToolingRegistryKey = L"SOFTWARE\\Harrowgrove\\CorvanV\\Tooling";

class CPreferencesRPModulesTooling : public CPreferencesChapterRP {
public:
    CPreferencesRPModulesTooling();
};

class CPreferencesRPTooling : public CPreferencesChapterRP {
public:
    CPreferencesRPTooling();
};
