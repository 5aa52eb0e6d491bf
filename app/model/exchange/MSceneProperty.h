#pragma once
// Values of a project that may differ from scene to scene, keyed by the scene's runtime
// identifier; the entry 0xFFFFFFFF is at once the default and the "Default" scene's value.
// Every live property is in one process-wide registry so that the scene manager can move,
// copy and reset values when scenes merge or go. The registry and the per-type reading
// state are unguarded: user-interface thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/MMaterial.h"
#include "kernel/geometry/MMPoint.h"
#include "model/exchange/MScene.h"
#include "xmlpersist/SAXPersist.h"

class MScenePropertyBase : public ISAXPersist {
public:
    MScenePropertyBase();
    MScenePropertyBase(const MScenePropertyBase& other);
    MScenePropertyBase& operator=(const MScenePropertyBase&) = default;
    ~MScenePropertyBase() override;

    bool Write(MSAXWriter& writer) const override;

    virtual void RemoveScene(uint32_t sceneId) = 0;
    // Keeps only the entry 0xFFFFFFFF.
    virtual void ResetToDefault() = 0;
    virtual void MoveSceneValue(uint32_t from, uint32_t to) = 0;
    virtual void CopySceneValue(uint32_t from, uint32_t to) = 0;
    // The element `tag` with one "SceneEntry" per entry whose scene exists in the current
    // manager and is persistent.
    virtual bool WriteEntries(const wchar_t* tag, MSAXWriter& writer) const = 0;

    // All live properties, in order of construction.
    static const std::vector<MScenePropertyBase*>& GetRegistry();
};

// T is one of bool, int32_t (the 32-bit int and long), uint32_t, MMaterial and
// MMPoint3d<double>; the members are instantiated for these only.
template <class T>
class MSceneProperty : public MScenePropertyBase {
public:
    using Entries = std::map<uint32_t, T>;

    explicit MSceneProperty(const T& defaultValue);
    ~MSceneProperty() override;

    // Reading starts from the default entry alone.
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // Re-keys the entries read by file reference number to runtime scene identifiers; the
    // "Default" scene's value becomes the default.
    void ResolveReferences(MSAXReader& reader) override;
    // Properties are written through WriteEntries only.
    bool Write(MSAXWriter& writer) const override;

    void RemoveScene(uint32_t sceneId) override;
    void ResetToDefault() override;
    void MoveSceneValue(uint32_t from, uint32_t to) override;
    void CopySceneValue(uint32_t from, uint32_t to) override;
    bool WriteEntries(const wchar_t* tag, MSAXWriter& writer) const override;

    Entries& GetEntries() { return m_entries; }
    const Entries& GetEntries() const { return m_entries; }
    // False when the scene has no entry of its own.
    bool GetValue(uint32_t sceneId, T& value) const;
    void SetValue(uint32_t sceneId, const T& value) { m_entries[sceneId] = value; }

private:
    T* _CurrentEntry();

    Entries m_entries;
};

extern template class MSceneProperty<bool>;
extern template class MSceneProperty<int32_t>;
extern template class MSceneProperty<uint32_t>;
extern template class MSceneProperty<MMaterial>;
extern template class MSceneProperty<MMPoint3d<double>>;
