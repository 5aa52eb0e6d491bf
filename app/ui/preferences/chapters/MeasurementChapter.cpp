/*
 * Defines the measurement chapter: its constructor creates every element with its default and
 * keeps a typed pointer to each, so that other code can read settings without looking up tags.
 * Resetting goes through the base class and then empties the template lists. A free function finds
 * the chapter in the registered preference tree and yields null when it is not there.
 */
#include "ui/preferences/chapters/MeasurementChapter.h"

#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "ui/preferences/CPreferencesRP.h"

MFontMillimeters CPreferencesRPMeasurements::DefaultFont(const wchar_t* face)
{
    LOGFONTW system{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(system), &system);
    // Zeroed first, so that weight, width and style stay at their neutral values. Only the
    // character set is copied from the stock font; if that query failed it would be 0 as well. The
    // negative height asks for a character height of 13, not a cell height.
    LOGFONTW font{};
    font.lfHeight = -13;
    font.lfCharSet = system.lfCharSet;
    MLogFont::SetFaceName(font, face);
    MFontMillimeters out;
    out.SetLogFont(font);
    return out;
}

// The tags identify the elements in a saved set, so their mixed spellings, with and without "m_",
// have to stay as they are. Both fonts take the system's character set at the moment the chapter
// is made.
CPreferencesRPMeasurements::CPreferencesRPMeasurements() : CPreferencesChapterRP(kTag)
{
    const MColor yellow(1.0f, 1.0f, 0.0f, 1.0f);
    const MColor green(0.0f, 1.0f, 0.0f, 1.0f);
    drawFeatures = AddSimple(L"draw_features", true);
    extensionLines = AddSimple(L"extension_lines", true);
    textAligned = AddSimple(L"text_aligned", false);
    xyzDistances = AddSimple(L"xyz_distances", false);
    showLabel = AddSimple(L"show_label", false);
    arrows = AddSimple<int32_t>(L"arrows", 1);
    colorMeasurement = AddSimple(L"color_measurement", yellow);
    colorExtension = AddSimple(L"color_extension", yellow);
    colorText = AddSimple(L"color_text", MColor(0.0f, 0.0f, 0.0f, 1.0f));
    colorGrip = AddSimple(L"color_grip", green);
    colorFeatures = AddSimple(L"color_features", green);
    arrowWidth = AddSimple<int32_t>(L"arrow_width", 10);
    arrowHeight = AddSimple<int32_t>(L"arrow_height", 10);
    gripSize = AddSimple<int32_t>(L"grip_size", 5);
    font = AddSimple(L"font", DefaultFont());
    measureDiameter = AddSimple(L"measure_diameter", false);
    // The two lists take no default; they start without one and are emptied separately on reset.
    lastUsedTemplates = AddElement<CPreferencesElementCollectionSimpleRP<std::wstring>>(L"last_used_templates");
    lastUsedTemplatesFolder =
        AddElement<CPreferencesElementCollectionSimpleRP<std::wstring>>(L"last_used_templates_folder");
    annotationShowUserFont = AddSimple(L"m_annotation_show_user_font", true);
    deleteBoundingBoxMeasurements = AddSimple(L"m_is_delete_bbox_measurements", false);
    annoTextFont = AddSimple(L"anno_text_font", DefaultFont(L"Verdana"));
    annoColorText = AddSimple(L"anno_color_text", MColor(1.0f, 0.0f, 0.0f, 1.0f));
    annoArrowColor = AddSimple(L"anno_arrow_color", yellow);
    annoArrows = AddSimple<int32_t>(L"anno_arrows", 1);
    annoArrowWidth = AddSimple<int32_t>(L"anno_arrow_width", 10);
    annoArrowHeight = AddSimple<int32_t>(L"anno_arrow_height", 10);
    annoTextFixed = AddSimple(L"anno_text_fixed", true);
    brushSize = AddSimple<int32_t>(L"brush_size", 4);
    brushColor = AddSimple(L"brush_color", yellow);
    useToleranceRelative = AddSimple(L"use_tolerance_relative", true);
    useToleranceAbsolute = AddSimple(L"use_tolerance_absolute", true);
    toleranceRelative = AddSimple(L"tolerance_relative", 0.3f);
    // The second default is the first turned from millimetres into inches and rounded: 0.2 / 25.4
    // = 0.00787, given as 0.008.
    toleranceAbsolute = AddDual<double>(L"tolerance_absolute", 0.2, 0.008);
    toleranceCurrentMode = AddSimple<int32_t>(L"tolerance_current_mode", 0);
    advancedToleranceProfileName = AddSimple(L"advanced_tolerance_current_profile_name", std::wstring());
    showAdvancedToleranceType = AddSimple(L"show_advanced_tolerance_type", false);
    unit = AddSimple<int32_t>(L"unit", 0);
}

void CPreferencesRPMeasurements::ResetToDefaults()
{
    CPreferencesChapterRP::ResetToDefaults();
    // Cleared after the base reset, so the lists end empty whatever that reset does with
    // collections.
    lastUsedTemplates->Clear();
    lastUsedTemplatesFolder->Clear();
}

CPreferencesRPMeasurements* CurrentMeasurementPreferences()
{
    // The registered root, never one made on the way: a query must not create a tree.
    auto* root = dynamic_cast<CPreferencesRP*>(CorvanCore::IPreferences::GetInstance());
    // Both casts turn a null or an object of another class into null, so a foreign preference root
    // or an absent chapter gives the same answer as no root.
    return root ? dynamic_cast<CPreferencesRPMeasurements*>(root->FindChapterPath(CPreferencesRPMeasurements::kTag))
                : nullptr;
}
