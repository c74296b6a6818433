#!/usr/bin/env bash
# Installs the package with apt into a throw-away root and checks install, run, upgrade and
# purge. The root is this machine's /usr, /etc and /var under overlays whose writable layers
# are temporary, in private mount and network namespaces: the machine's own root never
# changes, apt finds every dependency already installed (and could reach no mirror), and the
# stand-in back end has the development profile's loopback ports to itself.
#   1. an older package of ours installs; its client, run as a test user whose settings hold a
#      session of the stand-in back end, uses that session and stores the settings again;
#   2. this package upgrades it: the settings file is untouched, and the new client reads it
#      (the session reaches the back end over TLS + HTTP/2);
#   3. the helpers have their capabilities; a shadowsocks-libev service that was there before
#      stays as it was;
#   4. apt purge leaves no file of ours: the file list equals the one taken before step 1;
#   5. the install scripts, run directly: a shadowsocks-libev that came with us is disabled.
# Usage: deb_install.sh PACKAGE SOURCE_DIR TLS_PORT DOH_PORT  (the build profile's loopback ports)
# Skips (code 77) unless root, or when the profile points at no loopback back end (empty ports).
set -euo pipefail
if [ "${1:-}" != --inside ]; then
  [ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for mount and network namespaces"; exit 77; }
  [ -n "${3:-}" ] && [ -n "${4:-}" ] || { echo "SKIP: the build profile does not point at a back end on loopback"; exit 77; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  status=0
  unshare --mount --net --propagation private bash "$0" --inside "$work" "$@" || status=$?
  exit $status
fi
work=$2 deb=$3 source_dir=$4 tls_port=$5 doh_port=$6
root=$work/root
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
in_root() { chroot "$root" "$@"; }

ip link set lo up
mkdir -p "$root"
for dir in usr etc var; do
  mkdir -p "$work/$dir.up" "$work/$dir.work" "$root/$dir"
  mount -t overlay overlay -o "lowerdir=/$dir,upperdir=$work/$dir.up,workdir=$work/$dir.work" "$root/$dir" \
    || { echo "SKIP: no overlay file system here"; exit 77; }
done
for link in bin sbin lib lib32 lib64 libx32; do
  [ -L "/$link" ] && ln -s "$(readlink "/$link")" "$root/$link"
done
mkdir -p "$root/dev" "$root/proc" "$root/run" "$root/tmp" "$root/root" "$root/home"
chmod 1777 "$root/tmp"
mount --rbind /dev "$root/dev"
mount -t proc proc "$root/proc"
mount -t tmpfs tmpfs "$root/run"

backend_pid=""
stop_all() {
  [ -n "$backend_pid" ] && kill -TERM "$backend_pid" 2>/dev/null && wait "$backend_pid" 2>/dev/null
  # Anything still running inside the throw-away root (a client, a helper) ends with it.
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && kill -KILL "${proc#/proc/}" 2>/dev/null
  done
  return 0
}
trap stop_all EXIT

# The test user and the older package (same files, a lower version) exist before the first look.
in_root useradd --create-home kivotest
version=$(dpkg-deb -f "$deb" Version)
old_version=${version%-*}~older-${version##*-}
dpkg --compare-versions "$old_version" lt "$version"
dpkg-deb -R "$deb" "$work/old"
sed -i "s/^Version: .*/Version: $old_version/" "$work/old/DEBIAN/control"
dpkg-deb --root-owner-group -b "$work/old" "$root/tmp/kivo-old.deb" >/dev/null
cp "$deb" "$root/tmp/kivo-new.deb"
rm -f "$root/var/lib/man-db/auto-update"   # the manual-page index is not what is tested

# Our places and the dependencies' state; the records of dpkg and apt and the users' own files
# are not ours to compare.
snapshot() {
  in_root find /usr /etc /var \
    \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/cache -o -path /var/log \
       -o -path /etc/ld.so.cache \) -prune -o -print | sort
}
service_state() { ls -l "$root"/etc/rc[2345].d/ "$root"/etc/systemd/system/*.wants/ 2>/dev/null | grep shadowsocks-libev || true; }
snapshot >"$work/before.list"
service_before=$(service_state)

apt_in_root() {
  in_root env DEBIAN_FRONTEND=noninteractive apt-get -y -o Dpkg::Use-Pty=0 "$@" \
    >>"$work/apt.log" 2>&1 || { cat "$work/apt.log"; echo "FAIL: apt-get $*"; exit 1; }
}

# The demo's stand-in back end on the ports the profile names (its control port is any free one),
# and a device account on it whose session the test user's settings hold, as an earlier client
# kept them.
KIVO_BACKEND_HTTP_PORT=0 KIVO_BACKEND_TLS_PORT=$tls_port KIVO_BACKEND_DOH_PORT=$doh_port \
  KIVO_BACKEND_READY_FILE=$work/ready.json bash "$source_dir/scripts/backend" >"$work/backend.log" 2>&1 &
backend_pid=$!
wait_for() { # seconds command...
  local tries=$(($1 * 10)); shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}
wait_for 20 test -s "$work/ready.json" || { cat "$work/backend.log"; echo "FAIL: the back end did not start"; exit 1; }
backend() { /usr/bin/python3 "$source_dir/tests/package/backend_session.py" "$work/ready.json" "$@"; }

settings_dir=/home/kivotest/.local/share/Kivo/Kivo
settings=$root$settings_dir/kivo_settings.json
backup=$root$settings_dir/kivo_settings_backup.json
as_user() { chroot --userspec=kivotest:kivotest "$root" "$@"; }
as_user mkdir -p "$settings_dir"
backend register kivo-package-test-device >"$work/seed.json"
token=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["token"])' "$work/seed.json")
as_user tee "$settings_dir/kivo_settings.json" <"$work/seed.json" >/dev/null
in_root install -d -o kivotest -m 700 /tmp/kivotest-runtime

# Runs the installed client as the test user until the back end has seen a remote call with the
# session from the settings (so the client read them), then ends it as a desktop would. chroot
# and env exec, so the signal and the exit status are the client's own.
run_client() {
  chroot --userspec=kivotest:kivotest "$root" env -i PATH=/usr/bin:/bin HOME=/home/kivotest QT_QPA_PLATFORM=offscreen \
    XDG_RUNTIME_DIR=/tmp/kivotest-runtime /usr/bin/kivo >"$work/client.log" 2>&1 &
  local pid=$! code=0
  if ! wait_for 30 backend seen "$token"; then
    kill -KILL "$pid" 2>/dev/null; cat "$work/client.log"
    fail "the installed $1 client made no remote call with the session of the settings"
    return
  fi
  kill -TERM "$pid"
  wait "$pid" || code=$?
  [ "$code" -eq 0 ] || { cat "$work/client.log"; fail "the installed $1 client ended with status $code"; }
}

# 1. The older package; its client takes the settings over (it stores the token encrypted).
apt_in_root install /tmp/kivo-old.deb
[ "$(in_root dpkg-query -W -f='${Version}' kivo)" = "$old_version" ] || fail "the older package is not installed"
run_client older
grep -q "$token" "$settings" && fail "the older client did not store the settings again"
settings_sum=$(sha256sum <"$settings")

# 2. The upgrade keeps the settings file as it is; the new client reads it (its session reaches
#    the back end; a file that reads back is copied to the backup, a broken one moved aside).
apt_in_root install /tmp/kivo-new.deb
[ "$(in_root dpkg-query -W -f='${Version}' kivo)" = "$version" ] || fail "the upgrade did not install $version"
[ "$(sha256sum <"$settings")" = "$settings_sum" ] || fail "the upgrade changed the user's settings file"
rm -f "$backup"
run_client new
[ -f "$backup" ] && [ "$(sha256sum <"$backup")" = "$settings_sum" ] || fail "the new client did not read the settings file"
compgen -G "$settings.broken-*" >/dev/null && fail "the new client found the settings broken"

# 3. Capabilities the helpers need, and the shadowsocks-libev service left as it was.
in_root dpkg -L kivo >"$work/ours.list"
while read -r helper caps; do
  path=/usr/lib/kivo/proxy/$helper
  grep -qx "$path" "$work/ours.list" || continue
  [ "$(in_root getcap "$path" | awk '{print $2}')" = "$caps" ] || fail "$path lacks $caps"
done <<'TABLE'
kv-tun2socks cap_net_admin=ep
kv-dns4warder cap_net_bind_service=ep
kv-netcfg cap_net_admin=ep
TABLE
[ "$(service_state)" = "$service_before" ] || fail "installing changed a shadowsocks-libev service that was there before"

# 4. Purge: nothing of ours is left; the look at our places equals the one before.
apt_in_root purge kivo
while read -r path; do
  [ -e "$root$path" ] || [ -L "$root$path" ] || continue
  [ -d "$root$path" ] && ! [ -L "$root$path" ] && continue
  fail "purge left $path"
done <"$work/ours.list"
snapshot >"$work/after.list"
diff "$work/before.list" "$work/after.list" >"$work/diff" || fail "purge left a change: $(cat "$work/diff")"
[ "$(service_state)" = "$service_before" ] || fail "purging changed the shadowsocks-libev service"

# 5. The install scripts, run directly: the preinst of a first installation notes a
#    shadowsocks-libev that is not yet installed (a stand-in dpkg-query says so), and the
#    postinst then disables that package's server; an upgrade or a configured package does not.
dpkg-deb -e "$deb" "$root/tmp/control"
mark=$(grep -o '/run/[^ ]*' "$root/tmp/control/preinst" | head -1)
mkdir -p "$root/tmp/stub"
printf '#!/bin/sh\necho not-installed\n' >"$root/tmp/stub/dpkg-query"
chmod +x "$root/tmp/stub/dpkg-query"
while read -r stub action expect; do
  rm -f "$root$mark"
  path=/usr/sbin:/usr/bin:/sbin:/bin
  [ "$stub" = stub ] && path=/tmp/stub:$path
  in_root env PATH="$path" /tmp/control/preinst $action
  noted=no; [ -e "$root$mark" ] && noted=yes
  [ "$noted" = "$expect" ] || fail "preinst $action with dpkg-query $stub: noted $noted, want $expect"
done <<'TABLE'
stub install yes
stub upgrade no
real install no
TABLE
: >"$root$mark"
in_root /tmp/control/postinst configure ""
[ -e "$root$mark" ] && fail "postinst left its note behind"
service_state | grep -q ' S[0-9]*shadowsocks-libev\|wants/shadowsocks-libev' \
  && fail "postinst left the shadowsocks-libev server enabled: $(service_state)"
: >"$root$mark"
in_root /tmp/control/postrm abort-install
[ -e "$root$mark" ] && fail "postrm abort-install left the note behind"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "installed, ran, upgraded with the settings kept, and purged without a trace"
