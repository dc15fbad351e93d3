// gedenkor-cli caldav-publish and import-carddav: the anniversaries to a calendar server, the
// birthdays from an address-book server. Both take the same arguments; passwords only ever
// come from a netrc file, never from the command line, where ps would show them.
#include <cstdio>

#include "cli/verbs.h"
#include "database/datafile.h"
#include "interchange/caldav_publish.h"
#include "interchange/carddav_import.h"

namespace {

struct DavArguments {
    std::string url;
    std::string path;
    bool dryRun = false;
    std::string netrcFile;
};

// False (usage on stderr) for arguments the verbs do not take.
bool ParseDavArguments(const char* verb, const std::vector<std::string>& args, DavArguments& out) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--file" || a == "--netrc-file") && i + 1 < args.size() && !args[i + 1].empty()) {
            (a == "--file" ? out.path : out.netrcFile) = args[++i];
        } else if (a == "--dry-run") {
            out.dryRun = true;
        } else if (out.url.empty() && !a.empty() && a.rfind("--", 0) != 0) {
            out.url = a;
        } else {
            std::fprintf(stderr, "gedenkor-cli: unerwartetes Argument \"%s\"\n", a.c_str());
            out.url.clear();
            break;
        }
    }
    if (out.url.empty()) {
        std::fprintf(stderr, "Aufruf: gedenkor-cli %s URL [--file DATEI] [--dry-run] [--netrc-file NETRC]\n", verb);
        return false;
    }
    if (out.path.empty()) out.path = DataFilePath();
    return true;
}

}  // namespace

int RunCaldavPublishVerb(const std::vector<std::string>& args) {
    DavArguments a;
    if (!ParseDavArguments("caldav-publish", args, a)) return 2;
    CalDavPublishOptions o;
    o.url = a.url;
    o.dataPath = a.path;
    o.dryRun = a.dryRun;
    o.connect.netrcFile = a.netrcFile;
    return PublishToCalDav(o);
}

int RunImportCarddavVerb(const std::vector<std::string>& args) {
    DavArguments a;
    if (!ParseDavArguments("import-carddav", args, a)) return 2;
    CardDavImportOptions o;
    o.url = a.url;
    o.merge.dataPath = a.path;
    o.merge.dryRun = a.dryRun;
    o.connect.netrcFile = a.netrcFile;
    return ImportFromCardDav(o);
}
