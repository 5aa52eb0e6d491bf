#pragma once
// The trace of one face triangulation: the step codes in the order the run passed them and
// the number of triangles written. The outcome tells which road produced the triangles,
// since a trimmed run that fell back reports failure although it wrote triangles.
#include <cstdint>
#include <vector>

class MCADTriangulationResult {
public:
    enum Outcome : int32_t {
        OutcomeNone = 0,
        OutcomeUntrimmed = 1,
        OutcomeLoopBounds = 2,
        OutcomeTrimmed = 3,
        OutcomeFailed = 4,
        OutcomeTrimmedAfterLargeCorrection = 5,
        OutcomeUntrimmedAfterFailedTrim = 6,
    };

    MCADTriangulationResult() { Reset(); }
    virtual ~MCADTriangulationResult() = default;
    virtual void SetTriangleCount(const int32_t& count) { m_triangleCount = count; }
    virtual int32_t GetTriangleCount() const { return m_triangleCount; }
    // 0 for an empty trace.
    virtual int32_t GetLastCode() const { return m_codes.empty() ? 0 : m_codes.back(); }
    virtual int32_t GetOutcome() const;
    // The trace becomes the single code 0, the count 0.
    virtual void Reset();

    void AddCode(int32_t code) { m_codes.push_back(code); }
    bool HasCode(int32_t code) const;
    const std::vector<int32_t>& GetCodes() const { return m_codes; }

private:
    std::vector<int32_t> m_codes;
    int32_t m_triangleCount = 0;
};
