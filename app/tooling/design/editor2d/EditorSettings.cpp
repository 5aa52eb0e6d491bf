/*
 * Copies the hole and sweep templates from the preferences into memory and back, driven by two
 * tables that pair setting names with values. Hole templates pass through a PunchValues in
 * millimetres, which loading validates and applies and storing only reads. Without a preferences
 * instance, or with a unit factor that is not positive, both directions do nothing.
 */
#include "tooling/design/editor2d/EditorSettings.h"

#include <cmath>
#include <cstdint>

#include "model/scene/core/IPreferences.h"

namespace ToolingEditor2D {

namespace {

constexpr const wchar_t* kToolingChapter = L"Module_Settings/Tooling";

// The setting behind each page value of a shape, in internal units; null where the shape
// keeps none.
struct ShapeSettings {
    int shape;
    const wchar_t* sizeX;
    const wchar_t* sizeY;
    const wchar_t* cutX;
    const wchar_t* cutY;
    const wchar_t* radius;
    const wchar_t* tolerance;
};

// The shape code also picks the template in HoleTemplates::stored, so a new row needs a code that
// is a valid index there.
constexpr ShapeSettings kShapeSettings[] = {
    {BoxHole, L"HoleBoxX", L"HoleBoxY", nullptr, nullptr, nullptr, nullptr},
    {CutBoxHole, L"HoleBoxCutX", L"HoleBoxCutY", L"HoleBoxCutX1", L"HoleBoxCutY1", nullptr, nullptr},
    {RoundedBoxHole, L"HoleBoxRoundedX", L"HoleBoxRoundedY", nullptr, nullptr, L"HoleBoxRoundedRadius",
     L"HoleBoxRoundedTolerance"},
    {CylinderHole, nullptr, nullptr, nullptr, nullptr, L"HoleCylinderRadius", L"HoleCylinderTolerance"},
    {ConeHole, nullptr, nullptr, nullptr, nullptr, L"HoleConeRadius", L"HoleConeTolerance"},
};
constexpr const wchar_t* kConeAngle = L"HoleConeAngle";
constexpr double kAngleScale = 10000.0;

struct SweepSetting {
    const wchar_t* name;
    // A pointer to member lets loading and storing run the same table over whichever SweepValues
    // they are given.
    double SweepValues::*field;
};
constexpr SweepSetting kSweepLengths[] = {{L"SweepRadius", &SweepValues::radius},
                                          {L"SweepTolerance", &SweepValues::tolerance},
                                          {L"SweepRoundingRadius", &SweepValues::roundingRadius},
                                          {L"SweepRoundingTolerance", &SweepValues::roundingTolerance}};

// Millimetres of a length setting, the fallback without it.
double Millimetres(const CorvanCore::IPreferences& p, const wchar_t* name, double fallback, double u)
{
    if (!name)
        return fallback;
    // The fallback is truncated like a stored length, so a missing setting still yields whole
    // units: 2.0006 mm at 1000 units per mm asks with 2000 and returns 2.0.
    return p.Get<int32_t>(kToolingChapter, name, int32_t(std::trunc(fallback * u))) / u;
}

void StoreLength(CorvanCore::IPreferences& p, const wchar_t* name, double millimetres, double u)
{
    const double units = std::trunc(millimetres * u);
    // The range is tested before the cast because converting a double outside int32_t is
    // undefined. A value that fails, or a null name, writes nothing and leaves the earlier setting
    // in place.
    if (name && std::isfinite(units) && std::fabs(units) <= double(INT32_MAX))
        p.SetValue(kToolingChapter, name, CorvanCore::PreferenceValue(int32_t(units)));
}

} // namespace

void LoadEditorTemplates(HoleTemplates& holes, SweepValues& sweep, double u)
{
    const CorvanCore::IPreferences* p = CorvanCore::IPreferences::GetInstance();
    if (!p || u <= 0)
        return;
    for (const ShapeSettings& s : kShapeSettings) {
        // The template's present values serve as the fallbacks, and fields without a setting pass
        // through Millimetres unchanged.
        PunchValues v = ValuesOfHole(*holes.stored[size_t(s.shape)], u);
        v.sizeX = Millimetres(*p, s.sizeX, v.sizeX, u);
        v.sizeY = Millimetres(*p, s.sizeY, v.sizeY, u);
        v.cutX = Millimetres(*p, s.cutX, v.cutX, u);
        v.cutY = Millimetres(*p, s.cutY, v.cutY, u);
        v.radius = Millimetres(*p, s.radius, v.radius, u);
        v.tolerance = Millimetres(*p, s.tolerance, v.tolerance, u);
        // The cone alone has an angle setting: 12.5 degrees is kept as 125000 and divided back on
        // reading.
        if (s.shape == ConeHole)
            v.coneAngle = p->Get<int32_t>(kToolingChapter, kConeAngle, int32_t(std::lround(v.coneAngle * kAngleScale))) /
                          kAngleScale;
        // The derived sizes as the dialog would give them; a refused cone keeps its values.
        ValidatePunch(v, u);
        ApplyPunch(v, holes, u);
    }
    // Sweep lengths are held in internal units, unlike the millimetres of PunchValues, so the
    // stored integer is taken as it is.
    for (const SweepSetting& s : kSweepLengths)
        sweep.*s.field = double(p->Get<int32_t>(kToolingChapter, s.name, int32_t(std::trunc(sweep.*s.field))));
    sweep.rounded = p->Get<bool>(kToolingChapter, L"SweepIsRounded", sweep.rounded);
    sweep.closed = p->Get<bool>(kToolingChapter, L"SweepIsClosed", sweep.closed);
}

void StoreEditorTemplates(const HoleTemplates& holes, const SweepValues& sweep, double u)
{
    CorvanCore::IPreferences* p = CorvanCore::IPreferences::GetInstance();
    if (!p || u <= 0)
        return;
    for (const ShapeSettings& s : kShapeSettings) {
        const PunchValues v = ValuesOfHole(*holes.stored[size_t(s.shape)], u);
        StoreLength(*p, s.sizeX, v.sizeX, u);
        StoreLength(*p, s.sizeY, v.sizeY, u);
        StoreLength(*p, s.cutX, v.cutX, u);
        StoreLength(*p, s.cutY, v.cutY, u);
        StoreLength(*p, s.radius, v.radius, u);
        StoreLength(*p, s.tolerance, v.tolerance, u);
        if (s.shape == ConeHole)
            p->SetValue(kToolingChapter, kConeAngle, CorvanCore::PreferenceValue(int32_t(std::lround(v.coneAngle * kAngleScale))));
    }
    // StoreLength expects millimetres, so the sweep's internal units are divided by u on the way
    // in.
    for (const SweepSetting& s : kSweepLengths)
        StoreLength(*p, s.name, sweep.*s.field / u, u);
    p->SetValue(kToolingChapter, L"SweepIsRounded", CorvanCore::PreferenceValue(sweep.rounded));
    p->SetValue(kToolingChapter, L"SweepIsClosed", CorvanCore::PreferenceValue(sweep.closed));
}

} // namespace ToolingEditor2D
