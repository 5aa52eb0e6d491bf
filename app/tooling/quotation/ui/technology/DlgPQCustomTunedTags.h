#pragma once
// The custom tuned tag dialogs: the manager over the quotation's tags, and the dialogs it
// opens to make a tag, edit a tag's factors, and choose the technologies a tag applies to.
#include <functional>
#include <set>
#include <string>

#include "guicontrols/lists/MCtrlReport.h"
#include "platform/mfc/AfxControls.h"
#include "tooling/quotation/TechnologyList.h"
#include "tooling/quotation/tags/CustomTunedTags.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgPQCustomTunedTagManager : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 4924;
    static constexpr UINT kList = 1340, kNew = 1039, kDelete = 1040, kTuning = 4537, kRelevant = 4538, kSave = 1321,
                          kContainer = 5580;

    // `save` writes the technology file (false when it could not); editable as the
    // preferences allow writing it.
    CDlgPQCustomTunedTagManager(const MPQTechnologyList& technologies, MPQCustomTunedTagList& tags,
                                std::function<bool()> save, bool editable, CWnd* parent = nullptr);

    void OnNew();
    void OnDelete();
    void OnTuning();
    void OnRelevant();
    void OnSave();
    void SelectRow(int row);
    MCtrlReport& List() { return m_list; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // The tag dialogs; tests stand in for them.
    virtual bool RunNew();
    virtual void RunTuning(MPQCustomTunedTag& tag);
    virtual void RunRelevant(MPQCustomTunedTag& tag);
    DECLARE_MESSAGE_MAP()

private:
    void Fill();
    // The selected row's tag in the list; null without a selection.
    MPQCustomTunedTag* Selected();
    // The selected tag's copy edited, then put in the tag's place.
    void EditCopy(const std::function<void(MPQCustomTunedTag&)>& edit);

    const MPQTechnologyList& m_technologies;
    MPQCustomTunedTagList& m_tags;
    std::function<bool()> m_save;
    bool m_editable;
    // The tags as they were opened: Cancel puts them back.
    MPQCustomTunedTagList m_opened;
    MCtrlReport m_list;
};

class CDlgPQCustomTunedTagNew : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 4925;
    static constexpr UINT kName = 4831, kDescription = 1400, kPostCalc = 1375, kContainer = 5515;

    explicit CDlgPQCustomTunedTagNew(MPQCustomTunedTagList& tags, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTextChanged();
    DECLARE_MESSAGE_MAP()

private:
    MPQCustomTunedTagList& m_tags;
};

class CDlgPQCustomTunedTagTuning : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 4928;
    static constexpr UINT kApply = 1321, kRedisplay = 4286;

    explicit CDlgPQCustomTunedTagTuning(MPQCustomTunedTag& tag, CWnd* parent = nullptr);

    void OnApply();
    void OnRedisplay();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    MPQCustomTunedTag& m_tag;
    MPQCustomTunedTagTuningParameters m_restore;
};

class CDlgPQCustomTunedTagRelevantTechnologies : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 4926;
    static constexpr UINT kList = 4850, kNew = 1039, kDelete = 1040, kContainer = 5580;

    CDlgPQCustomTunedTagRelevantTechnologies(std::set<std::wstring>& relevant, const MPQTechnologyList& technologies,
                                             CWnd* parent = nullptr);

    void OnNew();
    void OnDelete();
    std::set<std::wstring>& Working() { return m_working; }
    MCtrlReport& List() { return m_list; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    virtual bool RunNew();
    DECLARE_MESSAGE_MAP()

private:
    void Fill();

    std::set<std::wstring>& m_relevant;
    const MPQTechnologyList& m_technologies;
    std::set<std::wstring> m_working;
    MCtrlReport m_list;
};

class CDlgPQCustomTunedTagRelevantTechnologiesNew : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 4927;
    static constexpr UINT kTechnology = 4850, kContainer = 5515;

    CDlgPQCustomTunedTagRelevantTechnologiesNew(const MPQTechnologyList& technologies, std::set<std::wstring>& working,
                                                CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    MPQTechnologyList m_technologies;
    std::set<std::wstring>& m_working;
    CComboBox m_box;
};
