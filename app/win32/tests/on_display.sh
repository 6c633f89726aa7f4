#!/usr/bin/env bash
# Moved to app/tests/win32/on_display.sh; this path stays until the installer's test names the new one.
exec "$(dirname "$0")/../../tests/win32/on_display.sh" "$@"
