#pragma once
// The application chapters of the preference tree that the scene model reads so far:
// "Visualisation" (general switches, the colours, the part materials), "View/Section" (the
// section steps) and "CAD_Operations/Plane_Selection" (the plane marking tolerances).
#include <cstdint>
#include <memory>

#include "base/MMaterial.h"
#include "ui/preferences/PreferenceElements.h"

// "Materials": five part materials handed to new parts in turn, or a random colour.
class CPreferencesRPMaterials : public CPreferencesChapterRP {
public:
    CPreferencesRPMaterials();

    // The material of the next new part: with "use_random_color" the spare material with a
    // random diffuse colour (counter unchanged), else the material the counter stands on,
    // and the counter moves on (modulo 5).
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

std::unique_ptr<CPreferencesChapterRP> MakeVisualisationChapter(CPreferencesRPMaterials** materials);
std::unique_ptr<CPreferencesChapterRP> MakeViewChapter();
std::unique_ptr<CPreferencesChapterRP> MakeCadOperationsChapter();
