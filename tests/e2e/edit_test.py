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

from e2ecases import fail, passed, run_case

cli = sys.argv[1]
work = tempfile.mkdtemp()

# The scripted editor: run number n does the shell steps of steps/n with $1 the file, after
# keeping a copy of what it was given and the file's mode.
editor = os.path.join(work, "editor.sh")
with open(editor, "w") as f:
    f.write("""#!/bin/sh
n=$(( $(cat "$STEPS/count" 2>/dev/null || echo 0) + 1 ))
echo "$n" >"$STEPS/count"
cp "$1" "$STEPS/given.$n"
stat -c %a "$1" >"$STEPS/mode.$n"
stat -c %a "$(dirname "$1")" >"$STEPS/folder-mode.$n"
echo "$1" >"$STEPS/name.$n"
[ -f "$STEPS/$n" ] || exit 0
. "$STEPS/$n"
""")
os.chmod(editor, 0o755)

BASE = b"Muster;Erika;Geburtstag;12;08;1964;3;1\r\nM\x81ller;J\x94rg;;05;01;;3;1\r\n"
HEADER_LINES = 5  # the comment lines on top of the text


def edit(name, data, steps, answers=(), env=None, visual=None, prepare=None, file_option=None, wrap=()):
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
    if prepare:
        subprocess.run(["sh", "-c", prepare], env=environment, check=True)
    pid, fd = pty.fork()
    if pid == 0:
        target = os.path.join(case, file_option) if file_option else path
        argv = list(wrap) + [cli, "edit", "--file", target]
        os.execvpe(argv[0], argv, environment)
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
            if isinstance(reply, bytes):
                # A key as typed: Ctrl-C is b"\x03".
                os.write(fd, reply)
                reply = repr(reply)
            elif callable(reply):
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


# The checks of the rows beyond status, words and the file's bytes: check(name, path, steps).
def correct_change(name, path, steps):
    given = content(os.path.join(steps, "given.1"))
    if b"M\xc3\xbcller;J\xc3\xb6rg;;05;01;;3;1\n" not in given or b"\r" in given or not given.startswith(b"# "):
        fail(name, f"the editor was not given UTF-8 lines with LF after comment lines: {given!r}")
    if content(os.path.join(steps, "folder-mode.1")).strip() != b"700":
        fail(name, "the temporary file's folder is open to others: mode " +
             content(os.path.join(steps, "folder-mode.1")).decode())
    if content(os.path.join(steps, "mode.1")).strip() != b"600":
        fail(name, "the temporary file is readable by others: mode " + content(os.path.join(steps, "mode.1")).decode())
    if os.path.exists(os.path.dirname(content(os.path.join(steps, "name.1")).decode().strip())):
        fail(name, "the temporary file or its folder is left behind")
    if [n for n in os.listdir(os.path.dirname(path)) if n.startswith(".")]:
        fail(name, f"lock or temporary files left beside the data file: {os.listdir(os.path.dirname(path))}")


def fixed_lines_saved(name, path, steps):
    if b"Acht;B;C;01;02;1990;3;1\r\n" not in content(path) or b"Nowak;Lukasz;" not in content(path):
        fail(name, f"the file holds {content(path)!r}")
    if content(os.path.join(steps, "given.2")) == content(os.path.join(steps, "given.1")):
        fail(name, "the second run of the editor did not get the text as the first one left it")


def not_written(name, path, steps):
    # The same file, not even written again: its inode and its time to the nanosecond (so
    # that no second has to pass to tell).
    stamp = content(os.path.join(steps, "before")).decode().strip()
    st = os.stat(path)
    if content(path) != BASE or stamp != f"{st.st_ino}.{st.st_mtime_ns // 10**9}.{st.st_mtime_ns % 10**9:09d}":
        fail(name, "the file was written")


def own_version_in_conflict(name, path, steps):
    if b"1970" not in content(path) or b"1965" in content(path):
        fail(name, f"the file holds {content(path)!r}")


def holds_line(line):
    def check(name, path, steps):
        if line not in content(path):
            fail(name, f"the file holds {content(path)!r}")
    return check


def converted_and_listed(name, path, steps):
    if b"J\xc3\xbcrgen;K\xc3\xb6hler" not in content(os.path.join(steps, "given.1")):
        fail(name, "the line was not shown as the text it holds")
    after = subprocess.run([cli, "list", "--file", path], capture_output=True)
    if after.returncode != 0 or after.stderr or "Jürgen\tKöhler" not in after.stdout.decode():
        fail(name, f"list after the conversion: {after.stdout.decode()} {after.stderr.decode()}")


def kept_text(holding):
    """The edited text must be kept in the file edit names, and hold these bytes."""
    def check(name, path, steps, shown):
        import re
        m = re.search(r'bleibt in "([^"]+)"', shown)
        if not m or not os.path.isfile(m.group(1)):
            fail(name, f"the edited text is not kept and named; the terminal showed: {shown}")
        elif holding not in content(m.group(1)):
            fail(name, f"the kept text holds {content(m.group(1))!r}")
    return check


def no_temporary_folder(name, path, steps, shown):
    left = [n for n in os.listdir(os.path.dirname(path)) if n.startswith("gedenkor-edit-")]
    if left:
        fail(name, f"temporary folders left: {left}")


def same_lines(lines):
    def check(name, path, steps):
        if sorted(content(path).split(b"\r\n")) != sorted(lines.split(b"\r\n")):
            fail(name, f"the file holds {content(path)!r}")
    return check


def editor_never_started(name, path, steps, shown):
    if os.path.exists(os.path.join(steps, "count")):
        fail(name, "the editor was started")
    no_temporary_folder(name, path, steps, shown)


def let_go(name):
    """An answer that types nothing: the writer holding the lock of case NAME lets go."""
    return lambda: open(os.path.join(steps_of(name), "go"), "w").close()


CHANGE_ERIKA = "sed -i 's/^Muster;Erika;Geburtstag;12;08;1964/Muster;Erika;Geburtstag;12;08;1965/' \"$1\"\n"
ADD_NINA = "\"$CLI\" add Neu Nina --date 02.01.1980 --file \"$DATA\" >/dev/null\n"
WITH_NINA = (b"Muster;Erika;Geburtstag;12;08;1965;3;1\r\nM\x81ller;J\x94rg;;05;01;;3;1\r\n"
             b"Neu;Nina;Geburtstag;02;01;1980;3;1\r\n")
# Both changed the same entry.
OTHER = "sed -i 's/^Muster;Erika;Geburtstag;12;08;1964/Muster;Erika;Geburtstag;12;08;1970/' \"$DATA\"\n" + ADD_NINA + CHANGE_ERIKA
EMPTIED = ": >\"$DATA\"\nprintf 'Neu;Nina;;01;01;2000;3;1\\n' >>\"$1\"\n"
UTF8 = BASE + b"J\xc3\xbcrgen;K\xc3\xb6hler;;01;02;1960;3;1\r\n"
JOIN = "tr '\\n' ' ' <\"$1\" >\"$1.j\"; mv \"$1.j\" \"$1\"\n"
ODD = BASE + b"Lang;" + b"x" * 300 + b";;01;01;1960;3;1\r\nKlingel;A\x07;;01;01;1960;3;1\r\n"
first = HEADER_LINES + 3

# The cases: name (also the folder of the case), the data file before (None: none), the
# editor's runs, the questions and their answers; then the status, what must be said and
# what must not, the file's bytes after (where they are known whole) and further checks.
# Further keys: env, visual (the editor of $VISUAL), prepare (a shell line run before edit),
# file_option (the --file given, relative to the case's folder, if not its GEDENKOR.DAT),
# wrap (a command that runs edit, given edit's command line).
CASES = [
    # A correct change: the text is UTF-8 with LF in a file only its owner can read, the
    # saved file CP850 with CR LF, sorted, the untouched line byte for byte; the temporary
    # file is gone.
    dict(name="correct change", data=BASE,
         steps=[CHANGE_ERIKA + "printf 'Alpha;Anton;Hochzeitstag;01;02;1990;7;0\\n' >>\"$1\"\n"],
         said=["Gespeichert: 1 neu, 1 geändert, 0 entfernt."],
         file=(b"Alpha;Anton;Hochzeitstag;01;02;1990;7;0\r\nMuster;Erika;Geburtstag;12;08;1965;3;1\r\n"
               b"M\x81ller;J\x94rg;;05;01;;3;1\r\n"),
         checks=[correct_change]),
    # Faulty lines: each is named with its number in the text and its reason; editing again
    # with the same text fixed saves it.
    dict(name="faulty lines then a fix", data=BASE,
         steps=["printf 'Acht;B;C;01;02;1990;3;1;I\\nNowak;\\305\\201ukasz;;01;02;1990;3;1\\nLang;%s;;01;01;2000;3;1\\n' "
                "\"$(printf 'x%.0s' $(seq 250))\" >>\"$1\"\n",
                "sed -i -e 's/;I$//' -e 's/\\xc5\\x81ukasz/Lukasz/' -e '/^Lang;/d' \"$1\"\n"],
         answers=[("Nochmals bearbeiten", "j")],
         said=[f"Zeile {first} (\"Acht;B;C;01;02;1990;3;1;I\"): mehr als acht Felder (9)",
               f"Zeile {first + 1} (\"Nowak;Łukasz;;01;02;1990;3;1\"): \"Ł\" gibt es in Codepage 850 nicht",
               f"Zeile {first + 2} (\"Lang;xxx", "länger als 255 Zeichen (271)",
               "Gespeichert: 2 neu, 0 geändert, 0 entfernt."],
         checks=[fixed_lines_saved]),
    # A line that the file's splitting would cut (more than 200 characters after the
    # surname), then giving up: nothing written, status 1.
    dict(name="faulty line then giving up", data=BASE,
         steps=["printf 'Kurz;%s;;01;01;2000;3;1\\n' \"$(printf 'y%.0s' $(seq 195))\" >>\"$1\"\n"],
         answers=[("Nochmals bearbeiten", "n")], status=1,
         said=["nach dem Namen mehr als 200 Zeichen: die Datei gäbe die Zeile gekürzt wieder",
               "Aufgegeben, nichts gespeichert."],
         file=BASE),
    # No change: nothing is written, not even the same bytes again.
    dict(name="no change", data=BASE, steps=["stat -c %i.%.9Y \"$DATA\" >\"$STEPS/before\"\n"],
         said=["Keine Änderung, nichts gespeichert."], checks=[not_written]),
    # Comment and blank lines the user adds are no entries; order changes are no change either.
    dict(name="only comments and order", data=BASE,
         steps=["{ echo '# eine Notiz'; echo; sed -n '7p' \"$1\"; sed -n '6p' \"$1\"; } >\"$1.neu\"; mv \"$1.neu\" \"$1\"\n"],
         said=["Keine Änderung, nichts gespeichert."], file=BASE),
    # Another writer while the editor is open: its entry is kept beside this edit's change.
    dict(name="another writer meanwhile", data=BASE, steps=[ADD_NINA + CHANGE_ERIKA],
         said=["1 Eintrag hinzugekommen (Nina Neu, Geburtstag am 02.01.1980)"], file=WITH_NINA),
    # An entry removed elsewhere while the editor is open stays removed.
    dict(name="removed elsewhere meanwhile", data=BASE, steps=["sed -i '/^M\\x81ller;/d' \"$DATA\"\n" + CHANGE_ERIKA],
         said=["1 Eintrag entfernt (Jörg Müller am 05.01.)"], file=b"Muster;Erika;Geburtstag;12;08;1965;3;1\r\n"),
    # Both changed the same entry: asked; "j" keeps this edit's version of it and everything
    # else the other writer did; "n" writes nothing and keeps the edited text.
    dict(name="conflict, yes", data=BASE, steps=[OTHER], answers=[("auch an Einträgen", "j")],
         said=["Erika Muster, Geburtstag am 12.08.1964"], file=WITH_NINA),
    dict(name="conflict, no", data=BASE, steps=[OTHER], answers=[("auch an Einträgen", "n")], status=1,
         said=["Nichts gespeichert: die Datei", "Die bearbeitete Fassung bleibt in"], checks=[own_version_in_conflict]),
    # The file emptied meanwhile: asked before every entry read is taken for removed.
    dict(name="emptied meanwhile", data=BASE, steps=[EMPTIED],
         answers=[("Keiner der 2 Einträge, die beim Öffnen gelesen wurden, ist noch in der Datei", "n")], status=1,
         file=b""),
    # The file's only entry gone meanwhile: said in the singular, as the window says it.
    dict(name="only entry gone meanwhile", data=b"Muster;Erika;Geburtstag;12;08;1964;3;1\r\n", steps=[EMPTIED],
         answers=[("Der Eintrag, der beim Öffnen gelesen wurde, ist nicht mehr in der Datei", "n")], status=1,
         not_said=["alle 1 Einträge"], file=b""),
    # Another writer holds the lock when the editor ends: edit says that it waits, and saves
    # once that writer lets go (here: when the test has seen the word).
    dict(name="lock busy", data=BASE,
         steps=["lock=\"$(dirname \"$DATA\")/.GEDENKOR.DAT.lock\"\n"
                "flock \"$lock\" sh -c 'touch \"$0/held\"; for i in $(seq 400); do [ -e \"$0/go\" ] && exit; sleep 0.05; done' \"$STEPS\" "
                "</dev/null >/dev/null 2>&1 &\n"
                "while [ ! -e \"$STEPS/held\" ]; do sleep 0.05; done\n"
                "printf 'Neu;Nina;;01;01;2000;3;1\\n' >>\"$1\"\n"],
         answers=[("wird gerade anderswo gespeichert; es wird gewartet", let_go("lock busy"))],
         said=["Gespeichert: 1 neu, 0 geändert, 0 entfernt."], checks=[holds_line(b"Neu;Nina;;01;01;2000;3;1\r\n")]),
    # A line saved from a UTF-8 editor: edit offers to convert it; "j" and no other change
    # converts it; "n" and no change writes nothing.
    dict(name="utf-8 line converted", data=UTF8, steps=[""],
         answers=[("Zeile 3 der Datei sieht nach UTF-8-Text aus", "j")],
         said=["Gespeichert: 0 neu, 0 geändert, 0 entfernt, 1 nach Codepage 850 umgewandelt."],
         file=b"J\x81rgen;K\x94hler;;01;02;1960;3;1\r\n" + BASE, checks=[converted_and_listed]),
    dict(name="utf-8 line kept", data=UTF8, steps=[""], answers=[("sieht nach UTF-8-Text aus", "n")],
         said=["Keine Änderung, nichts gespeichert."], file=UTF8),
    # A text that lost every entry, or most of them, is asked about: edit again (Enter), save
    # anyway (s) or give up (a, which keeps the text). A text with the file's other line ends
    # is read as the file reads them.
    dict(name="all joined, give up", data=BASE, steps=[JOIN],
         answers=[("enthält keinen der 2 Einträge der Liste mehr", "a")], status=1,
         said=["Aufgegeben, nichts gespeichert."], file=BASE, checks=[kept_text(b"Muster;Erika")]),
    dict(name="emptied, again, then saved anyway", data=BASE, steps=[": >\"$1\"\n", ""],
         answers=[("enthält keinen der 2", ""), ("enthält keinen der 2", "s")],
         said=["Gespeichert: 0 neu, 0 geändert, 2 entfernt."], file=b"", checks=[no_temporary_folder]),
    dict(name="CR-only line ends", data=BASE,
         steps=["sed -i 's/1964/1965/' \"$1\"; tr '\\n' '\\r' <\"$1\" >\"$1.m\"; mv \"$1.m\" \"$1\"\n"],
         said=["Gespeichert: 0 neu, 1 geändert, 0 entfernt."], not_said=["Nochmals"],
         file=BASE.replace(b"1964", b"1965")),
    # Untouched lines stay byte for byte whatever they hold; a changed line that add would
    # refuse is named with add's reason, and giving up keeps the text.
    dict(name="untouched odd lines", data=ODD, steps=["sed -i 's/1964/1965/' \"$1\"\n"],
         said=["Gespeichert: 0 neu, 1 geändert, 0 entfernt."], checks=[same_lines(ODD.replace(b"1964", b"1965"))]),
    dict(name="month 13, give up", data=BASE, steps=["printf 'Neu;Nina;;01;13;1990;3;1\\n' >>\"$1\"\n"],
         answers=[("Nochmals bearbeiten", "n")], status=1,
         said=[f"Zeile {first} (\"Neu;Nina;;01;13;1990;3;1\"): das Datum \"01.13.1990\" ist kein gültiges Datum: "
               "einen Monat 13 gibt es nicht"], file=BASE, checks=[kept_text(b"Neu;Nina;;01;13;1990")]),
    # The text is read back only as a regular file of the user's with one name: a link put
    # in its place, or a second name for it, saves nothing.
    dict(name="link in place of the text", data=BASE,
         steps=["cp \"$1\" \"$STEPS/theirs\"; printf 'Fremd;F;;01;01;2000;3;1\\n' >>\"$STEPS/theirs\"; "
                "rm \"$1\"; ln -s \"$STEPS/theirs\" \"$1\"\n"],
         status=1, said=["sie ist ein symbolischer Verweis"], file=BASE),
    dict(name="second name for the text", data=BASE,
         steps=["printf 'Fremd;F;;01;01;2000;3;1\\n' >>\"$1\"; ln \"$1\" \"$STEPS/second\"\n"],
         status=1, said=["sie hat 2 Namen"], file=BASE),
    # A save that fails after the editor ended keeps the text and names it (here the list
    # got a second name while it was edited, which the save refuses).
    dict(name="failed save keeps the text", data=BASE,
         steps=["ln \"$DATA\" \"$DATA.zweiter\"\nprintf 'Neu;Nina;;01;01;1990;3;1\\n' >>\"$1\"\n"],
         status=1, said=["feste Verweise"], file=BASE, checks=[kept_text(b"Neu;Nina")]),
    # What would make the save fail is said before the editor starts, so nothing is typed
    # in vain: a list with a second name, a lock file that is a folder.
    dict(name="second name for the list, before editing", data=BASE,
         steps=["printf 'Neu;Nina;;01;01;1990;3;1\\n' >>\"$1\"\n"],
         prepare="ln \"$DATA\" \"$DATA.zweiter\"", status=1, said=["feste Verweise"], file=BASE,
         checks=[editor_never_started]),
    dict(name="lock file a folder, before editing", data=BASE,
         steps=["printf 'Neu;Nina;;01;01;1990;3;1\\n' >>\"$1\"\n"],
         prepare="mkdir \"$(dirname \"$DATA\")/.GEDENKOR.DAT.lock\"", status=1, said=["ist ein Ordner"], file=BASE,
         checks=[editor_never_started]),
    # Another writer keeps the lock past the wait (1 s here): nothing saved, the text kept.
    dict(name="lock never free keeps the text", data=BASE, env={"GEDENKOR_LOCK_WAIT_SECONDS": "1"},
         steps=["lock=\"$(dirname \"$DATA\")/.GEDENKOR.DAT.lock\"\n"
                "flock \"$lock\" sh -c 'touch \"$0/held\"; for i in $(seq 400); do [ -e \"$0/go\" ] && exit; sleep 0.05; done' \"$STEPS\" "
                "</dev/null >/dev/null 2>&1 &\n"
                "while [ ! -e \"$STEPS/held\" ]; do sleep 0.05; done\n"
                "printf 'Neu;Nina;;01;01;2000;3;1\\n' >>\"$1\"\n"],
         status=1, said=["noch nicht frei"], file=BASE,
         checks=[kept_text(b"Neu;Nina"), lambda name, path, steps: let_go("lock never free keeps the text")()]),
    # Ctrl-C or Ctrl-\ at a question ends as giving up: an edited text is kept and named;
    # before there is one, nothing stays behind.
    dict(name="Ctrl-C at a question", data=BASE, steps=[OTHER], answers=[("auch an Einträgen", b"\x03")],
         status=1, said=["Abgebrochen, nichts gespeichert."], checks=[own_version_in_conflict, kept_text(b"1965")]),
    dict(name="Ctrl-backslash at the first question", data=UTF8, steps=[""],
         answers=[("sieht nach UTF-8-Text aus", b"\x1c")], status=1, said=["Abgebrochen, nichts gespeichert."],
         not_said=["bleibt in"], file=UTF8, checks=[no_temporary_folder]),
    # The editor failing, or not there: nothing written, status 1.
    dict(name="editor fails", data=BASE, steps=["printf 'X;Y;;1;1;2001;3;1\\n' >>\"$1\"; exit 3\n"], status=1,
         said=["endete mit dem Status 3. Nichts gespeichert."], file=BASE),
    # The text cannot be written to its temporary file (files may not grow, as on a full
    # disk): one line, status 1, the editor never started, no temporary folder left behind.
    dict(name="no room for the text", data=BASE, steps=[""], status=1,
         wrap=["sh", "-c", "trap '' XFSZ; ulimit -f 0; exec \"$@\"", "sh"],
         said=["kann nicht geschrieben werden: Datei zu groß"], file=BASE, checks=[editor_never_started]),
    dict(name="no such editor", data=BASE, steps=[], visual="/nonexistent/editor", status=1,
         said=["lässt sich nicht starten"]),
    # $VISUAL may carry arguments; an empty $VISUAL gives way to $EDITOR; a file not there
    # yet is created.
    dict(name="visual with arguments", data=None, steps=["printf 'A;B;;1;1;2001;3;1\\n' >>\"$1\"\n"],
         visual="sh -e " + editor, said=["Gespeichert: 1 neu"]),
    dict(name="editor variable", data=BASE, steps=["printf 'A;B;;1;1;2001;3;1\\n' >>\"$1\"\n"],
         visual="", env={"EDITOR": editor}, said=["Gespeichert: 1 neu"]),
]


def edit_case(name, row):
    code, shown, path, steps = edit(name, row["data"], row["steps"], row.get("answers", ()), row.get("env"),
                                    row.get("visual"), row.get("prepare"), row.get("file_option"),
                                    row.get("wrap", ()))
    expect(name, code, row.get("status", 0), shown, row.get("said", ()), row.get("not_said", ()))
    if "file" in row and content(path) != row["file"]:
        fail(name, f"the file holds {content(path)!r}")
    for check in row.get("checks", ()):
        if check.__code__.co_argcount == 4:
            check(name, path, steps, shown)
        else:
            check(name, path, steps)


# Rows that need a second user (run as root, the files are given to nobody): another user's
# file renamed over the edited text is not read; a data file reached through another user's
# link in a sticky folder everyone may write is refused before the editor starts, as the save
# would refuse it.
if os.geteuid() == 0:
    CASES += [
        dict(name="another user's file over the text", data=BASE,
             steps=["cp \"$1\" \"$1.x\"; printf 'Fremd;F;;01;01;2000;3;1\\n' >>\"$1.x\"; chown nobody \"$1.x\"; "
                    "mv \"$1.x\" \"$1\"\n"],
             status=1, said=["sie gehört nobody"], file=BASE),
        dict(name="another user's link in a sticky folder, before editing", data=BASE, steps=[""],
             prepare="mkdir -m 1777 \"$STEPS/shared\" && ln -s \"$DATA\" \"$STEPS/shared/liste\" && "
                     "chown -h nobody \"$STEPS/shared/liste\"",
             file_option="steps/shared/liste", status=1, said=["einem fremden Verweis dort folgt das Programm"],
             checks=[editor_never_started]),
        # A full disk at the save (a 256 KiB tmpfs in a mount namespace of edit's own, filled
        # by the editor): nothing saved, the text kept outside it and named.
        dict(name="full disk keeps the text", data=BASE, file_option="disk/GEDENKOR.DAT",
             wrap=["unshare", "-m", "sh", "-c",
                   "d=$(dirname \"$DATA\")/disk; mkdir -p \"$d\" && mount -t tmpfs -o size=256k tmpfs \"$d\" && "
                   "cp \"$DATA\" \"$d/\" && exec \"$@\"", "sh"],
             steps=["cat /dev/zero >\"$(dirname \"$DATA\")/disk/fill\" 2>/dev/null\n"
                    "printf 'Neu;Nina;;01;01;2000;3;1\\n' >>\"$1\"\n"],
             status=1, said=["kein Platz mehr auf dem Datenträger", "Die bearbeitete Fassung bleibt in"],
             checks=[kept_text(b"Neu;Nina")]),
    ]
else:
    print("skip: the rows with a second user need root")

for row in CASES:
    run_case(row["name"], edit_case, row)


# No terminal: one clear line, status 1, the editor never started.
def no_terminal(name):
    with open(os.path.join(work, "plain.dat"), "wb") as f:
        f.write(BASE)
    run = subprocess.run([cli, "edit", "--file", os.path.join(work, "plain.dat")], stdin=subprocess.DEVNULL,
                         capture_output=True, env=dict(os.environ, VISUAL="/bin/false"))
    if run.returncode != 1 or "edit braucht ein Terminal" not in run.stderr.decode():
        fail(name, f"status {run.returncode}: {run.stderr.decode()}")


run_case("no terminal", no_terminal)

shutil.rmtree(work)
passed("edit")
