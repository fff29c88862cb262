// The proxy a fetch goes through: the current user's Internet Options (what the system's
// browser uses: a named proxy with its bypass list, auto-detection, an auto-config script),
// looked up once per scheme, host and port while the program runs. Every call it makes
// exists in the WinHTTP of Windows XP SP3.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <cstddef>

constexpr size_t HTTP_PROXY_CHARS = 256;  // "host:port", with its terminating 0

// One configuration to choose from; a string may be nullptr for none.
struct ProxySettings {
    // Auto-detection or the auto-config script answered for this URL: its answer decides,
    // and an empty AutoProxy means a direct connection.
    bool AutoFound;
    const wchar_t* AutoProxy;  // proxies, ";" or blanks between them
    const wchar_t* AutoBypass;
    // The named proxy, used when auto-configuration is off or failed: "host:port" for every
    // scheme, or per scheme, "http=a:1;https=b:2".
    const wchar_t* Proxy;
    // Hosts reached directly, ";" between them: names with "*" for any run of characters
    // ("*.example.com", "10.*"), "host:port", and "<local>" for a name without a dot.
    const wchar_t* Bypass;
};

// The proxy for a URL of that scheme, host and port: true with proxy set to "host:port";
// false (proxy empty) for a direct connection, also when the proxy named cannot be used.
bool ChooseProxy(const ProxySettings& settings, bool https, const wchar_t* host, unsigned port,
                 wchar_t* proxy, size_t proxyChars);

// The proxy for url from the current user's settings ("" for a direct connection, also when
// they cannot be read), as ChooseProxy chooses. Auto-detection and auto-config scripts are
// asked through a session of their own with time-outs of timeLimitMs; one that fails is not
// asked again while the program runs (detection can take seconds). Safe to call from two
// threads at once: the second does not use the cache while the first does.
void FindProxy(const wchar_t* url, bool https, const wchar_t* host, unsigned port, DWORD timeLimitMs,
               wchar_t* proxy, size_t proxyChars);

// Forgets what FindProxy looked up: for tests that change the user's settings.
void ForgetProxies();
