#pragma once
// "Nesting": the placement of parts on the platform. It holds no elements of its own, only
// "Packing" (spacings, container and the packing run's choices) and "Brimfold" (the name of
// the packing profile in use and whether it was changed since it was chosen).
#include <memory>

#include "ui/preferences/elements/PreferenceElements.h"

class CPreferencesRPPacking : public CPreferencesChapterRP {
public:
    static constexpr const wchar_t* kTag = L"Packing";
    CPreferencesRPPacking();
};

class CPreferencesRPBrimfold : public CPreferencesChapterRP {
public:
    static constexpr const wchar_t* kTag = L"Brimfold";
    CPreferencesRPBrimfold();
};

// "Nesting" with "Packing" then "Brimfold".
std::unique_ptr<CPreferencesChapterRP> MakeNestingChapter();
