#include "ui/fix/FixUtilities.h"

#include "document/DocumentHooks.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "ui/fix/FixRunner.h"
#include "ui/fix/FixWizardRecord.h"

namespace Corvan::Fix {

namespace {

class Utilities : public DocumentHooks::IFixUtilities {
public:
    bool IsFixWizardRunning() const override { return Fix::IsFixWizardRunning(); }
    CorvanCore::Part* GetFixWizardPart() const override { return Fix::GetFixWizardPart(); }
    MStlBaseOperatorFixerProfile* GetCurrentFixProfile() override { return ::GetCurrentFixProfile(); }
    int FixParts(const MStlBaseOperatorFixerProfile& profile, const std::vector<CorvanCore::Part*>& parts,
                 int32_t logKind) override
    {
        // The caller's profile stays as it is; a stitch estimate lands in the copy.
        MStlBaseOperatorFixerProfile run(profile);
        return int(Fix::FixParts(run, parts, logKind, true));
    }
    // The mesh commands come with their own subsystem; until then they change nothing.
    int UnifyShells(const std::vector<CorvanCore::Part*>&, int32_t) override { return 0; }
    bool DeleteMarkedTriangles(const std::vector<CorvanCore::Part*>&) override { return false; }
    bool SeparateMarkedTriangles(const std::vector<CorvanCore::Part*>&, bool) override { return false; }
    bool MergeParts(const std::vector<CorvanCore::Part*>&) override { return false; }
    bool DivideInShells(const std::vector<CorvanCore::Part*>&) override { return false; }
};

Utilities g_utilities;

} // namespace

void InstallFixUtilities()
{
    DocumentHooks::InstallFixUtilities(&g_utilities);
}

void RemoveFixUtilities()
{
    DocumentHooks::InstallFixUtilities(nullptr);
    DestroyFixWizard();
}

} // namespace Corvan::Fix
