// Finding the user's proxy. The choice itself (ChooseProxy) is plain string work over what
// WinHTTP reads from the user's settings; FindProxy asks WinHTTP and keeps the answers.
#include "platform/win32/http_proxy_win32.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr size_t HOST_CHARS = 256;
constexpr size_t CACHED_PROXIES = 8;

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Text of length chars begins with word (ASCII, any case).
bool BeginsWith(const wchar_t* text, size_t chars, const wchar_t* word) {
    const size_t length = std::wcslen(word);
    if (chars < length) return false;
    for (size_t i = 0; i < length; ++i)
        if (Lower(text[i]) != Lower(word[i])) return false;
    return true;
}

bool Is(const wchar_t* text, size_t chars, const wchar_t* word) {
    return chars == std::wcslen(word) && BeginsWith(text, chars, word);
}

// The next item of a list, separators and blanks between items; false at its end.
bool NextItem(const wchar_t** cursor, const wchar_t** item, size_t* chars) {
    const wchar_t* at = *cursor;
    while (*at != L'\0' && std::wcschr(L"; ,\t\r\n", *at) != nullptr) ++at;
    if (*at == L'\0') return false;
    *item = at;
    while (*at != L'\0' && std::wcschr(L"; ,\t\r\n", *at) == nullptr) ++at;
    *chars = static_cast<size_t>(at - *item);
    *cursor = at;
    return true;
}

// pattern (chars long, "*" for any run) matches the whole of text, in any case.
bool Matches(const wchar_t* pattern, size_t chars, const wchar_t* text) {
    size_t p = 0, t = 0, star = chars, starText = 0;
    const size_t length = std::wcslen(text);
    while (t < length) {
        if (p < chars && pattern[p] == L'*') {
            star = p++;
            starText = t;
        } else if (p < chars && Lower(pattern[p]) == Lower(text[t])) {
            ++p;
            ++t;
        } else if (star < chars) {
            p = star + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < chars && pattern[p] == L'*') ++p;
    return p == chars;
}

// A "scheme://" in front of an item: true when it is absent or names this URL's scheme, the
// item moved past it.
bool SchemeFits(const wchar_t** item, size_t* chars, bool https) {
    const bool secure = BeginsWith(*item, *chars, L"https://");
    if (!secure && !BeginsWith(*item, *chars, L"http://")) return true;
    const size_t length = secure ? 8 : 7;
    *item += length;
    *chars -= length;
    return secure == https;
}

// "host:port" into out (cut to fit).
void WithPort(const wchar_t* host, unsigned port, wchar_t* out, size_t outChars) {
    wchar_t digits[12];
    size_t n = 0;
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + port % 10);
        port /= 10;
    } while (port != 0 && n < 11);
    size_t length = 0;
    for (const wchar_t* c = host; *c != L'\0' && length + 1 < outChars; ++c) out[length++] = *c;
    if (length + 1 < outChars) out[length++] = L':';
    while (n > 0 && length + 1 < outChars) out[length++] = digits[--n];
    out[length] = L'\0';
}

bool Bypassed(const wchar_t* bypass, bool https, const wchar_t* host, unsigned port) {
    if (bypass == nullptr) return false;
    wchar_t hostAndPort[HOST_CHARS + 8];
    WithPort(host, port, hostAndPort, sizeof hostAndPort / sizeof hostAndPort[0]);
    const wchar_t* item;
    size_t chars;
    while (NextItem(&bypass, &item, &chars)) {
        if (Is(item, chars, L"<local>")) {
            if (std::wcschr(host, L'.') == nullptr && std::wcschr(host, L':') == nullptr) return true;
            continue;
        }
        if (!SchemeFits(&item, &chars, https)) continue;
        if (Matches(item, chars, host) || Matches(item, chars, hostAndPort)) return true;
    }
    return false;
}

// The proxy a list names for the scheme: "scheme=host:port" for it first, then an item
// without a scheme; others ("ftp=", "socks=") are not for us. A proxy is spoken to in plain
// HTTP: "http://" before it is dropped, another scheme makes it unusable.
bool PickProxy(const wchar_t* list, bool https, wchar_t* proxy, size_t proxyChars) {
    const wchar_t* general = nullptr;
    const wchar_t* forScheme = nullptr;
    size_t generalChars = 0, forSchemeChars = 0;
    const wchar_t* item;
    size_t chars;
    while (list != nullptr && NextItem(&list, &item, &chars)) {
        const wchar_t* equals = std::wcschr(item, L'=');
        if (equals == nullptr || equals >= item + chars) {
            if (general == nullptr) {
                general = item;
                generalChars = chars;
            }
            continue;
        }
        const size_t schemeChars = static_cast<size_t>(equals - item);
        if (forScheme == nullptr && Is(item, schemeChars, https ? L"https" : L"http")) {
            forScheme = equals + 1;
            forSchemeChars = chars - schemeChars - 1;
        }
    }
    const wchar_t* chosen = forScheme != nullptr ? forScheme : general;
    size_t length = forScheme != nullptr ? forSchemeChars : generalChars;
    if (chosen != nullptr && BeginsWith(chosen, length, L"http://")) {
        chosen += 7;
        length -= 7;
    }
    while (length > 0 && chosen[length - 1] == L'/') --length;
    if (chosen == nullptr || length == 0 || length >= proxyChars) return false;
    for (size_t i = 0; i < length; ++i)
        if (chosen[i] == L'/') return false;  // "https://host:port" and the like
    std::wmemcpy(proxy, chosen, length);
    proxy[length] = L'\0';
    return true;
}

struct CachedProxy {
    bool Https;
    unsigned Port;
    wchar_t Host[HOST_CHARS];
    wchar_t Proxy[HTTP_PROXY_CHARS];
};

// One fetch at a time in each program uses it; a second at once looks up without it.
struct ProxyCache {
    volatile LONG Busy;
    volatile LONG AutoFailed;  // auto-detection or the script failed once: not asked again
    size_t Count;
    size_t Next;  // the entry a new host replaces once all are taken
    CachedProxy Entries[CACHED_PROXIES];
};
ProxyCache Cache;

// What auto-detection or the auto-config script says for url; false when it fails.
bool AskAutoConfiguration(const wchar_t* url, const WINHTTP_CURRENT_USER_IE_PROXY_CONFIG& user,
                          DWORD timeLimitMs, WINHTTP_PROXY_INFO* found) {
    HINTERNET session = WinHttpOpen(L"Nimbrel", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
    if (session == nullptr) return false;
    // They bound the download of the script; detection itself is WinHTTP's to time.
    const int limit = static_cast<int>(timeLimitMs > 0 ? timeLimitMs : 1);
    WinHttpSetTimeouts(session, limit, limit, limit, limit);
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (user.fAutoDetect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    if (user.lpszAutoConfigUrl != nullptr && user.lpszAutoConfigUrl[0] != L'\0') {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = user.lpszAutoConfigUrl;
    }
    options.fAutoLogonIfChallenged = TRUE;
    const bool answered = WinHttpGetProxyForUrl(session, url, &options, found) != FALSE;
    WinHttpCloseHandle(session);
    return answered;
}

void FreeString(wchar_t* text) {
    if (text != nullptr) GlobalFree(text);
}

void LookUpProxy(const wchar_t* url, bool https, const wchar_t* host, unsigned port, DWORD timeLimitMs,
                 wchar_t* proxy, size_t proxyChars) {
    proxy[0] = L'\0';
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG user{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&user)) return;
    ProxySettings settings{false, nullptr, nullptr, user.lpszProxy, user.lpszProxyBypass};
    WINHTTP_PROXY_INFO found{};
    const bool automatic =
        user.fAutoDetect || (user.lpszAutoConfigUrl != nullptr && user.lpszAutoConfigUrl[0]);
    if (automatic && Cache.AutoFailed == 0) {
        if (AskAutoConfiguration(url, user, timeLimitMs, &found)) {
            settings.AutoFound = true;
            settings.AutoProxy =
                found.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY ? found.lpszProxy : nullptr;
            settings.AutoBypass = found.lpszProxyBypass;
        } else {
            InterlockedExchange(&Cache.AutoFailed, 1);
        }
    }
    ChooseProxy(settings, https, host, port, proxy, proxyChars);
    FreeString(found.lpszProxy);
    FreeString(found.lpszProxyBypass);
    FreeString(user.lpszAutoConfigUrl);
    FreeString(user.lpszProxy);
    FreeString(user.lpszProxyBypass);
}

const CachedProxy* Cached(bool https, const wchar_t* host, unsigned port) {
    for (size_t i = 0; i < Cache.Count; ++i) {
        const CachedProxy& entry = Cache.Entries[i];
        if (entry.Https == https && entry.Port == port && std::wcscmp(entry.Host, host) == 0) return &entry;
    }
    return nullptr;
}

void Keep(bool https, const wchar_t* host, unsigned port, const wchar_t* proxy) {
    if (std::wcslen(host) >= HOST_CHARS || std::wcslen(proxy) >= HTTP_PROXY_CHARS) return;
    CachedProxy& entry = Cache.Entries[Cache.Count < CACHED_PROXIES ? Cache.Count++ : Cache.Next];
    if (Cache.Count == CACHED_PROXIES) Cache.Next = (Cache.Next + 1) % CACHED_PROXIES;
    entry.Https = https;
    entry.Port = port;
    std::wcscpy(entry.Host, host);
    std::wcscpy(entry.Proxy, proxy);
}

}  // namespace

bool ChooseProxy(const ProxySettings& settings, bool https, const wchar_t* host, unsigned port,
                 wchar_t* proxy, size_t proxyChars) {
    proxy[0] = L'\0';
    const wchar_t* list = settings.AutoFound ? settings.AutoProxy : settings.Proxy;
    const wchar_t* bypass = settings.AutoFound ? settings.AutoBypass : settings.Bypass;
    if (list == nullptr || Bypassed(bypass, https, host, port)) return false;
    return PickProxy(list, https, proxy, proxyChars);
}

void FindProxy(const wchar_t* url, bool https, const wchar_t* host, unsigned port, DWORD timeLimitMs,
               wchar_t* proxy, size_t proxyChars) {
    if (InterlockedExchange(&Cache.Busy, 1) != 0) {
        LookUpProxy(url, https, host, port, timeLimitMs, proxy, proxyChars);
        return;
    }
    const CachedProxy* cached = Cached(https, host, port);
    if (cached != nullptr && std::wcslen(cached->Proxy) < proxyChars) {
        std::wcscpy(proxy, cached->Proxy);
    } else {
        LookUpProxy(url, https, host, port, timeLimitMs, proxy, proxyChars);
        Keep(https, host, port, proxy);
    }
    InterlockedExchange(&Cache.Busy, 0);
}

void ForgetProxies() {
    Cache.Count = 0;
    Cache.Next = 0;
    Cache.AutoFailed = 0;
}
