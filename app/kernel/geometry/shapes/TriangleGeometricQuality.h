#pragma once
// Shape and size measures of a triangle from its three corners alone, chosen by a code
// from 1 to 20; the mesh's own rating (kernel/reduction/MStlTriangleQuality.h) adds the
// codes that need a triangle's neighbourhood. Lengths are in the corners' coordinate
// units: the thresholds below (1 for an edge, 2^-26 for an edge at a corner) are too.
//
//  1  radius ratio 8(s-a)(s-b)(s-c)/(abc), 0..1; 0 with an edge shorter than 1
//  2  shortest / longest edge (0 when the longest is 0); 14 is the same
//  3  area x 4/sqrt(3) / longest^2, 0..1; 0 with an edge shorter than 1
//  4  code 3 x sqrt(3)/2, that is 2 area / longest^2
//  5  distance of P2 from the apex of the equilateral triangle on P0P1 (not normalised)
//  6  area over the area of the equilateral triangle in the same circumcircle, 0..1
//  7  smallest angle / 60 degrees, 0..1          8  (180 - largest angle) / 120 degrees, 0..1
//  9  smallest angle in degrees                  10 largest angle in degrees
// 11  height onto the longest edge (2 area / longest)
// 12  shortest edge                              16 longest edge
// 13  smallest / largest angle, 0..1
// 15  1 - max((largest - 60) / 120, (60 - smallest) / 60), 0..1
// 20  2 sqrt(3) inradius / longest edge
// Every other code rates 0. The angle codes rate 0 when an edge at a corner is shorter
// than 2^-26 (7 and 9 too: a corner without an angle has none to report).
double TriangleGeometricQuality(int code, const double p0[3], const double p1[3], const double p2[3]);
