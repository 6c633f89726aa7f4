# Finding the program's windows on an X display, for the window tests (sourced, needs xdotool).
# A search can fail on its own: a window that goes away while xdotool looks at it ends the search
# with an X error. Such a failure is not "no window": the search is made again until the deadline,
# and only then is the answer given, with the tool's own words when it never answered cleanly.

# find_window [--visible] [--while PID] TITLE SECONDS
# Prints the id of the first window whose name matches TITLE (an extended regular expression) and
# returns 0; searches every 0.2 s until SECONDS have passed (0: until one clean answer, at most
# 5 s of failed searches). When none is found, says why on standard error and returns 1 (the
# searches ran, no such window) or 2 (xdotool failed every time); with --while, returns 3 as
# soon as process PID has ended without a window.
find_window() {
    local only=() owner=
    if [ "$1" = --visible ]; then
        only=(--onlyvisible)
        shift
    fi
    if [ "$1" = --while ]; then
        owner=$2
        shift 2
    fi
    local title=$1 seconds=$2
    local deadline=$((SECONDS + seconds)) failures_until=$((SECONDS + 5))
    local found status error clean=0 failures=0 last_error=
    error=$(mktemp)
    while :; do
        status=0
        found=$(xdotool search "${only[@]}" --name "$title" 2>"$error") || status=$?
        # Status 1 and nothing on standard error: the search ran and matched nothing.
        if [ "$status" -eq 0 ] && [ -n "$found" ]; then
            rm -f "$error"
            printf '%s\n' "${found%%$'\n'*}"
            return 0
        elif [ "$status" -le 1 ] && [ ! -s "$error" ]; then
            clean=1
        else
            failures=$((failures + 1))
            last_error="status $status: $(tr '\n' ' ' <"$error")"
        fi
        if [ -n "$owner" ] && ! kill -0 "$owner" 2>/dev/null; then
            rm -f "$error"
            echo "the process $owner ended without a window named $title" >&2
            return 3
        fi
        if [ "$seconds" -eq 0 ]; then
            if [ "$clean" -eq 1 ] || [ "$SECONDS" -ge "$failures_until" ]; then
                break
            fi
        elif [ "$SECONDS" -ge "$deadline" ]; then
            break
        fi
        sleep 0.2
    done
    rm -f "$error"
    if [ "$clean" -eq 1 ]; then
        echo "no window named $title after ${seconds} s ($failures failed searches)" >&2
        return 1
    fi
    echo "xdotool failed in every search for $title ($failures times; last: $last_error)" >&2
    return 2
}
