/*
 * Keeps the file, the section marks and the layer table handling that the slice formats derived
 * from this class share. ReadSlice runs a layer record from ReadLayerContours through the contour
 * kernel into a slice. A writer starts with OpenEmptyForUpdate, calls MarkPosition between
 * sections and may end with FinishIntoSibling, which puts the sections into a new file in reverse
 * order; CloseFile ends the file and clears the marks.
 */
#include "slicing/formats/MSliceFormat.h"

#include <algorithm>

#include "common/MInternalUnits.h"
#include "common/progress/IStatusCallback.h"
#include "platform/win/files/Paths.h"
#include "slicing/formats/SliceFileCodecs.h"
#include "slicing/operations/M2DSliceKernel.h"

// The reference stays good while more layers are added, since a multimap does not move its nodes.
SliceLayerEntry& SliceLayerTable::Start(int32_t z, int64_t position)
{
    SliceLayerEntry entry;
    entry.position = position;
    // upper_bound: a new entry goes after those of the same height.
    return layers.emplace_hint(layers.upper_bound(z), z, entry)->second;
}

void SliceLayerTable::Add(int32_t z, const SliceLayerEntry& entry)
{
    layers.emplace_hint(layers.upper_bound(z), z, entry);
    // An entry whose box is still inverted, INT32_MAX to INT32_MIN, leaves the table's box as it
    // is.
    minX = std::min(minX, entry.minX);
    maxX = std::max(maxX, entry.maxX);
    minY = std::min(minY, entry.minY);
    maxY = std::max(maxY, entry.maxY);
}

MSliceFormat::MSliceFormat() : m_unitsPerMillimetre(int32_t(StdBase::MInternalUnits::GetUserUnits())) {}

MSliceFormat::~MSliceFormat()
{
    m_file.CLOSE();
}

void MSliceFormat::MarkPosition()
{
    m_marks.push_back(m_file.TELL());
}

bool MSliceFormat::CopyMarkedSections(MFile& target)
{
    std::vector<unsigned char> buffer(8192);
    // With marks 0, 100 and 250, i is 2 and then 1: bytes 100 to 250 go first, then 0 to 100.
    for (size_t i = m_marks.size(); i-- > 1;) {
        const int64_t from = m_marks[i - 1], to = m_marks[i];
        if (to < from || from < 0 || !m_file.SEEK(from, SEEK_SET))
            return false;
        for (int64_t left = to - from; left > 0;) {
            const unsigned chunk = unsigned(std::min<int64_t>(left, int64_t(buffer.size())));
            if (m_file.READ(buffer.data(), chunk) != chunk || target.WRITE(buffer.data(), chunk) != chunk)
                return false;
            left -= chunk;
        }
    }
    return true;
}

bool MSliceFormat::CloseFile(bool flush, bool ok)
{
    if (flush) {
        m_file.FLUSH();
        ok = ok && m_file.GET_RESULT() == 0;
    }
    m_file.CLOSE();
    m_marks.clear();
    return ok;
}

bool MSliceFormat::OpenEmptyForUpdate(const MFileName& name)
{
    m_marks.clear();
    if (!m_file.OPEN_WRITE(name))
        return false;
    m_file.CLOSE();
    return m_file.OPEN_UPDATE(name) && m_file.SEEK(0, SEEK_SET);
}

bool MSliceFormat::SetBufferSize(unsigned size)
{
    if (!m_file.SET_BUFFER_SIZE(size))
        return false;
    m_bufferSize = size;
    return true;
}

bool MSliceFormat::SeekLayer(int64_t position)
{
    return m_file.SEEK(position, SEEK_SET);
}

bool MSliceFormat::ReadSlice(M2DSlice& slice)
{
    SliceLayerData record;
    InitListContour(&record);
    // A failed read does not return here: what was read still reaches the slice, and the record is
    // released at the end.
    const bool ok = ReadLayerContours(record, true);
    ClassifyContoursVertical(&record.contours);
    ClassifyContoursHorizontal(&record.contours);
    ComputeOrientations(&record.contours);
    // Reduced in the record, before the slice sees it: the same points come out.
    RemoveDuplicatePoints(&record.contours);
    ContoursFromKernel(&record.contours, *slice.EditContours());
    VectorsFromKernel(&record.polylines, *slice.EditVectors());
    if (!slice.GetZRange().IsHeightSet()) {
        M2DSliceZRange range = slice.GetZRange();
        range.height = record.value;
        range.UpdateLayerZRange();
        slice.SetZRange(range);
    }
    ClearListContour(&record);
    return ok;
}

bool MSliceFormat::SwapFileNames(const MFileName& a, const MFileName& b)
{
    return hvn::win::ExchangeFiles(a.GET(), b.GET());
}

bool MSliceFormat::FinishIntoSibling(const MFileName& name, std::string_view header, bool atEnd)
{
    // Ends the last section, so it has to come before the file is closed and its position lost.
    MarkPosition();
    hvn::win::SiblingFile sibling(name.GET());
    if (!sibling.IsOpen()) {
        m_marks.clear();
        return false;
    }
    // Written through the handle held since it was made, not by its name.
    MFile target(FILE_BUFFER_SIZE);
    bool ok = target.OPEN_WRITE(MFileName(sibling.OpenPath().c_str())) && (header.empty() || slicefile::PutText(target, header));
    m_file.CLOSE();
    ok = ok && m_file.OPEN_READ(name) && CopyMarkedSections(target);
    // A full disk may show only when the buffer is written, so the result is taken after the flush
    // and before the exchange.
    target.FLUSH();
    ok = ok && target.GET_RESULT() == 0;
    target.CLOSE();
    m_file.CLOSE();
    m_marks.clear();
    const MFileName temporaryName(sibling.Name().c_str());
    if (!ok || !sibling.StillNamed() || !SwapFileNames(name, temporaryName)) {
        sibling.Discard();
        // The file written so far is opened again, but its marks are gone, so the call cannot
        // simply be repeated.
        m_file.OPEN_UPDATE(name);
        return false;
    }
    // The old file is under the sibling's name now: removed by name, not through the handle.
    sibling.Keep();
    // A leftover file is only reported: name already holds the finished data, so the result does
    // not change.
    if (!temporaryName.REMOVE())
        IStatusCallback::STATUS_MESSAGE(L"Could not _tremove temporary file %s", temporaryName.GET());
    if (!m_file.OPEN_UPDATE(name))
        return false;
    return m_file.SEEK(0, atEnd ? SEEK_END : SEEK_SET);
}
