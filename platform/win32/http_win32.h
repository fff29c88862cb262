// The decisions inside PlatformHttpGet through WinHTTP (http_win32.cpp) that its unit tests
// make without a server: what an error means, and why a redirect was not followed.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/http.h"

// Where a call failed. It matters for TLS: the handshake of an https request is made while
// the request is sent (or, after a redirect to https, while the answer is awaited), and once
// the body has begun the secure channel was there.
enum HttpStep : uint8_t { HTTP_STEP_SETUP, HTTP_STEP_SEND, HTTP_STEP_RECEIVE, HTTP_STEP_BODY };

// WinHTTP speaks TLS 1.2 from Windows 7 (6.1) on, when asked as PlatformHttpGet does.
bool SystemSpeaksTls12();

// Fills answer with the failure and message for a WinHTTP (or socket) error code, on an
// https URL or not, on a system that speaks TLS 1.2 or not. Returns false.
bool HttpFailFromError(DWORD error, HttpStep step, bool https, bool speaksTls12, HttpAnswer* answer);

// Why WinHTTP stopped at a redirect to location (0-terminated, may be empty) after
// following `followed` of them, the last from an https URL or not: "too many redirects",
// "redirected from https to http", or that it could not be followed.
const char* RedirectRefusal(bool fromHttps, const wchar_t* location, unsigned followed);
