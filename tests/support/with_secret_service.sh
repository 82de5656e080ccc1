#!/usr/bin/env bash
# Runs a command against a Secret Service of its own: a throwaway HOME and XDG folders, a private
# D-Bus session bus, and gnome-keyring-daemon with an unlocked login keyring on that bus. Nothing
# of the caller's session (bus, keyring, display) is used or changed; everything is removed at
# the end. The command's exit status is passed on.
#
# Usage: with_secret_service.sh COMMAND [ARGUMENT...]
set -euo pipefail

if [[ "${1-}" != "--inside-session" ]]; then
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/kalinor-secrets.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  export HOME="$scratch/home"
  export XDG_CONFIG_HOME="$HOME/.config"
  export XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CACHE_HOME="$HOME/.cache"
  export XDG_RUNTIME_DIR="$scratch/runtime"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # Without a display a locked keyring cannot open an unlock prompt that would wait for ever;
  # without desktop hints the keychain library does not look for another desktop's wallet.
  unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP \
    DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_KEYRING_CONTROL
  status=0
  dbus-run-session -- bash "${BASH_SOURCE[0]}" --inside-session "$@" || status=$?
  exit "$status"
fi
shift

log="$XDG_RUNTIME_DIR/gnome-keyring.log"
# --unlock reads the login keyring's password from standard input (and creates the keyring).
gnome-keyring-daemon --foreground --unlock --components=secrets <<<"kalinor-test-keyring" \
  >"$log" 2>&1 &
daemon=$!
stop_daemon() {
  # A test may have paused the daemon (SIGSTOP); a paused process would not act on SIGTERM.
  kill -CONT "$daemon" 2>/dev/null || true
  kill "$daemon" 2>/dev/null || true
  wait "$daemon" 2>/dev/null || true
}
trap stop_daemon EXIT

secrets_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
    grep -q 'boolean true'
}

# Ready when the daemon owns org.freedesktop.secrets; it takes well under a second.
for _ in $(seq 1 100); do
  secrets_owned && break
  if ! kill -0 "$daemon" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if ! secrets_owned; then
  echo "with_secret_service.sh: gnome-keyring-daemon did not provide org.freedesktop.secrets" >&2
  cat "$log" >&2
  exit 1
fi

export KALINOR_PRIVATE_SECRET_SERVICE=1
status=0
"$@" || status=$?
exit "$status"
