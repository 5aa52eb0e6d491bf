#pragma once
// The simplified front ends' own copies of the bottom-plane tool's settings. While a front
// end is in its tools state, the tool opened from its rotate page reads and writes the front
// end's record, so what is chosen there stays out of the desktop's preferences; both turn
// parts keeping their bottom's height, so that is what every load answers. While the Kyvern
// module runs its bottom-plane command, the Kyvern block takes the record's place, and the
// Kyvern bottom-plane page leaves its face choice there.
#include <cstdint>

#include "ui/guiframework/FrameRelays.h"

namespace Corvan::Editions {

// The tools state's record: the face choice, the tolerances and their unit name; the
// positioning is not kept.
class FrontEndBottomPlaneRecord final : public IBottomPlaneStore {
public:
    void ReadBottomPlane(BottomPlaneParameters& parameters) const override;
    void StoreBottomPlane(const BottomPlaneParameters& parameters) override;
    void Clear() { *this = FrontEndBottomPlaneRecord(); }

private:
    BottomPlaneParameters m_kept;
    bool m_stored = false;
};

// The Kyvern block: every field is kept, the positioning is still loaded as "keep the
// bottom's height".
class KyvernBottomPlaneBlock final : public IBottomPlaneStore {
public:
    void ReadBottomPlane(BottomPlaneParameters& parameters) const override;
    void StoreBottomPlane(const BottomPlaneParameters& parameters) override;
    // The Kyvern page's choice (1: the picked face ends at the bottom).
    void SetPlaneChoice(int32_t choice);
    void Clear() { *this = KyvernBottomPlaneBlock(); }

private:
    BottomPlaneParameters m_kept;
    bool m_stored = false, m_choiceSet = false;
};

FrontEndBottomPlaneRecord& TheFrontEndBottomPlaneRecord();
KyvernBottomPlaneBlock& TheKyvernBottomPlaneBlock();

// Which copy the main window loads and stores the tool's settings through: the Kyvern block
// while the module runs its bottom-plane command, else the record while the front end is in
// its tools state; null when neither, and the tool keeps its preference chapters.
IBottomPlaneStore* BottomPlaneCopyFor(bool toolsState, bool kyvernBottomPlane);
// The same from the running front end and the Kyvern module.
IBottomPlaneStore* CurrentBottomPlaneCopy();

} // namespace Corvan::Editions
