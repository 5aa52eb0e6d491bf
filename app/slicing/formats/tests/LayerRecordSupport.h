#pragma once
// Shared by the tests of the machine slice formats: a layer record in plain values, a record
// made from it and back, and a whole file read through a format's table and layer reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "slicing/formats/MSliceFormat.h"

namespace layertest {

struct Run {
    int16_t kind;
    std::vector<int32_t> values;
    bool operator==(const Run& o) const { return kind == o.kind && values == o.values; }
};
// A layer record in plain values: contours in list order as x, y pairs.
struct Layer {
    int32_t z = 0;
    std::vector<std::vector<int32_t>> contours;
    std::vector<Run> runs;
    bool operator==(const Layer& o) const { return z == o.z && contours == o.contours && runs == o.runs; }
};
inline void PrintTo(const Layer& l, std::ostream* o)
{
    *o << "z " << l.z;
    for (const std::vector<int32_t>& c : l.contours) {
        *o << " C:";
        for (int32_t v : c)
            *o << " " << v;
    }
    for (const Run& r : l.runs) {
        *o << " R" << r.kind << ":";
        for (int32_t v : r.values)
            *o << " " << v;
    }
}

// A record owning what it holds.
struct Record {
    SliceLayerData list;
    Record() { InitListContour(&list); }
    explicit Record(const Layer& l, uint8_t outer = 0) : Record()
    {
        list.value = l.z;
        // Prepended: the last given is put first, so insert in reverse.
        for (auto it = l.contours.rbegin(); it != l.contours.rend(); ++it) {
            CONTOUR* c = new CONTOUR();
            c->count = int32_t(it->size() / 2);
            c->points = static_cast<CONTOUR_POINT*>(std::malloc(std::max<size_t>(1, it->size()) * sizeof(int32_t)));
            for (int32_t k = 0; k < c->count; ++k)
                c->points[k] = {(*it)[size_t(2 * k)], (*it)[size_t(2 * k + 1)]};
            c->closed = 1;
            c->outer = outer;
            c->layer = &list.contours;
            PrependContour(&list.contours, c);
        }
        for (const Run& r : l.runs)
            AddPolyline(&list.polylines, r.values.data(), int32_t(r.values.size()), r.kind);
    }
    ~Record() { ClearListContour(&list); }
    Layer Plain() const
    {
        Layer l;
        l.z = list.value;
        for (const CONTOUR* c = list.contours.head; c; c = c->next) {
            std::vector<int32_t> xy;
            for (int32_t k = 0; k < c->count; ++k)
                xy.insert(xy.end(), {c->points[k].x, c->points[k].y});
            l.contours.push_back(xy);
        }
        for (const POLYLINE* p = list.polylines.head; p; p = p->next)
            l.runs.push_back({p->value, std::vector<int32_t>(p->data, p->data + p->count)});
        return l;
    }
};

struct ReadResult {
    bool ok = false;
    SliceLayerTable table;
    std::vector<Layer> layers;
};

template <class Format>
ReadResult ReadAll(const std::wstring& path)
{
    ReadResult r;
    Format format;
    if (!format.OpenRead(MFileName(path.c_str())))
        return r;
    r.ok = format.ReadLayerTable(r.table);
    if (r.ok)
        for (const auto& [z, entry] : r.table.layers) {
            Record record;
            EXPECT_TRUE(format.SeekLayer(entry.position));
            EXPECT_TRUE(format.ReadLayerContours(record.list, true));
            r.layers.push_back(record.Plain());
        }
    format.Close();
    return r;
}

} // namespace layertest
