// PlatformHttpGet through libcurl's easy interface, on the calling thread. The proxy is
// libcurl's own choice from the environment (http_proxy, https_proxy, no_proxy).
#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/http.h"

namespace {

struct Transfer {
    CURL* Curl;
    char* Body;
    size_t Capacity;  // the caller's buffer, HTTP_BODY_LIMIT at most
    size_t Length;
    bool TooLarge;
    bool Chunked;     // the last answer's Transfer-Encoding names chunked
    bool WasHttps;    // a URL of the chain so far was https
    bool Downgraded;  // stopped before asking an http URL after an https one
    char RetryAfter[HTTP_RETRY_AFTER_SIZE];
};

bool IsHttps(const char* url) {
    return url != nullptr && (url[0] | 0x20) == 'h' && std::strncmp(url + 1, "ttps:", 5) == 0;
}

// Before each request of a chain of redirects is sent: one that went to https never comes
// back to http. (An https URL is followed to https only anyway; this stops an http one that
// was redirected to https and then to http.)
int BeforeEachRequest(void* context, char*, char*, int, int) {
    Transfer* transfer = static_cast<Transfer*>(context);
    const char* url = nullptr;
    curl_easy_getinfo(transfer->Curl, CURLINFO_EFFECTIVE_URL, &url);
    const bool https = IsHttps(url);
    if (transfer->WasHttps && !https) {
        transfer->Downgraded = true;
        return CURL_PREREQFUNC_ABORT;
    }
    transfer->WasHttps = transfer->WasHttps || https;
    return CURL_PREREQFUNC_OK;
}

// Past the cap the transfer stops: returning less than was given makes curl fail it.
size_t TakeBody(char* data, size_t size, size_t count, void* context) {
    Transfer* transfer = static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    if (bytes > transfer->Capacity - transfer->Length) {
        transfer->TooLarge = true;
        return 0;
    }
    std::memcpy(transfer->Body + transfer->Length, data, bytes);
    transfer->Length += bytes;
    return bytes;
}

bool HeaderNameIs(const char* line, size_t length, const char* name) {
    const size_t nameLength = std::strlen(name);
    if (length <= nameLength || line[nameLength] != ':') return false;
    for (size_t i = 0; i < nameLength; ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i]) return false;
    }
    return true;
}

bool Contains(const char* text, size_t length, const char* word) {
    const size_t wordLength = std::strlen(word);
    for (size_t i = 0; i + wordLength <= length; ++i) {
        size_t k = 0;
        while (k < wordLength && (text[i + k] | 0x20) == word[k]) ++k;
        if (k == wordLength) return true;
    }
    return false;
}

// Keeps the Retry-After and Transfer-Encoding of the last answer (a redirect or a 100
// Continue comes first).
size_t TakeHeader(char* line, size_t size, size_t count, void* context) {
    Transfer* transfer = static_cast<Transfer*>(context);
    const size_t length = size * count;
    if (length >= 5 && std::memcmp(line, "HTTP/", 5) == 0) {
        transfer->RetryAfter[0] = '\0';
        transfer->Chunked = false;
    }
    if (HeaderNameIs(line, length, "transfer-encoding") && Contains(line, length, "chunked"))
        transfer->Chunked = true;
    if (HeaderNameIs(line, length, "retry-after")) {
        size_t begin = std::strlen("retry-after:");
        size_t end = length;
        while (begin < end && (line[begin] == ' ' || line[begin] == '\t')) begin++;
        while (end > begin && (line[end - 1] == '\r' || line[end - 1] == '\n' || line[end - 1] == ' ')) end--;
        size_t kept = end - begin;
        if (kept >= sizeof transfer->RetryAfter) kept = sizeof transfer->RetryAfter - 1;
        std::memcpy(transfer->RetryAfter, line + begin, kept);
        transfer->RetryAfter[kept] = '\0';
    }
    return length;
}

bool Fail(HttpAnswer* answer, HttpFailure failure, const char* message, const char* detail = nullptr) {
    answer->Failure = failure;
    answer->BodyLength = 0;
    answer->BodyComplete = 0;
    if (detail != nullptr && detail[0] != '\0')
        std::snprintf(answer->Message, sizeof answer->Message, "%s (%s)", message, detail);
    else
        std::snprintf(answer->Message, sizeof answer->Message, "%s", message);
    return false;
}

// A refused protocol: a redirect to where the rule forbids, or no TLS in this libcurl.
bool FailUnsupported(CURL* curl, const char* errorText, bool https, HttpAnswer* answer) {
    long redirects = 0;
    const char* url = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects);
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url);
    if (redirects > 0 && https && url != nullptr && std::strncmp(url, "http:", 5) == 0)
        return Fail(answer, HTTP_OTHER, "redirected from https to http");
    if (redirects > 0) return Fail(answer, HTTP_OTHER, "redirected to where it cannot follow");
    if (https) return Fail(answer, HTTP_TLS_UNAVAILABLE, "secure connections (HTTPS) are not available");
    return Fail(answer, HTTP_OTHER,
                errorText[0] != '\0' ? errorText : curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL));
}

// Short of its Content-Length, or a chunked body without its last chunk.
bool FailCutShort(CURL* curl, HttpAnswer* answer) {
    curl_off_t came = 0, announced = -1;
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &came);
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced < 0) return Fail(answer, HTTP_CUT_SHORT, "the answer was cut short");
    char message[HTTP_MESSAGE_SIZE];
    std::snprintf(message, sizeof message, "the answer was cut short (%lld of %lld bytes)",
                  static_cast<long long>(came), static_cast<long long>(announced));
    return Fail(answer, HTTP_CUT_SHORT, message);
}

bool FailFromCode(CURL* curl, CURLcode code, const Transfer& transfer, const char* errorText, bool https,
                  HttpAnswer* answer) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return Fail(answer, HTTP_TIMED_OUT, "timed out");
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return Fail(answer, HTTP_NAME_NOT_FOUND, "host name not found");
        case CURLE_COULDNT_CONNECT: {
            long osError = 0;
            curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
            return Fail(answer, HTTP_CANNOT_CONNECT,
                        osError == ECONNREFUSED ? "connection refused" : "cannot connect");
        }
        case CURLE_FILESIZE_EXCEEDED:
            return Fail(answer, HTTP_TOO_LARGE, "the answer is larger than 2 MB");
        case CURLE_WRITE_ERROR:
            if (transfer.TooLarge) return Fail(answer, HTTP_TOO_LARGE, "the answer is larger than 2 MB");
            break;
        case CURLE_TOO_MANY_REDIRECTS:
            return Fail(answer, HTTP_OTHER, "too many redirects");
        case CURLE_ABORTED_BY_CALLBACK:
            if (transfer.Downgraded) return Fail(answer, HTTP_OTHER, "redirected from https to http");
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return FailUnsupported(curl, errorText, https, answer);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return Fail(answer, HTTP_TLS_FAILED, "the secure connection (TLS) failed", errorText);
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_INITFAILED:
            return Fail(answer, HTTP_TLS_UNAVAILABLE, "secure connections (TLS) are not available",
                        errorText);
        case CURLE_PARTIAL_FILE:
            return FailCutShort(curl, answer);
        case CURLE_GOT_NOTHING:
            return Fail(answer, HTTP_OTHER, "the server closed the connection without an answer");
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return Fail(answer, HTTP_OTHER, "the connection broke", errorText);
        default:
            break;
    }
    return Fail(answer, HTTP_OTHER, errorText[0] != '\0' ? errorText : curl_easy_strerror(code));
}

// The request, its rules and the transfer's callbacks, set on curl.
void Configure(CURL* curl, const HttpRequest& request, bool https, Transfer* transfer, char* errorText) {
    const long limit = static_cast<long>(request.TimeLimitMs != 0 ? request.TimeLimitMs : HTTP_TIME_LIMIT_MS);
    curl_easy_setopt(curl, CURLOPT_URL, request.Url);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, request.UserAgent);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // As the Windows build does: a moved service is followed HTTP_MAX_REDIRECTS times at
    // most, never off HTTP, never from https to http.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(HTTP_MAX_REDIRECTS));
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, BeforeEachRequest);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, transfer);
    // One limit for the whole call: every redirect, each name look-up (on a thread of its
    // own in Debian's libcurl, its AsynchDNS, so the limit holds without signals, which
    // would not be thread-safe), each connection and the transfer.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limit);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limit);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A Content-Length above the cap is refused before any of the body is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer->Capacity));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, TakeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
}

void TakeAnswer(CURL* curl, const Transfer& transfer, HttpAnswer* answer) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    answer->Failure = HTTP_ANSWERED;
    answer->Status = static_cast<int32_t>(status);
    answer->BodyLength = transfer.Length;
    // curl fails a body short of its length or last chunk, and HTTP/2 frames its end; only
    // an HTTP/1 body ended by the close of the connection may be cut unseen, and then only
    // a final line feed shows that no line was.
    curl_off_t announced = -1;
    long version = CURL_HTTP_VERSION_NONE;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    curl_easy_getinfo(curl, CURLINFO_HTTP_VERSION, &version);
    const bool framed = announced >= 0 || transfer.Chunked || version >= CURL_HTTP_VERSION_2_0;
    answer->BodyComplete =
        framed || transfer.Length == 0 || transfer.Body[transfer.Length - 1] == '\n' ? 1 : 0;
    std::memcpy(answer->RetryAfter, transfer.RetryAfter, sizeof answer->RetryAfter);
}

}  // namespace

bool PlatformHttpGet(const HttpRequest& request, char* body, size_t bodySize, HttpAnswer* answer) {
    std::memset(answer, 0, sizeof *answer);
    static bool initialised = false;
    if (!initialised) {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return Fail(answer, HTTP_OTHER, "cannot start libcurl");
        initialised = true;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return Fail(answer, HTTP_OTHER, "cannot start libcurl");

    Transfer transfer{};
    transfer.Curl = curl;
    transfer.Body = body;
    transfer.Capacity = bodySize < HTTP_BODY_LIMIT ? bodySize : HTTP_BODY_LIMIT;
    char errorText[CURL_ERROR_SIZE] = {};
    const bool https = IsHttps(request.Url);
    Configure(curl, request, https, &transfer, errorText);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK)
        TakeAnswer(curl, transfer, answer);
    else
        FailFromCode(curl, code, transfer, errorText, https, answer);
    curl_easy_cleanup(curl);
    return code == CURLE_OK;
}
