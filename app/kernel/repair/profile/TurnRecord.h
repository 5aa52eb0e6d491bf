#pragma once
// What a repair step did to a part when all it did was compute the normals again and turn
// triangles over: the turned triangles and the normals on the other side, so that the step
// is taken back (and done again) exactly, without a copy of the whole part. The normals
// step is such a step on a part without zero-area triangles (those it would remove).
#include <cstdint>
#include <vector>
#include "kernel/mesh/tracking/MStlCallback.h"

class MStlBase;
struct MStlTriangle;

// Hears every event that changes what a part is made of, while it listens.
class PartChangeListener : public MStlCallback {
protected:
    void Listen(MStlBase* mesh, bool on);

private:
    bool m_listening = false;
};

class TurnRecord : public PartChangeListener {
public:
    TurnRecord() = default;
    ~TurnRecord() override;
    TurnRecord(const TurnRecord&) = delete;
    TurnRecord& operator=(const TurnRecord&) = delete;

    // Starts recording; false, with nothing recorded, when a triangle has zero area.
    bool Begin(MStlBase& mesh);
    // Stops recording. True when nothing but turns happened since Begin, so that Swap
    // gives back the part exactly.
    bool End();
    // Back to the other side: the first call gives the part as at Begin (corners, their
    // order and the normals bit for bit), the next one the part as at End, and so on.
    void Swap();

    // Only turns seen so far.
    bool OnlyTurns() const { return m_onlyTurns; }
    size_t TurnCount() const { return m_turned.size(); }

    void Notify(int event, void* data) override;

private:
    struct Normal {
        float v[3];
    };
    MStlBase* m_mesh = nullptr;
    // Every triangle in list order, with the normal it has on the other side.
    std::vector<MStlTriangle*> m_triangles;
    std::vector<Normal> m_normals;
    // In turn order; a triangle turned twice is here twice.
    std::vector<MStlTriangle*> m_turned;
    bool m_onlyTurns = true;
};
