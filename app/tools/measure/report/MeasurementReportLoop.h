#pragma once
// The measurements of a report: a "MEASUREMENT" loop of a report template makes one pass
// per measurement or annotation of the active data set (three for a bounding box, one per
// axis), and its field tags give the current item's texts or its picture. The report engine
// runs the loop; the pictures are painted by the report's snapshot renderer, which the
// report side supplies through the factory below.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/gdi/RasterDC.h"
#include "reports/engine/template/DocGenParser.h"

namespace CorvanCore {
class DataSet;
}

namespace Measure {

class RPMeasurement;

// A painter the snapshot renderer prepares and then lets paint one bitmap.
class IBitmapPaint {
public:
    virtual ~IBitmapPaint() = default;
    virtual bool Prepare(const reports::MSViewParams& parameters) = 0;
    virtual void Paint(HDC dc, const RECT& area) = 0;
};

// The part snapshot renderer of a data set: prepares the painter, lets it paint a picture of
// the parameters' size and answers the picture file's path (empty when none was made).
class IReportPictureRenderer {
public:
    virtual ~IReportPictureRenderer() = default;
    virtual std::wstring RenderPicture(IBitmapPaint& painter, const reports::MSViewParams& parameters) = 0;
};

// The report side's renderer for a data set; unset gives pictures without a path.
std::function<std::unique_ptr<IReportPictureRenderer>(CorvanCore::DataSet*)>& ReportPictureRendererFactory();
// The report's snapshot drawing of the data set's parts with one measurement; unset draws
// nothing.
std::function<void(HDC, const RECT&, CorvanCore::DataSet*, RPMeasurement*)>& MeasurementSnapshotDrawing();

// The picture of one measurement: the data set drawn with it.
class MMeasurementPainter : public IBitmapPaint {
public:
    MMeasurementPainter(CorvanCore::DataSet* set, RPMeasurement* item) : m_set(set), m_item(item) {}
    bool Prepare(const reports::MSViewParams& parameters) override;
    void Paint(HDC dc, const RECT& area) override;
    RPMeasurement* GetItem() const { return m_item; }

private:
    CorvanCore::DataSet* m_set;
    RPMeasurement* m_item;
};

// The list the loop walks; a base of the loop so that it exists before the walk's positions.
struct MeasurementLoopItems {
    std::vector<RPMeasurement*> items;
};

class MDocGenMeasLoopParser
    : private MeasurementLoopItems,
      public reports::IDocGenLoopParserImp<std::vector<RPMeasurement*>::const_iterator, reports::kLoopKindMeasurements> {
public:
    // Texts of the fields.
    static constexpr UINT kNotAvailable = 36524, kYes = 41239, kNo = 41240, kAbsoluteType = 2020,
                          kRelativeType = 2024, kDistanceType = 35971, kRadiusType = 35603, kAngleType = 35972,
                          kBoxType = 2267;

    MDocGenMeasLoopParser(reports::IDocGenPlainParser* enclosing, CorvanCore::DataSet* set,
                          std::vector<RPMeasurement*> items);
    // A box left in the middle of its passes gets its own axis back.
    ~MDocGenMeasLoopParser() override;

    bool FindTag(const std::wstring& name, bool& picture) override;
    bool GetTagValue(const std::wstring& name, std::wstring& value, reports::MSViewParams& parameters) override;
    // A bounding box stays for its three axes.
    void Advance() override;

    RPMeasurement* GetItem() const { return m_current == m_end ? nullptr : *m_current; }
    CorvanCore::DataSet* GetDataSet() const { return m_set; }
    IReportPictureRenderer* GetPictureRenderer() const { return m_renderer.get(); }

private:
    void EnterBox();
    void LeaveBox();

    CorvanCore::DataSet* m_set;
    std::unique_ptr<IReportPictureRenderer> m_renderer;
    int32_t m_savedAxis = 0;
    bool m_inBox = false;
};

// The loop of a "MEASUREMENT" section (any letter case) over the data set's measurement
// and annotation items; null for another section or when the set has none.
reports::IDocGenLoopParser* MakeMeasurementLoop(const std::wstring& section, reports::IDocGenPlainParser* enclosing,
                                                CorvanCore::DataSet* set);
// The data set's measurement and annotation items, in its order.
std::vector<RPMeasurement*> CollectReportItems(const CorvanCore::DataSet& set);

} // namespace Measure
