// Fuzz target: the arguments of "gedenkor-cli check", NUL-separated in the input.
// Accepted are exactly pairs of --date with a real date from year 1 on, and --file with any
// name; the last of each counts. Everything else is refused with a reason.
#include <QDate>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/verbs.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}
#define REQUIRE(cond) ((cond) ? void(0) : fail(#cond))

// "JJJJ-MM-TT" with digits only, read without Qt, to check what Qt's parser accepted.
bool readIsoDate(const std::string& s, int& y, int& m, int& d) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') return false;
    y = std::stoi(s.substr(0, 4));
    m = std::stoi(s.substr(5, 2));
    d = std::stoi(s.substr(8, 2));
    return true;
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

    CheckArguments parsed;
    std::string error;
    const bool ok = ParseCheckArguments(args, parsed, error);
    REQUIRE(ok == error.empty());
    if (!ok) return 0;

    REQUIRE(args.size() % 2 == 0);
    const std::string* lastDate = nullptr;
    const std::string* lastFile = nullptr;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        REQUIRE(args[i] == "--date" || args[i] == "--file");
        if (args[i] == "--file") {
            lastFile = &args[i + 1];
            continue;
        }
        lastDate = &args[i + 1];
        int y, m, d;
        REQUIRE(readIsoDate(*lastDate, y, m, d));
        REQUIRE(y >= 1 && QDate(y, m, d).isValid());
    }
    REQUIRE(parsed.date.has_value() == (lastDate != nullptr));
    if (lastDate) {
        int y, m, d;
        readIsoDate(*lastDate, y, m, d);
        REQUIRE(parsed.date->year == y && parsed.date->month == m && parsed.date->day == d);
    }
    REQUIRE(parsed.path == (lastFile ? *lastFile : std::string()));
    return 0;
}
