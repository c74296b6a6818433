#!/usr/bin/env bash
# Builds the Debian package from this build tree with CPack and checks what it declares and
# holds: control fields, dependencies, the file list with owners and modes, the desktop entry,
# the icon sizes, the install scripts' syntax, and lintian (no error).
# Usage: deb_contents.sh BUILD_DIR OUT_DIR VERSION   (the package is left in OUT_DIR)
set -euo pipefail
build_dir=$1 out=$2 version=$3
arch=$(dpkg --print-architecture)
deb=$out/kivo_${version}_${arch}.deb
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$out"
mkdir -p "$out"
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 \
  || { cat "$out/cpack.log"; exit 1; }
[ -f "$deb" ] || { echo "no $deb; CPack made: $(ls "$out")"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
while read -r name want; do
  [ "$(field "$name")" = "$want" ] || fail "control field $name is '$(field "$name")', want '$want'"
done <<TABLE
Package kivo
Version $version
Architecture $arch
Section net
Priority optional
TABLE
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"

# What the client links, loads or runs: libraries (through dpkg-shlibdeps), QML modules and
# the platform plugins, the CJK font, ss-local, python3 for sysproxy and ip for the routes.
depends=$(field Depends | tr ',' '\n' | sed -e 's/^ *//' -e 's/ .*//')
for name in libqt6core6 libqt6network6 libqt6qml6 libqt6quickcontrols2-6 libqt6httpserver6 \
            libqcoro6core0 libqcoro6network0 libqcoro6qml0 libnghttp2-14 libssl3 \
            qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates \
            qml6-module-qtquick-layouts qml6-module-qtquick-shapes qml6-module-qtquick-window \
            qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript \
            qml6-module-qt5compat-graphicaleffects qt6-qpa-plugins \
            fonts-noto-cjk shadowsocks-libev python3 iproute2; do
  grep -qx "$name" <<<"$depends" || fail "Depends lacks $name"
done
for name in $depends; do
  [[ $name == *-dev ]] && fail "Depends names a development package: $name"
  dpkg-query -W "$name" >/dev/null 2>&1 || apt-cache show "$name" >/dev/null 2>&1 \
    || fail "Depends names $name, which Debian does not have"
done

# Every entry: owned by root, no group- or world-writable mode, inside our own places.
listing=$(dpkg-deb -c "$deb")
while read -r mode owner _ _ _ path rest; do
  path=${path#.}
  [ "$owner" = root/root ] || fail "$path is owned by $owner"
  [[ ${mode:5:1} == w || ${mode:8:1} == w ]] && [[ $mode != l* ]] && fail "$path is writable by others ($mode)"
  case "$path" in
    /usr/ | /usr/bin/ | /usr/lib/ | /usr/share/ | /usr/share/applications/ | /usr/share/doc/ \
    | /usr/share/icons/ | /usr/share/icons/hicolor/ | /usr/share/icons/hicolor/*x*/ \
    | /usr/share/icons/hicolor/*x*/apps/ | /usr/share/man/ | /usr/share/man/man1/) ;;
    /usr/bin/kivo | /usr/lib/kivo/* | /usr/share/applications/kivo.desktop | /usr/share/doc/kivo/* \
    | /usr/share/doc/kivo/ | /usr/share/icons/hicolor/*x*/apps/kivo.png | /usr/share/man/man1/kivo.1.gz) ;;
    *) fail "the package holds $path, outside our own places" ;;
  esac
done <<<"$listing"
entry() { grep -E " \\.$1( |\$)" <<<"$listing" || true; }
while read -r path mode; do
  line=$(entry "$path")
  [ -n "$line" ] || { fail "the package lacks $path"; continue; }
  [ "${line%% *}" = "$mode" ] || fail "$path has mode ${line%% *}, want $mode"
done <<'TABLE'
/usr/lib/kivo/kivo -rwxr-xr-x
/usr/lib/kivo/proxy/kv-ss-local -rwxr-xr-x
/usr/lib/kivo/proxy/kv-tun2socks -rwxr-xr-x
/usr/lib/kivo/proxy/kv-dns4warder -rwxr-xr-x
/usr/lib/kivo/proxy/dnsconfig -rw-r--r--
/usr/lib/kivo/proxy/sysproxy -rwxr-xr-x
/usr/bin/kivo lrwxrwxrwx
/usr/share/applications/kivo.desktop -rw-r--r--
/usr/share/doc/kivo/copyright -rw-r--r--
/usr/share/doc/kivo/changelog.Debian.gz -rw-r--r--
/usr/share/man/man1/kivo.1.gz -rw-r--r--
TABLE
grep -q " \./usr/bin/kivo -> \.\./lib/kivo/kivo$" <<<"$listing" || fail "/usr/bin/kivo does not point at ../lib/kivo/kivo"

files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
dpkg-deb -x "$deb" "$files/root"
dpkg-deb -e "$deb" "$files/control"
desktop=$files/root/usr/share/applications/kivo.desktop
while read -r line; do
  grep -qxF -- "$line" "$desktop" || fail "desktop entry lacks '$line'"
done <<'TABLE'
[Desktop Entry]
Type=Application
Name=Kivo
Exec=kivo
Icon=kivo
TABLE
grep -q '^Name\[zh_HK\]=.' "$desktop" || fail "desktop entry has no Traditional Chinese name"
grep -Eq '^Categories=(.*;)?Network;' "$desktop" || fail "desktop entry is not in the Network category"
for size in 16 24 32 48 64 128 256; do
  icon=$files/root/usr/share/icons/hicolor/${size}x${size}/apps/kivo.png
  [ -f "$icon" ] || { fail "no ${size}x${size} icon"; continue; }
  got=$(/usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not-png")' "$icon")
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done
for script in preinst postinst postrm; do
  [ -x "$files/control/$script" ] || { fail "no executable $script"; continue; }
  sh -n "$files/control/$script" || fail "$script does not parse"
done

if lintian_out=$(lintian --fail-on error "$deb" 2>&1); then :; else
  fail "lintian reports errors"
fi
grep -v "running with root privileges" <<<"$lintian_out" || true

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "package $deb checked"
