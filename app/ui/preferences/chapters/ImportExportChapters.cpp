/*
 * Builds the import and export branches of the preference tree in constructors, giving each
 * element a tag, a default and, for some, the registry key and value name that mirror it. Small
 * helpers return finished subchapters as unique pointers, which the parent takes over through
 * AddChapter. The export chapters also carry behaviour: one adjusts a setting from the registry,
 * the other numbers the builds of a local day from a stored count and timestamp. For that
 * numbering, a build's counter text must be fetched before the build is registered.
 */
#include "ui/preferences/chapters/ImportExportChapters.h"

#include "base/settings/COXRegistry.h"
#include "platform/win/system/WallClock.h"

namespace {

// A macro rather than a constant, because the paths below are joined from adjacent string literals
// at compile time, which a pointer variable cannot take part in.
#define CORVAN_KEY L"SOFTWARE\\Harrowgrove\\CorvanV"
const wchar_t* const kLoadStlKey = CORVAN_KEY L"\\LoadStl";
const wchar_t* const kImportKey = CORVAN_KEY L"\\Import";
const wchar_t* const kUnitConversionKey = CORVAN_KEY L"\\UnitConversion";
const wchar_t* const kExportKey = CORVAN_KEY L"\\Export";

// Local to this source, so the helper of the same name in ModuleChapters.cpp does not clash with
// it.
std::unique_ptr<CPreferencesChapterRP> Chapter(const wchar_t* tag)
{
    return std::make_unique<CPreferencesChapterRP>(tag);
}

// Only the first two elements have a registry value, both under the LoadStl key; the others have
// just a tag and a default.
std::unique_ptr<CPreferencesChapterRP> Stl()
{
    auto c = Chapter(L"STL");
    c->AddSimple<int32_t>(L"identical_triangles", 1, kLoadStlKey, L"Identical", 0);
    c->AddSimple<int32_t>(L"opposite_triangles", 0, kLoadStlKey, L"Opposite", 0);
    c->AddSimple<int32_t>(L"memory_state_stl", 0);
    c->AddSimple<int32_t>(L"memory_state_project", 0);
    c->AddSimple(L"always_ondisc", false);
    c->AddSimple<int32_t>(L"num_triangles_for_ondisc", 10000);
    c->AddSimple(L"ask_mem_state_conversions", true);
    c->AddSimple(L"show_list_when_importing_corvan_files", true);
    c->AddSimple(L"rescale_factor_for_oversized_part", 1.0);
    c->AddSimple(L"add_rescale_to_name_for_oversized_part", true);
    return c;
}

// Every element here is mirrored under the Import key, which AddConverter uses too, so a new value
// name must differ from RegisteredIGES and RegisteredVDA as well as from the names below. The f
// suffix on the tolerances makes them float elements; without it they would become double.
std::unique_ptr<CPreferencesChapterRP> ImportOptions()
{
    auto c = Chapter(L"Import_Options");
    const wchar_t* const k = kImportKey;
    c->AddSimple(L"shell_thickness", 0.01f, k, L"ShellThickness", 0);
    c->AddSimple(L"corner_tolerance", 0.01f, k, L"CornerTolerance", 0);
    c->AddSimple(L"edge_tolerance", 0.01f, k, L"EdgeTolerance", 0);
    c->AddSimple(L"is_blanked", true, k, L"BlankedEntities", 0);
    c->AddSimple(L"is_edge", true, k, L"TightEdgeMatching", 0);
    c->AddSimple(L"is_gap", true, k, L"GapFilling", 0);
    c->AddSimple<int32_t>(L"input_units", 0, k, L"InputUnits", 0);
    c->AddSimple<int32_t>(L"output_units", 0, k, L"OutputUnits", 0);
    c->AddSimple(L"is_shell", false, k, L"ThinShell", 0);
    c->AddSimple(L"is_surfaces", true, k, L"OnlySurfaces", 0);
    c->AddSimple<int32_t>(L"surface_removal", 1, k, L"SurfaceRemoval", 0);
    c->AddSimple(L"triangle_tolerance", 0.005f, k, L"TriangleTolerance", 0);
    return c;
}

std::unique_ptr<CPreferencesChapterRP> AutoUnitConversion()
{
    auto c = Chapter(L"Auto_Unit_Conversion");
    const wchar_t* const k = kUnitConversionKey;
    c->AddSimple(L"inch_to_mm_if_size_less_than", 10.0f, k, L"InchMmConversionThreshold", 0);
    c->AddSimple(L"mm_to_inch_if_size_bigger_than", 40.0f, k, L"MmInchConversionThreshold", 0);
    c->AddSimple(L"inch_to_mm_auto_enable", true, k, L"InchMmConversion", 0);
    c->AddSimple(L"mm_to_inch_auto_enable", true, k, L"MmInchConversion", 0);
    c->AddSimple(L"link_to_machine_setup", true);
    return c;
}

} // namespace

// Runs before the body of the derived constructor, so these shared elements come first in both the
// IGES and the VDA chapter.
CPreferencesRPImportCAD::CPreferencesRPImportCAD(const wchar_t* tag) : CPreferencesChapterRP(tag)
{
    AddDual(L"accuracy", 0.025f, 0.0f);
    AddSimple(L"use_max_edge_length", false);
    AddSimple(L"max_edge_length", 50.0f);
    AddSimple(L"use_stop_import", false);
    AddSimple<int32_t>(L"max_triangles_number", 5000000);
    AddSimple(L"use_indicate_trimming", true);
    AddSimple(L"use_normal_fixing", false);
    AddSimple(L"use_stitching", false);
    AddSimple(L"use_simple_names", false);
}

// Both callers write under the same key, so each must pass its own value name; one name used twice
// would tie the two chapters to a single registry value.
void CPreferencesRPImportCAD::AddConverter(const wchar_t* registeredValue)
{
    AddSimple(L"converter_install_path", std::wstring());
    AddSimple<int32_t>(L"converter", 0);
    AddSimple(L"converter_brinmoss", std::wstring(), kImportKey, registeredValue, 0);
}

CPreferencesRPImportIGES::CPreferencesRPImportIGES() : CPreferencesRPImportCAD(L"Import_IGES")
{
    AddConverter(L"RegisteredIGES");
    AddSimple(L"import_visible", false);
    AddSimple(L"layer_to_part", false);
    AddSimple(L"import_colors", true);
}

CPreferencesRPImportVDA::CPreferencesRPImportVDA() : CPreferencesRPImportCAD(L"Import_VDA")
{
    AddConverter(L"RegisteredVDA");
}

CPreferencesRPImport::CPreferencesRPImport() : CPreferencesChapterRP(L"Import")
{
    AddChapter(Chapter(L"Import_Import"))->AddSimple(L"unzoom_at_import", true);
    AddChapter(std::make_unique<CPreferencesRPImportIGES>());
    AddChapter(std::make_unique<CPreferencesRPImportVDA>());
    AddChapter(Stl());
    AddChapter(AutoUnitConversion());
    AddChapter(ImportOptions());
    // AddChapter hands back the chapter it has taken over, so a lone element can be added in the
    // same statement; the pointer is kept here because two follow.
    CPreferencesChapterRP* slc = AddChapter(Chapter(L"Import_SLC"));
    slc->AddSimple(L"convert_to_stl", true);
    slc->AddSimple(L"always_ask", true);
    AddChapter(Chapter(L"Import_HvnConvert"))->AddSimple(L"version", std::wstring());
}

CPreferencesRPExportGeneral::CPreferencesRPExportGeneral() : CPreferencesChapterRP(L"General")
{
    saveColorsInStl = AddSimple(L"save_colors_in_stl", true);
    AddSimple(L"save_only_selected_parts", false);
    AddSimple(L"use_double_extensions", true);
    AddSimple(L"ask_overwrite_corvan_file", true);
}

// Can only switch the setting on: a missing key, a missing value or any other text, "color" in
// lower case included, leaves the element as it was.
void CPreferencesRPExportGeneral::OnRegistryRead()
{
    COXRegistry registry;
    if (!registry.Connect(HKEY_CURRENT_USER) || !registry.OpenKey(kExportKey, KEY_READ))
        return;
    CString text;
    if (registry.GetStringValue(L"STLType", text) && std::wstring(text.GetString()) == L"Color")
        saveColorsInStl->SetValue(true);
    registry.CloseKey();
}

CPreferencesRPExportPlatform::CPreferencesRPExportPlatform() : CPreferencesChapterRP(L"ExportPlatform")
{
    projectNameTemplate = AddSimple(L"project_name_template", std::wstring(L"%year-%month-%day_%counter_%user_%machine"));
    lastBuildNumber = AddSimple<int32_t>(L"last_build_number", 0);
    // The type is spelled out because a plain 0 would make an int element, which the member
    // pointer could not hold. As a time, 0 lies in the epoch's first hours, so the first build
    // ever registered counts as the first of its day.
    lastBuildTimestamp = AddSimple<int64_t>(L"last_build_timestamp", 0);
}

// Compares calendar days in local time, not elapsed hours: 23:59 and 00:01 are different days. The
// year is needed because the day of the year repeats.
bool CPreferencesRPExportPlatform::SameDay(std::time_t now) const
{
    const std::tm a = hvn::win::LocalTimeAt(std::time_t(lastBuildTimestamp->GetValue()));
    const std::tm b = hvn::win::LocalTimeAt(now);
    return a.tm_year == b.tm_year && a.tm_yday == b.tm_yday;
}

// The stored number is one less than the builds registered that day, hence the 2: after one build
// it is 0 and the next text is "2". Widening to 64 bits first keeps the addition from overflowing.
std::wstring CPreferencesRPExportPlatform::CounterText(std::time_t now) const
{
    return SameDay(now) ? std::to_wstring(int64_t(lastBuildNumber->GetValue()) + 2) : L"1";
}

void CPreferencesRPExportPlatform::RegisterBuild(std::time_t now)
{
    // The number must be set before the timestamp, since SameDay reads the old timestamp. The
    // other way round every build would seem to be on the same day and the count would never
    // restart at 0.
    lastBuildNumber->SetValue(SameDay(now) ? lastBuildNumber->GetValue() + 1 : 0);
    lastBuildTimestamp->SetValue(int64_t(now));
}

CPreferencesRPExport::CPreferencesRPExport() : CPreferencesChapterRP(L"Export")
{
    // The casts are unchecked and hold because AddChapter returns the very object passed in, whose
    // class is known here.
    general = static_cast<CPreferencesRPExportGeneral*>(AddChapter(std::make_unique<CPreferencesRPExportGeneral>()));
    platform = static_cast<CPreferencesRPExportPlatform*>(AddChapter(std::make_unique<CPreferencesRPExportPlatform>()));
    CPreferencesChapterRP* test = AddChapter(Chapter(L"Export"));
    test->AddSimple(L"test_projects_list_file_path", std::wstring(L"test_projects_list.txt"));
    test->AddSimple(L"output_actual_file_path", std::wstring(L"output_actual.log"));
    test->AddSimple(L"output_expected_file_path", std::wstring(L"output_expected.log"));
    // A program the test run starts: a preference file from elsewhere may not choose it.
    test->AddSimple(L"compare_tool_path", std::wstring(L"WinMergeU.exe"))->MarkAsProgramPath();
}
