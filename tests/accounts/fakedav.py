#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
"""Fake calendar and address-book servers for the layouts Radicale does not have, on
127.0.0.1 (and 127.0.0.2 at the same port, for redirections to another server).

  fakedav.py LAYOUT PASSWORD PORTFILE LOGFILE

Every request needs Basic credentials with PASSWORD (any user name), as a 401 asks for
them; each request is one line of LOGFILE: "METHOD PATH host=HOST auth=yes|no". LAYOUT:
  nextcloud      /.well-known/caldav and /carddav redirect (301) to /remote.php/dav/, which
                 names the principal /remote.php/dav/principals/users/erika/; calendars in
                 /remote.php/dav/calendars/erika/ ("Persönlich" for events, "Aufgaben" for
                 tasks only), address books in /remote.php/dav/addressbooks/users/erika/
                 ("Kontakte", "Kollegen"); MKCALENDAR makes a calendar there
  no-mkcalendar  the same, but MKCALENDAR is refused (403)
  no-well-known  /.well-known/* and / answer 404; the DAV root is /dav.php/ (as Baikal's)
  elsewhere      /.well-known/* redirect to the same path on 127.0.0.2: another server
  no-dav         every request gets an HTML page (200): a web site, no DAV
The server writes its port to PORTFILE once it listens.
"""
import base64
import http.server
import os
import socketserver
import sys
import threading

layout, password, portfile, logfile = sys.argv[1:5]
lock = threading.Lock()
made = set()

DAV = 'xmlns:d="DAV:" xmlns:cal="urn:ietf:params:xml:ns:caldav" xmlns:card="urn:ietf:params:xml:ns:carddav"'
root = "/dav.php/" if layout == "no-well-known" else "/remote.php/dav/"
principal = root + "principals/users/erika/"
cal_home = root + "calendars/erika/"
book_home = root + "addressbooks/users/erika/"


def response(href, props):
    return "<d:response><d:href>%s</d:href><d:propstat><d:prop>%s</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>" % (href, props)


def collection(href, name, kind, comps=()):
    types = "<d:collection/>" + ("<cal:calendar/>" if kind == "cal" else "<card:addressbook/>" if kind == "book" else "")
    props = "<d:resourcetype>%s</d:resourcetype><d:displayname>%s</d:displayname>" % (types, name)
    if comps:
        props += "<cal:supported-calendar-component-set>%s</cal:supported-calendar-component-set>" % "".join(
            '<cal:comp name="%s"/>' % c for c in comps)
    return response(href, props)


def listing(path):
    """The multistatus for PROPFIND path, or None for 404."""
    if path in (root, principal):
        return response(path, "<d:resourcetype><d:collection/></d:resourcetype>"
                        "<d:current-user-principal><d:href>%s</d:href></d:current-user-principal>"
                        "<cal:calendar-home-set><d:href>%s</d:href></cal:calendar-home-set>"
                        "<card:addressbook-home-set><d:href>%s</d:href></card:addressbook-home-set>"
                        % (principal, cal_home, book_home))
    if path == cal_home:
        out = collection(cal_home, "erika", None)
        out += collection(cal_home + "personal/", "Persönlich", "cal", ("VEVENT", "VTODO"))
        out += collection(cal_home + "tasks/", "Aufgaben", "cal", ("VTODO",))
        for m in sorted(made):
            out += collection(m, "Jubiläen", "cal", ("VEVENT",))
        return out
    if path == book_home:
        return (collection(book_home, "erika", None) + collection(book_home + "contacts/", "Kontakte", "book")
                + collection(book_home + "kollegen/", "Kollegen", "book"))
    if path in made or path in (cal_home + "personal/",):
        return collection(path, "Jubiläen", "cal", ("VEVENT",))
    if path in (book_home + "contacts/", book_home + "kollegen/"):
        return collection(path, "Kontakte", "book")
    return None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        path = self.path.split("?")[0]
        auth = self.headers.get("Authorization", "")
        ok = False
        if auth.startswith("Basic "):
            try:
                ok = base64.b64decode(auth[6:]).decode().split(":", 1)[1] == password
            except Exception:
                ok = False
        with lock:
            with open(logfile, "a") as f:
                f.write("%s %s host=%s auth=%s\n" % (self.command, path, self.server.server_address[0],
                                                     "yes" if auth else "no"))
        if layout == "no-dav":
            return self.answer(200, b"<html><body>Willkommen</body></html>", [("Content-Type", "text/html")])
        if path.startswith("/.well-known/"):
            if layout == "no-well-known":
                return self.answer(404)
            if layout == "elsewhere":
                return self.answer(301, headers=[("Location", "http://127.0.0.2:%d%s" % (self.server.server_address[1], root))])
            return self.answer(301, headers=[("Location", root)])
        if not ok:
            return self.answer(401, headers=[("WWW-Authenticate", 'Basic realm="fake"')])
        if self.command == "MKCALENDAR":
            if layout == "no-mkcalendar":
                return self.answer(403)
            with lock:
                if path in made:
                    return self.answer(405)
                made.add(path)
            return self.answer(201)
        if self.command == "PROPFIND":
            body = listing(path)
            if body is None:
                return self.answer(404)
            xml = '<?xml version="1.0" encoding="utf-8"?>\n<d:multistatus %s>%s</d:multistatus>' % (DAV, body)
            return self.answer(207, xml.encode(), [("Content-Type", "application/xml; charset=utf-8")])
        return self.answer(405)

    do_PROPFIND = do_MKCALENDAR = do_GET = do_PUT = do_REPORT = do_DELETE = do_OPTIONS = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


first = Server(("127.0.0.1", 0), Handler)
port = first.server_address[1]
try:
    second = Server(("127.0.0.2", port), Handler)
    threading.Thread(target=second.serve_forever, daemon=True).start()
except OSError:
    pass
with open(portfile + ".tmp", "w") as f:
    f.write(str(port))
os.rename(portfile + ".tmp", portfile)
first.serve_forever()
