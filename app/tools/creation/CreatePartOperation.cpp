/*
 * Carries out the creation of a primitive shape in two halves. The first settles what happens to a
 * quotation and, under one, starts a new document; it can refuse the step. The second builds the
 * body, wraps it in a uniquely named part in the active data set, records the event and refreshes
 * the views. Both work on the current document instead of taking it as an argument.
 */
#include "tools/creation/CreatePartOperation.h"

#include <memory>
#include <string>

#include "common/MInternalUnits.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/tooling/ToolingFiles.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePartNames.h"
#include "platform/win/Format.h"

namespace CreatePart {

namespace {

constexpr uint32_t kCreatingStatus = 34888;
constexpr int32_t kCreatedEvent = 1;

} // namespace

bool PrepareCreateStep()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MPricoraData* quotation = document ? document->GetQuotationData() : nullptr;
    if (!quotation)
        return true;
    // Both questions come before OnNewDocument, which drops what they ask about; a refusal of
    // either stops here with the document still in place.
    if (quotation->modified && !document->SaveToolingFileIfModified())
        return false;
    // The new project drops the parts: unsaved project work is asked about like any other
    // new project.
    if (!document->SaveModified())
        return false;
    document->OnNewDocument();
    return true;
}

CorvanCore::Part* RunCreateStep(const Parameters& p)
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    const Shape& shape = GetShape(p.type);
    DocumentHooks::ScopedStatusMessage status(hvn::win::FormatW(Text(kCreatingStatus).c_str(), shape.name));
    CorvanCore::LogUtilities::LogParameters(p.logText);

    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    CorvanCore::DataSet* active = db ? db->GetActiveDataSet() : nullptr;
    CorvanCore::Part* created = nullptr;
    if (active) {
        // Without an active data set or a body nothing is added and created stays null. The factor
        // turns the block's user units into internal ones.
        if (std::unique_ptr<MStlBase> mesh = BuildBody(p, StdBase::MInternalUnits::GetUserUnits())) {
            std::wstring name = shape.name;
            CorvanCore::UniquePartNames names;
            names.InitUniquePartNames(db, 0, false, 1);
            names.MakeUniquePartName(name);
            // release hands the mesh over, so the unique pointer no longer deletes it.
            created = new CorvanCore::Part(mesh.release());
            created->SetName(name);
            db->MoveItemToDataSet(active, created, false);
            CorvanCore::HistoryUtilities::ScopedOperationEvent event(created->GetStl(), kCreatedEvent);
            event.SetDescription(p.logText);
        }
    }
    // Sent also when no part was made, then with null.
    CorvanCore::PostDocumentNotification(CorvanCore::DocPartsAdded, created);
    if (document) {
        document->SetModifiedAndRefresh();
        document->UpdateAllViews(nullptr, 0, nullptr);
    }
    // The new body may lie outside what the view shows.
    if (created)
        DocumentHooks::GetCommandHost().ResetAndFitActiveView();
    CorvanCore::RedrawAllViews();
    return created;
}

} // namespace CreatePart
