#pragma once
// Powder-bed slice files (CLS) through the slice format base: the layer table by a scan of
// every layer, layers into slices or layer records. Nothing writes CLS files: the writing
// operations refuse. A version 5 file's layers may lie in side files, so its table
// positions are the layers' places in the file's own layer table, which SeekLayer selects;
// older files' positions are file positions.
#include <memory>

#include "slicing/formats/ClsFileReader.h"
#include "slicing/formats/MSliceFormat.h"

class ClsFormat : public MSliceFormat {
public:
    ClsFormat();
    ~ClsFormat() override;

    bool OpenRead(const MFileName& name) override;
    bool OpenWrite(const MFileName&) override { return false; }
    bool Close() override;
    bool ReadHeader() override;
    // Every layer read once, its bounds and height into the table; false for a header that
    // cannot be read or a cancel.
    bool ReadLayerTable(SliceLayerTable& table) override;
    bool SeekLayer(int64_t position) override;
    // The layer through a slice into the record (contours tagged as main contours and the
    // additional contours by their kind, then the vectors); bounds over both lists.
    bool ReadLayerContours(SliceLayerData& layer, bool mode) override;
    bool ReadFooter() override;
    // The layer straight into the slice, replacing its content and height.
    bool ReadSlice(M2DSlice& slice) override;

    MCLSliceFileReader* GetReader() { return m_reader.get(); }

private:
    MFileName m_fileName;
    std::unique_ptr<MCLSliceFileReader> m_reader;
};
