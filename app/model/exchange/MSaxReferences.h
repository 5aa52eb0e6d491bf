#pragma once
// Reading references of project files: an element whose text is the number of an object
// that an "id" element names somewhere in the file. The number is read while parsing; the
// handler that holds it is told ResolveReferences once the whole file has been read.
#include <cstdint>

#include "xmlpersist/SAXPersist.h"

class MSAXReader;
class MStlBase;

namespace CorvanCore {

// What names a mesh in a project file: an object that holds one. Unique parts are written
// as the reference of their mesh; the document's mesh reader registers such an object for
// each mesh it reads.
class ISaxMeshReference : public virtual ISAXReference {
public:
    virtual MStlBase* GetSaxMesh() const = 0;
};

} // namespace CorvanCore

// The current element's text as an unsigned 32-bit number into `target`, and `handler`
// registered for resolution. False, nothing changed and nothing registered, when the text
// is empty or is not a decimal number that fits (white space around it is allowed).
bool ReadReferenceID(uint32_t& target, ISAXPersist* handler, MSAXReader& reader);

// The object the reader's identifier map names for `number`; null when none does.
ISAXReference* FindReference(MSAXReader& reader, uint32_t number);

// The named object when it is a T; null when the number names nothing or something else.
template <class T>
T* ResolveReferenceAs(MSAXReader& reader, uint32_t number)
{
    return dynamic_cast<T*>(FindReference(reader, number));
}

// The mesh a reference number names. True when an "id" registered the number: `mesh` is
// then the named object's mesh, or null when the object holds none. False, `mesh`
// unchanged, when nothing registered the number.
bool ResolveMeshReference(MSAXReader& reader, uint32_t number, MStlBase*& mesh);
