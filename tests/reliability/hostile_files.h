// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Data files no editor would write: the makers that put each one under the data file's
// name, shared by the tests that feed them to the check and to the windows.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>

namespace hostile {

using Maker = bool (*)(const QString& path);

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Random bytes from a fixed seed: the same garbage on every run.
inline bool garbage(const QString& path) {
    QRandomGenerator rng(20240313);
    QByteArray bytes(256 * 1024, '\0');
    for (char& c : bytes) c = static_cast<char>(rng.bounded(256));
    return writeBytes(path, bytes);
}

inline bool nulBytes(const QString& path) {
    static const char bytes[] = "\0\0\0\r\nA\0B;C;X;13;03;1960;3;1\r\n\0";
    return writeBytes(path, QByteArray(bytes, sizeof bytes - 1));
}

// One entry due today whose last field runs on for 10 MB without a line end.
inline bool tenMegabyteLine(const QString& path) {
    return writeBytes(path, QByteArray("A;B;X;13;03;1960;3;1") + QByteArray(10 * 1024 * 1024, 'x'));
}

inline bool millionEmptyLines(const QString& path) { return writeBytes(path, QByteArray("\r\n").repeated(1000000)); }

inline bool onlyLineEnds(const QString& path) {
    return writeBytes(path, QByteArray("\r\n\r\n\x1A\r\r\n\n\x1A\x1A").repeated(100000));
}

// Code page 850 draws 0x01 to 0x1F and 0x7F as pictures, but they are control characters
// to a terminal and to most widgets: an escape sequence and a bell among them.
inline bool cp850Controls(const QString& path) {
    return writeBytes(path, QByteArray("\x01\x07\x08\x1B[2J\x7F;\x0C\x0E\x1F\xFF\x81;\tArt;13;03;1960;3;1\r\n"));
}

inline bool folder(const QString& path) { return QDir().mkdir(path); }

// A FIFO with no writer: an ordinary open would wait for one for ever.
inline bool fifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// A device that never ends.
inline bool endlessDevice(const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); }

inline bool linkToItself(const QString& path) { return QFile::link(path, path); }

// While it lives, a file at path keeps appearing (a hard link to source, so always whole)
// and vanishing again, as fast as the system allows.
class ComingAndGoing {
public:
    ComingAndGoing(const QString& source, const QString& path)
        : source_(QFile::encodeName(source)), path_(QFile::encodeName(path)), thread_([this] {
              while (!stop_) {
                  ::link(source_.constData(), path_.constData());
                  ::unlink(path_.constData());
              }
          }) {}
    ~ComingAndGoing() {
        stop_ = true;
        thread_.join();
    }
    ComingAndGoing(const ComingAndGoing&) = delete;
    ComingAndGoing& operator=(const ComingAndGoing&) = delete;

private:
    const QByteArray source_, path_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// What lies in a folder, with the contents of its regular files, to show that nothing was
// written there. FIFOs and devices are named, never opened.
inline QStringList snapshot(const QString& dir) {
    QStringList out;
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        QString line = e.fileName();
        if (e.isSymLink()) {
            line += QStringLiteral(" -> ") + e.symLinkTarget();
        } else if (e.isFile()) {
            QFile f(e.filePath());
            if (f.open(QIODevice::ReadOnly))
                line += QStringLiteral(" ") + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
            line += QStringLiteral(" ") + QString::number(e.lastModified().toMSecsSinceEpoch());
        } else if (e.isDir()) {
            line += QStringLiteral("/ ") + QString::number(QDir(e.filePath()).count());
        }
        out << line;
    }
    return out;
}

}  // namespace hostile

Q_DECLARE_METATYPE(hostile::Maker)
