#include "slicing/formats/ClsFormat.h"

#include "common/progress/IStatusCallback.h"
#include "slicing/layers/M2DSliceBuildHelpers.h"
#include "slicing/operations/M2DSliceKernel.h"

ClsFormat::ClsFormat() = default;

ClsFormat::~ClsFormat()
{
    m_reader.reset();
}

bool ClsFormat::OpenRead(const MFileName& name)
{
    m_fileName = name;
    m_reader = std::make_unique<MCLSliceFileReader>(m_file, nullptr);
    return m_file.OPEN_READ(name);
}

bool ClsFormat::Close()
{
    m_reader.reset();
    m_file.CLOSE();
    return true;
}

bool ClsFormat::ReadHeader()
{
    return m_reader && m_reader->ReadClsHeader();
}

bool ClsFormat::ReadLayerTable(SliceLayerTable& table)
{
    if (!m_reader)
        return false;
    const int64_t start = m_file.TELL();
    const int64_t size = m_file.SIZE();
    IStatusCallback::STATUS_BEGIN(double(start), double(size), L"Scanning file %s", m_fileName.GET());
    // A header that names no layout read here is no file of layers.
    if (!m_file.SEEK(0, 0) || !ReadHeader()) {
        IStatusCallback::STATUS_END();
        return false;
    }
    const bool indexed = m_reader->GetVersion() >= 5;
    M2DSlice slice;
    int64_t index = 0;
    for (;; ++index) {
        const int64_t position = m_file.TELL();
        if (!m_reader->ReadClsLayer(slice, MCLSliceFileReader::LayerMode::SelectFile))
            break;
        IStatusCallback::STATUS(L"Layer Height: %d", slice.GetHeight());
        SliceLayerEntry entry;
        entry.position = indexed ? index : position;
        const M2DSliceBounds b = GetSliceBounds(slice);
        entry.minX = b.minX;
        entry.maxX = b.maxX;
        entry.minY = b.minY;
        entry.maxY = b.maxY;
        table.Add(slice.GetHeight(), entry);
        slice.Clear();
        if (IStatusCallback::STATUS_GET_ABORT()) {
            IStatusCallback::STATUS_END();
            return false;
        }
    }
    // A layer cut short, or one the table lists but not read, is a layer lost.
    const bool complete = indexed ? uint64_t(index) >= m_reader->GetLayerTable().size() : m_reader->EndReached();
    const bool ok = complete && ReadFooter();
    IStatusCallback::STATUS_END();
    return ok;
}

bool ClsFormat::SeekLayer(int64_t position)
{
    if (!m_reader)
        return false;
    if (m_reader->GetVersion() < 5)
        return MSliceFormat::SeekLayer(position);
    if (position < 0 || uint64_t(position) >= m_reader->GetLayerTable().size())
        return false;
    m_reader->SelectEntry(size_t(position));
    return true;
}

bool ClsFormat::ReadSlice(M2DSlice& slice)
{
    return m_reader && m_reader->ReadClsLayer(slice, m_reader->GetVersion() >= 5
                                                         ? MCLSliceFileReader::LayerMode::SelectFile
                                                         : MCLSliceFileReader::LayerMode::AtPosition);
}

bool ClsFormat::ReadLayerContours(SliceLayerData& layer, bool)
{
    M2DSlice slice;
    const bool ok = ReadSlice(slice);
    M2DSliceUtilities::SliceToHatchLayer(&layer, slice);
    UpdateListContourBounds(&layer);
    return ok;
}

bool ClsFormat::ReadFooter()
{
    return m_reader && m_reader->ReadClsEnd();
}
