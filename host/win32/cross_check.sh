#!/usr/bin/env bash
# Compiles the Windows helpers and the program's resource script with the MinGW-w64 cross
# compiler and links them into a throw-away executable, so Windows-only code cannot rot unseen.
# Usage: host/win32/cross_check.sh [output folder]   (default: build/win32-check)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/win32-check}"
mkdir -p "$out"

cxx=x86_64-w64-mingw32-g++
windres=x86_64-w64-mingw32-windres
for tool in "$cxx" "$windres"; do
  command -v "$tool" >/dev/null || { echo "cross_check: $tool is missing (scripts/deps)" >&2; exit 1; }
done

win32="$root/host/win32"
resources="$root/host/resources"
"$windres" -I"$resources" "$resources/solvane.rc" -O coff -o "$out/solvane_rc.o"
"$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror -O1 -I"$win32" \
  "$win32/host_rules.cpp" "$win32/win32_host.cpp" "$win32/cross_check_main.cpp" \
  "$out/solvane_rc.o" -o "$out/solvane_win32_check.exe" \
  -static -ldwmapi -lole32 -lshell32 -ladvapi32 -luser32
echo "cross_check: host/win32 and the resource script build for Windows ($out)"
