#include "model/projectmodel/ObjectSax.h"

#include "kernel/mesh/tracking/MIDCardSax.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

#include "common/files/MFile.h"
#include "kernel/mesh/tracking/MIDCardFileIO.h"
#include "kernel/formats/MStlFileIO.h"
#include "model/projectmodel/Object.h"
#include "slicing/properties/PersistentProperties.h"

namespace HvnAM {

IUndoPersist::IUndoPersist() = default;

IUndoPersist::~IUndoPersist()
{
    if (m_ownsIO)
        delete m_io;
}

void IUndoPersist::SetStream(MFile* stream)
{
    auto io = std::make_unique<MStlFileIO>();
    io->SetStream(stream);
    if (m_ownsIO)
        delete m_io;
    m_io = io.release();
    m_ownsIO = true;
    m_stream = stream;
}

void IUndoPersist::Bind(MStlFileIO* io, MFile* stream)
{
    if (m_ownsIO)
        delete m_io;
    m_io = io;
    m_ownsIO = false;
    m_stream = stream;
}

bool IUndoPersist::ReadString(std::wstring& text)
{
    text.clear();
    return m_stream && persistentproperties::ReadText(*m_stream, text);
}

bool IUndoPersist::WriteString(const std::wstring& text)
{
    return m_stream && persistentproperties::WriteText(*m_stream, text);
}

bool ObjectSaxWrite::WriteUndo()
{
    MFile* f = GetStream();
    if (!m_object || !f || !WriteString(m_object->GetName()))
        return false;
    const PersistentProperties* properties = m_object->GetProperties();
    const uint8_t hasProperties = properties ? 1 : 0;
    if (f->WRITE(&hasProperties, 1) != 1 || (properties && !properties->SaveUndo(*f)))
        return false;
    IDCard* card = m_object->GetIDCard();
    const uint8_t hasCard = card ? 1 : 0;
    if (f->WRITE(&hasCard, 1) != 1)
        return false;
    return !card || IDCardFileIO(card, f, true).Write();
}

bool ObjectSaxRead::ReadUndo()
{
    MFile* f = GetStream();
    std::wstring name;
    if (!m_object || !f || !ReadString(name))
        return false;
    m_object->SetName(name);
    uint8_t present = 0;
    if (f->READ(&present, 1) != 1)
        return false;
    if (present) {
        PersistentProperties dropped;
        PersistentProperties* target = m_object->GetProperties() ? m_object->GetProperties() : &dropped;
        if (!target->LoadUndo(*f))
            return false;
    }
    if (f->READ(&present, 1) != 1)
        return false;
    if (present) {
        MStlRevisionSystem::MIDCard dropped(true);
        MStlRevisionSystem::MIDCard* card = m_object->GetIDCard();
        return IDCardFileIO(card ? card : &dropped, f, true).Read();
    }
    return true;
}

bool WriteObjectUndo(const Object& object, MFile& file)
{
    ObjectSaxWrite writer(&object);
    writer.SetStream(&file);
    return writer.WriteUndo();
}

bool ReadObjectUndo(Object& object, MFile& file)
{
    ObjectSaxRead reader(&object);
    reader.SetStream(&file);
    return reader.ReadUndo();
}

} // namespace HvnAM

namespace HvnAM {

bool ObjectSaxWrite::Write(MSAXWriter& writer) const
{
    if (!m_object)
        return true;
    if (!m_object->GetName().empty())
        writer.WriteValue(L"Name", m_object->GetName());
    bool ok = true;
    if (IDCard* card = m_object->GetIDCard()) {
        MSAXTagWriter tag(writer, L"IDCard");
        ok = MStlRevisionSystem::MIDCardSax(card).Write(writer) && ok;
    }
    if (PersistentProperties* properties = m_object->GetProperties()) {
        MSAXTagWriter tag(writer, L"Properties");
        ok = PersistentPropertiesSax(properties).Write(writer) && ok;
    }
    return ok;
}

bool ObjectSaxRead::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_object)
        return false;
    if (tag == L"Name") {
        std::wstring name;
        reader.ReadValue(name);
        m_object->SetName(name);
        return true;
    }
    if (tag == L"Properties") {
        if (!m_object->GetProperties())
            return false;
        reader.PushTagHandlerHelper(new PersistentPropertiesSax(m_object->GetProperties()));
        return true;
    }
    if (tag == L"IDCard") {
        if (!m_object->GetIDCard())
            return false;
        reader.PushTagHandlerHelper(new MStlRevisionSystem::MIDCardSax(m_object->GetIDCard()));
        return true;
    }
    return false;
}

} // namespace HvnAM
