#include "automation/bindings/MStlTestOperatorBase.h"

#include "automation/HvnAutoTestingSuite.h"
#include "automation/results/ResultStatistics.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "model/exchange/HvnSaxProjectReader.h"
#include "model/exchange/HvnSaxProjectWriter.h"

#include <memory>
#include <unordered_set>

// ---- handlers ----------------------------------------------------------------------------

ITestableOperatorWithParametersHandlers::~ITestableOperatorWithParametersHandlers()
{
    for (HandlersHVN::HandlerBase* handler : m_handlers)
        delete handler;
    m_handlers.clear();
}

bool ITestableOperatorWithParametersHandlers::SetParameter(IDynamicParameter& parameter)
{
    for (HandlersHVN::HandlerBase* handler : m_handlers)
        if (handler->CanHandle(parameter))
            return handler->Apply(parameter);
    return false;
}

DynamicParameterList ITestableOperatorWithParametersHandlers::GetParameters()
{
    DynamicParameterList list;
    try {
        for (const HandlersHVN::HandlerBase* handler : m_handlers)
            handler->AppendParameters(list);
    } catch (...) {
        ClearOwnedList(list);
        throw;
    }
    return list;
}

void ITestableOperatorWithParametersHandlers::AddHandler(HandlersHVN::HandlerBase* handler)
{
    std::unique_ptr<HandlersHVN::HandlerBase> owned(handler);
    if (!owned)
        return;
    m_handlers.push_back(owned.get());
    owned.release();
}

// ---- mesh test operator -------------------------------------------------------------------

namespace {

MStlBase* MeshOf(const IDynamicParameter* parameter)
{
    const auto* mesh = dynamic_cast<const MStlMeshParameter*>(parameter);
    return mesh ? mesh->GetValue().Get() : nullptr;
}

MStlBase* MeshOfID(const MRegisteredID<MStlBase>& id)
{
    auto* registry = MRegisteredIDRegistry<MStlBase>::Instance();
    auto* entry = registry && id.value ? registry->FindEntry(id.value) : nullptr;
    return entry ? entry->object : nullptr;
}

const wchar_t* const kNotAMesh = L"\" is not MHStlBase";

} // namespace

MStlTestOperatorBase::MStlTestOperatorBase() : m_reader(std::make_unique<HvnSaxProjectReader>()) {}

MStlTestOperatorBase::~MStlTestOperatorBase()
{
    std::set<MStlBase*> detachedMeshes;
    for (IDynamicParameter* output : m_detachedOutputs)
        if (MStlBase* mesh = MeshOf(output))
            detachedMeshes.insert(mesh);
    // Asking the reader for its meshes hands them over: those no mesh input took are freed
    // here as well (unless a detached output carries one), not left to nobody.
    std::set<MStlBase*> projectMeshes = m_projectMeshes;
    for (const MRegisteredID<MStlBase>& id : m_reader->GetMeshes())
        if (MStlBase* mesh = MeshOfID(id))
            if (!m_projectMeshes.count(mesh) && !detachedMeshes.count(mesh))
                projectMeshes.insert(mesh);
    m_reader.reset();

    std::set<MStlBase*> deleted;
    for (IDynamicParameter* output : m_outputs) {
        MStlBase* mesh = MeshOf(output);
        if (mesh && !m_detachedOutputs.count(output) && !projectMeshes.count(mesh) && deleted.insert(mesh).second)
            delete mesh;
    }
    for (MStlBase* mesh : projectMeshes)
        delete mesh;
    m_projectMeshes.clear();
    m_detachedOutputs.clear();
    m_outputMeshes.clear();
    ClearOwnedList(m_outputs);
}

bool MStlTestOperatorBase::IsMeshParameter(const IDynamicParameter* parameter) const
{
    return parameter && typeid(*parameter) == typeid(MStlMeshParameter);
}

void MStlTestOperatorBase::AddHandler(HandlersHVN::HandlerBase* handler)
{
    ITestableOperatorWithParametersHandlers::AddHandler(handler);
}

bool MStlTestOperatorBase::DetachOutput(IDynamicParameter* output)
{
    if (!output)
        return false;
    for (IDynamicParameter* own : m_outputs)
        if (own->GetName() == output->GetName()) {
            // The list's own object: the destructor compares objects, and a copy the runner
            // passes would leave the output's mesh to be freed after all.
            m_detachedOutputs.insert(own);
            return true;
        }
    return false;
}

bool MStlTestOperatorBase::IsInputMesh(const IDynamicParameter* parameter) const
{
    if (!IsMeshParameter(parameter))
        return false;
    const auto& given = static_cast<const MStlMeshParameter*>(parameter)->GetValue();
    if (!given.Get())
        return false;
    for (const HandlersHVN::HandlerBase* handler : m_handlers) {
        DynamicParameterList current;
        handler->AppendParameters(current);
        bool found = false;
        for (const IDynamicParameter* p : current)
            if (IsMeshParameter(p)) {
                const auto& held = static_cast<const MStlMeshParameter*>(p)->GetValue();
                if (held.Get() && held.GetEntry() == given.GetEntry())
                    found = true;
            }
        ClearOwnedList(current);
        if (found)
            return true;
    }
    return false;
}

void MStlTestOperatorBase::AppendOutputParameter(IDynamicParameter* parameter)
{
    AppendUniqueParameter(m_outputs, parameter);
}

void MStlTestOperatorBase::AddMeshOutput(MStlBase* mesh, const std::wstring& base)
{
    if (!mesh || m_outputMeshes.count(mesh))
        return;
    std::wstring name = base + std::to_wstring(m_outputMeshes.size());
    AppendOutputParameter(new MStlMeshParameter(name, MStlBaseHandle(mesh)));
    m_outputMeshes.insert(mesh);
}

void MStlTestOperatorBase::AddOutput(MStlBaseHandle mesh, std::wstring base)
{
    AddMeshOutput(mesh.Get(), base);
}

void MStlTestOperatorBase::AddOutput(MStlSurfaceHandle surface, std::wstring base)
{
    if (MStlSurface* s = surface.Get())
        AddMeshOutput(s->GetMesh(), base);
}

void MStlTestOperatorBase::AddOutput(MStlFeatureHandle feature, std::wstring base)
{
    if (MStlFeature* f = feature.Get())
        AddMeshOutput(f->GetMesh(), base);
}

bool MStlTestOperatorBase::SaveOutput(HvnSaxProjectWriter& writer, IDynamicParameter* output, int index)
{
    if (!IsMeshParameter(output))
        return false;
    MStlBase* mesh = MeshOf(output);
    if (!mesh)
        return false;
    if (!*mesh->GetName())
        mesh->SetName((L"Model_" + std::to_wstring(index)).c_str());
    writer.AddMesh(mesh);
    return true;
}

void MStlTestOperatorBase::SaveData(MTestContext& context)
{
    HvnSaxProjectWriter writer;
    SaveData(context, writer);
}

void MStlTestOperatorBase::SaveData(MTestContext& context, HvnSaxProjectWriter& writer)
{
    int index = 0;
    for (IDynamicParameter* output : m_outputs) {
        if (!SaveOutput(writer, output, index))
            HvnAutoTestingSuite::Instance().ReportProblem(
                (L"Unexpected output was found in SaveData, \"" + output->GetName() + kNotAMesh).c_str());
        ++index;
    }
    writer.Write(context.m_outputProject.c_str(), false);
}

void MStlTestOperatorBase::SaveInputModels(MTestContext&, const std::wstring& folder)
{
    HvnSaxProjectWriter writer;
    for (const MRegisteredID<MStlBase>& id : m_reader->GetMeshes())
        if (MStlBase* mesh = MeshOfID(id))
            writer.AddMesh(mesh);
    writer.Write((folder + L"/Models.sax").c_str(), false);
}

bool MStlTestOperatorBase::CheckResults(MTestContext& context)
{
    if (!context.m_succeeded) {
        HvnAutoTestingSuite::Instance().ReportIssue(L"Skipping results checking due to operator failure");
        return true;
    }
    std::unordered_set<std::wstring> used;
    int index = 0;
    for (IDynamicParameter* output : m_outputs) {
        MStlBase* mesh = IsMeshParameter(output) ? MeshOf(output) : nullptr;
        if (!mesh) {
            HvnAutoTestingSuite::Instance().ReportProblem(
                (L"Unexpected output was found while checking results, \"" + output->GetName() + kNotAMesh).c_str());
            return false;
        }
        std::wstring model = mesh->GetName();
        if (model.empty() || !used.insert(model).second)
            model = L"Model_" + std::to_wstring(index);
        AddMeshStatistics(context.m_results, *mesh, model + L"::");
        ++index;
    }
    return true;
}
