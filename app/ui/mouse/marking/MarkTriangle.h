#pragma once
// The mode in which one left click acts on one triangle of a selected part. Several tools
// share it, each by its sub-mode: the mark toggle, the repair tools' invert and delete, the
// painting dialog's pipette, the colour-area marker and the tooling read-outs.
#include <cstdint>
#include <string>

#include "ui/mouse/marking/MarkBase.h"

struct MStlTriangle;

namespace MarkTriangleSubMode {
enum : int {
    Toggle = 0,
    Invert = 1,
    Delete = 2,
    TakeColour = 12,
    ColourArea = 13,
    Angle = 16,
    AnalysedValue = 17,
};
}

// The painting dialog's side of the pipette: the dialog registers itself while it is open.
class IPaintColourTaker {
public:
    virtual ~IPaintColourTaker() = default;
    // 0x00BBGGRR; `own` tells whether the triangle had a colour of its own.
    virtual void TakePaintColour(uint32_t colour, bool own) = 0;
};

// The tooling module's current analysis, asked for its value at one triangle.
class IToolingAnalysisValues {
public:
    virtual ~IToolingAnalysisValues() = default;
    // The fraction 0..1 of the analysis mask at the triangle; false without a mask.
    virtual bool FractionAt(const MStlTriangle& triangle, double& fraction) = 0;
    virtual double GetMinimum() const = 0;
    virtual double GetMaximum() const = 0;
};

class MMouseMarkTriangle : public MMouseMarkBase {
public:
    explicit MMouseMarkTriangle(CWnd* owner);

    void UpdateCursor(UINT flags, const POINT* point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    int GetModeIndex() const override { return 0; }

    // Null clears; the slots are not owned.
    static void SetPaintColourTaker(IPaintColourTaker* taker);
    static void SetToolingAnalysis(IToolingAnalysisValues* analysis);

    // "[x y z] [x y z] [x y z]": the corners in internal units, as log lines name a triangle.
    static std::wstring CornersText(const MStlTriangle& triangle);
    // Degrees above the horizontal of the triangle's stored normal, mesh coordinates.
    static float NormalAngle(const MStlTriangle& triangle);
    // The triangle's own colour, else the part's material colour; `own` tells which.
    static uint32_t TriangleOrMaterialColour(const MStlTriangle& triangle, CorvanCore::Part& part, bool& own);

private:
    void ToggleMark(MStlTriangle* triangle, CorvanCore::Part* part);
    void InvertTriangle(MStlTriangle* triangle, CorvanCore::Part* part);
    void DeleteTriangle(MStlTriangle* triangle, CorvanCore::Part* part);
    void TakeColour(MStlTriangle* triangle, CorvanCore::Part* part);
    void MarkColourArea(MStlTriangle* triangle, CorvanCore::Part* part, bool everywhere);
    void ShowAngle(const MStlTriangle& triangle);
    void ShowAnalysedValue(const MStlTriangle& triangle);

    HCURSOR CursorOf(int subMode) const;
    HCURSOR m_cursors[6] = {};
};

void RegisterMarkingModes();
