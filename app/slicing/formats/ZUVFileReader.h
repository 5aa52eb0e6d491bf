#pragma once
// Imports a ZUV layer file into a slice stack: polylines become closed or open contours,
// hatches vector blocks, each with the vector type of the scan parameter in force, and every
// layer lands at its index height scaled by the file's layer Z unit. It is the import behind
// the slice format code SliceFormat::ZuvImport.
#include <cstdint>
#include <map>
#include <memory>

#include "common/files/MFileName.h"
#include "slicing/formats/SliceFormatCodes.h"
#include "slicing/formats/ZUVProfiles.h"

class M2DSliceStack;

class ZUVFileReader {
public:
    // The format code a stack read by this import carries.
    static constexpr int16_t kFormatCode = SliceFormat::ZuvImport;

    // One parameter set of the file: its scan parameters by number.
    struct ZUVInput {
        std::map<uint64_t, ZUVProcessParameters> parameters;
    };
    using PartsTable = std::map<uint64_t, ZUVInput>;

    explicit ZUVFileReader(M2DSliceStack* target = nullptr) : m_target(target) {}
    void SetTarget(M2DSliceStack* target) { m_target = target; }

    // Empties the target, then reads the whole file into it. False for a file that cannot
    // be read or is not sound; slices added before the failure stay.
    bool Read(const MFileName& name);

    // Vector type of the scan-parameter number in force.
    static int32_t VectorTypeOf(uint64_t scanNumber);

    std::shared_ptr<PartsTable> parts;

private:
    M2DSliceStack* m_target;
};
