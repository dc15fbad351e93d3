// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// What `gedenkor-cli notify` has shown on which day, so that the login entry, the daily
// timer and a resume never show the same reminder twice: the state file and its rules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DataFileLock;
class PrivateFolder;

// One hit shown on one day (a day number of DayNumber).
struct ShownHit {
    std::int64_t day = 0;
    std::uint64_t key = 0;
    bool operator<(const ShownHit& o) const { return day != o.day ? day < o.day : key < o.key; }
    bool operator==(const ShownHit& o) const { return day == o.day && key == o.key; }
};

// The days the file keeps: today and the six before, and the six after, which a run with an
// earlier --date or a clock put back finds from a later run. Only today's are asked for; the
// rest let a run with another --date agree with what was shown then, and the file stays small.
constexpr std::int64_t NotifyStateDays = 7;

// A hit is told apart by what it shows: its name line and its detail line, as CP850 bytes
// (the same entry gives the same lines all day). The file holds this hash, not the names.
std::uint64_t NotifyHitKey(std::string_view nameLine, std::string_view detailLine);

// The text of the file: a first line "gedenkor notify-shown 1", then one line per hit,
// "JJJJ-MM-TT" and the key as 16 hexadecimal digits. Parsing gives false, nothing in out
// and the German reason ("ist leer", "Zeile 3 ist unlesbar") for any other text.
bool ParseNotifyState(std::string_view text, std::vector<ShownHit>& out, std::string& why);
// The text for hits, of which those less than NotifyStateDays from today are kept, sorted.
std::string FormatNotifyState(std::vector<ShownHit> hits, std::int64_t today);

// $XDG_STATE_HOME/gedenkor/notify-shown when XDG_STATE_HOME is an absolute path, else
// ~/.local/state/gedenkor/notify-shown. False, path empty, with the German reason when there
// is no home.
bool NotifyStatePath(std::string& path, std::string& why);

// The state of one run of notify, read at its start and written once it has shown
// something. It never throws and never stops a notification: what went wrong is one German
// line in problem() (the first trouble only), and the run goes on as if nothing was shown.
class NotifyState {
public:
    // Opens the folder as a PrivateFolder (made 0700, refused when another user could change
    // it: then there is no memory this run, and problem() says why), takes the lock beside
    // the file, which holds off a second notify until this one has written, and reads the
    // file. It is written 0600, never through a link; a file there that is no state file is
    // not overwritten. An empty
    // path (no home folder) gives an empty state whose problem is error.
    explicit NotifyState(const std::string& path, const std::string& error = std::string());
    ~NotifyState();
    NotifyState(const NotifyState&) = delete;
    NotifyState& operator=(const NotifyState&) = delete;

    bool wasShown(std::int64_t day, std::uint64_t key) const;
    void markShown(std::int64_t day, std::uint64_t key);
    // Writes the file atomically and lets go of the lock. False when it could not be
    // written; problem() then says so, unless an earlier trouble is there already.
    bool save(std::int64_t today);
    // Lets go of the lock without writing (nothing was shown).
    void release();
    const std::string& problem() const { return problem_; }

private:
    void read();
    void fail(const std::string& line);
    std::string path_;
    std::unique_ptr<PrivateFolder> folder_;
    std::unique_ptr<DataFileLock> lock_;
    bool keep_ = false;           // the file there is left as it is (not one of ours, or not ours to read)
    std::vector<ShownHit> hits_;  // sorted
    std::string problem_;
};
