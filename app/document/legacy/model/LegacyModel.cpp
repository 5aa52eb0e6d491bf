/*
 * Keeps the legacy model's shared objects in one function-local static and hands out references to
 * them. An accessor tests its pointer and builds the object if it is empty, so a deleted manager
 * comes back on the next call. Teardown and reset work on the pointers directly and therefore
 * create nothing.
 */
#include "document/legacy/model/LegacyModel.h"

#include <memory>

#include "document/legacy/fixtures/LegacyFixtureData.h"
#include "document/legacy/model/LegacyMeasurements.h"
#include "document/legacy/model/LegacyPartData.h"
#include "document/legacy/model/LegacyPlatforms.h"
#include "document/legacy/model/LegacyScenes.h"
#include "document/legacy/model/LegacyUserCoordinateSystems.h"

namespace Old {

namespace {

// Members go in reverse order: the measure database first, the scene manager last, so
// that nothing outlives what it points at.
struct LegacyModel {
    std::unique_ptr<MSceneManagerCorvan> scenes;
    std::unique_ptr<STL_DATA_HEADER> header;
    std::unique_ptr<CorvanPlatformManager> platforms;
    std::unique_ptr<MFFixtureData> fixtures;
    std::unique_ptr<RPMeasureDatabase> measurements;
    bool changed = false;
    bool scenesInitialised = false;

    ~LegacyModel()
    {
        measurements.reset();
        fixtures.reset();
        // The scenes of removed platforms stay: the scene manager goes last anyway, and
        // nothing may reach this model through its accessors while it is destroyed.
        if (platforms)
            platforms->scenesEnabled = false;
        platforms.reset();
        // Empties the part list while the header that the parts point to still exists.
        if (header)
            header->Clear();
        header.reset();
        scenes.reset();
    }
};

LegacyModel& Model()
{
    // The language guards this construction against races, but not the later null tests in the
    // accessors, which is why they must stay on one thread.
    static LegacyModel model;
    return model;
}

} // namespace

STL_DATA_HEADER& GetPartDataHeader()
{
    LegacyModel& m = Model();
    if (!m.header)
        m.header = std::make_unique<STL_DATA_HEADER>();
    return *m.header;
}

MFFixtureData& GetLegacyFixtureData()
{
    LegacyModel& m = Model();
    if (!m.fixtures)
        m.fixtures = std::make_unique<MFFixtureData>();
    return *m.fixtures;
}

RPMeasureDatabase& GetLegacyMeasureDatabase()
{
    LegacyModel& m = Model();
    if (!m.measurements)
        m.measurements = std::make_unique<RPMeasureDatabase>();
    return *m.measurements;
}

CorvanPlatformManager& GetLegacyPlatformManager()
{
    LegacyModel& m = Model();
    if (!m.platforms)
        m.platforms = std::make_unique<CorvanPlatformManager>();
    return *m.platforms;
}

// References obtained earlier dangle after this, so fetch the manager again instead of keeping
// one.
void DeleteLegacyPlatformManager()
{
    Model().platforms.reset();
}

MSceneManagerCorvan& GetLegacySceneManager()
{
    LegacyModel& m = Model();
    if (!m.scenes)
        m.scenes = std::make_unique<MSceneManagerCorvan>();
    return *m.scenes;
}

void DeleteLegacySceneManager()
{
    LegacyModel& m = Model();
    m.platforms.reset();
    m.scenes.reset();
}

void InitLegacySceneManager()
{
    GetLegacySceneManager().InitScenes();
}

// Asks without creating a manager; after DeleteLegacySceneManager the answer is 1 again.
uint32_t CurrentLegacySceneId()
{
    const LegacyModel& m = Model();
    return m.scenes ? uint32_t(m.scenes->currentSceneId) : 1u;
}

bool& LegacyModelChanged()
{
    return Model().changed;
}

// Empties the objects in place, so references to them stay valid, and skips those not made yet.
// The changed flag is not lowered here.
void ResetLegacyModel()
{
    LegacyModel& m = Model();
    if (m.platforms)
        m.platforms->RemoveAllPlatforms();
    if (m.scenes)
        m.scenes->RemoveAllButFirstTwo();
    if (m.fixtures)
        m.fixtures->Clear();
    if (m.measurements)
        m.measurements->Clear();
    if (m.header) {
        m.header->Clear();
        // The coordinate systems belong to the header, so without a header there are none to
        // reset.
        m.header->GetUserCoordinateSystemData().Reset();
    }
}

} // namespace Old
