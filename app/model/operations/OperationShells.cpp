/*
 * Checks and starts the shell commands: hole filling, extrusion, offset, smoothing, splitting by
 * colour and applying props. The geometry is computed by functions held in one shared service
 * table; an operation whose function is not set reports failure. The _PreOperation steps refuse
 * bad parameters, contract violations or a user's no before the work begins. Applying props does
 * more there: it takes the props out of the data set and gathers what _DoOperation and SaveState
 * use.
 */
#include "model/operations/commands/OperationShells.h"

#include <cmath>
#include <sstream>

#include "common/strings/LoadResourceText.h"
#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/win/window/Prompter.h"

using namespace CorvanCore;

namespace {

std::vector<Part*> ScopeParts(const UndoScope& scope)
{
    std::vector<Part*> parts;
    CollectPartsOfUndoSet(parts, scope);
    return parts;
}

std::vector<IDataItem*> ScopeItems(const UndoScope& scope)
{
    std::vector<IDataItem*> items;
    // Objects in the scope that are not data items are dropped, since the contract check takes
    // data items only.
    for (IUndoPersist* object : scope)
        if (IDataItem* item = dynamic_cast<IDataItem*>(object))
            items.push_back(item);
    return items;
}

bool CheckStdModeAndNoSupport(OperationContract& contract, const UndoScope& scope)
{
    SetContractRequiresStdMode(contract, true);
    SetContractRequiresNoSupport(contract, true);
    return ValidateOperationContract(contract, ScopeItems(scope));
}

int Message(uint32_t textId, UINT type)
{
    const std::wstring text = LoadResourceText(textId);
    const std::wstring caption = LoadResourceText(57344);
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(), type);
}

bool HasTextures(Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    MStlTextureFactory* textures = mesh ? mesh->FindTextureFactory() : nullptr;
    return textures && !textures->GetTextures().empty();
}

DataSet* ActiveDataSet()
{
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    return db ? db->GetActiveDataSet() : nullptr;
}

void AppendPoint(std::wostringstream& out, const PropGeneration::PropDataItem& prop, int index)
{
    // Points are stored relative to the prop and logged in the scene. Truncation is toward zero,
    // so 12.9 and -12.9 internal units become 12 and -12 before the conversion to the user's unit.
    MMPoint3d<double> world;
    prop.transformation.Transform(world, prop.points[index].local, false);
    const MUserUnit& unit = MUserUnit::GetInstance();
    out << L"[Point " << (index + 1) << L" " << (prop.points[index].onProp ? L"on prop" : L"on part") << L"]"
        << std::endl;
    out << L"[" << unit.ConvertFromStlUnitsToUI(int32_t(std::trunc(world.x))) << L", "
        << unit.ConvertFromStlUnitsToUI(int32_t(std::trunc(world.y))) << L", "
        << unit.ConvertFromStlUnitsToUI(int32_t(std::trunc(world.z))) << L"] " << unit.GetName() << std::endl;
}

} // namespace

bool ExecuteHoleFiller(MStlBaseOperatorHolefiller& filler)
{
    // Only the filler's own exceptions count as a failed filling; others pass on to the caller.
    try {
        return filler.Fill();
    } catch (const MStlBaseOperatorHolefiller::BaseHolefillerException&) {
        return false;
    }
}

OperationShellServices& GetOperationShellServices()
{
    // Created on first use and shared by all callers, so a function set through the returned
    // reference is seen by the operations from then on. Entries may be empty, so they are tested
    // before a call.
    static OperationShellServices services;
    return services;
}

bool OperationFillHole::_PreOperation()
{
    const auto& settings = GetOperationShellServices().currentHoleSettings;
    const HoleFillSettings hole = settings ? settings() : HoleFillSettings();
    // The grid size matters to this check for free-form filling only, where 0 or less is refused.
    if (hole.fillType == HoleFillSettings::FreeForm && hole.gridSize <= 0) {
        Message(37599, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

bool OperationFillHole::_DoOperation()
{
    const auto& fill = GetOperationShellServices().fillHole;
    if (!fill || !m_parameters.part || !m_parameters.border)
        return false;
    // Settings are read again instead of being kept from _PreOperation, so the filling uses those
    // current at this moment, or the defaults without a provider.
    const auto& settings = GetOperationShellServices().currentHoleSettings;
    return fill(m_parameters.part, m_parameters.border, settings ? settings() : HoleFillSettings());
}

bool OperationExtrude::_DoOperation()
{
    const auto& extrude = GetOperationShellServices().extrude;
    return extrude && extrude(m_parameters, ScopeParts(m_undoScope));
}

bool OperationOffsetPart::_PreOperation()
{
    const OperationOffsetPartParameters& p = m_parameters;
    // A uniform offset is read from offsetX alone: with X 0 and Y 5 it is refused as no offset,
    // while the per-axis mode accepts it.
    const bool any = p.uniform ? p.offsetX != 0 : (p.offsetX != 0 || p.offsetY != 0 || p.offsetZ != 0);
    if (!any)
        return false;
    if (!CheckStdModeAndNoSupport(m_contract, m_undoScope))
        return false;
    // Only a non-local offset asks about textures. One question covers all parts, and a registered
    // dialog takes the place of the message box.
    if (p.local == 0) {
        bool textured = false;
        for (Part* part : ScopeParts(m_undoScope))
            textured = textured || HasTextures(part);
        if (textured) {
            const auto& confirm = GetOperationShellServices().confirmTexturesDisappear;
            const bool ok = confirm ? confirm() : Message(40227, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
            if (!ok)
                return false;
        }
    }
    return true;
}

bool OperationOffsetPart::_DoOperation()
{
    const auto& offset = GetOperationShellServices().offset;
    return offset && offset(m_parameters, ScopeParts(m_undoScope));
}

bool OperationSmooth::_PreOperation()
{
    if (!CheckStdModeAndNoSupport(m_contract, m_undoScope))
        return false;
    // Local smoothing needs at least one marked triangle in every part; the first part without one
    // ends the operation, even if the others have marks.
    if (m_parameters.local)
        for (Part* part : ScopeParts(m_undoScope))
            if (!part->GetMarking() || part->GetMarking()->CountMarkedTriangles() == 0) {
                Message(34968, MB_OK);
                return false;
            }
    return true;
}

bool OperationSmooth::_DoOperation()
{
    const auto& smooth = GetOperationShellServices().smooth;
    return smooth && smooth(m_parameters, ScopeParts(m_undoScope));
}

bool OperationSplitPartByColor::_PreOperation()
{
    return CheckStdModeAndNoSupport(m_contract, m_undoScope);
}

bool OperationSplitPartByColor::_DoOperation()
{
    const auto& split = GetOperationShellServices().splitByColour;
    return split && split(ScopeParts(m_undoScope));
}

std::wstring FormatPropHistoryText(const PropGeneration::PropDataItem& prop)
{
    std::wostringstream out;
    out << L"[Prop]" << std::endl << prop.name;
    AppendPoint(out, prop, 0);
    AppendPoint(out, prop, 1);
    return out.str();
}

void OperationApplyProps::GetName(std::wstring& name)
{
    name = LoadResourceText(1450);
}

bool OperationApplyProps::_PreOperation()
{
    DataSet* set = ActiveDataSet();
    if (!set)
        return false;
    // Props are gathered first and detached later, because detaching would change the set while it
    // is being walked. The contract is checked in between, so a refusal leaves every prop in
    // place.
    std::vector<PropGeneration::PropDataItem*> props;
    std::vector<IDataItem*> selected;
    for (IDataItem* item : set->GetItems()) {
        if (auto* prop = dynamic_cast<PropGeneration::PropDataItem*>(item))
            props.push_back(prop);
        if (auto* s = dynamic_cast<ISelectable*>(item); s && s->IsSelected())
            selected.push_back(item);
    }
    if (props.empty())
        return false;
    SetContractRequiresNoSupport(m_contract, true);
    SetContractRequiresStdMode(m_contract, true);
    if (!ValidateOperationContract(m_contract, selected))
        return false;

    const bool recordHistory = HistoryManager::Instance().IsRecordingEnabled();
    Application* app = Application::Instance();
    for (PropGeneration::PropDataItem* prop : props) {
        Part* part = prop->part;
        if (recordHistory)
            m_historyTexts[part] += FormatPropHistoryText(*prop);
        // The mesh moves out of the prop before the prop is detached. A prop without a mesh still
        // creates an empty entry, which keeps its part among m_parts.
        if (prop->mesh)
            m_propGeometry[part].push_back(std::move(prop->mesh));
        else
            m_propGeometry[part];
        if (app && app->GetDatabase())
            app->GetDatabase()->DetachItem(prop, false);
    }
    // The map keys name each part once: three props on two parts give two entries.
    m_parts.clear();
    for (const auto& entry : m_propGeometry)
        m_parts.push_back(entry.first);
    return !m_parts.empty();
}

bool OperationApplyProps::_DoOperation()
{
    const auto& apply = GetOperationShellServices().applyProps;
    return apply && apply(m_parameters, m_parts, m_propGeometry, m_historyTexts);
}

bool OperationApplyProps::SaveState(bool before)
{
    // The scope is built from m_parts, which _PreOperation has to fill first, so the states before
    // and after cover the parts that had props. A prop without a part leaves a null there, skipped
    // here.
    UndoScope scope;
    for (Part* part : m_parts)
        if (part)
            scope.insert(part);
    UndoStateInfo infos;
    infos.Add(new UndoStateInfoUniquePart(7));
    infos.Add(new UndoStateInfoPart(255));
    return SaveScope(before, scope, infos);
}
