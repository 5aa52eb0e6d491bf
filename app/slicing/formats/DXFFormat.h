#pragma once
// One slice layer as an ASCII drawing (version "AC1006") in millimetres: a header with the
// layer's extents, one continuous line type and one drawing layer, and the layer's vector
// runs and contours as POLYLINE entities. Written only: the reading side reads nothing.
#include <cstdint>
#include <string>

#include "slicing/formats/MSliceFormat.h"

class DXFFormat : public MSliceFormat {
public:
    bool OpenRead(const MFileName&) override { return false; }
    // A new file (an existing one emptied), open for reading and writing.
    bool OpenWrite(const MFileName& name) override;
    bool Close() override;
    bool ReadHeader() override { return false; }
    bool ReadLayerTable(SliceLayerTable&) override { return false; }
    bool ReadLayerContours(SliceLayerData&, bool) override { return false; }
    bool WriteFooter() override { return false; }
    bool ReadFooter() override { return false; }
    bool FinishWrite() { return false; }
    bool WriteHeader() { return true; }

    // The whole drawing of the layer at the current position, its drawing layer named
    // "LAYER_<n>" with n the number of layers written before it: the runs' touching
    // segments as one polyline each (never across runs), then each contour with points as
    // a polyline that repeats its first point.
    bool WriteLayer(SliceLayerData& layer, int32_t unused, bool unused2);

    // The drawing's text for a layer, as WriteLayer writes it.
    std::string DrawingText(const SliceLayerData& layer, int32_t layerNumber) const;

private:
    MFileName m_fileName;
    int32_t m_layersWritten = 0;
};
