// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Address books from the file system: one .vcf file or a folder of them, read with a bound
// and never from a device or a FIFO.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "core/fileerror.h"
#include "core/uniquefd.h"
#include "interchange/vcard_import.h"

namespace {

const char* const kTooLarge = "so große Adressbücher liest der Import nicht (höchstens 256 MiB).";

[[noreturn]] void CannotRead(const std::string& path, int err) {
    throw FileError("Die Datei \"" + path + "\" kann nicht gelesen werden: " + FileErrorCause(err));
}

[[noreturn]] void NotAFile(const std::string& path) {
    throw FileError("\"" + path + "\" ist keine Datei und kann nicht gelesen werden.");
}

// O_NONBLOCK: a FIFO or a device under the name must not stall the import before fstat
// has told what it is.
int OpenAt(int dir, const std::string& name, const std::string& shown, struct stat& st) {
    int fd;
    do {
        fd = ::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) CannotRead(shown, errno);
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        CannotRead(shown, err);
    }
    return fd;
}

// The bytes of a regular file, at most left of them (left is lowered by what was read). The
// size the file says it has refuses a large one before anything is read; the count of what
// is read refuses one that grows or does not say (a file of /proc).
QByteArray ReadAll(int fd, const struct stat& st, const std::string& shown, std::size_t& left,
                   const std::string& tooLarge) {
    if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > left) throw FileError(tooLarge);
    QByteArray bytes;
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    for (;;) {
        const std::size_t want = std::min(kPiece, left + 1 - static_cast<std::size_t>(bytes.size()));
        const qsizetype had = bytes.size();
        bytes.resize(had + static_cast<qsizetype>(want));
        const ssize_t n = ::read(fd, bytes.data() + had, want);
        if (n < 0) {
            if (errno == EINTR) {
                bytes.resize(had);
                continue;
            }
            CannotRead(shown, errno);
        }
        bytes.resize(had + n);
        if (static_cast<std::size_t>(bytes.size()) > left) throw FileError(tooLarge);
        if (n == 0) break;
    }
    left -= static_cast<std::size_t>(bytes.size());
    return bytes;
}

bool IsVcfName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.size() < 5) return false;
    std::string end = name.substr(name.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
    return end == ".vcf";
}

}  // namespace

std::vector<VCard> ReadVCardFiles(const std::string& path) {
    if (path.empty()) throw FileError("Kein Dateiname angegeben: ein leerer Pfad bezeichnet keine Datei.");
    std::size_t left = MaxVCardBytes;
    struct stat st {};
    const UniqueFd top{OpenAt(AT_FDCWD, path, path, st)};
    if (S_ISREG(st.st_mode))
        return ParseVCards(ReadAll(top.get(), st, path, left, "\"" + path + "\" ist größer als 256 MiB: " + kTooLarge));
    if (!S_ISDIR(st.st_mode)) NotAFile(path);

    // A folder (vdirsyncer, khard): every *.vcf in it, in the order of the names, so that the
    // import does not depend on the order of the folder.
    const int listing = ::dup(top.get());
    if (listing < 0) CannotRead(path, errno);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing), &::closedir);
    if (!dir) {
        const int err = errno;
        ::close(listing);
        CannotRead(path, err);
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (IsVcfName(entry->d_name)) names.emplace_back(entry->d_name);
        errno = 0;
    }
    if (errno != 0) CannotRead(path, errno);
    std::sort(names.begin(), names.end());

    const std::string folderTooLarge =
        "Die vCard-Dateien in \"" + path + "\" sind zusammen größer als 256 MiB: " + kTooLarge;
    std::vector<VCard> cards;
    for (const std::string& name : names) {
        const std::string shown = path + (path.back() == '/' ? "" : "/") + name;
        struct stat fst {};
        const UniqueFd file{OpenAt(top.get(), name, shown, fst)};
        if (!S_ISREG(fst.st_mode)) NotAFile(shown);
        for (VCard& c : ParseVCards(ReadAll(file.get(), fst, shown, left, folderTooLarge)))
            cards.push_back(std::move(c));
    }
    return cards;
}
