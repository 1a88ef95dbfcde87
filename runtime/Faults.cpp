/*
 * Keeps one installed FaultPlan per thread in a thread-local pointer; ScopedFaultPlan nests plans
 * by restoring the one it replaced, and NextFault numbers each call and picks its error from the
 * plan.
 */
#include "runtime/Faults.h"

namespace trackmint {

namespace {
thread_local FaultPlan* t_plan = nullptr;
}

ScopedFaultPlan::ScopedFaultPlan(FaultPlan& plan) : m_previous(t_plan)
{
    t_plan = &plan;
}

ScopedFaultPlan::~ScopedFaultPlan()
{
    t_plan = m_previous;
}

int NextFault()
{
    if (t_plan == nullptr)
        return 0;
    FaultPlan& plan = *t_plan;
    ++plan.calls;
    if (plan.beforeCall)
        plan.beforeCall(plan.calls);
    const bool fail = plan.failAt > 0 &&
                      (plan.calls == plan.failAt || (plan.fromThereOn && plan.calls > plan.failAt));
    if (!fail)
        return 0;
    ++plan.failures;
    return plan.errorNumber;
}

} // namespace trackmint
