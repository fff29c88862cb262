// PlatformHttpGet through WinHTTP (present from Windows XP SP3 on), synchronous, on the
// calling thread. WinHTTP's time-outs limit each operation, not the fetch: every operation
// is given only what is left of the overall limit, also those WinHTTP begins inside one call
// (WinHttpSendRequest looks up the name, connects and sends; WinHttpReceiveResponse may
// follow redirects and do it all again), which its status callback re-limits as each
// begins; and the body is read in the pieces the server sends, the clock checked between
// them, so that a server that drips a byte a second is given up on in time. The proxy is
// the user's (http_proxy_win32.h); redirects are followed HTTP_MAX_REDIRECTS times at most,
// never from https to http.
#include "platform/win32/http_win32.h"

#include <windows.h>
#include <winhttp.h>

#include <cstdio>
#include <cstring>

#include "platform/http.h"
#include "platform/win32/http_proxy_win32.h"

namespace {

constexpr size_t HOST_CHARS = 256;
constexpr size_t LOCATION_CHARS = 1024;  // enough to tell a redirect's scheme
// WSAETIMEDOUT: a socket's own time-out, which some WinHTTPs (Wine's) pass on as it is.
constexpr DWORD SOCKET_TIMED_OUT = 10060;
constexpr char TLS_UNAVAILABLE_MESSAGE[] =
    "this Windows cannot make the secure connection (TLS) the service requires; "
    "set ReportSource in Nimbrel.ini to an http:// mirror of the service";

struct Handles {
    HINTERNET Session = nullptr;
    HINTERNET Connection = nullptr;
    HINTERNET Request = nullptr;
    ~Handles() {
        if (Request != nullptr) WinHttpCloseHandle(Request);
        if (Connection != nullptr) WinHttpCloseHandle(Connection);
        if (Session != nullptr) WinHttpCloseHandle(Session);
    }
};

struct Clock {
    DWORD Start;
    DWORD LimitMs;
    // What is left of the limit, 0 when it has passed.
    DWORD LeftMs() const {
        const DWORD spent = GetTickCount() - Start;
        return spent >= LimitMs ? 0 : LimitMs - spent;
    }
};

// The URL as WinHTTP takes it. On the caller's stack: nothing here is shared between calls
// but the proxies found (http_proxy_win32.cpp).
struct Target {
    wchar_t Url[HTTP_URL_SIZE];
    wchar_t Host[HOST_CHARS];
    const wchar_t* Path;  // into Url; it runs on into the query
    INTERNET_PORT Port;
    bool Https;
};

// One fetch as it goes: what the status callback and the messages need.
struct Fetch {
    Clock Time;
    bool Secure;                      // the URL fetched now is https (a redirect may change it)
    unsigned Redirects;               // followed so far
    wchar_t Proxy[HTTP_PROXY_CHARS];  // "" for a direct connection
};

bool Fail(HttpAnswer* answer, HttpFailure failure, const char* message) {
    answer->Failure = failure;
    answer->Status = 0;
    answer->BodyLength = 0;
    answer->BodyComplete = 0;
    std::snprintf(answer->Message, sizeof answer->Message, "%s", message);
    return false;
}

bool HasScheme(const wchar_t* url, const char* scheme) {
    for (; *scheme != '\0'; ++scheme, ++url)
        if (*url == L'\0' || (*url | 0x20) != *scheme) return false;
    return true;
}

// Each of WinHTTP's own limits set to what is left of ours, 1 ms once it has passed (0
// would be none). The wait for the answer's headers has a limit of its own (from Vista on;
// XP's WinHTTP refuses the option and uses the receive limit there).
bool LimitOperations(HINTERNET handle, const Clock& clock) {
    DWORD left = clock.LeftMs();
    if (left == 0) left = 1;
    WinHttpSetOption(handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &left, sizeof left);
    const int each = static_cast<int>(left);
    return WinHttpSetTimeouts(handle, each, each, each, each) != FALSE;
}

bool LimitNextStep(HINTERNET handle, const Clock& clock) {
    return clock.LeftMs() != 0 && LimitOperations(handle, clock);
}

// Called inside WinHTTP's calls as each operation begins, and at each redirect.
void CALLBACK OnStatus(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information, DWORD) {
    Fetch* fetch = reinterpret_cast<Fetch*>(context);
    if (fetch == nullptr) return;
    if (status == WINHTTP_CALLBACK_STATUS_REDIRECT) {
        fetch->Redirects++;
        fetch->Secure =
            information != nullptr && HasScheme(static_cast<const wchar_t*>(information), "https:");
    }
    LimitOperations(handle, fetch->Time);
}

// A step that failed once the limit had passed failed for that, whatever the error says.
bool FailAfterStep(const Fetch& fetch, HttpStep step, HttpAnswer* answer) {
    const DWORD error = GetLastError();
    if (fetch.Time.LeftMs() == 0) return Fail(answer, HTTP_TIMED_OUT, "timed out");
    return HttpFailFromError(error, step, fetch.Secure, SystemSpeaksTls12(), answer);
}

// A connection that breaks once the body has begun has cut the answer short.
bool FailInBody(const Fetch& fetch, HttpAnswer* answer) {
    const DWORD error = GetLastError();
    if (fetch.Time.LeftMs() == 0) return Fail(answer, HTTP_TIMED_OUT, "timed out");
    if (error == ERROR_WINHTTP_CONNECTION_ERROR)
        return Fail(answer, HTTP_CUT_SHORT, "the answer was cut short");
    return HttpFailFromError(error, HTTP_STEP_BODY, fetch.Secure, SystemSpeaksTls12(), answer);
}

// A failure on the way through a proxy names it: the proxy may be what failed.
void NameTheProxy(const Fetch& fetch, HttpAnswer* answer) {
    if (fetch.Proxy[0] == L'\0' || answer->Failure == HTTP_TOO_LARGE) return;
    char proxy[HTTP_PROXY_CHARS];
    if (WideCharToMultiByte(CP_ACP, 0, fetch.Proxy, -1, proxy, sizeof proxy, nullptr, nullptr) <= 0) return;
    const size_t used = std::strlen(answer->Message);
    std::snprintf(answer->Message + used, sizeof answer->Message - used, " (through the proxy %s)", proxy);
}

bool ToWide(const char* text, wchar_t* out, int outChars) {
    return MultiByteToWideChar(CP_ACP, 0, text, -1, out, outChars) > 0;
}

// The request's URL and User-Agent as WinHTTP takes them; false for a URL it cannot use.
bool Prepare(const HttpRequest& request, Target* target, wchar_t* userAgent) {
    if (!ToWide(request.Url, target->Url, HTTP_URL_SIZE) ||
        !ToWide(request.UserAgent, userAgent, HTTP_USER_AGENT_SIZE))
        return false;
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = target->Host;
    parts.dwHostNameLength = HOST_CHARS;
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(target->Url, 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS))
        return false;
    target->Https = parts.nScheme == INTERNET_SCHEME_HTTPS;
    target->Port = parts.nPort;
    target->Path = parts.dwUrlPathLength > 0 ? parts.lpszUrlPath : L"/";
    return true;
}

// The rules every redirect follows, set whatever WinHTTP's defaults are.
void RuleRedirects(HINTERNET request) {
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    DWORD most = HTTP_MAX_REDIRECTS;
    WinHttpSetOption(request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &most, sizeof most);
}

// The session through the user's proxy, the connection and the request, its redirects
// ruled and each of its operations limited as it begins.
bool Open(const Target& target, const wchar_t* userAgent, Fetch* fetch, Handles* handles,
          HttpAnswer* answer) {
    FindProxy(target.Url, target.Https, target.Host, target.Port, fetch->Time.LeftMs(), fetch->Proxy,
              HTTP_PROXY_CHARS);
    const bool proxied = fetch->Proxy[0] != L'\0';
    handles->Session =
        WinHttpOpen(userAgent, proxied ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY,
                    proxied ? fetch->Proxy : WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (handles->Session == nullptr) return FailAfterStep(*fetch, HTTP_STEP_SETUP, answer);
    // Windows 7 speaks TLS 1.2 only when asked; a WinHTTP that does not know the flag
    // (XP, Vista) refuses the option and keeps its own.
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_1 |
                      WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
    WinHttpSetOption(handles->Session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
    if (!LimitNextStep(handles->Session, fetch->Time)) return Fail(answer, HTTP_TIMED_OUT, "timed out");
    handles->Connection = WinHttpConnect(handles->Session, target.Host, target.Port, 0);
    if (handles->Connection == nullptr) return FailAfterStep(*fetch, HTTP_STEP_SETUP, answer);
    handles->Request =
        WinHttpOpenRequest(handles->Connection, L"GET", target.Path, nullptr, WINHTTP_NO_REFERER,
                           WINHTTP_DEFAULT_ACCEPT_TYPES, target.Https ? WINHTTP_FLAG_SECURE : 0);
    if (handles->Request == nullptr) return FailAfterStep(*fetch, HTTP_STEP_SETUP, answer);
    RuleRedirects(handles->Request);
    WinHttpSetStatusCallback(handles->Request, OnStatus,
                             WINHTTP_CALLBACK_FLAG_RESOLVE_NAME | WINHTTP_CALLBACK_FLAG_CONNECT_TO_SERVER |
                                 WINHTTP_CALLBACK_FLAG_SEND_REQUEST | WINHTTP_CALLBACK_FLAG_RECEIVE_RESPONSE |
                                 WINHTTP_CALLBACK_FLAG_REDIRECT,
                             0);
    return true;
}

// The Location of the answer in hand; false when it has none.
bool ReadLocation(HINTERNET request, wchar_t* location, DWORD chars) {
    DWORD size = chars * sizeof(wchar_t);
    location[0] = L'\0';
    return WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, location, &size,
                               WINHTTP_NO_HEADER_INDEX) != FALSE;
}

bool FailAtRedirect(HINTERNET request, const Fetch& fetch, HttpAnswer* answer) {
    wchar_t location[LOCATION_CHARS];
    ReadLocation(request, location, LOCATION_CHARS);
    return Fail(answer, HTTP_OTHER, RedirectRefusal(fetch.Secure, location, fetch.Redirects));
}

// Sends the request and waits for the head of the answer, redirects followed.
bool Exchange(HINTERNET request, Fetch* fetch, HttpAnswer* answer) {
    if (!LimitNextStep(request, fetch->Time)) return Fail(answer, HTTP_TIMED_OUT, "timed out");
    if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                            reinterpret_cast<DWORD_PTR>(fetch)))
        return FailAfterStep(*fetch, HTTP_STEP_SEND, answer);
    if (!LimitNextStep(request, fetch->Time)) return Fail(answer, HTTP_TIMED_OUT, "timed out");
    if (!WinHttpReceiveResponse(request, nullptr)) {
        if (GetLastError() == ERROR_WINHTTP_REDIRECT_FAILED) return FailAtRedirect(request, *fetch, answer);
        return FailAfterStep(*fetch, HTTP_STEP_RECEIVE, answer);
    }
    return true;
}

// The Retry-After header as ASCII, empty when there is none.
void ReadRetryAfter(HINTERNET request, HttpAnswer* answer) {
    wchar_t value[HTTP_RETRY_AFTER_SIZE];
    DWORD size = sizeof value;
    answer->RetryAfter[0] = '\0';
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RETRY_AFTER, WINHTTP_HEADER_NAME_BY_INDEX, value, &size,
                             WINHTTP_NO_HEADER_INDEX))
        return;
    const size_t chars = size / sizeof(wchar_t);
    size_t n = 0;
    for (size_t i = 0; i < chars && n + 1 < sizeof answer->RetryAfter; ++i)
        answer->RetryAfter[n++] = value[i] < 128 ? static_cast<char>(value[i]) : '?';
    answer->RetryAfter[n] = '\0';
}

struct Head {
    DWORD Status;
    bool Sized;  // a Content-Length came
    DWORD Announced;
};

// The status, length and Retry-After of the answer. A length above capacity is refused
// before any of the body is read; a redirect that WinHTTP did not follow is no answer.
bool ReadHead(HINTERNET request, const Fetch& fetch, size_t capacity, Head* head, HttpAnswer* answer) {
    DWORD size = sizeof head->Status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &head->Status, &size, WINHTTP_NO_HEADER_INDEX))
        return FailAfterStep(fetch, HTTP_STEP_RECEIVE, answer);
    wchar_t location[LOCATION_CHARS];
    const DWORD status = head->Status;
    if ((status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
        ReadLocation(request, location, LOCATION_CHARS))
        return Fail(answer, HTTP_OTHER, RedirectRefusal(fetch.Secure, location, fetch.Redirects));
    size = sizeof head->Announced;
    head->Sized = WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                                      WINHTTP_HEADER_NAME_BY_INDEX, &head->Announced, &size,
                                      WINHTTP_NO_HEADER_INDEX) != FALSE;
    if (head->Sized && head->Announced > capacity)
        return Fail(answer, HTTP_TOO_LARGE, "the answer is larger than 2 MB");
    ReadRetryAfter(request, answer);
    return true;
}

// The body, as the server sends it, up to capacity.
bool ReadBody(HINTERNET request, const Fetch& fetch, char* body, size_t capacity, size_t* length,
              HttpAnswer* answer) {
    *length = 0;
    for (;;) {
        if (!LimitNextStep(request, fetch.Time)) return Fail(answer, HTTP_TIMED_OUT, "timed out");
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available)) return FailInBody(fetch, answer);
        if (available == 0) return true;
        if (available > capacity - *length)
            return Fail(answer, HTTP_TOO_LARGE, "the answer is larger than 2 MB");
        DWORD read = 0;
        if (!WinHttpReadData(request, body + *length, available, &read)) return FailInBody(fetch, answer);
        if (read == 0) return true;
        *length += read;
    }
}

bool Get(const HttpRequest& request, char* body, size_t capacity, Fetch* fetch, HttpAnswer* answer) {
    Target target;
    wchar_t userAgent[HTTP_USER_AGENT_SIZE];
    if (!Prepare(request, &target, userAgent)) return Fail(answer, HTTP_OTHER, "the URL cannot be used");
    fetch->Secure = target.Https;
    Handles handles;
    Head head{};
    size_t length = 0;
    if (!Open(target, userAgent, fetch, &handles, answer) || !Exchange(handles.Request, fetch, answer) ||
        !ReadHead(handles.Request, *fetch, capacity, &head, answer) ||
        !ReadBody(handles.Request, *fetch, body, capacity, &length, answer))
        return false;
    // Wine's WinHTTP ends a body quietly when the connection closes short of its length.
    if (head.Sized && length != head.Announced) {
        char message[HTTP_MESSAGE_SIZE];
        std::snprintf(message, sizeof message, "the answer was cut short (%lu of %lu bytes)",
                      static_cast<unsigned long>(length), static_cast<unsigned long>(head.Announced));
        return Fail(answer, HTTP_CUT_SHORT, message);
    }
    answer->Failure = HTTP_ANSWERED;
    answer->Status = static_cast<int32_t>(head.Status);
    answer->BodyLength = length;
    // Without a length the body is chunked or ends with the connection. WinHTTP does not say
    // whether a chunked body's last chunk came (Wine's ends it quietly at the close), and a
    // close cannot be told from a break: only a final line feed shows that no line was cut.
    answer->BodyComplete = head.Sized || length == 0 || body[length - 1] == '\n' ? 1 : 0;
    return true;
}

}  // namespace

bool SystemSpeaksTls12() {
    const DWORD version = GetVersion();
    const DWORD major = LOBYTE(LOWORD(version));
    const DWORD minor = HIBYTE(LOWORD(version));
    return major > 6 || (major == 6 && minor >= 1);
}

bool HttpFailFromError(DWORD error, HttpStep step, bool https, bool speaksTls12, HttpAnswer* answer) {
    switch (error) {
        case ERROR_WINHTTP_TIMEOUT:
        case SOCKET_TIMED_OUT:
            return Fail(answer, HTTP_TIMED_OUT, "timed out");
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return Fail(answer, HTTP_NAME_NOT_FOUND, "host name not found");
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return Fail(answer, HTTP_CANNOT_CONNECT, "connection refused or host unreachable");
        case ERROR_WINHTTP_OPERATION_CANCELLED:
            return Fail(answer, HTTP_CANCELLED, "cancelled");
        case ERROR_WINHTTP_INVALID_URL:
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
            return Fail(answer, HTTP_OTHER, "the URL cannot be used");
        case ERROR_WINHTTP_REDIRECT_FAILED:
            return Fail(answer, HTTP_OTHER, "too many redirects");
        default:
            break;
    }
    // The WinHTTP of Windows XP and Vista knows no TLS 1.2, which the service requires: its
    // handshake fails, whatever the error says of it, and only a plain-HTTP mirror helps.
    if (https && !speaksTls12 && (step == HTTP_STEP_SEND || step == HTTP_STEP_RECEIVE))
        return Fail(answer, HTTP_TLS_UNAVAILABLE, TLS_UNAVAILABLE_MESSAGE);
    switch (error) {
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
            return Fail(answer, HTTP_TLS_FAILED, "the server's certificate was not accepted (TLS)");
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        case ERROR_WINHTTP_CONNECTION_ERROR:
            if (!https || step != HTTP_STEP_SEND)
                return Fail(answer, HTTP_CANNOT_CONNECT, "the connection broke");
            return Fail(answer, HTTP_TLS_FAILED, "the secure connection (TLS) failed");
        default:
            break;
    }
    char text[64];
    std::snprintf(text, sizeof text, "network error %lu", static_cast<unsigned long>(error));
    return Fail(answer, HTTP_OTHER, text);
}

const char* RedirectRefusal(bool fromHttps, const wchar_t* location, unsigned followed) {
    if (fromHttps && HasScheme(location, "http:")) return "redirected from https to http";
    if (followed >= HTTP_MAX_REDIRECTS) return "too many redirects";
    return "redirected to where it cannot follow";
}

bool PlatformHttpGet(const HttpRequest& request, char* body, size_t bodySize, HttpAnswer* answer) {
    std::memset(answer, 0, sizeof *answer);
    Fetch fetch{};
    fetch.Time = {GetTickCount(), request.TimeLimitMs != 0 ? request.TimeLimitMs : HTTP_TIME_LIMIT_MS};
    const size_t capacity = bodySize < HTTP_BODY_LIMIT ? bodySize : HTTP_BODY_LIMIT;
    const bool answered = Get(request, body, capacity, &fetch, answer);
    if (!answered) NameTheProxy(fetch, answer);
    return answered;
}
