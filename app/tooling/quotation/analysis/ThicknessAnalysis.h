#pragma once
// Wall thickness of the quoted part, measured on a copy of its mesh and shown as a colour
// ramp, and the sink-mark view of the same result (only the walls thicker than two thirds
// of the sink-mark thickness stay shown).
//
// A run builds its copy and values aside and hands them over only when it finished: a run
// cancelled through the status callback leaves the last result as it was.
#include <cstdint>
#include <memory>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "stdbase/MDataMask.h"

class IQuotationPrompts;

// Lengths in internal units.
struct ThicknessSettings {
    int32_t searchDistance = 0;
    int32_t passes = 6;
    int32_t maxEdge = 0;       // 0 or less: no subdivision
    float wallAngle = 60.0f;   // degrees; the operator gets 180 minus this
    int32_t maximum = 0;       // value 1 of the thickness values
    int32_t minimum = 0;       // value 0
    int32_t colourUpper = 0;   // the ramp reaches the thick colour here
    int32_t colourLower = 0;   // the ramp keeps the thin colour up to here
    int32_t reduction = 0;     // 0 or less: no reduction
    float angle = 91.0f;       // degrees
    uint8_t displayMode = 1;
    bool hideExtremes = false;
    // Each end alone: the walls at the thick or at the thin colour hidden.
    bool hideThick = false, hideThin = false;
    int32_t sinkMarkThickness = 0;

    // The defaults in millimetres at the current scale.
    static ThicknessSettings Defaults();
    // A scale of zero width or no passes (read from a damaged file) would divide by zero:
    // then the defaults replace the stored values. True when they did.
    bool ReplaceUnusable();
};

// The thickness copy and its per-triangle values (0 at the minimum or less, 1 at the
// maximum or more).
struct ThicknessResult {
    std::unique_ptr<MStlBase> mesh;
    std::unique_ptr<MDataMask<MStlTriangle, float>> values;

    void Reset()
    {
        values.reset();
        mesh.reset();
    }
};

enum class ThicknessOutcome { Done, NoPart, FlatPart, Cancelled, Failed };

// The two end colours of the ramp, 0x00BBGGRR.
struct ThicknessColours {
    MStlColor thin = 0x0000FF;
    MStlColor thick = 0xFF0000;
};

// Hue in [0, 1) of a 0x00BBGGRR colour.
float ColourHue(MStlColor colour);
// The colour the ramp gives at full saturation and half lightness for the hue.
MStlColor RampColourOfHue(float hue);

// Colours every triangle of `mesh` by its value between `lower` and `upper` (fractions of
// the scale), through increasing hue from `first` to `second`.
void ColourRamp(MStlColor first, MStlBase& mesh, const MDataMask<MStlTriangle, float>& values, float lower,
                float upper, MStlColor second);

// Measures the wall thickness of a copy of `part` and colours it. Without a part, or for a
// part without extent on an axis (message 34256), the last result is dropped.
ThicknessOutcome RunWallThickness(MStlBase* part, const ThicknessSettings& settings, const ThicknessColours& colours,
                                  ThicknessResult& result, IQuotationPrompts& prompts);

// The ramp of the result's values, then the visibility of its ends.
void ApplyThicknessColours(ThicknessResult& result, const ThicknessSettings& settings,
                           const ThicknessColours& colours);
// With hideExtremes the triangles coloured with an end colour are hidden (with hideThick or
// hideThin those of that end), all others shown;
// every triangle whose visibility changes is unmarked.
void ApplyThicknessVisibility(ThicknessResult& result, const ThicknessSettings& settings,
                              const ThicknessColours& colours);

// The sink-mark view. Asks 37006 when the minimum lies above two thirds of the sink-mark
// thickness and 37005 when the maximum lies below it (Cancel: false, nothing changes); an
// accepted question moves that end of the scale and measures again, as does a missing
// result. False also when the measuring did not finish (`outcome` tells why).
bool RunSinkMark(MStlBase* part, ThicknessSettings& settings, const ThicknessColours& colours,
                 ThicknessResult& result, IQuotationPrompts& prompts, ThicknessOutcome& outcome);
// No colours; only the triangles thicker than two thirds of the sink-mark thickness shown.
void ApplySinkMarkDisplay(ThicknessResult& result, const ThicknessSettings& settings);

// A result triangle's value back in internal units (clamped values read as the scale's ends).
double ThicknessInUnits(const ThicknessResult& result, const ThicknessSettings& settings, const MStlTriangle& t);
