#pragma once
// Parts turned by three angles about a centre, in place (kind 41) or as turned copies
// (kind 32), optionally set back down so that their lowest point stays where it was.
#include <cstdint>
#include <string>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {
class Part;
}

struct RotationParameters {
    // Degrees; a point turns about Z first, then Y, then X, all axes through the centre.
    double angles[3] = {0.0, 0.0, 0.0};
    // Internal units.
    int32_t centre[3] = {0, 0, 0};
    bool copy = false;
    // Afterwards the results are moved in Z so that their lowest point is where it was.
    bool keepZ = false;
    std::vector<CorvanCore::Part*> parts;
};

// "Angles: x, y, z, Rotation Center [cx cy cz]", the rotation's parameter text.
std::wstring FormatRotationParameters(const double angles[3], const int32_t centre[3]);

class OperationRotate : public CorvanCore::OperationUndoFile<RotationParameters> {
public:
    static constexpr int32_t kCopyKind = 32, kInPlaceKind = 41;
    // Asked before a tilt (X or Y) drops the parts' supports.
    static constexpr uint32_t kSupportsWarning = 34930;

    explicit OperationRotate(const RotationParameters& parameters);

    // Null parts dropped; the contract, an empty list, or a declined support warning end
    // the operation without change.
    bool _PreOperation() override;
    bool _DoOperation() override;

    bool RemovesSupports() const { return m_removeSupports; }
    // The turned parts (the copies when copying), in list order.
    const std::vector<CorvanCore::Part*>& GetResults() const { return m_results; }

private:
    bool m_removeSupports = false;
    std::vector<CorvanCore::Part*> m_results;
};
