// One HTTP GET, the way Nimbrel fetches weather reports: a URL (http:// or https://), a
// User-Agent, an overall time limit for the whole fetch (connect, send and receive
// together, however slowly the server answers), and a body cap beyond which the answer is
// refused whole rather than cut. The product links WinHTTP (win32/), nimbrel-weather on
// Linux libcurl (curl/), the tests a fake that answers from a script (fake/).
//
// The window never waits for the network: it hands one request at a time to a worker
// thread (PlatformFetchStart) and learns of the answer by a posted message, after which
// PlatformFetchTake hands the answer over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel.h"

constexpr uint32_t HTTP_TIME_LIMIT_MS = 15000;       // from the connection to the last byte
constexpr size_t HTTP_BODY_LIMIT = 2 * 1024 * 1024;  // a larger body is refused, not cut
constexpr size_t HTTP_URL_SIZE = 4096;               // with its terminating 0
constexpr size_t HTTP_USER_AGENT_SIZE = 64;
constexpr size_t HTTP_RETRY_AFTER_SIZE = 64;
constexpr size_t HTTP_MESSAGE_SIZE = 256;
// Redirects followed at most in one fetch, never one from https to http: past them, or to
// http, the fetch fails ("too many redirects", "redirected from https to http").
constexpr unsigned HTTP_MAX_REDIRECTS = 5;

// Why a fetch brought no answer. An answer with any status (a 404, a 500) is HTTP_ANSWERED.
enum HttpFailure : uint8_t {
    HTTP_ANSWERED = 0,
    HTTP_TIMED_OUT = 1,        // the overall limit passed
    HTTP_CANNOT_CONNECT = 2,   // refused, unreachable, reset
    HTTP_NAME_NOT_FOUND = 3,   // the host name does not resolve
    HTTP_TLS_UNAVAILABLE = 4,  // this system cannot speak the TLS the server requires
    HTTP_TLS_FAILED = 5,       // the handshake or the certificate failed
    HTTP_TOO_LARGE = 6,        // the body passed HTTP_BODY_LIMIT (or the caller's buffer)
    HTTP_CANCELLED = 7,
    HTTP_OTHER = 8,
    // The connection closed before the body's announced length (or, chunked, its last chunk)
    // came: what came is dropped, since a cut report can read as other weather.
    HTTP_CUT_SHORT = 9,
};

struct HttpRequest {
    char Url[HTTP_URL_SIZE];  // 0-terminated
    // The program and its version, "Nimbrel/" NIMBREL_VERSION_STRING (version.h); 0-terminated.
    char UserAgent[HTTP_USER_AGENT_SIZE];
    // The overall limit in milliseconds; 0 means HTTP_TIME_LIMIT_MS. Tests shorten it.
    uint32_t TimeLimitMs;
};

struct HttpAnswer {
    uint8_t Failure;  // HttpFailure
    // The status of the answer (200, 204, 429, ...); 0 when no answer came.
    int32_t Status;
    // The Retry-After header's value as sent (for ParseRetryAfter: seconds), empty when the
    // answer had none; 0-terminated, cut to its size.
    char RetryAfter[HTTP_RETRY_AFTER_SIZE];
    size_t BodyLength;  // bytes in the caller's body buffer
    // The body surely ends where the server meant it to: all of its announced length came, or
    // its last chunk, or (a body ended by the close of the connection, whose end cannot be
    // told from a break) it ends with a line feed. 0 when its last line may be cut.
    uint8_t BodyComplete;
    // For a failure, a short plain text that completes "Could not reach HOST: ..." ("timed
    // out", "connection refused"); empty for an answer.
    char Message[HTTP_MESSAGE_SIZE];
};

// Makes one GET and waits for it (at most the request's limit, a little more for the
// system to give up). The body goes into body (bodySize bytes at most, HTTP_BODY_LIMIT at
// most used); a body that does not fit leaves HTTP_TOO_LARGE and no body, a body cut short
// of its announced length or last chunk HTTP_CUT_SHORT and no body. Returns true when
// an answer came (any status), false with answer->Failure and answer->Message set
// otherwise. Portable callers (nimbrel-weather) call this on their own thread.
bool PlatformHttpGet(const HttpRequest& request, char* body, size_t bodySize, HttpAnswer* answer);

// ---- The fetch worker: the window's way to the network --------------------------------

// The message posted to the window when a fetch ends (WM_APP + 0x40); wParam carries the
// generation of the fetch. The window then calls PlatformFetchTake.
constexpr uint32_t PLATFORM_FETCH_DONE_MESSAGE = 0x8000 + 0x40;

// What PlatformFetchTake hands over. Body points into the worker's buffer, which stays the
// window's until the next PlatformFetchStart.
struct FetchResult {
    uint32_t Generation;
    HttpAnswer Answer;
    const char* Body;
};

// Hands one request to the worker (started on the first call), which fetches it and posts
// PLATFORM_FETCH_DONE_MESSAGE to window. Returns the fetch's generation (never 0), or 0
// when the worker is still busy (a fetch in flight, or a cancelled one not yet ended: its
// message has not been taken) or cannot be started.
uint32_t PlatformFetchStart(WindowHandle window, const HttpRequest& request);

// Drops the fetch in flight, if any: its answer is discarded unread when it arrives
// (PlatformFetchTake returns false for it). The worker stays busy until that happens.
void PlatformFetchCancel();

// After PLATFORM_FETCH_DONE_MESSAGE: takes the answer. True with the result of the current
// fetch; false for a cancelled fetch or when no answer waits. Either way the worker is free
// for the next PlatformFetchStart.
bool PlatformFetchTake(FetchResult* result);
