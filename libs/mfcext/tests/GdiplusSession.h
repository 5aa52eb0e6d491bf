#pragma once
// Tests that draw run inside a GDI+ session, as the program starts one.
#include <gtest/gtest.h>

#include "platform/gdiplus/Gdiplus.h"

class GdiplusSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(token_); }

private:
    ULONG_PTR token_ = 0;
};
