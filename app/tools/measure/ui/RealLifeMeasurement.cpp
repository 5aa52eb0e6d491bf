#include "measure/ui/RealLifeMeasurement.h"

#include <algorithm>

#include "common/MUserUnit.h"
#include "measure/Measurements.h"
#include "measure/drawing/Measurement.h"
#include "measure/items/MeasurementItem.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"

namespace {

CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

Measure::MMeasurement* MeasurementOf(const Measure::RPMeasurement* item)
{
    return item ? dynamic_cast<Measure::MMeasurement*>(item->GetDrawing()) : nullptr;
}

// Distances, angles, radii and boxes have a value a real part can be measured for; texts,
// drawings and attachments do not.
bool IsMeasured(const Measure::RPMeasurement& item)
{
    using Measure::MeasurementKind;
    return item.kind <= MeasurementKind::RadiusSphere || item.kind == MeasurementKind::BoundingBox;
}

CString FormatValue(double value)
{
    const int decimals = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
    CString text;
    text.Format(L"%.*f", decimals, value);
    return text;
}

} // namespace

// ---- controller ----

MeasurementsRealLifeController& MeasurementsRealLifeController::GetInstance()
{
    static MeasurementsRealLifeController controller;
    return controller;
}

size_t MeasurementsRealLifeController::Collect()
{
    Measure::RPMeasurement* remembered = GetCurrent();
    m_entries.clear();
    Measure::RPMeasurement* firstSelected = nullptr;
    if (CorvanCore::DataSet* set = ActiveDataSet())
        for (CorvanCore::IDataItem* item : Measure::CollectMeasurementItems(*set)) {
            auto* measurement = dynamic_cast<Measure::RPMeasurement*>(item);
            if (!measurement || !IsMeasured(*measurement) || !measurement->IsShown())
                continue;
            if (!firstSelected && measurement->IsSelected())
                firstSelected = measurement;
            m_entries.push_back(measurement);
        }
    // The one shown before stays current when it is still there.
    const auto find = [this](Measure::RPMeasurement* item) {
        return size_t(std::find(m_entries.begin(), m_entries.end(), item) - m_entries.begin());
    };
    m_current = remembered ? find(remembered) : m_entries.size();
    if (m_current >= m_entries.size())
        m_current = firstSelected ? find(firstSelected) : 0;
    return m_entries.size();
}

Measure::RPMeasurement* MeasurementsRealLifeController::GetCurrent() const
{
    return m_current < m_entries.size() ? m_entries[m_current] : nullptr;
}

bool MeasurementsRealLifeController::Open()
{
    if (Collect() == 0) {
        AfxMessageBox(kNothingToMeasure, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!m_dialog) {
        CWinThread* thread = AfxGetThread();
        auto* dialog = new CDlgRealLifeMeasurement(thread ? thread->GetMainWnd() : nullptr);
        if (!dialog->Create(CDlgRealLifeMeasurement::kTemplate, thread ? thread->GetMainWnd() : nullptr)) {
            delete dialog;
            return false;
        }
    }
    m_dialog->ShowWindow(SW_SHOW);
    ShowCurrent();
    return true;
}

void MeasurementsRealLifeController::ShowCurrent()
{
    if (m_dialog && m_dialog->m_hWnd) {
        m_dialog->LoadEntry(GetCurrent());
        m_dialog->UpdateButtons();
    }
}

void MeasurementsRealLifeController::Next()
{
    // Measurements may have gone since the last step: the list is made again first.
    if (Collect() == 0)
        return ShowCurrent();
    m_current = (m_current + 1) % m_entries.size();
    ShowCurrent();
}

void MeasurementsRealLifeController::Previous()
{
    if (Collect() == 0)
        return ShowCurrent();
    m_current = (m_current + m_entries.size() - 1) % m_entries.size();
    ShowCurrent();
}

// ---- dialog ----

BEGIN_MESSAGE_MAP(CDlgRealLifeMeasurement, CDialogXPStyle)
ON_BN_CLICKED(CDlgRealLifeMeasurement::kPrevious, OnPrevious)
ON_BN_CLICKED(CDlgRealLifeMeasurement::kNext, OnNext)
END_MESSAGE_MAP()

CDlgRealLifeMeasurement::CDlgRealLifeMeasurement(CWnd* parent) : CDialogXPStyle(kTemplate, parent)
{
    MeasurementsRealLifeController::GetInstance().m_dialog = this;
}

CDlgRealLifeMeasurement::~CDlgRealLifeMeasurement()
{
    MeasurementsRealLifeController& controller = MeasurementsRealLifeController::GetInstance();
    if (controller.m_dialog == this)
        controller.m_dialog = nullptr;
}

BOOL CDlgRealLifeMeasurement::OnInitDialog()
{
    CDialogXPStyle::OnInitDialog();
    UpdateButtons();
    return TRUE;
}

void CDlgRealLifeMeasurement::LoadEntry(const Measure::RPMeasurement* item)
{
    const Measure::MMeasurement* measurement = MeasurementOf(item);
    SetDlgItemText(int(kName), item ? item->GetDescription().c_str() : L"");
    SetDlgItemText(int(kNominal), measurement ? FormatValue(measurement->GetValue()).GetString() : L"");
    CString real;
    if (measurement && measurement->HasRealLifeValue())
        real = FormatValue(FixedToUnitValue(MUserUnit::GetInstance(), measurement->GetRealLifeValue()));
    SetDlgItemText(int(kReal), real);
}

void CDlgRealLifeMeasurement::UpdateButtons()
{
    const bool several = MeasurementsRealLifeController::GetInstance().HasSeveralEntries();
    for (UINT id : {kPrevious, kNext})
        if (CWnd* button = GetDlgItem(int(id)))
            button->EnableWindow(several ? TRUE : FALSE);
}

void CDlgRealLifeMeasurement::OnPrevious()
{
    MeasurementsRealLifeController::GetInstance().Previous();
}

void CDlgRealLifeMeasurement::OnNext()
{
    MeasurementsRealLifeController::GetInstance().Next();
}
