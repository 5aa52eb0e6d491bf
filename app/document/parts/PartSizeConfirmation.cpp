/*
 * Judges whether an STL file or a loaded part has a plausible size and lets the user rescale it.
 * Both entry points first ask about coordinates too near the integer limit, and only if those fit
 * do they ask whether the units were mixed up. The pre-check reads the file's bounds and only
 * reports a decision, while the part check scales the part itself and extends its name.
 */
#include "document/parts/PartSizeConfirmation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/FileNameParts.h"
#include "document/project/ProjectInformation.h"
#include "document/parts/StlFileToPart.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/parts/Part.h"

namespace {

constexpr double kMeshLimit = 2147483647.0;
constexpr double kSafetyFactor = 5.0;

enum class Oversize { Fits, Rescale, Refuse };

struct OversizeAnswer {
    // Scale and append are filled in only with Rescale; otherwise the scale stays 0 and must not
    // be applied.
    Oversize outcome = Oversize::Fits;
    double scale = 0;
    bool append = false;
};

OversizeAnswer AskOversize(double extent, const PartSizeConfirmers& confirmers)
{
    OversizeAnswer answer;
    // Without a confirmer an oversized extent passes as fitting, since nobody can be asked.
    if (!IsOversizedExtent(extent) || !confirmers.oversize)
        return answer;
    confirmers.oversize->SetInput(extent, kMeshLimit / extent, kSafetyFactor);
    if (!confirmers.oversize->Confirm()) {
        answer.outcome = Oversize::Refuse;
        return answer;
    }
    answer.outcome = Oversize::Rescale;
    answer.scale = confirmers.oversize->GetScale();
    answer.append = confirmers.oversize->GetAppendScaleToName();
    return answer;
}

double UnitsPerMillimetre()
{
    return double(MUnit::_Round(StdBase::MInternalUnits::Get()));
}

bool IsLarge(double measure, const PartSizeConfirmers& confirmers)
{
    // The limit is multiplied by 25.4 here but not in the test for small parts. With 1000 units
    // and a limit of 10, a measure has to exceed 254000.
    return measure > UnitsPerMillimetre() * confirmers.largePartLimit * 25.4;
}

bool IsSmall(double measure, const PartSizeConfirmers& confirmers)
{
    return measure < UnitsPerMillimetre() * confirmers.smallPartLimit;
}

bool IsInch()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}

void ScaleAboutOrigin(CorvanCore::Part& part, double factor)
{
    const int32_t origin[3] = {0, 0, 0};
    const float f = float(factor);
    part.GetStl()->Scale(f, f, f, origin);
    // The mesh was changed behind the part's back, so boxes computed earlier no longer fit it.
    part.InvalidateBoundingBoxes();
}

} // namespace

bool IsOversizedExtent(double extent)
{
    // Zero is excluded before the division. An extent of 500,000,000 leaves a factor of about 4.3
    // and is oversized; 400,000,000 leaves about 5.4 and fits.
    return extent != 0 && kMeshLimit / extent < kSafetyFactor;
}

PreCheckResult PreCheckStlFile(const StlImportFile& file, const PartSizeConfirmers& confirmers)
{
    // Decisions: 1 no change, 2 large and confirmed, 3 small and confirmed, 4 rescale, 5 refused,
    // 6 unreadable or without triangles, 0 no confirmer for the unit question.
    PreCheckResult result;
    if (!filenameparts::EqualsNoCase(filenameparts::ExtensionOf(file.path), L".stl")) {
        result.decision = 1;
        return result;
    }
    std::array<double, 6> bounds;
    try {
        bounds = ReadStlBounds(file);
    } catch (const BadFileException&) {
        result.decision = 6;
        return result;
    }
    // A file without a single triangle has no bounds to judge.
    if (bounds[0] > bounds[1] || bounds[2] > bounds[3] || bounds[4] > bounds[5]) {
        result.decision = 6;
        return result;
    }
    double extent = 0;
    for (double value : bounds)
        extent = std::max(extent, std::fabs(value));
    const OversizeAnswer oversize = AskOversize(extent, confirmers);
    if (oversize.outcome == Oversize::Rescale) {
        result.decision = 4;
        result.scale = oversize.scale;
        result.appendScaleToName = oversize.append;
        return result;
    }
    if (oversize.outcome == Oversize::Refuse) {
        result.decision = 5;
        return result;
    }
    if (IsInch()) {
        if (!confirmers.unitsA)
            result.decision = 0;
        else
            result.decision = IsLarge(extent, confirmers) && confirmers.unitsA->Confirm() ? 2 : 1;
    } else {
        if (!confirmers.unitsB)
            result.decision = 0;
        else
            result.decision = IsSmall(extent, confirmers) && confirmers.unitsB->Confirm() ? 3 : 1;
    }
    return result;
}

int32_t ConfirmPart(CorvanCore::Part& part, const PartSizeConfirmers& confirmers)
{
    // Returns 0 for nothing to do, 1 or 3 for a suspicious size left alone, 2 or 4 for a unit
    // conversion done, 5 for rescaled and 6 for refused.
    CorvanCore::IntegerBox box;
    part.GetBoundingBox(box, true, MMTransformMatrix());
    if (!box.IsNonEmpty())
        return 0;
    double extent = 0;
    double size = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // The extent is the farthest coordinate from the origin, which the integer limit concerns;
        // the size is the longest edge. A small part far out can thus be oversized. Converting
        // before subtracting keeps the difference from overflowing.
        extent = std::max({extent, std::fabs(double(box[2 * axis])), std::fabs(double(box[2 * axis + 1]))});
        size = std::max(size, double(box[2 * axis + 1]) - double(box[2 * axis]));
    }
    const OversizeAnswer oversize = AskOversize(extent, confirmers);
    if (oversize.outcome == Oversize::Rescale) {
        ScaleAboutOrigin(part, oversize.scale);
        if (oversize.append)
            AppendRescaledSuffix(part, oversize.scale);
        return 5;
    }
    if (oversize.outcome == Oversize::Refuse)
        return 6;
    if (IsInch()) {
        if (!IsLarge(size, confirmers))
            return 0;
        if (!confirmers.unitsB || !confirmers.unitsB->Confirm())
            return 1;
        ScaleAboutOrigin(part, 1.0 / 25.4);
        part.SetName(part.GetName() + L" inchtomm");
        return 2;
    }
    if (!IsSmall(size, confirmers))
        return 0;
    if (!confirmers.unitsA || !confirmers.unitsA->Confirm())
        return 3;
    ScaleAboutOrigin(part, 25.4);
    part.SetName(part.GetName() + L" mmtoinch");
    return 4;
}
