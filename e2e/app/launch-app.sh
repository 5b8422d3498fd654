#!/usr/bin/env bash
# Started by WebKitWebDriver in place of the app: runs the real host, forwards the
# driver's stop signal to it, and records its exit code and error stream for the test.
"$VELMAR_E2E_BINARY" "$@" 2>>"$VELMAR_E2E_STDERR" &
child=$!
echo "$child" > "$VELMAR_E2E_EXIT.pid"
trap 'kill -TERM "$child" 2>/dev/null' TERM INT HUP
wait "$child"
code=$?
# A trapped signal interrupts `wait`; wait again for the real status.
if kill -0 "$child" 2>/dev/null; then wait "$child"; code=$?; fi
echo "$code" > "$VELMAR_E2E_EXIT"
exit "$code"
