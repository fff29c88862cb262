// The six lists of the window and the actions on their rows. The same order indexes the
// lists, their layout and columns, and the edit dialog templates, so the pure code (cell
// texts, layer arithmetic) names a list without knowing the window.
#pragma once

#include <cstdint>

enum ListKind : int32_t {
    LIST_NONE = -1,     // no list yet
    LIST_CURRENT = -1,  // in a call: the list the user last worked in
    LIST_VISIBILITY = 0,
    LIST_PRESSURE = 1,
    LIST_TEMPERATURE = 2,
    LIST_STATION = 3,
    LIST_CLOUD = 4,
    LIST_WINDS = 5,
};
constexpr int LIST_COUNT = 6;

inline bool IsListKind(int32_t value) { return value >= 0 && value < LIST_COUNT; }

enum EditAction : int32_t {
    ACTION_NONE = -1,
    ACTION_SELECT = 0,
    ACTION_EDIT = 1,
    ACTION_INSERT = 2,
    ACTION_DELETE = 3,
};
