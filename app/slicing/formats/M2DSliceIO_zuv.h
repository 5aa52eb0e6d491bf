#pragma once
// ZUV and SLM layer files: records of packed type, packed length and payload. A header
// record (identification, version, layer index position, parameter sets, layer Z unit),
// layer records of polyline and hatch blocks, and a layer index of positions and heights.
// Polylines become "Border" vectors, hatches "Hatching" vectors, each block stamped with the
// number of the parameter set it names. The writer puts out the same layout.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "slicing/layers/I2DSliceIO.h"

namespace slicefile {
class LayerSink;
}

class M2DSliceIO_zuv : public I2DSliceIO {
public:
    struct ScanParameter {
        uint64_t number = 0;
        uint64_t pointDistance = 0;
        uint64_t pointExposureTime = 0;
        float focus = 0, power = 0, speed = 0;
    };
    struct ParameterSet {
        uint64_t number = 0;
        uint64_t secondNumber = 0;
        std::string name;
        std::unordered_map<uint64_t, ScanParameter> scanParameters;
    };
    static constexpr uint64_t MAX_ID_LENGTH = 511;
    static constexpr uint64_t MAX_SET_NAME_LENGTH = 999;

    bool CloseFinish() override;
    bool WriteHeader(const void* input) override;
    bool WriteLayer(const std::vector<bool>& contoursFirst, int32_t z, const std::vector<M2DSlice*>& slices) override;
    bool WriteEnd(int unused) override;
    bool ReadHeader(ITarget2DSlices* target) override;
    bool ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool withHatches) override;
    bool ScanLayer(M2DSliceLayerSummary& summary, ITarget2DSlices* target, bool withHatches) override;

    const std::unordered_map<uint64_t, ParameterSet>& GetParameterSets() const { return m_sets; }
    uint64_t GetLayerZUnit() const { return m_zUnit; }

private:
    bool Read(M2DSlice* slice, M2DSliceLayerSummary& summary, bool withHatches);
    bool ReadParameterSet(int64_t end);
    bool ReadScanParameter(int64_t end, ScanParameter& parameter);
    bool ReadIndexEntry(uint64_t& position, uint64_t& height);
    bool ReadBlock(bool hatches, int64_t end, slicefile::LayerSink& sink);

    std::unordered_map<uint64_t, ParameterSet> m_sets;
    uint64_t m_indexPosition = 0;
    int64_t m_firstEntry = 0;
    int64_t m_nextEntry = 0;
    uint64_t m_zUnit = 0;
    int64_t m_size = 0;
    bool m_scanFailed = false;
    // Writing: where the index position goes, and each layer's position and height.
    int64_t m_indexField = -1;
    int64_t m_indexAt = -1;
    std::vector<std::pair<uint64_t, uint64_t>> m_written;
};
