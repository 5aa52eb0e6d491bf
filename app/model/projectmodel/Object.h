#pragma once
// The project-model object that every part, unique part and data set of the scene carries:
// a name, an identity card registered in the process-wide GUID lookups, and a set of
// persistent properties.
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/tracking/MStlRevision.h"

class PersistentProperties;

namespace HvnAM {

class Object;

// An identity card that knows its object and keeps the GUID lookups up to date.
class IDCard : public MStlRevisionSystem::MIDCard {
public:
    // A new global GUID (registered under the owner), a blank revision, an own history.
    explicit IDCard(Object* owner);
    ~IDCard() override;

    void OnRevisionGuidChanged(const MStlRevisionSystem::MRevGuid& old, const MStlRevisionSystem::MRevGuid* now) override;
    void OnGlobalGuidChanged(const MStlRevisionSystem::MGlobalGuid& old,
                             const MStlRevisionSystem::MGlobalGuid* now) override;
    Object* GetOwner() const { return m_owner; }

private:
    Object* m_owner;
};

class Object {
public:
    Object(bool createProperties, bool createIDCard);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    IDCard* GetIDCard() const { return m_idCard.get(); }
    // May be null.
    PersistentProperties* GetProperties() const { return m_properties; }
    // Replaces the set (the old one is deleted when owned).
    void SetProperties(PersistentProperties* properties, bool owns);
    // False while the set is borrowed from another object.
    bool OwnsProperties() const { return m_ownsProperties; }

    // Called by the object's persisters once its common part was written or read (the
    // argument is the persister); kinds with state of their own outside the common part
    // bring it up to date here. Nothing in this class.
    virtual void OnPersisted(const void* persister) const { (void)persister; }
    virtual void OnRestored(const void* persister) { (void)persister; }

private:
    std::wstring m_name;
    std::unique_ptr<IDCard> m_idCard;
    PersistentProperties* m_properties = nullptr;
    bool m_ownsProperties = true;
};

// The objects whose cards carry the GUID (several may).
std::vector<Object*> FindObjectsByGlobalGuid(const MStlRevisionSystem::MGuid& guid);
std::vector<Object*> FindObjectsByRevisionGuid(const MStlRevisionSystem::MGuid& guid);

} // namespace HvnAM
