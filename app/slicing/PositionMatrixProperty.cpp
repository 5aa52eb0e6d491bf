/*
 * Stores transforms as persistent properties: text goes through the SAX value helpers, binary data
 * as 16 matrix values whose count is checked both ways.
 */
#include "slicing/layers/PositionMatrixProperty.h"

#include "common/files/MFile.h"
#include "kernel/mesh/elements/MSAXTypedValues.h"

namespace persistentproperties {

bool Traits<MMTransformMatrix>::Write(MSAXWriter& w, const MMTransformMatrix& v)
{
    return SaxWriteValue(w, v);
}

bool Traits<MMTransformMatrix>::Read(MSAXReader& r, MMTransformMatrix& v)
{
    return SaxReadValue(r, v);
}

bool Traits<MMTransformMatrix>::Save(MFile& f, const MMTransformMatrix& v)
{
    return f.WRITE(v.matrix, 16) == 16;
}

bool Traits<MMTransformMatrix>::Load(MFile& f, MMTransformMatrix& v, int)
{
    // Read into a local array first, so a short read leaves v as it was.
    double m[16];
    if (f.READ(m, 16) != 16)
        return false;
    v.SetMatrix(m);
    return true;
}

} // namespace persistentproperties

void RegisterPositionMatrixProperty()
{
    static const PersistentPropertyCreator<MMTransformMatrix> creator(L"PositionMatrix");
}
