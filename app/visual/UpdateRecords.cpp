/*
 * Registers the update record classes with the global class registry and reads and writes the
 * creatable one as a class chunk that carries none of its field values.
 */
#include "visual/UpdateRecords.h"

#include "visual/ObjectChunks.h"

namespace vis {

using namespace chunks;

namespace {
MDynBase* MakeUpdateInfo()
{
    return new MUpdateInfo;
}
} // namespace

const MDynClassInfo& MUpdateBase::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "MUpdateBase", nullptr, "MDynBase");
    return info;
}

// The parent class is registered before the record that names it as its base.
const MDynClassInfo& MUpdateInfo::ClassInfo()
{
    (void)MUpdateBase::ClassInfo();
    static const MDynClassInfo info(ClassRegistry::Global(), "MUpdateInfo", "MUINFO", 2, 0, &MakeUpdateInfo,
                                    "MUpdateBase");
    return info;
}

bool MUpdateInfo::Write(MFile& file)
{
    return WriteLeafClass(file, "MUINFO", 2, 0, [] { return true; });
}

bool MUpdateInfo::Read(MFile& file)
{
    return ReadClassChunk(file, ClassInfo(), {}, nullptr);
}

void RegisterUpdateClasses()
{
    (void)MUpdateInfo::ClassInfo();
}

} // namespace vis
