#!/usr/bin/env bash
# The program's command line without a window, and its manual page.
# Usage: program_options_test.sh QDR615 MANUAL_PAGE
#        QDR615_RUN=RUNNER program_options_test.sh QDR615.exe -   (through a runner such as
#        wine-run.sh, no manual page; line ends of the Windows program are read as "\n")
set -uo pipefail
program=$1 page=$2
run() { ${QDR615_RUN:-} "$program" "$@" | tr -d '\r'; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# No display at all: an argument that opened a window would end in the no-display line (1).
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
# arguments; exit code; what stdout holds; what stderr holds
while IFS=';' read -r args code out err; do
    read -ra argv <<<"$args"
    stdout=$(run "${argv[@]}" 2>/tmp/qdr615-options-err.$$)
    status=$?
    stderr=$(tr -d '\r' </tmp/qdr615-options-err.$$)
    [ "$status" = "$code" ] || fail "'$args': exit $status, not $code"
    if [ -n "$out" ]; then
        grep -qF -- "$out" <<<"$stdout" || fail "'$args': stdout lacks '$out': $stdout"
    else
        [ -z "$stdout" ] || fail "'$args': stdout not empty: $stdout"
    fi
    if [ -n "$err" ]; then
        grep -qF -- "$err" <<<"$stderr" || fail "'$args': stderr lacks '$err': $stderr"
        [ "$(wc -l <<<"$stderr")" = 1 ] || fail "'$args': more than one line on stderr"
    else
        [ -z "$stderr" ] || fail "'$args': stderr not empty: $stderr"
    fi
done <<'TABLE'
--help;0;Usage: Qdr615 [--help | --version];
--version;0;Qdr615 ;
--nosuch;2;;Usage: Qdr615 [--help | --version]
--help --version;2;;Usage: Qdr615
COM1;2;;Usage: Qdr615
TABLE
rm -f /tmp/qdr615-options-err.$$

# The version is the project's.
run --version | grep -qE '^Qdr615 [0-9]+\.[0-9]+\.[0-9]+$' || fail "--version: $(run --version)"

# The manual page renders without warnings and has its sections.
if [ "$page" = - ]; then
    :
elif command -v man >/dev/null; then
    text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>/tmp/qdr615-man-err.$$)
    warnings=$(grep -v '^$' /tmp/qdr615-man-err.$$)
    rm -f /tmp/qdr615-man-err.$$
    [ -z "$warnings" ] || fail "man -l warns: $warnings"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "THE SCREEN" "LOST LINK" "NO SIGNAL" \
        PORTS FILES "EXIT STATUS" DIAGNOSTICS "SEE ALSO"; do
        grep -q "^$section\$" <<<"$text" || fail "manual page: no section $section"
    done
    for subsection in "Context menu" CSV; do
        grep -q "^   $subsection\$" <<<"$text" || fail "manual page: no subsection $subsection"
    done
    see_also=$(sed -n '/^SEE ALSO$/,/^[A-Z]/p' <<<"$text")
    for page_name in "qdr615-cli(1)" "qdr615-sim(1)"; do
        grep -qF "$page_name" <<<"$see_also" || fail "SEE ALSO lacks $page_name"
    done
else
    echo "man is not installed: manual page not checked"
fi
exit $failed
