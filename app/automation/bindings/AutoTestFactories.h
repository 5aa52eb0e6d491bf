#pragma once
// The factories through which a test runner makes the binding of an operator by test name.
#include "automation/HvnAutoTestingSuite.h"
#include "automation/bindings/MTestDynamicParameters.h"

#include <string>

template <class Binding>
class MTestableDynamicParamsOperatorFactory : public ITestableOperatorFactoryBase {
public:
    explicit MTestableDynamicParamsOperatorFactory(std::wstring operatorName) : m_operatorName(std::move(operatorName))
    {
    }
    // A new, independent binding for the operator name, owned by the caller.
    ITestableOperator* CreateTestableOperator() override { return new Binding(m_operatorName); }
    const std::wstring& GetOperatorName() const { return m_operatorName; }

private:
    std::wstring m_operatorName;
};

// Test name to operator name, in the order of registration: reduction, lattice, pattern filler.
extern const wchar_t* const kAutoTestNames[3][2];

// Enters (install) or removes the three test factories in the auto-testing suite, in the
// order reduction, lattice, pattern filler; entering twice leaves one factory per name.
void RegisterAutoTestFactories(bool install);
