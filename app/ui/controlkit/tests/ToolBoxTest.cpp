// The tool box: control ids handed out from 61439 on, and its profile record out and back.
#include <gtest/gtest.h>

#include "platform/mfc/CDocView.h"
#include "ui/controlkit/CDockToolBox.h"
#include "ui/guiframework/MGuiProfileRecords.h"

TEST(ToolBox, DynamicIdsStartAt61439)
{
    const UINT saved = CDockToolBox::GetCurrentDynamicID();
    CDockToolBox::SetId(61439);
    EXPECT_EQ(CDockToolBox::GenerateId(), 61439u);
    EXPECT_EQ(CDockToolBox::GenerateId(), 61440u);
    EXPECT_EQ(CDockToolBox::GetCurrentDynamicID(), 61441u);
    CDockToolBox::SetId(saved);
}

TEST(ToolBox, RecordRoundTrips)
{
    CFrameWnd& frame = *new CFrameWnd; // deletes itself with its window
    ASSERT_TRUE(frame.Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    frame.EnableDocking(CBRS_ALIGN_ANY);
    CDockToolBox box(L"Parts"), copy(L"");
    ASSERT_TRUE(box.Create(&frame, 139, CBRS_ALIGN_RIGHT, 0xE901));
    ASSERT_TRUE(copy.Create(&frame, 139, CBRS_ALIGN_RIGHT, 0xE902));
    CDockToolPage list(L"View.Toolsheet.PartList"), info(L"View.Toolsheet.PartInfo");
    box.AddPage(&list);
    box.AddPage(&info);
    box.HidePage(&list);

    MGuiProfileToolbox record;
    box.GetToolBoxInfo(&record);
    ASSERT_EQ(record.GetToolsheets().size(), 2u);
    EXPECT_EQ(record.m_caption, L"Parts");
    EXPECT_EQ(record.m_toolboxId, 0xE901u);
    bool listHidden = false;
    for (const auto& sheet : record.GetToolsheets())
        if (sheet->m_name == L"View.Toolsheet.PartList")
            listHidden = !sheet->m_visible;
    EXPECT_TRUE(listHidden);

    record.m_minimized = 1;
    record.m_pushpin = 1;
    copy.SetToolBoxInfo(&record);
    MGuiProfileToolbox again;
    copy.GetToolBoxInfo(&again);
    EXPECT_EQ(again.m_caption, record.m_caption);
    EXPECT_EQ(again.m_minimized, 1);
    EXPECT_EQ(again.m_pushpin, 1);
    EXPECT_EQ(again.m_height, record.m_height);
    EXPECT_EQ(again.m_width, record.m_width);
    box.RemoveAllPages(true);
    box.DestroyWindow();
    copy.DestroyWindow();
    frame.DestroyWindow();
}
