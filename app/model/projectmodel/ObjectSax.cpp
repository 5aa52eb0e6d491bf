#include "model/projectmodel/ObjectSax.h"

#include <algorithm>
#include <climits>
#include <sstream>

#include "kernel/mesh/tracking/MIDCardSax.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

#include "common/files/MFile.h"
#include "kernel/mesh/tracking/MIDCardFileIO.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/mesh/core/MStlBase.h"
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

bool IUndoPersist::WriteByte(uint8_t value)
{
    return m_stream && m_stream->WRITE(&value, 1) == 1;
}

bool IUndoPersist::ReadByte(uint8_t& value)
{
    uint8_t v = 0;
    if (!m_stream || m_stream->READ(&v, 1) != 1)
        return false;
    value = v;
    return true;
}

bool IUndoPersist::ReadBool(bool& value)
{
    uint8_t v = 0;
    if (!ReadByte(v))
        return false;
    value = v != 0;
    return true;
}

bool IUndoPersist::WriteInt(int32_t value)
{
    return WriteInts(&value, 1);
}

bool IUndoPersist::ReadInt(int32_t& value)
{
    return ReadInts(&value, 1);
}

bool IUndoPersist::WriteInts(const int32_t* values, int count)
{
    return m_stream && count >= 0 && m_stream->WRITE(values, unsigned(count)) == unsigned(count);
}

bool IUndoPersist::ReadInts(int32_t* values, int count)
{
    if (!m_stream || count < 0 || count > 16)
        return false;
    int32_t read[16] = {};
    if (m_stream->READ(read, unsigned(count)) != unsigned(count))
        return false;
    std::copy(read, read + count, values);
    return true;
}

bool IUndoPersist::WriteDoubles(const double* values, int count)
{
    return m_stream && count >= 0 && m_stream->WRITE(values, unsigned(count)) == unsigned(count);
}

bool IUndoPersist::ReadDoubles(double* values, int count)
{
    if (!m_stream || count < 0 || count > 16)
        return false;
    double read[16] = {};
    if (m_stream->READ(read, unsigned(count)) != unsigned(count))
        return false;
    std::copy(read, read + count, values);
    return true;
}

bool IUndoPersist::ReadCount(uint32_t& count, uint64_t minItemBytes)
{
    int32_t n = 0;
    if (!ReadInt(n) || n < 0 || uint64_t(n) * std::max<uint64_t>(minItemBytes, 1) > persistentproperties::BytesLeft(*m_stream))
        return false;
    count = uint32_t(n);
    return true;
}

bool IUndoPersist::WriteMeshRecord(MStlBase* mesh)
{
    if (!mesh || !m_stream)
        return false;
    // An I/O of its own: the shared one may be bound to the mesh being written around it.
    MStlFileIO io;
    io.BindMesh(mesh);
    io.SetStream(m_stream);
    return io.Write() == 0;
}

std::unique_ptr<MStlBase> IUndoPersist::ReadMeshRecord()
{
    if (!m_stream)
        return nullptr;
    auto mesh = std::make_unique<MStlBase>();
    MStlFileIO io;
    io.BindMesh(mesh.get());
    io.SetStream(m_stream);
    if (io.Read() != 0)
        return nullptr;
    return mesh;
}

bool WriteElementText(MSAXWriter& writer, const std::wstring& text)
{
    std::wostringstream out;
    out << text;
    writer.WriteValue(out.str());
    return true;
}

bool WriteTextElement(MSAXWriter& writer, const wchar_t* element, const std::wstring& text)
{
    writer.WriteStartTag(element);
    WriteElementText(writer, text);
    writer.WriteEndTag(element);
    return true;
}

bool WriteBoolElement(MSAXWriter& writer, const wchar_t* element, bool value)
{
    return WriteTextElement(writer, element, value ? L"true " : L"false ");
}

bool WriteUIntElement(MSAXWriter& writer, const wchar_t* element, uint32_t value)
{
    return WriteTextElement(writer, element, std::to_wstring(value) + L' ');
}

bool WriteIntElement(MSAXWriter& writer, const wchar_t* element, int32_t value)
{
    return WriteTextElement(writer, element, std::to_wstring(value) + L' ');
}

bool WriteIntsElement(MSAXWriter& writer, const wchar_t* element, const int32_t (&values)[3])
{
    std::wstring text;
    for (int32_t v : values)
        text += std::to_wstring(v) + L' ';
    return WriteTextElement(writer, element, text);
}

bool WriteRealsElement(MSAXWriter& writer, const wchar_t* element, const double (&values)[3])
{
    std::wostringstream out;
    out.precision(17);
    for (double v : values)
        out << v << L' ';
    return WriteTextElement(writer, element, out.str());
}

bool ReadIntValue(MSAXReader& reader, int32_t& value)
{
    int v = 0;
    if (!reader.ReadValue(v))
        return false;
    value = int32_t(v);
    return true;
}

bool ReadIntsValue(MSAXReader& reader, int32_t (&values)[3])
{
    std::wstring text;
    reader.ReadValue(text);
    std::wistringstream in(text);
    long long v[3] = {};
    for (long long& x : v)
        if (!(in >> x) || x < INT32_MIN || x > INT32_MAX)
            return false;
    for (int i = 0; i < 3; ++i)
        values[i] = int32_t(v[i]);
    return true;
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
    if (card && !IDCardFileIO(card, f, true).Write())
        return false;
    m_object->OnPersisted(this);
    return true;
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
        if (!IDCardFileIO(card ? card : &dropped, f, true).Read())
            return false;
    }
    m_object->OnRestored(this);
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
        // The file's set replaces the one the object has, or a property of the object's
        // kind would be there twice.
        m_object->GetProperties()->Clear();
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
