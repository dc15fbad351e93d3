// The data file: location, reading, splitting, joining and the atomic save.
#include "database/datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "database/bytescan.h"

bool AnniversaryEntry::operator==(const AnniversaryEntry& o) const {
    return Surname == o.Surname && FirstName == o.FirstName && Kind == o.Kind && Day == o.Day && Month == o.Month &&
           Year == o.Year && DaysAhead == o.DaysAhead && DaysBack == o.DaysBack;
}

namespace {

// The folder part of a path ("." for a bare name) and its last part.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The canonical form of path (every link resolved), empty when it cannot be had.
std::string canonical(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

}  // namespace

std::string DataFilePath() {
    // /proc/self/exe already points past any symbolic link to the real program; the
    // canonical folder settles a linked folder too. The path is kept as bytes, whatever
    // the names of its folders.
    std::string exe(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
    std::string dir = ".";
    if (n > 0 && static_cast<std::size_t>(n) < exe.size()) {
        exe.resize(static_cast<std::size_t>(n));
        dir = folderOf(exe);
        const std::string settled = canonical(dir);
        if (!settled.empty()) dir = settled;
    }
    return (dir == "/" ? std::string() : dir) + "/GEDENKOR.DAT";
}

namespace {

std::string describe(const std::string& path) { return path; }

[[noreturn]] void throwReadError(const std::string& path, int err) {
    throw FileError("Die Datei \"" + describe(path) + "\" kann nicht gelesen werden: " + std::strerror(err));
}

[[noreturn]] void throwWriteError(const std::string& path, const char* what, int err) {
    throw FileError("Die Datei \"" + describe(path) + "\" " + what + ": " + std::strerror(err));
}

bool writeAllBytes(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Writes bytes to a new file beside target, flushes it to disk and renames it over
// target; the old file is never opened for writing. (QSaveFile is not used because a
// short write, as under a file size limit, still commits the cut file in Qt 6.4.)
void SaveFileAtomically(const std::string& path, const std::string& bytes) {
    // A link is kept as a link: the file it points to is the one replaced.
    std::string target = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        target = canonical(path);
        if (target.empty()) {
            // A link to a file not there yet: the new file goes where the link points.
            std::string to(PATH_MAX, '\0');
            const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
            if (n <= 0 || static_cast<std::size_t>(n) >= to.size()) throwWriteError(path, "kann nicht angelegt werden", errno);
            to.resize(static_cast<std::size_t>(n));
            target = to[0] == '/' ? to : folderOf(path) + "/" + to;
        }
    }
    const std::string dir = folderOf(target);

    struct stat old {};
    const bool hadFile = ::stat(target.c_str(), &old) == 0;
    if (hadFile && !S_ISREG(old.st_mode))
        throw FileError("\"" + describe(path) + "\" ist keine Datei und kann nicht gespeichert werden.");

    int fd = -1;
    std::string tmp;
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%llx", static_cast<unsigned long long>(random()));
        tmp = dir + "/." + nameOf(target) + "." + suffix + ".tmp";
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR) break;
    }
    if (fd < 0) throwWriteError(path, "kann nicht angelegt werden", errno);

    const auto fail = [&](const char* what) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        throwWriteError(path, what, err);
    };
    // The saved file keeps the permissions of the one it replaces.
    if (hadFile && ::fchmod(fd, old.st_mode & 07777) != 0) fail("kann nicht angelegt werden");
    if (!writeAllBytes(fd, bytes)) fail("kann nicht geschrieben werden");
    if (::fsync(fd) != 0) fail("kann nicht geschrieben werden");
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throwWriteError(path, "kann nicht geschrieben werden", err);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throwWriteError(path, "kann nicht gespeichert werden", err);
    }
    // Make the rename itself durable.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

EntryLineSplitter::EntryLineSplitter(EntryLineSink onLine) : onLine_(std::move(onLine)) {
    pending_.reserve(MaxLineLength);
}

EntryLineSplitter::EntryLineSplitter(CountedEntryLineSink onLine) : onCountedLine_(std::move(onLine)) {
    pending_.reserve(MaxLineLength);
}

void EntryLineSplitter::handOn(std::string_view line, int separators) {
    if (line.size() > MaxLineLength) {
        line = line.substr(0, MaxLineLength);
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
                pending_.append(line.substr(0, MaxLineLength - pending_.size()));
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
        pending_.append(std::string_view(data + lineStart, n - lineStart).substr(0, MaxLineLength - pending_.size()));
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
    // O_NONBLOCK: a FIFO or device under the file's name must not stall the program.
    do {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return;
        throwReadError(path, errno);
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        const bool regular = S_ISREG(st.st_mode);
        ::close(fd_);
        fd_ = -1;
        if (!regular) throw FileError("\"" + describe(path) + "\" ist keine Datei und kann nicht gelesen werden.");
        throwReadError(path, err);
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

EntryFile::~EntryFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t EntryFile::readAt(std::uint64_t offset, char* into, std::size_t count) const {
    for (;;) {
        const ssize_t n = ::pread(fd_, into, count, static_cast<off_t>(offset));
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throwReadError(path_, errno);
    }
}

void EntryFile::read(std::uint64_t begin, std::uint64_t end, EntryLineSplitter& splitter) const {
    std::string buffer(std::size_t{1} << 17, '\0');
    while (begin < end) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end - begin));
        const std::size_t n = readAt(begin, buffer.data(), want);
        if (n == 0) break;
        splitter.feed(std::string_view(buffer.data(), n));
        begin += n;
    }
    splitter.finish();
}

std::uint64_t EntryFile::lineStartFrom(std::uint64_t offset) const {
    if (offset == 0) return 0;
    // Look from the byte before offset for the first line end; a CR LF is one end.
    std::uint64_t at = offset - 1;
    char buffer[4096];
    bool afterCr = false;
    for (;;) {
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

bool splitFile(const std::string& path, EntryLineSplitter& splitter) {
    const EntryFile file(path);
    if (!file.found()) return false;
    file.read(0, UINT64_MAX, splitter);
    return true;
}

}  // namespace

bool ForEachEntryLine(const std::string& path, const EntryLineSink& onLine) {
    EntryLineSplitter splitter(onLine);
    return splitFile(path, splitter);
}

bool ForEachCountedEntryLine(const std::string& path, const CountedEntryLineSink& onLine) {
    EntryLineSplitter splitter(onLine);
    return splitFile(path, splitter);
}

EntryLines ReadEntryLines(const std::string& path) {
    EntryLines result;
    result.found = ForEachEntryLine(path, [&](std::string_view line) { result.lines.emplace_back(line); });
    return result;
}

EntryFields SplitEntryLine(std::string_view line) {
    EntryFields f;
    // Eight separators at most are ever used: each field search starts after the last
    // one found, and once a search fails (or a separator lies beyond the 200-character
    // cut) every later one fails too, because the rest only ever gets shorter.
    std::uint32_t sep[8];
    int count = 0;
    for (std::size_t p = line.find(';'); p != std::string_view::npos && count < 8; p = line.find(';', p + 1))
        sep[count++] = static_cast<std::uint32_t>(p);
    const char* const base = line.data();
    std::size_t begin = 0, end = line.size();
    int k = 0;
    bool found = false;
    for (int i = 0; i < 7; ++i) {
        found = k < count && sep[k] < end;
        if (found) {
            f.field[i] = std::string_view(base + begin, sep[k] - begin);
            begin = sep[k++] + 1;
        } else {
            f.field[i] = std::string_view(base + begin, end - begin);
        }
        end = std::min(end, begin + MaxRemainderLength);
    }
    if (!found)
        f.field[7] = std::string_view("1");
    else if (k < count && sep[k] < end)
        f.field[7] = std::string_view(base + begin, sep[k] - begin);
    else
        f.field[7] = std::string_view(base + begin, end - begin);
    return f;
}

AnniversaryEntry ParseEntryLine(std::string_view line) {
    const EntryFields f = SplitEntryLine(line);
    AnniversaryEntry e;
    e.Surname = f.field[0];
    e.FirstName = f.field[1];
    e.Kind = f.field[2];
    e.Day = f.field[3];
    e.Month = f.field[4];
    e.Year = f.field[5];
    e.DaysAhead = f.field[6];
    e.DaysBack = f.field[7];
    return e;
}

std::string FormatEntryLine(const AnniversaryEntry& e) {
    std::string line;
    line.reserve(e.Surname.size() + e.FirstName.size() + e.Kind.size() + 24);
    for (const std::string* f : {&e.Surname, &e.FirstName, &e.Kind, &e.Day, &e.Month, &e.Year, &e.DaysAhead}) {
        line += *f;
        line += ';';
    }
    line += e.DaysBack;
    return line;
}

void SortEntryLines(std::vector<std::string>& lines) {
    // std::string compares through char_traits<char>::compare, which is memcmp: byte order.
    std::stable_sort(lines.begin(), lines.end());
}

void WriteEntryLines(const std::string& path, std::vector<std::string> lines) {
    SortEntryLines(lines);
    std::string bytes;
    std::size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    bytes.reserve(total);
    for (const auto& l : lines) {
        bytes += l;
        bytes += "\r\n";
    }

    SaveFileAtomically(path, bytes);
}
