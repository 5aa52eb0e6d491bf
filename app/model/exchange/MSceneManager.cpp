/*
 * Owns the scenes of a project, hands out their runtime identifiers and keeps the scene properties
 * in step when scenes merge or are cleared. Scenes sit in one list and move to a second one when
 * removed; DefaultScene is a plain pointer that owns nothing. Merging and clearing go through the
 * process-wide property registry. The merge moves values by runtime identifier, so the properties
 * must have resolved their references before InitAfterLoading runs.
 */
#include "model/exchange/MSceneManager.h"

#include <unordered_map>
#include <unordered_set>

#include "model/exchange/MSceneProperty.h"
#include "xmlpersist/MSAXWriter.h"

namespace {
MSceneManager* g_current = nullptr;
} // namespace

MSceneManager::MSceneManager()
{
    g_current = this;
}

MSceneManager::~MSceneManager()
{
    Clear();
    // A newer manager may have become the current one; destroying an older one must not unset it.
    if (g_current == this)
        g_current = nullptr;
}

MSceneManager* MSceneManager::GetCurrent()
{
    return g_current;
}

std::unique_ptr<MScene> MSceneManager::NewScene(const std::wstring& label)
{
    return std::make_unique<MScene>(label);
}

MScene* MSceneManager::CreateScene(const std::wstring& label)
{
    std::unique_ptr<MScene> scene = NewScene(label);
    // The signed casts pick the SetID overload that stores the identifier; the unsigned one is
    // private in MScene and ignores its argument. Other scenes count from 1, while a second
    // "Default" scene gets 0xFFFFFFFF again.
    scene->SetID(label == L"Default" ? int32_t(-1) : int32_t(++m_idCounter));
    Scenes.push_back(std::move(scene));
    return Scenes.back().get();
}

MScene* MSceneManager::FindSceneByLabel(const std::wstring& label) const
{
    for (const auto& scene : Scenes)
        if (scene->Label == label)
            return scene.get();
    return nullptr;
}

MScene* MSceneManager::FindSceneByID(uint32_t sceneId) const
{
    for (const auto& scene : Scenes)
        if (scene->SceneId == sceneId)
            return scene.get();
    return nullptr;
}

void MSceneManager::EnsureDefaultScene()
{
    DefaultScene = FindSceneByLabel(L"Default");
    if (!DefaultScene)
        DefaultScene = CreateScene(L"Default");
}

bool MSceneManager::IsReservedName(const std::wstring& label) const
{
    return label == L"Default" || label == L"3DView";
}

bool MSceneManager::RemoveScene(uint32_t sceneId)
{
    for (auto it = Scenes.begin(); it != Scenes.end(); ++it) {
        if ((*it)->SceneId == sceneId) {
            // Moving the pointer out keeps the scene alive at its address. The erase then
            // invalidates the iterator, so the loop has to end here.
            RemovedScenes.push_back(std::move(*it));
            Scenes.erase(it);
            return true;
        }
    }
    return false;
}

void MSceneManager::MergeDuplicateScenes()
{
    // One pass: a scene's first namesake is always at or before it in the list.
    std::unordered_map<std::wstring, MScene*> firstByLabel;
    SceneList kept;
    kept.reserve(Scenes.size());
    for (std::unique_ptr<MScene>& scene : Scenes) {
        MScene* q = scene.get();
        MScene* r = firstByLabel.try_emplace(q->Label, q).first->second;
        if (r == q || !IsReservedName(q->Label)) {
            kept.push_back(std::move(scene));
            continue;
        }
        // Must come before the scene is deleted, as its identifier is the key. A later namesake's
        // value replaces the one the first scene had.
        for (MScenePropertyBase* property : MScenePropertyBase::GetRegistry())
            property->MoveSceneValue(q->SceneId, r->SceneId);
        if (DefaultScene == q)
            DefaultScene = r;
        scene.reset();
    }
    Scenes.swap(kept);
}

void MSceneManager::InitAfterLoading()
{
    for (const auto& scene : Scenes)
        scene->InitAfterLoading();
    MergeDuplicateScenes();
}

void MSceneManager::MakeLabelsUnique()
{
    // The first of label, label (1), label (2), ... that no earlier scene has. Labels only
    // join the taken set, so a namesake's search resumes where the previous one stopped.
    std::unordered_set<std::wstring> taken;
    std::unordered_map<std::wstring, int> nextSuffix;
    for (const auto& scene : Scenes) {
        const std::wstring own = scene->Label;
        // For "A", "A (1)", "A" the third scene tries "A (1)", finds it taken and becomes "A (2)".
        int& suffix = nextSuffix[own];
        std::wstring candidate = suffix == 0 ? own : own + L" (" + std::to_wstring(suffix) + L")";
        while (taken.count(candidate))
            candidate = own + L" (" + std::to_wstring(++suffix) + L")";
        ++suffix;
        taken.insert(candidate);
        scene->Label = candidate;
    }
}

bool MSceneManager::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"Scenes");
    for (const auto& scene : Scenes) {
        if (scene->IsPersistent() && !scene->Write(writer)) {
            writer.WriteEndTag(L"Scenes");
            return false;
        }
    }
    writer.WriteEndTag(L"Scenes");
    return true;
}

void MSceneManager::Clear()
{
    Scenes.clear();
    RemovedScenes.clear();
    // The identifier counter is not reset, so scenes created afterwards continue the numbering.
    DefaultScene = nullptr;
    for (MScenePropertyBase* property : MScenePropertyBase::GetRegistry())
        property->ResetToDefault();
}
