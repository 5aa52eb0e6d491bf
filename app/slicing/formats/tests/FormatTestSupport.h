/*
 * Builds slices and raw file bytes for tests and turns slices back into comparable text. Bytes
 * makes the input, ReaderTest stores it in a temporary folder and opens a reader on it, and
 * SliceText or StackText describes the outcome in one string. For writer tests, AddContour and
 * AddBlock fill a slice directly. Contours and blocks keep their order in the text, so two slices
 * match only if that order matches as well.
 */
#pragma once
// Shared by the slice-file tests: a little-endian byte builder for hand-made files, slices
// with known content, a text form of a slice that ignores where a closed contour starts,
// and reading or writing a whole file through a format object.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/TempFolder.h"
#include "slicing/layers/I2DSliceIO.h"
#include "slicing/layers/M2DSlice.h"
#include "slicing/layers/M2DSliceBuildHelpers.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"

namespace formattest {

// Each call appends and returns the same object, so a record can be written as one chain.
struct Bytes {
    std::string data;
    Bytes& Text(const std::string& t)
    {
        data += t;
        return *this;
    }
    // Appends exactly sizeof(T) bytes in the machine's own byte order. The named calls below fix
    // the width: U16(1) adds 01 00 on a little-endian machine, where Put(1) would add four bytes.
    template <class T>
    Bytes& Put(T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof v);
        data.append(b, sizeof b);
        return *this;
    }
    Bytes& U8(uint8_t v) { return Put(v); }
    Bytes& U16(uint16_t v) { return Put(v); }
    Bytes& U32(uint32_t v) { return Put(v); }
    Bytes& I32(int32_t v) { return Put(v); }
    Bytes& F32(float v) { return Put(v); }
    // Each int is cut down to one byte, so 16-bit values have to be given low byte first.
    Bytes& Raw(std::initializer_list<int> bytes)
    {
        for (int b : bytes)
            data.push_back(char(b));
        return *this;
    }
};

// Sets the type and model and leaves the other indices as the default constructor made them.
inline M2DSliceVectorTypeInfo Type(int32_t type, int16_t model = -1)
{
    M2DSliceVectorTypeInfo t;
    t.type = type;
    t.indices[M2DSliceVectorTypeInfo::IndexModel] = model;
    return t;
}

// Points are stored as given: the direction is not compared with `outer`, and a closed contour
// gets no repeated first point.
inline M2DSliceContour* AddContour(M2DSlice& slice, const std::vector<std::pair<int32_t, int32_t>>& points, bool closed,
                                   bool outer, const M2DSliceVectorTypeInfo& type = Type(1))
{
    M2DSliceContoursAccess c = slice.EditContours();
    M2DSliceContour* contour = c->AddContour();
    contour->closed = closed;
    contour->outer = outer;
    contour->SetVectorType(type);
    for (auto [x, y] : points)
        contour->AddPoint(x, y);
    return contour;
}

// A block is added even when `vectors` is empty.
inline void AddBlock(M2DSlice& slice, const std::vector<M2DSliceVector>& vectors, const M2DSliceVectorTypeInfo& type)
{
    M2DSliceVectorsAccess v = slice.EditVectors();
    M2DSliceVectorBlock* b = v->AddBlock();
    b->SetVectorType(type);
    for (const M2DSliceVector& x : vectors)
        b->push_back(x);
}

// A clockwise outer square with a counter-clockwise hole, all corners multiples of `unit`.
inline void AddSquareWithHole(M2DSlice& slice, int32_t unit, int32_t x0 = 0)
{
    // With unit 1000 the outer square runs from 0 to 40000 and the hole from 10000 to 20000. x0
    // moves both sideways, so several can stand in one slice.
    AddContour(slice, {{x0, 0}, {x0, 40 * unit}, {x0 + 40 * unit, 40 * unit}, {x0 + 40 * unit, 0}}, true, true);
    AddContour(slice, {{x0 + 10 * unit, 10 * unit}, {x0 + 20 * unit, 10 * unit}, {x0 + 20 * unit, 20 * unit},
                       {x0 + 10 * unit, 20 * unit}}, true, false);
}

// Gives for example t6/m3/p1: type 6, model 3, parameter set 1.
inline std::string TypeText(const M2DSliceVectorTypeInfo& t)
{
    std::ostringstream o;
    o << "t" << t.type << "/m" << t.indices[M2DSliceVectorTypeInfo::IndexModel] << "/p"
      << t.indices[M2DSliceVectorTypeInfo::IndexPostProcessParameters];
    return o.str();
}

// Contours (closed ones from their smallest point), then blocks.
inline std::string SliceText(M2DSlice& slice, bool withTypes = true)
{
    std::ostringstream o;
    o << "h" << slice.GetHeight() << "\n";
    // Both loads come before the lists are walked, so a slice whose content is not in memory can
    // be described too.
    slice.LoadContours();
    slice.LoadVectors();
    for (const M2DSliceContour* c = slice.GetContours().GetLayer().head; c; c = c->next) {
        std::vector<std::pair<int32_t, int32_t>> p;
        const M2DSliceContourPoint* q = c->head;
        // The count ends the walk, not a null link.
        for (uint32_t k = 0; k < c->pointCount; ++k, q = M2DSliceContour::Next(q))
            p.emplace_back(q->x, q->y);
        // Turns the ring without changing its direction: 5,5 1,9 1,2 becomes 1,2 5,5 1,9, since
        // pairs compare by x and then y. Open contours are left alone because their start matters.
        if (c->closed && !p.empty())
            std::rotate(p.begin(), std::min_element(p.begin(), p.end()), p.end());
        // The two digits are closed and outer, so a closed hole begins with C10.
        o << "C" << int(c->closed) << int(c->outer) << (withTypes ? TypeText(c->GetVectorType()) : "") << ":";
        for (auto [x, y] : p)
            o << " " << x << "," << y;
        o << "\n";
    }
    // Vectors keep their order and direction, so a reversed vector counts as a difference.
    for (const M2DSliceVectorBlock* b = slice.GetVectors().GetLayer().head; b; b = b->next) {
        o << "B" << (withTypes ? TypeText(b->GetVectorType()) : "") << ":";
        for (const M2DSliceVector& v : *b)
            o << " " << v.x1 << "," << v.y1 << "-" << v.x2 << "," << v.y2;
        o << "\n";
    }
    return o.str();
}

inline std::string StackText(M2DSliceStack& stack, bool withTypes = true)
{
    std::string all;
    for (uint32_t i = 0; i < stack.GetSliceCount(); ++i)
        all += SliceText(*stack.GetSlice(i), withTypes);
    return all;
}

inline MFileName Name(const testsupport::TempFolder& folder, const std::string& file)
{
    return MFileName(folder.WFile(file).c_str());
}

// A stack that keeps its slices in memory.
struct Stack : M2DSliceStack {
    Stack() { SetCachingStrategy(M2DSliceStack::NoTempFiles); }
};

// A reader opened on bytes, its header read; layers then come one by one into `slice`.
template <class Reader>
class ReaderTest : public ::testing::Test {
protected:
    // Closes what an earlier call opened, so one test may open several inputs. False means either
    // that the file could not be opened or that its header was refused.
    bool Open(const std::string& bytes, ITarget2DSlices* target = nullptr)
    {
        reader.GetFile().CLOSE();
        folder.Write("in", bytes);
        return reader.GetFile().OPEN_READ(Name(folder, "in")) && reader.ReadHeaderStep(target);
    }
    // Cleared first, so the slice shows what this one read brought.
    bool Layer(bool withHatches = true, ITarget2DSlices* target = nullptr)
    {
        slice.Clear();
        return reader.ReadLayer(slice, target, withHatches);
    }

    // Declared before the reader, so it is destroyed after it and outlives the reader's open file.
    testsupport::TempFolder folder{"slicefile-"};
    Reader reader;
    M2DSlice slice;
};

} // namespace formattest
