#pragma once
// The command list of the customise dialogs: an owner-drawn report list whose rows are
// command records, drawn with the command's image of one kind, a separator row as a line,
// and commands that are not available now on light yellow.
#include <string>

#include "platform/mfc/AfxControls.h"

class IImageList;
struct MCommandInfo;

class MListCtrlAlpha : public CListCtrl {
public:
    static constexpr COLORREF kUnavailableColour = RGB(255, 255, 127);

    MListCtrlAlpha() = default;
    ~MListCtrlAlpha() override = default;

    // A cell whose text equals it is drawn as a line across the cell ("Gui.Separator").
    void SetSeparatorText(const std::wstring& text) { m_separatorText = text; }
    // Not owned; may be null.
    void SetImageList(IImageList* images) { m_images = images; }
    IImageList* GetCommandImages() const { return m_images; }
    // A row for the command (its record as the row's data) at the end; its index.
    int AddCommandRow(const std::wstring& text, const MCommandInfo* command);
    const MCommandInfo* GetRowCommand(int row) const;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

private:
    std::wstring m_separatorText;
    IImageList* m_images = nullptr;
};
