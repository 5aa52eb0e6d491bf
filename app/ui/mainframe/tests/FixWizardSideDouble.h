#pragma once
// The fix wizard's side as the frame's tests stand it in: each call is recorded, installed
// for the life of the object.
#include <string>
#include <vector>

#include "ui/mainframe/fix/FixWizardHooks.h"

class FixWizardSideDouble : public FixWizardHooks::IFixWizardSide {
public:
    FixWizardSideDouble() { FixWizardHooks::InstallFixWizardSide(this); }
    ~FixWizardSideDouble() override { FixWizardHooks::InstallFixWizardSide(nullptr); }
    void Run() override { calls.push_back("run"); }
    void BroadcastUnitChanged() override { calls.push_back("units"); }
    void ActivatePage(int key) override { calls.push_back("activate " + std::to_string(key)); }
    void RefreshPage(int key) override { calls.push_back("refresh " + std::to_string(key)); }
    void ClearMarkingTask() override { calls.push_back("clear task"); }
    std::vector<std::string> calls;
};
