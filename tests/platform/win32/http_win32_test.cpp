// One HTTP GET through WinHTTP, and the fetch worker, on the system's own network stack:
// a refused port and a URL of another scheme always; with the report service stand-in on
// 127.0.0.1 (NIMBREL_REPORT_SERVICE_PORT, set by scripts/test.d/32-nimbrel-weather-fetch)
// also each kind of answer it can give, the overall limit against a silent and a dripping
// server, the worker's hand-over, its cancel, and a program that ends during a fetch.
#include <gtest/gtest.h>
// winsock2.h before windows.h, which would bring the old winsock.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/http.h"

namespace {

const char* ServicePort() {
    const char* port = std::getenv("NIMBREL_REPORT_SERVICE_PORT");
    return port != nullptr && port[0] != '\0' ? port : nullptr;
}

#define NEEDS_SERVICE()                                                                  \
    if (ServicePort() == nullptr) GTEST_SKIP() << "NIMBREL_REPORT_SERVICE_PORT not set"; \
    static_assert(true, "")

HttpRequest Request(const std::string& url, uint32_t limitMs = 0) {
    HttpRequest request{};
    std::snprintf(request.Url, sizeof request.Url, "%s", url.c_str());
    std::snprintf(request.UserAgent, sizeof request.UserAgent, "Nimbrel/test (http_win32_test)");
    request.TimeLimitMs = limitMs;
    return request;
}

std::string ServiceUrl(const std::string& pathAndQuery) {
    return std::string("http://127.0.0.1:") + ServicePort() + pathAndQuery;
}

std::vector<char> Body(HTTP_BODY_LIMIT);

bool Get(const std::string& url, HttpAnswer* answer, uint32_t limitMs = 0) {
    return PlatformHttpGet(Request(url, limitMs), Body.data(), Body.size(), answer);
}

void SetMode(const char* mode) {
    HttpAnswer answer;
    ASSERT_TRUE(Get(ServiceUrl(std::string("/control?mode=") + mode), &answer)) << answer.Message;
    ASSERT_EQ(answer.Status, 200);
}

// A port on 127.0.0.1 that nobody listens on: bound, read, closed.
int FreePort() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 0;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    closesocket(s);
    WSACleanup();
    return port;
}

TEST(HttpWin32, ARefusedPortAndAnotherSchemeFailWithTheirKind) {
    const int port = FreePort();
    ASSERT_NE(port, 0);
    HttpAnswer answer;
    EXPECT_FALSE(Get("http://127.0.0.1:" + std::to_string(port) + "/api/data/metar?ids=EGLL", &answer));
    EXPECT_EQ(answer.Failure, HTTP_CANNOT_CONNECT) << answer.Message;
    EXPECT_EQ(answer.Status, 0);
    EXPECT_STRNE(answer.Message, "");

    EXPECT_FALSE(Get("ftp://127.0.0.1/metar", &answer));
    EXPECT_EQ(answer.Failure, HTTP_OTHER) << answer.Message;
}

TEST(HttpWin32, AnAnswerBringsItsStatusBodyAndRetryAfter) {
    NEEDS_SERVICE();
    struct Case {
        const char* Mode;
        int32_t Status;
        const char* RetryAfter;
        const char* BodyHas;
    };
    const Case cases[] = {
        {"ok", 200, "", "EGLL "},
        {"204", 204, "", nullptr},
        {"empty", 200, "", nullptr},
        {"400", 400, "", "Invalid request"},
        {"429", 429, "60", "Too Many"},
        {"429-bare", 429, "", "Too Many"},
        {"500", 500, "", "Internal Server Error"},
    };
    for (const Case& c : cases) {
        SetMode(c.Mode);
        HttpAnswer answer;
        ASSERT_TRUE(Get(ServiceUrl("/api/data/metar?ids=EGLL,KJFK&format=raw"), &answer))
            << c.Mode << ": " << answer.Message;
        EXPECT_EQ(answer.Failure, HTTP_ANSWERED) << c.Mode;
        EXPECT_EQ(answer.Status, c.Status) << c.Mode;
        EXPECT_STREQ(answer.RetryAfter, c.RetryAfter) << c.Mode;
        EXPECT_EQ(answer.BodyComplete, 1) << c.Mode;
        const std::string body(Body.data(), answer.BodyLength);
        if (c.BodyHas == nullptr) {
            EXPECT_EQ(body, "") << c.Mode;
        } else {
            EXPECT_NE(body.find(c.BodyHas), std::string::npos) << c.Mode << ": " << body;
        }
    }
    SetMode("ok");
}

// An answer cut inside its last line ("26/11" as "26/1"), then the connection closed. Without a
// length only the missing line feed tells: the body comes, not complete, so that its last
// line is dropped. Short of its Content-Length it is a failure of its own, nothing read. A
// chunked one without its last chunk may fail, or come not complete, never as whole.
TEST(HttpWin32, AnAnswerCutShortIsNeverTakenAsWhole) {
    NEEDS_SERVICE();
    const std::string cut = "METAR KJFK 262051Z 01008KT 10SM FEW060 26/1";
    SetMode("cut-unsized");
    HttpAnswer answer;
    ASSERT_TRUE(Get(ServiceUrl("/api/data/metar?ids=EGLL,KJFK&format=raw"), &answer)) << answer.Message;
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.BodyComplete, 0);
    const std::string body(Body.data(), answer.BodyLength);
    EXPECT_TRUE(body.ends_with(cut)) << body;

    SetMode("cut-sized");
    EXPECT_FALSE(Get(ServiceUrl("/api/data/metar?ids=EGLL,KJFK&format=raw"), &answer));
    EXPECT_EQ(answer.Failure, HTTP_CUT_SHORT) << answer.Message;
    EXPECT_EQ(answer.BodyLength, 0u);
    EXPECT_NE(std::string(answer.Message).find("cut short"), std::string::npos) << answer.Message;

    SetMode("cut-chunked");
    if (Get(ServiceUrl("/api/data/metar?ids=EGLL,KJFK&format=raw"), &answer))
        EXPECT_EQ(answer.BodyComplete, 0);
    else
        EXPECT_EQ(answer.BodyLength, 0u) << answer.Message;
    std::printf("figure: a chunked answer without its last chunk: %s\n",
                answer.Failure == HTTP_ANSWERED ? "answered, not complete" : answer.Message);
    SetMode("ok");
}

// A server that speaks no TLS where the URL asks for it: the handshake fails, and says so
// (this Windows, Wine's, speaks TLS 1.2, so it is no "not available").
TEST(HttpWin32, AFailedHandshakeIsATlsFailure) {
    NEEDS_SERVICE();
    SetMode("ok");
    HttpAnswer answer;
    EXPECT_FALSE(
        Get(std::string("https://127.0.0.1:") + ServicePort() + "/api/data/metar?ids=EGLL", &answer, 5000));
    EXPECT_EQ(answer.Failure, HTTP_TLS_FAILED) << answer.Message;
}

TEST(HttpWin32, ABodyPastTheCapIsRefusedWhole) {
    NEEDS_SERVICE();
    for (const char* mode : {"huge", "huge-unsized"}) {
        SetMode(mode);
        HttpAnswer answer;
        EXPECT_FALSE(Get(ServiceUrl("/api/data/metar?ids=EGLL&format=raw"), &answer)) << mode;
        EXPECT_EQ(answer.Failure, HTTP_TOO_LARGE) << mode << ": " << answer.Message;
        EXPECT_EQ(answer.BodyLength, 0u) << mode;
    }
    // The caller's buffer caps it too.
    SetMode("ok");
    HttpAnswer answer;
    char small[16];
    EXPECT_FALSE(PlatformHttpGet(Request(ServiceUrl("/api/data/metar?ids=EGLL,KJFK&format=raw")), small,
                                 sizeof small, &answer));
    EXPECT_EQ(answer.Failure, HTTP_TOO_LARGE) << answer.Message;
}

// The overall limit holds against a server that never answers and one that sends a byte a
// second; the time each took is printed as a figure (a shortened limit here; the step
// script measures the full 15 s).
TEST(HttpWin32, TheOverallLimitEndsASilentAndADrippingServer) {
    NEEDS_SERVICE();
    for (const char* mode : {"silent", "drip"}) {
        SetMode(mode);
        HttpAnswer answer;
        const DWORD start = GetTickCount();
        EXPECT_FALSE(Get(ServiceUrl("/api/data/metar?ids=EGLL,KJFK&format=raw"), &answer, 2500)) << mode;
        const DWORD spent = GetTickCount() - start;
        EXPECT_EQ(answer.Failure, HTTP_TIMED_OUT) << mode << ": " << answer.Message;
        EXPECT_STREQ(answer.Message, "timed out");
        std::printf("figure: %s server, limit 2500 ms: given up after %lu ms\n", mode,
                    static_cast<unsigned long>(spent));
    }
    SetMode("ok");
}

// ---- The worker ----------------------------------------------------------------------

HWND MessageWindow() {
    static HWND window = nullptr;
    if (window != nullptr) return window;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"NimbrelFetchTest";
    RegisterClassW(&windowClass);
    window = CreateWindowExW(0, L"NimbrelFetchTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    return window;
}

// Waits up to timeoutMs for the done message; its wParam, or 0 when none came.
uint32_t WaitForDone(HWND window, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
            if (message.message == PLATFORM_FETCH_DONE_MESSAGE) return static_cast<uint32_t>(message.wParam);
            DispatchMessageW(&message);
        }
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs) return 0;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - spent, QS_ALLINPUT);
    }
}

TEST(FetchWorker, HandsTheAnswerBackByAPostedMessage) {
    NEEDS_SERVICE();
    SetMode("ok");
    const HWND window = MessageWindow();
    ASSERT_NE(window, nullptr);
    const WindowHandle handle = reinterpret_cast<WindowHandle>(window);
    const HttpRequest request = Request(ServiceUrl("/api/data/metar?ids=EGLL,KJFK&format=raw"));
    FetchResult result{};
    EXPECT_FALSE(PlatformFetchTake(&result));  // nothing handed over yet

    const DWORD start = GetTickCount();
    const uint32_t generation = PlatformFetchStart(handle, request);
    ASSERT_NE(generation, 0u);
    EXPECT_EQ(PlatformFetchStart(handle, request), 0u);  // busy: one at a time
    EXPECT_EQ(WaitForDone(window, 20000), generation);
    std::printf("figure: a fetch of two stations from the stand-in through the worker: %lu ms\n",
                static_cast<unsigned long>(GetTickCount() - start));
    ASSERT_TRUE(PlatformFetchTake(&result));
    EXPECT_EQ(result.Generation, generation);
    EXPECT_EQ(result.Answer.Status, 200);
    const std::string body(result.Body, result.Answer.BodyLength);
    EXPECT_NE(body.find("EGLL "), std::string::npos) << body;
    EXPECT_NE(body.find("KJFK "), std::string::npos) << body;
    EXPECT_FALSE(PlatformFetchTake(&result));  // taken once

    // A cancelled fetch: its message still comes, its answer is not handed over, and the
    // worker is free afterwards.
    SetMode("silent");
    const uint32_t dropped =
        PlatformFetchStart(handle, Request(ServiceUrl("/api/data/metar?ids=EGLL"), 1500));
    ASSERT_NE(dropped, 0u);
    PlatformFetchCancel();
    EXPECT_EQ(PlatformFetchStart(handle, request), 0u);  // still busy until it ends
    EXPECT_EQ(WaitForDone(window, 20000), dropped);
    EXPECT_FALSE(PlatformFetchTake(&result));
    SetMode("ok");
    const uint32_t next = PlatformFetchStart(handle, request);
    EXPECT_NE(next, 0u);
    EXPECT_NE(next, dropped);
    EXPECT_EQ(WaitForDone(window, 20000), next);
    ASSERT_TRUE(PlatformFetchTake(&result));
    EXPECT_EQ(result.Answer.Status, 200);
}

// The child of the next test: a window starts a fetch the server never answers, then closes
// itself, and the program ends as a window program does when its window closes. Its exit
// code is the tick count at the close.
TEST(FetchWorker, ChildClosingDuringAFetch) {
    const char* child = std::getenv("NIMBREL_FETCH_EXIT_CHILD");
    if (child == nullptr || ServicePort() == nullptr)
        GTEST_SKIP() << "run by ClosingDuringAFetchEndsTheProgram";
    const HWND window = MessageWindow();
    ASSERT_NE(PlatformFetchStart(reinterpret_cast<WindowHandle>(window),
                                 Request(ServiceUrl("/api/data/metar?ids=EGLL"))),
              0u);
    Sleep(300);  // the worker is in WinHTTP, waiting for the answer
    const DWORD closedAt = GetTickCount();
    std::fflush(stdout);
    std::exit(static_cast<int>(closedAt));
}

TEST(FetchWorker, ClosingDuringAFetchEndsTheProgram) {
    NEEDS_SERVICE();
    if (std::getenv("NIMBREL_FETCH_EXIT_CHILD") != nullptr) GTEST_SKIP() << "in the child";
    SetMode("silent");
    wchar_t self[MAX_PATH];
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::wstring command =
        std::wstring(L"\"") + self + L"\" --gtest_filter=FetchWorker.ChildClosingDuringAFetch";
    SetEnvironmentVariableW(L"NIMBREL_FETCH_EXIT_CHILD", L"1");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &process);
    SetEnvironmentVariableW(L"NIMBREL_FETCH_EXIT_CHILD", nullptr);
    ASSERT_TRUE(started);
    // The figure says how long it took (a program that waited for the fetch would take the
    // fetch's 15 s); the wait here only keeps a hung child from holding the test.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    const DWORD ended = GetTickCount();
    DWORD closedAt = 0;
    GetExitCodeProcess(process.hProcess, &closedAt);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const DWORD spent = ended - closedAt;
    std::printf("figure: closed during a fetch, the program ended %lu ms later\n",
                static_cast<unsigned long>(spent));
    SetMode("ok");
}

}  // namespace
