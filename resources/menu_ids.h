/* Menu command ids, shared by the program and its resource script (plain defines,
   so the resource compiler reads them too). */
#pragma once

#define IDM_EXIT 101
#define IDM_REFRESH 102
#define IDM_ABOUT 103
#define IDM_AUTOREFRESH 105
#define IDM_CLEAR_ALL 40007
#define IDM_AUTOCONNECT 40012
#define IDM_CONNECT 40013
#define IDM_DISCONNECT 40014
#define IDM_GLOBAL 40015

// Keeping and restoring weather: the File items, and the Edit menu.
#define IDM_OPEN_WEATHER 40101
#define IDM_SAVE_WEATHER 40102
#define IDM_UNDO 40103
#define IDM_REDO 40104
#define IDM_COPY_METAR 40105
#define IDM_SET_METAR 40106
// Posted by the program to itself, in no menu: carry on with an opened file or a report
// once the message loop runs again (not inside a refresh).
#define IDM_KEEP_CONTINUE 40110

// The View menu: the side view pane beside the lists, shown or hidden.
#define IDM_SIDE_VIEW 40120

// Real weather: one station's latest report into Set from METAR, following the reports
// around the aircraft, and the model's winds aloft above them (checked items).
#define IDM_REAL_WEATHER 40130
#define IDM_FOLLOW_WEATHER 40131
#define IDM_WINDS_ALOFT 40132
