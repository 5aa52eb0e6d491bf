#pragma once
// Update bookkeeping records of the visual object model. Files may hold them; the program
// reads and writes them unchanged but keeps nothing in them.
#include <array>
#include <cstdint>

#include "visual/DynObjects.h"

namespace vis {

class MUpdateBase : public virtual MDynBase {
public:
    // Registered without tag and creator.
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    virtual void SetStamp(uint32_t first, uint32_t second)
    {
        stamp[0] = first;
        stamp[1] = second;
    }
    uint32_t stamp[2] = {0, 0};
};

class MUpdateInfo : public MUpdateBase {
public:
    MUpdateInfo() { last.fill(0xFFFFFFFFu); }
    // "MUINFO", DATA 2.0.
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    // Its chunk with an empty DATA chunk: the fields are not persisted.
    bool Write(MFile& file) override;
    bool Read(MFile& file) override;

    std::array<uint32_t, 18> words{};
    std::array<uint32_t, 2> last{};
};

void RegisterUpdateClasses();

} // namespace vis
