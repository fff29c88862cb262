// What nimbrel-weather's commands that fetch share: the User-Agent the services ask for, a
// clock that never goes back for their schedules, and the first line of an answer for a
// message. Portable C++ only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/http.h"
#include "version.h"  // generated into the build tree

// The project's name and version first, as the services ask, then which of its programs.
constexpr const char* NIMBREL_WEATHER_USER_AGENT = "Nimbrel/" NIMBREL_VERSION_STRING " (nimbrel-weather)";
static_assert(std::char_traits<char>::length(NIMBREL_WEATHER_USER_AGENT) < HTTP_USER_AGENT_SIZE,
              "the User-Agent must fit");

// Seconds of a clock that never goes back (for the schedules' holds and rates).
int64_t MonotonicSeconds();
// Waits until that second of MonotonicSeconds.
void SleepUntil(int64_t second);

// The first line of a body for a message, or what it is when it is no text ("1234 bytes that
// are no text").
void AnswerFirstLine(const char* body, size_t length, char* out, size_t outSize);
