#pragma once
// Questions an import asks before it turns a part's coordinates into 32-bit integers: is
// the part too large (and by how much to scale it), and is it in the wrong unit. The same
// import runs interactively (a dialog) or unattended (a rule or a fixed answer), so the
// questions are small objects behind one interface; unattended imports share automatic
// confirmers by boost::shared_ptr.
#include <cstdint>
#include <string>

namespace Confirmers {

// The answer of the oversized-part question, kept by the caller across the files of one
// import so that an apply-to-all answer carries over.
struct OversizedPartState {
    enum Result : int32_t { Rescale = 0, Skip = 1, Cancel = 2 };
    int32_t result = Rescale;
    double scale = 1.0;
    bool appendScaleToName = true;
    bool applyToAll = false;
    // Destroying the confirmer stores scale and append flag as the next defaults.
    bool rememberAsDefault = false;
};

// The answer's scale and append flag become the preferences' defaults for the question.
void StoreOversizedAnswer(const OversizedPartState& answer);
// The same, only when the answer is to be remembered.
void StoreOversizedAnswerIfRemembered(const OversizedPartState& answer);

// A part's integer bounding box; empty while minimum > maximum.
struct OversizedPartBox {
    int32_t minX = 2147483647, maxX = -2147483647;
    int32_t minY = 2147483647, maxY = -2147483647;
    int32_t minZ = 2147483647, maxZ = -2147483647;
};

class IConfirmer {
public:
    virtual ~IConfirmer() = default;
    // True when the import may go on (with the scale applied).
    virtual bool Confirm() = 0;
};

class IOversizedPart : public IConfirmer {
public:
    // The largest absolute coordinate in mesh units, a proposed scale and the safety factor.
    virtual void SetInput(double extent, double scale, double factor) = 0;
    virtual double GetScale() = 0;
    virtual bool GetAppendScaleToName() = 0;
};

// The largest coordinate a mesh point holds.
constexpr double MESH_COORDINATE_LIMIT = 2147483647.0;
// The smallest scale the oversized-part question accepts, in per cent.
constexpr double SMALLEST_OVERSIZED_PERCENTAGE = 0.001;

// The scale proposed for a part: `proposal` when it lies within 0.01 and what still fits,
// else the largest of 1, 0.1, 0.01, ... that fits (0 for an extent that is not finite).
double ProposeOversizedScale(double proposal, double extent, double factor);

// Asks the user with the oversized-part dialog.
class OversizedPart : public IOversizedPart {
public:
    OversizedPart();
    // `shared` null: the confirmer's own record.
    OversizedPart(double extent, double factor, const std::wstring& fileName, const OversizedPartBox& box,
                  OversizedPartState* shared);
    ~OversizedPart() override;
    OversizedPart(const OversizedPart&) = delete;
    OversizedPart& operator=(const OversizedPart&) = delete;

    // Keeps extent and factor; the scale argument is not used.
    void SetInput(double extent, double scale, double factor) override;
    bool Confirm() override;
    // The record's scale when the part is oversized, else 1.0.
    double GetScale() override;
    // The record's append flag when the part is oversized, else false.
    bool GetAppendScaleToName() override;

    void SetFileName(const std::wstring& name) { m_fileName = name; }
    void SetBox(const OversizedPartBox& box) { m_box = box; }
    // Shares the caller's record (null: the own record again).
    void SetSharedState(OversizedPartState* state);
    bool IsOversized() const { return m_oversized; }
    const OversizedPartState& GetState() const { return *m_state; }

private:
    OversizedPartState m_own;
    OversizedPartState* m_state;
    double m_extent = 0;
    double m_factor = 5.0;
    std::wstring m_fileName;
    bool m_shared = false;
    bool m_oversized = false;
    OversizedPartBox m_box;
};

// Answers by rule: the largest of 1, 0.1, 0.01, ... that fits.
class OversizedPartAuto : public IOversizedPart {
public:
    OversizedPartAuto() = default;
    void SetInput(double extent, double scale, double factor) override;
    bool Confirm() override;
    double GetScale() override { return m_scale; }
    bool GetAppendScaleToName() override { return m_rescaled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
    double m_extent = 0;
    double m_scale = 1.0;
    double m_factor = 5.0;
    bool m_rescaled = false;
    bool m_enabled = true;
};

class IWrongUnits : public IConfirmer {};

class WrongUnitsAuto : public IWrongUnits {
public:
    explicit WrongUnitsAuto(bool answer) : m_answer(answer) {}
    bool Confirm() override { return m_answer; }

private:
    bool m_answer;
};

} // namespace Confirmers
