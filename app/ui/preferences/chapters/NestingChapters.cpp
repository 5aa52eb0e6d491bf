/*
 * Creates the nesting settings with their defaults: each sub-chapter's constructor adds its own
 * elements, and the maker function puts both under one parent and hands the caller ownership of
 * the whole tree.
 */
#include "ui/preferences/chapters/NestingChapters.h"

#include <string>

CPreferencesRPPacking::CPreferencesRPPacking() : CPreferencesChapterRP(kTag)
{
    // Each dual takes its millimetre default first, then the inch one: 10 mm is about 0.394 inch,
    // rounded here to 0.4.
    AddDual(L"distance_between_parts", 10.0f, 0.4f);
    AddDual(L"distance_between_parts_enlarged", 10.0f, 0.4f);
    AddDual(L"distance_to_container", 10.0f, 0.4f);
    AddSimple<int32_t>(L"solving_speed", 1);
    AddSimple(L"interlocking_check", true);
    AddSimple(L"m_zmin_on_layer", false);
    AddSimple<int32_t>(L"all_or_selected", 1);
    AddSimple(L"priority", false);
    AddSimple<int32_t>(L"solution_mode", 1);
    AddSimple<int32_t>(L"freedom", 1);
    AddSimple(L"use_current_config", false);
    AddSimple(L"use_enlarged_border", false);
    AddSimple(L"container_height", -1.0); // not set
    AddSimple(L"skip_parts_automatically", true);
    AddSimple(L"end_nesting_automatically", true);
    AddSimple(L"use_custom_layer_thickness", false);
    // The suffix makes this a float element, whereas container_height, written without one, is a
    // double.
    AddSimple(L"custom_layer_thickness", 0.125f);
}

CPreferencesRPBrimfold::CPreferencesRPBrimfold() : CPreferencesChapterRP(kTag)
{
    AddSimple(L"current_profile", std::wstring());
    AddSimple(L"is_profile_modified", false);
}

std::unique_ptr<CPreferencesChapterRP> MakeNestingChapter()
{
    auto nesting = std::make_unique<CPreferencesChapterRP>(L"Nesting");
    nesting->AddChapter(std::make_unique<CPreferencesRPPacking>());
    nesting->AddChapter(std::make_unique<CPreferencesRPBrimfold>());
    return nesting;
}
