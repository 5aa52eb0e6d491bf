// AMF files from anywhere, plain or zipped: any bytes read into a project database; what
// was read writes out and reads back with the same objects, constellations and instances.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "FuzzSupport.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "model/projectmodel/amf/AmfFile.h"
#include "platform/win/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    HvnAM::Database database;
    ASTM::FileReader reader;
    reader.database = &database;
    if (!reader.Read(hvn::win::Utf8ToWide(fuzz::InputPath())))
        return 0;
    const std::string again = fuzz::InputPath() + "-again.amf";
    ASTM::FileWriter writer;
    writer.database = &database;
    writer.compress = size % 2 == 1;
    if (!writer.Write(hvn::win::Utf8ToWide(again)))
        std::abort();
    HvnAM::Database back;
    reader.database = &back;
    const bool read = reader.Read(hvn::win::Utf8ToWide(again));
    ::unlink(again.c_str());
    if (!read || back.GetUniqueParts().size() != database.GetUniqueParts().size() ||
        back.GetPlatforms().size() != database.GetPlatforms().size())
        std::abort();
    for (size_t i = 0; i < back.GetPlatforms().size(); ++i)
        if (back.GetPlatform(i)->GetInstances().size() != database.GetPlatform(i)->GetInstances().size())
            std::abort();
    return 0;
}
