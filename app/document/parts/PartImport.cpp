// STL files become parts: the file is measured first (so that placement and size are
// decided before any triangle is stored), then read into a new part that is named, coloured
// and moved into the model.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <set>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/parts/EjectorPins.h"
#include "document/parts/Confirmers.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/dialogs/PartDialogs.h"
#include "document/parts/StlImportReport.h"
#include "kernel/formats/MStlBinaryStlPlacement.h"
#include "kernel/formats/MStlFiles.h"
#include "kernel/formats/MStlRawTriangleImport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "machines/MSAXMachine.h"
#include "model/operations/ApplicationFiles.h"
#include "model/operations/parts/PartMaterialColours.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/parts/UniquePart.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

constexpr double kSafety = 5.0;
constexpr double kLimit = Confirmers::MESH_COORDINATE_LIMIT;
constexpr int64_t kMinimumFileSize = 85;
constexpr UINT kScaleSuffix = 37588;
constexpr const wchar_t* kImportStl = L"Import/STL";
// Why a file gives no part.
constexpr UINT kTooShort = 45103;
constexpr UINT kNotStlText = 45104;
constexpr UINT kNotStlBinary = 45105;
constexpr UINT kNotANumber = 45106;
constexpr UINT kBeyondAnyScale = 45107;
constexpr UINT kNoFacets = 45108;
constexpr UINT kBeyondTheLimit = 45109;
constexpr UINT kNotStlNotANumber = 45115;

std::wstring FileNameWithExtension(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The two options of double-triangle removal while reading.
int SameOrientationOption()
{
    return CorvanCore::GetPreference<int32_t>(kImportStl, L"identical_triangles", 1);
}
int OppositeOrientationOption()
{
    return CorvanCore::GetPreference<int32_t>(kImportStl, L"opposite_triangles", 0);
}

void AppendScaleToName(CorvanCore::Part* part, double factor)
{
    CString format;
    format.LoadString(kScaleSuffix);
    if (format.IsEmpty())
        format = L" (scaled %g)";
    CString suffix;
    suffix.Format(format, factor);
    part->SetName(part->GetName() + static_cast<LPCWSTR>(suffix));
}

int StorageStateFor(int storageKind, int64_t records)
{
    using CorvanCore::GetPreference;
    if (GetPreference<bool>(kImportStl, L"always_ondisc", false) &&
        records > int64_t(GetPreference<int32_t>(kImportStl, L"num_triangles_for_ondisc", 10000)))
        return 2;
    if (storageKind == -1)
        storageKind = GetPreference<int32_t>(kImportStl, L"memory_state_stl", 0);
    return storageKind == 1 || storageKind == 2 ? storageKind : 0;
}


// The platform reference point of the active machine in internal units; the origin
// without one.
void PlatformPoint(const CorvanCore::Database* database, double point[3])
{
    point[0] = point[1] = point[2] = 0;
    if (MachineLayer::IMachine* machine = MachineLayer::GetActiveMachine(database))
        for (int i = 0; i < 3; ++i)
            point[i] = machine->GetMachineDefinition().GetPlatform().position[i];
}

// Every vertex of a text STL is finite and within the mesh coordinates at `units`.
bool AsciiCoordinatesFit(MFile& file, double units)
{
    file.SEEK(0, 0);
    StlTextTokenizer tokens(file);
    std::string token;
    float v[3] = {0, 0, 0};
    bool fits = true;
    while (fits && tokens.SkipTo("vertex")) {
        if (!tokens.ReadNumbers(v))
            break;
        for (float c : v)
            fits = fits && std::isfinite(c) && std::fabs(double(c) * units) < kLimit;
    }
    file.SEEK(0, 0);
    return fits;
}

} // namespace

void GiveNextPartColour(CorvanCore::Part* part)
{
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part);
    if (!material)
        return;
    if (CPreferencesRP* preferences = CPreferencesRP::GetInstance())
        if (CPreferencesRPMaterials* materials = preferences->GetMaterials())
            if (const MMaterial* next = materials->GetNextPartMaterial())
                material->SetColors(*next);
    CorvanCore::ApplyPartMaterialToMesh(part);
}

bool LoadStlFileAsPart(const std::wstring& fileName, CorvanCore::Part*& part, bool readUcsFile, bool addToDatabase,
                       int storageKind, bool intoActiveDataSet, int translateMode,
                       Confirmers::OversizedPartState* oversizedState, StlImportReport* report)
{
    StlImportReport own;
    StlImportReport& outcome = report ? *report : own;
    outcome = StlImportReport();
    const auto fail = [&outcome](std::wstring why) {
        outcome.failure = std::move(why);
        return false;
    };
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    const MFileName name(fileName.c_str());
    MFile file(0x40000);
    if (!file.OPEN_READ(name))
        return fail(DescribeUnopenableFile(fileName));
    const int64_t size = file.SIZE();
    if (size < kMinimumFileSize)
        return fail(FormatDocumentText(kTooShort, fileName.c_str(), size));
    const StlFileEvidence evidence = ExamineStlFile(file);
    if (evidence.kind == StlFileKind::NotStl)
        return fail(FormatDocumentText(kNotStlText, fileName.c_str()));
    const int64_t records = CountBinaryStlRecords(size);
    const std::wstring shortName = FileNameWithExtension(fileName);
    const double units = std::round(StdBase::MInternalUnits::Get());
    const bool inches = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
    std::unique_ptr<CorvanCore::Part> created;

    if (evidence.kind == StlFileKind::Text) {
        // The text reader drops a facet whose coordinate the mesh cannot hold; such a file
        // is refused whole instead of losing part of it.
        if (!AsciiCoordinatesFit(file, units))
            return fail(FormatDocumentText(kBeyondTheLimit, fileName.c_str(), kLimit / units));
        file.CLOSE();
        created = std::make_unique<CorvanCore::Part>();
        MFile text;
        if (!text.OPEN_READ(name))
            return fail(DescribeUnopenableFile(fileName));
        MStlBase* mesh = created->GetStl();
        if (!mesh->ReadAsciiStl(text, SameOrientationOption(), OppositeOrientationOption(), nullptr, &outcome.read))
            return fail(FormatDocumentText(kNotStlText, fileName.c_str()));
        text.CLOSE();
        if (mesh->CountTriangles() == 0)
            return fail(FormatDocumentText(kNoFacets, fileName.c_str(), DescribeStlRead(outcome.read).c_str()));
        SetPartFileInfoFromPath(created.get(), fileName);
        const double bounds[6] = {mesh->GetBoundingBoxMinX(), mesh->GetBoundingBoxMaxX(), mesh->GetBoundingBoxMinY(),
                                  mesh->GetBoundingBoxMaxY(), mesh->GetBoundingBoxMinZ(), mesh->GetBoundingBoxMaxZ()};
        double m = 0;
        for (double b : bounds)
            m = std::max(m, std::fabs(b));
        Confirmers::OversizedPartBox box;
        // The dialog shows millimetres.
        box.minX = int32_t(bounds[0] / units), box.maxX = int32_t(bounds[1] / units);
        box.minY = int32_t(bounds[2] / units), box.maxY = int32_t(bounds[3] / units);
        box.minZ = int32_t(bounds[4] / units), box.maxZ = int32_t(bounds[5] / units);
        Confirmers::OversizedPart confirmer(m, kSafety, shortName, box, oversizedState);
        if (!confirmer.Confirm())
            return true;
        if (confirmer.IsOversized()) {
            const double f = confirmer.GetScale();
            if (confirmer.GetAppendScaleToName())
                AppendScaleToName(created.get(), f);
            const int32_t origin[3] = {0, 0, 0};
            mesh->Scale(float(f), float(f), float(f), origin);
        }
    } else {
        file.SEEK(0, 0);
        MStlBinaryStlExtent extent;
        // A record with a coordinate that is not a number cannot become a mesh point.
        if (records > 0 &&
            ScanBinaryStlRecords(extent, file, int64_t(STL_BINARY_HEADER_SIZE), records, true) != records)
            return fail(FormatDocumentText(evidence.sizeMatchesCount ? kNotANumber : kNotStlNotANumber,
                                           fileName.c_str()));
        StlImportPlacement placement;
        placement.mode = 2;
        double a = 0, e = 0, axisExtent[3] = {0, 0, 0};
        Confirmers::OversizedPartBox box;
        if (records > 0) {
            const double mn[3] = {extent.minX, extent.minY, extent.minZ};
            const double mx[3] = {extent.maxX, extent.maxY, extent.maxZ};
            for (int i = 0; i < 3; ++i) {
                a = std::max({a, std::fabs(mn[i]), std::fabs(mx[i])});
                axisExtent[i] = mx[i] - mn[i];
                e = std::max(e, axisExtent[i]);
            }
            const auto clamp = [](double v) { return int32_t(std::clamp(v, -kLimit, kLimit)); };
            box.minX = clamp(mn[0]), box.maxX = clamp(mx[0]);
            box.minY = clamp(mn[1]), box.maxY = clamp(mx[1]);
            box.minZ = clamp(mn[2]), box.maxZ = clamp(mx[2]);
        }
        const double unitFactor = inches ? 25.4 : 1.0;
        const double eConverted = e * unitFactor;
        // A part that no scale the size question offers brings into range, even centred, is
        // refused before it is asked; when the size did not confirm a binary file, such bytes
        // are no facets at all (text or other data read as binary).
        if (eConverted / 2.0 * units * (Confirmers::SMALLEST_OVERSIZED_PERCENTAGE / 100.0) > kLimit) {
            if (!evidence.sizeMatchesCount)
                return fail(FormatDocumentText(kNotStlBinary, fileName.c_str(), eConverted));
            return fail(FormatDocumentText(kBeyondAnyScale, fileName.c_str(), eConverted));
        }
        // Fits, but lies too far from the origin.
        if (records > 0 && eConverted * kSafety * units < kLimit && a * kSafety * units > kLimit &&
            translateMode != 1) {
            CDlgPartTranslate dialog;
            if (dialog.DoModal() != IDOK)
                dialog.m_result = 0;
            if (dialog.m_result == 0)
                return true;
            if (dialog.m_result == 1) {
                translateMode = 1;
                placement.mode = 1;
                double point[3];
                PlatformPoint(database, point);
                for (int i = 0; i < 3; ++i)
                    placement.target[i] = float(point[i] / units + axisExtent[i] / 2.0);
            } else {
                // Centred about the origin: measured by the centred box, so that a part
                // that fits is never proposed for scaling because of where it lay.
                placement.mode = 1;
            }
        }
        const double checked = (translateMode == 1 || placement.mode == 1 ? e / 2.0 : a) * units * unitFactor;
        Confirmers::OversizedPart confirmer(checked, kSafety, shortName, box, oversizedState);
        if (!confirmer.Confirm())
            return true;
        const double f = confirmer.GetScale();
        // What the reader will make of the box must fit the mesh coordinates; a scale the
        // user chose too small for the file leaves it unreadable.
        const double reach = (placement.mode == 1 ? e / 2.0 : std::min(a, e / 2.0)) * units * f;
        if (!(reach <= kLimit))
            return fail(FormatDocumentText(kBeyondTheLimit, fileName.c_str(), kLimit / units));
        created = std::make_unique<CorvanCore::Part>();
        MStlBase* mesh = created->GetStl();
        const int state = StorageStateFor(storageKind, records);
        if (state != 0)
            mesh->GetHybrid().SetStorageState(state);
        placement.scale = float(f);
        file.SEEK(0, 0);
        if (!mesh->ReadStl(file, SameOrientationOption(), OppositeOrientationOption(), &placement, nullptr,
                           &outcome.read))
            return fail(DescribeUnopenableFile(fileName));
        file.CLOSE();
        if (mesh->GetHybrid().GetTriangleCount() == 0)
            return fail(FormatDocumentText(kNoFacets, fileName.c_str(), DescribeStlRead(outcome.read).c_str()));
        SetPartFileInfoFromPath(created.get(), fileName);
        if (confirmer.GetAppendScaleToName())
            AppendScaleToName(created.get(), f);
    }
    outcome.warning = DescribeStlDamage(fileName, outcome.read);
    outcome.triangles = created->GetStl()->GetHybrid().GetTriangleCount();
    outcome.points = created->GetStl()->GetHybrid().GetPointCount();

    if (created->GetStl()->GetDisplayAttributes().hasColour)
        CorvanCore::TakeMeshMaterialIntoPart(created.get());
    else
        GiveNextPartColour(created.get());

    if (addToDatabase && database) {
        CorvanCore::Part::MakeNameUnique(created.get(), database);
        CorvanCore::DataSet* target = intoActiveDataSet ? database->GetActiveDataSet() : database->GetMainDataSet();
        CorvanCore::Part* p = created.release();
        database->MoveItemToDataSet(target, p, true);
        part = p;
        EjectorPins::ReadEjectorPinIdFile(*p, fileName);
        // A damaged side file leaves the part without its systems, not unimported.
        if (readUcsFile)
            Corvan::LoadSystemsBesideMesh(database, p, fileName);
        p->SetSelected(true);
        if (CorvanCore::UniquePart* unique = p->GetUniquePart())
            unique->SetOriginalFileSyncState(false);
    } else {
        part = created.release();
    }
    return true;
}

bool ImportStlFile(CCorvanDoc* document, const std::wstring& fileName, bool readUcsFile, int storageKind,
                   bool recordUndo)
{
    if (!document)
        return false;
    std::unique_ptr<StlUnitsSizeChecker> checker = DocumentHooks::GetApplicationHost().CreateUnitsChecker();
    CorvanCore::Part* part = nullptr;
    return document->IMPORT_STL_EX(fileName, readUcsFile, true, part, storageKind, recordUndo, true, checker.get(), 0,
                                   nullptr);
}
