#pragma once
// The binary form of project-model objects, shared by undo records and mesh-file sections:
// values through MFile in the stream's byte order, strings as a 16-bit UTF-8 byte count and
// the bytes, optional members behind a presence byte.
#include <memory>
#include <string>

#include "xmlpersist/SAXPersist.h"

class MFile;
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
