// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The check in stretches: every stretch has its own evaluation and clock; a later stretch
// holds its text back until all earlier ones are out.
#include "core/stretchcheck.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "core/stretchwork.h"

namespace {

constexpr std::size_t PieceSize = std::size_t{1} << 16;
// A stretch of at least this much; below it the file is checked in one.
constexpr std::uint64_t MinStretch = std::uint64_t{1} << 20;
// Eight stretches at most: on a busy machine more only wait for each other.
constexpr std::size_t MaxStretches = 8;
// The held-back text of all stretches together stays under this.
constexpr std::size_t HoldLimit = std::size_t{48} << 20;

// The one road to write: in file order, the separator of the first hit of the file dropped.
class Writer {
public:
    explicit Writer(const CheckText& text) : text_(text) {}
    void write(std::string& piece) {
        std::string_view out = piece;
        if (first_ && !out.empty()) {
            out.remove_prefix(std::min(out.size(), text_.separator.size()));
            first_ = false;
        }
        if (!out.empty()) text_.write(out);
        piece.clear();
    }

private:
    const CheckText& text_;
    bool first_ = true;
};

// The check of [begin, end) onto out; beforeWrite() says whether out may be written now.
template <class BeforeWrite>
bool checkStretch(const EntryFile& file, std::uint64_t begin, std::uint64_t end, TodayClock clock,
                  const CheckText& text, std::string& out, Utf8LineTally& utf8Lines, Writer& writer,
                  BeforeWrite beforeWrite) {
    const auto added = [&] {
        if (out.size() >= PieceSize - 1024 && beforeWrite()) writer.write(out);
    };
    const auto evaluate = [&](AnniversaryEvaluation& eval) {
        // Counted on this thread's own stack: the stretches' tallies lie side by side, and
        // one count per line written into a cache line that other threads write too cost
        // more than the whole test of the lines.
        Utf8LineTally tally;
        EntryLineSplitter splitter([&](std::string_view line, int separators) {
            tally.add(line);
            eval.addCountedLine(line, separators);
        });
        file.read(begin, end, splitter);
        utf8Lines = tally;
        return eval.anyHit();
    };
    if (text.hit) {
        AnniversaryEvaluation eval(std::move(clock), [&](const CheckHit& h) {
            out += text.separator;
            text.hit(h, out);
            added();
        });
        return evaluate(eval);
    }
    AnniversaryEvaluation eval(std::move(clock), [&](const ResultLine& r) {
        text.line(r, out);
        added();
    });
    return evaluate(eval);
}

}  // namespace

CheckedFile CheckFileAsText(const EntryFile& file, const std::function<TodayClock()>& makeClock,
                            const CheckText& text) {
    Writer writer(text);
    const std::size_t count = StretchCount(file.size(), MinStretch, MaxStretches);
    std::vector<std::string> held(count);  // the text of each stretch not yet written
    std::vector<char> anyHit(count, 0);
    std::vector<Utf8LineTally> utf8Lines(count);
    std::vector<std::uint64_t> bounds = SplitIntoStretches(file, count);
    // The last stretch reads on to the end, as a check from the first line does.
    bounds.back() = UINT64_MAX;

    const std::size_t holdLimit = HoldLimit / std::max<std::size_t>(count - 1, 1);
    std::mutex mutex;
    std::condition_variable turnChanged;
    std::size_t turn = 0;  // the stretch that may write now; all before it are out
    bool abandon = false;
    const auto work = [&](std::size_t k) {
        std::string& out = held[k];
        out.reserve(PieceSize);
        anyHit[k] = checkStretch(file, bounds[k], bounds[k + 1], makeClock(), text, out, utf8Lines[k], writer, [&, k] {
            if (k == 0) return true;
            // Past its share of the held-back text, a stretch waits for its turn rather than
            // grow: memory stays bounded whatever the file and the number of processors.
            if (out.size() < holdLimit) return false;
            std::unique_lock<std::mutex> lock(mutex);
            turnChanged.wait(lock, [&] { return turn == k || abandon; });
            if (abandon) throw std::runtime_error("abandoned");
            return true;
        });
    };
    StretchThreads threads(count, work);
    // However this ends, no stretch may go on waiting for its turn: the threads are joined
    // after this guard has let them go.
    struct Release {
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& abandon;
        ~Release() {
            {
                std::lock_guard<std::mutex> lock(mutex);
                abandon = true;
            }
            changed.notify_all();
        }
    } release{mutex, turnChanged, abandon};

    for (std::size_t k = 0; k < count; ++k) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            turn = k;
        }
        turnChanged.notify_all();
        threads.finish(k);
        // What the stretch made before an error goes out; nothing after it.
        writer.write(held[k]);
        if (threads.error(k)) std::rethrow_exception(threads.error(k));
    }
    CheckedFile checked;
    checked.anyHit = std::any_of(anyHit.begin(), anyHit.end(), [](char hit) { return hit != 0; });
    for (const Utf8LineTally& t : utf8Lines) checked.utf8Lines.append(t);
    return checked;
}
