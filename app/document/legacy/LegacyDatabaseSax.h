#pragma once
// The "Database" element of an older project file: every element below it that no more
// specific reader takes comes here, is recognised by its name (and for some by its parent
// and grandparent), makes the object of the legacy model it describes and hands the element
// to that object's reader. After the parse it assembles what was read: filters the new
// scenes, puts the parts of a file without platforms on a platform, chooses the active scene.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/legacy/readers/LegacyFileReaders.h"
#include "document/legacy/readers/LegacyPlatformReaders.h"
#include "document/legacy/model/LegacySceneParameters.h"
#include "document/legacy/model/LegacyTransforms.h"
#include "xmlpersist/SAXPersist.h"

class MSAXCompatibilityInfo;
struct PartSelection;

namespace Old {

class STL_DATA;
class STL_DATA_HEADER;
class Machine;
class MFFixtureData;
class RPMeasureDatabase;
class MSceneManagerCorvan;
class CorvanSAXStl;
class CorvanSAXAnnotationDependency;

class CorvanSAXDatabase : public ISAXPersist {
public:
    // Reads what `selection` admits (everything when null).
    explicit CorvanSAXDatabase(PartSelection* selection = nullptr);
    ~CorvanSAXDatabase() override;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void HandleEndTag(const std::wstring& tag) override;
    // The assembly after the parse; the root reader calls it once.
    void InitAfterLoading() override;
    bool Write(MSAXWriter&) const override { return false; }

    STL_DATA_HEADER* header;
    Machine* machine = nullptr;
    std::unique_ptr<Machine> importedMachine;
    RPMeasureDatabase* measureDatabase;
    MFFixtureData* fixtureData;
    MSceneManagerCorvan* sceneManager;
    int32_t meshStorageChoice = 0;
    int32_t meshSizeThreshold = -1;
    std::wstring projectPath;
    CorvanSAXSceneParameters sceneParameters;
    CorvanSAXKyvernParams kyvernParams;
    CorvanSAXExtendedParameters partParameters;
    const MSAXCompatibilityInfo* fileCompatibility = nullptr;
    CSAXInfoCorvanFile info;
    bool importFlag = false;
    bool databaseFlag = false;
    CorvanSAXTransforms transforms;
    CorvanSAXStl* currentPartReader = nullptr;
    std::vector<STL_DATA*> partsRead;
    std::vector<MSceneCorvan*> drawingScenes;
    std::vector<::MScene*> scenesBefore;
    std::vector<std::unique_ptr<CorvanSAXAnnotationDependency>> dependencyReaders;

private:
    bool ReadPart(const std::wstring& tag, MSAXReader& reader);
    bool CurrentSceneIsPlatformScene() const;
    void FilterScenes(bool oldFile);
    void PlaceOnPlatform(bool oldFile, bool platformSceneBefore);
    void ChooseActiveScene();
    void ShowPartsInPlatformScenes();

    CorvanSAXMachine m_machineReader;
    std::vector<std::unique_ptr<CorvanSAXAnnotationDependency>> m_discardedDependencies;
    PartSelection* m_selection;
    std::unique_ptr<PartSelection> m_ownSelection;
};

} // namespace Old
