#pragma once
// Build time from measured platforms: the machine keeps records of built platforms (a few
// geometric measures and the real build time each); a linear model with one coefficient per
// chosen measure is fitted to them by least squares (normal equations, Cholesky) and applied
// to the platform to estimate. A text report of the fit is written when the user switched
// it on.
#include <string>
#include <vector>

#include "machines/process/BuildTimeParameters.h"

class MSAXMachine;
namespace CorvanCore {
class Part;
class IPreferences;
} // namespace CorvanCore

namespace buildtime {

// The fit's state for one estimate: which measures (dependency codes 0-18) enter, which of
// them are divided by the row's laser power, the rows of the measured platforms and the row
// of the platform estimated.
struct SelfLearningFit {
    static constexpr int kCodes = 19;
    static constexpr int kNotUsed = 2500;

    bool used[kCodes] = {};
    bool byLaser[kCodes] = {};
    int usedCount = 0;
    int column[kCodes] = {};
    std::vector<int> codes; // the used codes, ascending
    std::vector<PlateauRow> rows;
    PlateauRow current;
    // False when the platform's real time is 0: the relative error (stored 0) has no value.
    bool relativeErrorDefined = false;

    // Chooses the measures from the Use/Laser flag pairs and takes the machine's records.
    void Prepare(const SELF_LEARNING_PARAMETERS& parameters);
    // The row's value of `code` as the model sees it (divided by the laser power when the
    // code says so; 0 when that power is 0, which has no quotient).
    double ModelValue(const PlateauRow& row, int code) const;
};

// Fills the record from the parts: volumes, surfaces and the support estimate (30°, no
// height offset) summed in millimetre units, the union box's extents and minima in
// millimetres, the number of parts. Laser power, real time and the results stay.
void MeasurePlatform(const std::vector<CorvanCore::Part*>& parts, PLATEAU_DATA& record);

// One coefficient per used code, least squares over the records: all 0 when the normal
// matrix is not positive definite, the values as far as they got when a substitution fails.
std::vector<double> FitCoefficients(const SelfLearningFit& fit);

// Seconds for the platform record; the record receives its estimate and errors. `fit`, when
// given, keeps the state of the fit. The report is written when switched on.
double EstimateSelfLearning(const MSAXMachine& machine, PLATEAU_DATA& record, SelfLearningFit* fit = nullptr);

// The report as 8-bit text.
std::string BuildTimeReportText(const SelfLearningFit& fit, const std::vector<double>& coefficients);

// Where the report goes: off unless the user switches it on; a file name in the user's
// folder (preferences chapter kReportChapter, values "write_report" and "report_file").
struct BuildTimeReportOption {
    static constexpr const wchar_t* kReportChapter = L"Machines/Build_Time_Estimation";
    bool enabled = false;
    std::wstring fileName = L"buildtime.txt";
    std::wstring userFolder;

    static BuildTimeReportOption FromPreferences(CorvanCore::IPreferences* root);
    // Empty when there is no user folder or the name is not a plain file name.
    std::wstring Path() const;
};

// Writes the report when the option is on; false when it is off or the file cannot be written.
bool WriteBuildTimeReport(const SelfLearningFit& fit, const std::vector<double>& coefficients,
                          const BuildTimeReportOption& option);

// "%d hours %d min" of a total in seconds, cut toward zero.
std::string HoursAndMinutes(double seconds);

} // namespace buildtime
