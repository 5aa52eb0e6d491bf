/*
 * Carries tooling work between the mould kernel's field and the document. The moulded part in slot
 * 0 owns the field as a property; meshes taken from that field become parts in slots 1 to 4, which
 * the show and refresh methods then work on. The slots are plain pointers and do not notice when a
 * part is deleted elsewhere. On destruction a pending hand-over runs before the tooling objects
 * are released, so the project is written while they still exist.
 */
#include "tooling/model/ToolingGlobal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "platform/win/system/Environment.h"
#include "tooling/model/ToolingInformation.h"
#include "tooling/model/ToolingModelHost.h"

namespace {

// A unit size of zero or less falls back to 1, so callers can divide by the result.
double ToolingUnitsPerMillimetre()
{
    const double units = StdBase::MInternalUnits::Get();
    return units > 0 ? units : 1;
}

std::filesystem::path HandOverTemporaryFolder()
{
    wchar_t buffer[4096] = {};
    const DWORD n = GetTempPathW(DWORD(std::size(buffer)), buffer);
    // A result as large as the buffer or larger is the size needed, not a length written, so it
    // counts as a failure just like 0.
    if (n > 0 && n < std::size(buffer))
        return std::filesystem::path(std::wstring(buffer, n));
    // With an error code the call does not throw but returns an empty path, which the caller tests
    // for.
    std::error_code error;
    return std::filesystem::temp_directory_path(error);
}

} // namespace

std::wstring MakeHandOverProjectPath()
{
    const std::filesystem::path base = HandOverTemporaryFolder();
    if (base.empty())
        return {};
    // mkdtemp makes the folder with mode 0700 under a name nobody had.
    std::string pattern = (base / "corvan-tooling-XXXXXX").string();
    // The call writes the chosen name over the X's in place, so from here on the pattern holds the
    // real folder.
    if (!mkdtemp(pattern.data()))
        return {};
    const std::filesystem::path file = std::filesystem::path(pattern) / "tooling.mxp";
    // O_EXCL refuses a file that already exists, O_NOFOLLOW a symbolic link, and O_CLOEXEC keeps
    // the descriptor out of programs started meanwhile.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        // Nothing was created inside, so the folder is empty and rmdir is enough.
        rmdir(pattern.c_str());
        return {};
    }
    close(fd);
    return file.wstring();
}

MToolingGlobal::~MToolingGlobal()
{
    if (handOver)
        HandOver();
    ReleaseToolingObjects();
}

void MToolingGlobal::ReleaseToolingObjects()
{
    // Only the three lists are emptied; the moulded part's operand is a plain member and stays.
    operations.clear();
    features.clear();
    meshOperands.clear();
}

bool MToolingGlobal::HoldsValidWork(const CorvanCore::Database& database) const
{
    const CorvanCore::Part* moulded = GetMainPart();
    if (!moulded)
        return false;
    // The stored pointer may be stale, so it is compared as an address only, and the field is read
    // through the part the query returned. A part without a field gives false.
    for (const CorvanCore::Part* part : CorvanCore::DatabaseQuery<CorvanCore::Part>(&database))
        if (part == moulded)
            return GetToolingInformation(part) != nullptr;
    return false;
}

void MToolingGlobal::SetMainPart(CorvanCore::Part* part)
{
    m_parts[0] = part;
    if (part && part->GetStl())
        part->GetStl()->SetName(part->GetName().c_str());
}

void MToolingGlobal::Reset()
{
    // Cleared while the features and operations still exist, as the release follows next.
    if (editView)
        editView->ClearEditorState();
    ReleaseToolingObjects();
    if (CorvanCore::Part* moulded = m_parts[0]) {
        RemoveToolingInformation(moulded);
        m_parts.fill(nullptr);
    }
    m_mode = NO_WORK;
    editView = nullptr;
    stateA = 0;
    stateB = 0;
    // Only the two distances the offsets dialog edits return to 0; the third keeps its value.
    offsets[0] = 0;
    offsets[1] = 0;
}

void MToolingGlobal::ShowToolingParts()
{
    for (const auto& operand : meshOperands)
        if (operand->part)
            operand->part->SetVisible(true);
    if (mouldedPartOperand.part)
        mouldedPartOperand.part->SetVisible(true);
    for (const auto& feature : features)
        if (feature->part)
            feature->part->SetVisible(true);
}

void MToolingGlobal::ShowToolingResult()
{
    if (CorvanCore::Part* upper = m_parts[2])
        upper->SetVisible(true);
    if (CorvanCore::Part* lower = m_parts[1])
        lower->SetVisible(true);
    if (CorvanCore::Part* undercuts = m_parts[3])
        undercuts->SetVisible(false);
    if (m_parts[4])
        fieldPartState = 0;
    if (CorvanCore::Part* moulded = m_parts[0]) {
        moulded->SetVisible(false);
        moulded->SetSelected(false);
    }
}

// If a millimetre were 1000 units, offsets of 2500, 500 and 0 would give a = 0.5, b = 2.5 and c =
// 0.
void MToolingGlobal::GetPreviewDistances(double& a, double& b, double& c) const
{
    const double units = ToolingUnitsPerMillimetre();
    a = offsets[1] / units;
    b = offsets[0] / units;
    c = offsets[2] / units;
}

void MToolingGlobal::SetCavityDistance(float millimetres)
{
    // Multiplied as double, so a large distance is not cut to float precision before it is
    // rounded.
    cavityDistance = ToolingRound(double(millimetres) * ToolingUnitsPerMillimetre());
}

void MToolingGlobal::RefreshToolingParts(bool fitView)
{
    IToolingModelHost& host = GetToolingModelHost();
    host.BeginStatusMessage(34774);
    // The meshes are updated before the refresh, fit and redraw that show them. The field part in
    // slot 4 is not among them.
    for (int slot : {2, 1, 3})
        if (CorvanCore::Part* part = m_parts[size_t(slot)])
            if (MStlBase* mesh = part->GetStl())
                mesh->Update(1);
    host.SetModifiedAndRefresh();
    if (fitView)
        host.FitViewPointToActiveDataSet();
    host.RedrawAllViews();
    host.EndStatusMessage();
}

void MToolingGlobal::CreateOutputPart(int index)
{
    if (index < 0 || index > 3)
        return;
    // A null moulded part gives a null field, so this test also covers the use of slot 0 further
    // down.
    M2dField* field = GetOrCreateToolingInformation(m_parts[0]);
    if (!field)
        return;
    std::unique_ptr<MStlBase> mesh = field->TakeGeneratedMesh(index);
    if (!mesh)
        return;
    // Copied first, because the mesh is given up to the new part on the next line.
    std::wstring name = mesh->GetName();
    auto* part = new CorvanCore::Part(mesh.release());
    // Output indexes are one below their slots: the undercuts, index 2, go to slot 3.
    m_parts[size_t(index + 1)] = part;
    CorvanCore::DataSet* set = m_parts[0]->GetDataSet();
    CorvanCore::Database* database = set ? set->GetDatabase() : nullptr;
    CorvanCore::MakePartNameUniqueInDatabase(name, database);
    part->SetName(name);
    if (database)
        database->MoveItemToDataSet(set, part, true);
}

// With a null feature, the operations without a tool are removed. The extra is compared only for a
// real feature, otherwise an operation that merely has no extra would go too.
bool MToolingGlobal::RemoveOperationsOfFeature(const MToolingFeature* feature)
{
    const size_t before = operations.size();
    std::erase_if(operations, [feature](const std::unique_ptr<MToolingOperation>& operation) {
        return operation->tool == feature || (feature && operation->extra == feature);
    });
    return operations.size() != before;
}

void MToolingGlobal::TakeHandOverFrom(MToolingGlobal& old)
{
    // The exchange switches the flag off in the old state, so its destructor starts no second
    // hand-over.
    handOver = std::exchange(old.handOver, false);
    removePartOnHandOver = old.removePartOnHandOver;
    returnProject = old.returnProject;
    returnProgram = old.returnProgram;
}

void MToolingGlobal::HandOver()
{
    // Once: the program may give the work back before the document goes.
    handOver = false;
    if (returnProgram.empty())
        return;
    // Made before the moulded part is touched, so a failure here leaves the document as it was.
    const std::wstring project = MakeHandOverProjectPath();
    if (project.empty())
        return;
    // The part leaves the database before the project is written, so the file goes out without it.
    // Its slot is emptied so that nothing reaches the removed part.
    if (removePartOnHandOver)
        if (CorvanCore::Part* moulded = m_parts[0])
            if (CorvanCore::DataSet* set = moulded->GetDataSet(); set && set->GetDatabase()) {
                set->GetDatabase()->RemoveItem(moulded, true);
                m_parts[0] = nullptr;
            }
    IToolingModelHost& host = GetToolingModelHost();
    // A program handed a project that was not written would load nothing or a stale file;
    // the empty file and its folder would only be left behind in the temporary folder.
    if (!host.WriteProject(project)) {
        std::error_code error;
        // The parent is the folder made for this one file, so nothing else is deleted. The error
        // code keeps a failed removal from throwing, which matters when the destructor is the
        // caller.
        std::filesystem::remove_all(std::filesystem::path(project).parent_path(), error);
        return;
    }
    // The written project stays in its private folder, where only this program knows it is.
    if (!host.LaunchWithProjects(returnProgram, {project, returnProject}, L"Tooling"))
        host.ReportProjectNotHandedOver(returnProgram, project);
}
