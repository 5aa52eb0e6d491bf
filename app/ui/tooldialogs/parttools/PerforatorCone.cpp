#include "ui/tooldialogs/parttools/PerforatorCone.h"

#include <algorithm>
#include <cmath>

#include "kernel/geometry/VectorMath.h"
#include "common/MUserUnit.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/win/gdi/Gdi.h"
#include "ui/mouse/MouseManager.h"

namespace Perforator {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 57.29577951308232;
// Below this an end is drawn as a point.
constexpr double kSmallestDrawnRadius = 100.0;

Point Sub(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point Add(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point Scale(const Point& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Length(const Point& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
Point Normalised(const Point& a)
{
    const double l = Length(a);
    return l < std::ldexp(1.0, -26) ? a : Scale(a, 1.0 / l);
}

CorvanCore::Database* ConeDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

double Bounded(double value, double minimum, double maximum, double notFinite)
{
    if (!std::isfinite(value))
        return notFinite;
    return std::clamp(value, minimum, maximum);
}

int32_t Flag(int32_t value, int32_t otherwise) { return value == 0 || value == 1 ? value : otherwise; }

Controller*& Slot()
{
    static Controller* controller = nullptr;
    return controller;
}

} // namespace

// ---------------------------------------------------------------- parameters

ConeParams::ConeParams()
{
    UpdateNotchRatios();
    UpdateAngleFromRadii();
}

void ConeParams::UpdateNotchRatios()
{
    if (std::fabs(outerRadius) < 1e-7)
        return;
    notchWidthRatio = notchWidth / outerRadius;
    notchHeightRatio = notchHeight / outerRadius;
}

void ConeParams::UpdateAngleFromRadii()
{
    if (innerRadius == outerRadius || length == 0.0) {
        angle = 0.0;
        return;
    }
    const double slope = std::atan(std::fabs(outerRadius - innerRadius) / length) * kDegreesPerRadian;
    angle = outerRadius > innerRadius ? slope : -slope;
}

bool ConeParams::UpdateInnerRadiusFromAngle()
{
    if (angle > 0.0) {
        const double t = std::tan(angle / kDegreesPerRadian);
        innerRadius = outerRadius - t * length;
        if (innerRadius < 0.0) {
            // The cone ends in its tip before the far side.
            length += innerRadius / t;
            innerRadius = 0.0;
            return true;
        }
    } else if (angle < 0.0) {
        innerRadius = outerRadius + std::tan(-angle / kDegreesPerRadian) * length;
    } else {
        innerRadius = outerRadius;
    }
    return false;
}

bool ConeParams::ApplyDependentValue()
{
    if (mutableParameter == 1)
        return UpdateInnerRadiusFromAngle();
    UpdateAngleFromRadii();
    return false;
}

// ---------------------------------------------------------------- settings

void ValidatePerforatorSettings(Settings& s)
{
    const bool inches = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
    const double minimum = inches ? 0.0001 : 0.001, maximum = inches ? 8000.0 : 200000.0;
    for (double* length : {&s.innerRadius, &s.outerRadius, &s.notchWidth, &s.notchHeight})
        *length = Bounded(*length, minimum, maximum, minimum);
    if (!std::isfinite(s.clearance))
        s.clearance = 0.0;
    else if (s.clearance < 0.0)
        s.clearance = minimum;
    else if (s.clearance > maximum)
        s.clearance = maximum;
    s.angle = Bounded(s.angle, -89.99, 89.99, 0.0);
    s.notchAngle = Bounded(s.notchAngle, -180.0, 180.0, 0.0);
    for (int32_t* flag : {&s.mutableParameter, &s.keepParts, &s.clearanceEnabled, &s.notchUsed})
        *flag = Flag(*flag, 0);
    for (int32_t* flag : {&s.collisionDetection, &s.showPreview})
        *flag = Flag(*flag, 1);
    if (s.clearanceDirection < 0 || s.clearanceDirection > 2)
        s.clearanceDirection = 0;
}

// ---------------------------------------------------------------- outline

int32_t CountOutlineSegments(const ConeParams& cone)
{
    const double r = std::max(std::fabs(cone.innerRadius), std::fabs(cone.outerRadius));
    if (r == 0.0)
        return 1;
    double t = 0.01;
    if (t > r)
        t = r / 10.0;
    if (t == 0.0)
        t = 1.0;
    const double half = std::acos(std::clamp((r - t) / r, -1.0, 1.0));
    if (!(half > 0.0))
        return kMaxOutlineSegments;
    const double count = std::trunc(2.0 * kPi / (2.0 * half) - 0.5);
    return int32_t(std::clamp(count, 1.0, double(kMaxOutlineSegments)));
}

std::vector<Point> BuildEndOutline(double r, int32_t segments, double w, double h, double z, bool notch)
{
    std::vector<Point> outline;
    const double step = 2.0 * kPi / double(std::max(segments, 1));
    if (!notch) {
        for (int32_t i = 0;; ++i) {
            const double a = step * double(i);
            if (!(a < 2.0 * kPi) || std::fabs(2.0 * kPi - a) <= 0.00001)
                break;
            outline.push_back({r * std::sin(a), r * std::cos(a), z});
        }
        return outline;
    }
    const double x = std::clamp(w / (2.0 * r), -1.0, 1.0);
    const double opening = std::asin(x);
    const double g = std::trunc(opening / step);
    const double edge = r * std::sqrt(1.0 - x * x);
    outline.push_back({w / 2.0, r + h, z});
    outline.push_back({w / 2.0, edge, z});
    const double last = 2.0 * kPi - step * g;
    for (int32_t i = 0;; ++i) {
        const double a = step * (g + 1.0 + double(i));
        if (a > last + 1e-12)
            break;
        outline.push_back({r * std::sin(a), r * std::cos(a), z});
    }
    outline.push_back({-w / 2.0, edge, z});
    outline.push_back({-w / 2.0, r + h, z});
    return outline;
}

Frame ConeFrame(const ConeParams& cone)
{
    Frame frame;
    frame.z = Normalised(cone.axis);
    const bool nearZ = std::fabs(frame.z.z) >= std::cos(5.0 / kDegreesPerRadian);
    const Point reference = nearZ ? Point(1, 0, 0) : Point(0, 0, 1);
    frame.x = Normalised(Cross(frame.z, reference));
    frame.y = Cross(frame.x, frame.z);
    frame.origin = cone.basePoint;
    return frame;
}

ConeParams ExtendCone(const ConeParams& cone)
{
    ConeParams extended = cone;
    const bool outerLarger = cone.outerRadius > cone.innerRadius;
    const double s = std::min(cone.innerRadius, cone.outerRadius), b = std::max(cone.innerRadius, cone.outerRadius);
    const double d = (b - s) / 2.0, c = std::min(s, d);
    const double ratio = d == 0.0 ? 1.0 : c / d;
    double& smaller = outerLarger ? extended.innerRadius : extended.outerRadius;
    double& larger = outerLarger ? extended.outerRadius : extended.innerRadius;
    smaller = s - c;
    larger = b + d;
    const double k = outerLarger ? 1.0 : ratio;
    extended.basePoint = Sub(cone.basePoint, Scale(Normalised(cone.axis), 0.5 * k * cone.length));
    extended.length = cone.length * (1.0 + 0.5 + 0.5 * ratio);
    return extended;
}

ConeOutline BuildConeOutline(const ConeParams& cone, const ViewMapping& view)
{
    const int32_t segments = CountOutlineSegments(cone);
    const Frame frame = ConeFrame(cone);
    const double turn = ((cone.notchEnabled ? cone.notchAngle : 0.0) - 90.0) / kDegreesPerRadian;
    const double cosTurn = std::cos(turn), sinTurn = std::sin(turn);
    const auto place = [&](const Point& local) {
        const double x = local.x * cosTurn - local.y * sinTurn, y = local.x * sinTurn + local.y * cosTurn;
        const Point world = Add(frame.origin, Add(Scale(frame.x, x), Add(Scale(frame.y, y), Scale(frame.z, local.z))));
        return view ? view(world) : world;
    };
    ConeOutline outline;
    const auto end = [&](double radius, double z, std::vector<Point>& points, bool& single, Point& centre) {
        centre = place({0, 0, z});
        const double width = cone.notchWidthRatio * radius;
        if (radius < kSmallestDrawnRadius) {
            single = true;
            points.push_back(cone.notchEnabled ? place({0, cone.notchHeight, z}) : centre);
            return;
        }
        for (const Point& p : BuildEndOutline(radius, segments, width, cone.notchHeight, z, cone.notchEnabled))
            points.push_back(place(p));
    };
    end(cone.outerRadius, 0.0, outline.base, outline.baseIsPoint, outline.baseCentre);
    end(cone.innerRadius, cone.length, outline.far, outline.farIsPoint, outline.farCentre);
    return outline;
}

// ---------------------------------------------------------------- drawing

namespace {

POINT Pixel(const Point& p)
{
    return POINT{LONG(std::lround(p.x)), LONG(std::lround(p.y))};
}

void DrawClosed(HDC dc, const std::vector<Point>& points)
{
    if (points.size() < 2)
        return;
    std::vector<POINT> pixels;
    pixels.reserve(points.size() + 1);
    pixels.push_back(Pixel(points.back()));
    for (const Point& p : points)
        pixels.push_back(Pixel(p));
    ::Polyline(dc, pixels.data(), int(pixels.size()));
}

void DrawLine(HDC dc, const Point& a, const Point& b)
{
    const POINT from = Pixel(a), to = Pixel(b);
    ::MoveToEx(dc, from.x, from.y, nullptr);
    ::LineTo(dc, to.x, to.y);
}

// The outer tangents of two circles in the view's plane.
void DrawSideLines(HDC dc, const Point& c0, double r0, const Point& c1, double r1)
{
    const double dx = c1.x - c0.x, dy = c1.y - c0.y, distance = std::hypot(dx, dy);
    if (distance <= std::fabs(r0 - r1) || distance == 0.0)
        return;
    const double ux = dx / distance, uy = dy / distance, k = (r0 - r1) / distance, across = std::sqrt(1.0 - k * k);
    for (double side : {1.0, -1.0}) {
        const double nx = k * ux - side * across * uy, ny = k * uy + side * across * ux;
        DrawLine(dc, {c0.x + r0 * nx, c0.y + r0 * ny, 0}, {c1.x + r1 * nx, c1.y + r1 * ny, 0});
    }
}

} // namespace

void DrawConePreview(HDC dc, const ConeParams& cone, const ViewMapping& view, double scale, COLORREF lineColour)
{
    if (!dc)
        return;
    HPEN white = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN coloured = ::CreatePen(PS_SOLID, 1, lineColour);
    HGDIOBJ previous = ::SelectObject(dc, white);
    const ConeOutline shown = BuildConeOutline(cone, view);
    if (!shown.baseIsPoint)
        DrawClosed(dc, shown.base);
    if (!shown.farIsPoint)
        DrawClosed(dc, shown.far);
    const ConeParams extendedCone = ExtendCone(cone);
    const ConeOutline extended = BuildConeOutline(extendedCone, view);
    ::SelectObject(dc, coloured);
    if (!extended.baseIsPoint)
        DrawClosed(dc, extended.base);
    if (!extended.farIsPoint)
        DrawClosed(dc, extended.far);
    if (cone.notchEnabled && !extended.base.empty() && !extended.far.empty()) {
        const auto first = [](const std::vector<Point>& p, size_t i) { return p[std::min(i, p.size() - 1)]; };
        const auto last = [](const std::vector<Point>& p, size_t i) { return p[p.size() - 1 - std::min(i, p.size() - 1)]; };
        for (size_t i = 0; i < 2; ++i) {
            DrawLine(dc, first(extended.base, i), first(extended.far, i));
            DrawLine(dc, last(extended.base, i), last(extended.far, i));
        }
    }
    const double pixels = scale > 0.0 ? scale : 1.0;
    DrawSideLines(dc, extended.baseCentre, extendedCone.outerRadius / pixels, extended.farCentre,
                  extendedCone.innerRadius / pixels);
    ::SelectObject(dc, previous);
    ::DeleteObject(white);
    ::DeleteObject(coloured);
}

// ---------------------------------------------------------------- cones in the model

ConeServices& GetConeServices()
{
    static ConeServices services;
    return services;
}

int32_t CollectPerforatorCones(const CorvanCore::DataSet* set, std::vector<CorvanCore::IDataItem*>& items)
{
    const auto& isCone = GetConeServices().isCone;
    if (!set || !isCone)
        return 0;
    int32_t added = 0;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (item && isCone(item)) {
            items.push_back(item);
            ++added;
        }
    return added;
}

bool HasPerforatorCones(const CorvanCore::DataSet* set)
{
    std::vector<CorvanCore::IDataItem*> items;
    return CollectPerforatorCones(set, items) > 0;
}

void EndPerforatorMouseMode()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    if (mouse && mouse->GetActiveModeIndex() == Controller::kConeMode)
        mouse->PopMode(true);
}

// ---------------------------------------------------------------- controller

PerforatorData::PerforatorData()
{
    cone.innerRadius = 5000;
    cone.outerRadius = 10000;
    cone.length = 50000;
    cone.UpdateAngleFromRadii();
}

Controller::Controller() : m_data(new PerforatorData())
{
    Slot() = this;
    SetEnabled(true);
    if (CorvanCore::Database* database = ConeDatabase())
        if (auto* proxy = database->GetNotificationProxy())
            proxy->AddListener(this);
}

Controller::~Controller()
{
    EndPerforatorMouseMode();
    m_view = nullptr;
    m_active = false;
    if (Slot() == this)
        Slot() = nullptr;
    delete m_data;
}

Controller* Controller::GetInstance()
{
    return Slot();
}

void Controller::Dependent()
{
    m_data->cone.ApplyDependentValue();
    if (m_view)
        m_view->UpdateDependentValue();
}

void Controller::Preview()
{
    if (m_data->IsPreviewing())
        if (const auto& refresh = GetConeServices().refreshOverlays)
            refresh();
}

void Controller::SetOuterRadius(double radius)
{
    m_data->cone.outerRadius = radius;
    m_data->cone.UpdateNotchRatios();
    Dependent();
    Preview();
}

void Controller::SetInnerRadius(double radius)
{
    m_data->cone.innerRadius = radius;
    Dependent();
    Preview();
}

void Controller::SetAngle(double degrees)
{
    m_data->cone.angle = degrees;
    Dependent();
    Preview();
}

void Controller::SetNotchWidth(double width)
{
    m_data->cone.notchWidth = width;
    m_data->cone.UpdateNotchRatios();
    Preview();
}

void Controller::SetNotchHeight(double height)
{
    m_data->cone.notchHeight = height;
    m_data->cone.UpdateNotchRatios();
    Preview();
}

bool Controller::PlaceCone(const Point& axis, const Point& basePoint, int32_t pickedItem)
{
    ConeParams& cone = m_data->cone;
    cone.basePoint = basePoint;
    cone.axis = axis;
    cone.pickedItem = pickedItem;
    double length = cone.length;
    const auto& compute = GetConeServices().computeLength;
    if (!compute || !compute(cone, length))
        return false;
    cone.length = length;
    Dependent();
    return true;
}

void Controller::Finish()
{
    CorvanCore::Database* database = ConeDatabase();
    CorvanCore::DataSet* active = database ? database->GetActiveDataSet() : nullptr;
    // No keeps the placed cones and the dialog.
    if (HasPerforatorCones(active) && m_view && !m_view->AskQuestion())
        return;
    if (const auto& remove = GetConeServices().removeCones)
        remove(active);
    EndPerforatorMouseMode();
    m_data->cone.basePoint = Point();
    if (IDialogView* view = m_view) {
        m_view = nullptr;
        view->Close();
    }
    m_view = nullptr;
    m_active = false;
}

void Controller::CloseWithCones(bool everyDataSet)
{
    EndPerforatorMouseMode();
    CorvanCore::Database* database = ConeDatabase();
    if (const auto& remove = GetConeServices().removeCones; remove && database) {
        if (everyDataSet) {
            remove(database->GetMainDataSet());
            for (CorvanCore::DataSet* set : database->GetDataSets())
                if (set != database->GetMainDataSet())
                    remove(set);
        } else {
            remove(database->GetActiveDataSet());
        }
    }
    if (IDialogView* view = m_view) {
        m_view = nullptr;
        m_active = false;
        view->Close();
    }
}

void Controller::OnNotify(INotification* notification)
{
    namespace N = CorvanCore::Notifications;
    const auto& isCone = GetConeServices().isCone;
    if (auto* added = dynamic_cast<N::NewObjectNotificationT<CorvanCore::IDataItem>*>(notification)) {
        if (isCone && isCone(added->GetObject())) {
            Dependent();
            if (m_view)
                m_view->EnableOk(true);
            if (const auto& redraw = GetConeServices().redrawViews)
                redraw();
        }
        return;
    }
    if (auto* deleted = dynamic_cast<N::ObjectDeletedNotificationT<CorvanCore::IDataItem>*>(notification)) {
        if (isCone && isCone(deleted->GetObject())) {
            CorvanCore::Database* database = ConeDatabase();
            if (m_view)
                m_view->EnableOk(HasPerforatorCones(database ? database->GetActiveDataSet() : nullptr));
        } else {
            CloseWithCones(false);
        }
        return;
    }
    if (dynamic_cast<N::DataSetActivated*>(notification)) {
        CloseWithCones(true);
        return;
    }
    if (dynamic_cast<N::ChangeNotificationT<CorvanCore::DataSet>*>(notification) ||
        dynamic_cast<N::ObjectsChangedNotificationT<CorvanCore::DataSet>*>(notification)) {
        CloseWithCones(false);
        return;
    }
    if (auto* done = dynamic_cast<N::OperationCompleted*>(notification))
        if (done->GetChanges() & N::ActiveDataSetChanged)
            CloseWithCones(true);
}

} // namespace Perforator
