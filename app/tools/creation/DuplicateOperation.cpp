/*
 * Works out the duplicate grid and copies the selection onto it. While the dialog is open,
 * NoteEdit records which counts were typed last and CompleteGrid derives the others from that
 * record. When the operation runs, RunDuplicateStep takes the cells from CopyCells, checks that
 * the moved boxes stay within the coordinate range, and then copies, names and shifts composite by
 * composite. The check comes before the first copy, so a refusal there leaves the scene untouched,
 * while a cancel can come after some copies exist.
 */
#include "tools/creation/DuplicateOperation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "dyndialog/progress/MProgressController.h"
#include "model/operations/assemblies/CompositeObjects.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePartNames.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "tools/creation/CreatePartShapes.h"

namespace DuplicateTool {

namespace {

constexpr int32_t kCopyEvent = 33;

// Rounds up by adding d - 1 first: 10 over 4 is 13 / 4 = 3. A divisor of zero or less gives 1
// instead of a division fault.
int32_t CeilDiv(int64_t n, int64_t d)
{
    return d <= 0 ? 1 : int32_t((n + d - 1) / d);
}

// The side of the smallest square with at least that many cells: 10 gives 4, since the root is
// about 3.16. Never less than 1.
int32_t CeilRoot(double value)
{
    return std::max<int32_t>(1, int32_t(std::ceil(std::sqrt(value))));
}

} // namespace

void NoteEdit(Grid& grid, int field)
{
    if (field == kTotal) {
        grid.history = 0;
        return;
    }
    if (field == kZ)
        grid.zInUse = true;
    // Typing two digits into one box arrives as two edits of the same field; skipping the repeat
    // keeps the earlier field in the record. X then Y goes from 1 to 1 * 8 + 2 = 10, and a
    // following Z gives 2 * 8 + 4 = 20, dropping X.
    const int last = grid.history & 7;
    if (last != field)
        grid.history = uint8_t(last * 8 + field);
}

// The case labels are the packed history: last field plus eight times the one before. Because
// quotients are rounded up, the cells cover the total in the cases that derive a count, and with a
// total of at most kMaxCount a derived count stays within that limit too.
void CompleteGrid(Grid& g)
{
    if (!g.zInUse)
        g.z = 1;
    const int64_t n = g.total;
    switch (g.history) {
    case 0:
        // After an edit of the total the layout starts afresh as a near square in one layer: 10
        // parts give x = 4 and y = 3, so 12 cells.
        g.x = CeilRoot(double(n));
        g.y = CeilDiv(n, g.x);
        g.z = 1;
        g.zInUse = false;
        break;
    case 1:
    case 12:
    case 33:
        g.y = CeilDiv(n, int64_t(g.x) * g.z);
        break;
    case 2:
    case 20:
    case 34:
        g.x = CeilDiv(n, int64_t(g.y) * g.z);
        break;
    case 4:
        // With Z alone typed, a layer is made near square: 20 parts in 2 layers give x = 4, the
        // root of 10 rounded up, and y = 20 over 8 rounded up, 3.
        g.x = CeilRoot(double(n) / g.z);
        g.y = CeilDiv(n, int64_t(g.x) * g.z);
        break;
    case 10: // X, then Y
    case 17: // Y, then X
        // With Z in use it is the free count. Otherwise the layout stays in one layer and the
        // older of the two edits gives way: for 10 parts, X = 5 and then Y = 3 turn X into 4.
        if (g.zInUse)
            g.z = CeilDiv(n, int64_t(g.x) * g.y);
        else if (g.history == 10)
            g.x = CeilDiv(n, int64_t(g.y) * g.z);
        else
            g.y = CeilDiv(n, int64_t(g.x) * g.z);
        break;
    default:
        break;
    }
}

std::vector<Cell> CopyCells(const OperationDuplicateParameters& p)
{
    std::vector<Cell> cells;
    if (p.number_of_copy <= 1)
        return cells;
    cells.reserve(size_t(p.number_of_copy - 1));
    // Starts at 1 because the source fills the first cell. A total of 5 on a 3 by 2 by 1 grid
    // gives (1,0,0), (2,0,0), (0,1,0) and (1,1,0). A grid with fewer cells than the total simply
    // yields fewer copies.
    int32_t count = 1;
    for (int32_t z = 0; z < p.number_of_copy_z && count < p.number_of_copy; ++z)
        for (int32_t y = 0; y < p.number_of_copy_y && count < p.number_of_copy; ++y)
            for (int32_t x = (z == 0 && y == 0) ? 1 : 0; x < p.number_of_copy_x && count < p.number_of_copy; ++x) {
                cells.push_back({x, y, z});
                ++count;
            }
    return cells;
}

bool RunDuplicateStep(const OperationDuplicateParameters& p)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    CorvanCore::DataSet* active = db ? db->GetActiveDataSet() : nullptr;
    if (!active)
        return false;
    const bool mainMode = active == db->GetMainDataSet();
    std::vector<CorvanCore::Part*> selected;
    CorvanCore::CollectSelectedPartsOfDataSet(selected, active);
    CorvanCore::CompositeObjects composites;
    CorvanCore::BuildCompositeObjects(selected, composites);
    const std::vector<Cell> cells = CopyCells(p);

    // The offsets in 64 bits: a copy whose box would leave the coordinates' range is refused
    // before anything is copied.
    const auto offset = [&p](const Cell& c) {
        return std::array<int64_t, 3>{int64_t(c.x) * p.pitch_x, int64_t(c.y) * p.pitch_y, int64_t(c.z) * p.pitch_z};
    };
    for (const auto& composite : composites) {
        CorvanCore::IntegerBox box;
        composite->GetBoundingBox(box, false);
        if (!box.IsNonEmpty())
            continue;
        for (const Cell& c : cells) {
            const std::array<int64_t, 3> d = offset(c);
            for (int axis = 0; axis < 3; ++axis) {
                const int64_t low = box.v[2 * axis] + d[size_t(axis)], high = box.v[2 * axis + 1] + d[size_t(axis)];
                // The limits are symmetric, so INT32_MIN itself is refused as well.
                if (low < -int64_t(INT32_MAX) || high > int64_t(INT32_MAX)) {
                    AfxMessageBox(kOutOfRange, MB_OK | MB_ICONWARNING);
                    return false;
                }
            }
        }
    }

    DocumentHooks::ScopedStatusMessage status(CreatePart::Text(kStatus));
    // A hundred copies of a large part take long: one step a copy, and a Cancel stops before
    // the next one; the step then fails and the copies made go with it.
    MProgressController window(CreatePart::Text(kProgressTitle).c_str(), false, false, true, true, nullptr, false);
    MProgress progress(0, double(composites.size() * cells.size()));
    progress.SetText(L"");
    const double perUnit = double(MUnit::GetIE()) * MUserUnit::GetInstance().ConvertFromUIToMm(1.0);
    bool groupSkipped = false;
    for (const auto& composite : composites) {
        CorvanCore::LogUtilities::LogParameters(hvn::win::FormatW(
            L"Duplicating part: %s, total %d copies, per-axis copies [%d %d %d], intervals [%f %f %f]",
            composite->GetName().c_str(), p.number_of_copy, p.number_of_copy_x, p.number_of_copy_y, p.number_of_copy_z,
            p.pitch_x / perUnit, p.pitch_y / perUnit, p.pitch_z / perUnit));
        std::vector<CorvanCore::Part*> members;
        composite->AppendParts(members);
        if (mainMode && members.size() >= 2) {
            // With no cells there was nothing to copy, so no message about skipped groups is due.
            if (!cells.empty())
                groupSkipped = true;
            continue;
        }
        // Set up anew for each composite, when the copies of the earlier ones have already been
        // put into the data set.
        CorvanCore::UniquePartNames names;
        if (mainMode)
            names.InitUniquePartNames(db, 0, false, 1);
        for (const Cell& c : cells) {
            if (MProgress::GetAbortFlag()) {
                // Cleared before leaving, so that a later step does not find the cancel still set.
                MProgress::ResetAbortFlag();
                return false;
            }
            progress.Increment();
            std::shared_ptr<CorvanCore::ICompositeObject> copy =
                mainMode ? composite->CreateCopy() : composite->CreateVirtualCopy();
            if (!copy)
                continue;
            if (mainMode) {
                std::vector<CorvanCore::Part*> made;
                copy->AppendParts(made);
                // Copy and source are paired by position; the double bound guards against lists of
                // different length.
                for (size_t k = 0; k < made.size() && k < members.size(); ++k) {
                    std::wstring name = made[k]->GetName();
                    if (names.MakeUniquePartName(name))
                        made[k]->SetName(name);
                    CorvanCore::HistoryUtilities::CopyHistory(made[k]->GetStl(), members[k]->GetStl());
                    CorvanCore::HistoryUtilities::ScopedOperationEvent event(made[k]->GetStl(), kCopyEvent);
                }
            }
            const std::array<int64_t, 3> d = offset(c);
            copy->Translate(int32_t(d[0]), int32_t(d[1]), int32_t(d[2]));
            // A copy that already belongs to a data set is not moved a second time.
            if (!copy->IsInDataSet())
                copy->MoveToDataSet(active);
        }
    }
    CorvanCore::PostDocumentNotification(mainMode ? CorvanCore::DocPartsAdded : CorvanCore::DocPartsCut, nullptr);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
    CorvanCore::RedrawAllViews();
    // The rest was copied; grouped parts of the main list stay single.
    if (groupSkipped)
        AfxMessageBox(kGroupsSkipped, MB_OK | MB_ICONINFORMATION);
    return true;
}

} // namespace DuplicateTool
