#pragma once
// The fixture module's defaults ("Holdrex_Fit": General, Base_Plates, Fixtures, Base, Label,
// Beams) and its three display colours in the colours branch. Lengths are internal units at
// the scale in force when the chapter is made; the items read them when they are created.
#include <cstdint>
#include <string>

#include "common/MColor.h"
#include "guicontrols/drawing/MLogFont.h"
#include "ui/preferences/elements/PreferenceElements.h"

// The general chapter: the grid, the base-plate reference point and the height at which the
// module's centring puts the parts over the plates.
class CPreferencesRPHoldrexGeneral : public CPreferencesChapterRP {
public:
    CPreferencesRPHoldrexGeneral();
    // The parts' height is two user units unless the user unit is the millimetre (50 mm):
    // worked out again first, from the unit in force now.
    void ResetToDefaults() override;
    // 50 mm while the user unit is the millimetre, else two user units.
    static int32_t DefaultPartsHeight();

    CPreferencesElementSimpleRP<int32_t>* gridSpacing = nullptr;
    CPreferencesElementSimpleRP<int32_t>* referencePoint[3] = {nullptr, nullptr, nullptr};
    CPreferencesElementSimpleRP<int32_t>* defaultZPosParts = nullptr;

private:
    void TakePartsHeight();
};

class CPreferencesRPHoldrex : public CPreferencesChapterRP {
public:
    static constexpr const wchar_t* kTag = L"Holdrex_Fit";
    CPreferencesRPHoldrex();

    CPreferencesRPHoldrexGeneral* general = nullptr;
    CPreferencesChapterRP* basePlates = nullptr;
    CPreferencesChapterRP* fixtures = nullptr;
    CPreferencesChapterRP* base = nullptr;
    CPreferencesChapterRP* label = nullptr;
    CPreferencesChapterRP* beams = nullptr;
};

// "Holdrex_Fit" of the colours branch: base plates, fixture previews and beams, mirrored in
// the registry. Sets saved under the former tags ("Holdrex", "holdrex_base_plates") are read
// into these elements; only the new tags are written.
class CPreferencesRPColorsHoldrex : public CPreferencesChapterRP {
public:
    static constexpr const wchar_t* kTag = L"Holdrex_Fit";
    static constexpr const wchar_t* kFormerTag = L"Holdrex";
    CPreferencesRPColorsHoldrex();

    CPreferencesElementSimpleRP<MColor>* basePlates = nullptr;
    CPreferencesElementSimpleRP<MColor>* previewFixtures = nullptr;
    CPreferencesElementSimpleRP<MColor>* beams = nullptr;
};

// The label font the module engraves with: Verdana, height -16, weight 400, character set 1.
MFontMillimeters HoldrexLabelFont();
