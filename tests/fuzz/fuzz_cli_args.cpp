// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Fuzz target: the arguments of "gedenkor-cli check", NUL-separated in the input, through the
// verb table's parser, against a small model of the GNU rules written out here: options in any
// place among operands, "--" ends them, --opt=value or --opt value, unique abbreviations,
// -h/--help; a date is a real date from year 1 on (checked with QDate), a file any name but
// an empty one, a flag takes no value; check takes no operand; the last of each option counts.
#include <QDate>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cli/verb_parse.h"
#include "tests/fuzz/fuzz_require.h"

namespace {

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
    std::map<std::string, std::string> values;
};

// Whether a value passes its kind, checked here without the parser's code (dates by QDate).
bool valueFits(const OptionRow& o, const std::string& value) {
    switch (o.kind) {
        case OptionKind::Flag:
        case OptionKind::AnyText:
            return true;
        case OptionKind::Path:
        case OptionKind::Text:
            return !value.empty();
        case OptionKind::Date: {
            int y, m, d;
            return readIsoDate(value, y, m, d) && y >= 1 && QDate(y, m, d).isValid();
        }
        case OptionKind::Count: {
            bool ok = !value.empty() && value.size() <= 18;
            for (const char c : value) ok = ok && c >= '0' && c <= '9';
            const long long n = ok ? std::stoll(value) : -1;
            return ok && n >= o.minimum && n <= o.maximum;
        }
    }
    return false;
}

// The verb's options come from the table; what the rules make of them is written out here.
Model model(const VerbRow& verb, const std::vector<std::string>& args) {
    Model m;
    auto refuse = [&] {
        m.kind = ParseOutcome::UsageError;
        return m;
    };
    std::size_t operands = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            operands += args.size() - i - 1;
            break;
        }
        if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
            const std::size_t eq = a.find('=');
            const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            std::vector<const OptionRow*> hits;
            static const OptionRow help{"help", OptionKind::Flag, nullptr, ""};
            std::vector<const OptionRow*> all;
            for (const OptionRow& o : verb.options) all.push_back(&o);
            all.push_back(&help);
            for (const OptionRow* o : all) {
                if (name == o->name) {
                    hits = {o};
                    break;
                }
                if (std::string(o->name).compare(0, name.size(), name) == 0) hits.push_back(o);
            }
            if (hits.size() != 1) return refuse();
            const OptionRow& o = *hits[0];
            if (o.kind == OptionKind::Flag) {
                if (eq != std::string::npos) return refuse();
                if (&o == &help) {
                    m.kind = ParseOutcome::Help;
                    return m;
                }
                m.values[o.name] = "";
                continue;
            }
            std::string value;
            if (eq != std::string::npos) {
                value = a.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return refuse();
            }
            if (!valueFits(o, value)) return refuse();
            m.values[o.name] = value;
        } else if (a.size() > 1 && a[0] == '-') {
            // A cluster of short options: -h is the only one.
            if (a[1] != 'h') return refuse();
            m.kind = ParseOutcome::Help;
            return m;
        } else {
            ++operands;  // moved behind the options by getopt, counted at the end
        }
    }
    if (operands != 0) return refuse();  // check takes none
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

    const VerbRow& verb = *FindVerb("check");
    REQUIRE(verb.operands.empty());
    VerbArgs parsed;
    const ParseOutcome outcome = ParseVerbArguments(verb, args, parsed);
    REQUIRE((outcome.kind == ParseOutcome::UsageError) == !outcome.error.empty());
    const Model want = model(verb, args);
    REQUIRE(outcome.kind == want.kind);
    if (outcome.kind != ParseOutcome::Run) return 0;

    REQUIRE(parsed.operands.empty());
    REQUIRE(parsed.values == want.values);
    if (parsed.flag("date")) {
        int y, m, d;
        readIsoDate(want.values.at("date"), y, m, d);
        const std::optional<CalendarDate> date = parsed.date("date");
        REQUIRE(date && date->year == y && date->month == m && date->day == d);
    }
    return 0;
}
