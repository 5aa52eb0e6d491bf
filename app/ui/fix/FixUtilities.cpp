/*
 * Puts this subsystem's repair functions behind the interface that the document layer calls. A
 * single object without state of its own turns a hook call into a call of the matching fix
 * function, at times with the arguments reordered. FixParts does more: it works on a copy of the
 * profile and may hand a stitch tolerance back. Installing registers that object together with a
 * noise shell finder; removing withdraws both and then destroys the wizard.
 */
#include "ui/fix/FixUtilities.h"

#include "document/DocumentHooks.h"
#include "kernel/repair/profile/AutomaticFix.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "model/operations/parts/OperationNoiseShells.h"
#include "ui/preferences/chapters/PreferenceChapters.h"
#include "ui/fix/FixCommands.h"
#include "ui/fix/FixRunner.h"
#include "ui/fix/FixWizardRecord.h"

namespace Corvan::Fix {

namespace {

class Utilities : public DocumentHooks::IFixUtilities {
public:
    // The Fix:: and :: qualifiers matter in these forwarders: inside the class an unqualified name
    // finds the member first, so this call would recurse without end.
    bool IsFixWizardRunning() const override { return Fix::IsFixWizardRunning(); }
    CorvanCore::Part* GetFixWizardPart() const override { return Fix::GetFixWizardPart(); }
    MStlBaseOperatorFixerProfile* GetCurrentFixProfile() override { return ::GetCurrentFixProfile(); }
    int FixParts(const MStlBaseOperatorFixerProfile& profile, const std::vector<CorvanCore::Part*>& parts,
                 int32_t logKind) override
    {
        // The caller's profile stays as it is; a stitch estimate lands in the copy. Only the
        // current fix profile takes the estimate back: the wizard's pages show the distance
        // the stitch used.
        MStlBaseOperatorFixerProfile run(profile);
        const int result = int(Fix::FixParts(run, parts, logKind, true));
        MStlBaseOperatorFixerProfile* current = ::GetCurrentFixProfile();
        // The address decides, not the contents: a caller that passes its own copy of the current
        // profile gets no estimate stored. The two switches are read from the caller's profile,
        // because the run worked on the copy.
        if (current == &profile && profile.badEdges.selfEstimate && profile.automatic.stitch)
            current->badEdges.tolerances = run.badEdges.tolerances;
        return result;
    }
    int UnifyShells(const std::vector<CorvanCore::Part*>& parts, int32_t logKind) override
    {
        return UnifyParts(parts, logKind);
    }
    bool DeleteMarkedTriangles(const std::vector<CorvanCore::Part*>& parts) override
    {
        return DeleteMarkedTrianglesOfParts(parts);
    }
    bool SeparateMarkedTriangles(const std::vector<CorvanCore::Part*>& parts, bool copy) override
    {
        return Fix::SeparateMarkedTriangles(parts, CPreferencesRPColorsStl::NextPartColor(), copy);
    }
    bool MergeParts(const std::vector<CorvanCore::Part*>& parts) override { return FixTriangleMergeParts(parts); }
    bool DivideInShells(const std::vector<CorvanCore::Part*>& parts) override { return Fix::DivideInShells(parts); }
    bool InvertNormals(const std::vector<CorvanCore::Part*>& parts) override { return InvertNormalsOfParts(parts); }
    bool InvertMarkedTriangles(const std::vector<CorvanCore::Part*>& parts) override
    {
        return InvertMarkedTrianglesOfParts(parts);
    }
    bool UnmarkParts(const std::vector<CorvanCore::Part*>& parts) override { return Fix::UnmarkParts(parts); }
    bool DeleteShells(CorvanCore::Part* part, const std::vector<uint32_t>& shells) override
    {
        return Fix::DeleteShells(shells, part);
    }
    bool MarkIntersectingTriangles(CorvanCore::Part* part) override { return Fix::MarkIntersectingTriangles(part); }
    bool ValidateParts(const std::vector<CorvanCore::Part*>& parts) override { return ValidateFixParts(parts); }
};

// Static storage keeps the address given to the hook valid for as long as the hook is installed.
Utilities g_utilities;

} // namespace

void InstallFixUtilities()
{
    DocumentHooks::InstallFixUtilities(&g_utilities);
    SetNoiseShellFinder([](MStlBase& mesh) { return FindNoiseShells(&mesh); });
}

void RemoveFixUtilities()
{
    // The hook and the finder are withdrawn first, so neither is still registered while the wizard
    // is being destroyed.
    DocumentHooks::InstallFixUtilities(nullptr);
    SetNoiseShellFinder(nullptr);
    DestroyFixWizard();
}

} // namespace Corvan::Fix
