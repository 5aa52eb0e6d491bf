// The quotation's snapshot names.
#include "document/FileNameParts.h"
#include "document/tooling/ToolingFiles.h"
#include "platform/mfc/CString.h"
#include "tooling/quotation/PricoraCalc.h"

void MPricoraData::Link(CorvanCore::Part* part)
{
    currentPart = part;
    if (!part)
        snapshots.clear();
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

std::wstring MPricoraData::NextSnapshotName() const
{
    auto taken = [this](const std::wstring& name) {
        for (const MPricoraSnapshot& snapshot : snapshots)
            if (filenameparts::EqualsNoCase(snapshot.name, name))
                return true;
        return false;
    };
    const std::wstring base = L"snap";
    if (!taken(base))
        return base;
    for (unsigned counter = 0;; ++counter) {
        CString name;
        name.Format(L"%s%u", base.c_str(), counter);
        if (!taken(static_cast<LPCWSTR>(name)))
            return static_cast<LPCWSTR>(name);
    }
}

MPricoraSnapshot MPricoraData::PrepareSnapshot(const std::wstring& folder, std::wstring description) const
{
    MPricoraSnapshot snapshot;
    snapshot.name = NextSnapshotName();
    snapshot.description = std::move(description);
    // The folder's own separator joins the name.
    std::wstring path = folder;
    const size_t separator = folder.find_last_of(L"\\/");
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += separator == std::wstring::npos ? L'\\' : folder[separator];
    snapshot.pictureFile = path + snapshot.name + L".jpg";
    return snapshot;
}
