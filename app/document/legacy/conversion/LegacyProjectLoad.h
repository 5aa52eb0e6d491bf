#pragma once
// Opening a project file of an older version: the whole file is read into the legacy model,
// which is then converted in one call into the current database (parts into the main data
// set, each platform a data set of virtual copies with its machine, each further scene a data
// set, stored views as view points, section settings) and emptied, also when the read fails.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/scene/parts/KyvernProperties.h"

struct PartSelection;

namespace CorvanCore {
class Database;
class DataSet;
class Part;
class PartMaterial;
class ViewPoint;
} // namespace CorvanCore

namespace Old {

class STL_DATA;
class MSMaterialStl;
class MStlVirtualCopy;
struct ViewRecord;
class CorvanSAXProjectFile;

enum LegacyLoadMode : int32_t { LegacyReplace = 0, LegacyImportSelected = 1, LegacyAdd = 2 };

// What the load asks of the document around it; empty members do nothing.
struct LegacyLoadHost {
    // Mode 1: the part selection dialog for the file; false when the user cancels it.
    std::function<bool(const std::wstring& path, bool dialogFlag, PartSelection& selection)> selectParts;
    // Mode 0, before the database is cleared.
    std::function<void()> clearUndoHistory;
    // Mode 0, after a successful read: current project path, title, recent files.
    std::function<void(const std::wstring& path)> nameAfterProject;
};

struct LegacyLoadRequest {
    std::wstring path;
    int32_t meshStorageChoice = 0;
    LegacyLoadMode mode = LegacyReplace;
    bool selectionDialogFlag = false;
    bool addToPlatform = false;
    bool databaseFlag = true;
    // Triangle count above which meshes are kept in hybrid storage; -1 for none.
    int32_t meshSizeThreshold = -1;
};

enum class LegacyLoadResult { Loaded, Cancelled, Failed };

// Reads and converts into `database`; the legacy model is empty afterwards in every case.
LegacyLoadResult LoadLegacyProject(const LegacyLoadRequest& request, CorvanCore::Database& database,
                                   PartSelection& selection, const LegacyLoadHost& host = {});

// The maps the conversion keeps for one call.
struct LegacyConversionMaps {
    std::map<const STL_DATA*, CorvanCore::Part*> partOf;
    std::map<const MStlVirtualCopy*, CorvanCore::Part*> itemOf;
    std::vector<CorvanCore::Part*> newParts;
};

void ConvertLegacyModel(CorvanCore::Database& database, const PartSelection& selection, bool importMode,
                        LegacyConversionMaps& maps);
void ConvertLegacyMaterial(uint32_t sceneId, const MSMaterialStl& old, CorvanCore::PartMaterial& target);
void ConvertLegacyViewRecord(const ViewRecord& record, CorvanCore::ViewPoint& target);

// Printer settings of a part's unique part.
inline constexpr const wchar_t* kKyvernSurfaceQuality = CorvanCore::kKyvernSurfaceQualityProperty;
inline constexpr const wchar_t* kKyvernSupportStyle = CorvanCore::kKyvernSupportStyleProperty;

} // namespace Old
