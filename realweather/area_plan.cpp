// The calls that fetch every report within a radius (see area_plan.h).
#include "realweather/area_plan.h"

#include <cmath>

#include "realweather/report_answer.h"

namespace {

// The earth's radius in nautical miles: DistanceNm multiplies the central angle in radians by it
// to get a distance.
constexpr double EARTH_RADIUS_NM = 3440.065;

// Keeps LeftOutBeyondNm at the smallest distance of any box left out so far, so that everything
// left out lies at that distance or farther. The first box sets it whatever its value, because
// LeftOut is still false then; boxes at 120 nm and then 80 nm leave 80.
void LeaveOut(AreaPlan* plan, const GeoBox& box) {
    const double distance = DistanceToBoxNm(plan->Latitude, plan->Longitude, box);
    if (!plan->LeftOut || distance < plan->LeftOutBeyondNm) plan->LeftOutBeyondNm = distance;
    plan->LeftOut = true;
}

// The box's four quarters wait their turn; false when the plan has no room for them.
bool Split(AreaPlan* plan, const GeoBox& box) {
    // Checked before anything is written, so Waiting is never overrun: with 62 boxes waiting, 62 +
    // 4 = 66 exceeds 64, and the caller leaves the box out instead.
    if (plan->WaitingCount + 4 > AREA_PLAN_BOXES) return false;
    const double midLat = (box.MinLat + box.MaxLat) / 2;
    const double midLon = (box.MinLon + box.MaxLon) / 2;
    const GeoBox quarters[4] = {{box.MinLat, box.MinLon, midLat, midLon},
                                {box.MinLat, midLon, midLat, box.MaxLon},
                                {midLat, box.MinLon, box.MaxLat, midLon},
                                {midLat, midLon, box.MaxLat, box.MaxLon}};
    // The quarters' order does not matter: AreaPlanTake picks among all waiting boxes by distance.
    for (const GeoBox& quarter : quarters) plan->Waiting[plan->WaitingCount++] = quarter;
    ++plan->Splits;
    return true;
}

}  // namespace

double DistanceNm(double latitude1, double longitude1, double latitude2, double longitude2) {
    const double toRadians = 3.14159265358979323846 / 180.0;
    const double a = std::sin((latitude2 - latitude1) * toRadians / 2);
    const double c = std::sin((longitude2 - longitude1) * toRadians / 2);
    const double h = a * a + std::cos(latitude1 * toRadians) * std::cos(latitude2 * toRadians) * c * c;
    // The haversine formula; rounding can push h a hair above 1, where asin would give no number,
    // so it is held at 1.
    return 2 * EARTH_RADIUS_NM * std::asin(std::sqrt(h > 1.0 ? 1.0 : h));
}

double DistanceToBoxNm(double latitude, double longitude, const GeoBox& box) {
    // Latitude is simply clamped into the box; longitude needs the wrap-around below.
    const double lat = latitude < box.MinLat ? box.MinLat : latitude > box.MaxLat ? box.MaxLat : latitude;
    double lon = longitude;
    if (longitude < box.MinLon || longitude > box.MaxLon) {
        // The nearer edge, the other way round the earth if that is shorter.
        auto apart = [](double a, double b) {
            const double d = std::fabs(a - b);
            return d > 180.0 ? 360.0 - d : d;
        };
        // For longitude -175 and a box from 170 to 180, apart gives 15 to MinLon and 5 to MaxLon,
        // so the edge at 180 is measured.
        lon = apart(longitude, box.MinLon) <= apart(longitude, box.MaxLon) ? box.MinLon : box.MaxLon;
    }
    // Inside the box lat and lon equal the point itself, so the distance is 0.
    return DistanceNm(latitude, longitude, lat, lon);
}

bool AreaPlanStart(AreaPlan* plan, double latitude, double longitude, double radiusNm) {
    *plan = AreaPlan{};
    plan->Latitude = latitude;
    plan->Longitude = longitude;
    plan->WaitingCount = ReportBoxesAroundCircle(latitude, longitude, radiusNm, plan->Waiting);
    // False when ReportBoxesAroundCircle yields no box for this centre and radius.
    return plan->WaitingCount > 0;
}

bool AreaPlanTake(AreaPlan* plan, GeoBox* box) {
    if (plan->WaitingCount <= 0 || plan->WaitingCount > AREA_PLAN_BOXES) return false;
    int32_t nearest = 0;
    double nearestNm = DistanceToBoxNm(plan->Latitude, plan->Longitude, plan->Waiting[0]);
    for (int32_t i = 1; i < plan->WaitingCount; ++i) {
        const double distance = DistanceToBoxNm(plan->Latitude, plan->Longitude, plan->Waiting[i]);
        if (distance < nearestNm) nearest = i, nearestNm = distance;
    }
    *box = plan->Waiting[nearest];
    // The last box fills the hole, so taking costs no shifting; order is lost, which is fine since
    // every take scans them all.
    plan->Waiting[nearest] = plan->Waiting[--plan->WaitingCount];
    return true;
}

void AreaPlanAnswered(AreaPlan* plan, const GeoBox& box, int32_t reportLines, bool tableFull) {
    if (tableFull) {
        LeaveOut(plan, box);
        // A full table means none of these boxes' reports could be kept either, so each counts
        // toward the left-out distance.
        for (int32_t i = 0; i < plan->WaitingCount && i < AREA_PLAN_BOXES; ++i)
            LeaveOut(plan, plan->Waiting[i]);
        plan->WaitingCount = 0;
        return;
    }
    // Fewer lines than the cap: the answer holds every report of the box, and nothing more is to
    // do.
    if (reportLines < REPORT_ANSWER_CAP) return;
    // Both sides must be at the floor: a box 1 by 0.4 degrees is still split, into four of 0.5 by
    // 0.2.
    const bool atFloor = box.MaxLat - box.MinLat <= AREA_SPLIT_FLOOR_DEGREES &&
                         box.MaxLon - box.MinLon <= AREA_SPLIT_FLOOR_DEGREES;
    if (atFloor || !Split(plan, box)) LeaveOut(plan, box);
}
