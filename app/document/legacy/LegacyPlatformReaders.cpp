/*
 * Reads platforms, their machines and their placed parts from a project file through nested tag
 * handlers. The factory adds a platform for its tag and pushes a reader for it, which in turn
 * pushes readers for the machine, the base plate and each part. Scenes and parts are referred to
 * by number, so the readers only note the numbers while parsing and look up the objects in
 * ResolveReferences. InitAfterLoading then removes copies that found no part data, and so has to
 * run last.
 */
#include "document/legacy/readers/LegacyPlatformReaders.h"

#include "document/legacy/model/LegacyMachine.h"
#include "document/legacy/model/LegacyModel.h"
#include "document/legacy/model/LegacyPartData.h"
#include "document/legacy/model/LegacyPlatforms.h"
#include "document/legacy/readers/LegacySax.h"
#include "document/legacy/model/LegacyScenes.h"
#include "document/legacy/model/LegacyTransforms.h"
#include "kernel/formats/MStlBaseSax.h"
#include "model/exchange/MSaxReferences.h"
#include "xmlpersist/MSAXReader.h"

namespace Old {

bool CorvanSAXMachine::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!machine)
        return false;
    // The reader's own tag is accepted without further action; false tells that a tag was not
    // handled here.
    if (tag == L"Machine")
        return true;
    std::wstring text;
    if (tag == L"Name") {
        reader.ReadValue(text);
        machine->SetName(text);
        return true;
    }
    if (tag == L"MakerName") {
        reader.ReadValue(machine->makerName);
        return true;
    }
    return false;
}

// ---- the factory ---------------------------------------------------------------------------

bool MSaxStlPlatformFactory::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != L"Platform" || !manager)
        return false;
    CorvanPlatform* platform = manager->AddNewPlatform();
    reader.PushTagHandlerHelper(CreatePlatformReader(platform));
    return true;
}

MSaxStlPlatform* MSaxStlPlatformFactory::CreatePlatformReader(MStlPlatform* platform)
{
    return new MSaxStlPlatform(platform);
}

MSaxStlPlatform* CorvanSAXStlPlatformFactory::CreatePlatformReader(MStlPlatform* platform)
{
    // The reader is chosen by the platform's actual type, so that machine, scene and base plate
    // are read only for a CorvanPlatform.
    if (auto* corvan = dynamic_cast<CorvanPlatform*>(platform))
        return new CorvanSaxStlPlatform(corvan);
    return MSaxStlPlatformFactory::CreatePlatformReader(platform);
}

// ---- platforms -----------------------------------------------------------------------------

bool MSaxStlPlatform::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    MStlPlatform* platform = GetObject();
    if (!platform)
        return false;
    if (tag == L"Platform")
        return true;
    if (tag == L"Part") {
        // The copy is added without part data, which it gets only when its reference is resolved.
        MStlVirtualCopy* copy = platform->AddVirtualCopy(nullptr);
        reader.PushTagHandlerHelper(new MSaxStlVirtualCopy(copy, platform));
        return true;
    }
    return false;
}

void MSaxStlPlatform::InitAfterLoading()
{
    MStlPlatform* platform = GetObject();
    if (!platform)
        return;
    const auto& copies = platform->GetCopies();
    // Runs backwards so that a deletion does not shift the copies still to be checked.
    for (size_t i = copies.size(); i-- > 0;)
        if (!copies[i]->partData)
            platform->DeleteVirtualCopy(copies[i].get());
}

CorvanSaxStlPlatform::CorvanSaxStlPlatform(CorvanPlatform* platform) : MSaxStlPlatform(platform), m_platform(platform)
{
}

bool CorvanSaxStlPlatform::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Machine") {
        // This reader is a member used again for each machine tag, so its target has to be set
        // before it is pushed.
        m_machineReader.machine = &m_platform->machine;
        reader.PushTagHandler(&m_machineReader);
        return true;
    }
    if (tag == L"Scene") {
        if (!ReadReferenceID(m_sceneNumber, this, reader))
            return false;
        m_sceneRead = true;
        return true;
    }
    if (tag == L"BasePlateStl") {
        // The mesh is read into the platform's base plate, so one is set up first if there is
        // none.
        if (!m_platform->basePlate) {
            STL_DATA empty;
            m_platform->SetBasePlate(&empty);
        }
        if (!m_platform->basePlate || !m_platform->basePlate->GetMesh())
            return false;
        reader.PushTagHandlerHelper(new MSaxStlBase(m_platform->basePlate->GetMesh()));
        return true;
    }
    return MSaxStlPlatform::HandleTag(tag, reader);
}

void CorvanSaxStlPlatform::ResolveReferences(MSAXReader& reader)
{
    // Without a scene in the file, or with a number that leads to none, the platform keeps the
    // scene it has.
    if (!m_sceneRead)
        return;
    scene = ResolveReferenceAs<MSceneCorvan>(reader, m_sceneNumber);
    if (!scene)
        return;
    MSceneManagerCorvan& scenes = GetLegacySceneManager();
    // The platform's former scene is removed while its id is still known, unless the file's scene
    // is that same one.
    if (m_platform->sceneId != int32_t(scene->SceneId))
        scenes.RemoveScene(m_platform->sceneId);
    scene->isPlatformScene = true;
    m_platform->sceneId = int32_t(scene->SceneId);
    m_platform->furtherFlag = true;
    // Depends on the machine's name, which has been read by the time references are resolved.
    m_platform->SetHasMachine(!Machine::IsNoneName(m_platform->machine.GetName()));
}

// ---- virtual copies ------------------------------------------------------------------------

MSaxStlVirtualCopy::MSaxStlVirtualCopy(MStlVirtualCopy* copy, MStlPlatform* platform)
    : MSAXPersistHelper(copy), platform(platform)
{
    // A part without a Transformation tag is placed with the identity.
    matrix.SetIdentity();
}

bool MSaxStlVirtualCopy::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    MStlVirtualCopy* copy = GetObject();
    if (!copy)
        return false;
    if (tag == L"Part")
        return true;
    if (tag == L"PartID") {
        // The tag counts as handled even if the number cannot be read; the copy then stays without
        // part data.
        if (ReadReferenceID(m_partNumber, this, reader))
            m_partRead = true;
        return true;
    }
    if (tag == L"Transformation") {
        ReadTransform(reader, matrix);
        return true;
    }
    if (tag == L"Selected") {
        ReadBool(reader, copy->selected);
        return true;
    }
    if (tag == L"Visible") {
        ReadBool(reader, copy->visible);
        return true;
    }
    return false;
}

void MSaxStlVirtualCopy::ResolveReferences(MSAXReader& reader)
{
    MStlVirtualCopy* copy = GetObject();
    if (!copy || !m_partRead)
        return;
    MStlBase* mesh = nullptr;
    if (!ResolveMeshReference(reader, m_partNumber, mesh) || !mesh)
        return;
    // The reference leads to a mesh, and the map of meshes gives the part data that owns it. If
    // there is none, the copy is left unbound and its matrix is not applied.
    if (STL_DATA* data = STL_DATA::FindByMesh(mesh)) {
        copy->Rebind(data);
        copy->transform = matrix;
    }
}

} // namespace Old
