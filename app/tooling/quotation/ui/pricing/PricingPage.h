#pragma once
// The base of the pricing dialog's pages. In document mode a page edits the quotation's
// calculation: it saves its values on leaving (and on the focus loss of some edits) and loads
// them on entering; the technology's captions beside the inputs are read-only. In technology
// mode it edits only the captions of one technology and every input is disabled.
#include <functional>
#include <optional>
#include <initializer_list>
#include <string>
#include <vector>

#include "dyndialog/preferences/IPreferencesPage.h"
#include "platform/mfc/CDialog.h"

class CPricoraCalc;
class CPricoraTuningParameters;
class MPQCustomTunedTag;
class MPQCustomTunedTagList;

namespace quotation::pricing {

// What the pages of a document-mode dialog work on; the owner keeps it alive.
struct PricingSubject {
    CPricoraCalc* calc = nullptr;
    // The quotation has a part (its extents are then the part's).
    std::function<bool()> hasPart;
    // The complexity estimate of the part's mesh; empty while the program has no estimator.
    // No value when the mesh gives none (the page keeps what it shows).
    std::function<std::optional<double>()> estimate;
    // The quotation data changed.
    std::function<void()> changed;
    // The quotation's custom tuned tags, whether it is linked to a workbook, and the value the
    // linked workbook holds for a tag (none when unlinked, unbound or zero); empty without.
    std::function<const MPQCustomTunedTagList*()> customTags;
    std::function<bool()> excelLinked;
    std::function<std::optional<float>(const MPQCustomTunedTag&)> linkedValue;
    // The quoted part's volume in cubic millimetres; none without a part.
    std::function<std::optional<double>()> partVolume;
    // The project or product name changed: the snapshots window shows them. Empty without.
    std::function<void()> namesChanged;
    // The linked workbook brought up to date with the quotation's values; false when it could
    // not be (the user has been told). Empty without a workbook link in the program.
    std::function<bool()> refreshWorkbook;
};

// The first caption edit's identifier: the caption of label n has kCaptionEdit + n.
constexpr UINT kCaptionEdit = 43500;

} // namespace quotation::pricing

class CDlgPQPricingPage : public CDialog, public IPreferencesPage {
public:
    // `captionPage` names the caption block (0 part geometry, 1 construction, 2 moulding
    // process, 3 electrodes).
    CDlgPQPricingPage(UINT templateId, int captionPage, quotation::pricing::PricingSubject* subject);
    CDlgPQPricingPage(UINT templateId, int captionPage, CPricoraTuningParameters* technology);

    // Controls into the members, then the members into the data (document mode) or the
    // captions into the technology. False when a value was refused (nothing passed on).
    virtual bool SaveToData();
    // The data into the members and, when the window exists, into the controls; false
    // without a window.
    virtual bool LoadFromData();
    virtual void UpdateControls() {}
    virtual void Refresh() {}
    // Caption edits read-only and inputs enabled in document mode, the reverse in technology mode.
    void SetEditability(std::initializer_list<UINT> inputs);

    bool TechnologyMode() const { return m_technology != nullptr; }
    UINT HelpContext() const { return m_template; }
    // The last page that loaded sets it on the dialog.
    void SetHelpSink(UINT* sink) { m_helpSink = sink; }

    bool Activate() override;
    bool Deactivate() override;
    bool Apply() override { return true; }
    bool CreatePageWindow(CWnd* parent, const RECT* rect) override;
    BOOL ShowPageWindow(int show) override { return ShowWindow(show); }
    BOOL DestroyPageWindow() override { return DestroyWindow(); }
    HWND GetPageSafeHwnd() const override { return GetSafeHwnd(); }
    void ResetToDefaults() override {}
    bool CanResetToDefaults() override { return false; }

protected:
    // Controls into the members (read) or members into the controls; false when a read
    // value is refused (the user has been told).
    virtual bool ExchangeControls(bool read) = 0;
    // The calculation's record into the members, and the members back as a record.
    virtual void ReadData(CPricoraCalc& calc) = 0;
    virtual void WriteData(CPricoraCalc& calc) = 0;
    // Commit handlers the pages bind.
    void Commit();
    void CommitAndUpdate();

    // Controls' values, C locale with a comma taken as the point; empty or bad text gives 0.
    double EditNumber(UINT id) const;
    uint32_t EditCount(UINT id) const;
    void SetEditNumber(UINT id, double value);
    void SetEditCount(UINT id, uint32_t value);
    // Sets the text only when it differs, so that change handlers end.
    void SetTextIfDiffers(UINT id, const std::wstring& text);
    int RadioChoice(UINT first, int count) const;
    void SetRadioChoice(UINT first, int count, int choice);

    quotation::pricing::PricingSubject* m_subject = nullptr;
    CPricoraTuningParameters* m_technology = nullptr;
    // The captions in the block's order, with their labels (-1 spare).
    std::vector<std::wstring> m_captions;
    // The captions from or into the technology's labels; nothing without one.
    void CaptionsFrom(const CPricoraTuningParameters* technology);
    void CaptionsInto(CPricoraTuningParameters* technology) const;
    std::vector<int> m_labels;
    // Set while the page writes its controls: their change notices are its own.
    bool m_filling = false;

private:
    void CaptionEdits(bool read);
    UINT m_template;
    UINT* m_helpSink = nullptr;
};
