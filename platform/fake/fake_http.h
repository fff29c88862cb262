// A fake of platform/http.h for the unit tests: PlatformHttpGet answers from a script of
// replies, in order, and records every request; the fetch worker completes only when a test
// says so (FakeFetchComplete), recording the message it would post. Reset with
// FakeHttpReset(). Linked by the tests that fetch (nimbrel_fake_http), so that a test of a
// real implementation can link the fakes of the other interfaces without this one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/http.h"

struct FakeHttpReply {
    uint8_t Failure = HTTP_ANSWERED;  // HttpFailure; anything but HTTP_ANSWERED brings no answer
    int32_t Status = 200;
    std::string Body;
    std::string RetryAfter;  // empty: no header
    bool BodyComplete = true;
    std::string Message;  // for a failure; empty: a plain text of the kind
};

struct FakeHttpCall {
    std::string Url;
    std::string UserAgent;
    uint32_t TimeLimitMs;
    size_t BodySize;  // the caller's buffer
};

struct FakeFetchPost {
    WindowHandle Window;
    uint32_t Message;
    uint32_t Generation;
};

struct FakeHttpState {
    std::vector<FakeHttpReply> Replies;  // answered in order; past the end a HTTP_OTHER failure
    size_t NextReply = 0;
    std::vector<FakeHttpCall> Calls;

    // The worker: the request handed over and not yet completed, and the posts made.
    bool FetchPending = false;
    HttpRequest PendingRequest{};
    std::vector<FakeFetchPost> Posts;
};

extern FakeHttpState FakeHttp;
void FakeHttpReset();
// Completes the fetch handed to the worker: it is fetched through PlatformHttpGet (the
// script) and the done message recorded in Posts. False when none was pending.
bool FakeFetchComplete();
