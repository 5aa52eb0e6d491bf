/*
 * Converts an STL or project file by passing it through the user's live scene. Convert notes and
 * clears the selection, lets LoadSource add the source's parts, tells them from the earlier ones
 * by pointer, writes the wanted ones and unloads all that arrived. The selection ties the steps
 * together: the unload is given no part list, so the loaded parts must be the selected ones when
 * it runs. PartNamesFromVariant turns an automation array into a name list of the kind the
 * constructor takes.
 */
#include "reports/automation/ProjectFileConverter.h"

#include <memory>
#include <unordered_set>
#include <utility>

#include "document/CorvanDoc.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationUnloadPart.h"
#include "model/operations/parts/PartCollection.h"
#include "reports/chain/LoopParserFactory.h"
#include "reports/engine/template/DocGenParser.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/parts/Part.h"

namespace reports {

namespace {

// Searches the main data set, whereas the parts come from the active one. The first match wins;
// null means the manager, or anything on the way to it, is absent.
Corvan::CoordinateSystemManager* ConvSystemsManager()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    CorvanCore::DataSet* main = database ? database->GetMainDataSet() : nullptr;
    if (main)
        for (CorvanCore::IDataItem* item : main->GetItems())
            if (auto* manager = dynamic_cast<Corvan::CoordinateSystemManager*>(item))
                return manager;
    return nullptr;
}

std::vector<CorvanCore::Part*> ConvActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, ReportDataSet());
    return parts;
}

} // namespace

bool HasExtensionNoCase(const std::wstring& path, const std::wstring& extension)
{
    // The size test comes first because the subtraction would wrap for a path shorter than the
    // extension. With "part.STL" and ".stl", 8 - 4 = 4, so the last four characters are compared
    // and match.
    return !extension.empty() && path.size() >= extension.size() &&
           tags::EqualNoCase(std::wstring_view(path).substr(path.size() - extension.size()), extension);
}

CorvanProjectFileConverter::CorvanProjectFileConverter(CCorvanDoc& document, std::wstring source, std::wstring target,
                                                       std::vector<std::wstring> names)
    : m_document(document), m_names(std::move(names)), m_source(std::move(source)), m_target(std::move(target))
{
}

bool CorvanProjectFileConverter::LoadSource()
{
    if (HasExtensionNoCase(m_source, L".stl")) {
        // A conversion runs for a program, not a person: the wrong-units question would wait
        // for an answer nobody gives. Without a checker the part keeps its units, which is
        // the question's own default answer.
        CorvanCore::Part* part = nullptr;
        return m_document.IMPORT_STL_EX(m_source, false, true, part, -1, true, true, nullptr, 1, nullptr);
    }
    if (HasExtensionNoCase(m_source, GetProjectExtension())) {
        const int memoryState = CorvanCore::GetPreference<int32_t>(L"Import/STL", L"memory_state_project", 0);
        // The parts join the scene; opening the project would replace the user's.
        return m_document.LoadProject(m_source.c_str(), memoryState, CCorvanDoc::ImportSelectedParts, true, true, false);
    }
    return false;
}

bool CorvanProjectFileConverter::Convert()
{
    const std::vector<CorvanCore::Part*> before = ConvActiveParts();
    std::vector<std::pair<CorvanCore::Part*, bool>> selection;
    selection.reserve(before.size());
    for (CorvanCore::Part* part : before) {
        selection.emplace_back(part, part->IsSelected());
        part->SetSelected(false);
    }
    // As a local object this also runs on the early return after a failed load. It holds a
    // reference, so `selection` must be declared before it and outlive it.
    struct Restore {
        const std::vector<std::pair<CorvanCore::Part*, bool>>& selection;
        ~Restore()
        {
            for (const auto& [part, selected] : selection)
                part->SetSelected(selected);
        }
    } restore{selection};

    // The unload's undo step takes in the coordinate systems' manager, making one when the
    // scene had none; a conversion leaves the scene's items as they were.
    const bool hadSystemsManager = ConvSystemsManager() != nullptr;
    if (!LoadSource())
        return false;
    const std::unordered_set<CorvanCore::Part*> earlier(before.begin(), before.end());
    const std::unordered_set<std::wstring> wanted(m_names.begin(), m_names.end());
    std::vector<CorvanCore::Part*> saved;
    bool anyLoaded = false;
    for (CorvanCore::Part* part : ConvActiveParts()) {
        if (earlier.count(part))
            continue;
        // Selected even when the name is not wanted, so that the unload takes this part as well. A
        // source with A, B and C and the names {B} gives one saved part and three selected ones.
        part->SetSelected(true);
        anyLoaded = true;
        if (wanted.empty() || wanted.count(part->GetName()))
            saved.push_back(part);
    }
    // No wanted part among those loaded: nothing is written rather than an empty project
    // reported as made.
    const bool written = !saved.empty() && WritePartListProjectFile(saved, m_target);
    // This follows the writing, which needs the parts still loaded, and runs even when nothing was
    // written, so that the new parts do not stay behind.
    if (anyLoaded) {
        auto unload = std::make_unique<OperationUnloadPart>();
        unload->GetParameters().skipPartQuestions = true;
        unload->GetParameters().skipSupportQuestions = true;
        std::unique_ptr<CorvanCore::IOperation> operation = std::move(unload);
        ExecuteOperation(operation);
    }
    // Removed only when it appeared during this conversion and holds no systems; a manager that
    // was there before, or has systems, stays.
    if (Corvan::CoordinateSystemManager* manager = ConvSystemsManager();
        manager && !hadSystemsManager && manager->GetSystems().empty())
        CorvanCore::Application::Instance()->GetDatabase()->RemoveItem(manager, false);
    return written;
}

HRESULT PartNamesFromVariant(const VARIANT& names, std::vector<std::wstring>& out)
{
    // Cleared first and filled only at the end, so a failing call leaves no partial list.
    out.clear();
    VARIANT copy;
    VariantInit(&copy);
    HRESULT result = VariantCopy(&copy, &names);
    if (FAILED(result))
        return result;
    struct Clear {
        VARIANT& v;
        ~Clear() { VariantClear(&v); }
    } clear{copy};
    if ((copy.vt & ~VT_BYREF) != (VT_ARRAY | VT_VARIANT))
        return E_INVALIDARG;
    SAFEARRAY* array = (copy.vt & VT_BYREF) ? (copy.byref ? *static_cast<SAFEARRAY**>(copy.byref) : nullptr) : copy.parray;
    if (!array || SafeArrayGetDim(array) != 1)
        return E_INVALIDARG;
    VARTYPE type = VT_EMPTY;
    if (FAILED(result = SafeArrayGetVartype(array, &type)))
        return result;
    if (type != VT_VARIANT)
        return E_INVALIDARG;
    LONG lower = 0, upper = -1;
    if (FAILED(result = SafeArrayGetLBound(array, 1, &lower)) || FAILED(result = SafeArrayGetUBound(array, 1, &upper)))
        return result;
    std::vector<std::wstring> read;
    // Both bounds are inclusive and the lower one need not be 0: bounds 1 and 3 read three
    // elements. An empty array, such as 0 to -1, skips the loop and returns S_OK with no names,
    // which Convert takes as every part.
    for (LONG i = lower; i <= upper; ++i) {
        VARIANT element;
        VariantInit(&element);
        if (FAILED(result = SafeArrayGetElement(array, &i, &element)))
            return result;
        const bool text = element.vt == VT_BSTR;
        if (text)
            read.push_back(element.bstrVal ? hvn::com::BstrToWide(element.bstrVal) : std::wstring());
        // SafeArrayGetElement hands out a copy, so it is released before the return for a non-text
        // element too.
        VariantClear(&element);
        if (!text)
            return S_FALSE;
    }
    out = std::move(read);
    return S_OK;
}

} // namespace reports
