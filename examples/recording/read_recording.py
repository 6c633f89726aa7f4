#!/usr/bin/env python3
"""Print a QDR615 recording (.qdrec): its header, one line per record and how
it ends. Python 3 standard library only; the format is docs/recording-format.md.

A torn or damaged tail is ignored: the recording ends before the first record
that is cut short, has a bad marker, length, time or CRC, or a payload its
kind cannot carry. Records of kinds this reader does not know are skipped.

usage: read_recording.py FILE.qdrec
"""
import struct
import sys
import zlib

MAGIC = b"QDREC\r\n\x1a"
MAJOR = 1
MARKER = b"QRC\n"
HEADER_FIXED = 32
HEADER_MAX = 64 * 1024
TEXT_MAX = 1024
RECORD_HEAD = 20
PAYLOAD_MAX = 64 * 1024
NOTE_MAX = 4096
KINDS = {1: "settings", 2: "samples", 3: "echo", 4: "link-lost", 5: "link-back", 6: "note"}


def read_header(data):
    """(fields, length) of the header, or raise ValueError with the reason."""
    if len(data) < 12 or data[:8] != MAGIC:
        raise ValueError("this is not a recording (.qdrec) file, or it ends inside its header")
    major, minor = struct.unpack_from("<HH", data, 8)
    if major > MAJOR:
        raise ValueError(f"the recording has format version {major}.{minor}, made by a newer "
                         f"program; this reader reads format {MAJOR}.x and older")
    if major == 0 or len(data) < HEADER_FIXED:
        raise ValueError("the recording's header is damaged or cut short")
    length, start, p, v, n, s = struct.unpack_from("<IqHHHH", data, 12)
    if (length > HEADER_MAX or length < HEADER_FIXED + p + v + n + s + 4
            or max(p, v, n) > TEXT_MAX or len(data) < length):
        raise ValueError("the recording's header is damaged or cut short (bad lengths)")
    if struct.unpack_from("<I", data, length - 4)[0] != zlib.crc32(data[:length - 4]):
        raise ValueError("the recording's header is damaged (bad CRC)")
    at = HEADER_FIXED
    texts = []
    for size in (p, v, n, s):
        texts.append(data[at:at + size])
        at += size
    if s and not fits_kind(1, texts[3]):
        raise ValueError("the recording's header holds settings that are not a settings frame")
    return {"major": major, "minor": minor, "start_utc_ns": start,
            "program": texts[0].decode("utf-8", "replace"),
            "version": texts[1].decode("utf-8", "replace"),
            "port": texts[2].decode("utf-8", "replace"), "settings": texts[3]}, length


def sample_frame_length(flags):
    return 7 + 768 * (((flags >> 2) & 1) + ((flags >> 3) & 1))


def fits_kind(kind, f):
    """Whether the payload is one its kind can carry."""
    if kind == 1:
        return len(f) == 29 and f[0] == 0x0F and f[1] == 0x2F
    if kind == 2:
        return len(f) > 2 and f[0] == 0x0F and f[1] == 0x31 and len(f) == sample_frame_length(f[2])
    if kind == 3:
        return len(f) == 6 and f[0] == 0x0F and f[1] <= 40
    if kind in (4, 5):
        return len(f) == 0
    if kind == 6:
        return len(f) <= NOTE_MAX
    return True


def records(data, at):
    """Yield (time, kind, payload) of each whole record; return how it ends."""
    last_time = 0
    while at < len(data):
        head = data[at:at + RECORD_HEAD]
        if head[:4] != MARKER[:len(head)]:
            return "corrupt"
        if len(head) < RECORD_HEAD:
            return "torn"
        length, time, kind = struct.unpack_from("<IQH", head, 4)
        if length > PAYLOAD_MAX:
            return "corrupt"
        end = at + RECORD_HEAD + length + 4
        if end > len(data):
            return "torn"
        if time < last_time:
            return "corrupt"
        payload = data[at + RECORD_HEAD:end - 4]
        if (struct.unpack_from("<I", data, end - 4)[0] != zlib.crc32(data[at:end - 4])
                or not fits_kind(kind, payload)):
            return "corrupt"
        last_time = time
        yield time, kind, payload
        at = end
    return "whole"


def first_samples(f):
    """The first four samples of each channel that is on."""
    on1, on2 = bool(f[2] & 0x04), bool(f[2] & 0x08)
    stride = 3 * (on1 + on2)
    text = ""
    for channel, on in ((1, on1), (2, on2)):
        if on:
            first = 5 + (3 if channel == 2 and on1 else 0)
            text += f" ch{channel}=" + ",".join(str(f[first + i * stride]) for i in range(4))
    return text


def printable(b):
    return "".join(chr(c) if 0x20 <= c < 0x7F and c != 0x5C else f"\\x{c:02x}" for c in b)


def main(argv):
    if len(argv) != 2:
        print("usage: read_recording.py FILE.qdrec", file=sys.stderr)
        return 2
    with open(argv[1], "rb") as f:
        data = f.read()
    try:
        header, at = read_header(data)
    except ValueError as e:
        print(f"read_recording.py: {e}", file=sys.stderr)
        return 1
    print(f"format {header['major']}.{header['minor']}")
    print(f"start_utc_ns {header['start_utc_ns']}")
    print(f"program {header['program']} {header['version']}")
    print(f"port {header['port']}")
    print(f"settings {len(header['settings'])} bytes")
    walk = records(data, at)
    count = 0
    while True:
        try:
            time, kind, payload = next(walk)
        except StopIteration as end:
            ending = end.value
            break
        if kind not in KINDS:
            print(f"record {count} t={time} kind {kind} skipped")
        else:
            detail = ""
            if kind == 2:
                detail = first_samples(payload)
            elif kind == 6:
                detail = f' "{printable(payload)}"'
            print(f"record {count} t={time} {KINDS[kind]} {len(payload)}{detail}")
        count += 1
    print(f"end {ending} records={count}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
