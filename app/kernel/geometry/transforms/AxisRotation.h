#pragma once
// Rotations of a 3x3 float matrix about the coordinate axes, as the camera's rotation is
// built and updated, and the three axis angles that build a matrix again.

// Rotates the matrix in place about axis 0, 1 or 2 by the angle (degrees, counter-clockwise
// seen from the axis tip): every column's two other components turn; any other axis leaves
// the matrix as it is.
void RotateMatrixAboutAxis(int axis, float matrix[3][3], double degrees);

// The angles x, y, z (degrees) for which rotating the identity about axis 2 by z, then about
// axis 1 by y, then about axis 0 by x (RotateMatrixAboutAxis) gives the rotation matrix;
// y lies in [-90, 90]. Where y is +-90 degrees only x + z (or x - z) is fixed: z is 0 then.
void ExtractEulerAngles(const float matrix[3][3], double& x, double& y, double& z);
