#pragma once
// The quotation's analyses as the quotation keeps them between analysis windows and in its
// exchange file: the settings of every page and the result meshes the wall-thickness,
// undercut and mill analyses made, with the thickness values of the wall-thickness result
// in its triangle order. The analysis window gives its state to this object and takes it
// back when it opens over the quotation or the quotation is read from a file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "tooling/quotation/analysis/ThicknessAnalysis.h"

class CPricoraViews {
public:
    CPricoraViews();
    virtual ~CPricoraViews() = default;
    CPricoraViews(const CPricoraViews&) = delete;
    CPricoraViews& operator=(const CPricoraViews&) = delete;

    // The view shown (the analysis window's page); a read record leaves it as it was.
    int32_t activeView = 0;

    float partingLineAngle = 0.2f;
    int32_t partingLineMode = 1;
    bool partingLineShown = false;

    float draftAngle = 2.0f;
    bool draftShown = false;
    bool draftMessage = false;
    // The draft and roughness results show only the walls with enough draft.
    bool hideOutside = false;

    int32_t undercutOffset = 0; // internal units
    bool undercutRequested = false;
    // The undercut analysis' areas in square millimetres. The record does not carry them: a
    // read record measures them on its undercut result.
    double projectedSurface = 0.0, undercutArea = 0.0;

    // The wall-thickness operator's values, the scale and the colour range (internal
    // units); its hide flag is `thickness.hideExtremes`.
    ThicknessSettings thickness = ThicknessSettings::Defaults();
    int32_t sinkMarkShown = 0;

    // The texts chosen in the roughness page's three boxes.
    std::array<std::wstring, 3> roughnessChoices;
    bool roughnessShown = false;

    // 1 mills on the other side (as the mill page says); user units.
    int32_t millSide = 0;
    double millToolDiameter = 2.0;
    double millStep = 1.0;

    // The results; null without one. `thicknessValues` holds one value per triangle of
    // `thicknessMesh` in its triangle order (empty: none).
    std::unique_ptr<MStlBase> thicknessMesh, undercutMesh, millMesh;
    std::vector<float> thicknessValues;

    // The wall thickness of the result's triangle at that index (internal units) with
    // `state` -1 at the scale's lower end, 1 at its upper end, 0 between; 0 with state 2
    // without thickness values.
    double GetThicknessAt(size_t triangle, int& state) const;

    // The results go; the settings stay.
    void ClearResults();
};
