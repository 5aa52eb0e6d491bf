#pragma once
// The two questions around a part's import: is it so large that its integer coordinates
// would overflow (then rescale or refuse it), and does it seem to be in the other unit (very
// small in millimetres, very large in inches; then convert it by 25.4). The pre-check reads
// only an STL file's bounds; the part check also applies the scale and renames the part.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

#include "document/parts/Confirmers.h"

namespace CorvanCore {
class Part;
}
struct StlImportFile;

// Which confirmer asks what: the pre-check asks A about large files (inch) and B about small
// ones (millimetre); the part check asks B about large parts and A about small ones.
struct PartSizeConfirmers {
    PartSizeConfirmers(boost::shared_ptr<Confirmers::IWrongUnits> a, boost::shared_ptr<Confirmers::IWrongUnits> b,
                       boost::shared_ptr<Confirmers::IOversizedPart> oversized)
        : unitsA(std::move(a)), unitsB(std::move(b)), oversize(std::move(oversized))
    {
    }
    boost::shared_ptr<Confirmers::IWrongUnits> unitsA;
    boost::shared_ptr<Confirmers::IWrongUnits> unitsB;
    boost::shared_ptr<Confirmers::IOversizedPart> oversize;
    double largePartLimit = 40.0; // inches
    double smallPartLimit = 10.0; // millimetres
};

struct PreCheckResult {
    // 0 no unit confirmer for the user unit, 1 not STL or no unit change, 2 large file to
    // convert, 3 small file to convert, 4 oversized file to rescale, 5 oversized file
    // refused, 6 unusable file.
    int32_t decision = 0;
    double scale = 0;
    bool appendScaleToName = false;
};

// True when the extent's coordinates would not keep the safety factor 5 below the mesh
// limit; 0 never is.
bool IsOversizedExtent(double extent);

PreCheckResult PreCheckStlFile(const StlImportFile& file, const PartSizeConfirmers& confirmers);
// 0 nothing to do, 1 large part (inch) not converted, 2 scaled by 1 / 25.4, 3 small part
// (millimetre) not converted, 4 scaled by 25.4, 5 rescaled, 6 refused.
int32_t ConfirmPart(CorvanCore::Part& part, const PartSizeConfirmers& confirmers);
