#pragma once
// The base of the machine slice formats that read a file layer by layer through a plain
// layer record: the layer table a scan fills, the marks of written sections, the file's
// parameters, and the read of one layer record into a slice.
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "slicing/layers/M2DSlice.h"
#include "slicing/layers/MSliceFileParameters.h"

// A layer record: contours, vector runs (four values a segment), Z in `value`.
using SliceLayerData = LIST_CONTOUR;

struct SliceLayerEntry {
    int64_t position = 0; // where SeekLayer finds the layer
    int32_t minX = INT32_MAX;
    int32_t maxX = INT32_MIN;
    int32_t minY = INT32_MAX;
    int32_t maxY = INT32_MIN;
};

struct SliceLayerTable {
    // Equal heights keep file order.
    std::multimap<int32_t, SliceLayerEntry> layers;
    int32_t minX = INT32_MAX;
    int32_t maxX = INT32_MIN;
    int32_t minY = INT32_MAX;
    int32_t maxY = INT32_MIN;

    void Add(int32_t z, const SliceLayerEntry& entry);
    // A layer found at `position` whose box the reader fills as it goes; the box of the whole
    // table is the reader's to keep.
    SliceLayerEntry& Start(int32_t z, int64_t position);
};

class MSliceFormat {
public:
    static constexpr unsigned FILE_BUFFER_SIZE = 262144;

    MSliceFormat();
    MSliceFormat(const MSliceFormat&) = delete;
    MSliceFormat& operator=(const MSliceFormat&) = delete;
    virtual ~MSliceFormat();

    // Remembers the file's current position as the end of one written section and the
    // start of the next.
    virtual void MarkPosition();
    // The byte ranges between consecutive marks into `target`, the last range first; true
    // with nothing copied under two marks. False on a short read, a failed write or marks
    // that do not rise.
    virtual bool CopyMarkedSections(MFile& target);

    virtual bool ReadLayerTable(SliceLayerTable& table) = 0;
    virtual bool SeekLayer(int64_t position);
    virtual bool OpenRead(const MFileName& name) = 0;
    virtual bool OpenWrite(const MFileName& name) = 0;
    virtual bool Close() = 0;
    virtual bool ReadHeader() = 0;
    // The layer at the current position into the record.
    virtual bool ReadLayerContours(SliceLayerData& layer, bool mode) = 0;
    virtual bool WriteFooter() { return true; }
    virtual bool ReadFooter() { return true; }
    // The layer at the current position into the slice: contours classified and oriented,
    // contours and vectors replacing the slice's, the record's Z only for a slice without a
    // height, repeated consecutive points reduced to one. The read's result.
    virtual bool ReadSlice(M2DSlice& slice);
    void SetParameters(const MSliceFileParameters& parameters) { m_parameters = parameters; }
    void GetParameters(MSliceFileParameters& parameters) const { parameters = m_parameters; }

    // Exchanges two files' names (in one step where the file system can).
    static bool SwapFileNames(const MFileName& a, const MFileName& b);

    // The file buffer of the next open; false (nothing changed) for a size the file refuses.
    bool SetBufferSize(unsigned size);
    unsigned GetBufferSize() const { return m_bufferSize; }

    const std::vector<int64_t>& GetMarks() const { return m_marks; }
    int32_t GetUnitsPerMillimetre() const { return m_unitsPerMillimetre; }

protected:
    // The writers' way to start a file: emptied (or made), then open for reading and writing
    // at its start; the marks cleared.
    bool OpenEmptyForUpdate(const MFileName& name);
    // Completes a written file: MarkPosition, then `header` and the marked sections, the
    // last written first, into an exclusively created file beside `name`, exchanged with it
    // once whole (a failure leaves the target as it was and removes the half-made file).
    // The marks are cleared; `name` is then open for update at its start or, with `atEnd`,
    // at its end.
    bool FinishIntoSibling(const MFileName& name, std::string_view header, bool atEnd);
    // Ends the file: with `flush`, what waits in its buffer is written first (a full disk
    // shows only then); closed, the marks cleared. False when `ok` is, or the flush failed.
    bool CloseFile(bool flush = false, bool ok = true);

    MFile m_file{FILE_BUFFER_SIZE};
    unsigned m_bufferSize = FILE_BUFFER_SIZE;
    // 64-bit, so that sections past 4 GiB copy right.
    std::vector<int64_t> m_marks;
    MSliceFileParameters m_parameters;
    bool m_writing = true;
    int32_t m_unitsPerMillimetre;
};
