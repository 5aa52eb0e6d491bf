#include "measure/persist/AnnotationSax.h"

#include <algorithm>
#include <cwchar>

#include "guicontrols/drawing/ColourText.h"
#include "measure/items/MeasurementItem.h"
#include "measure/persist/ViewRecord.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace Measure {

namespace {

bool IsDrawingItem(const RPMeasurement& item)
{
    return item.kind == MeasurementKind::DrawingRectangle || item.kind == MeasurementKind::DrawingEllipse ||
           item.kind == MeasurementKind::DrawingFreehand;
}

// Pieces between "|", each a decimal integer read as far as it goes; pairs make points.
std::vector<std::array<int32_t, 2>> AnnotationParsePoints(const std::wstring& text)
{
    std::vector<int32_t> numbers;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t bar = std::min(text.find(L'|', start), text.size());
        const std::wstring piece = text.substr(start, bar - start);
        if (!piece.empty()) {
            wchar_t* end = nullptr;
            const long long v = std::wcstoll(piece.c_str(), &end, 10);
            numbers.push_back(int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX)));
        }
        start = bar + 1;
    }
    std::vector<std::array<int32_t, 2>> points;
    for (size_t i = 0; i + 1 < numbers.size(); i += 2)
        points.push_back({numbers[i], numbers[i + 1]});
    return points;
}

bool AnnotationWriteViewRecord(const RPMeasurement& item, MSAXWriter& writer)
{
    const std::string record = EncodeViewRecord(item.viewPoint ? *item.viewPoint : CorvanCore::ViewPoint());
    ISAXBlobWrite* blob = writer.GetBlob();
    if (!blob || !blob->GetStream())
        return false;
    const bool copied = blob->GetStream()->WriteBuffer(record.data(), int(record.size())) == int(record.size());
    bool ok = writer.WriteStartTag(L"ViewPoint");
    ok = writer.WriteValue(L"Data", blob) && copied && ok;
    return writer.WriteEndTag(L"ViewPoint") && ok;
}

bool AnnotationReadViewRecord(RPMeasurement& item, MSAXReader& reader)
{
    ISAXBlobRead* blob = nullptr;
    MSAXStreamBinaryIn* in = nullptr;
    try {
        in = reader.ReadValue(blob) && blob ? blob->GetStream() : nullptr;
    } catch (...) {
        return false;
    }
    if (!in)
        return false;
    // One byte more than the record, so that a longer one shows.
    std::string bytes(kViewRecordSize + 1, '\0');
    const int got = in->ReadBuffer(bytes.data(), int(bytes.size()));
    if (got < 0)
        return false;
    bytes.resize(size_t(got));
    CorvanCore::ViewPoint view;
    if (!DecodeViewRecord(bytes, view))
        return false;
    item.viewPoint = view;
    return true;
}

} // namespace

bool IsScreenAnnotation(const RPMeasurement& item)
{
    return IsDrawingItem(item) || item.kind == MeasurementKind::AnnotationAttachment;
}

bool WriteScreenAnnotationElements(const RPMeasurement& item, MSAXWriter& writer)
{
    bool ok = true;
    if (IsDrawingItem(item)) {
        ok = writer.WriteValue(L"BrushSize", std::to_wstring(item.brushSize)) && ok;
        ok = WriteColourElement(writer, L"BrushColor",
                                MColor(item.brushColor[0], item.brushColor[1], item.brushColor[2], 1.0f)) &&
             ok;
        if (!item.screenPoints.empty()) {
            std::wstring points;
            for (const auto& p : item.screenPoints)
                points += std::to_wstring(p[0]) + L"|" + std::to_wstring(p[1]) + L"|";
            ok = writer.WriteValue(L"PointsArray", points) && ok;
        }
        ok = AnnotationWriteViewRecord(item, writer) && ok;
    } else if (item.kind == MeasurementKind::AnnotationAttachment) {
        // x in the low 16 bits, y in the high ones; a position off that range is held at its edge.
        const auto at = item.screenPoints.empty() ? std::array<int32_t, 2>{0, 0} : item.screenPoints.front();
        const auto x = uint32_t(std::clamp(at[0], 0, 65535)), y = uint32_t(std::clamp(at[1], 0, 65535));
        ok = writer.WriteValue(L"ScreenPoint", std::to_wstring(x | (y << 16))) && ok;
    }
    return item.WriteElements(writer) && ok;
}

bool ReadScreenAnnotationElement(RPMeasurement& item, const std::wstring& tag, MSAXReader& reader)
{
    if (IsDrawingItem(item)) {
        if (tag == L"BrushSize") {
            int size = 0;
            if (!reader.ReadValue(size))
                return false;
            item.brushSize = size;
            return true;
        }
        if (tag == L"BrushColor") {
            MColor colour(item.brushColor[0], item.brushColor[1], item.brushColor[2], 1.0f);
            if (!ReadColourText(reader, colour))
                return false;
            item.brushColor = {colour.red, colour.green, colour.blue};
            return true;
        }
        if (tag == L"PointsArray") {
            std::wstring text;
            reader.ReadValue(text);
            const auto points = AnnotationParsePoints(text);
            item.screenPoints.insert(item.screenPoints.end(), points.begin(), points.end());
            return true;
        }
        if (tag == L"ViewPoint")
            return true;
        if (tag == L"Data" && reader.GetParentTag(1) == L"ViewPoint")
            return AnnotationReadViewRecord(item, reader);
    } else if (item.kind == MeasurementKind::AnnotationAttachment && tag == L"ScreenPoint") {
        unsigned int packed = 0;
        if (!reader.ReadValue(packed))
            return false;
        item.screenPoints = {{int32_t(packed & 0xFFFFu), int32_t(packed >> 16)}};
        return true;
    }
    return item.ReadElement(tag, reader);
}

} // namespace Measure
