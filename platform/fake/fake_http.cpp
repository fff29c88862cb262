/*
 * Plays the platform HTTP interface from a script for tests. PlatformHttpGet records each request
 * in FakeHttp.Calls and answers with the next scripted reply. The fetch worker is a single slot:
 * PlatformFetchStart fills it, FakeFetchComplete runs it through PlatformHttpGet into a static
 * body buffer, and PlatformFetchTake empties it. Generations tie each answer to the start that
 * made it, so PlatformFetchCancel can drop that answer without the caller seeing it. All state is
 * global, so a test calls FakeHttpReset before scripting replies.
 */
#include "platform/fake/fake_http.h"

#include <cstdio>
#include <cstring>

FakeHttpState FakeHttp;

namespace {

// Gives the message used when a scripted failure has none of its own, and when a body exceeds the
// caller's capacity; any unlisted kind reads "failed".
const char* KindText(uint8_t failure) {
    switch (failure) {
        case HTTP_TIMED_OUT:
            return "timed out";
        case HTTP_CANNOT_CONNECT:
            return "connection refused";
        case HTTP_NAME_NOT_FOUND:
            return "host name not found";
        case HTTP_TLS_UNAVAILABLE:
            return "secure connections (TLS) are not available";
        case HTTP_TLS_FAILED:
            return "the secure connection (TLS) failed";
        case HTTP_TOO_LARGE:
            return "the answer is larger than 2 MB";
        case HTTP_CANCELLED:
            return "cancelled";
        case HTTP_CUT_SHORT:
            return "the answer was cut short";
        default:
            return "failed";
    }
}

// The worker's side, as the real one keeps it: one buffer handed over whole.
struct FakeWorker {
    WindowHandle Window = 0;
    uint32_t Generation = 0;  // of the fetch last started
    uint32_t Cancelled = 0;   // a generation dropped by PlatformFetchCancel
    bool AnswerWaiting = false;
    FetchResult Result{};
    char Body[HTTP_BODY_LIMIT];
};
// The only worker slot; a second fetch is refused until the answer of the first has been taken.
FakeWorker Worker;

}  // namespace

// Body keeps its old bytes; every other worker field and the whole scripted state go back to their
// defaults.
void FakeHttpReset() {
    FakeHttp = FakeHttpState();
    Worker.Window = 0;
    Worker.Generation = 0;
    Worker.Cancelled = 0;
    Worker.AnswerWaiting = false;
    Worker.Result = FetchResult{};
}

bool PlatformHttpGet(const HttpRequest& request, char* body, size_t bodySize, HttpAnswer* answer) {
    // The answer is zeroed first, so a failure leaves Status, RetryAfter and BodyLength at zero or
    // empty.
    std::memset(answer, 0, sizeof *answer);
    FakeHttp.Calls.push_back({request.Url, request.UserAgent, request.TimeLimitMs, bodySize});
    FakeHttpReply reply;
    // Past the end of the script each call fails with HTTP_OTHER, and the call is still recorded
    // in Calls.
    if (FakeHttp.NextReply < FakeHttp.Replies.size()) {
        reply = FakeHttp.Replies[FakeHttp.NextReply++];
    } else {
        reply.Failure = HTTP_OTHER;
        reply.Message = "no scripted answer";
    }
    answer->Failure = reply.Failure;
    if (reply.Failure != HTTP_ANSWERED) {
        std::snprintf(answer->Message, sizeof answer->Message, "%s",
                      reply.Message.empty() ? KindText(reply.Failure) : reply.Message.c_str());
        return false;
    }
    // The body must fit both the caller's buffer and the limit: with bodySize 100, a 101-byte
    // scripted body fails as HTTP_TOO_LARGE and nothing is copied.
    const size_t capacity = bodySize < HTTP_BODY_LIMIT ? bodySize : HTTP_BODY_LIMIT;
    if (reply.Body.size() > capacity) {
        answer->Failure = HTTP_TOO_LARGE;
        std::snprintf(answer->Message, sizeof answer->Message, "%s", KindText(HTTP_TOO_LARGE));
        return false;
    }
    answer->Status = reply.Status;
    std::snprintf(answer->RetryAfter, sizeof answer->RetryAfter, "%s", reply.RetryAfter.c_str());
    // The body is copied without a terminating zero; BodyLength marks its end.
    if (!reply.Body.empty()) std::memcpy(body, reply.Body.data(), reply.Body.size());
    answer->BodyLength = reply.Body.size();
    answer->BodyComplete = reply.BodyComplete ? 1 : 0;
    return true;
}

uint32_t PlatformFetchStart(WindowHandle window, const HttpRequest& request) {
    // Refused, with 0, while a fetch is pending or its answer has not yet been taken.
    if (FakeHttp.FetchPending || Worker.AnswerWaiting) return 0;
    // Generations start at 1 and wrap from 0xFFFFFFFF back to 1, so 0 only ever means a refused
    // start.
    Worker.Generation = Worker.Generation + 1 == 0 ? 1 : Worker.Generation + 1;
    Worker.Window = window;
    FakeHttp.PendingRequest = request;
    FakeHttp.FetchPending = true;
    return Worker.Generation;
}

void PlatformFetchCancel() {
    // Marks the latest generation only while something is outstanding, so a later start with a new
    // generation is not dropped.
    if (FakeHttp.FetchPending || Worker.AnswerWaiting) Worker.Cancelled = Worker.Generation;
}

bool PlatformFetchTake(FetchResult* result) {
    if (!Worker.AnswerWaiting) return false;
    Worker.AnswerWaiting = false;
    // The waiting answer is consumed even when cancelled, so the slot is free again either way.
    if (Worker.Cancelled == Worker.Result.Generation) return false;
    *result = Worker.Result;
    return true;
}

bool FakeFetchComplete() {
    if (!FakeHttp.FetchPending) return false;
    FakeHttp.FetchPending = false;
    Worker.Result.Generation = Worker.Generation;
    PlatformHttpGet(FakeHttp.PendingRequest, Worker.Body, sizeof Worker.Body, &Worker.Result.Answer);
    // Body points at the worker's static buffer, which the next completion overwrites.
    Worker.Result.Body = Worker.Body;
    Worker.AnswerWaiting = true;
    // Records the post the worker would make to the window, carrying the generation of the
    // finished fetch.
    FakeHttp.Posts.push_back({Worker.Window, PLATFORM_FETCH_DONE_MESSAGE, Worker.Generation});
    return true;
}
