#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
"""Writes the seed corpus of the fuzz targets into tests/data/fuzz-seeds/.

Run it again after changing a seed here; the files it writes are kept in the repository."""
import pathlib
import struct

root = pathlib.Path(__file__).resolve().parent.parent / "data"
seeds = root / "fuzz-seeds"


def write(target, name, data):
    d = seeds / target
    d.mkdir(parents=True, exist_ok=True)
    (d / name).write_bytes(data)


# fuzz_datafile: 8 header bytes (see fuzz_datafile.cpp), then the file.
def real(y, m, d, piece=0):
    return bytes([0]) + struct.pack("<i", y - 1) + bytes([m - 1, d - 1, piece])


def raw(y, m, d, piece=0):
    return bytes([2]) + struct.pack("<i", y) + struct.pack("<bb", m, d) + bytes([piece])


END_OF_9999 = bytes([1, 0, 0, 0, 0, 0, 0, 5])

sample = (root / "check-2024-03-13.dat").read_bytes()
df = "fuzz_datafile"
write(df, "check-2024-03-13", real(2024, 3, 13) + sample)
write(df, "lf-only", real(2024, 3, 13, 3) + sample.replace(b"\r\n", b"\n"))
write(df, "cr-only", real(2024, 3, 13, 1) + sample.replace(b"\r\n", b"\r"))
write(df, "ctrl-z-and-mixed", real(2024, 3, 13, 7) + b"a;b;c;14;03;1960;3;1\x1a" b"x\n\r\r\n\r\n")
write(df, "turn-of-year-ahead", real(2023, 12, 30) + b"Muster;Otto;Hochzeitstag;02;01;1990;3;1\r\n")
write(df, "turn-of-year-back", real(2024, 1, 1) + b"Muster;Otto;Hochzeitstag;31;12;1950;3;1\r\n")
write(df, "leap-day", real(2023, 2, 28) + b"Muster;Otto;;29;02;1960;3;1\r\n;;;31;04;;3;1\r\n")
write(df, "january-after-9999", END_OF_9999 + b"A;B;X;01;01;1960;3;1\r\n")
write(df, "december-of-9999", END_OF_9999 + b"A;B;X;31;12;1960;3;1\r\n")
write(df, "month-13-today", raw(2024, 13, 1) + b"A;B;X;01;01;1960;3;1\r\n")
write(df, "year-minus", raw(-2147483648, 1, 1) + b"A;B;X;31;12;1960;3;1\r\n")
write(df, "field-counts", real(2024, 3, 13) + b"A;B;C\r\nA;B;C;D;E;F;G;H;I\r\nMuster;Otto;Geburtstag;14;03;1960;3\r\n\r\nHallo\r\n")
write(df, "numbers", real(2024, 3, 13) + b"A;B;;$0E; 3 ;+1960;$FFFFFFFF;-1\r\nA;B;;13;03;1960;0;0\r\nA;B;;0;13;1960;3;999\r\nA;B;;5;03;9999;2147483647;-2147483648\r\n")
write(df, "long-line", real(2024, 3, 13, 96) + b"Kurz;" + b"x" * 300 + b";13;03;1960;3;1\r\n" + b"A;" + b"z" * 205 + b";X;13;3;1960;3;1\r\n")
write(df, "cp850-and-controls", real(2024, 3, 13) + b"M\x81ller;J\x94rg\x1b[31m;Namenstag;13;03;1960;3;1\r\n\x00\x01\x7f\xff;\x00;;13;03;1960;3;1\r\n")

# fuzz_roundtrip: the eight fields as FuzzedDataProvider strings ("\\" then another byte ends one).
def fields(*f):
    return b"\\x".join(f)


rt = "fuzz_roundtrip"
write(rt, "full-entry", fields(b"Muster", b"Erika", b"Geburtstag", b"12", b"08", b"1964", b"7", b"2"))
write(rt, "untouched-new-entry", fields(b"", b"", b"", b"01", b"01", b"1960", b"3", b"1"))
write(rt, "cp850", fields(b"M\x81ller", b"J\x94rg", b"Firmen-Jubil\x84um", b"5", b"03", b"1960", b"3", b"1"))
write(rt, "long-name", fields(b"y" * 200, b"x" * 40, b"Namenstag", b"1", b"1", b"1", b"1", b"1"))
write(rt, "blanks-and-backslash", fields(b" A ", b"\\\\ B", b"  ", b" 1", b"2 ", b"  3 ", b"+4", b"-5"))

# fuzz_cli_args: the arguments after "check", NUL-separated.
ca = "fuzz_cli_args"
write(ca, "date-and-file", b"--date\x002024-03-13\x00--file\x00/tmp/GEDENKOR.DAT")
write(ca, "last-of-each", b"--file\x00a\x00--date\x002024-02-29\x00--file\x00b\x00--date\x009999-12-31")
write(ca, "bad-date", b"--date\x002024-02-30")
write(ca, "year-0", b"--date\x000000-01-01")
write(ca, "unknown", b"--datum\x002024-03-13")
write(ca, "missing-value", b"--file")
write(ca, "empty-file-name", b"--file\x00")

# fuzz_vcard: address books as exporters write them (the fixtures of the vCard tests), and
# the corners of the reader.
vc = "fuzz_vcard"
for fixture in sorted((root / "vcard").glob("*.vcf")):
    write(vc, fixture.stem, fixture.read_bytes())
write(vc, "nested-and-agent", b"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Muster;Erika\r\nAGENT:BEGIN:VCARD\r\n"
      b"BEGIN:VCARD\r\nN:Agent;X\r\nBDAY:2000-01-01\r\nEND:VCARD\r\nBDAY:1964-08-12\r\nEND:VCARD\r\n")
write(vc, "soft-breaks", b"BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=4A=C3=B6=\r\n"
      b"=72=67 =4D=\r\n=C3=BC=\r\nller\r\nBDAY:--0229\r\nANNIVERSARY;QUOTED-PRINTABLE:1990-06-=31=35\r\nEND:VCARD\r\n")
write(vc, "charsets", b"BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=ISO-8859-1:M\xfcller;J\xf6rg\nBDAY:19640812\nEND:VCARD\n"
      b"BEGIN:VCARD\nN;CHARSET=WINDOWS-1252;ENCODING=BASE64:TfxsbGVy\nBDAY:1964-08-13T10:00\nEND:VCARD\n"
      b"BEGIN:VCARD\nN;CHARSET=KOI8-R:\xf0\xd2;X\nBDAY:1604-02-29\nEND:VCARD\n")
write(vc, "hidden-characters", ("BEGIN:VCARD\r\nVERSION:4.0\r\nN:Mu\u202eller;Er\u200bika\r\nBDAY:\u200f1964-08-12\r\n"
                                "FN:\u0141ukasz " + "\u00e4" * 300 + "\r\nEND:VCARD\r\n").encode())

# fuzz_textinput: tables as spreadsheets write them (the fixtures of the CSV tests), and a
# list as a text editor leaves it, with the faults edit names.
ti = "fuzz_textinput"
for fixture in sorted((root / "csv").glob("*.csv")):
    write(ti, fixture.stem, fixture.read_bytes())
write(ti, "edited-text", "# Kommentar\nMuster;Erika;Geburtstag;12;08;1964;3;1\nA;B;C;D;E;F;G;H;I\n\u0141ukasz;x\n"
      .encode())
write(ti, "quoted-breaks", b'Name;Vorname;Datum\r\n"Mei;er";"Max\r\n""M""";1.2.\r\n"offen\r\n')
