#pragma once
// "CorvanLite": what the simplified front ends remember. "Tools" holds the last values of
// the light edition's tool sub-pages, "PreparePlatform" the duplicate sub-page's count,
// "Preferences_Kyvern" everything the Kyvern edition keeps (material, styles, job folder
// and name, nesting flags, its seven display colours). Nothing here is mirrored to the
// registry; readers take the values when they need them.
#include <cstdint>
#include <string>

#include "ui/preferences/elements/PreferenceElements.h"

// A millimetre and an inch value written as the shortest text of each (six significant
// digits, "0.1 0.01"), as the front ends' files have them.
class CPreferencesElementPairRP : public CPreferencesElementDualRP<float> {
public:
    CPreferencesElementPairRP(float mm, float inch, const wchar_t* tag) : CPreferencesElementDualRP<float>(mm, inch, tag) {}
    bool Save(MSAXWriter& writer) override { return preferencetext::WriteElement(writer, m_tag, PairText()); }
    bool Save(MXMLWriter& writer) override { return preferencetext::WriteElement(writer, m_tag, PairText()); }
    std::wstring PairText() const;
};

class CPreferencesRPTools : public CPreferencesChapterRP {
public:
    static constexpr const wchar_t* kTag = L"Tools";
    CPreferencesRPTools();

    CPreferencesElementPairRP* translateX = nullptr;
    CPreferencesElementPairRP* translateY = nullptr;
    CPreferencesElementPairRP* translateZ = nullptr;
    CPreferencesElementPairRP* rotateX = nullptr;
    CPreferencesElementPairRP* rotateY = nullptr;
    CPreferencesElementPairRP* rotateZ = nullptr;
    CPreferencesElementSimpleRP<float>* rescaleFactor = nullptr;
    CPreferencesElementSimpleRP<bool>* polylineCutRounding = nullptr;
    CPreferencesElementSimpleRP<float>* polylineCutRoundingValue = nullptr;
    CPreferencesElementSimpleRP<bool>* polylineCutClearance = nullptr;
    CPreferencesElementSimpleRP<float>* polylineCutClearanceValue = nullptr;
    CPreferencesElementSimpleRP<int32_t>* teethCutType = nullptr;
    CPreferencesElementSimpleRP<bool>* teethCutRounded = nullptr;
    CPreferencesElementSimpleRP<bool>* teethCutClearance = nullptr;
    CPreferencesElementSimpleRP<float>* teethCutClearanceValue = nullptr;
    CPreferencesElementSimpleRP<int32_t>* offsetType = nullptr;
    CPreferencesElementPairRP* offsetDistance = nullptr;
    CPreferencesElementSimpleRP<int32_t>* hollowType = nullptr;
    CPreferencesElementPairRP* hollowThickness = nullptr;
};

class CPreferencesRPPreparePlatform : public CPreferencesChapterRP {
public:
    static constexpr const wchar_t* kTag = L"PreparePlatform";
    CPreferencesRPPreparePlatform();

    CPreferencesElementSimpleRP<int32_t>* duplicateCopies = nullptr;
};

class CPreferencesRPKyvern : public CPreferencesChapterRP {
public:
    static constexpr const wchar_t* kTag = L"Preferences_Kyvern";
    static constexpr int kColourCount = 7;
    CPreferencesRPKyvern();

    // -1: no material chosen.
    CPreferencesElementSimpleRP<int32_t>* modelMaterial = nullptr;
    CPreferencesElementSimpleRP<int32_t>* buildStyle = nullptr;
    CPreferencesElementSimpleRP<int32_t>* supportStyle = nullptr;
    CPreferencesElementSimpleRP<int32_t>* surfaceQuality = nullptr;
    CPreferencesElementSimpleRP<std::wstring>* folder = nullptr;
    CPreferencesElementSimpleRP<std::wstring>* fileName = nullptr;
    CPreferencesElementSimpleRP<bool>* saveCorvanFile = nullptr;
    CPreferencesElementSimpleRP<bool>* showMergeWarning = nullptr;
    CPreferencesElementSimpleRP<bool>* allowFlipping = nullptr;
    CPreferencesElementSimpleRP<bool>* allowRotation = nullptr;
    // The tray's even and odd stripes, glossy and matte parts, parts to reposition, parts
    // of an unfinished export and parts the machine correction left: the colour page's order.
    CPreferencesElementSimpleRP<MColor>* colours[kColourCount] = {};
};

class CPreferencesRPCorvanLite : public CPreferencesChapterRP {
public:
    static constexpr const wchar_t* kTag = L"CorvanLite";
    CPreferencesRPCorvanLite();

    CPreferencesRPTools* tools = nullptr;
    CPreferencesRPPreparePlatform* preparePlatform = nullptr;
    CPreferencesRPKyvern* kyvern = nullptr;
};

// The chapter of the registered preference root; null while there is none.
CPreferencesRPCorvanLite* CurrentEditionPreferences();
