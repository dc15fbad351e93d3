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
#include <cstring>
#include <optional>

#include "core/atomicsave.h"
#include "core/datafilelock.h"
#include "core/datalocation.h"
#include "core/evaluation.h"
#include "core/fileerror.h"
#include "core/privatefolder.h"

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

bool NotifyStatePath(std::string& path, std::string& why) {
    path.clear();
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && xdg[0] == '/') {
        path = std::string(xdg) + "/gedenkor/notify-shown";
        return true;
    }
    const std::string home = HomeFolder();
    if (home.empty()) {
        why =
            "Die Merkdatei der gezeigten Jubiläen hat keinen Ort: weder XDG_STATE_HOME noch HOME ist gesetzt; "
            "alle fälligen Jubiläen werden gezeigt.";
        return false;
    }
    path = (home == "/" ? std::string() : home) + "/.local/state/gedenkor/notify-shown";
    return true;
}

NotifyState::NotifyState(const std::string& path, const std::string& error) : path_(path) {
    if (path_.empty()) {
        fail(error);
        return;
    }
    try {
        // Only a folder of this user's that no one else may write holds the memory: another
        // user's folder, or one that others may write, could hand the writer a link to
        // follow or a file of someone else's to replace.
        folder_ = std::make_unique<PrivateFolder>(PrivateFolder::Open(FolderOf(path_)));
        lock_ = std::make_unique<DataFileLock>(folder_->Entry(NameOf(path_)), std::chrono::seconds(30));
    } catch (const FileError& e) {
        // Without the lock a second notify at the same moment may show the same hits once
        // more; that is still better than showing nothing.
        folder_.reset();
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
    std::optional<std::string> text;
    try {
        text = folder_->ReadFile(NameOf(path_), kMaxStateBytes);
    } catch (const FileError& e) {
        // Neither read nor replaced: a link, another user's file, no file at all.
        keep_ = true;
        fail(
            sentences(e.what(), "Die Merkdatei der gezeigten Jubiläen wird übergangen, alle fälligen werden gezeigt."));
        return;
    }
    if (!text) return;  // none yet: nothing shown so far
    std::string why;
    if (ParseNotifyState(*text, hits_, why)) return;
    // A file without the first line of one is some other file that got this name: it is
    // left as it is. One of ours that is damaged further down is replaced at the save.
    if (text->compare(0, std::strlen(kHeader) + 1, std::string(kHeader) + "\n") != 0) {
        keep_ = true;
        fail(named + "ist keine Merkdatei von gedenkor-cli notify und wird nicht überschrieben" + after);
        return;
    }
    fail(named + "ist beschädigt (" + why + ")" + after);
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
    if (path_.empty() || !lock_ || keep_) {
        release();
        return false;
    }
    bool saved = true;
    try {
        SaveRules rules;
        rules.privateFile = true;
        SaveFileAtomically(lock_->walked(), FormatNotifyState(hits_, today), rules);
    } catch (const FileError& e) {
        fail(sentences(e.what(), "Dieselben Jubiläen werden beim nächsten Aufruf noch einmal gezeigt."));
        saved = false;
    }
    release();
    return saved;
}

void NotifyState::release() { lock_.reset(); }
