// PlatformHttpGet through WinHTTP (present from Windows XP SP3 on), synchronous, on the
// calling thread. WinHTTP's time-outs limit each operation, not the fetch: every step is
// given only what is left of the overall limit, and the body is read in the pieces the
// server sends, the clock checked between them, so that a server that drips a byte a
// second is given up on in time.
#include <windows.h>
#include <winhttp.h>

#include <cstdio>
#include <cstring>

#include "platform/http.h"

namespace {

constexpr size_t HOST_CHARS = 256;
// WSAETIMEDOUT: a socket's own time-out, which some WinHTTPs (Wine's) pass on as it is.
constexpr DWORD SOCKET_TIMED_OUT = 10060;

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

bool Fail(HttpAnswer* answer, HttpFailure failure, const char* message) {
    answer->Failure = failure;
    answer->Status = 0;
    answer->BodyLength = 0;
    answer->BodyComplete = 0;
    std::snprintf(answer->Message, sizeof answer->Message, "%s", message);
    return false;
}

// Where it failed matters for TLS: a connection broken during the handshake of an https
// request is the secure channel, not the network.
enum Step { STEP_SETUP, STEP_SEND, STEP_RECEIVE };

// WinHTTP speaks TLS 1.2 from Windows 7 (6.1) on, when asked as PlatformHttpGet does.
bool SystemSpeaksTls12() {
    const DWORD version = GetVersion();
    const DWORD major = LOBYTE(LOWORD(version));
    const DWORD minor = HIBYTE(LOWORD(version));
    return major > 6 || (major == 6 && minor >= 1);
}

bool FailFromError(DWORD error, Step step, bool https, HttpAnswer* answer) {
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
            if (!https || step != STEP_SEND) return Fail(answer, HTTP_CANNOT_CONNECT, "the connection broke");
            // The WinHTTP of Windows XP and Vista knows no TLS 1.2, which the service requires:
            // every handshake fails, and only a plain-HTTP mirror helps.
            if (!SystemSpeaksTls12())
                return Fail(answer, HTTP_TLS_UNAVAILABLE,
                            "this Windows cannot make the secure connection (TLS) the service requires; "
                            "set ReportSource in Nimbrel.ini to an http:// mirror of the service");
            return Fail(answer, HTTP_TLS_FAILED, "the secure connection (TLS) failed");
        case ERROR_WINHTTP_INVALID_URL:
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
            return Fail(answer, HTTP_OTHER, "the URL cannot be used");
        default:
            break;
    }
    char text[64];
    std::snprintf(text, sizeof text, "network error %lu", static_cast<unsigned long>(error));
    return Fail(answer, HTTP_OTHER, text);
}

// A step that failed once the limit had passed failed for that, whatever the error says.
bool FailAfterStep(const Clock& clock, Step step, bool https, HttpAnswer* answer) {
    const DWORD error = GetLastError();
    if (clock.LeftMs() == 0) return Fail(answer, HTTP_TIMED_OUT, "timed out");
    return FailFromError(error, step, https, answer);
}

// A connection that breaks once the body has begun has cut the answer short.
bool FailInBody(const Clock& clock, bool https, HttpAnswer* answer) {
    const DWORD error = GetLastError();
    if (clock.LeftMs() == 0) return Fail(answer, HTTP_TIMED_OUT, "timed out");
    if (error == ERROR_WINHTTP_CONNECTION_ERROR)
        return Fail(answer, HTTP_CUT_SHORT, "the answer was cut short");
    return FailFromError(error, STEP_RECEIVE, https, answer);
}

// Each of WinHTTP's own limits set to what is left of ours. The wait for the answer's
// headers has a limit of its own (from Vista on; XP's WinHTTP refuses the option and uses
// the receive limit there).
bool LimitNextStep(HINTERNET handle, const Clock& clock) {
    const int left = static_cast<int>(clock.LeftMs());
    if (left == 0) return false;
    DWORD headers = static_cast<DWORD>(left);
    WinHttpSetOption(handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headers, sizeof headers);
    return WinHttpSetTimeouts(handle, left, left, left, left) != FALSE;
}

bool ToWide(const char* text, wchar_t* out, int outChars) {
    return MultiByteToWideChar(CP_ACP, 0, text, -1, out, outChars) > 0;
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

}  // namespace

bool PlatformHttpGet(const HttpRequest& request, char* body, size_t bodySize, HttpAnswer* answer) {
    std::memset(answer, 0, sizeof *answer);
    const Clock clock{GetTickCount(), request.TimeLimitMs != 0 ? request.TimeLimitMs : HTTP_TIME_LIMIT_MS};
    const size_t capacity = bodySize < HTTP_BODY_LIMIT ? bodySize : HTTP_BODY_LIMIT;

    static wchar_t url[HTTP_URL_SIZE];  // one fetch at a time per thread that fetches
    wchar_t userAgent[HTTP_USER_AGENT_SIZE];
    if (!ToWide(request.Url, url, HTTP_URL_SIZE) ||
        !ToWide(request.UserAgent, userAgent, HTTP_USER_AGENT_SIZE))
        return Fail(answer, HTTP_OTHER, "the URL cannot be used");
    wchar_t host[HOST_CHARS];
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = HOST_CHARS;
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url, 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS))
        return Fail(answer, HTTP_OTHER, "the URL cannot be used");
    const bool https = parts.nScheme == INTERNET_SCHEME_HTTPS;
    // The path runs on into the query: one string from the path's start.
    const wchar_t* path = parts.dwUrlPathLength > 0 ? parts.lpszUrlPath : L"/";

    Handles handles;
    handles.Session = WinHttpOpen(userAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
    if (handles.Session == nullptr) return FailFromError(GetLastError(), STEP_SETUP, https, answer);
    // Windows 7 speaks TLS 1.2 only when asked; a WinHTTP that does not know the flag
    // (XP, Vista) refuses the option and keeps its own.
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_1 |
                      WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
    WinHttpSetOption(handles.Session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
    if (!LimitNextStep(handles.Session, clock)) return Fail(answer, HTTP_TIMED_OUT, "timed out");
    handles.Connection = WinHttpConnect(handles.Session, host, parts.nPort, 0);
    if (handles.Connection == nullptr) return FailFromError(GetLastError(), STEP_SETUP, https, answer);
    handles.Request = WinHttpOpenRequest(handles.Connection, L"GET", path, nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, https ? WINHTTP_FLAG_SECURE : 0);
    if (handles.Request == nullptr) return FailFromError(GetLastError(), STEP_SETUP, https, answer);

    if (!LimitNextStep(handles.Request, clock)) return Fail(answer, HTTP_TIMED_OUT, "timed out");
    if (!WinHttpSendRequest(handles.Request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                            0))
        return FailAfterStep(clock, STEP_SEND, https, answer);
    if (!LimitNextStep(handles.Request, clock)) return Fail(answer, HTTP_TIMED_OUT, "timed out");
    if (!WinHttpReceiveResponse(handles.Request, nullptr))
        return FailAfterStep(clock, STEP_RECEIVE, https, answer);

    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(handles.Request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return FailAfterStep(clock, STEP_RECEIVE, https, answer);
    // A length above the cap is refused before any of the body is read.
    DWORD announced = 0;
    size = sizeof announced;
    const bool sized = WinHttpQueryHeaders(
                           handles.Request, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &announced, &size, WINHTTP_NO_HEADER_INDEX) != FALSE;
    if (sized && announced > capacity) return Fail(answer, HTTP_TOO_LARGE, "the answer is larger than 2 MB");
    ReadRetryAfter(handles.Request, answer);

    size_t length = 0;
    for (;;) {
        if (!LimitNextStep(handles.Request, clock)) return Fail(answer, HTTP_TIMED_OUT, "timed out");
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(handles.Request, &available)) return FailInBody(clock, https, answer);
        if (available == 0) break;
        if (available > capacity - length)
            return Fail(answer, HTTP_TOO_LARGE, "the answer is larger than 2 MB");
        DWORD read = 0;
        if (!WinHttpReadData(handles.Request, body + length, available, &read))
            return FailInBody(clock, https, answer);
        if (read == 0) break;
        length += read;
    }
    // Wine's WinHTTP ends a body quietly when the connection closes short of its length.
    if (sized && length != announced) {
        char message[HTTP_MESSAGE_SIZE];
        std::snprintf(message, sizeof message, "the answer was cut short (%lu of %lu bytes)",
                      static_cast<unsigned long>(length), static_cast<unsigned long>(announced));
        return Fail(answer, HTTP_CUT_SHORT, message);
    }
    answer->Failure = HTTP_ANSWERED;
    answer->Status = static_cast<int32_t>(status);
    answer->BodyLength = length;
    // Without a length the body is chunked or ends with the connection. WinHTTP does not say
    // whether a chunked body's last chunk came (Wine's ends it quietly at the close), and a
    // close cannot be told from a break: only a final line feed shows that no line was cut.
    answer->BodyComplete = sized || length == 0 || body[length - 1] == '\n' ? 1 : 0;
    return true;
}
