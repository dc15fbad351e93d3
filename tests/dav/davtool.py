#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
"""What the server tests need besides Radicale itself, all on 127.0.0.1 only.

  davtool.py proxy TARGET_PORT PORTFILE MODE [N]
      Forwards every request to Radicale on TARGET_PORT. MODE:
        pass            just forward
        conflict-once   before the first conditional write (If-Match), change that resource
                        on Radicale behind the client's back, so that the write meets a 412
        conflict-always the same before every conditional write
        die-after N     forward N authenticated requests, then break off the answer to the
                        next one and stop listening, as a server that goes away in the middle
  davtool.py serve MODE PORTFILE [CERT KEY]
      A fake server. MODE: garbage (207 with broken XML), huge-length, huge-chunked (far too
      large answers), status-NNN, redirect (301 elsewhere), silent (accepts, never answers),
      no-accept (connections are never taken up), tls (a real answer behind a
      self-signed certificate).
  davtool.py dav SCENARIO PORTFILE LOGFILE
      A fake CalDAV and CardDAV server with a calendar at /u/cal/ and an address book at
      /u/book/, also listening on 127.0.0.2 at the same port where it can. It answers
      PROPFIND, multigets, GET, PUT and DELETE (each only with credentials, any will do, as
      a 401 asks for them), and writes one line per request to LOGFILE:
      "METHOD PATH host=HOST auth=yes|no headers=NAME,NAME,...". SCENARIO chooses what it
      holds and how it misbehaves (see SCENARIOS below).
  davtool.py client BASEURL USER PASSWORD COMMAND ARGS...
      An independent client (python3-caldav for calendars, requests for address books):
        mkcalendar NAME | mkaddressbook NAME | put NAME/RESOURCE FILE | get NAME/RESOURCE
        events NAME OUTFILE   (every event of the calendar, into one iCalendar file)
        edit NAME/RESOURCE    (changes the summary of an event, as a phone user would)
        acknowledge NAME/RESOURCE  (marks its reminder dismissed, as calendar programs do)

A server writes the port it listens on to PORTFILE once it is ready.
"""
import html
import http.client
import http.server
import os
import re
import socket
import socketserver
import ssl
import sys
import threading
import time

HOP = {"connection", "keep-alive", "proxy-connection", "transfer-encoding", "te", "trailer", "upgrade"}


def announce(server, portfile):
    with open(portfile + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(portfile + ".tmp", portfile)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


# --- proxy ---------------------------------------------------------------------------------

def change_behind_back(target, path, auth):
    """Changes the summary of the event at path on the target, unconditionally."""
    c = http.client.HTTPConnection("127.0.0.1", target, timeout=10)
    c.request("GET", path, headers={"Authorization": auth})
    r = c.getresponse()
    body = r.read()
    if r.status != 200:
        return
    body = body.replace(b"\r\nSUMMARY:", b"\r\nSUMMARY:Fremd ge\xc3\xa4ndert ", 1)
    c.request("PUT", path, body=body, headers={"Authorization": auth, "Content-Type": "text/calendar"})
    c.getresponse().read()
    c.close()


def proxy(target, portfile, mode, n=0):
    state = {"conflicts": 0, "authenticated": 0}
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def forward(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else None
            auth = self.headers.get("Authorization")
            with lock:
                if auth and mode == "die-after":
                    state["authenticated"] += 1
                    if state["authenticated"] > n:
                        # Gone in the middle of its answer: the head and a part of the body,
                        # then the socket closes, then the whole server. (A socket closed
                        # before any answer would let curl try the request again on a new
                        # connection, which then finds no server, or the old one still
                        # listening: a race, not a fault the test is about.)
                        self.wfile.write(b"HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\n"
                                         b"Content-Length: 4096\r\n\r\n<?xml version=\"1.0\"?>\n<D:multi")
                        self.wfile.flush()
                        self.close_connection = True
                        self.connection.shutdown(socket.SHUT_RDWR)
                        threading.Thread(target=os._exit, args=(0,)).start()
                        return
                if (auth and self.command in ("PUT", "DELETE") and self.headers.get("If-Match") and
                        (mode == "conflict-always" or (mode == "conflict-once" and state["conflicts"] == 0))):
                    state["conflicts"] += 1
                    change_behind_back(target, self.path, auth)
            headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP}
            c = http.client.HTTPConnection("127.0.0.1", target, timeout=30)
            c.request(self.command, self.path, body=body, headers=headers)
            r = c.getresponse()
            data = r.read()
            self.send_response(r.status, r.reason)
            for k, v in r.getheaders():
                if k.lower() not in HOP and k.lower() != "content-length":
                    self.send_header(k, v)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
            c.close()

        do_GET = do_PUT = do_DELETE = do_PROPFIND = do_REPORT = do_OPTIONS = do_HEAD = forward

    server = Server(("127.0.0.1", 0), Handler)
    announce(server, portfile)
    server.serve_forever()


# --- fake servers --------------------------------------------------------------------------

GARBAGE = (b'<?xml version="1.0"?>\n<D:multistatus xmlns:D="DAV:"><D:response><D:href>/a/</D:href>'
           b'<D:propstat><D:prop><D:resourcetype><D:collection/></D:prop></D:multistatus>\x00\xff<<')


def no_accept(portfile):
    """A listening socket whose queue is full: the kernel drops further connection requests,
    so a client's connect neither succeeds nor fails until its own time-out."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(0)
    filling = []
    for _ in range(3):
        c = socket.socket()
        c.setblocking(False)
        try:
            c.connect(s.getsockname())
        except BlockingIOError:
            pass
        filling.append(c)

    class Bound:
        server_address = s.getsockname()
    announce(Bound, portfile)
    time.sleep(600)


XML_HEAD = b'<?xml version="1.0"?><D:multistatus xmlns:D="DAV:">'


def serve(mode, portfile, cert=None, key=None):
    if mode == "no-accept":
        no_accept(portfile)
        return
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def answer(self):
            length = int(self.headers.get("Content-Length") or 0)
            if length:
                self.rfile.read(length)
            if mode == "silent":
                time.sleep(600)
                return
            if mode == "trickle":
                # An answer that never ends, one byte now and then: each read is quick, the
                # whole is endless.
                self.send_response(207)
                self.send_header("Content-Type", "application/xml; charset=utf-8")
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                try:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(XML_HEAD), XML_HEAD))
                    for _ in range(6000):
                        self.wfile.write(b"1\r\n \r\n")
                        self.wfile.flush()
                        time.sleep(0.1)
                except OSError:
                    pass
                return
            if mode.startswith("status-") or mode == "redirect":
                self.send_response(301 if mode == "redirect" else int(mode[7:]))
                if mode == "redirect":
                    self.send_header("Location", "/anderswo/kalender/")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            self.send_response(207)
            self.send_header("Content-Type", "application/xml; charset=utf-8")
            if mode == "huge-chunked":
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                chunk = b'<D:response xmlns:D="DAV:"><D:href>/x</D:href></D:response>' * 1000
                try:
                    for _ in range(2000):  # about 60 MiB, unless the client hangs up first
                        self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
                    self.wfile.write(b"0\r\n\r\n")
                except OSError:
                    pass
                return
            if mode == "huge-length":
                self.send_header("Content-Length", str(64 << 20))
                self.end_headers()
                try:
                    self.wfile.write(b" " * (64 << 20))
                except OSError:
                    pass
                return
            self.send_header("Content-Length", str(len(GARBAGE)))
            self.end_headers()
            self.wfile.write(GARBAGE)

        do_GET = do_PUT = do_DELETE = do_PROPFIND = do_REPORT = answer

    server = Server(("127.0.0.1", 0), Handler)
    if mode == "tls":
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(cert, key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    announce(server, portfile)
    server.serve_forever()


# --- a fake DAV server of chosen misbehaviour -----------------------------------------------

def uid(n):
    return "%032x@gedenkor" % (0xfeed0000 + n)


def event(u, summary="Vom Server", extra=""):
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//davtool//DE\r\nBEGIN:VEVENT\r\nUID:%s\r\n"
            "DTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240301\r\nRRULE:FREQ=YEARLY\r\n"
            "SUMMARY:%s\r\n%sEND:VEVENT\r\nEND:VCALENDAR\r\n" % (u, summary, extra))


def card(n, photo=""):
    return ("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Foto%03d;Anna\r\nFN:Anna Foto%03d\r\nBDAY:1970-01-%02d\r\n%s"
            "END:VCARD\r\n" % (n, n, n % 28 + 1, photo))


def scenario(name, port):
    """What the server holds: {collection: [resource]}, each resource a dict with href (as
    listed), path (where the data lives), etag (raw XML text), data, length (or None)."""
    cal, book = [], []
    other = "http://127.0.0.2:%d" % port

    def res(coll, href, data, etag='"e1"', path=None, length=None):
        coll.append({"href": href, "path": path or href, "etag": etag, "data": data, "length": length})

    if name == "hrefs-outside":
        hrefs = ["/other/%s.ics", "/u/cal/../other/%s.ics", "/u/cal/%%2e%%2e/other/%s.ics",
                 "/u/cal/%%2E%%2E/%%2e%%2e/x/%s.ics", other + "/u/cal/%s.ics", other + "/x/%s.ics",
                 "http://lan.localhost:%d/u/cal/%%s.ics" % port, "//127.0.0.2:%d/u/cal/%%s.ics" % port,
                 "/u/cal/sub%%2f%s.ics", "/u/cal/%s.ics?x=1"]
        for i, h in enumerate(hrefs):
            res(cal, h % uid(i), event(uid(i)))
            res(book, h.replace("/cal/", "/book/").replace(".ics", ".vcf") % ("karte%d" % i), card(i))
        res(book, "/u/book/innen.vcf", card(99))
    elif name == "multiget-moves":
        res(cal, "/u/cal/%s.ics" % uid(1), event(uid(1)))
        res(book, "/u/book/karte1.vcf", card(1))
    elif name == "etag-crlf":
        bad = '"e1"&#13;&#10;X-Injected: yes'
        res(cal, "/u/cal/%s.ics" % uid(1), event(uid(1)), etag=bad)        # not in the data file
        res(cal, "/u/cal/%s.ics" % OTTO, event(OTTO, "Veraltet"), etag=bad)  # in it, changed
    elif name == "huge-calendar":
        # 1200 names of ours; each multiget answer holds four events of 7 MiB (28 MiB, just
        # under the bound of one answer), however many were asked for.
        for i in range(1200):
            res(cal, "/u/cal/%s.ics" % uid(i), None)
    elif name in ("photos", "photos-unsized"):
        # 120 cards with photos of 400 KB: 48 MB, more than the bound of one answer.
        photo = "PHOTO;ENCODING=b;TYPE=JPEG:" + "QUFB" * 100000 + "\r\n"
        for i in range(120):
            c = card(i, photo)
            res(book, "/u/book/foto%03d.vcf" % i, c, length=None if name == "photos-unsized" else len(c))
    elif name in ("huge-text", "huge-text-escapes"):
        # One card whose text is longer than libxml2 takes (10,000,000 bytes), well-formed, or
        # with the bytes of terminal escape sequences in it (then it is not XML).
        # (libxml2 counts the length where a text holds characters beyond ASCII, or after a
        # byte it refused; then it used to print the line it stopped in.)
        if name == "huge-text-escapes":
            text = "x" * 100 + "\x1b]0;Gekapert\x07\x1b[41m" + "A" * 11000000 + "\r\n"
        else:
            text = "Grüße aus München. " * 600000 + "\r\n"
        res(book, "/u/book/lang.vcf", card(1, "NOTE:" + text))
        res(cal, "/u/cal/%s.ics" % uid(1), event(uid(1), extra="DESCRIPTION:" + text))
    elif name == "padded":
        # 2500 small cards: 25 multiget answers, each padded with 15 MB of XML comments (under
        # the bound of one answer, far over the run's bound all together).
        for i in range(2500):
            res(book, "/u/book/karte%04d.vcf" % i, card(i))
            res(cal, "/u/cal/%s.ics" % uid(i), event(uid(i)))
    else:
        sys.exit("unknown scenario " + name)
    return {"/u/cal/": cal, "/u/book/": book}


# The UID export-ics gives Muster;Otto;Geburtstag;29;02;1960;3;1 (the first line of the fault
# test's data file).
OTTO = os.environ.get("DAVTOOL_OTTO_UID", "")


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def fake_dav(name, portfile, logfile):
    lock = threading.Lock()
    state = {"port": 0}

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def reply(self, status, body=b"", kind="application/xml; charset=utf-8", headers=()):
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            for k, v in headers:
                self.send_header(k, v)
            self.end_headers()
            try:
                self.wfile.write(body)
            except OSError:
                self.close_connection = True

        def collection(self):
            for path, members in collections.items():
                if self.path.startswith(path):
                    return path, members
            return None, None

        def answer(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
            with lock, open(logfile, "a") as log:
                log.write("%s %s host=%s auth=%s headers=%s\n" % (
                    self.command, self.path, self.headers.get("Host"),
                    "yes" if self.headers.get("Authorization") else "no", ",".join(self.headers.keys())))
            if not self.headers.get("Authorization"):
                return self.reply(401, headers=[("WWW-Authenticate", 'Basic realm="davtool"')])
            path, members = self.collection()
            if path is None:
                return self.reply(404)
            kind = "calendar" if path == "/u/cal/" else "addressbook"
            ns = "C:" + kind
            data_element = "C:calendar-data" if kind == "calendar" else "C:address-data"
            xmlns = ('xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:%s"' %
                     ("caldav" if kind == "calendar" else "carddav"))
            if self.command == "PROPFIND":
                out = ['<?xml version="1.0"?><D:multistatus %s><D:response><D:href>%s</D:href><D:propstat><D:prop>'
                       '<D:resourcetype><D:collection/><%s/></D:resourcetype></D:prop>'
                       '<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>' % (xmlns, path, ns)]
                for m in members:
                    size = "" if m["length"] is None else "<D:getcontentlength>%d</D:getcontentlength>" % m["length"]
                    out.append('<D:response><D:href>%s</D:href><D:propstat><D:prop><D:resourcetype/>'
                               '<D:getetag>%s</D:getetag>%s</D:prop><D:status>HTTP/1.1 200 OK</D:status>'
                               '</D:propstat></D:response>' % (xml_escape(m["href"]), m["etag"], size))
                out.append("</D:multistatus>")
                return self.reply(207, "".join(out).encode())
            if self.command == "REPORT":
                asked = [html.unescape(h) for h in re.findall(r"<D:href>(.*?)</D:href>", body)]
                by_href = {m["href"]: m for m in members}
                out = ['<?xml version="1.0"?><D:multistatus %s>' % xmlns]
                big = 0
                for h in asked:
                    m = by_href.get(h)
                    if m is None:
                        continue
                    data = m["data"]
                    href = h
                    if name == "huge-calendar":
                        if big == 4:
                            continue
                        big += 1
                        u = h.rsplit("/", 1)[1][:-4]
                        data = event(u, extra="DESCRIPTION:" + "y" * (7 << 20) + "\r\n")
                    if name == "multiget-moves":
                        href = "/other/" + h.rsplit("/", 1)[1]
                    out.append('<D:response><D:href>%s</D:href><D:propstat><D:prop><D:getetag>%s</D:getetag>'
                               '<%s>%s</%s></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>'
                               '</D:response>' % (xml_escape(href), m["etag"], data_element, xml_escape(data),
                                                  data_element))
                if name == "padded":
                    out.append(("<!-- %s -->" % ("x" * (1 << 20))) * 15)
                out.append("</D:multistatus>")
                return self.reply(207, "".join(out).encode())
            if self.command == "GET":
                for m in members:
                    if m["path"] == self.path:
                        return self.reply(200, m["data"].encode(), "text/calendar", [("ETag", '"e2"')])
                return self.reply(404)
            if self.command == "PUT":
                return self.reply(201 if self.headers.get("If-None-Match") else 204, headers=[("ETag", '"e3"')])
            if self.command == "DELETE":
                return self.reply(204)
            return self.reply(405)

        do_GET = do_PUT = do_DELETE = do_PROPFIND = do_REPORT = answer

    server = Server(("127.0.0.1", 0), Handler)
    port = server.server_address[1]
    collections = scenario(name, port)
    try:
        second = Server(("127.0.0.2", port), Handler)
        threading.Thread(target=second.serve_forever, daemon=True).start()
    except OSError:
        pass
    announce(server, portfile)
    server.serve_forever()


# --- independent client --------------------------------------------------------------------

def client(base, user, password, command, *args):
    import caldav
    import requests

    auth = (user, password)
    url = base.rstrip("/") + "/" + user + "/"
    if command == "mkcalendar":
        dav = caldav.DAVClient(url=url, username=user, password=password)
        dav.principal().make_calendar(name=args[0], cal_id=args[0])
    elif command == "mkaddressbook":
        body = ('<?xml version="1.0"?><D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">'
                '<D:set><D:prop><D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>'
                '</D:prop></D:set></D:mkcol>')
        r = requests.request("MKCOL", url + args[0] + "/", data=body, auth=auth,
                             headers={"Content-Type": "application/xml"})
        r.raise_for_status()
    elif command == "put":
        with open(args[1], "rb") as f:
            data = f.read()
        kind = "text/vcard" if args[0].endswith(".vcf") else "text/calendar"
        r = requests.put(url + args[0], data=data, auth=auth, headers={"Content-Type": kind})
        r.raise_for_status()
    elif command == "get":
        r = requests.get(url + args[0], auth=auth)
        r.raise_for_status()
        sys.stdout.buffer.write(r.content)
    elif command == "events":
        import icalendar
        dav = caldav.DAVClient(url=url, username=user, password=password)
        calendar = dav.calendar(url=url + args[0] + "/")
        out = icalendar.Calendar()
        out.add("version", "2.0")
        out.add("prodid", "-//davtool//DE")
        for event in calendar.events():
            for component in icalendar.Calendar.from_ical(event.data).walk("VEVENT"):
                out.add_component(component)
        with open(args[1], "wb") as f:
            f.write(out.to_ical())
    elif command == "acknowledge":
        # What Thunderbird and Apple's calendars write when a reminder is dismissed.
        r = requests.get(url + args[0], auth=auth)
        r.raise_for_status()
        body = r.content.replace(b"\r\nBEGIN:VALARM\r\n", b"\r\nX-MOZ-LASTACK:20240801T080000Z\r\nBEGIN:VALARM\r\n"
                                 b"UID:8E1C7A52-0000-4000-8000-00000000AAAA\r\nX-WR-ALARMUID:8E1C7A52\r\n"
                                 b"ACKNOWLEDGED:20240801T080000Z\r\n", 1)
        if b"ACKNOWLEDGED" not in body:
            sys.exit("no reminder to acknowledge in " + args[0])
        r = requests.put(url + args[0], data=body, auth=auth, headers={"Content-Type": "text/calendar"})
        r.raise_for_status()
    elif command == "edit":
        r = requests.get(url + args[0], auth=auth)
        r.raise_for_status()
        body = r.content.replace(b"\r\nSUMMARY:", b"\r\nSUMMARY:Am Telefon ge\xc3\xa4ndert ", 1)
        r = requests.put(url + args[0], data=body, auth=auth, headers={"Content-Type": "text/calendar"})
        r.raise_for_status()
    else:
        sys.exit("unknown client command " + command)


if __name__ == "__main__":
    what = sys.argv[1]
    if what == "proxy":
        proxy(int(sys.argv[2]), sys.argv[3], sys.argv[4], int(sys.argv[5]) if len(sys.argv) > 5 else 0)
    elif what == "serve":
        serve(sys.argv[2], sys.argv[3], *sys.argv[4:6])
    elif what == "dav":
        fake_dav(sys.argv[2], sys.argv[3], sys.argv[4])
    elif what == "client":
        client(*sys.argv[2:])
    else:
        sys.exit(__doc__)
