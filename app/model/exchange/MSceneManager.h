#pragma once
// The scenes of a project of an older version, in creation order, with the default scene.
// Constructing a manager makes it the process-wide current one, which scene properties
// consult when they write; user-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/exchange/MScene.h"
#include "xmlpersist/SAXPersist.h"

class MSceneManager : public ISAXPersist {
public:
    using SceneList = std::vector<std::unique_ptr<MScene>>;

    MSceneManager();
    ~MSceneManager() override;
    MSceneManager(const MSceneManager&) = delete;
    MSceneManager& operator=(const MSceneManager&) = delete;

    // Null once the current manager is destroyed.
    static MSceneManager* GetCurrent();

    // Every scene's InitAfterLoading, then the duplicate reserved scenes merged.
    void InitAfterLoading() override;
    // "Scenes" around every persistent scene, in list order.
    bool Write(MSAXWriter& writer) const override;

    virtual void EnsureDefaultScene();
    // "Default" and "3DView".
    virtual bool IsReservedName(const std::wstring& label) const;
    // A later scene with a reserved label gives its property values to the first namesake
    // and is deleted.
    virtual void MergeDuplicateScenes();
    // Later namesakes get " (1)", " (2)", ... behind their label.
    virtual void MakeLabelsUnique();

    // Identifier 0xFFFFFFFF for "Default", else the next counter value.
    MScene* CreateScene(const std::wstring& label);
    MScene* FindSceneByLabel(const std::wstring& label) const;
    MScene* FindSceneByID(uint32_t sceneId) const;
    // Moves the scene to the removed list (kept for undo).
    bool RemoveScene(uint32_t sceneId);
    // Deletes every scene and returns every scene property to its default entry.
    void Clear();

    const SceneList& GetScenes() const { return Scenes; }
    const SceneList& GetRemovedScenes() const { return RemovedScenes; }
    MScene* GetDefaultScene() const { return DefaultScene; }

protected:
    // The scene object for CreateScene; derived managers make their own kind.
    virtual std::unique_ptr<MScene> NewScene(const std::wstring& label);

    SceneList RemovedScenes;
    SceneList Scenes;
    MScene* DefaultScene = nullptr;
    uint32_t m_idCounter = 0;
};
