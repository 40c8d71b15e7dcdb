#!/usr/bin/env bash
# Compiles the Windows side of the host with the MinGW-w64 cross compiler, so Windows-only code
# cannot rot unseen:
# - host/win32 (Qt-free) and the program's resource script are compiled and linked into a
#   throw-away executable against the Win32 import libraries;
# - the host files that mix Qt with Windows-only blocks are compiled as Windows code against
#   this system's Qt headers (the toolkit's API is the same on every system; there is no Qt
#   for Windows here to link against, so they are checked, not linked).
# Usage: host/win32/cross_check.sh [output folder]   (default: build/win32-check)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/win32-check}"
mkdir -p "$out"

cxx=x86_64-w64-mingw32-g++
windres=x86_64-w64-mingw32-windres
for tool in "$cxx" "$windres" qtpaths6; do
  command -v "$tool" >/dev/null || { echo "cross_check: $tool is missing (scripts/deps)" >&2; exit 1; }
done

host="$root/host"
win32="$host/win32"
resources="$host/resources"
warnings=(-std=c++20 -Wall -Wextra -Wpedantic -Werror)

"$windres" -I"$resources" "$resources/solvane.rc" -O coff -o "$out/solvane_rc.o"
"$cxx" "${warnings[@]}" -O1 -I"$win32" -I"$resources" \
  "$win32/host_rules.cpp" "$win32/win32_host.cpp" "$win32/cross_check_main.cpp" \
  "$out/solvane_rc.o" -o "$out/solvane_win32_check.exe" \
  -static -ldwmapi -lole32 -lshell32 -ladvapi32 -luser32

qt="$(qtpaths6 --query QT_INSTALL_HEADERS)"
qt_includes=()
for module in "" QtCore QtGui QtWidgets QtNetwork QtTextToSpeech; do
  qt_includes+=(-isystem "$qt/$module")
done
mixed=()
while IFS= read -r file; do
  mixed+=("$file")
done < <(cd "$root" && grep -rlE --include='*.cpp' '^#if(def|ndef)? .*Q_OS_WIN' host | grep -v '^host/win32/' | sort)
[ "${#mixed[@]}" -gt 0 ] || { echo "cross_check: no Windows blocks found under host/" >&2; exit 1; }
(cd "$root" && "$cxx" "${warnings[@]}" -fsyntax-only "${qt_includes[@]}" \
  -I"$host" -I"$win32" -I"$root/app" "${mixed[@]}")
echo "cross_check: host/win32, the resource script and ${mixed[*]} build for Windows ($out)"
