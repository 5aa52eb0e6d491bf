#pragma once
// Least-squares plane through points from running moments, and the best
// circle through points in space (a plane fit, then a plane fit on the unit
// sphere after an inverse stereographic projection).
#include "kernel/geometry/MMPoint.h"

#include <cstdint>

struct MMPlaneFit {
    MMPoint3d<double> normal;
    double offset = 0.0; // normal . p + offset = 0
    bool valid = false;
    bool statisticsValid = false;
    bool degenerate = false;
    uint32_t count = 0;
    double sumX = 0.0, sumY = 0.0, sumZ = 0.0;
    double sumXX = 0.0, sumYY = 0.0, sumZZ = 0.0;
    double sumXY = 0.0, sumXZ = 0.0, sumYZ = 0.0;
    double rmsDistance = 0.0;
    double maxDistance = 0.0;

    void AddPoint(double x, double y, double z);
    // Solves the plane of the points added so far; returns the negated centroid.
    MMPoint3d<double> ComputePlane();
    // Fits [first, last) from scratch, with the distance statistics.
    void FitPlane(const MMPoint3d<double>* first, const MMPoint3d<double>* last);
    // The plane from the moments about the origin.
    void ComputePlaneUncentred();

private:
    void ResetSums();
};

struct MMCircleFit {
    MMPoint3d<double> centre;
    MMPoint3d<double> normal;
    double radius = 0.0;
    bool valid = false;
    bool degenerate = false;
    double planeRms = 0.0;
    double meanRadialDeviation = 0.0;
    double planeMaxDistance = 0.0;
    double maxRadialDeviation = 0.0;

    // Points on one line leave `valid` false.
    void Fit(const MMPoint3d<double>* first, const MMPoint3d<double>* last);
};
