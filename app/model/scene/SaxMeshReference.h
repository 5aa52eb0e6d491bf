#pragma once
// What a part's "stlID" in a project file names: an object that holds a mesh. Unique parts
// are written as the reference of their mesh; the document's mesh reader registers such an
// object for each mesh it reads.
#include "xmlpersist/SAXPersist.h"

class MStlBase;

namespace CorvanCore {

class ISaxMeshReference : public virtual ISAXReference {
public:
    virtual MStlBase* GetSaxMesh() const = 0;
};

} // namespace CorvanCore
