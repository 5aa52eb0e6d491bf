#pragma once
// The base of test operators whose inputs and outputs are meshes: it reads the input project,
// resolves the named inputs from it, keeps the meshes it registered as outputs (named
// "AutoOutput_0", "AutoOutput_1", ...), saves them into a project exchange file and adds
// their statistics to the test's results. It owns the project's meshes once a mesh input
// was resolved, and every output mesh except those of detached outputs.
#include "automation/bindings/TestableOperator.h"
#include "automation/parameters/ObjectParameters.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class HvnSaxProjectReader;
class HvnSaxProjectWriter;

// The parameter that carries a whole mesh.
using MStlMeshParameter = MDynamicParameter<MStlBaseHandle>;

class MStlTestOperatorBase : public ITestableOperatorWithParametersHandlers {
public:
    MStlTestOperatorBase();
    ~MStlTestOperatorBase() override;

    // Reads the input project once and turns every input specification, last first, into a
    // parameter appended to the context's m_parameters; false at the first that fails
    // (reported), or when the project cannot be read.
    bool LoadInputs(MTestContext& context) override;
    // The outputs into the context's m_outputProject.
    void SaveData(MTestContext& context) override;
    // The project's meshes into folder + "/Models.sax".
    void SaveInputModels(MTestContext& context, const std::wstring& folder) override;
    // The statistics of every output mesh, under its model name and "::".
    bool CheckResults(MTestContext& context) override;
    DynamicParameterList* GetOutputs() override { return &m_outputs; }
    // True for a parameter of m_outputs' name; the output of that name then stays alive
    // when the test operator goes.
    bool DetachOutput(IDynamicParameter* output) override;
    bool IsMeshParameter(const IDynamicParameter* parameter) const override;
    void AddHandler(HandlersHVN::HandlerBase* handler) override;

    // A mesh parameter whose mesh one of the handlers currently holds.
    virtual bool IsInputMesh(const IDynamicParameter* parameter) const;
    // Adds a mesh output to the writer; an unnamed mesh is named "Model_" and the index
    // first. False for a parameter that is not a mesh.
    virtual bool SaveOutput(HvnSaxProjectWriter& writer, IDynamicParameter* output, int index);
    virtual void SaveData(MTestContext& context, HvnSaxProjectWriter& writer);

    // Registers the mesh (or the mesh owning the surface or feature) as an output named
    // base + the number of outputs before it; a mesh registered already is left alone.
    void AddOutput(MStlBaseHandle mesh, std::wstring base);
    void AddOutput(MStlSurfaceHandle surface, std::wstring base);
    void AddOutput(MStlFeatureHandle feature, std::wstring base);

    const std::set<MStlBase*>& GetProjectMeshes() const { return m_projectMeshes; }

protected:
    // Takes the parameter; one of a name m_outputs holds already is deleted.
    void AppendOutputParameter(IDynamicParameter* parameter);

private:
    bool ResolveStlInput(const std::vector<std::wstring>& spec, MTestContext& context);
    bool ResolvePointInput(const std::vector<std::wstring>& spec, MTestContext& context);
    bool ResolvePlaneInput(const std::vector<std::wstring>& spec, MTestContext& context);
    void AddMeshOutput(MStlBase* mesh, const std::wstring& base);

    DynamicParameterList m_outputs;
    std::unique_ptr<HvnSaxProjectReader> m_reader;
    std::set<MStlBase*> m_outputMeshes;
    std::set<IDynamicParameter*> m_detachedOutputs;
    std::set<MStlBase*> m_projectMeshes;
};
