// The view record of a drawing annotation: its layout, a round trip of what is read back,
// and records of another length or with values that are no numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "measure/persist/ViewRecord.h"

namespace {

using namespace Measure;

// The viewport is given as left, top, width and height, so its right edge is 10 + 640 = 650 and
// its bottom 20 + 480 = 500. The window's four values all differ, so swapped fields show.
CorvanCore::ViewPoint SampleView()
{
    CorvanCore::ViewPoint view;
    view.SetViewportRect(10, 20, 640, 480);
    view.SetViewWindow(-100, -50, 300, 350);
    view.SetAngles(30, 45, 270);
    view.SetCenter({5, -6, 7});
    return view;
}

// Puts the float together from its lowest byte up, so the result does not depend on the machine's
// byte order. The cast to uint8_t keeps a byte of 0x80 or more from spreading its sign into the
// higher bits.
float FloatAt(const std::string& bytes, size_t at)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
    float f = 0;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST(ViewRecord, TheRecordHoldsItsFieldsLittleEndianAndGivesTheViewBack)
{
    const CorvanCore::ViewPoint view = SampleView();
    const std::string bytes = EncodeViewRecord(view);
    // An ASSERT, because the checks below index into the bytes at fixed places.
    ASSERT_EQ(bytes.size(), kViewRecordSize);
    EXPECT_EQ(bytes.substr(0, 4), std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(140, 4), std::string(4, '\0'));
    // The viewport as left, top, right, bottom, twice.
    for (size_t at : {20u, 36u}) {
        EXPECT_EQ(uint8_t(bytes[at]), 10u);
        EXPECT_EQ(uint8_t(bytes[at + 4]), 20u);
        // Two bytes are needed: 650 is 138 + 2 x 256, and 500 is 244 + 1 x 256.
        EXPECT_EQ(uint8_t(bytes[at + 8]) | uint8_t(bytes[at + 9]) << 8, 650);
        EXPECT_EQ(uint8_t(bytes[at + 12]) | uint8_t(bytes[at + 13]) << 8, 500);
    }
    // The window as y1, x1, x2, y2 (the setter takes x1, y1, x2, y2).
    EXPECT_EQ(FloatAt(bytes, 4), -50.0f);
    EXPECT_EQ(FloatAt(bytes, 8), -100.0f);
    EXPECT_EQ(FloatAt(bytes, 12), 300.0f);
    EXPECT_EQ(FloatAt(bytes, 16), 350.0f);
    EXPECT_EQ(FloatAt(bytes, 144), 30.0f);
    EXPECT_EQ(FloatAt(bytes, 152), 270.0f);
    EXPECT_EQ(FloatAt(bytes, 160), -6.0f);
    EXPECT_EQ(FloatAt(bytes, 176), 270.0f) << "the angles again";

    CorvanCore::ViewPoint back;
    ASSERT_TRUE(DecodeViewRecord(bytes, back));
    double a[6] = {}, b[6] = {};
    view.GetViewWindow(a);
    back.GetViewWindow(b);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(a[i], b[i]) << i;
    int32_t va[4] = {}, vb[4] = {};
    view.GetViewportRect(va);
    back.GetViewportRect(vb);
    EXPECT_EQ(std::vector<int32_t>(va, va + 4), std::vector<int32_t>(vb, vb + 4));
    double x = 0, y = 0, z = 0;
    back.GetAngles(x, y, z);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 45);
    EXPECT_EQ(z, 270);
    EXPECT_EQ(back.GetCenter(), view.GetCenter());
}

TEST(ViewRecord, RecordsOfAnotherSizeOrWithoutNumbersAreRefused)
{
    const std::string good = EncodeViewRecord(SampleView());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Returns a copy of the good record with one float replaced, so each case has a single fault.
    auto with = [&good](size_t at, float value) {
        std::string bytes = good;
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char((bits >> (8 * i)) & 0xFF);
        return bytes;
    };
    std::string inverted = good;
    // Bytes 28 and 29 hold the low half of the right edge, 650. Clearing them makes it 0, left of
    // the left edge at 10.
    inverted[28] = 0; // right of the viewport left of its left
    inverted[29] = 0;
    const std::string cases[] = {
        std::string(), good.substr(0, 267), good + '\0', with(4, nan), with(148, inf), with(164, nan), inverted,
    };
    for (const std::string& bytes : cases) {
        CorvanCore::ViewPoint view;
        // The angles are set to known values before decoding, so a refused record that had already
        // written some of them would change the sum 1 + 2 + 3 = 6.
        view.SetAngles(1, 2, 3);
        EXPECT_FALSE(DecodeViewRecord(bytes, view)) << bytes.size();
        double x = 0, y = 0, z = 0;
        view.GetAngles(x, y, z);
        EXPECT_EQ(x + y + z, 6) << "left unchanged";
    }
}

} // namespace
