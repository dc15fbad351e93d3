// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli edit on a long list: its time and its peak resident size against the size of
// the file, the real program on a pseudo-terminal with an "editor" that changes one line.
// Usage: bench_edit [N [RUNS]] (default 1000000 entries, 3 runs; medians).
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/datagen.h"
#include "core/entryupdate.h"

namespace {

struct Run {
    double seconds = 0;
    double peakMiB = 0;
    int status = -1;
};

Run editOnce(const std::string& folder, const std::string& data, const std::string& editor) {
    int master = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::setenv("VISUAL", editor.c_str(), 1);
        ::setenv("TMPDIR", folder.c_str(), 1);
        ::execl(GEDENKOR_CLI, GEDENKOR_CLI, "edit", "--file", data.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Run run;
    if (pid < 0) return run;
    // What the program says goes to the pseudo-terminal; it is read so that it never blocks.
    char buffer[4096];
    while (::read(master, buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    ::close(master);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    char pattern[] = "/tmp/bench_edit-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return 1;
    const std::string folder = made;
    const std::string data = folder + "/GEDENKOR.DAT";
    const std::string editor = folder + "/editor.sh";
    std::vector<std::string> lines;
    for (const GeneratedEntry& e : GenerateEntries(count)) lines.push_back(DataFileLine(e));
    WriteEntryLines(data, lines);
    std::vector<std::string>().swap(lines);
    // The editor gives the first entry another Vor at every run: each save is a real one.
    std::ofstream(editor)
        << "#!/bin/sh\nn=$(( $(cat \"$0.count\" 2>/dev/null || echo 0) + 1 ))\necho $n >\"$0.count\"\n"
           "sed -i \"6s/;[0-9]*;\\([0-9]*\\)\\$/;$((n + 10));\\1/\" \"$1\"\n";
    ::chmod(editor.c_str(), 0755);
    struct stat st {};
    ::stat(data.c_str(), &st);
    const double fileMiB = static_cast<double>(st.st_size) / (1024.0 * 1024.0);

    std::vector<double> seconds, peaks;
    for (int k = 0; k < runs; ++k) {
        const Run run = editOnce(folder, data, editor);
        if (run.status != 0) {
            std::fprintf(stderr, "gedenkor-cli edit endete mit %d\n", run.status);
            return 1;
        }
        seconds.push_back(run.seconds);
        peaks.push_back(run.peakMiB);
    }
    std::printf(
        "%zu entries, file %.1f MiB: edit %.2f s, peak resident %.0f MiB (%.1f times the file); medians of %d\n", count,
        fileMiB, median(seconds), median(peaks), median(peaks) / fileMiB, runs);
    for (const std::string& file : {data, editor, editor + ".count"}) ::unlink(file.c_str());
    return ::rmdir(folder.c_str()) == 0 ? 0 : 1;
}
