#!/bin/sh
# Runs one test program on a session bus of its own, with a Secret Service
# (gnome-keyring) holding a fresh keyring unlocked with an empty password.
# Meant to run inside run-isolated.sh, so the keyring lives in a temporary HOME.
set -u
if ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "SKIP: dbus-run-session is missing, so no private Secret Service can run (install dbus)"
    exit 77
fi
unset DBUS_SESSION_BUS_ADDRESS
exec dbus-run-session -- sh -c '
    echo "" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
    exec "$@"' keyring "$@"
