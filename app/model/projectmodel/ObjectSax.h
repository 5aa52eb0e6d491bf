#pragma once
// The binary form of project-model objects, shared by undo records and mesh-file sections:
// values through MFile in the stream's byte order, strings as a 16-bit UTF-8 byte count and
// the bytes, optional members behind a presence byte.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xmlpersist/SAXPersist.h"

class MFile;
class MStlBase;
class MStlFileIO;

namespace HvnAM {

class Object;

// The stream and the mesh-file I/O of one binary image; nested objects share them.
class IUndoPersist {
public:
    IUndoPersist();
    IUndoPersist(const IUndoPersist&) = delete;
    IUndoPersist& operator=(const IUndoPersist&) = delete;
    virtual ~IUndoPersist();

    // A new mesh-file I/O of its own on the caller's stream.
    void SetStream(MFile* stream);
    // The parent's I/O and stream, not owned.
    void Bind(MStlFileIO* io, MFile* stream);
    MFile* GetStream() const { return m_stream; }
    MStlFileIO* GetFileIO() const { return m_io; }

    // A failed read leaves the text empty.
    bool ReadString(std::wstring& text);
    // Cut back to whole characters within 65535 UTF-8 bytes.
    bool WriteString(const std::wstring& text);
    // Single values in the stream's byte order; a failed read leaves the value as it was.
    bool WriteByte(uint8_t value);
    bool ReadByte(uint8_t& value);
    bool WriteBool(bool value) { return WriteByte(value ? 1 : 0); }
    bool ReadBool(bool& value);
    bool WriteInt(int32_t value);
    bool ReadInt(int32_t& value);
    bool WriteInts(const int32_t* values, int count);
    bool ReadInts(int32_t* values, int count);
    bool WriteDoubles(const double* values, int count);
    bool ReadDoubles(double* values, int count);
    // A list count, refused when the stream cannot hold that many items of at least
    // `minItemBytes` each: a damaged count must not make millions of items.
    bool ReadCount(uint32_t& count, uint64_t minItemBytes);
    // A mesh as a native mesh file image on the stream.
    bool WriteMeshRecord(MStlBase* mesh);
    // A new mesh read from such an image; null when the image is damaged.
    std::unique_ptr<MStlBase> ReadMeshRecord();
    // Lets a nested persister share this one's stream and I/O.
    void BindTo(IUndoPersist& nested) const { nested.Bind(m_io, m_stream); }

private:
    MStlFileIO* m_io = nullptr;
    MFile* m_stream = nullptr;
    bool m_ownsIO = false;
};

class IUndoPersistRead : public virtual IUndoPersist {
public:
    virtual bool ReadUndo() = 0;
};

class IUndoPersistWrite : public virtual IUndoPersist {
public:
    virtual bool WriteUndo() = 0;
};

// The text as the value of the element open on the writer; true.
bool WriteElementText(MSAXWriter& writer, const std::wstring& text);
// A whole element holding the text; true.
bool WriteTextElement(MSAXWriter& writer, const wchar_t* element, const std::wstring& text);
// "true " or "false ": the value texts of project files keep their trailing blank.
bool WriteBoolElement(MSAXWriter& writer, const wchar_t* element, bool value);
// A number as digits and one blank.
bool WriteUIntElement(MSAXWriter& writer, const wchar_t* element, uint32_t value);
// A signed number as the writer's integers are: digits and one blank.
bool WriteIntElement(MSAXWriter& writer, const wchar_t* element, int32_t value);
// Three numbers, each followed by one blank.
bool WriteIntsElement(MSAXWriter& writer, const wchar_t* element, const int32_t (&values)[3]);
bool WriteRealsElement(MSAXWriter& writer, const wchar_t* element, const double (&values)[3]);
// The current element's text as numbers; false and the values unchanged when it holds none.
bool ReadIntValue(MSAXReader& reader, int32_t& value);
bool ReadIntsValue(MSAXReader& reader, int32_t (&values)[3]);

// The list pattern the project-model containers share. Item is held by shared pointer;
// Reader and Writer are made from the item and persist its content, in XML and binary form.
template <class Item, class Reader, class Writer>
struct PersistedList {
    // One element per item, in order.
    template <class MakeWriter>
    static bool WriteXml(MSAXWriter& writer, const wchar_t* element, const std::vector<std::shared_ptr<Item>>& items,
                         MakeWriter&& make);
    // The count, then each item's record on the container's stream.
    static bool WriteUndo(IUndoPersist& owner, const std::vector<std::shared_ptr<Item>>& items);
    // The list read replaces the list held; a count the stream cannot hold is refused
    // before anything is made. `make` gives a new default item.
    template <class Make>
    static bool ReadUndo(IUndoPersist& owner, std::vector<std::shared_ptr<Item>>& items, uint64_t minItemBytes,
                         Make&& make);
};

// Name, a presence byte and the property set's record, a presence byte and the card's
// record (with its history). As XML: "Name" (when not empty), "IDCard", "Properties".
class ObjectSaxWrite : public IUndoPersistWrite, public ISAXPersistHelper {
public:
    explicit ObjectSaxWrite(const Object* object) : m_object(object) {}
    bool WriteUndo() override;
    bool Write(MSAXWriter& writer) const override;

private:
    const Object* m_object;
};

// Reads the same into an existing object; a member the object lacks is read and dropped,
// so the stream stays in step. False on a short or damaged record. As XML, an element the
// object has no member for is declined.
class ObjectSaxRead : public IUndoPersistRead, public ISAXPersistHelper {
public:
    explicit ObjectSaxRead(Object* object) : m_object(object) {}
    bool ReadUndo() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

private:
    Object* m_object;
};

// The object's undo data on a bare file.
bool WriteObjectUndo(const Object& object, MFile& file);
bool ReadObjectUndo(Object& object, MFile& file);

} // namespace HvnAM

#include "xmlpersist/MSAXWriter.h"

namespace HvnAM {

template <class Item, class Reader, class Writer>
template <class MakeWriter>
bool PersistedList<Item, Reader, Writer>::WriteXml(MSAXWriter& writer, const wchar_t* element,
                                                   const std::vector<std::shared_ptr<Item>>& items, MakeWriter&& make)
{
    bool ok = true;
    for (const std::shared_ptr<Item>& item : items) {
        MSAXTagWriter tag(writer, element);
        ok = make(item.get()).Write(writer) && ok;
    }
    return ok;
}

template <class Item, class Reader, class Writer>
bool PersistedList<Item, Reader, Writer>::WriteUndo(IUndoPersist& owner, const std::vector<std::shared_ptr<Item>>& items)
{
    if (items.size() > 0x7FFFFFFFu || !owner.WriteInt(int32_t(items.size())))
        return false;
    for (const std::shared_ptr<Item>& item : items) {
        Writer writer(item.get());
        owner.BindTo(writer);
        if (!writer.WriteUndo())
            return false;
    }
    return true;
}

template <class Item, class Reader, class Writer>
template <class Make>
bool PersistedList<Item, Reader, Writer>::ReadUndo(IUndoPersist& owner, std::vector<std::shared_ptr<Item>>& items,
                                                   uint64_t minItemBytes, Make&& make)
{
    uint32_t count = 0;
    if (!owner.ReadCount(count, minItemBytes))
        return false;
    items.clear();
    for (uint32_t i = 0; i < count; ++i) {
        items.push_back(make());
        Reader reader(items.back().get());
        owner.BindTo(reader);
        if (!reader.ReadUndo())
            return false;
    }
    return true;
}

} // namespace HvnAM
