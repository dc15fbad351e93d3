// Fresh windows for every test case, pointed at a data file in a temporary folder and at a
// fixed date, with the check mode's pause cut to nothing.
#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <string>
#include <vector>

#include "check/ausgabe.h"
#include "check/auswert.h"
#include "database/editform.h"
#include "shell/haupt.h"
#include "shell/info.h"
#include "shell/startup.h"

class WindowFixture {
public:
    void start() {
        dir_.reset(new QTemporaryDir);
        StartCheck = false;
        KeepCommandLine(0, nullptr);
        CreateWindows();
        Haupt->SetCheckPause(std::chrono::milliseconds(0));
        const QString path = dataPath();
        Ausgabe->SetDataFilePathSource([path] { return QFile::encodeName(path).toStdString(); });
        Ausgabe->SetClock(FixedToday({2024, 3, 13}));
    }
    void stop() {
        DestroyWindows();
        StartCheck = false;
        KeepCommandLine(0, nullptr);
        dir_.reset();
    }

    QString dataPath() const { return dir_->filePath(QStringLiteral("GEDENKOR.DAT")); }
    bool writeData(const QByteArray& bytes) const {
        QFile f(dataPath());
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    bool copyData(const QString& fixture) const {
        QFile::remove(dataPath());
        return QFile::copy(fixture, dataPath());
    }

    // The program started with these arguments (after its own path).
    static void commandLine(const std::vector<std::string>& args) {
        std::vector<const char*> argv{"gedenkor"};
        for (const auto& a : args) argv.push_back(a.c_str());
        KeepCommandLine(static_cast<int>(argv.size()), argv.data());
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};
