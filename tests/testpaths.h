// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// What the tests share about files: paths as the program's file functions take them, whole
// files read and written, and a temporary folder holding a data file.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <string>

// Whether this test was built with AddressSanitizer, which reserves terabytes of address
// space for its shadow memory: no cap on the address space can hold under it, and its
// LeakSanitizer stops a process that runs under ptrace (strace).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The bytes the system uses for the path.
inline std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The whole file; "<missing>" when it cannot be read, so that a failed comparison says why.
inline QByteArray ReadWholeFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the file's content; false when that failed.
inline bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// A temporary folder of its own for one test case, with the place of a GEDENKOR.DAT in it.
// The folder and everything in it go with the object.
class TempDataFolder {
public:
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    QString dataPath() const { return filePath(QStringLiteral("GEDENKOR.DAT")); }

    QByteArray readData() const { return ReadWholeFile(dataPath()); }
    bool writeData(const QByteArray& bytes) const { return WriteWholeFile(dataPath(), bytes); }
    // Copies a fixture file over the data file.
    bool copyData(const QString& fixture) const {
        QFile::remove(dataPath());
        return QFile::copy(fixture, dataPath());
    }

private:
    QTemporaryDir dir_;
};
