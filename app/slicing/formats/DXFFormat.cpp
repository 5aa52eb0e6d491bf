#include "slicing/formats/DXFFormat.h"

#include "common/MInternalUnits.h"
#include "platform/win/Format.h"
#include "slicing/formats/SliceFileCodecs.h"

namespace {

class Drawing {
public:
    Drawing(std::string& out, std::string layer, double units) : m_out(out), m_layer(std::move(layer)), m_units(units) {}

    void Pair(const char* code, const std::string& value)
    {
        m_out += code;
        m_out += '\n';
        m_out += value;
        m_out += '\n';
    }
    void Number(const char* code, int32_t value) { Pair(code, hvn::win::FormatA("%f", double(value) / m_units)); }
    void Head()
    {
        Pair("0", "POLYLINE");
        Pair("8", m_layer);
        Pair("66", "1");
        Pair("10", "0.0");
        Pair("20", "0.0");
        Pair("30", "0.0");
    }
    void Vertex(int32_t x, int32_t y)
    {
        Pair("0", "VERTEX");
        Pair("8", m_layer);
        Number("10", x);
        Number("20", y);
    }
    void End()
    {
        Pair("0", "SEQEND");
        Pair("8", "0");
    }
    const std::string& Layer() const { return m_layer; }

private:
    std::string& m_out;
    std::string m_layer;
    double m_units;
};

} // namespace

bool DXFFormat::OpenWrite(const MFileName& name)
{
    m_fileName = name;
    m_writing = true;
    m_layersWritten = 0;
    return OpenEmptyForUpdate(name);
}

bool DXFFormat::Close()
{
    return CloseFile(m_writing && m_file.IS_OPEN());
}

std::string DXFFormat::DrawingText(const SliceLayerData& layer, int32_t layerNumber) const
{
    std::string out;
    Drawing d(out, hvn::win::FormatA("LAYER_%d", layerNumber), double(int32_t(StdBase::MInternalUnits::GetUserUnits())));
    d.Pair("0", "SECTION");
    d.Pair("2", "HEADER");
    d.Pair("9", "$ACADVER");
    d.Pair("1", "AC1006");
    d.Pair("9", "$EXTMIN");
    d.Number("10", layer.minX);
    d.Number("20", layer.minY);
    d.Pair("9", "$EXTMAX");
    d.Number("10", layer.maxX);
    d.Number("20", layer.maxY);
    d.Pair("9", "$DIMSCALE");
    d.Pair("40", "1.0");
    d.Pair("0", "ENDSEC");
    d.Pair("0", "SECTION");
    d.Pair("2", "TABLES");
    d.Pair("0", "TABLE");
    d.Pair("2", "LTYPE");
    d.Pair("70", "1");
    d.Pair("0", "LTYPE");
    d.Pair("2", "CONTINUOUS");
    d.Pair("70", "0");
    d.Pair("3", "Solid line");
    d.Pair("72", "65");
    d.Pair("73", "0");
    d.Pair("40", "0.000000");
    d.Pair("0", "ENDTAB");
    d.Pair("0", "TABLE");
    d.Pair("2", "LAYER");
    d.Pair("70", "1");
    d.Pair("0", "LAYER");
    d.Pair("2", d.Layer());
    d.Pair("70", "0");
    d.Pair("62", "7");
    d.Pair("6", "CONTINUOUS");
    d.Pair("0", "ENDTAB");
    d.Pair("0", "ENDSEC");
    d.Pair("0", "SECTION");
    d.Pair("2", "ENTITIES");
    for (const POLYLINE* r = layer.polylines.head; r; r = r->next)
        slicefile::ForEachRunPolyline(
            *r,
            [&](int32_t x, int32_t y) {
                d.Head();
                d.Vertex(x, y);
            },
            [&](int32_t x, int32_t y) { d.Vertex(x, y); }, [&] { d.End(); });
    for (const CONTOUR* c = layer.contours.head; c; c = c->next) {
        if (!c->points || c->count <= 0)
            continue;
        d.Head();
        for (int32_t k = 0; k < c->count; ++k)
            d.Vertex(c->points[k].x, c->points[k].y);
        d.Vertex(c->points[0].x, c->points[0].y);
        d.End();
    }
    d.Pair("0", "ENDSEC");
    d.Pair("0", "EOF");
    return out;
}

bool DXFFormat::WriteLayer(SliceLayerData& layer, int32_t, bool)
{
    const std::string text = DrawingText(layer, m_layersWritten++);
    return slicefile::PutText(m_file, text);
}
