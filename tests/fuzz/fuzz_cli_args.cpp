// Fuzz target: the arguments of "gedenkor-cli check", NUL-separated in the input, through the
// verb table's parser, against a small model of the GNU rules written out here: options in any
// place among operands, "--" ends them, --opt=value or --opt value, unique abbreviations,
// -h/--help; --date takes a real date from year 1 on (checked with QDate), --file any name but
// an empty one; check takes no operand; the last of each option counts.
#include <QDate>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/verb_table.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}
#define REQUIRE(cond) ((cond) ? void(0) : fail(#cond))

bool readIsoDate(const std::string& s, int& y, int& m, int& d) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') return false;
    y = std::stoi(s.substr(0, 4));
    m = std::stoi(s.substr(5, 2));
    d = std::stoi(s.substr(8, 2));
    return true;
}

struct Model {
    ParseOutcome::Kind kind = ParseOutcome::Run;
    std::string date, file;
    bool haveDate = false, haveFile = false;
};

Model model(const std::vector<std::string>& args) {
    Model m;
    auto refuse = [&] {
        m.kind = ParseOutcome::UsageError;
        return m;
    };
    bool operands = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            if (i + 1 < args.size()) operands = true;
            break;
        }
        if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
            const std::size_t eq = a.find('=');
            const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            std::vector<std::string> hits;
            for (const char* o : {"date", "file", "help"}) {
                if (name == o) {
                    hits = {o};
                    break;
                }
                if (std::string(o).compare(0, name.size(), name) == 0) hits.push_back(o);
            }
            if (hits.size() != 1) return refuse();
            if (hits[0] == "help") {
                if (eq != std::string::npos) return refuse();
                m.kind = ParseOutcome::Help;
                return m;
            }
            std::string value;
            if (eq != std::string::npos) {
                value = a.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return refuse();
            }
            if (hits[0] == "file") {
                if (value.empty()) return refuse();
                m.file = value;
                m.haveFile = true;
            } else {
                int y, mo, d;
                if (!readIsoDate(value, y, mo, d) || y < 1 || !QDate(y, mo, d).isValid()) return refuse();
                m.date = value;
                m.haveDate = true;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            // A cluster of short options: -h is the only one.
            if (a[1] != 'h') return refuse();
            m.kind = ParseOutcome::Help;
            return m;
        } else {
            operands = true;  // moved behind the options by getopt, refused at the end
        }
    }
    if (operands) return refuse();
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    std::string cur;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(cur);
            cur.clear();
        } else {
            cur += static_cast<char>(data[i]);
        }
    }
    if (size > 0) args.push_back(cur);

    VerbArgs parsed;
    const ParseOutcome outcome = ParseVerbArguments(*FindVerb("check"), args, parsed);
    REQUIRE((outcome.kind == ParseOutcome::UsageError) == !outcome.error.empty());
    const Model want = model(args);
    REQUIRE(outcome.kind == want.kind);
    if (outcome.kind != ParseOutcome::Run) return 0;

    REQUIRE(parsed.operands.empty());
    REQUIRE(parsed.flag("date") == want.haveDate);
    if (want.haveDate) {
        int y, m, d;
        readIsoDate(want.date, y, m, d);
        const std::optional<CalendarDate> date = parsed.date("date");
        REQUIRE(date && date->year == y && date->month == m && date->day == d);
    }
    REQUIRE(parsed.path("file") == want.file);
    return 0;
}
