// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Multistatus answers through libxml2, and the two requests that produce them. libxml2's own
// error printing is replaced for every parse: it would put the server's bytes, escape
// sequences included, raw on the terminal.
#include "interchange/dav_multistatus.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core/textbits.h"

namespace {

constexpr const char* kDavNs = "DAV:";
constexpr const char* kCalDavNs = "urn:ietf:params:xml:ns:caldav";
constexpr const char* kCardDavNs = "urn:ietf:params:xml:ns:carddav";
// Members per multiget: keeps each answer far below the size bound for ordinary resources.
constexpr std::size_t kMultigetBatch = 100;
// libxml2's longest text node without XML_PARSE_HUGE (XML_MAX_TEXT_LENGTH). That option
// stays off: it also lifts the limits that keep entity expansion in check.
constexpr std::size_t kLongestXmlText = 10000000;

bool Is(const xmlNode* n, const char* ns, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
           std::strcmp(reinterpret_cast<const char*>(n->ns->href), ns) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

std::string TextOf(const xmlNode* n) {
    xmlChar* t = xmlNodeGetContent(n);
    if (!t) return {};
    std::string s(reinterpret_cast<const char*>(t));
    xmlFree(t);
    return s;
}

// "HTTP/1.1 200 OK" → 200.
long StatusOf(const std::string& line) {
    const auto sp = line.find(' ');
    if (sp == std::string::npos) return 0;
    return std::strtol(line.c_str() + sp + 1, nullptr, 10);
}

std::size_t LengthOf(const std::string& text) {
    if (text.empty() || text.size() > 15 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return static_cast<std::size_t>(std::strtoull(text.c_str(), nullptr, 10));
}

template <typename F>
void ForChildren(const xmlNode* parent, F f) {
    for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) f(c);
}

const char* DataNamespace(DavCollectionKind kind) {
    return kind == DavCollectionKind::Calendar ? kCalDavNs : kCardDavNs;
}
const char* DataElement(DavCollectionKind kind) {
    return kind == DavCollectionKind::Calendar ? "calendar-data" : "address-data";
}

struct XmlDoc {
    xmlDocPtr doc = nullptr;
    XmlDoc() = default;
    XmlDoc(const XmlDoc&) = delete;
    XmlDoc& operator=(const XmlDoc&) = delete;
    ~XmlDoc() { xmlFreeDoc(doc); }
};

// The first error libxml2 raised while the guard lived, kept instead of printed.
struct XmlErrors {
    bool any = false;
    int line = 0;
    bool noMemory = false;
    bool textTooLong = false;  // a text node (or CDATA) over libxml2's limit
    bool otherLimit = false;   // another of its limits: names, nesting, entity expansion

    static void onError(void* self, xmlErrorPtr e) {
        auto* x = static_cast<XmlErrors*>(self);
        if (x->any || !e || e->level < XML_ERR_ERROR) return;
        x->any = true;
        x->line = e->line;
        // libxml2 names its limits in its messages only; they differ between its versions.
        const std::string text = e->message ? e->message : "";
        const auto says = [&](const char* word) { return text.find(word) != std::string::npos; };
        if (says("huge text") || says("Text node too long") || says("CData section too big") || says("text too long")) {
            x->textTooLong = true;
        } else if (says("huge") || says("too long") || says("too big") || says("too deep") || says("amplification") ||
                   says("XML_PARSE_HUGE")) {
            x->otherLimit = true;
        } else if (e->code == XML_ERR_NO_MEMORY) {
            x->noMemory = true;
        }
    }
};

// Routes every libxml2 error of this thread to errors while it lives (libxml2 keeps the
// handler per thread), and puts the one before back.
class XmlErrorGuard {
public:
    explicit XmlErrorGuard(XmlErrors& errors)
        : oldHandler_(xmlStructuredError), oldContext_(xmlStructuredErrorContext) {
        xmlSetStructuredErrorFunc(&errors, &XmlErrors::onError);
    }
    ~XmlErrorGuard() { xmlSetStructuredErrorFunc(oldContext_, oldHandler_); }
    XmlErrorGuard(const XmlErrorGuard&) = delete;
    XmlErrorGuard& operator=(const XmlErrorGuard&) = delete;

private:
    xmlStructuredErrorFunc oldHandler_;
    void* oldContext_;
};

std::string Serialised(xmlDocPtr doc) {
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
    std::string out(reinterpret_cast<const char*>(mem), static_cast<std::size_t>(size));
    xmlFree(mem);
    return out;
}

}  // namespace

std::vector<DavMember> ParseMultistatus(const std::string& xml, DavCollectionKind kind, const std::string& source) {
    XmlErrors errors;
    XmlErrorGuard guard(errors);
    // No network, no external entities, no DTD loading; libxml2's own limits on entity
    // expansion and text length stay on (no XML_PARSE_HUGE).
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) throw DavError("Kein Speicher für die Antwort von \"" + source + "\".");
    XmlDoc doc;
    doc.doc = xmlCtxtReadMemory(ctxt, xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const bool wellFormed = ctxt->wellFormed != 0;
    xmlFreeParserCtxt(ctxt);
    if (errors.textTooLong) {
        throw DavError("Die Antwort von \"" + source + "\" enthält einen Text von mehr als " +
                       std::to_string(kLongestXmlText) +
                       " Bytes (etwa ein Eintrag mit einem sehr großen Foto); so lange Texte werden nicht gelesen.");
    }
    if (errors.otherLimit) {
        throw DavError("Die Antwort von \"" + source +
                       "\" überschreitet eine Grenze des XML-Lesers (zu tief verschachtelt, zu lange Namen oder zu "
                       "viele Ersetzungen) und wird nicht gelesen.");
    }
    if (errors.noMemory) throw DavError("Kein Speicher für die Antwort von \"" + source + "\".");
    if (!doc.doc || !wellFormed) {
        const std::string reason = errors.line > 0 ? "Fehler in Zeile " + std::to_string(errors.line) : "leer";
        throw DavError("Die Antwort von \"" + source + "\" ist kein wohlgeformtes XML (" + reason + ").");
    }
    const xmlNode* root = xmlDocGetRootElement(doc.doc);
    if (!Is(root, kDavNs, "multistatus"))
        throw DavError("Die Antwort von \"" + source + "\" ist keine WebDAV-Antwort (multistatus fehlt).");

    std::vector<DavMember> out;
    ForChildren(root, [&](const xmlNode* response) {
        if (!Is(response, kDavNs, "response")) return;
        DavMember m;
        ForChildren(response, [&](const xmlNode* n) {
            if (Is(n, kDavNs, "href") && m.href.empty()) m.href = Trimmed(TextOf(n));
            if (Is(n, kDavNs, "status")) m.status = StatusOf(Trimmed(TextOf(n)));
            if (!Is(n, kDavNs, "propstat")) return;
            long status = 0;
            ForChildren(n, [&](const xmlNode* p) {
                if (Is(p, kDavNs, "status")) status = StatusOf(Trimmed(TextOf(p)));
            });
            if (status / 100 != 2) return;
            m.status = status;
            ForChildren(n, [&](const xmlNode* prop) {
                if (!Is(prop, kDavNs, "prop")) return;
                ForChildren(prop, [&](const xmlNode* p) {
                    if (Is(p, kDavNs, "getetag")) {
                        // It goes into the If-Match of a later request: a CR LF in it would
                        // start a header of the server's choosing.
                        const std::string etag = Trimmed(TextOf(p));
                        m.etagRefused = m.etagRefused || !IsSafeHeaderValue(etag);
                        m.etag = m.etagRefused ? std::string() : etag;
                    }
                    if (Is(p, kDavNs, "getcontentlength")) m.contentLength = LengthOf(Trimmed(TextOf(p)));
                    if (Is(p, DataNamespace(kind), DataElement(kind))) m.data = TextOf(p);
                    if (Is(p, kDavNs, "displayname")) m.displayName = Trimmed(TextOf(p));
                    const auto hrefIn = [&](std::string& field) {
                        ForChildren(p, [&](const xmlNode* h) {
                            if (Is(h, kDavNs, "href") && field.empty()) field = Trimmed(TextOf(h));
                        });
                    };
                    if (Is(p, kDavNs, "current-user-principal")) hrefIn(m.principal);
                    if (Is(p, kCalDavNs, "calendar-home-set")) hrefIn(m.calendarHome);
                    if (Is(p, kCardDavNs, "addressbook-home-set")) hrefIn(m.addressBookHome);
                    if (Is(p, kCalDavNs, "supported-calendar-component-set")) {
                        ForChildren(p, [&](const xmlNode* comp) {
                            xmlChar* name = Is(comp, kCalDavNs, "comp") ? xmlGetProp(comp, BAD_CAST "name") : nullptr;
                            if (!name) return;
                            m.components.emplace_back(reinterpret_cast<const char*>(name));
                            xmlFree(name);
                        });
                    }
                    if (Is(p, kDavNs, "resourcetype")) {
                        ForChildren(p, [&](const xmlNode* t) {
                            const char* ns = t->ns && t->ns->href ? reinterpret_cast<const char*>(t->ns->href) : "";
                            m.resourceTypes.push_back(std::string(ns) + " " + reinterpret_cast<const char*>(t->name));
                            if (Is(t, kDavNs, "collection")) m.isCollection = true;
                        });
                    }
                });
            });
        });
        if (!m.href.empty()) out.push_back(std::move(m));
    });
    return out;
}

namespace {

std::string PropfindBody() {
    XmlDoc doc;
    doc.doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "propfind");
    xmlNsPtr dav = xmlNewNs(root, BAD_CAST kDavNs, BAD_CAST "D");
    xmlSetNs(root, dav);
    xmlDocSetRootElement(doc.doc, root);
    xmlNodePtr prop = xmlNewChild(root, dav, BAD_CAST "prop", nullptr);
    xmlNewChild(prop, dav, BAD_CAST "resourcetype", nullptr);
    xmlNewChild(prop, dav, BAD_CAST "getetag", nullptr);
    // For multigets that fit the answer's bound: address books with photos run to megabytes.
    xmlNewChild(prop, dav, BAD_CAST "getcontentlength", nullptr);
    return Serialised(doc.doc);
}

std::string MultigetBody(DavCollectionKind kind, const std::vector<const DavMember*>& batch) {
    const bool cal = kind == DavCollectionKind::Calendar;
    XmlDoc doc;
    doc.doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST(cal ? "calendar-multiget" : "addressbook-multiget"));
    xmlNsPtr ns = xmlNewNs(root, BAD_CAST DataNamespace(kind), BAD_CAST "C");
    xmlNsPtr dav = xmlNewNs(root, BAD_CAST kDavNs, BAD_CAST "D");
    xmlSetNs(root, ns);
    xmlDocSetRootElement(doc.doc, root);
    xmlNodePtr prop = xmlNewChild(root, dav, BAD_CAST "prop", nullptr);
    xmlNewChild(prop, dav, BAD_CAST "getetag", nullptr);
    xmlNewChild(prop, ns, BAD_CAST DataElement(kind), nullptr);
    for (const DavMember* m : batch) xmlNewTextChild(root, dav, BAD_CAST "href", BAD_CAST m->href.c_str());
    return Serialised(doc.doc);
}

const std::vector<std::string> kXmlHeaders = {"Content-Type: application/xml; charset=utf-8"};

class Fetcher {
public:
    Fetcher(DavClient& client, DavCollectionKind kind, std::size_t maxTotalBytes,
            const std::function<void(DavMember&&)>& each)
        : client_(client), kind_(kind), maxTotalBytes_(maxTotalBytes), each_(each) {}

    // One multiget; an answer over the bound is asked for again in two halves.
    void fetch(const std::vector<const DavMember*>& batch) {
        const std::string& url = client_.collectionUrl();
        DavResponse r;
        try {
            r = client_.request("REPORT", url, kXmlHeaders, MultigetBody(kind_, batch));
        } catch (const DavAnswerTooLarge& e) {
            if (batch.size() == 1) {
                throw DavError("\"" + batch[0]->url + "\" ist zu groß für eine Antwort (" + e.what() +
                               "); die Sammlung wird nicht gelesen.");
            }
            const auto half = batch.begin() + static_cast<std::ptrdiff_t>(batch.size() / 2);
            fetch({batch.begin(), half});
            fetch({half, batch.end()});
            return;
        }
        if (r.status != 207) throw DavError(client_.statusError("REPORT", url, r));
        // Only what was asked for, once each, and under the address it was asked for: an answer
        // that names another href cannot point a later write elsewhere.
        std::map<std::string, const DavMember*> asked;
        for (const DavMember* m : batch) asked.emplace(client_.key(m->url), m);
        std::vector<DavMember> answered = ParseMultistatus(r.body, kind_, url);
        r.body = std::string();
        for (DavMember& m : answered) {
            if (m.status / 100 != 2) continue;
            const std::string address = client_.memberAddress(m.href);
            if (address.empty()) continue;
            const auto it = asked.find(client_.key(address));
            if (it == asked.end() || !it->second) continue;
            m.url = it->second->url;
            m.etagRefused = m.etagRefused || it->second->etagRefused;
            if (m.etag.empty() && !m.etagRefused) m.etag = it->second->etag;
            it->second = nullptr;
            total_ += m.data.size();
            if (total_ > maxTotalBytes_) {
                throw DavError("Die Sammlung \"" + url + "\" hält mehr als " + std::to_string(maxTotalBytes_ >> 20) +
                               " MiB an Daten; so viel wird nicht gelesen.");
            }
            each_(std::move(m));
            m = DavMember();
        }
    }

private:
    DavClient& client_;
    DavCollectionKind kind_;
    std::size_t maxTotalBytes_;
    const std::function<void(DavMember&&)>& each_;
    std::size_t total_ = 0;
};

}  // namespace

DavListing ListCollection(DavClient& client, DavCollectionKind kind) {
    const std::string& url = client.collectionUrl();
    std::vector<std::string> headers = kXmlHeaders;
    headers.push_back("Depth: 1");
    const DavResponse r = client.request("PROPFIND", url, headers, PropfindBody());
    if (r.status != 207) throw DavError(client.statusError("PROPFIND", url, r));
    std::vector<DavMember> all = ParseMultistatus(r.body, kind, url);

    const std::string self = client.key(url);
    const std::string wanted = kind == DavCollectionKind::Calendar ? std::string(kCalDavNs) + " calendar"
                                                                   : std::string(kCardDavNs) + " addressbook";
    bool selfFound = false;
    DavListing listing;
    for (DavMember& m : all) {
        const std::string resolved = client.resolve(m.href);
        if (!resolved.empty() && client.key(resolved) == self) {
            selfFound = true;
            if (std::find(m.resourceTypes.begin(), m.resourceTypes.end(), wanted) == m.resourceTypes.end()) {
                throw DavError("Unter \"" + url + "\" liegt kein " +
                               (kind == DavCollectionKind::Calendar ? "Kalender (CalDAV-Sammlung)"
                                                                    : "Adressbuch (CardDAV-Sammlung)") +
                               ".");
            }
        } else if (!m.isCollection && m.status / 100 == 2) {
            m.url = client.memberAddress(m.href);
            if (m.url.empty()) {
                listing.outside.push_back(m.href);
            } else {
                listing.members.push_back(std::move(m));
            }
        }
    }
    if (!selfFound) throw DavError("Die Antwort auf PROPFIND \"" + url + "\" nennt die Sammlung selbst nicht.");
    return listing;
}

void FetchMembers(DavClient& client, DavCollectionKind kind, const std::vector<DavMember>& wanted,
                  std::size_t maxTotalBytes, const std::function<void(DavMember&&)>& each) {
    // Batches by count and by the sizes the listing gave: half the answer's bound leaves room
    // for the XML around the data and for its escapes.
    const std::size_t budget = client.maxAnswerBytes() / 2;
    Fetcher fetcher(client, kind, maxTotalBytes, each);
    std::vector<const DavMember*> batch;
    std::size_t bytes = 0;
    for (const DavMember& m : wanted) {
        if (!batch.empty() && (batch.size() == kMultigetBatch || bytes + m.contentLength > budget)) {
            fetcher.fetch(batch);
            batch.clear();
            bytes = 0;
        }
        batch.push_back(&m);
        bytes += m.contentLength;
    }
    if (!batch.empty()) fetcher.fetch(batch);
}
