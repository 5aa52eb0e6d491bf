#pragma once
// Painting the marked triangles of the selected parts: the paint colour (kept in the
// preferences when the window goes), paint and erase as undo steps, the brush and the
// pipette of the marking mode, and the automatic colouring and the colour adjustment one
// click away. One window at a time, made by the frame's paint command (33527); Cancel takes
// back the last painting while it is still the last undo step, then the window goes.
#include <cstdint>
#include <memory>

#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/mouse/marking/MarkTriangle.h"

class CDlgPaintPart : public CDialogCorvan, public IPaintColourTaker {
public:
    static constexpr UINT kTemplate = 626, kColour = 3779, kPaint = 3778, kErase = 3783, kBrush = 3780,
                          kAutoColour = 3781, kAdjust = 3785;
    static constexpr UINT kAutoColourCommand = 33560, kAdjustCommand = 33563, kEditUndo = 57643;
    static constexpr int kMarkingMode = 0, kBrushSubMode = 12;
    static constexpr const wchar_t* kChapter = L"View/Paint";
    static constexpr const wchar_t* kKey = L"color";

    // The one window, made and shown (null when it cannot be made), or as it is.
    static CDlgPaintPart* Open(CWnd* parent);
    static CDlgPaintPart* Instance();

    // The paint colour of the process (0x00BBGGRR) and whether the colouring erases.
    static COLORREF& PaintColour();
    // The paint colour from the remembered one (red when none is).
    static void LoadPaintColour();
    static bool& Erasing();
    // A preference colour channel (0..1) as a byte: c * 255 + 0.5, kept within 0..255.
    static int ToByte(float channel);

    bool applied = false;

    void TakePaintColour(uint32_t colour, bool own) override;

protected:
    explicit CDlgPaintPart(CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void PostNcDestroy() override;
    void OnChooseColour();
    void OnPaint();
    void OnErase();
    void OnBrush();
    void OnAutoColour();
    void OnAdjust();
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    void Colour(bool erase);
    std::weak_ptr<void> m_lastStep;
};
