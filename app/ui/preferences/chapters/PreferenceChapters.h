#pragma once
// The application chapters of the preference tree that hold how the program shows itself:
// "View" (toolbars, tool sheets, display mode, rotation, sections, fixing marks, the main
// window's placement, the dock bar), "Visualisation" (display switches, the renderer, every
// display colour, light, rulers, wireframe and the part materials), "Snapping" and "VOD".
#include <cstdint>
#include <memory>
#include <string>

#include "base/MMaterial.h"
#include "ui/preferences/elements/PreferenceElements.h"

// Registry keys below HKEY_CURRENT_USER that chapters mirror.
inline constexpr const wchar_t* kCorvanRegistryKey = L"SOFTWARE\\Harrowgrove\\CorvanV";
inline constexpr const wchar_t* kRenderingRegistryKey = L"SOFTWARE\\Harrowgrove\\CorvanV\\Rendering";

// "Materials": five part materials handed to new parts in turn, or a random colour.
class CPreferencesRPMaterials : public CPreferencesChapterRP {
public:
    CPreferencesRPMaterials();

    // The material of the next new part: with "use_random_color" the spare material with a
    // random diffuse colour, opaque (counter unchanged), else the material the counter
    // stands on, and the counter moves on (modulo 5).
    const MMaterial* GetNextPartMaterial();
    // The material the counter stands on ("material1" for 0 ... "material5" for 4).
    const MMaterial& GetCurrentMaterial() const;
    uint8_t GetCounter() const { return m_counter; }
    // The next new part takes the first material again.
    void ResetCounter() { m_counter = 0; }

private:
    CPreferencesElementSimpleRP<MMaterial>* m_materials[5] = {};
    CPreferencesElementSimpleRP<bool>* m_useRandomColor = nullptr;
    // Not saved: every run starts with "material1".
    uint8_t m_counter = 0;
    MMaterial m_spare;
};

// The "Stl" colours' hand-out of new parts' colours.
class CPreferencesRPColorsStl {
public:
    // The colour block of the next new part, as the materials chapter of the current
    // preferences hands it out (moving its counter on); the default block without them.
    static MMaterial NextPartColor();
};

// "Renderer": the back-end id and its tuning. The registry import takes the back-end from
// its stored name and the vertex-buffer switch from the inverted "disable" flag.
class CPreferencesRPVisualisationRenderer : public CPreferencesChapterRP {
public:
    CPreferencesRPVisualisationRenderer();
    void OnRegistryRead() override;
    // Windows before version 6 had no Direct3D 9 hardware back-end to start with.
    static int32_t DefaultType();

    CPreferencesElementSimpleRP<int32_t>* type = nullptr;
    CPreferencesElementSimpleRP<bool>* useVertexBuffers = nullptr;
};

// "VOD": the path of the outside VOD viewer program, found from its installation record.
class CPreferencesRPEOS : public CPreferencesChapterRP {
public:
    CPreferencesRPEOS();
    CPreferencesElementSimpleRP<std::wstring>* executable = nullptr;
};

// The VOD viewer from the string "dir" of HKEY_LOCAL_MACHINE "SOFTWARE\VOD\RPTools":
// "rp-tools.exe" in that folder where the file exists, else "sliview.exe" there.
std::wstring FindVodRpToolsViewer();

// The slice viewer's colour chapter ("SliceViewer" under "Visualisation/Colors") is made by
// the viewer, which sets its maker at start-up; without one the tree holds the seven
// colours with their defaults in a plain chapter.
using ChapterMaker = std::unique_ptr<CPreferencesChapterRP> (*)();
void SetSliceViewerColoursMaker(ChapterMaker maker);

std::unique_ptr<CPreferencesChapterRP> MakeVisualisationChapter(CPreferencesRPMaterials** materials);
std::unique_ptr<CPreferencesChapterRP> MakeViewChapter();
std::unique_ptr<CPreferencesChapterRP> MakeSnappingChapter();
