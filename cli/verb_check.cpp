// gedenkor-cli check: streams the data file through the evaluation onto stdout.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include "cli/verbs.h"
#include "check/evaluation.h"
#include "database/cp850.h"
#include "database/datafile.h"

namespace {

// Result lines as the terminal gets them, in pieces of about 64 KiB.
class Output {
public:
    explicit Output(std::FILE* to) : to_(to) { text_.reserve(1 << 16); }
    void add(const ResultLine& r) {
        // Control characters from a hand-edited file must not become terminal commands.
        cp850::appendPrintableUtf8(text_, r.LineText);
        text_ += '\n';
    }
    bool full() const { return text_.size() >= (1 << 16) - 1024; }
    std::size_t size() const { return text_.size(); }
    void write() {
        std::fwrite(text_.data(), 1, text_.size(), to_);
        text_.clear();
    }

private:
    std::FILE* to_;
    std::string text_;
};

// The check of one stretch of the file, [begin, end), onto out. Writes as it goes unless
// held back; a held-back part keeps its lines until it is let go (see checkInTwoParts).
struct Part {
    bool anyHit = false;
    std::exception_ptr error;
};

template <class BeforeWrite>
void checkStretch(const EntryFile& file, std::uint64_t begin, std::uint64_t end, TodayClock clock, Output& out,
                  Part& part, BeforeWrite beforeWrite) {
    try {
        AnniversaryEvaluation eval(std::move(clock), [&](const ResultLine& r) {
            out.add(r);
            if (out.full() && beforeWrite()) out.write();
        });
        EntryLineSplitter splitter(
            [&](std::string_view line, int separators) { eval.addCountedLine(line, separators); });
        file.read(begin, end, splitter);
        part.anyHit = eval.anyHit();
    } catch (...) {
        part.error = std::current_exception();
    }
}

// A large file is checked on several processors, a stretch of whole lines each. Every
// stretch has its own evaluation and clock; a later stretch holds its lines back until
// all earlier ones are out, so what the terminal gets is what a check from the first line
// to the last gives. Returns the parts in file order.
std::vector<Part> checkFile(const EntryFile& file, const std::function<TodayClock()>& makeClock, Output& out) {
    constexpr std::uint64_t MinStretch = std::uint64_t{1} << 20;
    const std::uint64_t size = file.size();
    const std::uint64_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>({processors, 4, size / MinStretch + 1}));
    std::vector<Part> parts(count);
    if (count == 1) {
        checkStretch(file, 0, UINT64_MAX, makeClock(), out, parts[0], [] { return true; });
        return parts;
    }
    std::vector<std::uint64_t> bounds{0};
    for (std::size_t k = 1; k < count; ++k)
        bounds.push_back(std::max(bounds.back(), file.lineStartFrom(size * k / count)));
    bounds.push_back(UINT64_MAX);

    std::mutex mutex;
    std::condition_variable turnChanged;
    std::size_t turn = 0;  // the part that may write now; all before it are out
    bool abandon = false;
    std::vector<Output> held;
    held.reserve(count);
    for (std::size_t k = 0; k < count; ++k) held.emplace_back(stdout);
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < count; ++k) {
        threads.emplace_back([&, k] {
            // Past 16 MiB of held-back lines, wait for the turn rather than grow.
            checkStretch(file, bounds[k], bounds[k + 1], makeClock(), held[k], parts[k], [&, k] {
                if (held[k].size() < (std::size_t{16} << 20)) return false;
                std::unique_lock<std::mutex> lock(mutex);
                turnChanged.wait(lock, [&] { return turn == k || abandon; });
                if (abandon) throw std::runtime_error("abandoned");
                return true;
            });
        });
    }
    checkStretch(file, bounds[0], bounds[1], makeClock(), out, parts[0], [] { return true; });
    out.write();
    for (std::size_t k = 1; k < count; ++k) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // An error ends the check where it happened: nothing after it is written.
            if (parts[k - 1].error)
                abandon = true;
            else
                turn = k;
        }
        turnChanged.notify_all();
        threads[k - 1].join();
        if (!abandon) held[k].write();
    }
    return parts;
}

int usage() {
    std::fputs("Aufruf: gedenkor-cli check [--date JJJJ-MM-TT] [--file DATEI]\n", stderr);
    return 2;
}

}  // namespace

std::optional<CalendarDate> ParseIsoDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    std::size_t at = 0;
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < widths[k]; ++i, ++at) {
            const char c = text[at];
            if (c < '0' || c > '9') return std::nullopt;
            parts[k] = parts[k] * 10 + (c - '0');
        }
        ++at;
    }
    const int y = parts[0], m = parts[1], d = parts[2];
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return std::nullopt;
    return CalendarDate{y, m, d};
}

bool ParseCheckArguments(const std::vector<std::string>& args, CheckArguments& out, std::string& error) {
    out = CheckArguments{};
    error.clear();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--date" || a == "--file") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (a == "--file") {
                out.path = v;
                continue;
            }
            const std::optional<CalendarDate> d = ParseIsoDate(v);
            if (!d) {
                error = "\"" + v + "\" ist kein Datum der Form JJJJ-MM-TT";
                return false;
            }
            out.date = *d;
        } else {
            error = "unerwartetes Argument \"" + a + "\"";
            return false;
        }
    }
    return true;
}

int RunCheckVerb(const std::vector<std::string>& args) {
    CheckArguments parsed;
    std::string error;
    if (!ParseCheckArguments(args, parsed, error)) {
        std::fprintf(stderr, "gedenkor-cli: %s\n", error.c_str());
        return usage();
    }
    std::function<TodayClock()> makeClock = [] { return SystemToday(); };
    if (parsed.date) makeClock = [fixed = *parsed.date] { return FixedToday(fixed); };
    const std::string path = parsed.path.empty() ? DataFilePath() : parsed.path;

    Output out(stdout);
    try {
        const EntryFile file(path);
        if (!file.found()) {
            std::fprintf(stderr, "gedenkor-cli: Die Datei \"%s\" wurde nicht gefunden.\n",
                         path.c_str());
            return 1;
        }
        bool anyHit = false;
        for (const Part& part : checkFile(file, makeClock, out)) {
            if (part.error) std::rethrow_exception(part.error);
            anyHit = anyHit || part.anyHit;
        }
        if (!anyHit) out.add(ResultLine{1, NoAnniversariesNotice()});
    } catch (const FileError& e) {
        out.write();
        std::fprintf(stderr, "gedenkor-cli: %s\n", e.what());
        return 1;
    } catch (const DateConversionError& e) {
        out.write();
        std::fprintf(stderr, "gedenkor-cli: %s\n", e.what());
        return 1;
    }
    out.write();
    if (std::fflush(stdout) != 0) return 1;
    return 0;
}
