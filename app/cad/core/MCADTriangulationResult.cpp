/*
 * Reads the outcome of a run from its code trace: the last code decides, and for codes 3, 22 and
 * 24 another code anywhere in the trace refines the answer.
 */
#include "cad/core/MCADTriangulationResult.h"

#include <algorithm>

void MCADTriangulationResult::Reset()
{
    m_codes.clear();
    m_triangleCount = 0;
    // Keeps the trace from being empty; code 0 maps to OutcomeNone.
    m_codes.push_back(0);
}

bool MCADTriangulationResult::HasCode(int32_t code) const
{
    return std::find(m_codes.begin(), m_codes.end(), code) != m_codes.end();
}

int32_t MCADTriangulationResult::GetOutcome() const
{
    const int32_t last = GetLastCode();
    switch (last) {
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 23:
    case 25:
    case 31:
    case 32:
    case 33:
        return OutcomeFailed;
    case 3:
        return HasCode(24) ? OutcomeUntrimmedAfterFailedTrim : OutcomeUntrimmed;
    case 22:
        return HasCode(21) ? OutcomeTrimmedAfterLargeCorrection : OutcomeTrimmed;
    // The trace 0, 3, 24 gives OutcomeUntrimmedAfterFailedTrim and 0, 24 gives OutcomeFailed; a
    // code 30 takes precedence over a code 3.
    case 24:
        if (HasCode(30))
            return OutcomeLoopBounds;
        return HasCode(3) ? OutcomeUntrimmedAfterFailedTrim : OutcomeFailed;
    case 30:
        return OutcomeLoopBounds;
    case 34:
        return OutcomeTrimmed;
    default:
        return last >= 9 && last <= 16 ? OutcomeFailed : OutcomeNone;
    }
}
