#pragma once
// The application's preference pages: a page is a child dialog made from its template in
// the language library, which never ends itself on Enter; the pages the customise dialog
// also shows carry the help mix-in that opens their help topic.
#include <vector>

#include "dyndialog/preferences/IPreferencesPage.h"
#include "dyndialog/preferences/IShowHelp.h"

class CPreferencesPageRP : public CDlgPreferencesPage {
public:
    // templateId: the page's dialog template in the current resource module.
    explicit CPreferencesPageRP(UINT templateId);

    bool CreatePageWindow(CWnd* parent, const RECT* rect) override;
    // The members are filled from the preferences before the controls.
    BOOL OnInitDialog() override;
    // Enter inside a page's edit: neither the page nor the dialog around it closes.
    void OnOK() override {}
};

class CPreferencesToCustomizeHelp : public IShowHelp {
public:
    // The dialog-resource range of context help.
    static constexpr UINT kDialogHelpBase = 0x20000;

    explicit CPreferencesToCustomizeHelp(UINT topic) : m_helpTopic(topic) {}
    // The application's help for the topic in the dialog range.
    void ShowHelp() override;
    UINT GetHelpTopic() const { return m_helpTopic; }

private:
    UINT m_helpTopic;
};

// A branch of the tree with nothing to set: its own page is blank.
class CPreferencesPageRPEmpty : public CPreferencesPageRP, public CPreferencesToCustomizeHelp {
public:
    static constexpr UINT IDD = 830;
    static constexpr UINT kChapters = 1001;
    static constexpr UINT kChaptersText = 48400;
    CPreferencesPageRPEmpty() : CPreferencesPageRP(IDD), CPreferencesToCustomizeHelp(IDD) {}
    void ResetToDefaults() override {}
    // A folder's page names the chapters it holds (none: it says nothing).
    void SetChapters(const std::vector<CString>& names);
    const CString& GetSentence() const { return m_sentence; }

protected:
    bool _UpdateValues() override { return true; }
    bool _UpdateControls() override;

private:
    CString m_sentence;
};
