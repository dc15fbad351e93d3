#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# gedenkor-cli edit as a user meets it: on a terminal (a pseudo-terminal from Python's pty
# module), with $VISUAL a small script that changes the temporary file one step per run,
# and its questions answered as they are typed. Usage: edit_test.py GEDENKOR-CLI
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

cli = sys.argv[1]
work = tempfile.mkdtemp()
fails = []

# The scripted editor: run number n does the shell steps of steps/n with $1 the file, after
# keeping a copy of what it was given and the file's mode.
editor = os.path.join(work, "editor.sh")
with open(editor, "w") as f:
    f.write("""#!/bin/sh
n=$(( $(cat "$STEPS/count" 2>/dev/null || echo 0) + 1 ))
echo "$n" >"$STEPS/count"
cp "$1" "$STEPS/given.$n"
stat -c %a "$1" >"$STEPS/mode.$n"
echo "$1" >"$STEPS/name.$n"
[ -f "$STEPS/$n" ] || exit 0
. "$STEPS/$n"
""")
os.chmod(editor, 0o755)

BASE = b"Muster;Erika;Geburtstag;12;08;1964;3;1\r\nM\x81ller;J\x94rg;;05;01;;3;1\r\n"
HEADER_LINES = 5  # the comment lines on top of the text


def fail(name, why):
    fails.append(f"{name}: {why}")
    print(f"FAIL: {name}: {why}")


def edit(name, data, steps, answers=(), env=None, visual=None):
    """Runs gedenkor-cli edit on a pty. steps: shell snippets, one per editor run; answers:
    (text the program must have said, what is typed then, or
    a function called then). Returns status and what the
    terminal showed; fails the case when a question does not come."""
    case = os.path.join(work, name.replace(" ", "_"))
    os.makedirs(case)
    stepdir = os.path.join(case, "steps")
    os.makedirs(stepdir)
    for k, step in enumerate(steps, 1):
        with open(os.path.join(stepdir, str(k)), "w") as f:
            f.write(step)
    path = os.path.join(case, "GEDENKOR.DAT")
    if data is not None:
        with open(path, "wb") as f:
            f.write(data)
    environment = dict(os.environ, STEPS=stepdir, DATA=path, CLI=cli, VISUAL=visual or editor,
                       TMPDIR=case, LC_ALL="C.UTF-8")
    environment.update(env or {})
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(cli, [cli, "edit", "--file", path], environment)
    shown = b""
    pending = list(answers)
    deadline = time.monotonic() + 20
    while True:
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            fail(name, f"still running after 20 s; the terminal showed: {shown.decode(errors='replace')}")
            break
        ready, _, _ = select.select([fd], [], [], 0.5)
        if not ready:
            continue
        try:
            piece = os.read(fd, 4096)
        except OSError:
            break
        if not piece:
            break
        shown += piece
        if pending and pending[0][0].encode() in shown:
            reply = pending[0][1]
            if callable(reply):
                # Not typed: something done on the program's word (a file made).
                reply()
                reply = "(done)"
            else:
                os.write(fd, reply.encode() + b"\n")
            # What comes after the question belongs to the next one.
            shown += b"\n<<" + reply.encode() + b">>\n"
            pending.pop(0)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    for text, _ in pending:
        fail(name, f"never asked \"{text}\"; the terminal showed: {shown.decode(errors='replace')}")
    code = os.waitstatus_to_exitcode(status)
    return code, shown.decode("utf-8", errors="replace"), path, stepdir


def steps_of(name):
    return os.path.join(work, name.replace(" ", "_"), "steps")


def expect(name, code, want_code, shown, texts=(), absent=()):
    if code != want_code:
        fail(name, f"status {code}, expected {want_code}; the terminal showed: {shown}")
    for t in texts:
        if t not in shown:
            fail(name, f"\"{t}\" not said; the terminal showed: {shown}")
    for t in absent:
        if t in shown:
            fail(name, f"\"{t}\" said; the terminal showed: {shown}")


def content(path):
    with open(path, "rb") as f:
        return f.read()


# A correct change: the text is UTF-8 with LF in a file only its owner can read, the saved
# file CP850 with CR LF, sorted, the untouched line byte for byte; the temporary file is gone.
code, shown, path, steps = edit("correct change", BASE,
                                ["sed -i 's/^Muster;Erika;Geburtstag;12;08;1964/Muster;Erika;Geburtstag;12;08;1965/' \"$1\"\n"
                                 "printf 'Alpha;Anton;Hochzeitstag;01;02;1990;7;0\\n' >>\"$1\"\n"])
expect("correct change", code, 0, shown, ["Gespeichert: 1 neu, 1 geändert, 0 entfernt."])
given = content(os.path.join(steps, "given.1"))
if b"M\xc3\xbcller;J\xc3\xb6rg;;05;01;;3;1\n" not in given or b"\r" in given or not given.startswith(b"# "):
    fail("correct change", f"the editor was not given UTF-8 lines with LF after comment lines: {given!r}")
if content(os.path.join(steps, "mode.1")).strip() != b"600":
    fail("correct change", "the temporary file is readable by others: mode " + content(os.path.join(steps, "mode.1")).decode())
want = (b"Alpha;Anton;Hochzeitstag;01;02;1990;7;0\r\nMuster;Erika;Geburtstag;12;08;1965;3;1\r\n"
        b"M\x81ller;J\x94rg;;05;01;;3;1\r\n")
if content(path) != want:
    fail("correct change", f"the file holds {content(path)!r}")
if os.path.exists(content(os.path.join(steps, "name.1")).decode().strip()):
    fail("correct change", "the temporary file is left behind")
if [n for n in os.listdir(os.path.dirname(path)) if n.startswith(".")]:
    fail("correct change", f"lock or temporary files left beside the data file: {os.listdir(os.path.dirname(path))}")

# Faulty lines: each is named with its number in the text and its reason; editing again with
# the same text fixed saves it.
first = HEADER_LINES + 3
code, shown, path, steps = edit("faulty lines then a fix", BASE, [
    "printf 'A;B;C;D;E;F;G;H;I\\nNowak;\\305\\201ukasz;;01;02;1990;3;1\\nLang;%s;;01;01;2000;3;1\\n' "
    "\"$(printf 'x%.0s' $(seq 250))\" >>\"$1\"\n",
    "sed -i -e 's/;I$//' -e 's/\\xc5\\x81ukasz/Lukasz/' -e '/^Lang;/d' \"$1\"\n",
], [("Nochmals bearbeiten", "j")])
expect("faulty lines then a fix", code, 0, shown, [
    f"Zeile {first} (\"A;B;C;D;E;F;G;H;I\"): mehr als acht Felder (9)",
    f"Zeile {first + 1} (\"Nowak;Łukasz;;01;02;1990;3;1\"): \"Ł\" gibt es in Codepage 850 nicht",
    f"Zeile {first + 2} (\"Lang;xxx", "länger als 255 Zeichen (271)",
    "Gespeichert: 2 neu, 0 geändert, 0 entfernt.",
])
if b"A;B;C;D;E;F;G;H\r\n" not in content(path) or b"Nowak;Lukasz;" not in content(path):
    fail("faulty lines then a fix", f"the file holds {content(path)!r}")
if content(os.path.join(steps, "given.2")) == content(os.path.join(steps, "given.1")):
    fail("faulty lines then a fix", "the second run of the editor did not get the text as the first one left it")

# A line that the file's splitting would cut (more than 200 characters after the surname),
# then giving up: nothing written, status 1.
code, shown, path, _ = edit("faulty line then giving up", BASE, [
    "printf 'Kurz;%s;;01;01;2000;3;1\\n' \"$(printf 'y%.0s' $(seq 195))\" >>\"$1\"\n",
], [("Nochmals bearbeiten", "n")])
expect("faulty line then giving up", code, 1, shown,
       ["nach dem Namen mehr als 200 Zeichen: die Datei gäbe die Zeile gekürzt wieder", "Aufgegeben, nichts gespeichert."])
if content(path) != BASE:
    fail("faulty line then giving up", f"the file changed: {content(path)!r}")

# No change: nothing is written, not even the same bytes again.
code, shown, path, _ = edit("no change", BASE, [
    "stat -c %i.%Y \"$DATA\" >\"$STEPS/before\"; sleep 1.1\n"])
expect("no change", code, 0, shown, ["Keine Änderung, nichts gespeichert."])
stamp = content(os.path.join(os.path.dirname(path), "steps", "before")).decode().strip()
st = os.stat(path)
if content(path) != BASE or stamp != f"{st.st_ino}.{int(st.st_mtime)}":
    fail("no change", "the file was written")

# Comment and blank lines the user adds are no entries; order changes are no change either.
code, shown, path, _ = edit("only comments and order", BASE, [
    "{ echo '# eine Notiz'; echo; sed -n '7p' \"$1\"; sed -n '6p' \"$1\"; } >\"$1.neu\"; mv \"$1.neu\" \"$1\"\n"])
expect("only comments and order", code, 0, shown, ["Keine Änderung, nichts gespeichert."])
if content(path) != BASE:
    fail("only comments and order", f"the file changed: {content(path)!r}")

# Another writer while the editor is open: its entry is kept beside this edit's change.
code, shown, path, _ = edit("another writer meanwhile", BASE, [
    "\"$CLI\" add Neu Nina --date 02.01.1980 --file \"$DATA\" >/dev/null\n"
    "sed -i 's/^Muster;Erika;Geburtstag;12;08;1964/Muster;Erika;Geburtstag;12;08;1965/' \"$1\"\n"])
expect("another writer meanwhile", code, 0, shown, ["1 Eintrag hinzugekommen (Nina Neu, Geburtstag am 02.01.1980)"])
want = (b"Muster;Erika;Geburtstag;12;08;1965;3;1\r\nM\x81ller;J\x94rg;;05;01;;3;1\r\n"
        b"Neu;Nina;Geburtstag;02;01;1980;3;1\r\n")
if content(path) != want:
    fail("another writer meanwhile", f"the file holds {content(path)!r}")

# An entry removed elsewhere while the editor is open stays removed.
code, shown, path, _ = edit("removed elsewhere meanwhile", BASE, [
    "sed -i '/^M\\x81ller;/d' \"$DATA\"\n"
    "sed -i 's/^Muster;Erika;Geburtstag;12;08;1964/Muster;Erika;Geburtstag;12;08;1965/' \"$1\"\n"])
expect("removed elsewhere meanwhile", code, 0, shown, ["1 Eintrag entfernt (Jörg Müller am 05.01.)"])
if content(path) != b"Muster;Erika;Geburtstag;12;08;1965;3;1\r\n":
    fail("removed elsewhere meanwhile", f"the file holds {content(path)!r}")

# Both changed the same entry: asked; "j" keeps this edit's version of it and everything else
# the other writer did; "n" writes nothing and keeps the edited text.
other = ("sed -i 's/^Muster;Erika;Geburtstag;12;08;1964/Muster;Erika;Geburtstag;12;08;1970/' \"$DATA\"\n"
         "\"$CLI\" add Neu Nina --date 02.01.1980 --file \"$DATA\" >/dev/null\n"
         "sed -i 's/^Muster;Erika;Geburtstag;12;08;1964/Muster;Erika;Geburtstag;12;08;1965/' \"$1\"\n")
code, shown, path, _ = edit("conflict, yes", BASE, [other], [("auch an Einträgen", "j")])
expect("conflict, yes", code, 0, shown, ["Erika Muster, Geburtstag am 12.08.1964"])
if content(path) != want:
    fail("conflict, yes", f"the file holds {content(path)!r}")
code, shown, path, _ = edit("conflict, no", BASE, [other], [("auch an Einträgen", "n")])
expect("conflict, no", code, 1, shown, ["Nichts gespeichert: die Datei", "Die bearbeitete Fassung bleibt in"])
if b"1970" not in content(path) or b"1965" in content(path):
    fail("conflict, no", f"the file holds {content(path)!r}")

# The file emptied meanwhile: asked before every entry read is taken for removed.
code, shown, path, _ = edit("emptied meanwhile", BASE, [
    ": >\"$DATA\"\nprintf 'Neu;Nina;;01;01;2000;3;1\\n' >>\"$1\"\n"], [("Keiner der 2 Einträge, die beim Öffnen gelesen wurden, ist noch in der Datei", "n")])
expect("emptied meanwhile", code, 1, shown)
if content(path) != b"":
    fail("emptied meanwhile", f"the file holds {content(path)!r}")

# The file's only entry gone meanwhile: said in the singular, as the window says it.
code, shown, path, _ = edit("only entry gone meanwhile", b"Muster;Erika;Geburtstag;12;08;1964;3;1\r\n", [
    ": >\"$DATA\"\nprintf 'Neu;Nina;;01;01;2000;3;1\\n' >>\"$1\"\n"],
    [("Der Eintrag, der beim Öffnen gelesen wurde, ist nicht mehr in der Datei", "n")])
expect("only entry gone meanwhile", code, 1, shown, absent=["alle 1 Einträge"])
if content(path) != b"":
    fail("only entry gone meanwhile", f"the file holds {content(path)!r}")

# Another writer holds the lock when the editor ends: edit says that it waits, and saves once
# that writer lets go (here: when the test has seen the word).
code, shown, path, steps = edit("lock busy", BASE, [
    "lock=\"$(dirname \"$DATA\")/.GEDENKOR.DAT.lock\"\n"
    "flock \"$lock\" sh -c 'touch \"$0/held\"; while [ ! -e \"$0/go\" ]; do sleep 0.05; done' \"$STEPS\" "
    "</dev/null >/dev/null 2>&1 &\n"
    "while [ ! -e \"$STEPS/held\" ]; do sleep 0.05; done\n"
    "printf 'Neu;Nina;;01;01;2000;3;1\\n' >>\"$1\"\n"],
    [("wird gerade anderswo gespeichert; es wird gewartet", lambda: open(os.path.join(steps_of("lock busy"), "go"), "w").close())])
expect("lock busy", code, 0, shown, ["Gespeichert: 1 neu, 0 geändert, 0 entfernt."])
if b"Neu;Nina;;01;01;2000;3;1\r\n" not in content(path):
    fail("lock busy", f"the file holds {content(path)!r}")

# A line saved from a UTF-8 editor: edit offers to convert it; "j" and no other change
# converts it; "n" and no change writes nothing.
UTF8 = BASE + b"J\xc3\xbcrgen;K\xc3\xb6hler;;01;02;1960;3;1\r\n"
code, shown, path, steps = edit("utf-8 line converted", UTF8, [""], [("Zeile 3 der Datei sieht nach UTF-8-Text aus", "j")])
expect("utf-8 line converted", code, 0, shown, ["Gespeichert: 0 neu, 0 geändert, 0 entfernt, 1 nach Codepage 850 umgewandelt."])
if content(path) != b"J\x81rgen;K\x94hler;;01;02;1960;3;1\r\n" + BASE:
    fail("utf-8 line converted", f"the file holds {content(path)!r}")
if b"J\xc3\xbcrgen;K\xc3\xb6hler" not in content(os.path.join(steps, "given.1")):
    fail("utf-8 line converted", "the line was not shown as the text it holds")
after = subprocess.run([cli, "list", "--file", path], capture_output=True)
if after.returncode != 0 or after.stderr or "Jürgen\tKöhler" not in after.stdout.decode():
    fail("utf-8 line converted", f"list after the conversion: {after.stdout.decode()} {after.stderr.decode()}")
code, shown, path, _ = edit("utf-8 line kept", UTF8, [""], [("sieht nach UTF-8-Text aus", "n")])
expect("utf-8 line kept", code, 0, shown, ["Keine Änderung, nichts gespeichert."])
if content(path) != UTF8:
    fail("utf-8 line kept", f"the file holds {content(path)!r}")

# The editor failing, or not there: nothing written, status 1.
code, shown, path, _ = edit("editor fails", BASE, ["printf 'X;Y;;1;1;1;3;1\\n' >>\"$1\"; exit 3\n"])
expect("editor fails", code, 1, shown, ["endete mit dem Status 3. Nichts gespeichert."])
if content(path) != BASE:
    fail("editor fails", "the file changed")
code, shown, path, _ = edit("no such editor", BASE, [], visual="/nonexistent/editor")
expect("no such editor", code, 1, shown, ["lässt sich nicht starten"])

# $VISUAL may carry arguments; an empty $VISUAL gives way to $EDITOR; a file not there yet
# is created.
code, shown, path, _ = edit("visual with arguments", None, ["printf 'A;B;;1;1;1;3;1\\n' >>\"$1\"\n"],
                            visual="sh -e " + editor)
expect("visual with arguments", code, 0, shown, ["Gespeichert: 1 neu"])
code, shown, path, _ = edit("editor variable", BASE, ["printf 'A;B;;1;1;1;3;1\\n' >>\"$1\"\n"],
                            visual="", env={"EDITOR": editor})
expect("editor variable", code, 0, shown, ["Gespeichert: 1 neu"])

# No terminal: one clear line, status 1, the editor never started.
with open(os.path.join(work, "plain.dat"), "wb") as f:
    f.write(BASE)
run = subprocess.run([cli, "edit", "--file", os.path.join(work, "plain.dat")], stdin=subprocess.DEVNULL,
                     capture_output=True, env=dict(os.environ, VISUAL="/bin/false"))
if run.returncode != 1 or "edit braucht ein Terminal" not in run.stderr.decode():
    fail("no terminal", f"status {run.returncode}: {run.stderr.decode()}")

shutil.rmtree(work)
if fails:
    sys.exit(1)
print("all edit checks passed")
