// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// HTTP through libcurl for the CalDAV and CardDAV verbs. What a server sends is bounded in
// size and time before anything reads it, and requests go to the collection's server only.
#include "interchange/dav_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <tuple>

#include "core/fileerror.h"
#include "core/textbits.h"
#include "core/version.h"

namespace {

struct CurlUrl {
    CURLU* h = curl_url();
    CurlUrl() = default;
    CurlUrl(const CurlUrl&) = delete;
    CurlUrl& operator=(const CurlUrl&) = delete;
    ~CurlUrl() { curl_url_cleanup(h); }
    std::string get(CURLUPart part, unsigned flags = 0) const {
        char* s = nullptr;
        if (curl_url_get(h, part, &s, flags) != CURLUE_OK || !s) return {};
        std::string out(s);
        curl_free(s);
        return out;
    }
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Scheme, host and port (the scheme's own when none is written): what must agree for a
// request to go where the credentials are meant for.
using Origin = std::tuple<std::string, std::string, std::string>;
Origin OriginOf(const CurlUrl& u) {
    return {Lower(u.get(CURLUPART_SCHEME)), Lower(u.get(CURLUPART_HOST)), u.get(CURLUPART_PORT, CURLU_DEFAULT_PORT)};
}

// The segments of a path between its slashes, each with its escapes decoded.
std::vector<std::string> DecodedSegments(const std::string& path);

// This machine by its address, or by the name that libcurl resolves itself, never through
// DNS: a name such as 127.example.org could be anywhere.
bool IsLoopback(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    in_addr a{};
    return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

std::string HomeNetrc() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    }
    return home ? std::string(home) + "/.netrc" : std::string();
}

// The netrc file to hand to curl, or empty for none. A file that others may read gives away
// passwords, so it is refused as ssh refuses such keys.
std::string CheckedNetrc(const std::string& named) {
    const std::string path = named.empty() ? HomeNetrc() : named;
    if (path.empty()) return {};
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (named.empty() && errno == ENOENT) return {};
        if (errno == ENOENT) throw DavError("Die Zugangsdatei \"" + path + "\" gibt es nicht.");
        throw DavError("Die Zugangsdatei \"" + path + "\" kann nicht gelesen werden: " + FileErrorCause(errno) + ".");
    }
    if (!S_ISREG(st.st_mode)) throw DavError("Die Zugangsdatei \"" + path + "\" ist keine gewöhnliche Datei.");
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        throw DavError("Die Zugangsdatei \"" + path +
                       "\" ist für andere lesbar oder änderbar und wird nicht benutzt; mit \"chmod 600 " + path +
                       "\" nur für sich lesbar machen.");
    }
    if (access(path.c_str(), R_OK) != 0)
        throw DavError("Die Zugangsdatei \"" + path + "\" kann nicht gelesen werden: " + FileErrorCause(errno) + ".");
    return path;
}

// Whether the netrc file names the host (or has a default entry): without one, the server's
// refusal is no question of a wrong password but of a missing line, and the message says so.
bool NetrcNamesHost(const std::string& path, const std::string& host) {
    std::ifstream in(path);
    std::string word;
    bool afterMachine = false;
    while (in >> word) {
        if (afterMachine && word == host) return true;
        if (word == "default") return true;
        afterMachine = word == "machine";
    }
    return false;
}

std::string Decoded(const std::string& s) {
    int n = 0;
    char* d = curl_easy_unescape(nullptr, s.c_str(), static_cast<int>(s.size()), &n);
    if (!d) return s;
    std::string out(d, static_cast<std::size_t>(n));
    curl_free(d);
    return out;
}

std::vector<std::string> DecodedSegments(const std::string& path) {
    std::vector<std::string> out;
    std::size_t from = path.empty() || path[0] != '/' ? 0 : 1;
    while (from <= path.size()) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        out.push_back(Decoded(path.substr(from, slash - from)));
        from = slash + 1;
    }
    return out;
}

}  // namespace

bool IsSafeHeaderValue(const std::string& value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7f;
    });
}

DavRunBudget::DavRunBudget(long seconds_, std::size_t maxBytes_)
    : seconds(seconds_), maxBytes(maxBytes_), end(std::chrono::steady_clock::now() + std::chrono::seconds(seconds_)) {}

long long DavRunBudget::msLeft() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 ? left.count() : 0;
}

std::string DavRunBudget::timeUp(const std::string& where) const {
    return "Die Zeitgrenze des Laufs (" + std::to_string(seconds) +
           " s für alle Gespräche mit Servern) ist erreicht: " + "das Gespräch mit \"" + where + "\" wird abgebrochen.";
}

struct DavClient::Impl {
    DavConnectOptions options;
    std::string url;                    // the collection, ending in "/"
    Origin origin;                      // of url
    std::vector<std::string> segments;  // of url's path, decoded; the last one empty
    std::string host;                   // the machine of the netrc file
    std::string where;                  // host and port, for messages
    std::string netrc;
    CURL* curl = nullptr;
    // Per request.
    std::string body;
    std::string etag;
    std::string location;
    bool tooLarge = false;
    bool runTooLarge = false;  // the run's bound on everything read was passed
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Every byte that comes in counts for the run, whatever it is.
    bool countForRun(size_t len) {
        DavRunBudget& run = *options.run;
        if (len > run.maxBytes - std::min(run.bytesRead, run.maxBytes)) {
            runTooLarge = true;
            return false;
        }
        run.bytesRead += len;
        return true;
    }
    std::string runTooLargeError() const {
        return "Die Gespräche dieses Laufs mit \"" + where + "\" ergeben mehr als " +
               std::to_string(options.run->maxBytes >> 20) +
               " MiB an Antworten (alles, was der Server schickt, XML eingeschlossen); so viel wird nicht gelesen.";
    }

    static size_t onBody(char* data, size_t size, size_t n, void* self) {
        auto* d = static_cast<Impl*>(self);
        const size_t len = size * n;
        if (!d->countForRun(len)) return 0;  // ends the transfer with CURLE_WRITE_ERROR
        if (d->body.size() + len > d->options.maxAnswerBytes) {
            d->tooLarge = true;
            return 0;  // ends the transfer with CURLE_WRITE_ERROR
        }
        d->body.append(data, len);
        return len;
    }
    static size_t onHeader(char* data, size_t size, size_t n, void* self) {
        auto* d = static_cast<Impl*>(self);
        const size_t len = size * n;
        if (!d->countForRun(len)) return 0;
        const std::string line(data, len);
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            if (name == "etag") d->etag = Trimmed(line.substr(colon + 1));
            if (name == "location") d->location = Trimmed(line.substr(colon + 1));
        } else if (line.rfind("HTTP/", 0) == 0) {
            d->etag.clear();  // a new answer (after a 401 or 100) starts
            d->location.clear();
        }
        return len;
    }

    // Whether the last request got its connection (for https with the TLS handshake done):
    // a time-out before that is the connection's limit, after it the request's.
    bool connected() const {
        curl_off_t tcp = 0, tls = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &tcp);
        if (std::get<0>(origin) != "https") return tcp > 0;
        curl_easy_getinfo(curl, CURLINFO_APPCONNECT_TIME_T, &tls);
        return tcp > 0 && tls > 0;
    }

    std::string transportError(CURLcode rc) const {
        switch (rc) {
            case CURLE_COULDNT_RESOLVE_HOST:
                return "Den Server \"" + where + "\" gibt es nicht (der Name lässt sich nicht auflösen).";
            case CURLE_COULDNT_CONNECT:
                return "Keine Verbindung zu \"" + where + "\": der Server läuft nicht oder ist nicht erreichbar.";
            case CURLE_OPERATION_TIMEDOUT:
                if (!connected())
                    return "Zeitüberschreitung bei \"" + where + "\": die Verbindung kam in " +
                           std::to_string(options.connectTimeoutSeconds) + " s nicht zustande.";
                return "Zeitüberschreitung bei \"" + where + "\": die Anfrage blieb " +
                       std::to_string(options.requestTimeoutSeconds) + " s ohne Antwort.";
            case CURLE_PEER_FAILED_VERIFICATION:
#if LIBCURL_VERSION_NUM < 0x073e00
            case CURLE_SSL_CACERT:
#endif
            case CURLE_SSL_CACERT_BADFILE:
            case CURLE_SSL_ISSUER_ERROR:
                return "Dem TLS-Zertifikat von \"" + where +
                       "\" wird nicht vertraut: keine bekannte Stelle hat es beglaubigt, oder es gilt nicht für diesen "
                       "Namen.";
            case CURLE_SSL_CONNECT_ERROR:
                return "Die TLS-Verbindung zu \"" + where + "\" ist gescheitert (" + errorBuffer + ").";
            case CURLE_WRITE_ERROR:
            case CURLE_FILESIZE_EXCEEDED:
                if (tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
                    return "Die Antwort von \"" + where + "\" ist zu groß (mehr als " +
                           std::to_string(options.maxAnswerBytes >> 20) + " MiB).";
                break;
            case CURLE_GOT_NOTHING:
            case CURLE_RECV_ERROR:
            case CURLE_SEND_ERROR:
            case CURLE_PARTIAL_FILE:
                return "Die Verbindung zu \"" + where + "\" ist mitten in der Anfrage abgebrochen.";
            case CURLE_UNSUPPORTED_PROTOCOL:
                return "Die Adresse muss mit http:// oder https:// beginnen.";
            case CURLE_LOGIN_DENIED:
                return "Die Anmeldung bei \"" + where + "\" wurde abgelehnt.";
            default:
                break;
        }
        return "Fehler im Gespräch mit \"" + where + "\": " + (errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc)) +
               ".";
    }
};

DavClient::DavClient(const std::string& collectionUrl, const DavConnectOptions& options) : d(new Impl) {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) throw DavError("libcurl lässt sich nicht starten.");
    d->options = options;
    if (!d->options.run) d->options.run = std::make_shared<DavRunBudget>();

    if (collectionUrl.find("://") == std::string::npos) {
        throw DavError("\"" + collectionUrl +
                       "\" ist keine vollständige Adresse: vorne fehlt https:// (oder http:// für diesen Rechner).");
    }
    CurlUrl u;
    if (curl_url_set(u.h, CURLUPART_URL, collectionUrl.c_str(), 0) != CURLUE_OK)
        throw DavError("\"" + collectionUrl + "\" ist keine gültige Adresse.");
    std::string scheme = u.get(CURLUPART_SCHEME);
    d->host = u.get(CURLUPART_HOST);
    const std::string port = u.get(CURLUPART_PORT);
    d->where = port.empty() ? d->host : d->host + ":" + port;
    if (scheme != "http" && scheme != "https")
        throw DavError("Die Adresse muss mit http:// oder https:// beginnen: \"" + collectionUrl + "\".");
    if (!u.get(CURLUPART_PASSWORD).empty()) {
        // It would show in the process list and the shell's history.
        throw DavError("Das Passwort gehört nicht in die Adresse, sondern in ~/.netrc (oder --netrc-file).");
    }
    if (scheme == "http" && !IsLoopback(d->host)) {
        throw DavError("Unverschlüsselt (http://) nur zu diesem Rechner: für \"" + d->host +
                       "\" bitte https:// angeben, das Passwort ginge sonst im Klartext über das Netz.");
    }
    std::string path = u.get(CURLUPART_PATH);
    if (path.empty() || path.back() != '/') {
        curl_url_set(u.h, CURLUPART_PATH, (path + "/").c_str(), 0);
    }
    curl_url_set(u.h, CURLUPART_FRAGMENT, nullptr, 0);
    d->url = u.get(CURLUPART_URL);
    d->origin = OriginOf(u);
    d->segments = DecodedSegments(u.get(CURLUPART_PATH));
    if (options.password.empty()) d->netrc = CheckedNetrc(options.netrcFile);

    d->curl = curl_easy_init();
    if (!d->curl) throw DavError("libcurl lässt sich nicht starten.");
    CURL* c = d->curl;
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, d->errorBuffer);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, options.requestTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxAnswerBytes));
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // the bound applies to the decoded bytes
    // libcurl keeps a copy of the text.
    curl_easy_setopt(c, CURLOPT_USERAGENT, (std::string("gedenkor-cli/") + GedenkorVersion()).c_str());
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
    // A login without its password would be sent with an empty one: libcurl then reads no
    // netrc file. With the netrc file, its entry for the host gives both.
    if (!options.password.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, options.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, options.password.c_str());
    }
    if (d->netrc.empty()) {
        curl_easy_setopt(c, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    } else {
        curl_easy_setopt(c, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
        curl_easy_setopt(c, CURLOPT_NETRC_FILE, d->netrc.c_str());
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Impl::onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, d.get());
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, d.get());
}

DavClient::~DavClient() {
    if (d->curl) curl_easy_cleanup(d->curl);
}

const std::string& DavClient::collectionUrl() const { return d->url; }

std::size_t DavClient::maxAnswerBytes() const { return d->options.maxAnswerBytes; }

std::string DavClient::resolve(const std::string& href) const {
    CurlUrl u;
    curl_url_set(u.h, CURLUPART_URL, d->url.c_str(), 0);
    if (curl_url_set(u.h, CURLUPART_URL, href.c_str(), 0) != CURLUE_OK) return {};
    return u.get(CURLUPART_URL);
}

std::string DavClient::memberAddress(const std::string& href) const {
    CurlUrl u;
    curl_url_set(u.h, CURLUPART_URL, d->url.c_str(), 0);
    // curl removes the dot segments written as such while it resolves href.
    if (href.empty() || curl_url_set(u.h, CURLUPART_URL, href.c_str(), 0) != CURLUE_OK) return {};
    if (OriginOf(u) != d->origin || !u.get(CURLUPART_QUERY).empty() || !u.get(CURLUPART_USER).empty()) return {};
    const std::vector<std::string> segments = DecodedSegments(u.get(CURLUPART_PATH));
    if (segments.size() != d->segments.size()) return {};
    if (!std::equal(d->segments.begin(), d->segments.end() - 1, segments.begin())) return {};
    // The member's own name: one segment, not one that a server could take for "." or "..",
    // nor one that holds a slash once decoded.
    const std::string& name = segments.back();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return {};
    curl_url_set(u.h, CURLUPART_FRAGMENT, nullptr, 0);
    return u.get(CURLUPART_URL);
}

std::string DavClient::key(const std::string& url) const {
    CurlUrl u;
    if (curl_url_set(u.h, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return url;
    std::string path = Decoded(u.get(CURLUPART_PATH));
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string DavClient::memberUrl(const std::string& name) const {
    char* e = curl_easy_escape(nullptr, name.c_str(), static_cast<int>(name.size()));
    std::string out = d->url + (e ? e : "");
    curl_free(e);
    return out;
}

std::string DavClient::nameOf(const std::string& href) {
    std::string path = href;
    const auto query = path.find_first_of("?#");
    if (query != std::string::npos) path.resize(query);
    while (!path.empty() && path.back() == '/') path.pop_back();
    const auto slash = path.rfind('/');
    return Decoded(slash == std::string::npos ? path : path.substr(slash + 1));
}

DavResponse DavClient::request(const std::string& method, const std::string& url,
                               const std::vector<std::string>& headers, const std::string& body) {
    {
        CurlUrl u;
        if (curl_url_set(u.h, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK || OriginOf(u) != d->origin)
            throw DavError("\"" + url + "\" liegt nicht auf dem Server der Sammlung \"" + d->url +
                           "\"; dorthin wird nichts geschickt.");
    }
    CURL* c = d->curl;
    d->body.clear();
    d->etag.clear();
    d->location.clear();
    d->tooLarge = false;
    d->runTooLarge = false;
    d->errorBuffer[0] = '\0';
    // No request outlasts the run: its time limits are cut to what is left of it.
    const long long left = d->options.run->msLeft();
    if (left <= 0) throw DavError(d->options.run->timeUp(d->where));
    const bool cutByRun = left < std::max(d->options.requestTimeoutSeconds, d->options.connectTimeoutSeconds) * 1000LL;
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::min(left, d->options.requestTimeoutSeconds * 1000LL)));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min(left, d->options.connectTimeoutSeconds * 1000LL)));

    curl_slist* list = nullptr;
    // Expect: 100-continue would make curl wait a second before each body for servers that
    // never send the interim answer (Radicale among them).
    list = curl_slist_append(list, "Expect:");
    for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);  // resets any earlier body
    if (method == "HEAD") {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    }
    if (!body.empty() || method == "PUT") {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method == "GET" ? nullptr : method.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);

    const CURLcode rc = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(list);
    if (rc != CURLE_OK) {
        if (rc == CURLE_WRITE_ERROR && d->runTooLarge) throw DavError(d->runTooLargeError());
        if (rc == CURLE_OPERATION_TIMEDOUT && cutByRun && d->options.run->msLeft() < 1000)
            throw DavError(d->options.run->timeUp(d->where));
        if (rc == CURLE_FILESIZE_EXCEEDED || (rc == CURLE_WRITE_ERROR && d->tooLarge))
            throw DavAnswerTooLarge(d->transportError(rc));
        throw DavError(d->transportError(rc));
    }

    DavResponse r;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    r.etagRefused = !IsSafeHeaderValue(d->etag);
    if (!r.etagRefused) r.etag = d->etag;
    r.location = d->location;
    r.body = std::move(d->body);
    d->body.clear();
    return r;
}

std::string DavClient::statusError(const std::string& method, const std::string& url, const DavResponse& r) const {
    const long status = r.status;
    const std::string s = std::to_string(status);
    if (status == 401) {
        // netrc files name machines, not ports: the host of the request is what to look for.
        CurlUrl u;
        std::string host = curl_url_set(u.h, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK ? u.get(CURLUPART_HOST) : "";
        if (host.empty()) host = d->host;
        const std::string refused = "Die Anmeldung bei \"" + host + "\" wurde abgelehnt (401): ";
        if (!d->options.password.empty() && d->options.account.empty())
            return refused + "Benutzer \"" + d->options.user +
                   "\" und das angegebene Passwort werden nicht angenommen.";
        if (!d->options.password.empty()) {
            return refused + "das Passwort des Kontos \"" + d->options.account + "\" (Benutzer \"" + d->options.user +
                   "\") aus dem Schlüsselbund gilt nicht (mehr). Es bleibt gespeichert, bis \"gedenkor-cli " +
                   "account-password " + d->options.account + "\" ein neues speichert.";
        }
        const std::string login = d->options.user.empty() ? std::string("BENUTZER") : d->options.user;
        const std::string line = "\"machine " + host + " login " + login + " password PASSWORT\"";
        if (d->netrc.empty()) {
            return refused + "es gibt keine Zugangsdatei ~/.netrc; dort eine Zeile " + line +
                   " eintragen und die Datei mit \"chmod 600 ~/.netrc\" nur für sich lesbar machen.";
        }
        if (!NetrcNamesHost(d->netrc, host)) {
            return refused + "in \"" + d->netrc + "\" steht kein Eintrag für \"" + host + "\"; dort eine Zeile " +
                   line + " eintragen.";
        }
        return refused + "Benutzername und Passwort für \"" + host + "\" in \"" + d->netrc + "\" prüfen.";
    }
    if (status == 403) return "Der Server verweigert den Zugriff auf \"" + url + "\" (403).";
    if (status == 404) return "Unter \"" + url + "\" gibt es nichts (404): die Adresse der Sammlung prüfen.";
    if (status >= 300 && status < 400) {
        // Not followed: the credentials are for this address, and a collection has one address.
        const std::string to = r.location.empty() ? std::string() : resolve(r.location);
        return "Der Server leitet \"" + url + "\" um (" + s + ")" +
               (to.empty() ? ": bitte die Adresse angeben, zu der er weiterleitet."
                           : " nach \"" + to + "\": bitte diese Adresse angeben.");
    }
    if (status >= 500) return "Der Server meldet einen Fehler (" + s + ") bei " + method + " \"" + url + "\".";
    return "Unerwartete Antwort " + s + " des Servers auf " + method + " \"" + url + "\".";
}
