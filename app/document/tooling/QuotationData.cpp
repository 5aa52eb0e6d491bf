// The quotation's snapshot names.
#include "document/tooling/ToolingFiles.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/analysis/PricoraViews.h"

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
}

void MPricoraData::RefreshPartData()
{
    if (currentPart)
        Calculation().part.SetFromPart(currentPart, false);
}

CPricoraCalc& MPricoraData::Calculation()
{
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
    MPricoraSnapshot snapshot;
    snapshot.name = NextSnapshotName();
    snapshot.description = std::move(description);
    snapshot.description2 = snapshot.description;
    snapshot.temporary = quotation::TemporarySnapshotDefault();
    snapshot.pictureFile = quotation::JoinFolder(folder, snapshot.name + L".jpg");
    return snapshot;
}
