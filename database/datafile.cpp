// The data file: location, reading, splitting, joining and the atomic save.
#include "database/datafile.h"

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
    const char* p = bytes.data();
    const char* const e = p + bytes.size();
    while (p < e) {
        if (afterCr_) {
            afterCr_ = false;
            if (*p == '\n') {
                ++p;
                continue;
            }
        }
        // Find the next line end of any kind; memchr keeps long runs of text cheap.
        const char* q = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p)));
        if (!q) q = e;
        if (const void* r = std::memchr(p, '\r', static_cast<std::size_t>(q - p))) q = static_cast<const char*>(r);
        if (const void* s = std::memchr(p, '\x1A', static_cast<std::size_t>(q - p))) q = static_cast<const char*>(s);

        if (q > p) {
            lineOpen_ = true;
            const std::size_t room = MaxLineLength - pending_.size();
            pending_.append(p, std::min(room, static_cast<std::size_t>(q - p)));
        }
        if (q == e) break;
        afterCr_ = (*q == '\r');
        emitLine();
        p = q + 1;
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
    std::string_view rest = line;
    bool sepAfterSeventh = false;
    for (int i = 0; i < 7; ++i) {
        const std::size_t p = rest.find(';');
        if (p == std::string_view::npos) {
            f.field[i] = rest;
            rest = rest.substr(0, MaxRemainderLength);
        } else {
            f.field[i] = rest.substr(0, p);
            rest = rest.substr(p + 1).substr(0, MaxRemainderLength);
        }
        sepAfterSeventh = (p != std::string_view::npos);
    }
    f.field[7] = sepAfterSeventh ? rest.substr(0, rest.find(';')) : std::string_view("1");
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
