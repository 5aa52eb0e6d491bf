/*
 * Checks the items an operation is about to work on and, where conversion or removal is possible,
 * changes them so that it can run. The validators narrow the items down, return true when nothing
 * stands in the way, put their question next and change the model last, so a refusal leaves the
 * model as it was. Work that belongs to other subsystems goes through one shared services object
 * whose functions may be unset, so they are tested before being called.
 */
#include "model/operations/manager/ContractValidators.h"

#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "model/operations/manager/MemoryStates.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"
#include "platform/win/Format.h"
#include "platform/win/window/Prompter.h"
#include "slicing/properties/PersistentProperties.h"

namespace CorvanCore {

namespace {

constexpr int32_t kAssemblyConvertedNotification = 37;
constexpr uint32_t kApplicationTitle = 57344;

std::wstring Text(uint32_t id)
{
    return LoadResourceText(id);
}

} // namespace

ContractValidatorServices& GetContractValidatorServices()
{
    // Allocated once and never deleted, so the installed functions stay reachable even while other
    // statics are destroyed at exit.
    static auto* services = new ContractValidatorServices();
    return *services;
}

std::vector<Part*> CollectParts(const std::vector<IDataItem*>& items)
{
    std::vector<Part*> parts;
    // Null items and items that are no parts both fail the cast and are dropped, so the returned
    // pointers are never null.
    for (IDataItem* item : items)
        if (auto* p = dynamic_cast<Part*>(item))
            parts.push_back(p);
    return parts;
}

std::wstring GetAssemblyTypeName(Part* part)
{
    // Part, assembly and properties may each be missing, and a gap anywhere ends in an empty name;
    // a null part is a valid argument.
    HvnAM::Assembly* assembly = part ? HvnAM::GetAssemblyInfo(part->GetStl(), false) : nullptr;
    PersistentProperties* properties = assembly ? assembly->GetProperties() : nullptr;
    if (!properties)
        return {};
    // A property marked deleted, or one holding another type than a wide string, counts as no
    // name.
    if (auto* type = dynamic_cast<PersistentProperty<std::wstring>*>(properties->Find(L"AssemblyType")))
        if (!type->IsDeleted())
            return type->GetValue();
    return {};
}

// ---- no assembly ----

bool ContractValidatorNoAssembly::IsValid(Part* part)
{
    return !part || !HvnAM::GetAssemblyInfo(part->GetStl(), false);
}

bool ContractValidatorNoAssembly_SkipHullAndCore::IsValid(Part* part)
{
    // The inherited Validate calls IsValid virtually, so this override alone changes which parts
    // are refused or converted.
    return ContractValidatorNoAssembly::IsValid(part) || GetAssemblyTypeName(part) == L"HullAndCore";
}

bool ContractValidatorNoAssembly::Validate(const std::vector<IDataItem*>& items)
{
    std::vector<Part*> members;
    for (Part* p : CollectParts(items)) {
        if (IsValid(p))
            continue;
        // Without conversion the first offending part settles the answer, before any question or
        // change.
        if (!m_convert)
            return false;
        members.push_back(p);
    }
    if (members.empty())
        return true;
    if (m_ask && !ConfirmAssemblyConversion(members))
        return false;
    CleanupStaleStlOnDiskFiles();
    bool onDisk = false;
    // One mesh on disk is enough to request the switch for the whole list, because the switch
    // skips meshes already in standard storage. It precedes the conversion, and when it returns
    // false nothing is converted.
    for (Part* p : members)
        onDisk = onDisk || (p->GetStl() && p->GetStl()->GetStorageState() == MStlStorageState::OnDisk);
    if (onDisk && !SwitchPartsMemoryState(members, int32_t(MStlStorageState::Standard)))
        return false;
    const ContractValidatorServices& services = GetContractValidatorServices();
    // The model alone has no conversion and lets the operation go on as before; a conversion
    // that fails leaves members the operation that asked cannot work on, so it does not run.
    if (!services.convertAssemblyPartsToRegular)
        return true;
    if (!services.convertAssemblyPartsToRegular(members))
        return false;
    if (services.refreshViews)
        services.refreshViews();
    PostDocumentNotification(kAssemblyConvertedNotification, nullptr);
    return true;
}

bool ConfirmAssemblyConversion(const std::vector<Part*>& parts)
{
    bool hullAndCore = false, sliceBased = false, textured = false;
    for (Part* p : parts) {
        const std::wstring type = GetAssemblyTypeName(p);
        hullAndCore = hullAndCore || type == L"HullAndCore";
        sliceBased = sliceBased || type == L"SliceBasedStructures";
        textured = textured || type == L"Assembly3DTexturing";
    }
    std::wstring message;
    if (hullAndCore && !sliceBased && !textured) {
        message = Text(2159);
    } else if (hullAndCore || sliceBased || textured) {
        std::wstring list;
        const std::pair<bool, uint32_t> lines[] = {{hullAndCore, 2160}, {sliceBased, 2161}, {textured, 2162}};
        for (const auto& [set, id] : lines)
            if (set)
                list += L"- " + Text(id) + L"\n";
        message = hvn::win::FormatW(Text(2163).c_str(), list.c_str());
    }
    // Reached when none of the three types was named, and also when the chosen text came back
    // empty, so the user never faces a blank question.
    if (message.empty())
        message = Text(1668);
    if (const auto& ask = GetContractValidatorServices().confirmAssemblyConversion)
        return ask(message);
    // The box's first button (convert) answers as OK.
    return MessageBoxW(nullptr, message.c_str(), Text(kApplicationTitle).c_str(), MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

// ---- meshes in memory ----

bool ContractValidatorStdMode::Validate(const std::vector<IDataItem*>& items)
{
    const std::vector<Part*> parts = CollectParts(items);
    CleanupStaleStlOnDiskFiles();
    // An empty list passes without a question, since no mesh is found outside standard storage.
    return EnsurePartsInMemory(parts, m_ask);
}

// ---- no supports ----

bool ContractValidatorNoSupport::Validate(const std::vector<IDataItem*>& items)
{
    const std::vector<Part*> parts = CollectParts(items);
    if (parts.empty())
        return true;
    // While no support test is installed, every part counts as having no supports and the
    // validator passes.
    const auto& hasSupport = GetKindScopeServices().hasSupport;
    bool any = false;
    for (Part* p : parts)
        any = any || (hasSupport && hasSupport(p));
    if (!any)
        return true;
    if (m_ask && MessageBoxW(nullptr, Text(34930).c_str(), Text(kApplicationTitle).c_str(),
                             MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return false;
    // The whole list is handed over, including parts that have no supports themselves.
    if (const auto& remove = GetContractValidatorServices().removeSupportsOfParts)
        remove(parts, m_recordUndo);
    return true;
}

// ---- no bounding-box measurements ----

bool ContractValidatorNoBoundingBoxMeasurements::Validate(const std::vector<IDataItem*>& items)
{
    const auto& has = GetContractValidatorServices().hasBoundingBoxMeasurement;
    bool found = false;
    // Only pickable items are asked about, and the same cast filters the deletion below.
    for (IDataItem* item : items)
        found = found || (dynamic_cast<IPickable*>(item) && has && has(item));
    if (!found)
        return true;
    if (GetPreference<bool>(L"Measurements", L"m_is_delete_bbox_measurements", false))
        return DeleteBoundingBoxMeasurements(items);
    // The yes/no question with a never-ask-again box, shown clear; answer text "1" ticks it.
    hvn::win::Prompt question;
    question.kind = L"YesNoNeverAskAgain";
    question.text = Text(2268);
    question.caption = Text(kApplicationTitle);
    question.type = MB_YESNO | MB_ICONQUESTION;
    question.icon = MB_ICONQUESTION;
    question.buttons = MB_YESNO;
    const hvn::win::Prompt answered = hvn::win::Ask(question, IDYES);
    if (IPreferences* preferences = IPreferences::GetInstance())
        preferences->SetValue(L"Measurements", L"m_is_delete_bbox_measurements",
                              PreferenceValue(answered.answerText == L"1"));
    const bool yes = answered.answer == IDYES || answered.answer == IDOK;
    return yes && DeleteBoundingBoxMeasurements(items);
}

bool ContractValidatorNoBoundingBoxMeasurements::DeleteBoundingBoxMeasurements(const std::vector<IDataItem*>& items)
{
    const ContractValidatorServices& services = GetContractValidatorServices();
    // The scope is opened before the loop, so the deletions for all items fall into one undoable
    // action.
    UndoableActionScope action(151);
    for (IDataItem* item : items)
        if (dynamic_cast<IPickable*>(item) && services.deleteBoundingBoxMeasurement)
            services.deleteBoundingBoxMeasurement(item);
    if (services.refreshAllViewOverlays)
        services.refreshAllViewOverlays();
    return true;
}

} // namespace CorvanCore
