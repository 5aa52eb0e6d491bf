/*
 * Moves a tooled part's field state into and out of undo files and brings the screen back in step
 * after a restore. The functions reach the undo code as hooks: two find the part, one writes, one
 * reads and one refreshes what is shown. The record kind steers them all: cavity fields go through
 * an archive pair of their own, the other kinds through a single tooling record. Reading changes
 * only the field and its fills, so the refresh has to follow a successful read, or pages and
 * caches would still describe the earlier state.
 */
#include "tooling/design/ToolingUndo.h"

#include <vector>

#include "common/files/MFile.h"
#include "document/CorvanDoc.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/Application.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "tooling/design/ToolingDesign.h"
#include "tooling/design/modes/AutoProjectionMode.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/design/render/ToolingModeRenderer.h"
#include "tooling/kernel/archive/MtlFieldArchive.h"
#include "tooling/kernel/calculation/MtlNearLine.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/ToolingInformation.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"
#include "ui/mouse/MouseManager.h"

namespace ToolingDesign {

// Null comes back at the first missing link: no document, no tooling, no main part, or a main part
// without tooling data. A part that is returned had a field at the time of the call.
CorvanCore::Part* DocumentToolingPart()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    CorvanCore::Part* part = tooling ? tooling->GetMainPart() : nullptr;
    return part && GetToolingInformation(part) ? part : nullptr;
}

CorvanCore::Part* SelectedToolingPart()
{
    // The tooling's steps change the document's tooled part, whatever else is selected.
    if (CorvanCore::Part* part = DocumentToolingPart())
        return part;
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    CorvanCore::Database* db = app ? app->GetDatabase() : nullptr;
    if (!db || !db->GetActiveDataSet())
        return nullptr;
    // The first match in the query's order wins, so with two tooled parts selected the later one
    // is passed over.
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(db->GetActiveDataSet()))
        if (part && part->IsSelected() && GetToolingInformation(part))
            return part;
    return nullptr;
}

namespace {

// CavityFields has no counterpart here and would fall into the default as Tree. Both callers
// therefore branch on it before they convert the record.
MtlToolingRecord KernelRecord(ToolingUndoRecord record)
{
    switch (record) {
    case ToolingUndoRecord::CurrentSurface:
        return MtlToolingRecord::CurrentSurface;
    case ToolingUndoRecord::BorderPoints:
        return MtlToolingRecord::BorderPoints;
    default:
        return MtlToolingRecord::Tree;
    }
}

} // namespace

// The lower and upper flags count for CavityFields alone; the other records ignore them. A part
// without a field gives false with nothing written.
bool WriteToolingUndo(MFile& file, CorvanCore::Part& part, ToolingUndoRecord record, bool lower, bool upper)
{
    M2dField* field = GetToolingInformation(&part);
    if (!field)
        return false;
    const MtlArchiveResult result = record == ToolingUndoRecord::CavityFields
                                        ? WriteCavityFields(file, *field, lower, upper)
                                        : WriteToolingRecord(file, *field, KernelRecord(record));
    return result.ok;
}

namespace {

// Every border point's heights and kind, surface by surface.
std::vector<std::vector<int32_t>> BorderHeights(M2dField& field)
{
    // One flat list per surface, six numbers per point, without marks between contours: contours
    // of 3 and 4 points give 42 numbers. That is enough to tell whether anything changed, not
    // where.
    std::vector<std::vector<int32_t>> heights;
    for (MtlPartingSurface& s : field.PartingSurfaces().Surfaces()) {
        std::vector<int32_t>& of = heights.emplace_back();
        for (const MtlPartingBorderContour* c = s.Border().head; c; c = c->next) {
            const MtlPartingBorderPoint* p = c->head;
            // The walk ends at pointCount as well as at a null link, so it would also end on a
            // list whose last point leads back to the first.
            for (uint32_t i = 0; p && i < c->pointCount; ++i, p = p->next) {
                const MtlPartingBorderElement& d = p->data;
                of.insert(of.end(), {d.height, d.lower[0], d.lower[1], d.upper[0], d.upper[1], int32_t(d.kind)});
            }
        }
    }
    return heights;
}

} // namespace

bool ReadToolingUndo(MFile& file, CorvanCore::Part& part, ToolingUndoRecord record)
{
    M2dField* field = GetToolingInformation(&part);
    if (!field)
        return false;
    // This path leaves before the height comparison, so no parting surface is filled again here
    // after cavity fields are read.
    if (record == ToolingUndoRecord::CavityFields)
        return ReadCavityFields(file, *field).ok;
    const bool pointsOnly = record == ToolingUndoRecord::BorderPoints;
    std::vector<std::vector<int32_t>> before;
    // Taken before the read overwrites the heights; afterwards both lists would be equal and no
    // surface would be filled again.
    if (pointsOnly)
        before = BorderHeights(*field);
    if (!ReadToolingRecord(file, *field, KernelRecord(record)).ok)
        return false;
    // The heights alone come back: a filled surface whose heights changed is filled along
    // them again, as the edit that changed them did (which, without autoFill, left the fill).
    if (pointsOnly) {
        // Surfaces are paired by their position in the list. If surface 0 reads back the same and
        // one height of surface 1 goes from 500 to 700, only surface 1 is filled again. The size
        // checks keep the index valid should the number of surfaces differ, and a negative
        // appliedFillType excludes a surface.
        const std::vector<std::vector<int32_t>> after = BorderHeights(*field);
        size_t i = 0;
        for (MtlPartingSurface& s : field->PartingSurfaces().Surfaces()) {
            if (i < before.size() && i < after.size() && before[i] != after[i] && s.appliedFillType >= 0 &&
                field->GetAutoFill())
                FillSurface(s, true);
            ++i;
        }
    }
    return true;
}

// State that refers to the old tree is dropped first and the views are redrawn last, so that a
// repaint does not meet leftovers of it.
void ShowRestoredTooling(CorvanCore::Part& part, ToolingUndoRecord record)
{
    M2dField* field = GetToolingInformation(&part);
    if (!field)
        return;
    // A re-read tree has surfaces of its own: the near-line triangles are searched again
    // with each surface's values, as after reading a project.
    CorvanMouldToolingDesign* design = CorvanMouldToolingDesign::Installed();
    // The table belongs to the design's own set-up field. A restore on some other part's field
    // must leave it alone, or the entries of the set-up field's surfaces would be lost.
    if (design && record == ToolingUndoRecord::Tree && design->SetupField() == field) {
        MtlNearLineTable& nearLine = design->NearLine();
        // Entries are keyed by surface address, so the old ones must go before the new surfaces
        // add theirs.
        nearLine.clear();
        for (MtlPartingSurface& s : field->PartingSurfaces().Surfaces())
            SetNearLineSearch(s, s.searchDistance, s.searchAngle, nearLine[&s]);
    }
    // The automatic projection's split points belong to the old tree, and a surface of the
    // re-read one may sit at the old surface's address: the split is dropped, and a window
    // showing it is filled again from the current surface.
    if (record == ToolingUndoRecord::Tree)
        AutomaticProjection().SetSurface(nullptr);
    // A hovered point of the old tree must not be drawn.
    auto* mice = dynamic_cast<MMouseManagerBase*>(CorvanCore::IMouseManager::GetInstance());
    // With a different mode active the cast gives null and nothing is reset.
    if (auto* projection = mice ? dynamic_cast<MMousePartingPlaneAutoProjection*>(mice->GetActiveMode()) : nullptr)
        projection->ResetState();
    ToolingModeRenderer::NoteToolingDataChanged();
    CToolPageMouldPartingPlanes* page = CToolPageMouldPartingPlanes::Instance();
    // A page showing another field, or none, is not touched. The state is reread before it is
    // shown, so the figures come from the restored field.
    if (page && page->State().Field() == field) {
        page->State().Reread();
        page->ShowState();
    }
    // The window is filled only while it exists and is visible; the handle is tested first because
    // IsWindowVisible needs a created window. It comes after the split was dropped above, so the
    // old split cannot be shown again.
    if (record == ToolingUndoRecord::Tree)
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            if (CWnd* window = frame->GetToolWindow(FrameToolWindow::AutomaticProjection);
                window && window->m_hWnd && window->IsWindowVisible())
                if (auto* filled = dynamic_cast<ToolingPages::IAutomaticProjectionWindow*>(window))
                    filled->FillFromField();
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->UpdateAllViews(nullptr);
    ViewFit::RefreshAllViewOverlays();
}

// Calling it again merely assigns the same functions.
void InstallToolingUndo()
{
    ToolingUndoHooks& hooks = GetToolingUndoHooks();
    hooks.documentTooling = DocumentToolingPart;
    hooks.selectedTooling = SelectedToolingPart;
    hooks.write = WriteToolingUndo;
    hooks.read = ReadToolingUndo;
    hooks.restored = ShowRestoredTooling;
}

} // namespace ToolingDesign
