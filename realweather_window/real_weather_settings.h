// Where real weather comes from, as the settings file says: the report source in the form a
// use needs, the settings keys of real weather, and the User-Agent of its requests.
#pragma once

#include "realweather/report_source.h"

// Settings keys of real weather ("Settings" section of Nimbrel.ini).
extern const char* const REPORT_SOURCE_KEY;        // "ReportSource": a URL template
extern const char* const FOLLOW_MINUTES_KEY;       // "FollowMinutes"
extern const char* const FOLLOW_RADIUS_KEY;        // "FollowRadiusNm"
extern const char* const FOLLOW_WEATHER_KEY;       // "FollowRealWeather": 1 on, 0 off
extern const char* const REAL_WEATHER_USER_AGENT;  // "Nimbrel/1.0.0"

// The settings file's report source in the form a use needs: stations ({ids} or {icao}) for
// one station, an area ({bbox}) for following. A template of the service's other form is
// turned ("ids={ids}" and "bbox={bbox}" are one service's two queries); an empty setting is
// the service's default. False when the setting is no source or has no such form ({icao}
// has no area form).
bool ReportSourceFromText(const char* text, bool wantArea, ReportSource* source);
bool LoadReportSource(bool wantArea, ReportSource* source);
