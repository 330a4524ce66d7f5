#!/bin/sh
# Runs one test program on a session bus of its own, with a Secret Service
# (gnome-keyring) holding a fresh keyring unlocked with an empty password.
# Meant to run inside run-isolated.sh, so the keyring lives in a temporary HOME;
# the keyring daemon is stopped before that HOME is removed.
set -u
if ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "SKIP: dbus-run-session is missing, so no private Secret Service can run (install dbus)"
    exit 77
fi
unset DBUS_SESSION_BUS_ADDRESS
exec dbus-run-session -- sh -c '
    echo "" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
    keyring=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null | awk "{print \$2}")
    "$@"
    status=$?
    if [ -n "$keyring" ]; then
        kill "$keyring" 2>/dev/null
        while kill -0 "$keyring" 2>/dev/null; do sleep 0.05; done
    fi
    exit $status' keyring "$@"
