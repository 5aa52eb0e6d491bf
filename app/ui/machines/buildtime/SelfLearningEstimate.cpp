/*
 * Predicts a platform's build time from records of platforms already timed. EstimateSelfLearning
 * drives the work: Prepare turns the machine's flags and records into the fit's state,
 * FitCoefficients solves for one weight per chosen code, and the weighted sum over the current row
 * is the estimate, which goes back into the record before the report is considered. The measures
 * are taken from the record as handed in, so a new platform has to pass through MeasurePlatform
 * first. ModelValue serves both the solving and the summing, which keeps the two on the same
 * scale.
 */
#include "ui/machines/buildtime/SelfLearningEstimate.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>

#include "common/MInternalUnits.h"
#include "kernel/geometry/solvers/MatrixSolvers.h"
#include "machines/MSAXMachine.h"
#include "machines/process/MCostFragments.h"
#include "model/operations/parts/PartStatistics.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"
#include "platform/win/CodePage.h"
#include "ui/machines/MachineFiles.h"

namespace buildtime {

namespace {

constexpr int kUnitMillimetre = 2;
constexpr float kSupportAngle = 30.0f;

std::string Narrow(const std::wstring& text)
{
    return hvn::win::WideToUtf8(text);
}

template <class... Args>
void Append(std::string& out, const char* format, Args... args)
{
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    // snprintf returns the length the full text would need, not what fitted, so the count is
    // capped at the 511 characters the buffer can hold: a text of 600 gives 511. A negative result
    // means the formatting failed, and nothing is added.
    if (n > 0)
        out.append(buffer, std::min<size_t>(size_t(n), sizeof buffer - 1));
}

std::string Name(int code)
{
    return Narrow(DependencyDisplayName(code));
}

} // namespace

void SelfLearningFit::Prepare(const SELF_LEARNING_PARAMETERS& p)
{
    *this = SelfLearningFit{};
    const std::pair<bool, bool> flags[] = {
        {p.FixedTimeUse, p.FixedTimeLaser},         {p.VolumeUse, p.VolumeLaser},
        {p.SupportVolumeUse, p.SupportVolumeLaser}, {p.SurfaceUse, p.SurfaceLaser},
        {p.ZProjectAreaUse, p.ZProjectAreaLaser},   {p.ProjectAreaUse, p.ProjectAreaLaser},
        {p.DeltaXUse, p.DeltaXLaser},               {p.DeltaYUse, p.DeltaYLaser},
        {p.DeltaZUse, p.DeltaZLaser},               {p.ZMinimumUse, p.ZMinimumLaser},
    };
    // Runs in step with flags: the pair at position 9 belongs to code 11, and codes 9 and 10 have
    // no switch here. A pair added to one table needs its code at the same place in the other.
    const int codesOfFlags[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11};
    for (size_t i = 0; i < std::size(flags); ++i) {
        if (!flags[i].first)
            continue;
        const int code = codesOfFlags[i];
        if (!used[code])
            ++usedCount;
        used[code] = true;
        byLaser[code] = flags[i].second;
    }
    // Walking the codes upwards gives codes its ascending order and column the reverse lookup.
    // With codes 1 and 4 chosen, column[1] is 0, column[4] is 1 and the rest hold kNotUsed, which
    // is no valid index.
    for (int code = 0; code < kCodes; ++code) {
        column[code] = kNotUsed;
        if (used[code]) {
            column[code] = int(codes.size());
            codes.push_back(code);
        }
    }
    rows.reserve(p.plateaus.size());
    for (const PLATEAU_DATA& record : p.plateaus) {
        rows.emplace_back();
        PlateauToRow(record, rows.back());
    }
}

// A value of 300 at laser power 150 enters the model as 2 when byLaser is set for the code,
// otherwise as 300.
double SelfLearningFit::ModelValue(const PlateauRow& row, int code) const
{
    const double value = row.values[code];
    if (!byLaser[code])
        return value;
    const double power = row.values[DependencyLaserPower];
    return power != 0 ? value / power : 0.0;
}

void MeasurePlatform(const std::vector<CorvanCore::Part*>& parts, PLATEAU_DATA& record)
{
    double volume = 0, support = 0, mantle = 0, projected = 0, surface = 0;
    CorvanCore::IntegerBox box;
    for (CorvanCore::Part* part : parts) {
        volume += Operations::GetPartVolumeWithSubParts(part, kUnitMillimetre);
        double height = 0, area = 0, supportVolume = 0;
        Operations::GetPartDownFacingStatisticsWithSubParts(part, height, area, supportVolume, 0, kSupportAngle,
                                                            kUnitMillimetre);
        support += supportVolume;
        mantle += Operations::GetPartLateralAreaWithSubParts(part);
        projected += Operations::GetPartProjectedAreaWithSubParts(part);
        surface += Operations::GetPartSurfaceAreaWithSubParts(part, kUnitMillimetre);
        CorvanCore::IntegerBox own;
        part->GetBoundingBox(own, false, MMTransformMatrix());
        box.Unite(own);
    }
    record.Volume = volume;
    record.SupportVolume = support;
    record.MantleSurface = mantle;
    record.XYSurface = projected;
    record.DeltaZ = surface; // the record keeps the surface area under this name
    record.NumberOfStls = double(parts.size());
    const double units = StdBase::MInternalUnits::Get();
    if (box.IsNonEmpty()) {
        // The box holds minimum and maximum in pairs: 0 and 1 for x, 2 and 3 for y, 4 and 5 for z.
        // Converting to double before subtracting keeps a wide span from overflowing the integer
        // type.
        record.Height = std::fabs(double(box[5]) - box[4]) / units;
        record.DeltaX = std::fabs(double(box[1]) - box[0]) / units;
        record.DeltaY = std::fabs(double(box[3]) - box[2]) / units;
        record.XMinimum = box[0] / units;
        record.YMinimum = box[2] / units;
        record.ZMinimum = box[4] / units;
    } else {
        record.Height = record.DeltaX = record.DeltaY = 0;
        record.XMinimum = record.YMinimum = record.ZMinimum = 0;
    }
}

// Minimises the squared time error by solving A'A x = A'b. One code with values 2 and 4 and times
// 20 and 40 gives 20 x = 200, so x is 10. No constant column is added, so a fixed share of time
// enters only through a chosen code. With fewer records than codes the normal matrix is singular
// in exact arithmetic; a failed decomposition returns the initial zeros.
std::vector<double> FitCoefficients(const SelfLearningFit& fit)
{
    const unsigned columns = unsigned(fit.codes.size());
    const unsigned rowCount = unsigned(fit.rows.size());
    std::vector<double> coefficients(columns, 0.0);
    if (columns == 0 || rowCount == 0)
        return coefficients;
    MGeneralMatrix a(rowCount, columns);
    std::vector<double> b(rowCount);
    for (unsigned i = 0; i < rowCount; ++i) {
        for (unsigned j = 0; j < columns; ++j)
            a.Element(i, j) = fit.ModelValue(fit.rows[i], fit.codes[j]);
        b[i] = fit.rows[i].values[DependencyMeasuredTime];
    }
    MSymmetricMatrix normal;
    std::vector<double> rhs;
    MLowerTriangularMatrix lower;
    if (!FormNormalMatrix(a, normal) || !FormNormalVector(rhs, a, b) || !CholeskyDecompose(normal, lower))
        return coefficients;
    // Both solves work in place: the first turns rhs into y with L y = rhs, the second turns y
    // into the coefficients, so their order cannot be swapped.
    if (SolveLower(lower, rhs))
        SolveLowerTransposed(lower, rhs);
    for (unsigned j = 0; j < columns; ++j)
        coefficients[j] = rhs[j];
    return coefficients;
}

double EstimateSelfLearning(const MSAXMachine& machine, PLATEAU_DATA& record, SelfLearningFit* keep)
{
    SelfLearningFit local;
    SelfLearningFit& fit = keep ? *keep : local;
    fit.Prepare(machine.GetBuildTimeCalculation().selfLearning);
    // Has to follow Prepare, which resets the whole fit and would wipe the current row.
    PlateauToRow(record, fit.current);

    std::vector<double> coefficients;
    double estimate = 0;
    if (fit.usedCount > 0) {
        coefficients = FitCoefficients(fit);
        for (size_t j = 0; j < fit.codes.size(); ++j)
            estimate += coefficients[j] * fit.ModelValue(fit.current, fit.codes[j]);
    }
    double* v = fit.current.values;
    const double measured = v[DependencyMeasuredTime];
    v[DependencyEstimatedTime] = estimate;
    // The absolute error keeps its sign while the relative one is a percentage without it: an
    // estimate of 5400 against a measured 6000 stores -600 and 10.
    v[DependencyAbsoluteError] = estimate - measured;
    // Without a real time there is no relative error; 0 keeps saved records free of NaN.
    fit.relativeErrorDefined = measured != 0;
    v[DependencyRelativeError] = fit.relativeErrorDefined ? std::fabs(estimate - measured) * 100.0 / measured : 0.0;
    RowToPlateau(fit.current, record);

    const BuildTimeReportOption option = BuildTimeReportOption::FromPreferences(CorvanCore::IPreferences::GetInstance());
    if (option.enabled)
        WriteBuildTimeReport(fit, coefficients, option);
    return estimate;
}

std::string HoursAndMinutes(double seconds)
{
    // 7325 seconds give 2 hours, and the 125 left over give 2 min. The 3600.0 below makes the
    // product a double, which avoids integer overflow for large hour counts.
    const int hours = int(seconds / 3600);
    const int minutes = int((seconds - hours * 3600.0) / 60);
    std::string out;
    Append(out, "%d hours %d min", hours, minutes);
    return out;
}

std::string BuildTimeReportText(const SelfLearningFit& fit, const std::vector<double>& coefficients)
{
    std::string out;
    out += "Buildtime Estimation Report\n===========================\n\nUsed Parameters\n---------------\n\n";
    int number = 1;
    for (int code : fit.codes)
        Append(out, "%2d : %s\n", number++, Name(code).c_str());
    out += "\nUsed Platforms\n--------------\n\n";
    for (const PlateauRow& row : fit.rows) {
        Append(out, "%s\n", Narrow(row.name).c_str());
        for (int code : fit.codes)
            Append(out, "%20s : %12.3f\n", Name(code).c_str(), row.values[code]);
        out += "\n";
    }
    out += "Found Coefficients\n------------------\n\n";
    // A coefficient vector shorter than the code list prints 0 for the missing ones rather than
    // being read past its end.
    for (size_t j = 0; j < fit.codes.size(); ++j)
        Append(out, "Coefficient of %20s : %12.3f\n", Name(fit.codes[j]).c_str(),
               j < coefficients.size() ? coefficients[j] : 0.0);
    out += "\nCalculation\n-----------\n\n";
    double total = 0;
    for (size_t j = 0; j < fit.codes.size(); ++j) {
        const double c = j < coefficients.size() ? coefficients[j] : 0.0;
        const double value = fit.current.values[fit.codes[j]];
        Append(out, "%20s : %12.3f * %12.3f = %12.3f\n", Name(fit.codes[j]).c_str(), c, value, c * value);
        total += c * value;
    }
    out += std::string(79, '-') + "\n\n";
    Append(out, "total time : %12.3f sec\n", total);
    out += "total time : " + HoursAndMinutes(total) + "\n";
    return out;
}

BuildTimeReportOption BuildTimeReportOption::FromPreferences(CorvanCore::IPreferences* root)
{
    BuildTimeReportOption option;
    if (!root)
        return option;
    option.enabled = root->Get<bool>(kReportChapter, L"write_report", false);
    option.fileName = root->Get<std::wstring>(kReportChapter, L"report_file", option.fileName);
    option.userFolder = machines_ui::FoldersFromPreferences(*root).userFolder;
    return option;
}

std::wstring BuildTimeReportOption::Path() const
{
    if (userFolder.empty() || fileName.empty() || fileName == L"." || fileName == L"..")
        return {};
    // A separator or colon would turn the name into a path or drive reference, so "logs/a.txt"
    // yields an empty path and no report.
    if (fileName.find_first_of(L"/\\:") != std::wstring::npos)
        return {};
    std::wstring path = machines_ui::JoinPath(userFolder, fileName);
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    return path;
}

bool WriteBuildTimeReport(const SelfLearningFit& fit, const std::vector<double>& coefficients,
                          const BuildTimeReportOption& option)
{
    if (!option.enabled)
        return false;
    const std::wstring path = option.Path();
    if (path.empty())
        return false;
    // Binary mode keeps line ends as single newlines on Windows, and trunc replaces the last
    // report instead of adding to it.
    std::ofstream file(Narrow(path), std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    const std::string text = BuildTimeReportText(fit, coefficients);
    file.write(text.data(), std::streamsize(text.size()));
    // Buffered text may reach the disk only on closing, so the state is tested after close to
    // catch a failed flush as well.
    file.close();
    return !file.fail();
}

} // namespace buildtime
