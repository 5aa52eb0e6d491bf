/*
 * Keeps one process-wide implementation of the local operations behind a mutex and runs an
 * operation in two steps on a context, first planning, then applying. A context takes its
 * implementation and settings when constructed, so a later installation does not change existing
 * contexts.
 */
#include "kernel/repair/sharp/MLocalOperation.h"
#include <mutex>

namespace {

std::mutex& InstalledLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<ILocalOperations>& Installed()
{
    static std::shared_ptr<ILocalOperations> operations;
    return operations;
}

} // namespace

void InstallLocalOperations(std::shared_ptr<ILocalOperations> operations)
{
    std::lock_guard<std::mutex> guard(InstalledLock());
    Installed() = std::move(operations);
}

std::shared_ptr<ILocalOperations> GetInstalledLocalOperations()
{
    std::lock_guard<std::mutex> guard(InstalledLock());
    return Installed();
}

MLocalOperationContext::MLocalOperationContext() : MLocalOperationContext(GetInstalledLocalOperations()) {}

MLocalOperationContext::MLocalOperationContext(std::shared_ptr<ILocalOperations> operations)
    : m_operations(std::move(operations))
{
    if (m_operations)
        m_settings = m_operations->CreateSettings();
}

bool PlanLocalOperation(const MLocalOperationRequest& request, MLocalOperationContext& context,
                        MLocalOperationPlan& plan)
{
    context.m_request = request;
    // Cleared first, so that a failed plan cannot leave an earlier one ready to apply.
    context.m_planned = false;
    context.m_plan = MLocalOperationPlan{};
    if (!context.m_operations || !context.m_operations->Plan(context, context.m_plan))
        return false;
    context.m_planned = true;
    plan = context.m_plan;
    return true;
}

bool ApplyLocalOperation(MLocalOperationContext& context, std::vector<MStlTriangle*>& created)
{
    if (!context.m_operations || !context.m_planned)
        return false;
    // A plan serves one Apply, even a failed one; after that the caller has to plan again.
    context.m_planned = false;
    return context.m_operations->Apply(context, created);
}
