#pragma once
// The company logo page: a tool box of its own, without a tab, showing the logo of the
// printer the active build platform is sent to, or the default logo. Printer images are
// files from outside: they are decoded only through the platform's bounded decoders, and
// one that cannot be read gives the default logo.
#include <functional>
#include <memory>

#include "model/scene/core/Notifications.h"
#include "ui/controlkit/controls/SmallControls.h"
#include "ui/controlkit/docking/CDockToolBox.h"

namespace CorvanCore {
class DataSet;
}

class CToolPageCompanyLogo : public CDockToolPage {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.Company.Logo";
    static constexpr UINT kTemplate = 2263;
    static constexpr UINT kPicture = 7167, kContainer = 7111, kCaption = 7245, kDefaultLogo = 2250;

    class _Listener : public MListener {
    public:
        explicit _Listener(std::function<void(CorvanCore::DataSet*)> update);
        void OnNotify(INotification* notification) override;

    private:
        std::function<void(CorvanCore::DataSet*)> m_update;
    };

    CToolPageCompanyLogo();
    ~CToolPageCompanyLogo() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void UpdateLogo(CorvanCore::DataSet* set);

    bool IsDefaultLogoShown() const { return m_default; }
    CTransparentImagePng& GetPicture() { return *m_picture; }

private:
    void FitIntoBox();

    std::unique_ptr<CTransparentImagePng> m_picture;
    std::unique_ptr<_Listener> m_listener;
    bool m_default = true;
};
