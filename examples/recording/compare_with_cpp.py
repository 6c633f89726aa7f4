#!/usr/bin/env python3
"""Runs read_recording.py (in this process) and the C++ reader (qdrec-dump) on
a recording, on copies of it cut short at many offsets and on copies with a
byte of its last record damaged, and fails on the first output where they
disagree.

usage: compare_with_cpp.py QDREC-DUMP RECORDING WORKDIR
"""
import contextlib
import io
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import read_recording  # noqa: E402


def python_output(path):
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        code = read_recording.main(["read_recording.py", path])
    return out.getvalue() + ("" if code == 0 else f"exit {code}\n")


def cpp_output(dump, path):
    run = subprocess.run([dump, path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         text=True, check=False)
    return run.stdout + ("" if run.returncode == 0 else f"exit {run.returncode}\n")


def main(argv):
    dump, recording, work = argv[1:4]
    os.makedirs(work, exist_ok=True)
    data = open(recording, "rb").read()
    variants = [("the whole recording", data)]
    variants += [(f"cut at byte {n}", data[:n]) for n in range(0, len(data), 53)]
    for at in range(len(data) - 24, len(data)):
        damaged = bytearray(data)
        damaged[at] ^= 0xFF
        variants.append((f"byte {at} flipped", bytes(damaged)))
    endings = {}
    path = os.path.join(work, "variant.qdrec")
    for what, content in variants:
        with open(path, "wb") as f:
            f.write(content)
        py, cpp = python_output(path), cpp_output(dump, path)
        if py != cpp:
            print(f"read_recording.py and qdrec-dump disagree on {what}:")
            print("--- read_recording.py\n" + py + "--- qdrec-dump\n" + cpp)
            return 1
        last = cpp.splitlines()[-1] if cpp else ""
        endings[last.split(" ")[1] if last.startswith("end ") else "refused"] = (
            endings.get(last.split(" ")[1] if last.startswith("end ") else "refused", 0) + 1)
    print(f"{len(variants)} outputs agree: {endings}")
    if not python_output(recording).rstrip().splitlines()[-1].startswith("end whole"):
        print("the recording itself does not end whole")
        return 1
    # Every way of ending was met, so the comparison covered the torn-tail rule.
    return 0 if {"whole", "torn", "corrupt", "refused"} <= endings.keys() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
