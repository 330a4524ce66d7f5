#!/bin/sh
# Runs one test program with a fresh HOME and XDG folders that are removed afterwards,
# so no test ever reads or writes the user's real settings, keyring or caches.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/scoreloom-test.XXXXXX")
trap 'rm -rf "$home"' EXIT INT TERM
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$home/.runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# No test reaches the user's session bus (and through it a real keyring); the
# keyring tests start a bus of their own. Without DISPLAY no bus is autolaunched.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/no-session-bus"
unset DISPLAY
"$@"
