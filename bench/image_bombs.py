#!/usr/bin/env python3
"""Peak memory of fmhost facing image "bombs": PNGs of 11585 x 11585 zero pixels, about 130 KB
each, that would take 537 MB each as decoded pixels. Three runs, each measured on its own
with /usr/bin/time -v (maximum resident set size):

  baseline  the same dialog with a small picture instead
  items     one dialog with eight bombs as image items (answers -5611)
  icon      a bomb set as "dialog-icon", then a dialog (answers -5611), then ten more dialogs
            while the bomb stays in the store's history

Usage: bench/image_bombs.py [--fmhost PATH]
"""
import argparse
import base64
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def png(side, value=0):
    """A grey PNG of side x side pixels of one value, deflated row by row."""
    compressor = zlib.compressobj(9)
    row = b"\x00" + bytes([value]) * side
    data = b"".join(compressor.compress(row) for _ in range(side)) + compressor.flush()

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def container(data, name):
    return 'Base64Decode ( "%s" ; "%s" )' % (base64.b64encode(data).decode(), name)


def scripts(bomb, small):
    items = " ; ".join('"image¶Picture %d" ; $pic' % i for i in range(1, 9))
    return {
        "baseline": "Let ( $pic = %s ; 1 )\n@tap \"OK\"\nBrelka_InputDialog ( \"Pictures\" ; \"OK\" ; %s )\n"
        % (container(small, "small.png"), items),
        "items": "Let ( $pic = %s ; 1 )\nBrelka_InputDialog ( \"Pictures\" ; \"OK\" ; %s )\n"
        % (container(bomb, "bomb.png"), items),
        "icon": "Brelka_Set ( \"dialog-icon\" ; %s )\nBrelka_InputDialog ( \"Icon\" ; \"OK\" )\n" % container(bomb, "bomb.png")
        + "".join("@tap \"OK\"\nBrelka_InputDialog ( \"Next %d\" ; \"OK\" )\n" % i for i in range(10)),
    }


def peak_kib(fmhost, script):
    with tempfile.NamedTemporaryFile("w", suffix=".fmscript", delete=False) as f:
        f.write(script)
    try:
        run = subprocess.run(["/usr/bin/time", "-v", fmhost, "--json", f.name], capture_output=True, text=True)
    finally:
        os.unlink(f.name)
    for line in run.stderr.splitlines():
        if "Maximum resident set size" in line:
            return int(line.split(":")[1]), run.stdout
    sys.exit("no /usr/bin/time report:\n" + run.stderr)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fmhost", default=os.path.join(here, "..", "build", "fmhost", "fmhost"))
    args = parser.parse_args()
    bomb = png(11585)
    print("bomb: %d bytes of PNG, %d MB as RGBA pixels" % (len(bomb), 11585 * 11585 * 4 // 2**20))
    for name, script in scripts(bomb, png(64, 128)).items():
        kib, out = peak_kib(args.fmhost, script)
        answers = [line for line in out.splitlines() if "InputDialog" in line]
        answer = answers[0].split('"text": ')[1].split(",")[0].strip('"}') if answers else "?"
        print("%-9s peak %7.1f MB   first dialog answered %s" % (name, kib / 1024, answer))


if __name__ == "__main__":
    main()
