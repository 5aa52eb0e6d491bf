#pragma once
// The fix utilities as the frame's tests stand them in: no wizard and no profile unless a
// test says otherwise, and every repair a no-op that a test may override.
#include "document/DocumentHooks.h"

class FixUtilitiesDouble : public DocumentHooks::IFixUtilities {
public:
    bool IsFixWizardRunning() const override { return false; }
    CorvanCore::Part* GetFixWizardPart() const override { return nullptr; }
    MStlBaseOperatorFixerProfile* GetCurrentFixProfile() override { return nullptr; }
    int FixParts(const MStlBaseOperatorFixerProfile&, const std::vector<CorvanCore::Part*>&, int32_t) override
    {
        return 0;
    }
    int UnifyShells(const std::vector<CorvanCore::Part*>&, int32_t) override { return 0; }
    bool DeleteMarkedTriangles(const std::vector<CorvanCore::Part*>&) override { return false; }
    bool SeparateMarkedTriangles(const std::vector<CorvanCore::Part*>&, bool) override { return false; }
    bool MergeParts(const std::vector<CorvanCore::Part*>&) override { return false; }
    bool DivideInShells(const std::vector<CorvanCore::Part*>&) override { return false; }
};
