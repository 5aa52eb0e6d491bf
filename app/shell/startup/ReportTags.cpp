#include "shell/startup/ReportTags.h"

#include "exchange/ordrix/OrdrixBridge.h"
#include "machines/buildprep/ReportBuildTime.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "reports/engine/template/HeaderTags.h"
#include "reports/ReportServices.h"
#include "reports/pictures/PreviewRenderer.h"
#include "reports/pictures/SnapshotRenderer.h"
#include "measure/report/MeasurementReportLoop.h"
#include "ui/view/CorvanView.h"
#include "ui/view/FrameDrawing.h"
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

// The order system's pictures are the reports' pictures at the size and view it asks for.
reports::PictureParameters OrderPicture(const Ordrix::PictureParameters& asked)
{
    reports::MSViewParams view = reports::DefaultViewParams();
    view.width = asked.width;
    view.height = asked.height;
    view.viewDirection = asked.view;
    view.background = reports::GetDefaultPictureBackground();
    return reports::PictureParameters(view, asked.jpegQuality);
}

} // namespace

void RegisterProgramReportTags()
{
    // The orientation axes in the corner of the view, turned as the data set's camera.
    CCorvanView::FrameLayers().orientationIndicator = [](CorvanCore::IRenderingContext* context,
                                                         CorvanCore::DataSet* set) {
        if (!set)
            return;
        double angles[3];
        set->GetViewPoint().GetAngles(angles[0], angles[1], angles[2]);
        reports::DrawOrientationAxes(angles, context);
    };
    // The View and StlView tags and the measurement loop's pictures.
    reports::InstallReportPictures();
    // The time tags ask the data set's machine.
    buildprep::InstallReportBuildTime(true);
    // The order system's part and platform pictures are drawn like the reports' pictures.
    Ordrix::PlatformPictureWriter() = [](CorvanCore::DataSet* set, const std::wstring& path,
                                         const Ordrix::PictureParameters& asked) {
        return set && reports::RenderPlatformPicture(*set, path, OrderPicture(asked)) == reports::kPictureWritten;
    };
    Ordrix::PartPictureWriter() = [](CorvanCore::Part* part, const std::wstring& path,
                                     const Ordrix::PictureParameters& asked) {
        CorvanCore::DataSet* set = part ? part->GetDataSet() : nullptr;
        return set && reports::RenderPartPicture(*set, *part, path, OrderPicture(asked)) == reports::kPictureWritten;
    };
    reports::RegisterHeaderTextTag(kMachineTag, FillFromDatabase<&SupportGeneration::BuildMachinePlatZCompText>);
    reports::RegisterHeaderTextTag(kDensityTag, FillFromDatabase<&SupportGeneration::BuildNestingDensityText>);
    reports::RegisterHeaderTextTag(kSupportTag, FillFromDatabase<&SupportGeneration::BuildMachineSupportText>);
}

void UnregisterProgramReportTags()
{
    CCorvanView::FrameLayers().orientationIndicator = nullptr;
    reports::GetReportServices().renderPartPicture = nullptr;
    reports::GetReportServices().renderPlatformPicture = nullptr;
    buildprep::InstallReportBuildTime(false);
    Ordrix::PlatformPictureWriter() = nullptr;
    Ordrix::PartPictureWriter() = nullptr;
    Measure::ReportPictureRendererFactory() = nullptr;
    reports::UnregisterHeaderTextTag(kMachineTag);
    reports::UnregisterHeaderTextTag(kDensityTag);
    reports::UnregisterHeaderTextTag(kSupportTag);
}
