// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The data file read as lines: the splitter that finds the line ends and the file opened
// for reading in parts.
#include "core/entrylines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/bytescan.h"

EntryLineSplitter::EntryLineSplitter(EntryLineSink onLine, std::size_t maxLine)
    : onLine_(std::move(onLine)), maxLine_(maxLine) {
    pending_.reserve(MaxLineLength);
}

EntryLineSplitter::EntryLineSplitter(CountedEntryLineSink onLine) : onCountedLine_(std::move(onLine)) {
    pending_.reserve(MaxLineLength);
}

void EntryLineSplitter::handOn(std::string_view line, int separators) {
    if (line.size() > maxLine_) {
        line = line.substr(0, maxLine_);
        separators = -1;
    }
    if (!onCountedLine_)
        onLine_(line);
    else
        onCountedLine_(line,
                       separators >= 0 ? separators : static_cast<int>(std::count(line.begin(), line.end(), ';')));
}

namespace {

// Separator masks hold a few bits; the base x86-64 has no popcount instruction, and
// clearing the bits one by one is cheaper than the library's general count.
inline int countBits(std::uint64_t m) {
    int n = 0;
    for (; m; m &= m - 1) ++n;
    return n;
}

}  // namespace

void EntryLineSplitter::feed(std::string_view bytes) {
    const char* const data = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t lineStart = 0;
    if (afterCr_ && n > 0) {
        afterCr_ = false;
        if (data[0] == '\n') lineStart = 1;
    }
    int separators = 0;  // in the line being scanned, as far as it lies in this piece
    for (std::size_t block = 0; block < n; block += bytescan::BlockSize) {
        std::uint64_t ends, seps;
        bytescan::ScanBlock(data + block, std::min(bytescan::BlockSize, n - block), ends, seps);
        for (; ends; ends &= ends - 1) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctzll(ends));
            const std::size_t pos = block + bit;
            // The separators before this end belong to the line it ends.
            const std::uint64_t before = seps & ((std::uint64_t{1} << bit) - 1);
            seps ^= before;
            separators += countBits(before);
            if (pos < lineStart) continue;  // the LF of a CR LF, already taken
            const std::string_view line(data + lineStart, pos - lineStart);
            if (lineOpen_) {
                // The line began in an earlier piece.
                pending_.append(line.substr(0, maxLine_ - pending_.size()));
                handOn(pending_, -1);
                pending_.clear();
                lineOpen_ = false;
            } else {
                handOn(line, separators);
            }
            separators = 0;
            lineStart = pos + 1;
            if (data[pos] == '\r') {
                if (pos + 1 == n)
                    afterCr_ = true;
                else if (data[pos + 1] == '\n')
                    lineStart = pos + 2;
            }
        }
        separators += countBits(seps);
    }
    if (lineStart < n) {
        // The line goes on in the next piece: keep what fits.
        lineOpen_ = true;
        pending_.append(std::string_view(data + lineStart, n - lineStart).substr(0, maxLine_ - pending_.size()));
    }
}

void EntryLineSplitter::finish() {
    if (lineOpen_) {
        handOn(pending_, -1);
        pending_.clear();
        lineOpen_ = false;
    }
    afterCr_ = false;
}

EntryFile::EntryFile(const std::string& path) : path_(path) {
    RequirePath(path);
    // O_NONBLOCK: a FIFO or device under the file's name must not stall the program.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return;
        ThrowReadError(path, errno);
    }
    take(UniqueFd(fd));
}

EntryFile::EntryFile(const WalkedPath& walked) : path_(walked.path()) {
    UniqueFd opened = walked.OpenForReading();
    if (opened) take(std::move(opened));
}

void EntryFile::take(UniqueFd opened) {
    const int fd = opened.get();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        if (!S_ISREG(st.st_mode)) throw FileError("\"" + path_ + "\" ist keine Datei und kann nicht gelesen werden.");
        ThrowReadError(path_, err);
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    fd_ = std::move(opened);
}

std::size_t EntryFile::readAt(std::uint64_t offset, char* into, std::size_t count) const {
    for (;;) {
        const ssize_t n = ::pread(fd_.get(), into, count, static_cast<off_t>(offset));
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) ThrowReadError(path_, errno);
    }
}

void EntryFile::read(std::uint64_t begin, std::uint64_t end, EntryLineSplitter& splitter) const {
    // Pieces of 128 KiB, or the size of a smaller file (and one byte more, to see its end at
    // once); left uninitialised, so that a small file costs no pages it does not fill.
    const std::uint64_t expected = std::min(end, size_ + 1) - std::min(begin, size_);
    const std::size_t capacity = static_cast<std::size_t>(std::clamp<std::uint64_t>(expected, 4096, 1 << 17));
    const std::unique_ptr<char[]> buffer(new char[capacity]);
    while (begin < end) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, end - begin));
        const std::size_t n = readAt(begin, buffer.get(), want);
        if (n == 0) break;
        splitter.feed(std::string_view(buffer.get(), n));
        begin += n;
    }
    splitter.finish();
}

bool EntryFile::contains(char byte) const {
    std::string buffer(std::size_t{1} << 17, '\0');
    for (std::uint64_t at = 0;;) {
        const std::size_t n = readAt(at, buffer.data(), buffer.size());
        if (n == 0) return false;
        if (std::memchr(buffer.data(), byte, n)) return true;
        at += n;
    }
}

std::uint64_t EntryFile::lineStartFrom(std::uint64_t offset) const {
    if (offset == 0) return 0;
    // Look from the byte before offset for the first line end; a CR LF is one end. A file
    // without line ends has no split point, and finding that out must not cost a read of
    // the rest of it: past the window the whole rest counts as one part.
    std::uint64_t at = offset - 1;
    char buffer[4096];
    bool afterCr = false;
    for (;;) {
        if (at - (offset - 1) >= LineSearchWindow && !afterCr) return size_;
        const std::size_t n = readAt(at, buffer, sizeof buffer);
        if (n == 0) return afterCr ? at : size_;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (afterCr) return c == '\n' ? at + i + 1 : at + i;
            if (c == '\n' || c == '\x1A') return at + i + 1;
            if (c == '\r') afterCr = true;
        }
        at += n;
    }
}

namespace {

// Both forms of the line-by-line reading: one splitter over the whole file, whichever sink.
template <typename Sink>
bool forEachLine(const std::string& path, const Sink& onLine) {
    const EntryFile file(path);
    if (!file.found()) return false;
    EntryLineSplitter splitter(onLine);
    file.read(0, UINT64_MAX, splitter);
    return true;
}

}  // namespace

bool ForEachEntryLine(const std::string& path, const EntryLineSink& onLine) { return forEachLine(path, onLine); }

bool ForEachCountedEntryLine(const std::string& path, const CountedEntryLineSink& onLine) {
    return forEachLine(path, onLine);
}

EntryLines ReadEntryLines(const std::string& path) {
    EntryLines result;
    const EntryFile file(path);
    if (!file.found()) return result;
    result.found = true;
    EntryLineSplitter splitter([&](std::string_view line) { result.lines.emplace_back(line); });
    file.read(0, UINT64_MAX, splitter);
    return result;
}
