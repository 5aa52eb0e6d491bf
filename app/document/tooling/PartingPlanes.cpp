#include "document/tooling/PartingPlanes.h"

#include <algorithm>
#include <cmath>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "document/tooling/IgesPolylineFile.h"
#include "document/tooling/ToolingFiles.h"
#include "model/scene/parts/Part.h"
#include "model/scene/core/PropertyCollection.h"
#include "platform/mfc/CDialog.h"

namespace {

constexpr const wchar_t* INFORMATION_PROPERTY = L"ToolingInformation";

double UnitsPerMillimetre()
{
    const double units = double(MUnit::_Round(StdBase::MInternalUnits::Get()));
    return units > 0 ? units : 1;
}

} // namespace

double RationalCoordinate::ToDouble() const
{
    if (denominator == 0)
        return value;
    if (denominator == 1)
        return double(numerator);
    return double(numerator) / double(denominator);
}

std::array<double, 3> ToolingTriangle::Corner(int k) const
{
    const auto truncated = [](double v) {
        if (!(v == v))
            return 0.0;
        return std::trunc(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
    };
    return {truncated(corners[k].x.ToDouble()), truncated(corners[k].y.ToDouble()), double(heights[k])};
}

PartToolingInformation* GetOrCreateToolingInformation(CorvanCore::Part* part)
{
    if (!part)
        return nullptr;
    using Holder = CorvanCore::PropertyDeepCopy<PartToolingInformation>;
    if (auto* held = dynamic_cast<Holder*>(part->GetProperty(INFORMATION_PROPERTY)))
        return held->GetValue();
    auto* made = new PartToolingInformation();
    part->SetProperty(INFORMATION_PROPERTY, new Holder(made));
    return made;
}

bool CollectPartingPlanePoints(const PartToolingInformation* information, std::vector<float>& points,
                               std::vector<uint32_t>& counts)
{
    points.clear();
    counts.clear();
    if (!information)
        return false;
    const double scale = UnitsPerMillimetre();
    auto add = [&](double x, double y, double z) {
        points.push_back(float(x / scale));
        points.push_back(float(y / scale));
        points.push_back(float(z / scale));
    };
    for (const PartingPlane& plane : information->planes) {
        if (plane.kind == PartingPlane::Contour) {
            for (const auto& contour : plane.contours) {
                for (const auto& node : contour)
                    add(node[0], node[1], node[2]);
                counts.push_back(uint32_t(contour.size()));
            }
            continue;
        }
        const std::vector<CurveChain>* chains = !plane.chains[0].empty() ? &plane.chains[0]
                                               : !plane.chains[1].empty() ? &plane.chains[1]
                                                                          : nullptr;
        if (!chains) {
            points.clear();
            counts.clear();
            return false;
        }
        for (const CurveChain& chain : *chains) {
            // The chain's start, then the end of each segment: n + 1 points.
            add(chain.start.x.ToDouble(), chain.start.y.ToDouble(), plane.height);
            for (const RationalPoint& end : chain.ends)
                add(end.x.ToDouble(), end.y.ToDouble(), plane.height);
            counts.push_back(uint32_t(chain.ends.size() + 1));
        }
    }
    return true;
}

uint32_t ExportPartingPlanes(const PartToolingInformation* information, const std::wstring& path)
{
    MFileIgesPolyline writer;
    if (!writer.OpenParameterFile())
        return 34963;
    if (!writer.OpenDirectoryFile())
        return 34964;
    std::vector<float> points;
    std::vector<uint32_t> counts;
    if (!CollectPartingPlanePoints(information, points, counts))
        return 0;
    uint64_t at = 0;
    for (uint32_t count : counts) {
        if (count >= 2 && !writer.WritePolyline(count, points.data(), at))
            return 34965;
        at += count;
    }
    if (!writer.CloseTemporaryFiles() || !writer.WriteFile(path, false))
        return 34965;
    return 0;
}

void CCorvanDoc::OnExportPartingPlanes()
{
    CorvanCore::Part* main = m_tooling ? m_tooling->GetMainPart() : nullptr;
    CString filter, title;
    filter.LoadString(36092);
    title.LoadString(34961);
    const std::wstring name = (main ? main->GetName() : std::wstring()) + L"_parting_plane.igs";
    CFileDialogCorvan dialog(FALSE, L"igs", name.c_str(), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING,
                             filter);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
        return;
    const PartToolingInformation* information = main ? GetOrCreateToolingInformation(main) : nullptr;
    if (const uint32_t warning = ExportPartingPlanes(information, static_cast<LPCWSTR>(dialog.GetPathName())))
        AfxMessageBox(warning, MB_OK | MB_ICONWARNING);
}
