/*
 * Reads and changes the section planes of a data set without touching a control. A plane is a
 * NormalVector n and a Position, the value of n·p for its points p in internal units. SliceableBox
 * measures the scene, ComputeRanges turns that box into SliderMin and SliderMax along each normal,
 * and slider, typed text, spin and step then move Position inside that range. The ranges therefore
 * have to be recomputed after a normal or the selection changes. Nothing here redraws: a caller
 * that moved a plane calls InvalidateContours and repaints the views itself.
 */
#include "ui/toolpages/sections/SectionPageState.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <utility>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/geometry/VectorMath.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "platform/win/system/Locale.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace SectionPage {

using CorvanCore::SectionData;
using CorvanCore::SectionParameters;

namespace {

constexpr int kAxisSections = 3;
// The sections the axis choice and the off button switch.
constexpr int kSwitchedSections = 4;

int64_t RoundHalfAway(double value) { return int64_t(std::llround(value)); }

// Takes a double so that a candidate beyond 32 bits is compared as it is, before it is narrowed.
// Both ends belong to the range.
bool InRange(double value, const SectionParameters& section)
{
    return value >= section.SliderMin && value <= section.SliderMax;
}

} // namespace

bool IsAxisSection(int32_t index) { return index >= 0 && index < kAxisSections; }

SectionParameters* ActiveAxisSection(SectionData& data)
{
    return IsAxisSection(data.ActiveSection) ? &data.sections[data.ActiveSection] : nullptr;
}

bool AnyEnabled(const SectionData& data)
{
    for (const SectionParameters& s : data.sections)
        if (s.Enable)
            return true;
    return false;
}

// Sections from index 4 on keep their Enable here, so AnyEnabled can still be true afterwards;
// UpdateOffState clears those too, because no axis section is active any more.
void SwitchOff(SectionData& data)
{
    data.ActiveSection = -1;
    for (int i = 0; i < kSwitchedSections; ++i)
        data.sections[i].Enable = false;
    data.SectionsOnly = false;
}

// Position and the slider range are left alone. The range still belongs to the old normal until
// ComputeRanges runs.
void SelectAxis(SectionData& data, int axis)
{
    if (!IsAxisSection(axis))
        return;
    data.ActiveSection = axis;
    for (int i = 0; i < kSwitchedSections; ++i)
        data.sections[i].Enable = i == axis;
    data.sections[axis].NormalVector = {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
}

// These codes are not the clip choices of the multi-section list: here 1 is hidden and flipped and
// 2 is hidden, there it is the other way round.
void ApplyDisplayMode(SectionData& data, int code)
{
    if (code < 0 || code > 3)
        return;
    for (int i = 0; i < kAxisSections; ++i) {
        data.sections[i].HideFront = code == 1 || code == 2;
        data.sections[i].FlipFront = code == 1;
    }
    data.SectionsOnly = code == 3;
}

int PressedDisplayMode(const SectionData& data)
{
    if (!IsAxisSection(data.ActiveSection))
        return -1;
    // Tested before the flags, because code 3 leaves HideFront and FlipFront false and would
    // otherwise read as code 0.
    if (data.SectionsOnly)
        return 3;
    const SectionParameters& s = data.sections[data.ActiveSection];
    if (!s.HideFront)
        return s.FlipFront ? -1 : 0;
    return s.FlipFront ? 1 : 2;
}

bool UpdateOffState(SectionData& data, bool* cleared)
{
    bool wasSet = false;
    const bool off = !IsAxisSection(data.ActiveSection) || !AnyEnabled(data);
    // The exchange stands left of the || so that it runs for each section; the other way round,
    // the first flag found set would stop the clearing.
    if (off)
        for (SectionParameters& s : data.sections)
            wasSet = std::exchange(s.Enable, false) || wasSet;
    if (cleared)
        *cleared = wasSet;
    return off;
}

CorvanCore::IntegerBox SliceableBox(const CorvanCore::DataSet& set)
{
    CorvanCore::IntegerBox all, selected;
    const MMTransformMatrix identity;
    for (CorvanCore::IDataItem* item : set.GetItems()) {
        // An item takes part when it offers a box, visibility and slicing together; one lacking
        // any of them is skipped.
        auto* box = dynamic_cast<CorvanCore::IBoundingBox*>(item);
        auto* visible = dynamic_cast<CorvanCore::IVisible*>(item);
        if (!box || !visible || !visible->IsVisible() || !dynamic_cast<CorvanCore::ISliceable*>(item))
            continue;
        CorvanCore::IntegerBox own;
        box->GetBoundingBox(own, true, identity);
        all.Unite(own);
        // The plane is placed on the part the user works on: another part's extent would
        // clamp a position typed for this one.
        if (auto* selectable = dynamic_cast<CorvanCore::ISelectable*>(item); selectable && selectable->IsSelected())
            selected.Unite(own);
    }
    // Items are gathered into the selected box after the visibility test, so selecting nothing but
    // hidden parts falls back to the box of all visible ones.
    return selected.IsNonEmpty() ? selected : all;
}

bool ComputeRanges(SectionData& data, const CorvanCore::IntegerBox& box)
{
    if (!box.IsNonEmpty())
        return false;
    for (SectionParameters& s : data.sections) {
        double least = 0, greatest = 0;
        // The three bits of corner pick one end of the x, y and z pairs of the box. With x 0 to
        // 10, y 0 to 20 and the normal (0.6, 0.8, 0), the corners give 0, 6, 16 and 22, so the
        // range becomes 0 to 22.
        for (int corner = 0; corner < 8; ++corner) {
            const double along = double(box[(corner & 1) ? 1 : 0]) * s.NormalVector.x +
                                 double(box[(corner & 2) ? 3 : 2]) * s.NormalVector.y +
                                 double(box[(corner & 4) ? 5 : 4]) * s.NormalVector.z;
            // The first corner starts both values; starting from zero would pull the origin into
            // the range of a box that lies away from it.
            least = corner == 0 ? along : std::min(least, along);
            greatest = corner == 0 ? along : std::max(greatest, along);
        }
        // A tilted normal over a box near the 32-bit extremes can leave the range.
        s.SliderMin = int32_t(std::clamp(std::trunc(least), double(INT32_MIN), double(INT32_MAX)));
        s.SliderMax = int32_t(std::clamp(std::trunc(greatest), double(INT32_MIN), double(INT32_MAX)));
    }
    return true;
}

// A range of -100 to 300 and slider 25 give -100 + 400 * 25 / 100 = 0. The span is taken in double
// because the difference of two 32-bit ends can overflow.
int32_t PositionOfSlider(const SectionParameters& section, int slider)
{
    const double span = double(section.SliderMax) - double(section.SliderMin);
    return int32_t(RoundHalfAway(double(section.SliderMin) + span * slider / 100.0));
}

// Writes to the section as well as answering: with a range of 0 to 200, Position 250 becomes 200
// and gives 100, while 51 stays and gives 25.5, rounded to 26.
std::optional<int> SyncSlider(SectionParameters& section)
{
    // An empty range would divide by zero below. Position is not brought into it either.
    if (section.SliderMax == section.SliderMin)
        return std::nullopt;
    // std::clamp needs the lower bound first; the min and max ensure that even when SliderMin is
    // the greater end.
    section.Position = std::clamp(section.Position, std::min(section.SliderMin, section.SliderMax),
                                  std::max(section.SliderMin, section.SliderMax));
    const double span = double(section.SliderMax) - double(section.SliderMin);
    return int(RoundHalfAway((double(section.Position) - double(section.SliderMin)) * 100.0 / span));
}

// With 10000 units, 12500 is written as 1.250000 and shortened to 1.25, while 20000 ends as "2."
// with its separator. Units of 0 count as 1.
std::wstring FormatPosition(int32_t position, int32_t units, wchar_t separator)
{
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%f", double(position) / double(units ? units : 1));
    std::wstring text = buffer;
    const size_t point = text.find(L'.');
    if (point != std::wstring::npos) {
        // The length test stops the trimming right behind the point, so zeros of the whole part,
        // as in 100, survive.
        while (text.size() > point + 1 && text.back() == L'0')
            text.pop_back();
        text[point] = separator;
    }
    return text;
}

std::optional<int32_t> ParsePosition(const std::wstring& typed, wchar_t separator, int32_t units,
                                     const SectionParameters& section)
{
    std::wstring text = typed.substr(0, 255);
    // With a comma as separator "1,5" is read as 1.5, but "1.5" is refused, since the point could
    // be meant as a grouping mark.
    for (wchar_t& c : text)
        if (c == separator)
            c = L'.';
        else if (c == L'.' && separator != L'.')
            return std::nullopt;
    double number = 0.0;
    if (!WideStringToDouble(text, number))
        return std::nullopt;
    const double value = std::trunc(number * units);
    // Clamped while still a double, so a huge number cannot overflow the narrowing: "2,5" with
    // 1000 units and a range up to 2000 gives 2500 and then 2000.
    return int32_t(std::clamp(value, double(section.SliderMin), double(section.SliderMax)));
}

// A step past the end is refused whole and not shortened: at 2000 in a range up to 2500, one
// upward step of 1000 units leaves 2000.
bool Spin(SectionParameters& section, int delta, int32_t units)
{
    const double candidate = double(section.Position) - double(units) * delta;
    if (!InRange(candidate, section))
        return false;
    section.Position = int32_t(candidate);
    return true;
}

// Refuses like Spin: with a range of 0 to 100, Step 30 and Position 90, a forward step keeps 90.
// Whole numbers are exact in single precision up to 16777216; beyond that the sum is rounded to
// the nearest float.
bool Step(SectionParameters& section, int direction)
{
    const float moved = float(section.Position) + float(direction) * float(section.Step);
    if (!InRange(moved, section))
        return false;
    section.Position = int32_t(moved);
    return true;
}

void ThroughPoint(SectionParameters& section, float x, float y, float z)
{
    const MMPoint3d<double>& n = section.NormalVector;
    const double t = ProjectionParameterOnLine(n, MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(x, y, z));
    // The parameter along n is the dot product divided by |n|², so multiplying back gives n·p even
    // for a normal that is not of unit length: n = (0, 0, 2) and z = 5 give 2.5 * 4 = 10. The
    // range is not applied here; SyncSlider does that.
    const double position = t * (n.x * n.x + n.y * n.y + n.z * n.z);
    section.Position = int32_t(std::clamp(std::round(position), double(INT32_MIN), double(INT32_MAX)));
}

CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

CorvanCore::SectionData* ActiveSectionData()
{
    CorvanCore::DataSet* set = ActiveDataSet();
    return set ? CorvanCore::GetOrCreateSectionData(*set) : nullptr;
}

void InvalidateContours(int first, int last)
{
    CorvanCore::DataSet* set = ActiveDataSet();
    if (!set)
        return;
    // Each item's section info is given the set's sections too: the view draws a plane only
    // from the sections its item knows.
    std::vector<CorvanCore::MStlSectionInfo*> infos;
    CorvanCore::CollectSliceableSectionInfos(*set, infos);
    // A negative first is raised to 0, so the span [-1, 0) that comes from an ActiveSection of -1
    // drops nothing.
    for (CorvanCore::MStlSectionInfo* info : infos)
        for (int s = std::max(first, 0); s < last; ++s)
            info->InvalidateSection(s);
}

void ToggleMarkSectionMode()
{
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (!mouse)
        return;
    if (mouse->IsModeActive(CorvanCore::MouseModes::MarkSection))
        mouse->PopMode(true);
    else
        mouse->ActivateMode(CorvanCore::MouseModes::MarkSection);
}

wchar_t LocaleDecimalSeparator()
{
    wchar_t buffer[8] = {};
    // A result of 0 means failure, which includes a separator too long for the buffer. Of a
    // separator with several characters the first one is used.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) > 0 && buffer[0])
        return buffer[0];
    return L'.';
}

int32_t UserUnits() { return GetUserUnitLength(); }

} // namespace SectionPage
