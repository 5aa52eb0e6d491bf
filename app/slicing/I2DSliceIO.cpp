/*
 * Drives the reading and writing of slice files around the virtual steps that each format
 * supplies, and keeps the table of format creators. Reading goes from the open check and header
 * through the layers to the end step, and each layer is tidied and oriented before the target sees
 * it. Writing first computes the header values from the whole stack, because the header precedes
 * the layers. The written flag separates the two directions: while it is set, the read steps
 * refuse to run.
 */
#include "slicing/layers/I2DSliceIO.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "common/MInternalUnits.h"
#include "common/progress/MProgress.h"
#include "kernel/polygon2d/M2dBorderOperations.h"
#include "slicing/layers/M2DSliceBuildHelpers.h"
#include "slicing/operations/M2DSliceOperators.h"
#include "slicing/layers/M2DSliceStack.h"

namespace {

// A function-local static is built on first use, so a format may register during static
// initialisation of another source file.
std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

std::map<int16_t, I2DSliceIO::Creator>& Registry()
{
    static std::map<int16_t, I2DSliceIO::Creator> formats;
    return formats;
}

// Outer flags from nesting; contours whose point order disagrees are reversed.
void OrientContourLayer(M2DSliceContourLayer& layer)
{
    if (!layer.head)
        return;
    // Nesting is worked out on a copy. The second loop pairs contours by position, so both lists
    // must keep the same order.
    MIntBorder border;
    std::vector<bool> clockwise;
    for (const M2DSliceContour* c = layer.head; c; c = c->next) {
        MIntBorderContour* b = border.AddContour();
        const M2DSliceContourPoint* p = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, p = M2DSliceContour::Next(p))
            b->AddPoint(nullptr, p->x, p->y);
        b->closed = c->closed;
        clockwise.push_back(b->GetArea() > 0);
    }
    OrientBorderByNesting(border);
    size_t i = 0;
    const MIntBorderContour* b = border.head;
    for (M2DSliceContour* c = layer.head; c && b; c = c->next, b = b->next, ++i) {
        c->outer = b->outer;
        // Only a change of sign counts: an area going from 50 to -50 reverses the contour, 50
        // staying 50 does not.
        if (c->pointCount > 0 && (b->GetArea() > 0) != clockwise[i])
            c->Reverse();
    }
}

} // namespace

I2DSliceIO::I2DSliceIO() { header.resolution = int32_t(StdBase::MInternalUnits::Get()); }

I2DSliceIO::~I2DSliceIO() { m_file.CLOSE(); }

bool I2DSliceIO::OpenCheck(const MFileName&, int) { return true; }
bool I2DSliceIO::CloseFinish() { return true; }
bool I2DSliceIO::WriteEnd(int) { return true; }
bool I2DSliceIO::EndOfReading(ITarget2DSlices*) { return true; }

bool I2DSliceIO::ReadHeaderStep(ITarget2DSlices* target)
{
    if (!m_file.IS_OPEN() || m_written)
        return false;
    // Reset before every header read, so that values left from an earlier file don't carry over
    // into GetFileScale.
    header.resolution = int32_t(StdBase::MInternalUnits::Get());
    header.divisor = 1;
    return ReadHeader(target);
}

bool I2DSliceIO::ReadNextLayer(ITarget2DSlices* target, bool withHatches, M2DSlice& slice)
{
    if (!m_file.IS_OPEN() || m_written)
        return false;
    slice.Clear();
    if (!ReadLayer(slice, target, withHatches))
        return false;
    M2DSliceContoursAccess contours = slice.EditContours();
    // A single open contour sends the whole layer to vectors, closed contours included; the steps
    // below then find no contours.
    if (convertOpenContours && !AllContoursClosed(*contours)) {
        M2DSliceVectorsAccess vectors = slice.EditVectors();
        ContoursToVectors(*contours, *vectors);
        contours->DeleteAllContours();
    }
    TidyContourLayer(*contours);
    OrientContourLayer(*contours);
    return true;
}

bool I2DSliceIO::EndStep(ITarget2DSlices* target)
{
    if (!m_file.IS_OPEN() || m_written)
        return false;
    return EndOfReading(target);
}

bool I2DSliceIO::WriteSlices(ISliceContainer& source, const MFileName& name)
{
    const uint32_t n = source.GetSliceCount();
    header.layerCount = int32_t(n);
    header.layerThickness = source.GetSliceThickness();
    // Inverted extremes, so the first value replaces both ends; a stack without slices keeps
    // minimum above maximum.
    header.xMin = header.yMin = header.zMin = 2147483647;
    header.xMax = header.yMax = header.zMax = -2147483647 - 1;
    for (uint32_t i = 0; i < n; ++i) {
        M2DSlice* s = source.GetSlice(i);
        if (!s)
            continue;
        const M2DSliceBounds b = GetSliceBounds(*s);
        if (!b.IsEmpty()) {
            header.xMin = std::min(header.xMin, b.minX);
            header.xMax = std::max(header.xMax, b.maxX);
            header.yMin = std::min(header.yMin, b.minY);
            header.yMax = std::max(header.yMax, b.maxY);
        }
        // Outside the bounds test on purpose: a slice without geometry still widens the height
        // range.
        header.zMin = std::min(header.zMin, s->GetHeight());
        header.zMax = std::max(header.zMax, s->GetHeight());
    }
    m_fileName = name;
    if (!m_file.OPEN_WRITE(name))
        return false;
    m_written = 1;
    bool ok = WriteHeader(nullptr);
    for (uint32_t i = 0; ok && i < n; ++i) {
        M2DSlice* s = source.GetSlice(i);
        ok = !s || WriteLayer({true}, s->GetHeight(), {s});
    }
    ok = ok && WriteEnd(0) && CloseFinish();
    // Formats without placeholders leave the stream open.
    m_file.CLOSE();
    return ok;
}

std::unique_ptr<I2DSliceIO> I2DSliceIO::Create(int16_t formatCode)
{
    Creator creator;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        auto it = Registry().find(formatCode);
        if (it == Registry().end())
            return nullptr;
        // Copied so that the creator runs after the lock is released; one that called back into
        // the factory would otherwise block on this non-recursive mutex.
        creator = it->second;
    }
    return creator ? creator() : nullptr;
}

void I2DSliceIO::RegisterFormat(int16_t formatCode, Creator creator)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry()[formatCode] = std::move(creator);
}

bool LoadSlicesFromFile(I2DSliceIO* reader, ITarget2DSlices& target, const MFileName& name)
{
    if (!reader)
        return false;
    reader->SetFileName(name);
    // An object that has saved before still carries the flag, and ReadHeaderStep would return
    // false.
    reader->SetWritten(false);
    MFile& file = reader->GetFile();
    if (!file.OPEN_READ(name))
        return false;
    if (!reader->OpenCheck(name, 0) || !reader->ReadHeaderStep(&target)) {
        file.CLOSE();
        return false;
    }
    bool cancelled = false;
    bool placeless = false;
    {
        MProgress progress(0, 1);
        progress.SetText(L"Loading slices");
        target.BeginSlices();
        M2DSlice slice;
        while (reader->ReadNextLayer(&target, true, slice)) {
            // The stack is keyed by height: a layer that names none (a trailing layer start)
            // is skipped when empty and refuses the file when it holds anything.
            if (!slice.GetZRange().IsHeightSet()) {
                if (slice.GetBounds().IsEmpty())
                    continue;
                placeless = true;
                break;
            }
            target.AddSlice(slice, true);
            // Checked after the layer is handed over, so a cancelled load includes the current
            // layer. The closing steps still run, and when they succeed the result is false
            // without AbortSlices.
            if (MProgress::GetAbortFlag()) {
                cancelled = true;
                break;
            }
            progress.Increment(0);
        }
    }
    if (placeless) {
        file.CLOSE();
        target.AbortSlices();
        return false;
    }
    // ReadNextLayer returns false for the end of the data and for damage alike, so the format's
    // end step decides between them. It needs the stream open and therefore comes before the
    // close.
    if (reader->EndStep(&target)) {
        file.CLOSE();
        if (reader->CloseFinish())
            return !cancelled;
    }
    file.CLOSE();
    target.AbortSlices();
    return false;
}
