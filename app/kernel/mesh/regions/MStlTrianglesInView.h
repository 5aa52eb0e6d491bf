#pragma once
// Counts the triangles whose three corners are all flagged as in view (point state bits
// 0..3 together), following triangles as they join and leave the live lists. Such a
// triangle carries 1 in the low four bits of its attribute byte; while the subset is
// active, the picker treats only those triangles as the mesh's.
#include <cstdint>
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlCallback.h"

class MStlBase;

class MStlTrianglesInView : public MStlCallback {
public:
    explicit MStlTrianglesInView(MStlBase* mesh);
    ~MStlTrianglesInView() override;

    void Notify(int event, void* data) override;

    int32_t GetInViewCount() const { return m_inViewCount; }
    // Activating follows the mesh's triangle events and refreshes the subset.
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    // After the geometry changed: every triangle's subset bits and the count anew.
    void Refresh();
    MCacheSlot& GetCacheSlot() { return m_slot; }

private:
    MStlBase* m_mesh;
    MCacheSlot m_slot;
    [[maybe_unused]] uint32_t m_words[4] = {0, 0, 0, 0};
    int32_t m_inViewCount = 0;
    [[maybe_unused]] uint8_t m_flags = 0;
    bool m_active = false;
};
