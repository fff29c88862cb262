// The calls that fetch every report within a radius of a point. The service answers an area
// with REPORT_ANSWER_CAP reports at most and drops the rest without a word, so an answer that
// reaches the cap splits its box into four, each asked on its own, down to a floor; the box
// nearest the centre is asked next, so that what a cap or a full table leaves out lies
// farthest away, and is said. Pure: the caller makes the calls, in following and in
// nimbrel-weather fetch alike.
#pragma once

#include <cstdint>

#include "realweather/report_source.h"

// A box this many degrees high or wide (or less) is not split again.
constexpr double AREA_SPLIT_FLOOR_DEGREES = 0.5;
// Boxes waiting to be asked at most; a split that finds no room leaves its box's stations out.
constexpr int32_t AREA_PLAN_BOXES = 64;

struct AreaPlan {
    double Latitude, Longitude;  // the centre
    GeoBox Waiting[AREA_PLAN_BOXES];
    int32_t WaitingCount;
    int32_t Splits;
    // Stations may have been left out (an answer at the cap that could not be split, reports
    // with no room in the table), at LeftOutBeyondNm from the centre or farther.
    bool LeftOut;
    double LeftOutBeyondNm;
};

// The plan for the circle: its one box, or two across the 180th meridian. False for a centre
// or radius that is no number or out of range.
bool AreaPlanStart(AreaPlan* plan, double latitude, double longitude, double radiusNm);

// The box to ask next, the nearest of those waiting (taken out of the plan); false when none is left.
bool AreaPlanTake(AreaPlan* plan, GeoBox* box);

// The answer for box came with this many report lines; tableFull: reports of it found no room
// in the table. An answer at the cap splits its box into four that wait their turn (unless
// the box is at the floor or the plan has no room: its stations may be left out then). A full
// table ends the plan: the boxes still waiting are left out.
void AreaPlanAnswered(AreaPlan* plan, const GeoBox& box, int32_t reportLines, bool tableFull);

// Great-circle distance in nautical miles.
double DistanceNm(double latitude1, double longitude1, double latitude2, double longitude2);
// From a point to the nearest point of a box (0 inside it).
double DistanceToBoxNm(double latitude, double longitude, const GeoBox& box);
