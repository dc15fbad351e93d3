// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The state file of notify: its text, its place in the user's state folder, and the one
// read and one write of a run, under the lock every writer of it takes.
#include "core/notify_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/datafile.h"
#include "core/datalocation.h"
#include "core/evaluation.h"

namespace {

const char* const kHeader = "gedenkor notify-shown 1";
// Far more than a week of hits of any real list; a bigger file is not one of ours.
constexpr std::size_t kMaxStateBytes = std::size_t{4} << 20;

bool digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "JJJJ-MM-TT 0123456789abcdef"
bool parseLine(std::string_view line, ShownHit& hit) {
    if (line.size() != 27 || line[4] != '-' || line[7] != '-' || line[10] != ' ') return false;
    if (!digits(line.substr(0, 4)) || !digits(line.substr(5, 2)) || !digits(line.substr(8, 2))) return false;
    const int y = std::atoi(std::string(line.substr(0, 4)).c_str());
    const int m = std::atoi(std::string(line.substr(5, 2)).c_str());
    const int d = std::atoi(std::string(line.substr(8, 2)).c_str());
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    const std::int64_t day = DayNumber(y, m, d);
    const CalendarDate back = DateOfDayNumber(day);
    if (back.year != y || back.month != m || back.day != d) return false;  // 31 April
    std::uint64_t key = 0;
    for (char c : line.substr(11)) {
        const int v = hexValue(c);
        if (v < 0) return false;
        key = key << 4 | static_cast<std::uint64_t>(v);
    }
    hit = {day, key};
    return true;
}

// A FileError's line, which may or may not end in a full stop, and the sentence that follows it.
std::string sentences(const std::string& first, const std::string& second) {
    return first + (!first.empty() && first.back() == '.' ? " " : ". ") + second;
}

// The folder of the file and those above it that are missing, each made with mode 0700 as
// the XDG rule asks of a state folder made on behalf of its user.
void makeFolders(const std::string& folder) {
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0) {
            if (errno != EEXIST)
                throw FileError("Der Ordner \"" + part + "\" kann nicht angelegt werden: " + FileErrorCause(errno));
            // A file of that name: say which one, or the folder below would be "nicht vorhanden".
            struct stat st {};
            if (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                throw FileError("\"" + part + "\" ist kein Ordner.");
        }
        if (end == std::string::npos) break;
    }
}

std::string formatLine(const ShownHit& hit) {
    const CalendarDate date = DateOfDayNumber(hit.day);
    char line[40];
    std::snprintf(line, sizeof line, "%04d-%02d-%02d %016llx\n", date.year, date.month, date.day,
                  static_cast<unsigned long long>(hit.key));
    return line;
}

}  // namespace

std::uint64_t NotifyHitKey(std::string_view nameLine, std::string_view detailLine) {
    // FNV-1a, 64 bits; the NUL between the lines keeps "ab"+"c" apart from "a"+"bc".
    std::uint64_t h = 14695981039346656037ULL;
    auto add = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ULL;
    };
    for (char c : nameLine) add(static_cast<unsigned char>(c));
    add(0);
    for (char c : detailLine) add(static_cast<unsigned char>(c));
    return h;
}

bool ParseNotifyState(std::string_view text, std::vector<ShownHit>& out, std::string& why) {
    out.clear();
    if (text.empty()) {
        why = "ist leer";
        return false;
    }
    std::size_t at = 0;
    std::size_t number = 0;
    std::vector<ShownHit> hits;
    while (at < text.size()) {
        ++number;
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            why = "endet mitten in Zeile " + std::to_string(number);
            return false;
        }
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (number == 1) {
            if (line != kHeader) {
                why = "ist keine Merkdatei von gedenkor-cli notify";
                return false;
            }
            continue;
        }
        ShownHit hit;
        if (!parseLine(line, hit)) {
            why = "Zeile " + std::to_string(number) + " ist unlesbar";
            return false;
        }
        hits.push_back(hit);
    }
    std::sort(hits.begin(), hits.end());
    out = std::move(hits);
    return true;
}

std::string FormatNotifyState(std::vector<ShownHit> hits, std::int64_t today) {
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    std::string text = std::string(kHeader) + "\n";
    for (const ShownHit& h : hits)
        if (h.day < today + NotifyStateDays && h.day > today - NotifyStateDays) text += formatLine(h);
    return text;
}

std::string NotifyStatePath(std::string& error) {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/gedenkor/notify-shown";
    const std::string home = HomeFolder();
    if (home.empty()) {
        error =
            "Die Merkdatei der gezeigten Jubiläen hat keinen Ort: weder XDG_STATE_HOME noch HOME ist gesetzt; "
            "alle fälligen Jubiläen werden gezeigt.";
        return {};
    }
    return (home == "/" ? std::string() : home) + "/.local/state/gedenkor/notify-shown";
}

NotifyState::NotifyState(const std::string& path, const std::string& error) : path_(path) {
    if (path_.empty()) {
        fail(error);
        return;
    }
    try {
        makeFolders(path_.substr(0, path_.find_last_of('/')));
        lock_ = std::make_unique<DataFileLock>(path_, std::chrono::seconds(30));
    } catch (const FileError& e) {
        // Without the lock a second notify at the same moment may show the same hits once
        // more; that is still better than showing nothing.
        fail(
            sentences(e.what(), "Die Merkdatei der gezeigten Jubiläen wird übergangen, alle fälligen werden gezeigt."));
        return;
    }
    read();
}

NotifyState::~NotifyState() = default;

void NotifyState::fail(const std::string& line) {
    if (problem_.empty()) problem_ = line;
}

void NotifyState::read() {
    const std::string named = "Die Merkdatei \"" + path_ + "\" ";
    const std::string after = "; alle fälligen Jubiläen werden gezeigt.";
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) fail(named + "kann nicht gelesen werden: " + FileErrorCause(errno) + after);
        return;  // none yet: nothing shown so far
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fail(named + "ist keine Datei" + after);
        ::close(fd);
        return;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail(named + "kann nicht gelesen werden: " + FileErrorCause(errno) + after);
            ::close(fd);
            return;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxStateBytes) {
            fail(named + "ist zu groß für eine Merkdatei" + after);
            ::close(fd);
            return;
        }
    }
    ::close(fd);
    std::string why;
    if (!ParseNotifyState(text, hits_, why)) fail(named + "ist beschädigt (" + why + ")" + after);
}

bool NotifyState::wasShown(std::int64_t day, std::uint64_t key) const {
    return std::binary_search(hits_.begin(), hits_.end(), ShownHit{day, key});
}

void NotifyState::markShown(std::int64_t day, std::uint64_t key) {
    const ShownHit hit{day, key};
    const auto at = std::lower_bound(hits_.begin(), hits_.end(), hit);
    if (at == hits_.end() || !(*at == hit)) hits_.insert(at, hit);
}

bool NotifyState::save(std::int64_t today) {
    if (path_.empty()) return false;
    bool saved = true;
    try {
        SaveFileAtomically(path_, FormatNotifyState(hits_, today));
    } catch (const FileError& e) {
        fail(sentences(e.what(), "Dieselben Jubiläen werden beim nächsten Aufruf noch einmal gezeigt."));
        saved = false;
    }
    release();
    return saved;
}

void NotifyState::release() { lock_.reset(); }
