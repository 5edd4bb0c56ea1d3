# Makes a throwaway Wine prefix for the tests and exports WINEPREFIX; for sourcing.
# The prefix draws Chinese with WenQuanYi Micro Hei, as a Chinese Windows would
# with its default GUI font. Its session is ended again by stop_wine_prefix.
start_wine_prefix() {
  export WINEPREFIX
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/limitup-wine.XXXXXX")
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  wineboot -i >/dev/null 2>&1
  local font
  for font in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "MS Sans Serif"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
  done
  # A program that crashes prints the debugger's backtrace and ends, instead
  # of waiting for someone to close the crash dialog until its test times out.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver -w
}

stop_wine_prefix() {
  [[ -n ${WINEPREFIX:-} && -d $WINEPREFIX ]] || return 0
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}

# Keeps the prefix's session running (a persistent wineserver with its system
# programs started) until stop_wine_prefix, so that programs started one after
# another, such as CTest's, neither pay for a new session each time nor hand
# their output pipes to the session's programs, which would outlive them.
keep_wine_session() {
  wineserver -p
  wine cmd /c exit </dev/null >/dev/null 2>&1
}
