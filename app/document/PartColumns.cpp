#include "document/parts/PartColumns.h"

#include <cmath>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/manager/MemoryStates.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/Format.h"

using namespace CorvanCore;

namespace {

std::vector<PartColumn>& Columns()
{
    static std::vector<PartColumn> columns;
    return columns;
}

bool IsInches()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}

// A length in internal units in the current user unit.
double InUserUnit(double value)
{
    return value / StdBase::MInternalUnits::GetUserUnits();
}

} // namespace

void MeasurePartMesh(Part* part, double& area, double& volume)
{
    area = volume = 0.0;
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh)
        return;
    const MMTransformMatrix& t = part->GetTransformation();
    double signedVolume = 0.0;
    mesh->ForEachTriangle([&](MStlTriangle* tri) {
        MMPoint3d<double> c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = t.Transformed(MMPoint3d<double>(tri->points[k]->x, tri->points[k]->y, tri->points[k]->z), false);
        const double ux = c[1].x - c[0].x, uy = c[1].y - c[0].y, uz = c[1].z - c[0].z;
        const double vx = c[2].x - c[0].x, vy = c[2].y - c[0].y, vz = c[2].z - c[0].z;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        area += 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
        // Six times the volume, divided once at the end so whole volumes stay whole.
        signedVolume += c[0].x * (c[1].y * c[2].z - c[1].z * c[2].y) - c[0].y * (c[1].x * c[2].z - c[1].z * c[2].x) +
                        c[0].z * (c[1].x * c[2].y - c[1].y * c[2].x);
    });
    const double scale = StdBase::MInternalUnits::GetUserUnits();
    area /= scale * scale;
    volume = std::fabs(signedVolume) / 6.0 / (scale * scale * scale);
}

namespace {

CString Text(const std::wstring& s)
{
    return CString(s.c_str());
}

} // namespace

void SetPartColumns(std::vector<PartColumn> columns)
{
    Columns() = std::move(columns);
}
const std::vector<PartColumn>& GetPartColumns()
{
    return Columns();
}

CString GetPartColumnName(int index)
{
    const std::vector<PartColumn>& columns = Columns();
    return index >= 0 && size_t(index) < columns.size() ? Text(columns[size_t(index)].name) : CString();
}

int FindUserColumnIndex(int n)
{
    const std::vector<PartColumn>& columns = Columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].kind == 0 && n-- == 0)
            return int(i);
    return -1;
}

CString GetPartColumnText(Part* part, int index, const CCorvanDoc* document)
{
    const std::vector<PartColumn>& columns = Columns();
    if (!part || index < 0 || size_t(index) >= columns.size())
        return CString();
    const PartColumn& column = columns[size_t(index)];
    const std::wstring unit = MUserUnit::GetInstance().GetAbbreviation();
    const bool inches = IsInches();
    using hvn::win::FormatW;
    auto box = [part] {
        // Starts empty (2147483647 and -2147483647): an empty mesh shows those.
        return GetExactPartBox(part);
    };
    auto length = [&](double value) { return FormatW(inches ? L"%.4f %s" : L"%.3f %s", value, unit.c_str()); };
    switch (column.kind) {
    case 0: {
        CString value;
        if (document && document->GetUserInformation().Lookup(CString(column.name.c_str()), value))
            return value;
        return CString();
    }
    case 1:
        return Text(part->GetName());
    case 2: {
        const IntegerBox b = box();
        return Text(
            FormatW(inches ? L"%.4f, %.4f, %.4f, %.4f, %.4f, %.4f (%s)" : L"%.3f, %.3f, %.3f, %.3f, %.3f, %.3f (%s)",
                    InUserUnit(b.v[0]), InUserUnit(b.v[1]), InUserUnit(b.v[2]), InUserUnit(b.v[3]), InUserUnit(b.v[4]),
                    InUserUnit(b.v[5]), unit.c_str()));
    }
    case 3: {
        const IntegerBox b = box();
        return Text(length(InUserUnit(double(b.v[5]) - b.v[4])));
    }
    case 4: {
        const IntegerBox b = box();
        return Text(length(InUserUnit(double(b.v[1]) - b.v[0])));
    }
    case 5: {
        const IntegerBox b = box();
        return Text(length(InUserUnit(double(b.v[3]) - b.v[2])));
    }
    case 6:
        return Text(FormatW(L"%ld", int32_t(part->GetStl() ? part->GetStl()->CountTriangles() : 0)));
    case 7: {
        double area, volume;
        MeasurePartMesh(part, area, volume);
        return Text(inches ? FormatW(L"%.4f %s3", volume, unit.c_str())
                           : FormatW(L"%ld %s3", int32_t(volume), unit.c_str()));
    }
    case 8: {
        double area, volume;
        MeasurePartMesh(part, area, volume);
        return Text(FormatW(inches ? L"%.4f %s2" : L"%.0f %s2", area, unit.c_str()));
    }
    case 9: {
        const OriginalFileInfo* file = part->GetOriginalFileInfo();
        if (!file || (file->folder.empty() && file->extension.empty()) || part->GetName().empty())
            return CString(L"---");
        return Text(part->GetName() + file->extension);
    }
    case 10:
        return CString(L"00:00 hr");
    default:
        return CString();
    }
}

std::wstring RescaleNameSuffix(const double factors[3])
{
    if (factors[0] == factors[1] && factors[1] == factors[2])
        return hvn::win::FormatW(L"%.6g", factors[0]);
    return hvn::win::FormatW(L"%.3f-%.3f-%.3f", factors[0], factors[1], factors[2]);
}

void RescalePartKeepingBottom(const std::wstring& suffix, Part* part, const double centre[3], const double factors[3],
                              const double deltas[3])
{
    if (!part || !part->GetStl())
        return;
    LogUtilities::LogParameters(
        hvn::win::FormatW(L"Rescaling part: %s, Factor: X:%f, Y:%f, Z:%f, Delta: X:%f, Y:%f, Z:%f,  Center [%d %d %d]",
                          part->GetName().c_str(), factors[0], factors[1], factors[2], deltas[0], deltas[1], deltas[2],
                          int32_t(centre[0]), int32_t(centre[1]), int32_t(centre[2])));
    const int32_t z0 = GetExactPartBox(part).v[4];
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
    MStlBase* mesh = part->GetStl();
    // Scaled in standard storage; the mesh goes back to the state it was in.
    const int32_t state = int32_t(mesh->GetStorageState());
    if (state != 0)
        SwitchPartsMemoryState({part}, 0);
    mesh = part->GetStl();
    {
        Utilities::TempTransformedStl scene(part, true);
        const int32_t c[3] = {int32_t(centre[0]), int32_t(centre[1]), int32_t(centre[2])};
        mesh->Scale(float(factors[0]), float(factors[1]), float(factors[2]), c);
    }
    if (state != 0)
        SwitchPartsMemoryState({part}, state);
    mesh = part->GetStl();
    mesh->Update(0xFFFF);
    const std::wstring name = suffix.empty() ? RescaleNameSuffix(factors) : suffix;
    if (GetPartOperationServices().renameAfterOperation)
        GetPartOperationServices().renameAfterOperation(part, 1, name);
    part->InvalidateBoundingBoxes();
    const int32_t dz = z0 - GetExactPartBox(part).v[4];
    part->Translate(0, 0, dz);
    mesh->Update(4);
}

void TranslatePartMesh(Part* part, const double vector[3], int sign)
{
    if (!part || !part->GetStl())
        return;
    DocumentHooks::ScopedStatusMessage status(part->GetName());
    const double scale = StdBase::MInternalUnits::Get();
    const int32_t move[3] = {int32_t(vector[0] * scale) * sign, int32_t(vector[1] * scale) * sign,
                             int32_t(vector[2] * scale) * sign};
    part->GetStl()->Translate(move[0], move[1], move[2]);
    if (part->GetUniquePart())
        part->GetUniquePart()->SetOriginalFileSyncState(false);
}
