// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli check: streams the data file through the evaluation onto stdout.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include "cli/console.h"
#include "cli/verbs.h"
#include "core/cp850.h"
#include "core/datafile.h"
#include "core/evaluation.h"
#include "core/utf8text.h"

namespace {

// Result lines as the terminal gets them, in pieces of about 64 KiB.
class Output {
public:
    Output() { text_.reserve(1 << 16); }
    void add(const ResultLine& r) {
        // Control characters from a hand-edited file must not become terminal commands.
        cp850::appendPrintableUtf8(text_, r.LineText);
        text_ += '\n';
    }
    bool full() const { return text_.size() >= (1 << 16) - 1024; }
    std::size_t size() const { return text_.size(); }
    // After a failed write the rest is dropped; the end of the verb reports the failure.
    void write() {
        WriteStdout(text_);
        text_.clear();
    }

private:
    std::string text_;
};

// The check of one stretch of the file, [begin, end), onto out. Writes as it goes unless
// held back; a held-back stretch keeps its lines until it is let go (see checkFile).
struct Stretch {
    bool anyHit = false;
    Utf8LineTally utf8Lines;
    std::exception_ptr error;
};

template <class BeforeWrite>
void checkStretch(const EntryFile& file, std::uint64_t begin, std::uint64_t end, TodayClock clock, Output& out,
                  Stretch& stretch, BeforeWrite beforeWrite) {
    try {
        AnniversaryEvaluation eval(std::move(clock), [&](const ResultLine& r) {
            out.add(r);
            if (out.full() && beforeWrite()) out.write();
        });
        EntryLineSplitter splitter([&](std::string_view line, int separators) {
            stretch.utf8Lines.add(line);
            eval.addCountedLine(line, separators);
        });
        file.read(begin, end, splitter);
        stretch.anyHit = eval.anyHit();
    } catch (...) {
        stretch.error = std::current_exception();
    }
}

// A large file is checked on several processors, a stretch of whole lines each. Every
// stretch has its own evaluation and clock; a later stretch holds its lines back until
// all earlier ones are out, so what the terminal gets is what a check from the first line
// to the last gives. Returns the stretches in file order.
std::vector<Stretch> checkFile(const EntryFile& file, const std::function<TodayClock()>& makeClock, Output& out) {
    constexpr std::uint64_t MinStretch = std::uint64_t{1} << 20;
    const std::uint64_t size = file.size();
    // A small file is read in one go; only a large one asks how many processors there are.
    const std::uint64_t processors = size < MinStretch ? 1 : std::max(1u, std::thread::hardware_concurrency());
    // Eight stretches at most: on a busy machine more only wait for each other.
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>({processors, 8, size / MinStretch + 1}));
    std::vector<Stretch> stretches(count);
    if (count == 1) {
        checkStretch(file, 0, UINT64_MAX, makeClock(), out, stretches[0], [] { return true; });
        return stretches;
    }
    std::vector<std::uint64_t> bounds{0};
    for (std::size_t k = 1; k < count; ++k)
        bounds.push_back(std::max(bounds.back(), file.lineStartFrom(size * k / count)));
    bounds.push_back(UINT64_MAX);

    const std::size_t holdLimit = (std::size_t{48} << 20) / (count - 1);
    std::mutex mutex;
    std::condition_variable turnChanged;
    std::size_t turn = 0;  // the stretch that may write now; all before it are out
    bool abandon = false;
    std::vector<Output> held;
    held.reserve(count);
    for (std::size_t k = 0; k < count; ++k) held.emplace_back();
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < count; ++k) {
        threads.emplace_back([&, k] {
            // Past its share of 48 MiB of held-back lines, a stretch waits for its turn rather
            // than grow: memory stays bounded whatever the file and the number of processors.
            checkStretch(file, bounds[k], bounds[k + 1], makeClock(), held[k], stretches[k], [&, k] {
                if (held[k].size() < holdLimit) return false;
                std::unique_lock<std::mutex> lock(mutex);
                turnChanged.wait(lock, [&] { return turn == k || abandon; });
                if (abandon) throw std::runtime_error("abandoned");
                return true;
            });
        });
    }
    checkStretch(file, bounds[0], bounds[1], makeClock(), out, stretches[0], [] { return true; });
    out.write();
    for (std::size_t k = 1; k < count; ++k) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // An error ends the check where it happened: nothing after it is written.
            if (stretches[k - 1].error)
                abandon = true;
            else
                turn = k;
        }
        turnChanged.notify_all();
        threads[k - 1].join();
        if (!abandon) held[k].write();
    }
    return stretches;
}

}  // namespace

int RunCheckVerb(const VerbArgs& args) {
    std::function<TodayClock()> makeClock = [] { return SystemToday(); };
    if (const std::optional<CalendarDate> date = args.date("date"))
        makeClock = [fixed = *date] { return FixedToday(fixed); };
    const std::string path = args.dataFile();
    if (args.flag("json")) return RunCheckJson(path, makeClock(), args.flag("file") ? args.path("file") : "");

    Output out;
    std::string warning;
    try {
        const EntryFile file(path);
        if (!file.found()) {
            ReportMissingList(path);
            return 1;
        }
        bool anyHit = false;
        Utf8LineTally utf8Lines;
        for (const Stretch& stretch : checkFile(file, makeClock, out)) {
            if (stretch.error) std::rethrow_exception(stretch.error);
            anyHit = anyHit || stretch.anyHit;
            utf8Lines.append(stretch.utf8Lines);
        }
        warning = Utf8LinesWarning(utf8Lines, args.flag("file") ? args.path("file") : "");
        if (!anyHit) out.add(ResultLine{1, NoAnniversariesNotice()});
    } catch (const FileError& e) {
        out.write();
        CliError(e.what());
        return 1;
    } catch (const DateConversionError& e) {
        out.write();
        CliError(e.what());
        return 1;
    }
    out.write();
    // After the lines, which a reader may be waiting for; once, whatever the size of the file.
    if (!warning.empty()) CliError(warning);
    return 0;
}
