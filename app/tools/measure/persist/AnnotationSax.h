#pragma once
// The elements of the annotations that keep their values on the item (drawings and
// attachments) inside their project element: a drawing's brush, points and the view it was
// drawn in, an attachment's screen point; both with the item's tolerance designation.
#include <string>

class MSAXReader;
class MSAXWriter;

namespace Measure {

class RPMeasurement;

// Whether the item's kind is one of these annotations.
bool IsScreenAnnotation(const RPMeasurement& item);
// False as soon as the writer fails.
bool WriteScreenAnnotationElements(const RPMeasurement& item, MSAXWriter& writer);
// One element; false for a tag that is not the kind's (or "ViewPoint" data that is not a
// whole view record, which is then ignored).
bool ReadScreenAnnotationElement(RPMeasurement& item, const std::wstring& tag, MSAXReader& reader);

} // namespace Measure
