/*
 * Gathers the border contours of a tooling field's parting surfaces into one flat list of
 * millimetre coordinates and hands them, contour by contour, to an IGES polyline writer. The two
 * lists travel together: the points carry no separators, so the counts alone say where a contour
 * ends. The document's command asks for a target path first, then fetches the field and shows a
 * nonzero result of the export as a message id.
 */
#include "document/tooling/PartingPlanes.h"

#include <algorithm>
#include <cmath>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "document/tooling/IgesPolylineFile.h"
#include "document/tooling/ToolingFiles.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"

namespace {

// A zero or negative setting falls back to 1, so the divisions by this scale stay finite. With
// 1000 units per millimetre a coordinate of 2500 comes out as 2.5.
double UnitsPerMillimetre()
{
    const double units = double(MUnit::_Round(StdBase::MInternalUnits::Get()));
    return units > 0 ? units : 1;
}

} // namespace

bool CollectPartingPlanePoints(M2dField* field, std::vector<float>& points, std::vector<uint32_t>& counts)
{
    points.clear();
    counts.clear();
    if (!field)
        return false;
    const double scale = UnitsPerMillimetre();
    for (MtlPartingSurface& surface : field->RootPartingSurfaces().Surfaces()) {
        for (const MtlPartingBorderContour* contour = surface.Border().head; contour; contour = contour->next) {
            const MtlPartingBorderPoint* p = contour->head;
            // The stored count ends the walk, not a null link.
            for (uint32_t i = 0; i < contour->pointCount; ++i, p = MtlPartingBorderContour::Next(p)) {
                points.push_back(float(p->x / scale));
                points.push_back(float(p->y / scale));
                points.push_back(float(p->data.height / scale));
            }
            counts.push_back(contour->pointCount);
        }
    }
    return true;
}

uint32_t ExportPartingPlanes(M2dField* field, const std::wstring& path)
{
    MFileIgesPolyline writer;
    if (!writer.OpenParameterFile())
        return 34963;
    if (!writer.OpenDirectoryFile())
        return 34964;
    std::vector<float> points;
    std::vector<uint32_t> counts;
    if (!CollectPartingPlanePoints(field, points, counts))
        return 0;
    // Counts points, not floats, and moves on for skipped contours too: with counts 3, 1, 4 the
    // polylines start at points 0 and 4.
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
    // Without a main part the field is null; collecting then ends the export with 0, which shows
    // no warning.
    M2dField* field = main ? GetOrCreateToolingInformation(main) : nullptr;
    if (const uint32_t warning = ExportPartingPlanes(field, static_cast<LPCWSTR>(dialog.GetPathName())))
        AfxMessageBox(warning, MB_OK | MB_ICONWARNING);
}
