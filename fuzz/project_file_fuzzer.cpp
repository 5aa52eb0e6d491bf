// Project files through the program's root: the compatibility check, the database element
// with its mesh objects and supports, the model content and the module items, then the
// information scan over the same bytes. A failed load must leave the database as it was.
#include <exception>

#include "FuzzSupport.h"
#include "document/project/MeasurementItemsSax.h"
#include "document/project/ModuleItemsSax.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/win/window/Prompter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    static CorvanCore::Application application;
    // Measurements, features and their dependencies are read as the program reads them.
    static const bool measurements = [] {
        InstallMeasurementItemFiles();
        RegisterCorvanTemporarySaxHandler();
        return true;
    }();
    (void)measurements;
    hvn::win::Prompter::ClearLog();
    CorvanCore::Database database;
    CorvanReadContext context(&database);
    PartSelection selection;
    context.loadFilter = &selection;
    CorvanSAXProjectFile root;
    try {
        if (!Load(context, root, path)) {
            if (!database.GetDataSets().empty() || !database.GetMainDataSet()->GetItems().empty())
                __builtin_trap();
        }
    } catch (const std::exception&) {
    }
    Corvan::ProjectFileInformation information;
    information.Scan(path);
    information.HasLegacyScenesOption();
    information.HasPlatformsOption();
    return 0;
}
