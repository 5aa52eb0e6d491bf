#include "model/exchange/MCameraInteraction.h"

#include <algorithm>
#include <cmath>

#include "model/exchange/MScene.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr float kPi = 3.1415927f;
constexpr float kDegreesPerRadian = 57.29578f;

float Distance(int64_t dx, int64_t dy)
{
    return std::sqrt(float(dx * dx + dy * dy));
}
} // namespace

MCameraInteraction::~MCameraInteraction() = default;

bool MCameraInteraction::_IsOutside(const POINT& point) const
{
    const int32_t hw = _HalfWidth(), hh = _HalfHeight();
    const int32_t half = (LockFlags & MScene::LockCameraRotation) ? std::min(hw, hh) : std::max(hw, hh);
    const float radius = RadiusFraction * float(half);
    const float d = Distance(int64_t(point.x) - hw, int64_t(point.y) - hh);
    return !(radius >= d);
}

float MCameraInteraction::_AngleAroundCentre(const POINT& point) const
{
    const int64_t dx = int64_t(point.x) - _HalfWidth();
    const int64_t dy = int64_t(point.y) - _HalfHeight();
    if (dy == 0)
        return dx > 0 ? 0.0f : kPi;
    const float quotient = float(dx) / Distance(dx, dy);
    const float angle = std::acos(quotient);
    return dy > 0 ? angle : float(kTwoPi - double(angle));
}

void MCameraInteraction::Begin(const RECT& view, const POINT& point)
{
    m_view = view;
    m_last = point;
    if (_IsOutside(point) && !(LockFlags & MScene::LockCameraRotationAroundZ))
        Mode = ModeRoll;
    else if (LockFlags & MScene::LockCameraRotation)
        return;
    else
        Mode = ModeRotate;
    StartAngle = _AngleAroundCentre(point);
}

void MCameraInteraction::Move(const POINT& point)
{
    if (Mode == ModeRoll) {
        if (LockFlags & MScene::LockCameraRotationAroundZ)
            return;
        RotateX = RotateY = 0.0f;
        CurrentAngle = _AngleAroundCentre(point);
        RotateZ = (StartAngle - CurrentAngle) * kDegreesPerRadian;
        StartAngle = CurrentAngle;
        return;
    }
    if (Mode != ModeRotate || (LockFlags & MScene::LockCameraRotation))
        return;
    // An empty view (no height, no radius) has no degrees per pixel: keep the amounts.
    const float radius = RadiusFraction * float(std::min(_HalfWidth(), _HalfHeight()));
    if (!(radius > 0.0f))
        return;
    const float scale = 90.0f / radius;
    RotateZ = 0.0f;
    RotateY = float(int64_t(point.x) - m_last.x) * scale;
    RotateX = float(int64_t(point.y) - m_last.y) * scale;
    m_last = point;
}

void MCameraInteraction::Zoom(const POINT& point)
{
    if ((LockFlags & MScene::LockCameraZoom) || Mode != ModeZoom)
        return;
    const int64_t height = int64_t(m_view.bottom) - m_view.top;
    if (height == 0)
        return;
    const float z = float(int64_t(m_last.y) - point.y) / float(height) * 8.0f;
    ZoomFactor = z >= 0.0f ? z + 1.0f : 1.0f / (1.0f - z);
    m_last = point;
}
