#pragma once
// The closed build-time model of stereolithography machines: scan time of part borders and
// hatches, scan time of supports and recoating, from the machine's laser, resin, part and
// support parameters; the per-platform cache of the part times; the laser-power prompt
// asked before an estimate; the error reporter handed to the estimator.
#include <climits>
#include <cstdint>
#include <map>

#include "platform/mfc/CDialog.h"

class MSAXMachine;
class MACHINE_EN_RESIN_PARAMETERS;
namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

namespace buildtime {

// What the estimator tells the user. Kind 1 is a plain note, 2 and 3 errors, 4 a question
// (true for Yes). The model reports invalid parameters as kind 2.
class IBuildTimeEstimatonErrorHandler {
public:
    virtual ~IBuildTimeEstimatonErrorHandler() = default;
    virtual bool Report1() = 0;
    virtual bool Report2() = 0;
    virtual bool Report3() = 0;
    virtual bool Report4() = 0;
};

// Message boxes, each kind shown once while repeats are suppressed (a suppressed question
// answers No, the others true).
class BuildTimeEstimatonErrorHandlerBase : public IBuildTimeEstimatonErrorHandler {
public:
    enum Text : unsigned { kTextKind1 = 1007, kTextKind2 = 334, kTextKind3 = 532, kTextKind4 = 34861 };

    bool Report1() override { return Report(0, kTextKind1, MB_OK); }
    bool Report2() override { return Report(1, kTextKind2, MB_OK | MB_ICONERROR); }
    bool Report3() override { return Report(2, kTextKind3, MB_OK | MB_ICONERROR); }
    bool Report4() override { return Report(3, kTextKind4, MB_YESNO | MB_ICONQUESTION); }

    int Count(int kind) const { return kind >= 1 && kind <= 4 ? counters[kind - 1] : 0; }

    int counters[4] = {};
    bool suppressRepeats = true;

private:
    bool Report(int index, unsigned text, unsigned type);
};

struct ScanTimes {
    double part = 0;    // seconds
    double support = 0; // seconds
};

// The part times of one platform, computed once.
struct MBuildTimeCache {
    bool valid = false;
    std::map<const CorvanCore::Part*, ScanTimes> parts;
    double partScanTime = 0;
    double supportScanTime = 0;
    double recoatTime = 0;
    int32_t lowestBottom = INT32_MAX; // internal units
    int32_t highestTop = INT32_MIN;

    void Clear() { *this = MBuildTimeCache{}; }
};

// The two scan times of a part from its volume and mantle surface and its support's height
// and volume (millimetre units). False, through the reporter when given, for parameters the
// model cannot divide by (a layer thickness, hatch distance, penetration depth, critical
// exposure, laser diameter or power that is not positive) or a part whose surface is too
// small for its volume.
bool PartScanTimes(const MSAXMachine& machine, double supportHeight, double partVolume, double mantleSurface,
                   double supportVolume, ScanTimes& out, IBuildTimeEstimatonErrorHandler* errors = nullptr);

// Recoating of the platform's part and support layers, in seconds; 0 part layers while the
// cache holds no part.
double PlatformRecoatTime(const MBuildTimeCache& cache, const MSAXMachine& machine);

// Computes every part of the data set once (nothing while the cache is valid). Parts whose
// mesh cannot be brought into memory add nothing. False when the model refused the
// parameters (the cache then stays invalid).
bool FillBuildTimeCache(MBuildTimeCache& cache, const CorvanCore::DataSet* set, const MSAXMachine& machine,
                        IBuildTimeEstimatonErrorHandler* errors = nullptr);

// The laser power asked for one estimate.
class CDlgLaserPower : public CDialog {
public:
    static constexpr UINT kTemplate = 273;
    static constexpr UINT kPower = 1309;

    explicit CDlgLaserPower(float power, CWnd* parent = nullptr) : CDialog(kTemplate, parent), power(power) {}

    float power;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Puts the asked laser power into the parameters for its life: when the machine asks for
// the power during estimation, the prompt shows the current one, its answer replaces it and
// the question is switched off, so one estimate asks once. At its end the old power comes
// back when the question was switched on again meanwhile.
class MLazerPower {
public:
    explicit MLazerPower(MACHINE_EN_RESIN_PARAMETERS& parameters) : m_parameters(parameters) {}
    ~MLazerPower();
    MLazerPower(const MLazerPower&) = delete;
    MLazerPower& operator=(const MLazerPower&) = delete;

    bool AskLaserPower(CWnd* parent = nullptr);
    bool Asked() const { return m_asked; }

private:
    MACHINE_EN_RESIN_PARAMETERS& m_parameters;
    double m_saved = 0;
    bool m_asked = false;
};

} // namespace buildtime
