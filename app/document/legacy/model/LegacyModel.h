#pragma once
// The process-wide objects of the model of older project files. Each is made on first use
// and lives until the program ends; they go in a fixed order (measure database, fixture
// data, platform manager, then the part data, scenes last). ResetLegacyModel empties them
// for the next legacy read. User-interface thread only.
#include <cstdint>

namespace Old {

class STL_DATA_HEADER;
class MFFixtureData;
class RPMeasureDatabase;
class CorvanPlatformManager;
class MSceneManagerCorvan;

STL_DATA_HEADER& GetPartDataHeader();
MFFixtureData& GetLegacyFixtureData();
RPMeasureDatabase& GetLegacyMeasureDatabase();
CorvanPlatformManager& GetLegacyPlatformManager();
// Deletes the platform manager; the next use makes a new one.
void DeleteLegacyPlatformManager();
// The manager, made on first use without scenes.
MSceneManagerCorvan& GetLegacySceneManager();
// Deletes the platform manager, which points at the scenes, and then the scene manager, so
// that no scene manager is current; the next use makes new ones.
void DeleteLegacySceneManager();
// Once per process: "Default" and "Parts" in the scene manager.
void InitLegacySceneManager();
// The current scene's id (1 before the scene manager exists).
uint32_t CurrentLegacySceneId();

// Raised whenever a part data is made or marked.
bool& LegacyModelChanged();

// Removes every platform, every scene after the first two, clears the fixture data, the
// measure database, the part data and the user coordinate systems.
void ResetLegacyModel();

} // namespace Old
