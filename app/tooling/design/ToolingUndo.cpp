#include "tooling/design/ToolingUndo.h"

#include "common/files/MFile.h"
#include "document/CorvanDoc.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/Application.h"
#include "model/scene/parts/Part.h"
#include "tooling/design/ToolingDesign.h"
#include "tooling/design/modes/AutoProjectionMode.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/design/render/ToolingModeRenderer.h"
#include "tooling/kernel/archive/MtlFieldArchive.h"
#include "tooling/kernel/calculation/MtlNearLine.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/ToolingInformation.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/mouse/MouseManager.h"

namespace ToolingDesign {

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
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(db->GetActiveDataSet()))
        if (part && part->IsSelected() && GetToolingInformation(part))
            return part;
    return nullptr;
}

namespace {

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

bool ReadToolingUndo(MFile& file, CorvanCore::Part& part, ToolingUndoRecord record)
{
    M2dField* field = GetToolingInformation(&part);
    if (!field)
        return false;
    const MtlArchiveResult result = record == ToolingUndoRecord::CavityFields
                                        ? ReadCavityFields(file, *field)
                                        : ReadToolingRecord(file, *field, KernelRecord(record));
    return result.ok;
}

void ShowRestoredTooling(CorvanCore::Part& part, ToolingUndoRecord record)
{
    M2dField* field = GetToolingInformation(&part);
    if (!field)
        return;
    // A re-read tree has surfaces of its own: the near-line triangles are searched again
    // with each surface's values, as after reading a project.
    CorvanMouldToolingDesign* design = CorvanMouldToolingDesign::Installed();
    if (design && record == ToolingUndoRecord::Tree && design->SetupField() == field) {
        MtlNearLineTable& nearLine = design->NearLine();
        nearLine.clear();
        for (MtlPartingSurface& s : field->PartingSurfaces().Surfaces())
            SetNearLineSearch(s, s.searchDistance, s.searchAngle, nearLine[&s]);
    }
    // A hovered point of the old tree must not be drawn.
    auto* mice = dynamic_cast<MMouseManagerBase*>(CorvanCore::IMouseManager::GetInstance());
    if (auto* projection = mice ? dynamic_cast<MMousePartingPlaneAutoProjection*>(mice->GetActiveMode()) : nullptr)
        projection->ResetState();
    ToolingModeRenderer::NoteToolingDataChanged();
    CToolPageMouldPartingPlanes* page = CToolPageMouldPartingPlanes::Instance();
    if (page && page->State().Field() == field) {
        page->State().Reread();
        page->ShowState();
    }
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->UpdateAllViews(nullptr);
    ViewFit::RefreshAllViewOverlays();
}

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
