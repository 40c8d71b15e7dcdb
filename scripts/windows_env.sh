# Shared by scripts/test-windows and scripts/run-windows (sourced, not run): the Windows build,
# the install folder as it ships, and a throw-away Wine prefix to run it in.
# Expects $root (the checkout) and leaves the results in $build, $hub, $wine and WINEPREFIX.

build="$root/build/windows"
hub="$build/hub"
wine=/usr/lib/wine/wine64
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}" CCACHE_NOHASHDIR=1
# Wine's own notes and its offers to install Mono and Gecko are noise here.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="$build/wineprefix"

windows_packages() {
  local packages=(wine64 xvfb xauth imagemagick fonts-noto-core fonts-noto-color-emoji osslsigncode)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# The Windows toolchain (built on first use) and the Windows preset's build.
windows_build() {
  NUVORA_WINDOWS_PREFIX="$("$root/scripts/windows_toolchain")"
  export NUVORA_WINDOWS_PREFIX
  (cd "$root" && cmake --preset windows >/dev/null && cmake --build --preset windows "$@")
}

# The DLLs a Windows program or library loads, by name, as its import table lists them.
imported_dlls() {
  x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'
}

# Copies into $1 every DLL that the files given after it need and that is not the system's:
# from the toolchain prefix and the compiler's runtime, and what those need in turn.
copy_dependencies() {
  local into=$1 && shift
  local search=("$NUVORA_WINDOWS_PREFIX/bin" /usr/lib/gcc/x86_64-w64-mingw32/12-posix
    /usr/x86_64-w64-mingw32/lib)
  local queue=("$@") file name dir
  while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]} && queue=("${queue[@]:1}")
    while IFS= read -r name; do
      [ -e "$into/$name" ] && continue
      for dir in "${search[@]}"; do
        if [ -f "$dir/$name" ]; then
          cp "$dir/$name" "$into/$name"
          queue+=("$into/$name")
          break
        fi
      done
    done < <(imported_dlls "$file")
  done
}

# The install folder as it ships, in the versioned layout an update swaps in one step: the
# launcher solvane.exe, app.current naming app-1, and in app-1 the program, the installer, the
# app library in data/, the toolkit's DLLs and plug-ins, and a qt.conf that pins the plug-ins to
# that folder.
windows_layout() {
  local plugins="$NUVORA_WINDOWS_PREFIX/plugins"
  local app="$hub/app-1"
  rm -rf "$hub"
  mkdir -p "$app/data"
  cp "$build/launcher/solvane.exe" "$hub/"
  printf 'app-1\n' >"$hub/app.current"
  cp "$build/solvane.exe" "$build/hub-installer.exe" "$app/"
  cp "$build/data/app.dll" "$app/data/"
  local kind
  for kind in platforms/qwindows.dll tls/qschannelbackend.dll styles/qwindowsvistastyle.dll \
    imageformats/qgif.dll imageformats/qico.dll imageformats/qjpeg.dll; do
    mkdir -p "$app/$(dirname "$kind")"
    cp "$plugins/$kind" "$app/$kind"
  done
  printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\n' >"$app/qt.conf"
  copy_dependencies "$app" "$app/solvane.exe" "$app/data/app.dll" "$app"/*/*.dll
}

# The Linux local platform server on 127.0.0.1:8787 (the debug preset's, which scripts/test
# builds anyway), started unless one answers there; its pid in $server_pid (empty when none
# was started).
server_pid=
local_platform_server() {
  (cd "$root" && cmake --preset debug >/dev/null &&
    cmake --build --preset debug --target local_platform -j6 >/dev/null)
  server_answers() { curl -fsS -m "$1" http://127.0.0.1:8787/healthz >/dev/null 2>&1; }
  server_answers 2 && return 0
  "$root/build/debug/tools/local_platform/local_platform" --port 8787 >/dev/null 2>&1 &
  server_pid=$!
  local _
  for _ in $(seq 50); do
    server_answers 1 && return 0
    sleep 0.1
  done
  echo "the local platform server does not answer on 127.0.0.1:8787" >&2
  return 1
}

# A fresh Wine prefix with the Noto fonts the Linux build uses in its Fonts folder.
windows_wine_prefix() {
  rm -rf "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" font
  for font in /usr/share/fonts/truetype/noto/NotoSans-*.ttf \
    /usr/share/fonts/truetype/noto/NotoSansDevanagari-*.ttf \
    /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf; do
    [ -f "$font" ] && ln -sf "$font" "$fonts/"
  done
  /usr/lib/wine/wineserver -w
}
