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
  # The program asks for Windows' own faces, which Wine does not have: each stands for its Noto
  # face, as on Linux.
  local subs="$WINEPREFIX/drive_c/font_substitutes.reg"
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n"Segoe UI"="Noto Sans"\r\n"Segoe UI Emoji"="Noto Color Emoji"\r\n"Nirmala UI"="Noto Sans Devanagari"\r\n' >"$subs"
  "$wine" regedit /S 'C:\font_substitutes.reg' >/dev/null 2>&1
  rm -f "$subs"
  /usr/lib/wine/wineserver -w
}

# Wine's Schannel cannot accept TLS connections and cannot take a CA list from the program (its
# PFX import refuses a bundle without a private key), while its client side checks the chain
# against the machine's root store. So for the tests, and in their throw-away prefix only: the
# tests' CA goes into that prefix's root store, and the relay (tools/tls_relay, Linux) serves
# https in front of the tests' scripted servers (NUVORA_TLS_RELAY). Its pid in $relay_pid.
relay_pid=
test_tls_under_wine() {
  local ca="$root/tests/support/certs/ca.crt" work
  work=$(mktemp -d)
  openssl x509 -in "$ca" -outform der -out "$work/ca.der"
  local thumbprint size blob
  thumbprint=$(openssl x509 -in "$ca" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')
  size=$(printf '%08x' "$(stat -c %s "$work/ca.der")")
  # A stored certificate: property 32 (the encoded certificate), flags 1, its size, its bytes.
  blob=$({ printf '2000000001000000%s' "${size:6:2}${size:4:2}${size:2:2}${size:0:2}"
    od -An -tx1 -v "$work/ca.der" | tr -d ' \n'; } | sed 's/../&,/g; s/,$//')
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\%s]\r\n"Blob"=hex:%s\r\n' \
    "$thumbprint" "$blob" >"$work/ca.reg"
  "$wine" regedit /S "Z:${work//\//\\}\\ca.reg" >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
  rm -rf "$work"

  (cd "$root" && cmake --build --preset debug --target tls_relay -j3 >/dev/null)
  # On a free port, which it prints first.
  local ports="$build/tls_relay.port" _
  rm -f "$ports"
  "$root/build/debug/tools/tls_relay/tls_relay" --port 0 >"$ports" 2>&1 &
  relay_pid=$!
  for _ in $(seq 50); do
    [ -s "$ports" ] && break
    sleep 0.1
  done
  NUVORA_TLS_RELAY="127.0.0.1:$(head -n1 "$ports")"
  export NUVORA_TLS_RELAY
}
