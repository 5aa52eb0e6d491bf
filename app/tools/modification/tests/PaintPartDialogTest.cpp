// The painting window: one at a time, the paint colour kept in the preferences when it
// goes (channels rounded to bytes), painting as an undo step that Cancel takes back, and
// erasing after painting leaving nothing to take back.
#include <gtest/gtest.h>

#include "ModificationTestSupport.h"
#include "model/scene/parts/StlMarking.h"
#include "tools/modification/marking/PaintPartDialog.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using Dlg = CDlgPaintPart;

// Counts the undo commands reaching the main window and hands each command on to CWnd. The count
// shows that Cancel asked for an undo, not what the undo restored.
class UndoCounter : public CWnd {
public:
    int undos = 0;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == Dlg::kEditUndo)
            ++undos;
        return CWnd::OnCommand(wParam, lParam);
    }
};

class Paint : public modtest::DialogTest {
protected:
    Paint()
    {
        EXPECT_TRUE(counter.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
        app.m_pMainWnd = &counter;
        part = modtest::AddPart(db, 0, 0, 0, 10000);
        // Marks each triangle of the part, so that painting has something to work on.
        part->GetStl()->ForEachTriangle([&](MStlTriangle* t) { part->GetMarking()->Mark(t); });
    }
    ~Paint() override
    {
        // A test may end with its window open, as the first one does. It is closed while the
        // counter is still the main window.
        if (Dlg* open = Dlg::Instance())
            open->DestroyWindow();
        app.m_pMainWnd = &main;
        counter.DestroyWindow();
    }
    void Click(UINT id) { ::SendMessageW(Dlg::Instance()->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    UndoCounter counter;
    CorvanCore::Part* part = nullptr;
};

TEST_F(Paint, OneWindowAndItsColourKeptWhenItGoes)
{
    SetPreferenceValue<MColor>(Dlg::kChapter, Dlg::kKey, MColor(0.5f, 0.2f, 1.0f, 1.0f));
    Dlg* first = Dlg::Open(&main);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Dlg::Open(&main), first);
    // 0.5 gives 128.0 and 128, 0.2 gives 51.5 and 51, and 1.0 gives 255.5 and 255: the half is
    // added, then the fraction dropped.
    EXPECT_EQ(Dlg::PaintColour(), COLORREF(RGB(128, 51, 255))) << "c * 255 + 0.5";
    first->TakePaintColour(RGB(10, 20, 30), true);
    ::SendMessageW(first->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Dlg::Instance(), nullptr);
    // The fallback is all zeros, so a colour that was not stored would show as 0 instead of 10 and
    // 30.
    const MColor kept = PreferenceValue<MColor>(Dlg::kChapter, Dlg::kKey, MColor(0, 0, 0, 0));
    EXPECT_EQ(Dlg::ToByte(kept.red), 10);
    EXPECT_EQ(Dlg::ToByte(kept.blue), 30);
    ASSERT_NE(Dlg::Open(&main), nullptr);
    EXPECT_EQ(Dlg::PaintColour(), COLORREF(RGB(10, 20, 30))) << "the next window starts with it";
}

TEST_F(Paint, CancelTakesBackPaintingButNotAfterErasing)
{
    ASSERT_NE(Dlg::Open(&main), nullptr);
    Click(Dlg::kPaint);
    EXPECT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_FALSE(Dlg::Erasing());
    ::SendMessageW(Dlg::Instance()->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(counter.undos, 1);

    ASSERT_NE(Dlg::Open(&main), nullptr);
    Click(Dlg::kPaint);
    Click(Dlg::kErase);
    EXPECT_TRUE(Dlg::Erasing());
    // Erasing drops the applied state, so the Cancel below sends no undo command and the count
    // stays at the first round's 1.
    EXPECT_FALSE(Dlg::Instance()->applied);
    ::SendMessageW(Dlg::Instance()->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(counter.undos, 1) << "nothing more taken back";
}

} // namespace
