# Sourced by the scripts that run Windows programs: a private Wine prefix and a
# private virtual display, both ended by this script's own handles (Xvfb by PID,
# Wine by `wineserver -k` on the prefix), never by process name. The prefix's server
# stays up between the session's programs.
#   wine_session_start [prefix-dir]   sets WINEPREFIX, DISPLAY, WINE_SESSION_XVFB_PID
#   wine_session_stop
# Both prefixes, this one and wine-run's, have no automatic debugger:
#   wine_prefix_has_debugger          true while WINEPREFIX still starts one on a crash
#   wine_prefix_drop_debugger         makes it start none (the server must be running or free)

wine_session_start() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  local prefix=${1:-$root/build/wineprefix}
  mkdir -p "$prefix"
  # Wine refuses a relative prefix.
  export WINEPREFIX=$(cd "$prefix" && pwd)
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64

  if [ -z "${WINE_SESSION_KEEP_DISPLAY:-}" ] || [ -z "${DISPLAY:-}" ]; then
    # Sessions starting side by side take turns to find a free display number: the lock
    # is held until the display's socket is there.
    local n i
    exec {display_lock}>/tmp/.nimbrel-display.lock
    flock "$display_lock"
    for n in $(seq 91 140); do
      [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break
    done
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 {display_lock}>&- &
    WINE_SESSION_XVFB_PID=$!
    export DISPLAY=":$n"
    for i in $(seq 1 50); do
      [ -e /tmp/.X11-unix/X$n ] && break
      sleep 0.1
    done
    exec {display_lock}>&-
  fi

  # A prefix made before 32-bit Wine was installed cannot start any program once it is:
  # the 32-bit loader then needs the prefix's syswow64 folder. Such a prefix is made anew.
  if [ -x /usr/lib/wine/wine ] && [ -f "$WINEPREFIX/system.reg" ] &&
    [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
  fi
  if wine_prefix_has_debugger; then
    wine_prefix_drop_debugger || true
  fi
  if ! wine_prefix_unmanaged; then
    wine_prefix_make_unmanaged || true
  fi
  if ! wine_prefix_direct; then
    wine_prefix_make_direct || true
  fi
  # Kept up until wine_session_stop: a program started with no server running waits for
  # Wine's own services to start first, about a second each time.
  wineserver -p 2>/dev/null || true
}

# No window manager runs on the virtual display: with managed windows Wine waits 2 s for
# one each time a top-level window is hidden (every dialog that closes), stalling the
# program meanwhile. Unmanaged windows have no such wait. The registry file shows the value
# once the server has saved it.
wine_prefix_unmanaged() {
  grep -A3 -F '[Software\\Wine\\X11 Driver]' "$WINEPREFIX/user.reg" 2>/dev/null | grep -q '^"Managed"="N"'
}

wine_prefix_make_unmanaged() {
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
}

# Internet Options with a direct connection and no auto-detection. A new prefix has no such
# value, which Wine's WinHTTP takes for auto-detection: a program that looks for the user's
# proxy would then ask the network's DNS for a "wpad" host, and the tests stay on 127.0.0.1.
# The value as Windows keeps it: version 0x46, a counter, the flags (1: direct), then the
# lengths of the proxy, the bypass list and the auto-config URL (none), and room after them.
# A check that sets a proxy puts this back with wine_prefix_make_direct.
wine_prefix_direct() {
  grep -A3 -F '[Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections]' \
    "$WINEPREFIX/user.reg" 2>/dev/null | grep -q '^"DefaultConnectionSettings"='
}

wine_prefix_make_direct() {
  wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections' \
    /v DefaultConnectionSettings /t REG_BINARY /d "460000000100000001000000$(printf '0%.0s' $(seq 1 88))" \
    /f >/dev/null 2>&1
}

# Wine starts winedbg on an unhandled exception when the AeDebug key names it (a new
# prefix does, for 64-bit and 32-bit programs alike): it prints its backtrace into the
# program's standard output, where it passes for the program's own, and may wait on a
# display. Without it the process ends at once with its exception code's low byte (but a
# 64-bit stack overflow ends with 0 either way: wine-run checks GoogleTest's last line).
# An empty Debugger value keeps Wine from falling back to winedbg, as it does when the
# value is missing. The registry file shows it once the server has saved it.
wine_prefix_has_debugger() {
  grep -q '^"Debugger"="winedbg' "$WINEPREFIX/system.reg" 2>/dev/null
}

wine_prefix_drop_debugger() {
  local view
  for view in 64 32; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
      /v Debugger /d '' /f /reg:$view >/dev/null 2>&1 || return 1
  done
}

wine_session_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k 2>/dev/null || true
  fi
  if [ -n "${WINE_SESSION_XVFB_PID:-}" ]; then
    kill "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
    wait "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
    WINE_SESSION_XVFB_PID=
  fi
}
