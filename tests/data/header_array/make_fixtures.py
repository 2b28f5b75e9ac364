#!/usr/bin/env python3
"""Writes the golden Header Array images of the tests from first principles:
every record framed by its 4-byte little-endian length before and after."""
import struct


def rec(*parts):
    return b"".join(parts)


def frame(records):
    return b"".join(struct.pack("<i", len(r)) + r + struct.pack("<i", len(r)) for r in records)


def i(*v):
    return struct.pack("<%di" % len(v), *v)


def f(*v):
    return struct.pack("<%df" % len(v), *v)


def t(s, w=None):
    b = s.encode("ascii")
    return b if w is None else b[:w].ljust(w, b" ")


B4 = b"    "

# A 2 x 3 real matrix under ABCD.
abcd = [
    b"ABCD",
    rec(B4, b"2R", b"FULL", t("Test matrix", 70), i(2, 2, 3)),
    rec(B4, i(1, 2, 3, 1, 2, 1, 3), f(1.5, -2.0, 3.25, 0.0, 1.0e10, -0.5)),
]

# A file of several arrays: XXWT ("ha"), a 2 x 2 integer matrix 'ints', two
# strings of 5 characters 'NAME', and a labelled real array 'lab' of sizes
# 2 x 3 stored sparse with set REG (elements known) and an "e" dimension.
several = [
    b"XXWT",
    rec(B4, b"1C", b"FULL", t("How this file is written - ha or 4b", 70), i(2, 1, 2)),
    rec(B4, i(1, 1, 1), b"ha"),
    b"ints",
    rec(B4, b"2I", b"FULL", t("Integers", 70), i(2, 2, 2)),
    rec(B4, i(1, 2, 2, 1, 2, 1, 2), i(7, -8, 9, 10)),
    b"NAME",
    rec(B4, b"1C", b"FULL", t("Names", 70), i(2, 2, 5)),
    rec(B4, i(1, 2, 2), b"alpha", b"beta "),
    b"LAB1",
    rec(B4, b"RE", b"SPSE", t("Labelled", 70), i(7, 2, 3, 1, 1, 1, 1, 1)),
    rec(B4, i(2), i(1), i(3), t("COEF", 12), i(1), t("REG", 12), t("COM", 12), t("ONE", 12),
        b"kke", i(0, 0, 0), i(1), t("only", 12)),
    rec(B4, i(1, 2, 2), t("north", 12), t("south", 12)),
    rec(B4, i(1, 3, 3), t("food", 12), t("mfg", 12), t("svc", 12)),
    rec(B4, i(2, 4, 4), t("", 80)),
    rec(B4, i(1, 2, 2), i(2, 5), f(4.0, -1.0)),
]

if __name__ == "__main__":
    with open("abcd_2r_2x3.har", "wb") as fh:
        fh.write(frame(abcd))
    with open("several.har", "wb") as fh:
        fh.write(frame(several))
