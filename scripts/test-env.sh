#!/usr/bin/env bash
# Runs a command inside the environment the tests need: a virtual X display,
# a private D-Bus session with an unlocked keyring, a speech-dispatcher that
# writes to a null sound device, and private home folders.
set -euo pipefail
if [ "${VESK_IN_TEST_ENV:-}" != 1 ]; then
    export VESK_IN_TEST_ENV=1
    scratch=$(mktemp -d -t vesk-test-XXXXXX)
    export VESK_TEST_SCRATCH=$scratch
    export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data \
           XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/runtime
    mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    cat > "$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'CONF'
AudioOutputMethod "alsa"
AudioALSADevice "null"
DefaultModule espeak-ng
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
Timeout 3
CONF
    trap 'rm -rf "$scratch"' EXIT
    status=0
    # -noreset: without it the server regenerates whenever its last client
    # leaves, and a test connecting at that moment is refused.
    xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
        dbus-run-session -- "$0" "$@" || status=$?
    exit $status
fi
echo test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
# One speech server for the whole run, started before any test: test processes
# that each autospawned their own would race for the socket.
speechd_pid=""
if command -v speech-dispatcher >/dev/null 2>&1; then
    speech-dispatcher -s -t 0 -P "$XDG_RUNTIME_DIR/speechd.pid" >/dev/null 2>&1 &
    speechd_pid=$!
    for _ in $(seq 50); do
        [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ] && break
        sleep 0.1
    done
fi
status=0
"$@" || status=$?
[ -n "$speechd_pid" ] && kill -9 "$speechd_pid" 2>/dev/null
exit $status
