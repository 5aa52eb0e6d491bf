/*
 * Collects the side walls for an angle with the mesh divider, sums their area, turns it into a
 * message and shows the outcome through visibility and marks. The marks on the mesh are the shared
 * state: AngleArea leaves them there and ApplyMarkedDisplay reads them, so nothing may change them
 * between the two calls.
 */
#include "tooling/quotation/analysis/AngleAnalyses.h"
#include <cfloat>
#include <vector>
#include "kernel/geometry/FixedOrderSum.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/modelling/MStlDivider.h"
#include "platform/mfc/CString.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/analysis/AnalysisHelpers.h"

double AngleArea(MStlBase& mesh, float angle)
{
    MStlDivider divider;
    divider.mesh = &mesh;
    divider.criterion = MStlDivider::ByDraftDirection;
    divider.action = MStlDivider::MarkDraftWithColours;
    divider.angle = angle;
    divider.sideRegionAngle = FLT_MAX;
    divider.reassignSideRegions = true;
    divider.Run();
    if (divider.GetGroups().empty())
        return 0.0;
    // Only group 0 enters the area; further groups are ignored.
    const std::vector<MStlTriangle*>& side = divider.GetGroups()[0];
    // Summed in fixed blocks: the area, and the message it picks, are the same on any
    // number of threads.
    return SumInFixedBlocks(int64_t(side.size()), [&](int64_t i) { return side[size_t(i)]->CalculateArea(); });
}

unsigned DraftMessageId(double areaMm2)
{
    // The exact comparison matches the literal 0.0 AngleArea returns without groups. An area of
    // 0.4 gives 35376.
    if (areaMm2 == 0.0)
        return 35377;
    return areaMm2 >= 1.0 ? 35375 : 35376;
}

unsigned RoughnessMessageId(double areaMm2)
{
    return areaMm2 == 0.0 ? 35405 : 35400;
}

std::wstring AreaMessage(unsigned id, double areaMm2, const std::wstring& unit)
{
    // The resource text is the format string, so it has to take a double first and a wide string
    // second.
    CString text;
    text.Format(quotation::ResourceText(id).c_str(), areaMm2, unit.c_str());
    return static_cast<LPCWSTR>(text);
}

void ShowHiddenTriangles(MStlBase& mesh)
{
    IStlMarkTriangles& marking = mesh.GetMarking();
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        SetTriangleShown(t, true, marking);
    });
}

void ApplyMarkedDisplay(MStlBase& mesh, bool hideOutside)
{
    IStlMarkTriangles& marking = mesh.GetMarking();
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (hideOutside && marking.IsMarked(t)) {
            marking.Unmark(t);
            SetTriangleShown(t, false, marking);
            return;
        }
        SetTriangleShown(t, true, marking);
        // Marked after showing, because SetTriangleShown unmarks a triangle whose visibility
        // changes; in the other order a formerly hidden triangle would end without its mark.
        marking.Mark(t);
    });
}

void ShowAllTriangles(MStlBase& mesh)
{
    ShowHiddenTriangles(mesh);
    ResetTriangleColours(mesh);
}
