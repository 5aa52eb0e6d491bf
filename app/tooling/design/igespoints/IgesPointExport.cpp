/*
 * Sorts a copy of the drilling points by diameter, depth and label, cuts the sorted sequence into
 * groups and hands each group to an IGES writer of its own. The grouping walk depends on that
 * sort, since a group is one contiguous run of it. Sizes are compared and coordinates written in
 * the user's unit, so a unit change alters both file names and contents.
 */
#include "tooling/design/igespoints/IgesPointExport.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "common/MUserUnit.h"
#include "common/files/MFileName.h"
#include "kernel/formats/export/IgesExportContext.h"
#include "tooling/design/igespoints/IgesPointList.h"

namespace IgesPoints {

namespace {

// The file's folder (with its separator) and its name without the extension.
void SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& stem)
{
    const size_t slash = path.find_last_of(L"/\\");
    folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    stem = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = stem.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0)
        stem.erase(dot);
}

std::wstring Suffix(const wchar_t* format, double a, double b)
{
    // One call serves both formats: when the format takes a single size, the surplus b and its
    // unit are ignored.
    const wchar_t* unit = MUserUnit::GetInstance().GetAbbreviation();
    wchar_t text[128] = {};
    std::swprintf(text, 128, format, a, unit, b, unit);
    return text;
}

bool WriteGroup(const std::vector<const IgesPoint*>& group, const std::wstring& name)
{
    const MUserUnit& unit = MUserUnit::GetInstance();
    IGESExportContext writer;
    // The header must name the unit the coordinates below are converted to. For a unit other than
    // inch the writer's own defaults stand.
    if (unit.GetUnit() == MUserUnit::UNIT_INCH) {
        writer.GetGlobalParameters().fields[IGESGlobalParameters::UnitsFlag] = '1';
        writer.GetGlobalParameters().fields[IGESGlobalParameters::UnitsName] = "INCH";
    }
    for (const IgesPoint* point : group)
        writer.AddEntity(std::make_unique<IGESExportStubPoint>(unit.ConvertFromStlUnitsToUI(point->center[0]),
                                                               unit.ConvertFromStlUnitsToUI(point->center[1]),
                                                               unit.ConvertFromStlUnitsToUI(point->center[2])));
    writer.SetFileName(MFileName(name.c_str()));
    return writer.Write();
}

} // namespace

const wchar_t* IgesExtension()
{
    return L".igs";
}

std::vector<std::wstring> ExportIgesPoints(const IgesPointsData& data, const std::wstring& path, int mode,
                                           bool* failed)
{
    std::vector<std::wstring> written;
    if (failed)
        *failed = false;
    if (data.points.empty() || mode < ExportMode::OneFile || mode > ExportMode::PerDiameterAndDepth)
        return written;
    // The groups hold pointers into this set, so it has to outlive every write. A multiset keeps
    // points that compare equal.
    const std::multiset<IgesPoint, IgesPointLess> sorted(data.points.begin(), data.points.end());
    std::wstring folder, stem;
    SplitPath(path, folder, stem);
    auto report = [failed](bool ok) {
        if (!ok && failed)
            *failed = true;
        return ok;
    };
    if (mode == ExportMode::OneFile) {
        std::vector<const IgesPoint*> all;
        for (const IgesPoint& point : sorted)
            all.push_back(&point);
        // The single file is not put in the returned list; a failure shows only through failed.
        report(WriteGroup(all, folder + stem + IgesExtension()));
        return written;
    }
    const MUserUnit& unit = MUserUnit::GetInstance();
    for (auto it = sorted.begin(); it != sorted.end();) {
        // A group compares every point with its first one, not with its neighbour.
        const double d0 = unit.ConvertFromStlUnitsToUI(it->diameter), h0 = unit.ConvertFromStlUnitsToUI(it->depth);
        std::vector<const IgesPoint*> group;
        for (; it != sorted.end(); ++it) {
            const bool sameDiameter = std::fabs(unit.ConvertFromStlUnitsToUI(it->diameter) - d0) < it->tolerance;
            const bool sameDepth = std::fabs(unit.ConvertFromStlUnitsToUI(it->depth) - h0) < it->tolerance;
            // The first point is taken unconditionally, so even a zero tolerance cannot stall the
            // outer loop.
            if (!group.empty() && !(sameDiameter && (mode == ExportMode::PerDiameter || sameDepth)))
                break;
            group.push_back(&*it);
        }
        // With mm as the abbreviation, plate.igs at diameter 10 and depth 25 becomes
        // plate-10.000mm.igs in mode 1 and plate-10.000mm-25.000mm.igs in mode 2.
        const std::wstring suffix = mode == ExportMode::PerDiameter ? Suffix(L"-%.3f%ls", d0, 0)
                                                                    : Suffix(L"-%.3f%ls-%.3f%ls", d0, h0);
        const std::wstring name = folder + stem + suffix + IgesExtension();
        if (report(WriteGroup(group, name)))
            written.push_back(name);
    }
    return written;
}

} // namespace IgesPoints
