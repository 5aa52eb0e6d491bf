/*
 * Marks the triangles with a draft problem on the lower and upper cavity parts. The cavities come
 * from the tooling state that InitDraft is given, so until then the marking calls find no part and
 * do nothing. A marking call copies the part's marks to its mesh, lets the marker change them
 * there and copies them back. Calls that change what is shown also advance the change number,
 * which the views compare.
 */
#include "tooling/model/draft/ToolingDraft.h"

#include <cmath>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/ToolingModelHost.h"

namespace {

constexpr int kLowerCavitySlot = 1, kUpperCavitySlot = 2;
// The smooth flood's normal limit, taken as radians as the marker expects.
constexpr float kSmoothLimit = 30;

float PreferenceAngle(const wchar_t* name, float fallback)
{
    // The caller passes the current value as the fallback, so the member's default doubles as the
    // preference's default.
    return CorvanCore::GetPreference<float>(MToolingDraft::kPreferenceChapter, name, fallback);
}

void StoreAngle(const wchar_t* name, float value)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(MToolingDraft::kPreferenceChapter, name, value);
}

} // namespace

MToolingDraft::MToolingDraft(void* owner) : document(owner)
{
    // This range stands only until InitDraft replaces it with the stored one.
    marker.SetAngleRange(-1, 1, kSmoothLimit);
    // The marker compares normals by dot product, so the angle goes in as a cosine: 10 degrees
    // becomes about 0.985.
    marker.SetMinNormalDot(std::cos(double(planeNormalAngle) * M_PI / 180.0));
    marker.SetMaxDistance(double(planeDistanceTolerance));
}

MToolingDraft::~MToolingDraft()
{
    StoreAngle(kDraftAngleName, draftAngle);
    StoreAngle(kMarkRangeName, markRange);
}

CorvanCore::Part* MToolingDraft::LowerCavity() const
{
    return toolingState ? toolingState->GetPart(kLowerCavitySlot) : nullptr;
}

CorvanCore::Part* MToolingDraft::UpperCavity() const
{
    return toolingState ? toolingState->GetPart(kUpperCavitySlot) : nullptr;
}

int32_t MToolingDraft::InitDraft(MToolingGlobal* tooling, IToolingDraftPage* draftPage, int32_t value)
{
    draftAngle = PreferenceAngle(kDraftAngleName, draftAngle);
    markRange = PreferenceAngle(kMarkRangeName, markRange);
    marker.SetAngleRange(-markRange, markRange, kSmoothLimit);
    page = draftPage;
    pageValue = value;
    toolingState = tooling;
    draftType = 0;
    // The cavities are looked up through toolingState, so it has to be set first. The switches are
    // only ever cleared here; one that is off stays off even if its part exists.
    if (!UpperCavity())
        doUpper = 0;
    if (!LowerCavity())
        doLower = 0;
    NoteChanged();
    return 1;
}

bool MToolingDraft::SetDraftType(int32_t type, const IToolingDraftPage* caller)
{
    if (type == draftType)
        return false;
    // The page is told before the new type is stored. If it answers by calling back with itself as
    // the caller, it is not told again, so the two cannot loop.
    if (page && caller != page)
        page->DraftTypeChanged(type);
    draftType = type;
    return true;
}

void MToolingDraft::RefreshParts()
{
    NoteChanged();
    if (toolingState)
        toolingState->RefreshToolingParts(false);
}

void MToolingDraft::SetMarkRange(float degrees)
{
    markRange = degrees;
    // The range is symmetric: 3 degrees selects from -3 to 3.
    marker.SetAngleRange(-degrees, degrees, kSmoothLimit);
    RefreshParts();
}

void MToolingDraft::MarkAllOfKind()
{
    // Each part is paired with its own switch; a part that is missing, switched off or without a
    // mesh is skipped.
    for (auto [part, taken] : {std::pair{LowerCavity(), doLower}, std::pair{UpperCavity(), doUpper}}) {
        if (!part || !taken || !part->GetStl())
            continue;
        // The marks live on the part: the marker works on the mesh's, so they go there and back.
        CorvanCore::Part::SyncMarkingToMesh(part);
        marker.SetMesh(part->GetStl());
        marker.Mark(MDraftTrianglesMarker::MARK_ALL, nullptr);
        CorvanCore::Part::SyncMarkingFromMesh(part);
    }
    RefreshParts();
}

void MToolingDraft::MarkFromTriangle(CorvanCore::Part* part, MStlTriangle* seed)
{
    if (!part || !seed || !part->GetStl())
        return;
    // A part that is neither cavity passes this test.
    if ((part == UpperCavity() && !doUpper) || (part == LowerCavity() && !doLower))
        return;
    // Type 0, which InitDraft sets, marks nothing, so a click has no effect until a type is
    // chosen.
    if (draftType < 1 || draftType > 4)
        return;
    marker.SetMesh(part->GetStl());
    CorvanCore::Part::SyncMarkingToMesh(part);
    // The marker's modes count from 0 and the draft types from 1: type 3 is mode 2.
    marker.Mark(draftType - 1, seed);
    CorvanCore::Part::SyncMarkingFromMesh(part);
    NoteChanged();
}

uint32_t MToolingDraft::ReportMarkedCount()
{
    uint32_t count = 0;
    // A part without marking data adds nothing to the count.
    for (auto [part, taken] : {std::pair{UpperCavity(), doUpper}, std::pair{LowerCavity(), doLower}})
        if (part && taken && part->GetMarking())
            count += part->GetMarking()->CountMarkedTriangles();
    GetToolingModelHost().ShowStatusNumber(kMarkedCountText, count);
    return count;
}

void MToolingDraft::UnmarkCavities()
{
    for (auto [part, taken] : {std::pair{LowerCavity(), doLower}, std::pair{UpperCavity(), doUpper}})
        if (part && taken && part->GetMarking())
            part->GetMarking()->UnmarkAll();
    RefreshParts();
}
