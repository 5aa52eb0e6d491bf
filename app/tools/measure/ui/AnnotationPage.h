#pragma once
// The text annotation page: whether a new text hangs on a picked point or keeps a free place
// on the screen, and the text annotation mode it starts with that choice; the arrow style,
// colour and size and the text font new texts take from the preferences; and the edit of
// the one selected text.
#include <cstdint>

#include "guicontrols/buttons/MButtonColor.h"
#include "measure/ui/MeasurementPages.h"

namespace Measure {

class CToolPageMeasureAnnotation : public CMeasurementXYZGroupedDockPropertyPage {
public:
    static constexpr const wchar_t* kName = L"View.Toolsheet.Measure.Annotation";
    static constexpr int kPageMode = 32;
    enum : int32_t { ITEM_FREE = 0, ITEM_ANCHORED = 1 };

    static constexpr UINT kArrowStyle = 4964, kArrowColour = 4967, kArrowWidth = 1376, kArrowHeight = 1377;
    static constexpr UINT kFontButton = 3657, kFontFace = 3686, kEditText = 1381;

    CToolPageMeasureAnnotation();
    ~CToolPageMeasureAnnotation() override;

    BOOL OnInitDialog() override;
    // The edit button follows the selection: enabled while exactly one measurement of the
    // active data set is selected and it is a text.
    void RefreshEditButton();
    // The page on the screen (null when none) does so.
    static void SelectionChanged();
    // Opens the selected text's properties; false when no single text is selected.
    bool EditSelectedText();

    // A point is picked for every text.
    int32_t GetFirstKind() const override { return 1; }
    // Its delete button leaves the measurements alone.
    int32_t DeleteFilter() const override { return kDeleteAnnotations; }

    void ChooseFirst(int32_t item) override;
    void ChooseSecond(int32_t) override { StartMode(); }
    void StartMode() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void StoreArrowSize(UINT id);
    void ChooseFont();

    CComboBox m_arrowStyle;
    MButtonColor m_arrowColour;
    CEdit m_sizes[2];
    CButton m_fontButton;
    CStatic m_fontFace;
    CButton m_editText;
};

} // namespace Measure
