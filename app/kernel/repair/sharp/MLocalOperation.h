#pragma once
// Local operations of the remeshing tools (edge collapse, cap removal) as the repair
// operators ask for them: a request is planned first, which finds the target position and
// the cost without touching the mesh, then applied. The remeshing module installs the
// implementation; without one every plan fails, so callers fall back to their own edits.
#include <cstdint>
#include <memory>
#include <vector>

struct MStlPoint;
struct MStlTriangle;

struct MLocalOperationRequest {
    enum Kind : int32_t { KIND_EDGE_COLLAPSE = 6, KIND_CAP_REMOVAL = 9 };

    int32_t kind = 0;
    int32_t level = 3;
    // The first element is a point (edge collapse: the edge's first end) or a triangle (cap removal).
    MStlPoint* firstPoint = nullptr;
    MStlTriangle* firstTriangle = nullptr;
    MStlPoint* secondPoint = nullptr;
    int32_t target[3] = {0, 0, 0};
    uint8_t selector = 255;
    uint8_t optimisePosition = 0;
    double ratio = 0.5;
    double maximumAngle = 2.792526803190927; // radians, 160 degrees
    int32_t option = 0;
    uint8_t flags[2] = {1, 1};
    int32_t limit = 20;
};

struct MLocalOperationPlan {
    double cost = 0.0;
    double position[3] = {0.0, 0.0, 0.0};
};

class MLocalOperationContext;

// What the remeshing module provides. Apply edits through a processor of its own, with the
// texture updater and the child-attribute initialiser attached.
class ILocalOperations {
public:
    virtual ~ILocalOperations() = default;
    // The per-context settings, made once when a context is created.
    virtual std::shared_ptr<void> CreateSettings() const { return nullptr; }
    // The request stands in the context; true when it can be applied, with cost and position.
    virtual bool Plan(MLocalOperationContext& context, MLocalOperationPlan& plan) = 0;
    // Applies the planned request; `created` receives the triangles it made.
    virtual bool Apply(MLocalOperationContext& context, std::vector<MStlTriangle*>& created) = 0;
};

// Installs the process-wide implementation (null removes it); contexts made afterwards use it.
void InstallLocalOperations(std::shared_ptr<ILocalOperations> operations);
std::shared_ptr<ILocalOperations> GetInstalledLocalOperations();

class MLocalOperationContext {
public:
    // With the installed implementation and its default settings.
    MLocalOperationContext();
    explicit MLocalOperationContext(std::shared_ptr<ILocalOperations> operations);

    ILocalOperations* GetOperations() const { return m_operations.get(); }
    const std::shared_ptr<void>& GetSettings() const { return m_settings; }
    const MLocalOperationRequest& GetRequest() const { return m_request; }
    const MLocalOperationPlan& GetPlan() const { return m_plan; }

private:
    friend bool PlanLocalOperation(const MLocalOperationRequest&, MLocalOperationContext&, MLocalOperationPlan&);
    friend bool ApplyLocalOperation(MLocalOperationContext&, std::vector<MStlTriangle*>&);

    std::shared_ptr<ILocalOperations> m_operations;
    std::shared_ptr<void> m_settings;
    MLocalOperationRequest m_request;
    MLocalOperationPlan m_plan;
    bool m_planned = false;
};

// Copies the request into the context and plans it; false without an implementation.
bool PlanLocalOperation(const MLocalOperationRequest& request, MLocalOperationContext& context,
                        MLocalOperationPlan& plan);
// Applies the last successful plan of the context (once); false when there is none.
bool ApplyLocalOperation(MLocalOperationContext& context, std::vector<MStlTriangle*>& created);
