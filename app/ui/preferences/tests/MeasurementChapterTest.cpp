// The chapter "Measurements": every element with its default, reset, the file round trip and
// the label fonts' record.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/gdi/GdiText.h"
#include "ui/preferences/chapters/MeasurementChapter.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

// The element's value in its written form; a collection gives its items joined by '|'.
template <class T>
bool TextIfSimple(CPreferenceElement* e, std::wstring& out)
{
    auto* simple = dynamic_cast<CPreferencesElementSimpleRP<T>*>(e);
    if (simple)
        out = preferencetext::ToText(simple->GetValue());
    return simple != nullptr;
}

std::wstring TextOf(CPreferenceElement* e)
{
    std::wstring out;
    if (TextIfSimple<bool>(e, out) || TextIfSimple<int32_t>(e, out) || TextIfSimple<float>(e, out) ||
        TextIfSimple<MColor>(e, out) || TextIfSimple<MFontMillimeters>(e, out) || TextIfSimple<std::wstring>(e, out))
        return out;
    if (auto* dual = dynamic_cast<CPreferencesElementDualRP<double>*>(e))
        return preferencetext::ToText(dual->GetValue(0)) + L" " + preferencetext::ToText(dual->GetValue(1));
    if (auto* list = dynamic_cast<CPreferencesElementCollectionSimpleRP<std::wstring>*>(e)) {
        for (const std::wstring& item : list->GetValues())
            out += (out.empty() ? L"" : L"|") + item;
        return out;
    }
    return L"<unknown element type>";
}

struct Default {
    const wchar_t* tag;
    const wchar_t* text;
};

// In construction order; "unit" is the view's own.
const Default kDefaults[] = {
    {L"draw_features", L"true"},
    {L"extension_lines", L"true"},
    {L"text_aligned", L"false"},
    {L"xyz_distances", L"false"},
    {L"show_label", L"false"},
    {L"arrows", L"1"},
    {L"color_measurement", L"1.000000 1.000000 0.000000 1.000000"},
    {L"color_extension", L"1.000000 1.000000 0.000000 1.000000"},
    {L"color_text", L"0.000000 0.000000 0.000000 1.000000"},
    {L"color_grip", L"0.000000 1.000000 0.000000 1.000000"},
    {L"color_features", L"0.000000 1.000000 0.000000 1.000000"},
    {L"arrow_width", L"10"},
    {L"arrow_height", L"10"},
    {L"grip_size", L"5"},
    {L"font", L"0 0 0 -13 0 0 0 0 0 0 0 0 0 0.000000 Arial"},
    {L"measure_diameter", L"false"},
    {L"last_used_templates", L""},
    {L"last_used_templates_folder", L""},
    {L"m_annotation_show_user_font", L"true"},
    {L"m_is_delete_bbox_measurements", L"false"},
    {L"anno_text_font", L"0 0 0 -13 0 0 0 0 0 0 0 0 0 0.000000 Verdana"},
    {L"anno_color_text", L"1.000000 0.000000 0.000000 1.000000"},
    {L"anno_arrow_color", L"1.000000 1.000000 0.000000 1.000000"},
    {L"anno_arrows", L"1"},
    {L"anno_arrow_width", L"10"},
    {L"anno_arrow_height", L"10"},
    {L"anno_text_fixed", L"true"},
    {L"brush_size", L"4"},
    {L"brush_color", L"1.000000 1.000000 0.000000 1.000000"},
    {L"use_tolerance_relative", L"true"},
    {L"use_tolerance_absolute", L"true"},
    {L"tolerance_relative", L"0.300000"},
    {L"tolerance_absolute", L"0.200000 0.008000"},
    {L"tolerance_current_mode", L"0"},
    {L"advanced_tolerance_current_profile_name", L""},
    {L"show_advanced_tolerance_type", L"false"},
    {L"unit", L"0"},
};

void ExpectDefaults(const CPreferencesRPMeasurements& chapter)
{
    EXPECT_EQ(chapter.GetElements().size(), std::size(kDefaults));
    for (const Default& d : kDefaults) {
        CPreferenceElement* e = chapter.FindElement(d.tag);
        ASSERT_NE(e, nullptr) << hvn::win::WideToUtf8(d.tag);
        EXPECT_EQ(TextOf(e), d.text) << hvn::win::WideToUtf8(d.tag);
    }
}

// Every element away from its default, both lists filled.
void ChangeEverything(CPreferencesRPMeasurements& m)
{
    for (auto* b : {m.drawFeatures, m.extensionLines, m.textAligned, m.xyzDistances, m.showLabel, m.measureDiameter,
                    m.annotationShowUserFont, m.deleteBoundingBoxMeasurements, m.annoTextFixed, m.useToleranceRelative,
                    m.useToleranceAbsolute, m.showAdvancedToleranceType})
        b->SetValue(!b->GetValue());
    for (auto* i : {m.arrows, m.arrowWidth, m.arrowHeight, m.gripSize, m.annoArrows, m.annoArrowWidth,
                    m.annoArrowHeight, m.brushSize, m.toleranceCurrentMode, m.unit})
        i->SetValue(i->GetValue() + 3);
    for (auto* c : {m.colorMeasurement, m.colorExtension, m.colorText, m.colorGrip, m.colorFeatures, m.annoColorText,
                    m.annoArrowColor, m.brushColor})
        c->SetValue(MColor(0.25f, 0.5f, 0.75f, 0.5f));
    for (auto* f : {m.font, m.annoTextFont}) {
        MFontMillimeters font = f->GetValue();
        LOGFONTW log = font.GetLogFont();
        log.lfHeight = -20;
        log.lfWeight = 700;
        font.SetLogFont(log);
        f->SetValue(font);
    }
    m.toleranceRelative->SetValue(1.5f);
    m.toleranceAbsolute->SetValue(0, 0.05);
    m.toleranceAbsolute->SetValue(1, 0.002);
    m.advancedToleranceProfileName->SetValue(L"shop");
    m.lastUsedTemplates->AppendValue(L"report.xml");
    m.lastUsedTemplatesFolder->AppendValue(L"C:\\Templates");
}

CPreferencesRPMeasurements& Chapter()
{
    CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    if (!chapter)
        throw std::logic_error("the root has no measurement chapter");
    return *chapter;
}

TEST(MeasurementChapter, AFreshRootAndASetWithoutTheChapterHoldEveryDefault)
{
    preferencestest::TestRoot test{"measure-prefs-"};
    ExpectDefaults(Chapter());
    const std::string file = test.folder.File("no-measurements.xml");
    std::ofstream(file) << "<?xml version=\"1.0\"?><preferences><View></View></preferences>";
    ASSERT_TRUE(test.root->Load(hvn::win::Utf8ToWide(file)));
    ExpectDefaults(Chapter());
}

TEST(MeasurementChapter, ResetBringsBackEveryDefaultAndEmptiesBothTemplateLists)
{
    preferencestest::TestRoot test{"measure-prefs-"};
    CPreferencesRPMeasurements& chapter = Chapter();
    ChangeEverything(chapter);
    for (const Default& d : kDefaults)
        EXPECT_NE(TextOf(chapter.FindElement(d.tag)), d.text) << "changed: " << hvn::win::WideToUtf8(d.tag);
    chapter.ResetToDefaults();
    ExpectDefaults(chapter);
    EXPECT_TRUE(chapter.lastUsedTemplates->GetItems().empty());
    EXPECT_TRUE(chapter.lastUsedTemplatesFolder->GetItems().empty());
}

TEST(MeasurementChapter, EveryElementComesBackFromTheSavedSet)
{
    std::vector<std::wstring> written;
    testsupport::TempFolder folder("measure-prefs-file-");
    const std::wstring file = folder.WFile("set.xml");
    {
        preferencestest::TestRoot test{"measure-prefs-"};
        ChangeEverything(Chapter());
        for (const Default& d : kDefaults)
            written.push_back(TextOf(Chapter().FindElement(d.tag)));
        ASSERT_TRUE(test.root->Save(file));
    }
    preferencestest::TestRoot test{"measure-prefs-"};
    ASSERT_TRUE(test.root->Load(file));
    for (size_t i = 0; i < std::size(kDefaults); ++i)
        EXPECT_EQ(TextOf(Chapter().FindElement(kDefaults[i].tag)), written[i])
            << hvn::win::WideToUtf8(kDefaults[i].tag);
}

TEST(MeasurementChapter, TheReadersByNameSeeTheChaptersElements)
{
    preferencestest::TestRoot test{"measure-prefs-"};
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(preferences->Get<int32_t>(L"Measurements", L"brush_size", -1), 4);
    EXPECT_EQ(preferences->Get<double>(L"Measurements", L"tolerance_absolute", -1.0), 0.2) << "millimetres current";
    // What the drawing page and the quality page write by name is the chapter's own.
    ASSERT_TRUE(preferences->SetValue(L"Measurements", L"brush_size", int32_t(9)));
    EXPECT_EQ(Chapter().brushSize->GetValue(), 9);
    ASSERT_TRUE(preferences->SetValue(L"Measurements", L"brush_color", MColor(0, 0, 1, 1)));
    EXPECT_EQ(Chapter().brushColor->GetValue(), MColor(0, 0, 1, 1));
    ASSERT_TRUE(preferences->SetValue(L"Measurements", L"tolerance_relative", 2.5f));
    EXPECT_EQ(Chapter().toleranceRelative->GetValue(), 2.5f);
    ASSERT_TRUE(preferences->SetValue(L"Measurements", L"tolerance_absolute", 0.05));
    EXPECT_EQ(Chapter().toleranceAbsolute->GetValue(0), 0.05) << "the millimetre value while millimetres are current";
    EXPECT_EQ(Chapter().toleranceAbsolute->GetValue(1), 0.008);
    EXPECT_FALSE(preferences->SetValue(L"Measurements", L"brush_size", 2.0)) << "another type";
    ASSERT_TRUE(preferences->SetValue(L"Measurements", L"unit", int32_t(3))) << "the view sets it";
}

// The font record of the label fonts: 92 bytes, each field little-endian at its place, the
// face as 32 UTF-16 units.
TEST(MeasurementChapter, TheLabelFontRecordIsWrittenFieldByField)
{
    static_assert(hvn::win::kLogFontBytes == 92);
    preferencestest::TestRoot test{"measure-prefs-"};
    LOGFONTW font = Chapter().annoTextFont->GetValue().GetLogFont();
    font.lfWeight = 0x01020304;
    font.lfCharSet = 0xAB;
    uint8_t record[hvn::win::kLogFontBytes];
    hvn::win::PackLogFont(font, record);
    EXPECT_EQ(record[0], uint8_t(-13 & 0xFF));
    EXPECT_EQ(record[3], 0xFF) << "height -13, two's complement";
    EXPECT_EQ(record[16], 0x04);
    EXPECT_EQ(record[19], 0x01) << "weight, low byte first";
    EXPECT_EQ(record[23], 0xAB) << "character set";
    const char16_t verdana[] = u"Verdana";
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(record[28 + 2 * i], uint8_t(verdana[i]));
        EXPECT_EQ(record[29 + 2 * i], 0);
    }
    for (size_t at = 28 + 14; at < 92; ++at)
        EXPECT_EQ(record[at], 0) << at;
}

} // namespace
