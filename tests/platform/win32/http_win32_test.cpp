// One HTTP GET through WinHTTP, and the fetch worker, on the system's own network stack:
// a refused port and a URL of another scheme always, what an error means and which proxy
// a configuration gives; with the report service stand-in on 127.0.0.1
// (NIMBREL_REPORT_SERVICE_PORT, set by scripts/test.d/32-nimbrel-weather-fetch) also each
// kind of answer it can give, redirects, the overall limit against a server that takes no
// connection, a silent, a dripping and a slowly redirecting one, the worker's hand-over, its
// cancel, and a program that ends during a fetch; with the proxy in front of it
// (NIMBREL_REPORT_PROXY_PORT) the proxy found in the user's Internet Options.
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
#include "platform/win32/http_proxy_win32.h"
#include "platform/win32/http_win32.h"

namespace {

const char* ServicePort() {
    const char* port = std::getenv("NIMBREL_REPORT_SERVICE_PORT");
    return port != nullptr && port[0] != '\0' ? port : nullptr;
}

#define NEEDS_SERVICE()                                                                  \
    if (ServicePort() == nullptr) GTEST_SKIP() << "NIMBREL_REPORT_SERVICE_PORT not set"; \
    static_assert(true, "")

const char* ProxyPort() {
    const char* port = std::getenv("NIMBREL_REPORT_PROXY_PORT");
    return port != nullptr && port[0] != '\0' ? port : nullptr;
}

#define NEEDS_PROXY()                                                                       \
    if (ServicePort() == nullptr || ProxyPort() == nullptr)                                 \
        GTEST_SKIP() << "NIMBREL_REPORT_SERVICE_PORT or NIMBREL_REPORT_PROXY_PORT not set"; \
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

// The stand-in's state line after a control request ("mode=ok ... requests=12").
std::string Control(const std::string& query) {
    HttpAnswer answer;
    if (!Get(ServiceUrl("/control" + query), &answer) || answer.Status != 200)
        return std::string("control failed: ") + answer.Message;
    return std::string(Body.data(), answer.BodyLength);
}

void SetMode(const char* mode) {
    const std::string state = Control(std::string("?mode=") + mode);
    ASSERT_EQ(state.find("control failed"), std::string::npos) << state;
}

// Data requests the stand-in has had, hops of redirects included.
int Requests() {
    const std::string state = Control("");
    const size_t at = state.find("requests=");
    return at == std::string::npos ? -1 : std::atoi(state.c_str() + at + 9);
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

// A port on 127.0.0.1 that takes no connection while it is kept: its listener's queue is
// full (one held connection), so a new one waits unanswered, as behind a firewall that drops.
struct StalledPort {
    SOCKET Listener = INVALID_SOCKET;
    SOCKET Held = INVALID_SOCKET;
    int Port = 0;
    StalledPort() {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
        Listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (bind(Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(Listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
            listen(Listener, 0) != 0)
            return;
        Held = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (connect(Held, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            Port = ntohs(address.sin_port);
    }
    ~StalledPort() {
        closesocket(Held);
        closesocket(Listener);
        WSACleanup();
    }
};

// One fetch on a thread of its own, timed.
struct TimedFetch {
    const char* What;
    std::string Url;
    uint32_t LimitMs;
    bool Answered = false;
    HttpAnswer Answer{};
    DWORD SpentMs = 0;
    std::vector<char> Body = std::vector<char>(HTTP_BODY_LIMIT);
    HANDLE Thread = nullptr;
};

DWORD WINAPI RunTimedFetch(void* context) {
    TimedFetch* fetch = static_cast<TimedFetch*>(context);
    const DWORD start = GetTickCount();
    fetch->Answered = PlatformHttpGet(Request(fetch->Url, fetch->LimitMs), fetch->Body.data(),
                                      fetch->Body.size(), &fetch->Answer);
    fetch->SpentMs = GetTickCount() - start;
    return 0;
}

// Starts a fetch of the data path that the stand-in answers in mode; the mode is set for that
// one request, which the stand-in has taken when this returns.
void StartInMode(TimedFetch* fetch, const char* mode) {
    const int before = Requests();
    SetMode((std::string(mode) + "&for=1").c_str());
    fetch->Thread = CreateThread(nullptr, 0, RunTimedFetch, fetch, 0, nullptr);
    for (int i = 0; i < 200 && Requests() == before; ++i) Sleep(20);
}

// The overall limit holds for the whole call, however the time goes: waiting for a connection,
// for an answer that never comes, for a body a byte a second, or for a redirect that comes
// late to where nothing answers (each WinHTTP operation given only what is left). Each case
// ends within the limit and 3 s, and not much before the limit; the full 15 s and a
// shortened limit, the cases of one limit side by side. The times are printed as figures.
TEST(HttpWin32, TheOverallLimitHoldsForTheWholeCall) {
    NEEDS_SERVICE();
    SetMode("ok&rate-limit=0");  // the stand-in's limit of calls is not what is tested here
    StalledPort stalled;
    ASSERT_NE(stalled.Port, 0);
    const char* modes[] = {"silent", "drip", "redirect-stall"};
    for (const uint32_t limit : {HTTP_TIME_LIMIT_MS, 5000u}) {
        TimedFetch fetches[4];
        for (int i = 0; i < 3; ++i) {
            fetches[i].What = modes[i];
            fetches[i].Url = ServiceUrl("/api/data/metar?ids=EGLL,KJFK&format=raw");
            fetches[i].LimitMs = limit == HTTP_TIME_LIMIT_MS ? 0 : limit;
            StartInMode(&fetches[i], modes[i]);
        }
        fetches[3].What = "no connection";
        fetches[3].Url = "http://127.0.0.1:" + std::to_string(stalled.Port) + "/api/data/metar?ids=EGLL";
        fetches[3].LimitMs = limit == HTTP_TIME_LIMIT_MS ? 0 : limit;
        fetches[3].Thread = CreateThread(nullptr, 0, RunTimedFetch, &fetches[3], 0, nullptr);
        for (TimedFetch& fetch : fetches) {
            ASSERT_NE(fetch.Thread, nullptr) << fetch.What;
            WaitForSingleObject(fetch.Thread, INFINITE);
            CloseHandle(fetch.Thread);
            EXPECT_FALSE(fetch.Answered) << fetch.What;
            EXPECT_EQ(fetch.Answer.Failure, HTTP_TIMED_OUT) << fetch.What << ": " << fetch.Answer.Message;
            EXPECT_STREQ(fetch.Answer.Message, "timed out") << fetch.What;
            EXPECT_LE(fetch.SpentMs, limit + 3000) << fetch.What;
            EXPECT_GE(fetch.SpentMs, limit - 500) << fetch.What;
            std::printf("figure: %s, limit %lu ms: given up after %lu ms\n", fetch.What,
                        static_cast<unsigned long>(limit), static_cast<unsigned long>(fetch.SpentMs));
        }
    }
    SetMode("ok&rate-limit=100");
}

// Redirects are followed five times at most: the stand-in counts every request, each hop
// included, so a sixth redirect is seen not followed.
TEST(HttpWin32, RedirectsAreFollowedFiveTimesAtMost) {
    NEEDS_SERVICE();
    struct Case {
        const char* Mode;
        int Redirects;
        bool Answered;
        int Requests;  // the stand-in's count, hops included
    };
    const Case cases[] = {
        {"redirect&redirects=1", 1, true, 2},
        {"redirect&redirects=5", 5, true, 6},
        {"redirect&redirects=6", 6, false, 6},
        {"redirect-loop", 0, false, 6},
    };
    for (const Case& c : cases) {
        SetMode((std::string(c.Mode) + "&rate-limit=0").c_str());  // each hop counts as a call
        const int before = Requests();
        HttpAnswer answer;
        const bool answered = Get(ServiceUrl("/api/data/metar?ids=EGLL,KJFK&format=raw"), &answer);
        EXPECT_EQ(answered, c.Answered) << c.Mode << ": " << answer.Message;
        if (c.Answered) {
            EXPECT_EQ(answer.Status, 200) << c.Mode;
            EXPECT_NE(std::string(Body.data(), answer.BodyLength).find("EGLL "), std::string::npos) << c.Mode;
        } else {
            EXPECT_EQ(answer.Failure, HTTP_OTHER) << c.Mode;
            EXPECT_STREQ(answer.Message, "too many redirects") << c.Mode;
        }
        EXPECT_EQ(Requests() - before, c.Requests) << c.Mode;
    }
    SetMode("ok&redirects=5&rate-limit=100");
}

// Why a redirect was not followed, from what WinHTTP leaves: the https to http case cannot be
// shown on 127.0.0.1 without TLS, so the rule is checked here.
TEST(HttpWin32, ARedirectNotFollowedSaysWhy) {
    struct Case {
        bool FromHttps;
        const wchar_t* Location;
        unsigned Followed;
        const char* Message;
    };
    const Case cases[] = {
        {true, L"http://mirror.example/api/data/metar", 0, "redirected from https to http"},
        {true, L"HTTP://mirror.example/", 3, "redirected from https to http"},
        {true, L"https://mirror.example/", 5, "too many redirects"},
        {false, L"http://mirror.example/", 5, "too many redirects"},
        {true, L"/api/data/metar", 5, "too many redirects"},
        {false, L"ftp://mirror.example/", 1, "redirected to where it cannot follow"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(RedirectRefusal(c.FromHttps, c.Location, c.Followed), c.Message)
            << c.FromHttps << " " << c.Followed;
}

// On Windows XP and Vista, whose WinHTTP speaks no TLS 1.2, every way an https fetch fails on
// the way to the answer tells of the http:// mirror; once the answer has begun, or on http,
// or on a later Windows, an error keeps its own meaning; so do a time-out, an unknown name
// and a refused connection everywhere.
TEST(HttpWin32, AnHttpsFailureOnAWindowsWithoutTls12TellsOfAMirror) {
    struct Case {
        DWORD Error;
        HttpStep Step;
        bool Https;
        bool SpeaksTls12;
        uint8_t Failure;
    };
    const Case cases[] = {
        {ERROR_WINHTTP_SECURE_FAILURE, HTTP_STEP_SEND, true, false, HTTP_TLS_UNAVAILABLE},
        {ERROR_WINHTTP_SECURE_CHANNEL_ERROR, HTTP_STEP_SEND, true, false, HTTP_TLS_UNAVAILABLE},
        {ERROR_WINHTTP_CONNECTION_ERROR, HTTP_STEP_SEND, true, false, HTTP_TLS_UNAVAILABLE},
        {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, HTTP_STEP_SEND, true, false, HTTP_TLS_UNAVAILABLE},
        {ERROR_WINHTTP_SECURE_INVALID_CA, HTTP_STEP_SEND, true, false, HTTP_TLS_UNAVAILABLE},
        {ERROR_WINHTTP_SECURE_FAILURE, HTTP_STEP_RECEIVE, true, false, HTTP_TLS_UNAVAILABLE},
        {ERROR_WINHTTP_CONNECTION_ERROR, HTTP_STEP_RECEIVE, true, false, HTTP_TLS_UNAVAILABLE},
        {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, HTTP_STEP_RECEIVE, true, false, HTTP_TLS_UNAVAILABLE},
        {10054, HTTP_STEP_RECEIVE, true, false, HTTP_TLS_UNAVAILABLE},  // WSAECONNRESET passed on
        {ERROR_WINHTTP_TIMEOUT, HTTP_STEP_SEND, true, false, HTTP_TIMED_OUT},
        {ERROR_WINHTTP_NAME_NOT_RESOLVED, HTTP_STEP_SEND, true, false, HTTP_NAME_NOT_FOUND},
        {ERROR_WINHTTP_CANNOT_CONNECT, HTTP_STEP_SEND, true, false, HTTP_CANNOT_CONNECT},
        {ERROR_WINHTTP_CONNECTION_ERROR, HTTP_STEP_BODY, true, false, HTTP_CANNOT_CONNECT},
        {ERROR_WINHTTP_SECURE_FAILURE, HTTP_STEP_SEND, false, false, HTTP_CANNOT_CONNECT},
        {ERROR_WINHTTP_SECURE_FAILURE, HTTP_STEP_SEND, true, true, HTTP_TLS_FAILED},
        {ERROR_WINHTTP_SECURE_INVALID_CA, HTTP_STEP_SEND, true, true, HTTP_TLS_FAILED},
        {ERROR_WINHTTP_CONNECTION_ERROR, HTTP_STEP_RECEIVE, true, true, HTTP_CANNOT_CONNECT},
        {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, HTTP_STEP_SEND, true, true, HTTP_OTHER},
    };
    for (const Case& c : cases) {
        HttpAnswer answer{};
        EXPECT_FALSE(HttpFailFromError(c.Error, c.Step, c.Https, c.SpeaksTls12, &answer));
        EXPECT_EQ(answer.Failure, c.Failure) << c.Error << " step " << int(c.Step) << " https " << c.Https
                                             << " TLS 1.2 " << c.SpeaksTls12 << ": " << answer.Message;
        const bool mirror = std::string(answer.Message).find("an http:// mirror") != std::string::npos;
        EXPECT_EQ(mirror, c.Failure == HTTP_TLS_UNAVAILABLE) << c.Error << ": " << answer.Message;
    }
    HttpAnswer answer{};
    HttpFailFromError(ERROR_WINHTTP_REDIRECT_FAILED, HTTP_STEP_RECEIVE, false, true, &answer);
    EXPECT_STREQ(answer.Message, "too many redirects");
}

// ---- The proxy -----------------------------------------------------------------------

// Which proxy a configuration gives for a URL.
struct ProxyCase {
    const char* What;
    ProxySettings Settings;
    bool Https;
    const wchar_t* Host;
    unsigned Port;
    const wchar_t* Proxy;  // L"" for a direct connection
};
const wchar_t* const NAMED = L"10.0.0.1:8080";
const wchar_t* const SCHEMES = L"http=10.0.0.1:8080;https=10.0.0.2:8443";
const wchar_t* const HOST = L"aviationweather.gov";
const ProxyCase PROXY_CASES[] = {
    {"nothing set", {false, nullptr, nullptr, nullptr, nullptr}, false, HOST, 80, L""},
    {"a named proxy", {false, nullptr, nullptr, NAMED, nullptr}, false, HOST, 80, NAMED},
    {"a named proxy, https", {false, nullptr, nullptr, NAMED, nullptr}, true, HOST, 443, NAMED},
    {"per scheme, http", {false, nullptr, nullptr, SCHEMES, nullptr}, false, HOST, 80, L"10.0.0.1:8080"},
    {"per scheme, https", {false, nullptr, nullptr, SCHEMES, nullptr}, true, HOST, 443, L"10.0.0.2:8443"},
    {"none for this scheme", {false, nullptr, nullptr, L"http=10.0.0.1:8080", nullptr}, true, HOST, 443, L""},
    {"other schemes only",
     {false, nullptr, nullptr, L"ftp=a:21;socks=b:1080", nullptr},
     false,
     HOST,
     80,
     L""},
    {"per scheme before any",
     {false, nullptr, nullptr, L"a:1 ; https=b:2", nullptr},
     true,
     HOST,
     443,
     L"b:2"},
    {"any for another", {false, nullptr, nullptr, L"a:1;https=b:2", nullptr}, false, HOST, 80, L"a:1"},
    {"written as a URL", {false, nullptr, nullptr, L"HTTP=http://a:1/", nullptr}, false, HOST, 80, L"a:1"},
    {"an https proxy", {false, nullptr, nullptr, L"https://a:1", nullptr}, false, HOST, 80, L""},
    {"<local>, a name with no dot", {false, nullptr, nullptr, NAMED, L"<local>"}, false, L"wx", 80, L""},
    {"<local>, a name with a dot", {false, nullptr, nullptr, NAMED, L"<local>"}, false, HOST, 80, NAMED},
    {"a wildcard", {false, nullptr, nullptr, NAMED, L"*.gov"}, false, HOST, 80, L""},
    {"a wildcard not matching", {false, nullptr, nullptr, NAMED, L"*.gov.uk"}, false, HOST, 80, NAMED},
    {"an address range", {false, nullptr, nullptr, NAMED, L"10.*;192.168.*"}, false, L"192.168.1.9", 80, L""},
    {"in any case", {false, nullptr, nullptr, NAMED, L"AviationWeather.GOV"}, false, HOST, 80, L""},
    {"in a list",
     {false, nullptr, nullptr, NAMED, L" a.example ;\t<local>; *weather.gov"},
     false,
     HOST,
     80,
     L""},
    {"host and port", {false, nullptr, nullptr, NAMED, L"127.0.0.1:8080"}, false, L"127.0.0.1", 8080, L""},
    {"another port", {false, nullptr, nullptr, NAMED, L"127.0.0.1:8080"}, false, L"127.0.0.1", 80, NAMED},
    {"a scheme bypassed", {false, nullptr, nullptr, NAMED, L"https://*.gov"}, true, HOST, 443, L""},
    {"the other scheme", {false, nullptr, nullptr, NAMED, L"https://*.gov"}, false, HOST, 80, NAMED},
    {"detected", {true, L"p:3128;q:3128", nullptr, NAMED, L"*.gov"}, false, HOST, 80, L"p:3128"},
    {"detected direct", {true, nullptr, nullptr, NAMED, nullptr}, false, HOST, 80, L""},
    {"detected, bypassed", {true, L"p:3128", L"*.gov", NAMED, nullptr}, false, HOST, 80, L""},
};

TEST(HttpWin32Proxy, TheProxyIsChosenFromTheUsersSettings) {
    for (const ProxyCase& c : PROXY_CASES) {
        wchar_t proxy[HTTP_PROXY_CHARS] = L"left over";
        const bool proxied = ChooseProxy(c.Settings, c.Https, c.Host, c.Port, proxy, HTTP_PROXY_CHARS);
        EXPECT_EQ(proxied, c.Proxy[0] != L'\0') << c.What;
        EXPECT_EQ(std::wstring(proxy), std::wstring(c.Proxy)) << c.What;
    }
    wchar_t small[8];
    EXPECT_FALSE(ChooseProxy({false, nullptr, nullptr, NAMED, nullptr}, false, L"h", 80, small, 8));
}

// The user's Internet Options, as the system keeps them and WinHTTP reads them (Wine reads
// this value only, not ProxyEnable and ProxyServer): a version, a counter, the flags, then
// the proxy, the bypass list and the auto-config script's URL, each its length and bytes.
// The value before is put back at the end.
constexpr DWORD OPTIONS_DIRECT = 1, OPTIONS_PROXY = 2, OPTIONS_SCRIPT = 4;
struct InternetOptions {
    const wchar_t* Key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
    const wchar_t* Name = L"DefaultConnectionSettings";
    std::vector<BYTE> Before = std::vector<BYTE>(4096);
    DWORD BeforeSize = 4096;
    bool HadBefore = false;
    InternetOptions() {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Key, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
        HadBefore =
            RegQueryValueExW(key, Name, nullptr, nullptr, Before.data(), &BeforeSize) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    ~InternetOptions() {
        HKEY key;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) == 0) {
            if (HadBefore)
                RegSetValueExW(key, Name, 0, REG_BINARY, Before.data(), BeforeSize);
            else
                RegDeleteValueW(key, Name);
            RegCloseKey(key);
        }
        ForgetProxies();
    }
    static void Put(std::vector<BYTE>* value, DWORD number) {
        for (int i = 0; i < 4; ++i) value->push_back(static_cast<BYTE>(number >> (8 * i)));
    }
    bool Set(DWORD flags, const std::string& proxy, const std::string& bypass, const std::string& script,
             bool forget = true) {
        std::vector<BYTE> value;
        Put(&value, 0x46);
        Put(&value, 1);
        Put(&value, flags);
        for (const std::string* text : {&proxy, &bypass, &script}) {
            Put(&value, static_cast<DWORD>(text->size()));
            value.insert(value.end(), text->begin(), text->end());
        }
        value.resize(value.size() + 32);
        HKEY key;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != 0)
            return false;
        const bool set =
            RegSetValueExW(key, Name, 0, REG_BINARY, value.data(), value.size()) == ERROR_SUCCESS;
        RegCloseKey(key);
        if (forget) ForgetProxies();
        return set;
    }
};

// For the whole program, whatever the prefix holds: a direct connection. With no value Wine
// would have auto-detection on, and WinHTTP would ask the network's DNS for a "wpad" host.
struct DirectConnection : ::testing::Environment {
    InternetOptions* Options = nullptr;
    void SetUp() override {
        Options = new InternetOptions;
        Options->Set(OPTIONS_DIRECT, "", "", "");
    }
    void TearDown() override { delete Options; }
};
::testing::Environment* const Direct = ::testing::AddGlobalTestEnvironment(new DirectConnection);

std::string Local(int port) { return "127.0.0.1:" + std::to_string(port); }

// A URL that only the proxy answers: the stand-in proxy forwards any host and port to the
// service, and nothing listens there.
// (The address is not 127.0.0.1, the proxy's: Wine's WinHTTP sends a proxy the request of a
// host of the proxy's own name as if to that host.)
std::string ThroughTheProxyOnly(int port, const char* host = "127.0.0.2") {
    return std::string("http://") + host + ":" + std::to_string(port) + "/api/data/metar?ids=EGLL&format=raw";
}

// The proxy is the user's: named (per scheme or not), passed by for a host on the bypass
// list, from an auto-config script; a proxy that cannot be reached is named in the message.
TEST(HttpWin32Proxy, TheUsersProxyIsUsed) {
    NEEDS_PROXY();
    SetMode("ok");
    const int proxy = std::atoi(ProxyPort());
    const int free = FreePort();
    const std::string script = "http://" + Local(proxy) + "/proxy.pac";
    struct Case {
        const char* What;
        DWORD Flags;
        std::string Proxy, Bypass, Script, Url;
        uint8_t Failure;
        std::string Message;  // for a failure
    };
    const Case cases[] = {
        {"a named proxy", OPTIONS_PROXY, Local(proxy), "", "", ThroughTheProxyOnly(free), HTTP_ANSWERED, ""},
        {"per scheme", OPTIONS_PROXY, "https=" + Local(free) + ";http=" + Local(proxy), "", "",
         ThroughTheProxyOnly(free), HTTP_ANSWERED, ""},
        {"bypassed", OPTIONS_PROXY, Local(proxy), "<local>;127.0.0.*", "", ThroughTheProxyOnly(free),
         HTTP_CANNOT_CONNECT, "connection refused or host unreachable"},
        {"switched off", OPTIONS_DIRECT, Local(free), "", "", ServiceUrl("/api/data/metar?ids=EGLL"),
         HTTP_ANSWERED, ""},
        {"cannot be reached", OPTIONS_PROXY, Local(free), "", "", ServiceUrl("/api/data/metar?ids=EGLL"),
         HTTP_CANNOT_CONNECT,
         "connection refused or host unreachable (through the proxy " + Local(free) + ")"},
        {"an auto-config script", OPTIONS_SCRIPT, "", "", script, ThroughTheProxyOnly(free), HTTP_ANSWERED,
         ""},
    };
    InternetOptions options;
    for (const Case& c : cases) {
        ASSERT_TRUE(options.Set(OPTIONS_DIRECT | c.Flags, c.Proxy, c.Bypass, c.Script)) << c.What;
        HttpAnswer answer;
        const bool answered = Get(c.Url, &answer);
        EXPECT_EQ(answer.Failure, c.Failure) << c.What << ": " << answer.Message;
        if (answered) {
            EXPECT_EQ(answer.Status, 200) << c.What;
            EXPECT_NE(std::string(Body.data(), answer.BodyLength).find("EGLL "), std::string::npos) << c.What;
        } else {
            EXPECT_EQ(std::string(answer.Message), c.Message) << c.What;
        }
    }
}

// What the user's settings give is kept per host while the program runs: settings changed
// meanwhile reach a new host only; and auto-configuration, which can take seconds, is not
// asked again once it failed (the named proxy is used meanwhile). Each script's URL is one
// WinHTTP has not fetched before, since Wine's keeps the scripts it fetched.
TEST(HttpWin32Proxy, WhatIsFoundIsKeptAndAFailedAutoConfigurationNotAskedAgain) {
    NEEDS_PROXY();
    SetMode("ok");
    const int proxy = std::atoi(ProxyPort());
    const int free = FreePort();
    const std::string scripts = "http://" + Local(proxy) + "/";
    const std::string unique = std::to_string(GetTickCount());
    const std::string down = "connection refused or host unreachable (through the proxy " + Local(free) + ")";
    struct Step {
        DWORD Flags;
        std::string Proxy, Script;
        bool Forget;  // what was found is forgotten
        const char* Host;
        std::string Message;  // "" for an answer
    };
    const Step steps[] = {
        {OPTIONS_SCRIPT, "", scripts + "proxy.pac?" + unique, true, "127.0.0.2", ""},
        {0, "", "", false, "127.0.0.2", ""},  // kept: still through the proxy
        {0, "", "", false, "127.0.0.3", "connection refused or host unreachable"},  // a new host: direct
        {OPTIONS_PROXY | OPTIONS_SCRIPT, Local(proxy), scripts + "broken.pac?" + unique, true, "127.0.0.2",
         ""},
        // Not asked again: the named proxy, though a working script is named now.
        {OPTIONS_PROXY | OPTIONS_SCRIPT, Local(free), scripts + "proxy.pac?again" + unique, false,
         "127.0.0.3", down},
    };
    InternetOptions options;
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        const Step& step = steps[i];
        ASSERT_TRUE(options.Set(OPTIONS_DIRECT | step.Flags, step.Proxy, "", step.Script, step.Forget)) << i;
        HttpAnswer answer;
        const bool answered = Get(ThroughTheProxyOnly(free, step.Host), &answer);
        EXPECT_EQ(answered, step.Message.empty()) << i << ": " << answer.Message;
        EXPECT_EQ(std::string(answer.Message), step.Message) << i;
    }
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
