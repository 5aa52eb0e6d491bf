#pragma once
// SSL slice files: plain text that begins "Slice V0", a units line and "SLICES()", then per
// layer a "Z height thickness" line, closed contours as point lines ended by "C" and open
// polylines ended by "O", and "END". The reader works on white-space separated words.
#include <cstdint>
#include <string>
#include <vector>

#include "slicing/formats/MSliceFormat.h"

class SslFormat : public MSliceFormat {
public:
    // The longest word the reader takes; a longer one fails the read.
    static constexpr size_t MAX_WORD = 256;

    SslFormat();

    bool OpenRead(const MFileName& name) override;
    bool OpenWrite(const MFileName& name) override;
    bool Close() override;
    // Finds "SLICES()" within the header's room and the units before it (no units: inch;
    // only the exact "INCH" is inch, anything else millimetres), leaves the file at the
    // first layer's "Z".
    bool ReadHeader() override;
    bool ReadLayerTable(SliceLayerTable& table) override;
    // The layer whose "Z" word is at the current position: closed contours ("C") put first
    // (the last read first), open ones ("O") as segment runs of kind 0.
    bool ReadLayerContours(SliceLayerData& layer, bool mode) override;
    // The search for the closing "END" line.
    bool ReadFooter() override;

    bool WriteHeader();
    // Appends one layer (its "Z" line when `withLayerLine`): contours without their closing
    // repeat, runs of touching segments as one open polyline each.
    bool WriteLayer(SliceLayerData& layer, int32_t unused, bool withLayerLine);
    bool WriteFooter() override;
    // The finished file: a fresh header and the layers last-written first, built in an
    // exclusively created file beside the target and exchanged with it; the target is then
    // open for update at its end, ready for WriteFooter.
    bool FinishWrite();

    // The header text WriteHeader writes.
    std::string HeaderText() const;

private:
    bool IsMillimetreFile() const { return m_unitsPerMillimetre == m_processUnits; }

    MFileName m_fileName;
    int32_t m_processUnits;
};
