#!/usr/bin/env python3
"""Writes the Windows icon (.ico) of the program from its SVG: one PNG image per size, drawn by
rsvg-convert and packed as the ICO format allows since Windows Vista.
    make-icon.py ICON.svg OUT.ico"""
import struct
import subprocess
import sys

SIZES = [16, 20, 24, 32, 40, 48, 64, 256]


def main() -> None:
    svg, out = sys.argv[1], sys.argv[2]
    images = [subprocess.run(["rsvg-convert", "-w", str(s), "-h", str(s), svg], check=True,
                             capture_output=True).stdout for s in SIZES]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for size, png in zip(SIZES, images):
        side = 0 if size == 256 else size  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset + len(data))
        data += png
    with open(out, "wb") as f:
        f.write(header + entries + data)


if __name__ == "__main__":
    main()
