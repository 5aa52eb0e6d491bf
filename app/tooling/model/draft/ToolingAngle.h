#pragma once
// A horizontal direction as a unit vector and its angle in degrees: the direction in which
// parting planes are projected.

class MToolingAngle {
public:
    MToolingAngle() = default;
    virtual ~MToolingAngle() = default;

    // Normalises (x, y) and takes its angle from the +x axis, -180 to 180 degrees; false,
    // with nothing changed, for the zero vector (or one whose length is not finite).
    bool SetDirection(double x, double y);

    double dirX = 1;
    double dirY = 0;
    double angle = 0;
};
