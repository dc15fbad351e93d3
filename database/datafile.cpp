// The data file: location, reading, splitting, joining and the atomic save.
#include "database/datafile.h"

#include "database/bytescan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool AnniversaryEntry::operator==(const AnniversaryEntry& o) const {
    return Surname == o.Surname && FirstName == o.FirstName && Kind == o.Kind && Day == o.Day &&
           Month == o.Month && Year == o.Year && DaysAhead == o.DaysAhead && DaysBack == o.DaysBack;
}

QString DataFilePath() {
    // applicationDirPath() comes from /proc/self/exe, which already points past any
    // symbolic link to the real program; canonicalPath() settles a linked folder too.
    QString dir = QCoreApplication::applicationDirPath();
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    if (!canonical.isEmpty()) dir = canonical;
    return QDir(dir).filePath(QStringLiteral("GEDENKOR.DAT"));
}

namespace {

std::string describe(const QString& path) { return path.toStdString(); }

[[noreturn]] void throwReadError(const QString& path, int err) {
    throw FileError("Die Datei \"" + describe(path) + "\" kann nicht gelesen werden: " + std::strerror(err));
}

[[noreturn]] void throwWriteError(const QString& path, const char* what, int err) {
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

// Writes bytes to a new file beside target, flushes it to disk and renames it over
// target; the old file is never opened for writing. (QSaveFile is not used because a
// short write, as under a file size limit, still commits the cut file in Qt 6.4.)
void SaveFileAtomically(const QString& path, const std::string& bytes) {
    // A link is kept as a link: the file it points to is the one replaced.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        target = resolved.isEmpty() ? info.symLinkTarget() : resolved;
    }
    const QFileInfo targetInfo(target);
    const QString dir = targetInfo.absolutePath();

    struct stat old {};
    const QByteArray nativeTarget = QFile::encodeName(target);
    const bool hadFile = ::stat(nativeTarget.constData(), &old) == 0;
    if (hadFile && !S_ISREG(old.st_mode))
        throw FileError("\"" + describe(path) + "\" ist keine Datei und kann nicht gespeichert werden.");

    int fd = -1;
    QByteArray tmp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = QFile::encodeName(dir + QStringLiteral("/.") + targetInfo.fileName() + QStringLiteral(".") +
                                QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp"));
        fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR) break;
    }
    if (fd < 0) throwWriteError(path, "kann nicht angelegt werden", errno);

    const auto fail = [&](const char* what) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.constData());
        throwWriteError(path, what, err);
    };
    // The saved file keeps the permissions of the one it replaces.
    if (hadFile && ::fchmod(fd, old.st_mode & 07777) != 0) fail("kann nicht angelegt werden");
    if (!writeAllBytes(fd, bytes)) fail("kann nicht geschrieben werden");
    if (::fsync(fd) != 0) fail("kann nicht geschrieben werden");
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.constData());
        throwWriteError(path, "kann nicht geschrieben werden", err);
    }
    if (::rename(tmp.constData(), nativeTarget.constData()) != 0) {
        const int err = errno;
        ::unlink(tmp.constData());
        throwWriteError(path, "kann nicht gespeichert werden", err);
    }
    // Make the rename itself durable.
    const int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

EntryLineSplitter::EntryLineSplitter(std::function<void(std::string_view)> onLine)
    : onLine_(std::move(onLine)) {
    pending_.reserve(MaxLineLength);
}

void EntryLineSplitter::emitLine() {
    onLine_(pending_);
    pending_.clear();
    lineOpen_ = false;
}

void EntryLineSplitter::feed(std::string_view bytes) {
    const char* const data = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t lineStart = 0;
    if (afterCr_ && n > 0) {
        afterCr_ = false;
        if (data[0] == '\n') lineStart = 1;
    }
    // Walk the line ends sixteen bytes at a time; each set bit is one LF, CR or 0x1A.
    for (std::size_t block = 0; block < n; block += 16) {
        std::uint32_t mask = bytescan::LineEndMask(data + block, std::min<std::size_t>(16, n - block));
        while (mask) {
            const std::size_t end = block + static_cast<std::size_t>(__builtin_ctz(mask));
            mask &= mask - 1;
            if (end < lineStart) continue;  // the LF of a CR LF, already taken
            const std::string_view line(data + lineStart, end - lineStart);
            if (pending_.empty() && !lineOpen_) {
                // The whole line lies in this piece: hand it on without a copy.
                onLine_(line.substr(0, MaxLineLength));
            } else {
                pending_.append(line.substr(0, MaxLineLength - pending_.size()));
                emitLine();
            }
            lineStart = end + 1;
            if (data[end] == '\r') {
                if (end + 1 == n) afterCr_ = true;
                else if (data[end + 1] == '\n') lineStart = end + 2;
            }
        }
    }
    if (lineStart < n) {
        // The line goes on in the next piece: keep what fits.
        lineOpen_ = true;
        pending_.append(std::string_view(data + lineStart, n - lineStart).substr(0, MaxLineLength - pending_.size()));
    }
}

void EntryLineSplitter::finish() {
    if (lineOpen_) emitLine();
    afterCr_ = false;
}

bool ForEachEntryLine(const QString& path, const std::function<void(std::string_view)>& onLine) {
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO or device under the file's name must not stall the program.
    int fd;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return false;
        throwReadError(path, errno);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0) throwReadError(path, errno);
    if (!S_ISREG(st.st_mode))
        throw FileError("\"" + describe(path) + "\" ist keine Datei und kann nicht gelesen werden.");
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif

    EntryLineSplitter splitter(onLine);
    std::string buffer(std::size_t{1} << 17, '\0');
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throwReadError(path, errno);
        }
        if (n == 0) break;
        splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    splitter.finish();
    return true;
}

EntryLines ReadEntryLines(const QString& path) {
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
    const int count = bytescan::FindSeparators(line.data(), line.size(), sep, 8);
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
    if (!found) f.field[7] = std::string_view("1");
    else if (k < count && sep[k] < end) f.field[7] = std::string_view(base + begin, sep[k] - begin);
    else f.field[7] = std::string_view(base + begin, end - begin);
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

void WriteEntryLines(const QString& path, std::vector<std::string> lines) {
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
