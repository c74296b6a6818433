#!/usr/bin/env bash
# Installs the build into a throw-away prefix and starts the installed client: it must find its
# helpers beside itself, keep running, and end cleanly on SIGTERM.
set -euo pipefail
build_dir=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$build_dir" --prefix "$root/prefix" >/dev/null

for f in bin/kivo lib/kivo/kivo lib/kivo/proxy/kv-ss-local lib/kivo/proxy/sysproxy \
         share/applications/kivo.desktop share/icons/hicolor/256x256/apps/kivo.png; do
  [ -e "$root/prefix/$f" ] || { echo "missing from the install: $f"; exit 1; }
done

mkdir -p "$root/home" "$root/runtime"
chmod 700 "$root/runtime"
env -i PATH="$PATH" HOME="$root/home" XDG_RUNTIME_DIR="$root/runtime" QT_QPA_PLATFORM=offscreen \
  "$root/prefix/bin/kivo" >"$root/log" 2>&1 &
pid=$!
sleep 3
if ! kill -0 "$pid" 2>/dev/null; then
  echo "the installed client ended on its own:"; cat "$root/log"; exit 1
fi
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the installed client ended with status $status:"; cat "$root/log"; exit 1
fi
echo "installed client ran and ended cleanly"
