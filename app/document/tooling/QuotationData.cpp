// The quotation's snapshot names.
#include "document/tooling/ToolingFiles.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/analysis/PricoraViews.h"
#include "model/scene/parts/Part.h"

// Makes part the quoted one and takes its stamp, so QuotedPartChanged measures later changes from
// here. Linking the same part again keeps its results, and measure has an effect only when the
// part is another one.
void MPricoraData::Link(CorvanCore::Part* part, bool measure)
{
    const bool changed = part != currentPart;
    currentPart = part;
    // Another part's surface and analyses must not reach this part's reports.
    if (changed) {
        projectedSurface = 0.0;
        if (m_analyses)
            m_analyses->ClearResults();
    }
    if (!part)
        quotation::ClearSnapshots(snapshots);
    else if (measure && changed)
        Calculation().part.SetFromPart(part, true);
    m_stamp = StampOf(part);
}

void MPricoraData::RefreshPartData()
{
    if (currentPart)
        Calculation().part.SetFromPart(currentPart, false);
    m_stamp = StampOf(currentPart);
}

MPricoraData::PartStamp MPricoraData::StampOf(CorvanCore::Part* part)
{
    PartStamp stamp;
    stamp.part = part;
    if (!part)
        return stamp;
    // A move shows in the matrix, a change of extents in the box.
    part->GetTransformation().CopyMatrix(stamp.placement.data());
    // The part keeps this box cached until its mesh or placement changes.
    CorvanCore::IntegerBox box;
    static_cast<CorvanCore::IBoundingBox&>(*part).GetBoundingBox(box, true, MMTransformMatrix());
    std::copy(std::begin(box.v), std::end(box.v), stamp.box.begin());
    return stamp;
}

bool MPricoraData::QuotedPartChanged()
{
    const PartStamp now = StampOf(currentPart);
    if (now == m_stamp)
        return false;
    // Only a changed placement or box of the same part counts. When another part has taken its
    // place, the new stamp is stored and the answer is false.
    const bool samePart = now.part == m_stamp.part;
    m_stamp = now;
    return samePart && now.part;
}

CPricoraCalc& MPricoraData::Calculation()
{
    // Built on first use and kept; the standard technologies have to be in the list before a
    // default can be selected from it.
    if (!m_calculation) {
        m_calculation = std::make_shared<CPricoraCalc>();
        m_calculation->technologiesReadOnly = !quotation::TuningDataWritable();
        m_calculation->AddStandardTechnologies();
        m_calculation->SelectDefaultTechnology();
    }
    return *m_calculation;
}

CPricoraViews& MPricoraData::Analyses()
{
    if (!m_analyses)
        m_analyses = std::make_shared<CPricoraViews>();
    return *m_analyses;
}

std::wstring MPricoraData::NextSnapshotName() const { return quotation::NextSnapshotName(snapshots); }

MPricoraSnapshot MPricoraData::PrepareSnapshot(const std::wstring& folder, std::wstring description) const
{
    // Only fills in a record: the same name comes back until the snapshots list itself changes.
    MPricoraSnapshot snapshot;
    snapshot.name = NextSnapshotName();
    snapshot.description = std::move(description);
    // Copied from the member because the parameter has already been moved from.
    snapshot.description2 = snapshot.description;
    snapshot.temporary = quotation::TemporarySnapshotDefault();
    snapshot.pictureFile = quotation::JoinFolder(folder, snapshot.name + L".jpg");
    return snapshot;
}
