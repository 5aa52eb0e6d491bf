#pragma once
// The base of the slice-file classes: one object per file, owning the file stream, the
// file name, the header values all formats share and two reading options. Formats
// register with the factory under their format codes. The read sequence fills a slice
// target layer by layer; the write sequence saves a whole stack.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "slicing/layers/M2DSlice.h"

class ITarget2DSlices;
class ISliceContainer;
struct M2DSliceLayerSummary;

class I2DSliceIO {
public:
    struct HeaderParameters {
        int32_t resolution;      // internal units per millimetre
        int32_t divisor = 1;     // file units per millimetre
        int32_t layerThickness = 0;
        int32_t layerCount = 0;
        int32_t xMin = 2147483647, xMax = -2147483647 - 1;
        int32_t yMin = 2147483647, yMax = -2147483647 - 1;
        int32_t zMin = 2147483647, zMax = -2147483647 - 1;
        int32_t hatchSpacingX = 0, hatchSpacingY = 0;
    };

    I2DSliceIO();
    I2DSliceIO(const I2DSliceIO&) = delete;
    I2DSliceIO& operator=(const I2DSliceIO&) = delete;
    // Closes the stream.
    virtual ~I2DSliceIO();

    virtual bool OpenCheck(const MFileName& name, int mode);
    // After writing: patches the header (formats with placeholders); otherwise true.
    virtual bool CloseFinish();
    // `input`: what a format needs beyond the header values (null for most).
    virtual bool WriteHeader(const void* input) = 0;
    // One layer: the slices of its parts, each with its contours-before-hatches flag.
    virtual bool WriteLayer(const std::vector<bool>& contoursFirst, int32_t z, const std::vector<M2DSlice*>& slices) = 0;
    virtual bool WriteEnd(int unused);
    virtual bool ReadHeader(ITarget2DSlices* target) = 0;
    // False at the end of the data or on damaged data.
    virtual bool ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool withHatches) = 0;
    virtual bool ScanLayer(M2DSliceLayerSummary& summary, ITarget2DSlices* target, bool withHatches) = 0;
    virtual bool EndOfReading(ITarget2DSlices* target);

    // Steps of the read sequence: false without touching the file unless the stream is
    // open and nothing was written.
    bool ReadHeaderStep(ITarget2DSlices* target);
    // Empties the slice, reads a layer, turns a layer with an open contour into vectors
    // when asked, tidies and orients the contours.
    bool ReadNextLayer(ITarget2DSlices* target, bool withHatches, M2DSlice& slice);
    bool EndStep(ITarget2DSlices* target);

    // Saves the slices in ascending height: the header values (layer count, extents,
    // thickness) are filled from them first, the written flag is set, then header,
    // layers, end and close/finish. False at the first failed step.
    bool WriteSlices(ISliceContainer& source, const MFileName& name);

    // Internal units in one file unit.
    double GetFileScale() const { return double(header.resolution) / double(header.divisor); }
    MFile& GetFile() { return m_file; }
    const MFileName& GetFileName() const { return m_fileName; }
    void SetFileName(const MFileName& name) { m_fileName = name; }
    bool IsWritten() const { return m_written != 0; }
    void SetWritten(bool written) { m_written = written ? 1 : 0; }

    HeaderParameters header;
    bool bordersAsVectors = false;
    bool convertOpenContours = false;

    // The factory: the object registered for the format code, or null.
    using Creator = std::function<std::unique_ptr<I2DSliceIO>()>;
    static std::unique_ptr<I2DSliceIO> Create(int16_t formatCode);
    // Formats register their codes once (a later registration of a code replaces it).
    static void RegisterFormat(int16_t formatCode, Creator creator);

private:
    MFile m_file{MFile::DEFAULT_BUFFER_SIZE};
    int32_t m_written = 0;
    MFileName m_fileName;
};

// Reads every layer of the file into the target with the progress text "Loading slices".
// True when every step succeeded and nobody cancelled; slices handed over stay in the
// target in every case.
bool LoadSlicesFromFile(I2DSliceIO* reader, ITarget2DSlices& target, const MFileName& name);
