#include "kernel/geometry/transforms/AxisRotation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kDegrees = 180.0 / 3.141592653589793;

} // namespace

void RotateMatrixAboutAxis(int axis, float matrix[3][3], double degrees)
{
    if (axis < 0 || axis > 2)
        return;
    const double radians = degrees * kPi / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    for (int column = 0; column < 3; ++column) {
        const double a = matrix[i][column], b = matrix[j][column];
        matrix[i][column] = float(c * a - s * b);
        matrix[j][column] = float(s * a + c * b);
    }
}

void ExtractEulerAngles(const float m[3][3], double& x, double& y, double& z)
{
    // The matrix is Rx(x) Ry(y) Rz(z): its first row is (cy cz, -cy sz, sy), its last
    // column (sy, -sx cy, cx cy).
    const double sy = std::clamp(double(m[0][2]), -1.0, 1.0);
    y = std::asin(sy) * kDegrees;
    const double cy = std::hypot(double(m[0][0]), double(m[0][1]));
    if (cy > 1e-6) {
        x = std::atan2(-double(m[1][2]), double(m[2][2])) * kDegrees;
        z = std::atan2(-double(m[0][1]), double(m[0][0])) * kDegrees;
    } else {
        // Gimbal lock: with z = 0 the second column is (0, cx, sx).
        x = std::atan2(double(m[2][1]), double(m[1][1])) * kDegrees;
        z = 0.0;
    }
}
