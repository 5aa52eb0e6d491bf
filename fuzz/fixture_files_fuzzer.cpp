// Any bytes read as a fixture project file and as a base-plate set file into a data set:
// no crash, hang or runaway allocation, whatever the counts, lengths and versions claim.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "fixtures/items/MFFixtureData.h"
#include "model/scene/database/Database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    for (bool asProject : {true, false}) {
        // Each input starts from the default grid, as a fresh program would.
        Holdrex::FixtureGrid::FirstSpacing() = Holdrex::kDefaultGridSpacing;
        Holdrex::FixtureGrid::SecondSpacing() = Holdrex::kDefaultGridSpacing;
        CorvanCore::Database database;
        Holdrex::MFFixtureData* fixtures = Holdrex::GetOrCreateFixtureData(*database.GetMainDataSet());
        if (!fixtures)
            std::abort();
        MFileTagged file;
        if (!file.OPEN_READ(MFileName(path.c_str())))
            return 0;
        int32_t plates = 0;
        const bool read = asProject ? fixtures->ReadFixtureProject(file) : fixtures->ReadBasePlateSet(file, plates);
        if (plates < 0 || (!asProject && read && plates > 0xFFFF))
            std::abort();
        if (Holdrex::FixtureGrid::FirstSpacing() <= 0 || Holdrex::FixtureGrid::SecondSpacing() <= 0)
            std::abort();
        file.CLOSE();
    }
    return 0;
}
