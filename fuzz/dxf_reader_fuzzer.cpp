// DXF outline files of the label tool from arbitrary bytes: never a crash or hang, a result
// of 0 (read, no error text) or -1 (refused, with a text), and every point within the range
// the reader promises.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "kernel/formats/export/CDXFPolylineReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDXFPolylineReader reader;
    const int32_t result = reader.ReadBytes(data, size);
    if (result != 0 && result != -1)
        std::abort();
    if ((result == 0) != reader.ErrorText().empty())
        std::abort();
    // Block hatches add an insertion point of the same range to their own coordinates.
    const double limit = 2 * CDXFReader::kMaxCoordinate;
    for (const MDxfContour* c = reader.contours.head; c; c = c->next) {
        const auto* p = c->head;
        for (uint32_t k = 0; p && k < c->pointCount; ++k, p = p->next)
            if (!(std::fabs(p->x) <= limit && std::fabs(p->y) <= limit))
                std::abort();
    }
    return 0;
}
