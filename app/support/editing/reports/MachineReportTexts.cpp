#include "support/editing/reports/MachineReportTexts.h"

#include <algorithm>
#include <any>
#include <array>
#include <cmath>
#include <climits>
#include <cwchar>
#include <initializer_list>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/commands/LockedAreas.h"
#include "machines/MSAXMachine.h"
#include "model/operations/parts/PartStatistics.h"
#include "model/scene/items/MachineLayer.h"
#include "slicing/formats/SliceFormatCodes.h"

namespace SupportGeneration {
namespace {

using namespace reportlines;

constexpr UINT kNoMachine = 1824;
constexpr UINT kUnknownChoice = 1832;
constexpr UINT kYes = 1836;
constexpr UINT kNo = 1837;
constexpr UINT kMillimetres = 34277;
constexpr UINT kInches = 34345;
constexpr UINT kRadius = 2094;

bool InInches()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}

CString UnitText()
{
    return Text(InInches() ? kInches : kMillimetres);
}

CString Length(int32_t value)
{
    return FormatLengthText(value, true);
}

// A length divided by a scale factor, cut to whole internal units before it is shown.
int32_t Scaled(int32_t value, float factor)
{
    const double scaled = std::trunc(double(value) / double(factor));
    if (!std::isfinite(scaled) || scaled > double(INT32_MAX) || scaled < double(INT32_MIN))
        return value;
    return int32_t(scaled);
}

// A factor of 0, below 0 or not a number would divide the sizes into nonsense; such a
// factor counts as 1.
float Usable(float factor)
{
    return std::isfinite(factor) && factor > 1e-6f ? factor : 1.0f;
}

struct ScaleFactors {
    float x = 1, y = 1, z = 1, radius = 1;
};

ScaleFactors FactorsOf(const MSAXMachine& machine)
{
    const MSAXMachineExportPart& exportPart = machine.GetExportPart();
    const MPostParameters& post = machine.GetPostParameters();
    const bool stereoWithoutPennox = machine.GetSupport().SupportMethod == MSupportGlobal::StereoSupport &&
                                     !(post.EnablePostProcessing && post.format.Format == SliceFormat::Pennox);
    if (!exportPart.UseScaling || stereoWithoutPennox)
        return {};
    return {Usable(exportPart.ScaleX), Usable(exportPart.ScaleY), Usable(exportPart.ScaleZ),
            Usable(exportPart.ScaleRadius)};
}

void AppendMachineIdentityText(CString& text, const CString& indent, const MSAXMachine& machine)
{
    const CString path = Section(indent, 2041);
    Line(text, path, 2042, CString(machine.GetName()));
    Line(text, path, 2043, CString(machine.GetMaterialName()));
    Line(text, path, 2044, CString(machine.GetComments()));
}

void AppendPlatformShapeText(CString& text, const CString& indent, const MSAXMachine& machine)
{
    const MSAXMachinePlatform& platform = machine.GetPlatform();
    const MSAXMachineEnvelope& envelope = platform.envelope;
    const ScaleFactors factors = FactorsOf(machine);
    const CString path = Section(indent, 2046);
    Line(text, path, 2048, Choice(platform.shape, {2049, 2050}));
    // Both shapes are listed whatever the platform's shape is.
    const CString box = Section(path, 2049);
    Line(text, box, 2051, Length(envelope.Dx));
    Line(text, box, 2052, Length(envelope.Dy));
    Line(text, box, 2053, Length(envelope.Dz));
    const CString boxScaled = Section(box, 2054);
    Line(text, boxScaled, 2051, Length(Scaled(envelope.Dx, factors.x)));
    Line(text, boxScaled, 2052, Length(Scaled(envelope.Dy, factors.y)));
    Line(text, boxScaled, 2053, Length(Scaled(envelope.Dz, factors.z)));
    const CString circle = Section(path, 2050);
    Line(text, circle, 1976, Length(envelope.D));
    Line(text, circle, 2055, Length(envelope.Dz));
    const CString circleScaled = Section(circle, 2054);
    Line(text, circleScaled, 1976, Length(Scaled(envelope.D, factors.radius)));
    Line(text, circleScaled, 2055, Length(Scaled(envelope.Dz, factors.z)));
}

void AppendDefaultPartPositionText(CString& text, const CString& indent, const MSAXMachine& machine)
{
    const CString path = Section(indent, 2047);
    const CString caption = Text(2021);
    const std::array<int32_t, 3>& position = machine.GetPlatform().defaultPartPosition;
    Line(text, path, caption + L" x", Length(position[0]));
    Line(text, path, caption + L" y", Length(position[1]));
    Line(text, path, caption + L" z", Length(position[2]));
}

void AppendPlatformPositionText(CString& text, const CString& indent, const MSAXMachine& machine)
{
    const CString path = Section(indent, 2056);
    const MSAXMachinePlatform& platform = machine.GetPlatform();
    const bool round = platform.shape == MSAXMachinePlatform::Circle;
    Line(text, path, round ? 36927 : 36929, Length(platform.position[0]));
    Line(text, path, round ? 36928 : 36930, Length(platform.position[1]));
    Line(text, path, Text(2021) + L" z", Length(platform.position[2]));
}

void AppendNestingText(CString& text, const CString& indent, const MSaxMachineNesting& nesting)
{
    const CString path = Section(indent, 2057);
    Line(text, path, 2058, FormatYesNoText(nesting.Enabled));
    Line(text, path, 1898, Choice(nesting.Type, {2062, 2063}));
    const CString box = Section(path, 2062);
    Line(text, box, 2060, Length(nesting.boundingBox.Interval));
    Line(text, box, 2061, Length(nesting.boundingBox.Margin));
    Line(text, box, 2064, Choice(nesting.boundingBox.Placement, {2065, 2066, 2067, 2068}));
    const CString geometry = Section(path, 2063);
    Line(text, geometry, 2060, Length(nesting.geometry.Interval));
    Line(text, geometry, 2061, Length(nesting.geometry.Margin));
    Line(text, geometry, 2069, Choice(nesting.geometry.Placement, {2070, 2071}));
    Line(text, geometry, 2072, FormatYesNoText(nesting.geometry.SelectedFirstEnabled));
    Line(text, path, 2073, FormatYesNoText(nesting.MultiPlatformNesting));
}

void AppendWallThicknessText(CString& text, const CString& indent, const MSaxMachineWTA& wall)
{
    const CString path = Section(indent, 2074);
    Line(text, path, 2075, Choice(wall.ThicknessType, {2076, 2077, 2078, 2029}));
    Line(text, path, 2076, Length(wall.ThinnerThan));
    Line(text, path, 2077, Length(wall.ThickerThan));
    Line(text, path, 2078, FormatLengthText(wall.BetweenMin, false) + L" & " + Length(wall.BetweenMax));
    Line(text, path, 2029, FormatLengthText(wall.OutsideMin, false) + L" & " + Length(wall.OutsideMax));
    Line(text, path, 2080, FormatYesNoText(wall.RefineTriangles));
    Line(text, path, 2081, FormatYesNoText(wall.UseColor));
    Line(text, path, 2082, FormatAngleText(float(wall.WallAngle)));
    Line(text, path, 2083, FormatIntText(wall.Iterations));
    Line(text, path, 2084, Length(wall.MaxEdgeSize));
}

void AppendLaserOverlapsText(CString& text, const CString& indent, const MSAXMachineLaserOverlaps& overlaps)
{
    const CString path = Section(indent, 2085);
    const CString itemCaption = FormatTextOrDefault(2086, L"diu", L"Overlap %d");
    for (int32_t index = 0; index < overlaps.Count(); ++index) {
        CString item;
        item.Format(itemCaption.GetString(), index + 1);
        ExtendReportPath(item, path);
        const int32_t orientation = overlaps.Orientation(index);
        Line(text, item, 2087, orientation == 0 ? CString(L"X") : orientation == 1 ? CString(L"Y") : CString());
        Line(text, item, 2088, Length(overlaps.Position(index)));
        Line(text, item, 1969, Length(overlaps.Width(index)));
    }
}

CString UnitValue(double millimetres)
{
    return FormatUnitValueText(MUserUnit::GetInstance().ConvertFromMmToUI(millimetres));
}

// Every area on the section's own path, in name order, then the machine's switch.
void AppendLockedAreasText(CString& text, const CString& indent, const MSAXMachine& machine,
                           LockedAreas::Manager& manager)
{
    const CString path = Section(indent, 2091);
    const LockedAreas::AreaDefinitions& definitions = machine.GetLockedAreas().definitions;
    for (const auto& [name, area] : definitions.areas) {
        Line(text, path, 2092, CString(name));
        Line(text, path, 2093, CString(manager.GetKindName(area.kind)));
        const auto* rectangle = area.kind == LockedAreas::RectangleKind()
                                    ? std::any_cast<LockedAreas::Rectangle>(&area.parameters)
                                    : nullptr;
        const auto* cylinder = area.kind == LockedAreas::CylindricalKind()
                                   ? std::any_cast<LockedAreas::Cylindrical>(&area.parameters)
                                   : nullptr;
        // An area of another kind, or one whose sizes are missing, shows the cylinder's
        // defaults as they stand.
        const LockedAreas::Cylindrical defaults;
        const auto value = [&](double millimetres, bool read) {
            return read ? UnitValue(millimetres) : FormatUnitValueText(millimetres);
        };
        const bool read = rectangle || cylinder;
        const double centreX = rectangle ? rectangle->CenterX : cylinder ? cylinder->CenterX : defaults.CenterX;
        const double centreY = rectangle ? rectangle->CenterY : cylinder ? cylinder->CenterY : defaults.CenterY;
        const CString centre = Section(path, 2096);
        Line(text, centre, CString(L"X"), value(centreX, read));
        Line(text, centre, CString(L"Y"), value(centreY, read));
        if (rectangle) {
            const CString width = Section(path, 1969);
            Line(text, width, CString(L"X"), value(rectangle->WidthX, true));
            Line(text, width, CString(L"Y"), value(rectangle->WidthY, true));
        } else {
            // Captioned as a radius: the platform's diameter caption would misname it.
            Line(text, path, kRadius, value(cylinder ? cylinder->Radius : defaults.Radius, read));
        }
        const double low = rectangle ? rectangle->HeightZMin : cylinder ? cylinder->HeightZMin : defaults.HeightZMin;
        const double high = rectangle ? rectangle->HeightZMax : cylinder ? cylinder->HeightZMax : defaults.HeightZMax;
        const CString height = Section(path, 1906);
        Line(text, height, 2097, value(low, read));
        Line(text, height, 2098, value(high, read));
        const bool flag = rectangle ? rectangle->Flag : cylinder ? cylinder->Flag : defaults.Flag;
        Line(text, path, 2099, FormatYesNoText(flag));
    }
    Line(text, path, 2100, FormatYesNoText(definitions.enabled));
}

void AppendSliceLocationText(CString& text, const CString& indent, const MSAXMachine& machine)
{
    const CString path = Section(indent, 1652);
    Line(text, path, 2228, Choice(machine.GetSlicer().visualization.SliceLocation, {2222, 2223, 2224}));
}

void AppendZCompensationText(CString& text, const CString& indent, const MSAXMachineZCompensation& z)
{
    const CString path = Section(indent, 2101);
    Line(text, path, 2102, Length(z.ZCompensationValue));
    Line(text, path, 1898, Choice(z.ZCompType, {2103, 2106}));
    Line(text, path, 2104, FormatYesNoText(z.PreserveSmallFeatures));
    Line(text, path, 2105, Length(z.PreserveThin));
    Line(text, path, 2107, FormatYesNoText(z.RemoveSelfIteractions));
    Line(text, path, 2108, FormatYesNoText(z.SaveZCompToPartName));
    Line(text, path, 2109, FormatYesNoText(z.UseAngleBasedFactor));
    // One factor for every 15 degrees of the surface's slope, from 0 on.
    const CString caption = Text(2110);
    for (size_t i = 0; i < z.AngleFactors.size(); ++i) {
        CString angle;
        angle.Format(L"%s %d\u00B0", caption.GetString(), int(15 * i));
        Line(text, path, angle, Length(z.AngleFactors[i]));
    }
    Line(text, path, 2111, FormatYesNoText(z.FilterSharpTriangles));
}

void AppendMachinePlatformText(CString& text, const CString& indent, const MSAXMachine& machine,
                               LockedAreas::Manager* manager)
{
    CString sections = Text(2045);
    AppendSectionHeader(text, indent, sections);
    AppendPlatformShapeText(text, sections, machine);
    AppendDefaultPartPositionText(text, sections, machine);
    AppendPlatformPositionText(text, sections, machine);
    AppendNestingText(text, sections, machine.GetNesting());
    AppendWallThicknessText(text, sections, machine.GetWallThickness());
    AppendLaserOverlapsText(text, sections, machine.GetPlatform().overlaps);
    if (manager)
        AppendLockedAreasText(text, sections, machine, *manager);
}

bool BuildMachineText(CString& text, const MSAXMachine* machine, LockedAreas::Manager* manager)
{
    if (!machine) {
        text = Text(kNoMachine);
        return true;
    }
    text.Empty();
    const CString top;
    AppendMachineIdentityText(text, top, *machine);
    AppendMachinePlatformText(text, top, *machine, manager);
    AppendSliceLocationText(text, top, *machine);
    AppendZCompensationText(text, top, machine->GetZCompensation());
    return true;
}

} // namespace

namespace reportlines {

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

CString Choice(int32_t value, std::initializer_list<UINT> texts, UINT otherwise)
{
    if (value < 0 || size_t(value) >= texts.size())
        return Text(otherwise);
    return Text(texts.begin()[value]);
}

void Line(CString& text, const CString& path, const CString& caption, const CString& value)
{
    text += path;
    text += caption;
    text += L'\t';
    text += value;
    text += L"\r\n";
}

void Line(CString& text, const CString& path, UINT caption, const CString& value)
{
    Line(text, path, Text(caption), value);
}

CString Section(const CString& prefix, UINT caption)
{
    CString path = Text(caption);
    ExtendReportPath(path, prefix);
    return path;
}

} // namespace reportlines

void ExtendReportPath(CString& caption, const CString& prefix)
{
    caption = prefix + caption + L"->";
}

void AppendSectionHeader(CString& text, const CString& indent, CString& caption)
{
    text += indent;
    text += caption;
    text += L"\r\n";
    caption = L'\t' + indent;
}

CString FormatYesNoText(bool value)
{
    return Text(value ? kYes : kNo);
}

CString FormatUnitValueText(double value)
{
    CString text;
    text.Format(InInches() ? L"%.4f %s" : L"%.3f %s", value, UnitText().GetString());
    return text;
}

CString FormatAngleText(float degrees)
{
    CString text;
    text.Format(L"%.3f \u00B0", double(degrees));
    return text;
}

CString FormatIntText(int32_t value)
{
    CString text;
    text.Format(L"%d", int(value));
    return text;
}

CString FormatLengthText(int32_t length, bool withUnit)
{
    const double value = FixedToUnitValue(MUserUnit::GetInstance(), length);
    CString text;
    text.Format(InInches() ? L"%.4f" : L"%.3f", value);
    if (withUnit)
        text += L" " + UnitText();
    return text;
}

CString FormatMeasureText(MeasureKind kind, float value)
{
    const MUserUnit& unit = MUserUnit::GetInstance();
    const bool inches = InInches();
    CString text;
    if (kind == MeasureKind::Area) {
        const double units = StdBase::MInternalUnits::Get();
        const double area = unit.ConvertFromMmToUI(unit.ConvertFromMmToUI(double(value) / units / units));
        text.Format(inches ? L"%.8f %s\u00B2" : L"%.6f %s\u00B2", area, UnitText().GetString());
        return text;
    }
    // Cut toward zero to whole units first, kept inside the range of a length.
    const double whole = std::isfinite(value) ? std::trunc(double(value)) : 0.0;
    const int32_t length = int32_t(std::clamp(whole, double(INT32_MIN), double(INT32_MAX)));
    text.Format(inches ? L"%.4f %s" : L"%.3f %s", FixedToUnitValue(unit, length), UnitText().GetString());
    return text;
}

CString FormatTextOrDefault(UINT id, const wchar_t* conversions, const wchar_t* fallback)
{
    const CString format = Text(id);
    int found = 0;
    for (int i = 0; i < format.GetLength(); ++i) {
        if (format[i] != L'%')
            continue;
        ++i;
        if (i < format.GetLength() && format[i] == L'%')
            continue;
        while (i < format.GetLength() && wcschr(L"-+ #0123456789.", format[i]) && format[i] != 0)
            ++i;
        if (i >= format.GetLength() || !wcschr(conversions, format[i]) || format[i] == 0)
            return CString(fallback);
        ++found;
    }
    return found == 1 ? format : CString(fallback);
}

bool BuildMachinePlatZCompText(CString& text, const MSAXMachine* machine)
{
    return BuildMachineText(text, machine, nullptr);
}

bool BuildMachinePlatZCompText(CString& text, MachineLayer::IMachine* machine)
{
    return BuildMachineText(text, machine ? &machine->GetMachineDefinition() : nullptr,
                            LockedAreas::GetManager(machine));
}

bool BuildMachinePlatZCompText(CString& text, const CorvanCore::Database* database)
{
    return BuildMachinePlatZCompText(text, database ? MachineLayer::GetActiveMachine(database) : nullptr);
}

bool BuildNestingDensityText(CString& text, const CorvanCore::Database* database)
{
    const MachineLayer::IMachine* machine = database ? MachineLayer::GetActiveMachine(database) : nullptr;
    if (!machine) {
        text = Text(kNoMachine);
        return true;
    }
    const Operations::PlatformFillFigures figures = Operations::ComputePlatformFillFigures(machine);
    text.Format(L"%.2f%%", figures.densityPercent);
    return true;
}

} // namespace SupportGeneration
