#include "ui/toolpages/smallpages/ToolPageCompanyLogo.h"

#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/AtlImage.h"
#include "platform/win/controls/CommCtrl.h"
#include "ui/controlkit/toolbars/SimpleToolbar.h"
#include "ui/toolpages/smallpages/PrintQueuePrinters.h"

namespace {

IPrintQueuePrinters* g_printers = nullptr;

CorvanCore::Database* LogoDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

} // namespace

void SetPrintQueuePrinters(IPrintQueuePrinters* printers)
{
    g_printers = printers;
}

IPrintQueuePrinters* GetPrintQueuePrinters()
{
    return g_printers;
}

CToolPageCompanyLogo::_Listener::_Listener(std::function<void(CorvanCore::DataSet*)> update)
    : m_update(std::move(update))
{
    CorvanCore::Database* database = LogoDatabase();
    if (MNotifier* proxy = database ? database->GetNotificationProxy() : nullptr) {
        SetEnabled(true);
        proxy->AddListener(this);
    }
}

void CToolPageCompanyLogo::_Listener::OnNotify(INotification* notification)
{
    using namespace CorvanCore::Notifications;
    CorvanCore::Database* database = LogoDatabase();
    const auto* completed = dynamic_cast<OperationCompleted*>(notification);
    if (dynamic_cast<DataSetActivated*>(notification) || (completed && (completed->GetChanges() & 0x200))) {
        m_update(database ? database->GetActiveDataSet() : nullptr);
    } else if (auto* changed = dynamic_cast<ChangeNotificationT<CorvanCore::DataSet>*>(notification)) {
        m_update(changed->GetObject());
    }
}

CToolPageCompanyLogo::CToolPageCompanyLogo()
    : CDockToolPage(kToolSheetId, kTemplate), m_picture(std::make_unique<CTransparentImagePng>())
{
    SetTitle(L"Company");
}

CToolPageCompanyLogo::~CToolPageCompanyLogo()
{
    m_listener.reset();
    m_picture.reset();
}

BOOL CToolPageCompanyLogo::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    FitIntoBox();
    m_picture->SubclassDlgItem(int(kPicture), this);
    m_listener = std::make_unique<_Listener>([this](CorvanCore::DataSet* set) { UpdateLogo(set); });
    CorvanCore::Database* database = LogoDatabase();
    UpdateLogo(database ? database->GetMainDataSet() : nullptr);
    AddDropContainer(nullptr, kContainer, false, true, false);
    InitDropContainers();
    return TRUE;
}

BOOL CToolPageCompanyLogo::OnSetActive()
{
    // The box puts its pages back under the tab strip whenever it shows one.
    FitIntoBox();
    return TRUE;
}

void CToolPageCompanyLogo::FitIntoBox()
{
    CDockToolBox* box = GetParentToolBox();
    if (!box || !box->m_hWnd || !m_hWnd)
        return;
    // The single page fills the box: it leaves the tab strip, which hides.
    if (::GetParent(m_hWnd) != box->m_hWnd)
        ::SetParent(m_hWnd, box->m_hWnd);
    CString caption;
    caption.LoadString(kCaption);
    box->SetTitle(caption);
    CDragTabCtrl& tabs = box->GetTabControl();
    if (tabs.m_hWnd) {
        tabs.SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(1, 1));
        CRect strip;
        tabs.GetWindowRect(&strip);
        box->ScreenToClient(&strip);
        tabs.ShowWindow(SW_HIDE);
        MoveWindow(&strip, FALSE);
    }
    ShowWindow(SW_SHOW);
}

void CToolPageCompanyLogo::UpdateLogo(CorvanCore::DataSet* set)
{
    CorvanCore::Database* database = LogoDatabase();
    std::wstring file;
    if (set && database && set != database->GetMainDataSet())
        if (IPrintQueuePrinters* printers = GetPrintQueuePrinters())
            if (!printers->GetDataSetPrinterImage(*set, file))
                file.clear();
    CImage image;
    m_default = file.empty() || FAILED(image.Load(file.c_str())) || image.IsNull();
    if (m_default && !ToolbarImages::LoadPngImage(image, kDefaultLogo))
        return;
    if (!m_picture->m_hWnd)
        return;
    m_picture->SetImage(&image, true);
    m_picture->ShowWindow(SW_SHOW);
}
