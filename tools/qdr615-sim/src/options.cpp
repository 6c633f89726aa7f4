/*
 * Turns the argument list into Options, or into a reason for refusing it, and supplies the help
 * text. parse_options reads the arguments left to right and takes each option's value through a
 * small lambda. It stops at the first error, returning the options gathered so far together with
 * the message. Numbers, COM names and wave lists go through small helpers. A help flag anywhere
 * wins over everything else, and the --port/--link conflict is checked only after every argument
 * has been read.
 */
#include "options.h"

#include <charconv>

namespace qdr615sim {
namespace {

// Accepts only text that from_chars consumes completely: "7" gives 7, while "7x", "" and " 7" give
// nothing. A value outside T's range fails with result_out_of_range, and for unsigned T a leading
// minus is refused as well.
template <typename T>
std::optional<T> parse_number(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// ASCII only; every other byte passes through unchanged, so the COM prefix test ignores case only
// for plain letters.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// "ch1=sine,ch2=square", either part optional but not both, each at most once;
// the reason when the text is not that.
std::string parse_waves(std::string_view text, std::array<WaveShape, 2> &waves) {
    // Every malformed form gets this same message; only a repeated channel gets its own.
    const std::string usage =
        "--wave needs ch1=SHAPE,ch2=SHAPE with SHAPE sine, square, triangle, sawtooth or dc";
    if (text.empty())
        return usage;
    bool seen[2] = {false, false};
    // Each turn takes the text up to the next comma as one ch=SHAPE item. For example, "ch2=dc"
    // has no comma, so the whole text is the item, waves[1] becomes dc and waves[0] keeps what it
    // held. A trailing comma, as in "ch1=sine,", leaves an empty item that has no '=' and is
    // refused.
    for (;;) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos)
            return usage;
        const std::string_view key = item.substr(0, eq);
        const auto shape = parse_wave_shape(item.substr(eq + 1));
        const int channel = key == "ch1" ? 0 : key == "ch2" ? 1 : -1;
        if (channel < 0 || !shape)
            return usage;
        // seen belongs to one call, so a second --wave may change a channel the first one set;
        // only a repeat within one value is refused.
        if (seen[channel])
            return "--wave names " + std::string(key) + " twice";
        seen[channel] = true;
        waves[static_cast<size_t>(channel)] = *shape;
        if (comma == std::string_view::npos)
            return {};
        text = text.substr(comma + 1);
    }
}

}  // namespace

// Example: "com02" gives 2, while "COM", "COM0", "COM-1" and "COM2x" give nothing. The length test
// guarantees the three prefix characters exist.
std::optional<int> parse_com_name(std::string_view name) {
    if (name.size() < 4)
        return std::nullopt;
    if (lower(name[0]) != 'c' || lower(name[1]) != 'o' || lower(name[2]) != 'm')
        return std::nullopt;
    const auto n = parse_number<int>(name.substr(3));
    if (!n || *n < 1)
        return std::nullopt;
    return n;
}

ParsedOptions parse_options(const std::vector<std::string_view> &args) {
    ParsedOptions parsed;
    Options &o = parsed.options;
    // Asked for help, the user gets it, whatever else the line holds.
    for (const std::string_view arg : args) {
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return parsed;
        }
    }
    bool port_given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Takes the next argument as this option's value by advancing i, so the loop skips it. At
        // the end of the list it yields nothing and the option reports its own message. A value
        // that looks like an option, as in "--log --unpaced", is still taken as the value.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--unpaced") {
            o.paced = false;
        } else if (arg == "--port") {
            const auto v = value();
            const auto n = v ? parse_com_name(*v) : std::nullopt;
            if (!n)
                return {o, "--port needs a name COM1, COM2, ..."};
            o.com_number = *n;
            port_given = true;
        } else if (arg == "--link") {
            const auto v = value();
            if (!v || v->empty())
                return {o, "--link needs a path"};
            o.link = std::string(*v);
        } else if (arg == "--wave") {
            const auto v = value();
            // A missing value goes through parse_waves as empty text, so it gets the same usage
            // message.
            std::string error = v ? parse_waves(*v, o.waves) : parse_waves({}, o.waves);
            if (!error.empty())
                return {o, std::move(error)};
        } else if (arg == "--seed") {
            const auto v = value();
            // Repeated options simply overwrite one another: the last --seed, --port, --log or
            // --link wins.
            const auto n = v ? parse_number<uint64_t>(*v) : std::nullopt;
            if (!n)
                return {o, "--seed needs a whole number"};
            o.seed = n;
        } else if (arg == "--log-all-bytes") {
            o.log_all_bytes = true;
        } else if (arg == "--log") {
            const auto v = value();
            if (!v || v->empty())
                return {o, "--log needs a file"};
            o.log_path = std::string(*v);
        } else {
            return {o, "unknown option " + std::string(arg) + " (see --help)"};
        }
    }
    // Checked after the loop, so the order of --port and --link does not matter. The default
    // com_number alone does not count as a given port.
    if (port_given && o.link)
        return {o, "--port and --link exclude each other: give one"};
    return parsed;
}

// Laid out for people and for help2man, which makes the manual page from it:
// each option's words start in column 21, and a heading line ending in ':'
// begins a section.
std::string help_text() {
    // The text repeats values kept elsewhere: 5760 bytes/s and 16-byte writes from line_pacer.h,
    // the COM1 and ch1=sine,ch2=square defaults from Options, and the exit statuses from main. A
    // change to any of them must be made here as well.
    return R"(Usage: qdr615-sim [options]

A simulated QDR615 scope on a pseudo-terminal. It answers command frames as
the scope does and streams sample frames while a program has the device open.
It runs until interrupted (Ctrl+C, SIGTERM) and then removes its link.

Options:
  --port COMn       register the device as COMn (default COM1): the link
                    ${XDG_CONFIG_HOME:-~/.config}/qdr615/ports/comn, which
                    programs resolve when given the name COMn
  --link PATH       put the link at PATH instead and register no COM name
                    (not together with --port)
  --unpaced         send as fast as the reader takes the bytes (benchmarks);
                    by default bytes leave at 5760 bytes/s (57600 baud, 8N1)
                    in writes of 16 bytes spread evenly
  --wave ch1=S,ch2=S
                    input signal shapes, S one of sine, square, triangle,
                    sawtooth, dc (default ch1=sine,ch2=square); either
                    channel may be left out, none named twice
  --seed N          seed of the noise, for repeatable traces (default: new
                    each run)
  --log FILE        append one line per frame received, dropped or sent:
                    monotonic time, recv/drop/sent, hex bytes, protocol name;
                    a start line is written first, and a log that cannot be
                    written stops the start (exit status 2)
  --log-all-bytes   every byte of sample frames in the log (by default the
                    first 6 bytes, then "...")
  --help            show this text (and do nothing else)

Exit status:
  0   after a stop by signal or --help
  1   the simulator cannot run
  2   a command line or log file that is refused

The link:
The link is replaced only when its owner is gone: a lock file LINK.lock
beside it is held while the simulator runs. A link held by a running
simulator, or one no simulator made, is left alone and the start fails.

Signals and scaling:
  channel 1         1 kHz sine, 2 V amplitude on a 1 V offset (-1 V .. 3 V)
  channel 2         500 Hz square wave between 0 V and 3 V
  other shapes      keep each channel's amplitude, offset and frequency
  screen            32 counts per division, 0..255; the vertical position is
                    the zero line
  volts/div         index 0..13 = 20 V, 10 V, 4 V, 2 V, 1 V, 0.5 V, 0.2 V,
                    0.1 V, 50 mV, 25 mV, 10 mV, 5 mV, 2 mV, 1 mV per division
                    at the probe tip with a x1 probe, ten times that with x10
  timebase          index 0..34 = 25 ns .. 1 h per division; a frame's 256
                    samples span 10 divisions
  coupling          AC coupling removes the offset; a grounded input is a
                    flat, noise-free line at the vertical position; otherwise
                    +-1 count of noise

Trigger:
Run triggers on the level, edge and channel when the signal crosses the level
and free-runs otherwise; normal sends a frame only when the level is crossed;
once sends one triggered frame, then waits until once is chosen again or a
manual restart arrives; roll streams continuously. Hold stops new sample
frames.

Power-on state:
Both channels on, 1 V/div, x1 probe, DC, position 128; timebase 1 ms/div; run
mode, rising edge on channel 1, level 128; trigger limits 0 and 255; hold and
autorange off.

Examples:
  $ qdr615-sim
  $ qdr615-sim --port COM2 --wave ch1=triangle,ch2=dc --seed 7
  $ qdr615-sim --link /tmp/scope --unpaced --log /tmp/scope.log
)";
}

}  // namespace qdr615sim
