#include "shell/startup/ReportTags.h"

#include "model/scene/core/Application.h"
#include "reports/engine/template/HeaderTags.h"
#include "support/editing/reports/MachineReportTexts.h"
#include "support/editing/reports/SupportReportTexts.h"

namespace {

constexpr const wchar_t* kMachineTag = L"MachinePlatZComp";
constexpr const wchar_t* kDensityTag = L"CurrentNestingDensity";
constexpr const wchar_t* kSupportTag = L"MachineSupport";

CorvanCore::Database* ProgramDatabase()
{
    CorvanCore::Application* model = CorvanCore::Application::Instance();
    return model ? model->GetDatabase() : nullptr;
}

// Runs a text builder on the program's database at the time the report is filled.
template <bool (*Build)(CString&, const CorvanCore::Database*)>
bool FillFromDatabase(std::wstring& value)
{
    CString text;
    const bool done = Build(text, ProgramDatabase());
    value = text.GetString();
    return done;
}

} // namespace

void RegisterProgramReportTags()
{
    reports::RegisterHeaderTextTag(kMachineTag, FillFromDatabase<&SupportGeneration::BuildMachinePlatZCompText>);
    reports::RegisterHeaderTextTag(kDensityTag, FillFromDatabase<&SupportGeneration::BuildNestingDensityText>);
    reports::RegisterHeaderTextTag(kSupportTag, FillFromDatabase<&SupportGeneration::BuildMachineSupportText>);
}

void UnregisterProgramReportTags()
{
    reports::UnregisterHeaderTextTag(kMachineTag);
    reports::UnregisterHeaderTextTag(kDensityTag);
    reports::UnregisterHeaderTextTag(kSupportTag);
}
