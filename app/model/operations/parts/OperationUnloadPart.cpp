/*
 * Takes parts out of the scene, after offering to save changed parts and unsaved supports.
 * OperationUnloadPart::_PreOperation goes through the selected parts of the active data set and
 * gathers in m_items those that may go. OperationUndoFileRemoveParts::_DoOperation removes the
 * items of its m_items, empties that list and brings sections, document state and views up to
 * date. Dialogs and file writing are reached through the hooks of GetUnloadServices, each of which
 * is optional and tested before its call.
 */
#include "model/operations/parts/OperationUnloadPart.h"

#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/window/Prompter.h"

using namespace CorvanCore;

namespace {

constexpr uint32_t kRemovePartsCaption = 35062;
constexpr int32_t kUnloadDocumentNotification = 2;

} // namespace

// One shared instance, made on first use; whoever sets a hook on it changes what both operations
// see.
UnloadServices& GetUnloadServices()
{
    static UnloadServices services;
    return services;
}

namespace CorvanCore {

OperationUndoFileRemoveParts::OperationUndoFileRemoveParts()
    : OperationUndoFile<OperationUndoFileRemovePartsParams>(OperationUndoFileRemovePartsParams::KIND)
{
    const std::wstring caption = LoadResourceText(kRemovePartsCaption);
    if (!caption.empty())
        SetName(caption);
}

bool OperationUndoFileRemoveParts::_DoOperation()
{
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    if (!db)
        return false;
    const PartOperationServices& services = GetPartOperationServices();
    // Runs before the removal, while each part can still name the data set it belongs to. Items
    // that are not parts are passed over here but are still removed below.
    for (IDataItem* item : m_items)
        if (auto* part = dynamic_cast<Part*>(item); part && services.updateMeasurements)
            services.updateMeasurements(OperationUndoFileRemovePartsParams::KIND, part, part->GetDataSet(),
                                        MeasurementUpdateRecord());
    OperationManager* manager = GetGlobalOperationManager();
    // With undo on, items go through RemoveItem, otherwise through DetachItem.
    const bool keepForUndo = manager && manager->IsUndoEnabled();
    // Noted before the list is cleared; the document counts as modified only if there was
    // something to remove.
    const bool removed = !m_items.empty();
    for (IDataItem* item : m_items) {
        if (keepForUndo)
            db->RemoveItem(item, true);
        else
            db->DetachItem(item, true);
    }
    m_items.clear();

    const UnloadServices& unload = GetUnloadServices();
    // Counted after the removal. When the main data set has no parts left, the sections of the
    // active data set are switched off.
    if (DataSet::CountParts(db->GetMainDataSet(), false) == 0) {
        if (unload.sceneEmptied)
            unload.sceneEmptied();
        if (DataSet* active = db->GetActiveDataSet())
            if (SectionData* sections = GetOrCreateSectionData(*active))
                for (SectionParameters& section : sections->sections)
                    section.Enable = false;
    }
    if (removed) {
        if (unload.documentModified)
            unload.documentModified();
        PostDocumentNotification(kUnloadDocumentNotification, nullptr);
    }
    RedrawAllViews();
    return true;
}

} // namespace CorvanCore

// Folder, name and extension are joined as they are, so the folder has to end in a separator:
// "jobs\", "gear" and ".stl" give "jobs\gear.stl". An empty result means that the part has no file
// to save to.
std::wstring OperationUnloadPart::PartFilePath(const Part& part)
{
    const OriginalFileInfo* file = part.GetOriginalFileInfo();
    if (!file || file->folder.empty() || part.GetName().empty())
        return {};
    return file->folder + part.GetName() + file->extension;
}

std::wstring OperationUnloadPart::SupportFilePath(const std::wstring& partPath)
{
    // A dot counts as an extension only behind the last separator: "jobs\gear.stl" gives
    // "jobs\gear.sup", while "jobs.v2\gear" keeps its whole name and gives "jobs.v2\gear.sup".
    const size_t slash = partPath.find_last_of(L"\\/");
    const size_t dot = partPath.find_last_of(L'.');
    const bool hasExtension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
    return (hasExtension ? partPath.substr(0, dot) : partPath) + L".sup";
}

bool OperationUnloadPart::IsPartChanged(Part& part, bool inMainDataSet)
{
    OriginalFileInfo* file = part.GetOriginalFileInfo();
    if (file && file->DiffersFromFile())
        return true;
    MStlBase* mesh = part.GetStl();
    // In the main data set a part also counts as changed when its placement differs from the one
    // its mesh holds. In other data sets moving a part is no change.
    return inMainDataSet && mesh &&
           !AreTransformsEqual(part.GetTransformation(), mesh->GetPosition().GetTransformationToWorld());
}

bool OperationUnloadPart::_PreOperation()
{
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    DataSet* active = db ? db->GetActiveDataSet() : nullptr;
    if (!active)
        return false;
    const UnloadServices& s = GetUnloadServices();
    bool askParts = !m_parameters.skipPartQuestions;
    bool askSupports = !m_parameters.skipSupportQuestions;
    const auto unsavedSupport = [&](Part* part) { return s.hasUnsavedSupport && s.hasUnsavedSupport(part); };
    // Without an ask hook the answer is kDoNotSave, so parts are unloaded without saving.
    const auto ask = [&](uint32_t message, const std::wstring& path) {
        return s.ask ? s.ask(message, path) : int(kDoNotSave);
    };
    const auto tell = [&](uint32_t message, const std::wstring& path) {
        if (s.tell)
            s.tell(message, path);
    };

    std::vector<Part*> parts;
    CollectSelectedPartsOfDataSet(parts, active);
    const bool inMain = active == db->GetMainDataSet();
    m_items.clear();
    for (Part* part : parts) {
        const std::wstring path = PartFilePath(*part);
        // Any answer but yes leaves this part loaded and goes on to the next.
        if (askSupports && unsavedSupport(part) && AskUser(kUnloadWithoutSupport, MB_YESNO | MB_ICONQUESTION) != IDYES)
            continue;
        bool keep = false;
        if (askParts && IsPartChanged(*part, inMain)) {
            // Cancel ends the round: this part and those after it stay loaded, while parts already
            // gathered remain in m_items.
            const int answer = ask(kSavePart, path);
            if (answer == kCancel)
                break;
            // This part is unloaded unsaved, and later changed parts are no longer asked about;
            // their unsaved supports still can be.
            if (answer == kNoToAll)
                askParts = false;
            // A part that could not be written stays loaded, with its changes.
            if (answer == kSave && !(s.savePart && s.savePart(part, path))) {
                tell(kPartNotSaved, path);
                keep = true;
            }
        } else if (askSupports && unsavedSupport(part)) {
            // Reached only when the part itself raised no save question.
            const int answer = ask(kSaveSupport, path);
            if (answer == kNoToAll)
                askSupports = false;
            if (answer == kSave) {
                // Without a file of its own the supports would land in the working folder
                // under the bare name: the user says where.
                const std::wstring target = path.empty() ? (s.chooseSupportPath ? s.chooseSupportPath(part) : L"")
                                                         : SupportFilePath(path);
                uint32_t error = 0;
                // An empty target, as when no path was chosen, keeps the part loaded without a
                // message; a failed write keeps it too, but is reported.
                if (target.empty() || !s.saveSupport || !s.saveSupport(part, target, error)) {
                    if (!target.empty())
                        tell(kSupportNotWritten, target);
                    keep = true;
                }
            }
        }
        if (keep)
            continue;
        m_items.push_back(part);
        if (s.refreshPartList)
            s.refreshPartList();
    }
    // Nothing to unload leaves no step behind.
    return !m_items.empty();
}
