// Project files of older versions through the legacy reader and the conversion into a
// database: the information scan, the root with its compatibility check, the database
// element tree with every reader below it, then the conversion. Whatever the bytes, the
// legacy model is empty afterwards.
#include <exception>

#include "FuzzSupport.h"
#include "document/project/ProjectInformation.h"
#include "document/legacy/model/LegacyMeasurements.h"
#include "document/legacy/model/LegacyModel.h"
#include "document/legacy/model/LegacyPartData.h"
#include "document/legacy/model/LegacyPlatforms.h"
#include "document/legacy/conversion/LegacyProjectLoad.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/win/window/Prompter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    static CorvanCore::Application application;
    hvn::win::Prompter::ClearLog();
    CorvanCore::Database database;
    PartSelection selection;
    Old::LegacyLoadRequest request;
    request.path = hvn::win::Utf8ToWide(fuzz::InputPath());
    request.mode = Old::LegacyAdd;
    request.databaseFlag = (size & 1) != 0;
    try {
        Old::LoadLegacyProject(request, database, selection);
    } catch (const std::exception&) {
    }
    if (Old::GetPartDataHeader().GetCount() != 0 || !Old::GetLegacyMeasureDatabase().GetMeasurements().empty() ||
        !Old::GetLegacyPlatformManager().GetPlatforms().empty())
        __builtin_trap();
    return 0;
}
