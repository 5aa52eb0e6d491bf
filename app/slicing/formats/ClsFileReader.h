#pragma once
// Powder-bed slice files (CLS), file versions 1 to 5, read layer by layer into slices.
// Versions 1 to 4 hold every layer after a text header; version 5 frames each part with
// start and end tags, carries parameter sets, and may keep layers in side files that a
// footer names, a layer table saying where each layer lies. Counts and name lengths are
// checked against the bytes left before anything is read or allocated: a count the file
// cannot hold fails its section as a missing tag does.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/MFile.h"
#include "slicing/formats/CLParameters.h"
#include "slicing/layers/M2DSlice.h"

class M2DSliceStack;

struct MCLLayerTableEntry {
    int32_t fileIndex = -1; // -1: the main file
    int64_t offset = 0;
};
using MCLFileExtensionTable = std::map<int32_t, std::string>;
using MCLLayerTable = std::vector<MCLLayerTableEntry>;

class MCLSliceFileReader {
public:
    enum class LayerMode {
        // The next layer of the layer table, from the file it lies in (version 5), or the
        // layer at the main file's position (older versions).
        SelectFile,
        // The layer at the main file's position.
        AtPosition
    };
    static constexpr unsigned SIDE_FILE_BUFFER_SIZE = 262144;
    static constexpr int32_t LATEST_VERSION = 5;

    // `mainFile` open for reading, not owned; `stack` may be null for a reader that only
    // fills slices it is given.
    MCLSliceFileReader(MFile& mainFile, M2DSliceStack* stack);
    ~MCLSliceFileReader();
    MCLSliceFileReader(const MCLSliceFileReader&) = delete;
    MCLSliceFileReader& operator=(const MCLSliceFileReader&) = delete;

    // Every layer into the stack at its height; layers already added stay when a later
    // part fails.
    bool ReadClsFile();
    // The header from the main file's position: version, and for version 5 the footer's
    // offset and the parameter sets. True also when the parameter sets fail; the layers
    // then fail.
    bool ReadClsHeader();
    // One layer into the slice (emptied first, its height the layer's).
    bool ReadClsLayer(M2DSlice& slice, LayerMode mode);
    // What follows the last layer (version 5: end tags and the footer again).
    bool ReadClsEnd();
    // The next SelectFile read takes layer-table entry `index`, sought to its offset.
    void SelectEntry(size_t index);

    int32_t GetVersion() const { return m_version; }
    const MCLFileExtensionTable& GetFileExtensionTable() const { return m_extensions; }
    const MCLLayerTable& GetLayerTable() const { return m_layerTable; }
    // The parameter sets of the header (version 5); they reach no stack.
    const std::vector<MCLBuildParameters>& GetParameterSets() const { return m_parameterSets; }
    bool IsFirstLayer() const { return m_firstLayer; }
    // The last read found the end of a file of an older version (no bytes left where a
    // layer would start), not a damaged layer.
    bool EndReached() const { return m_ended; }

private:
    MFile& Current() { return m_side ? *m_side : m_main; }
    bool MatchTag(MFile& file, int index, bool end);
    // Bytes from the file's position to its end, by the size taken when it was opened.
    int64_t Left(MFile& file) const;
    bool ReadCount(MFile& file, int64_t minimumBytesEach, int32_t& count);
    bool ReadParameterSets();
    bool ReadFooter();
    bool SelectLayerFile();
    void DropSideFile();
    bool ReadContour(MFile& file, M2DSliceContour& contour);
    bool ReadBorder(MFile& file, M2DSliceContourLayer& layer, bool fromArea = true);
    bool ReadIsland(MFile& file, M2DSliceContourLayer& layer);
    bool ReadIslands(MFile& file, int32_t count, M2DSliceContourLayer& layer);
    bool ReadDataBlock(MFile& file, M2DSlice& slice);
    std::wstring SideFilePath(const std::string& stored) const;

    MFile& m_main;
    M2DSliceStack* m_stack;
    std::unique_ptr<MFile> m_side;
    int32_t m_version = LATEST_VERSION;
    int64_t m_footerOffset = 0;
    int32_t m_currentFileIndex = -1;
    bool m_firstLayer = true;
    bool m_seekNext = false;
    size_t m_nextEntry = 0;
    MCLFileExtensionTable m_extensions;
    MCLLayerTable m_layerTable;
    std::vector<MCLBuildParameters> m_parameterSets;
    int64_t m_mainSize = 0;
    int64_t m_sideSize = 0;
    std::vector<int32_t> m_xy; // a contour's or a run's points as read
    bool m_ended = false;
    // Bytes buffered and parsed while following the layer table, and what the files' sizes
    // allow; a file counts once however often the table returns to it.
    int64_t m_spent = 0;
    int64_t m_allowance = 0;
    std::set<int32_t> m_sized;
};
