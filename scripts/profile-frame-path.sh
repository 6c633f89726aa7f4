#!/usr/bin/env bash
# Where the CPU time of one sample frame goes, from the simulator to the window: runs the
# unpaced end-to-end bench (app/bench/frame_rate_bench) under perf, sampling the whole machine
# on the software clock with call stacks, and prints per frame the time of each stage:
#
#   simulator       the simulator process (waveform synthesis, its log, its writes)
#   reader+parser   the device library's reader thread: reads, stream parser, decoders
#   hand-over       the notification from the reader to the window's thread and back:
#                   message window, event loop wake-up, waits
#   paint           the control's OnDraw up to its off-screen picture, and Qt's repaint around it
#   copy to window  the off-screen picture copied to the window, the window's image to the screen
#   tty worker      the kernel worker that moves the bytes through the pseudo-terminal
#   other           anything else in these processes (the bench's own loop, timers)
#
# Each stage's time is split into user and kernel time (system calls and page faults count as
# kernel time of the stage that made them); "kernel (all)" sums the kernel column. Only samples
# inside the bench's measured run are counted, which the bench prints on CLOCK_MONOTONIC.
#
# Run by hand (root, or perf_event_paranoid <= 0 for a whole-machine recording), not in CI:
#   scripts/profile-frame-path.sh [BUILD_DIR] [SECONDS]   (default build/default, 10 s)
# Needs: perf (Debian linux-perf), awk. Other processes on the machine are sampled but not
# counted; their load still shows in the frame rate.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
seconds=${2:-10}
command -v perf >/dev/null || { echo "perf not found (Debian package linux-perf)" >&2; exit 1; }
cmake --build "$build" --target frame_rate_bench >/dev/null

work=$(mktemp -d /tmp/qdr615-profile-XXXXXX)
trap '[ -n "${KEEP_PROFILE:-}" ] || rm -rf "$work"' EXIT
frequency=499

# The bench and the simulator it starts, with stacks deep enough for the paint (it runs inside
# the event loop's dispatch); user stacks unwind from their DWARF data only in a recording of
# these processes. Beside it, the whole machine's kernel stacks, for the terminal's kernel worker.
perf record -q -a -g -k CLOCK_MONOTONIC -e cpu-clock -F "$frequency" -o "$work/kernel.data" \
    >/dev/null 2>&1 &
kernel_perf=$!
sleep 0.5
perf record -q -k CLOCK_MONOTONIC -e cpu-clock -F "$frequency" --call-graph dwarf,16384 \
    -o "$work/perf.data" -- "$build/bin/frame_rate_bench" "$seconds" \
    >"$work/bench.out" 2>"$work/bench.err"
kill -INT "$kernel_perf"
wait "$kernel_perf" || true
cat "$work/bench.out"
read -r from to frames < <(sed -n 's/^frame_rate_bench: run from \([0-9.]*\) to \([0-9.]*\), \([0-9]*\) frames painted$/\1 \2 \3/p' "$work/bench.err")
[ -n "${frames:-}" ] && [ "$frames" -gt 0 ] || { echo "no run window from the bench" >&2; cat "$work/bench.err" >&2; exit 1; }

# Without inline frames perf does not run addr2line per address, which takes minutes.
samples() {
    DEBUGINFOD_URLS= perf script --no-inline -i "$1" --time "$from,$to" -F comm,tid,ip,sym,dso \
        2>/dev/null
}
{ samples "$work/perf.data"; samples "$work/kernel.data" | awk 'BEGIN { RS = ""; ORS = "\n\n" } /^kworker/'; } |
awk -v frames="$frames" -v period_us="$(awk -v f="$frequency" 'BEGIN { print 1e6 / f }')" \
    -v load="$(cut -d' ' -f1-3 /proc/loadavg)" '
function has(pattern) { return stack ~ pattern }
function stage(comm) {
    if (comm == "qdr615-sim") return "simulator"
    if (comm ~ /^kworker/) return "tty worker"
    if (has("COffscreenDC::CopyToTarget") && !has("FillVerticalGradient")) return "copy to window"
    if (has("QBackingStore::flush|QWidgetRepaintManager::flush|QPainter::drawImage")) return "copy to window"
    if (has("OnDraw|ControlWindow::paintEvent|QWidget::repaint|sendPaintEvent")) return "paint"
    if (has("MessageWindow|QSocketNotifier|g_main_context|QEventDispatcher|pthread_cond|eventfd")) return "hand-over"
    if (has("reader_thread_main|rx_append|rx_parse|decode_|libqdr615core")) return "reader+parser"
    return "other"
}
function flush_sample(   s) {
    if (comm == "") return
    ours = comm == "frame_rate_benc" || comm == "qdr615-sim" ||
           (comm ~ /^kworker/ && stack ~ /flush_to_ldisc|n_tty|pty_/)
    if (ours) {
        s = stage(comm)
        if (leaf_kernel) kernel[s]++; else user[s]++
        total++
    }
    comm = ""; stack = ""; leaf_kernel = 0; depth = 0
}
/^[^ \t]/ { flush_sample(); comm = $1; next }
/^[ \t]+[0-9a-f]+ / {
    if (depth == 0 && $0 ~ /\[kernel\.kallsyms\]/) leaf_kernel = 1
    depth++; stack = stack "\n" $0; next
}
/^$/ { flush_sample() }
END {
    flush_sample()
    n = split("simulator|tty worker|reader+parser|hand-over|paint|copy to window|other", order, "|")
    printf "load average %s; %d frames painted in the run; %d samples, %.0f us each\n",
        load, frames, total, period_us
    printf "%-16s %10s %10s %10s %7s\n", "stage", "user", "kernel", "total", "share"
    printf "%-16s %10s %10s %10s %7s\n", "", "us/frame", "us/frame", "us/frame", ""
    for (i = 1; i <= n; i++) {
        s = order[i]
        u = user[s] * period_us / frames; k = kernel[s] * period_us / frames
        ku += user[s]; kk += kernel[s]
        printf "%-16s %10.1f %10.1f %10.1f %6.1f%%\n", s, u, k, u + k,
            total ? 100 * (user[s] + kernel[s]) / total : 0
    }
    printf "%-16s %10.1f %10.1f %10.1f %6.1f%%\n", "kernel (all)", 0, kk * period_us / frames,
        kk * period_us / frames, total ? 100 * kk / total : 0
    printf "%-16s %10.1f %10.1f %10.1f %6.1f%%\n", "total", ku * period_us / frames,
        kk * period_us / frames, total * period_us / frames, 100
}'
