// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
//
// Where GEDENKOR.DAT lives by each rule, and the folder the user rule makes at the first save.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <optional>

#include "core/datalocation.h"
#include "core/entryupdate.h"
#include "core/fileerror.h"
#include "tests/testpaths.h"

namespace {

// Sets (or, with nullopt, removes) an environment variable for one scope.
class ScopedEnv {
public:
    // A nullopt value removes the variable, while an empty QByteArray sets it to the empty string;
    // the tests need both states. The earlier value is saved before either call changes it.
    ScopedEnv(const char* name, const std::optional<QByteArray>& value) : name_(name) {
        // The bytes are copied because the pointer from getenv may no longer hold the old value
        // after setenv or unsetenv.
        if (const char* old = std::getenv(name)) old_ = QByteArray(old);
        if (value)
            ::setenv(name, value->constData(), 1);
        else
            ::unsetenv(name);
    }
    // Restoring in the destructor also covers the early return that a failed QCOMPARE makes, so
    // one row's environment does not leak into the next.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->constData(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    // Empty optional means the variable was not set before, which is kept apart from set but
    // empty.
    std::optional<QByteArray> old_;
};

// Returns -1 when stat fails, so a missing path fails a comparison with any real mode.
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    // The mask drops the file type bits: a folder with st_mode 040700 gives 0700.
    return static_cast<int>(st.st_mode & 07777);
}

}  // namespace

using OptBytes = std::optional<QByteArray>;
// Qt Test needs the metatype to hold this type in a data column and fetch it again.
Q_DECLARE_METATYPE(OptBytes)

class TestDataLocation : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Any configured text other than "user" is expected to mean BesideProgram.
    void builtRuleIsTheConfiguredOne() {
        // The build option reaches the core: what CMake was told is what the core does.
        const DataLocation expected =
            QByteArray(GEDENKOR_TEST_DATA_LOCATION) == "user" ? DataLocation::User : DataLocation::BesideProgram;
        QCOMPARE(BuiltDataLocation(), expected);
        QCOMPARE(DataFilePath(), DataFilePathFor(expected));
    }

    void besideProgram() {
        // The canonical path has symbolic links resolved, so the expected folder is the real one
        // even if the build folder is reached through a link.
        const QString folder = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
        QCOMPARE(QString::fromStdString(DataFilePathFor(DataLocation::BesideProgram)),
                 folder + QStringLiteral("/GEDENKOR.DAT"));
    }

    void userFolder_data() {
        QTest::addColumn<OptBytes>("xdgDataHome");
        QTest::addColumn<OptBytes>("home");
        QTest::addColumn<QString>("expected");  // "PASSWD" stands for the user database's home
        QTest::newRow("XDG_DATA_HOME absolute")
            << OptBytes("/srv/daten") << OptBytes("/home/anna") << QStringLiteral("/srv/daten/gedenkor/GEDENKOR.DAT");
        QTest::newRow("XDG_DATA_HOME unset")
            << OptBytes() << OptBytes("/home/anna") << QStringLiteral("/home/anna/.local/share/gedenkor/GEDENKOR.DAT");
        QTest::newRow("XDG_DATA_HOME empty") << OptBytes("") << OptBytes("/home/anna")
                                             << QStringLiteral("/home/anna/.local/share/gedenkor/GEDENKOR.DAT");
        // A relative value falls through to HOME, just as an unset or empty one does.
        QTest::newRow("XDG_DATA_HOME relative is ignored")
            << OptBytes("daten") << OptBytes("/home/anna")
            << QStringLiteral("/home/anna/.local/share/gedenkor/GEDENKOR.DAT");
        // Guards the join: "/" plus "/.local/share" must not give a path that starts with two
        // slashes.
        QTest::newRow("home is the root")
            << OptBytes() << OptBytes("/") << QStringLiteral("/.local/share/gedenkor/GEDENKOR.DAT");
        QTest::newRow("HOME unset: the user database") << OptBytes() << OptBytes() << QStringLiteral("PASSWD");
        QTest::newRow("HOME relative: the user database") << OptBytes() << OptBytes("anna") << QStringLiteral("PASSWD");
        QTest::newRow("blank and umlaut kept as bytes")
            << OptBytes("/home/Jörg Müller/daten") << OptBytes("/home/x")
            << QStringLiteral("/home/Jörg Müller/daten/gedenkor/GEDENKOR.DAT");
    }
    void userFolder() {
        QFETCH(OptBytes, xdgDataHome);
        QFETCH(OptBytes, home);
        QFETCH(QString, expected);
        // This expectation depends on the account running the test, so it is worked out here
        // instead of in the table.
        if (expected == QLatin1String("PASSWD")) {
            const struct passwd* pw = ::getpwuid(::getuid());
            if (!pw || pw->pw_dir[0] != '/') QSKIP("this user has no home folder in the user database");
            expected = QString::fromLocal8Bit(pw->pw_dir) + QStringLiteral("/.local/share/gedenkor/GEDENKOR.DAT");
            // A home of "/" would give "//.local/share/..."; this folds it to the single slash the
            // result must have.
            expected.replace(QStringLiteral("//"), QStringLiteral("/"));
        }
        ScopedEnv xdg("XDG_DATA_HOME", xdgDataHome);
        ScopedEnv h("HOME", home);
        QCOMPARE(QString::fromStdString(DataFilePathFor(DataLocation::User)), expected);
    }

    void createMissingFolders() {
        const QString deep = dir_.filePath(QStringLiteral("a/b/c"));
        // The chmod after mkpath fixes the mode at 0755 whatever the umask, so the later check can
        // tell an untouched folder from one set to 0700.
        QDir().mkpath(dir_.filePath(QStringLiteral("a")));
        ::chmod(QFile::encodeName(dir_.filePath(QStringLiteral("a"))).constData(), 0755);
        CreateMissingFolders(NativePath(deep));
        QCOMPARE(modeOf(dir_.filePath(QStringLiteral("a/b"))), 0700);
        QCOMPARE(modeOf(deep), 0700);
        QCOMPARE(modeOf(dir_.filePath(QStringLiteral("a"))), 0755);  // what was there stays as it was
        CreateMissingFolders(NativePath(deep));                      // twice is fine
        QCOMPARE(modeOf(deep), 0700);
    }

    void createMissingFoldersRefusesAFileInTheWay() {
        const QString file = dir_.filePath(QStringLiteral("datei"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The file stands in the way once as the last part of the path and once as a parent; the
        // error must contain the file's path in both cases.
        for (const QString& folder : {file, file + QStringLiteral("/gedenkor")}) {
            try {
                CreateMissingFolders(NativePath(folder));
                QFAIL(qPrintable(folder + QStringLiteral(" was taken for a folder")));
            } catch (const FileError& e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains(file), e.what());
            }
        }
    }

    // The first save of the user rule makes the folder, 0700; a save to any other path
    // never makes a folder, in either build.
    void firstSaveMakesTheFolder() {
        // Both "erste" and "daten" are missing, so the save has several levels to make. The test
        // slots share dir_, so each uses names of its own there.
        const QString xdg = dir_.filePath(QStringLiteral("erste/daten"));
        // Must be set before DataFilePath and DataFilePathFor are called below, since the user
        // rule reads the variable.
        ScopedEnv env("XDG_DATA_HOME", QFile::encodeName(xdg));
        const QString elsewhere = dir_.filePath(QStringLiteral("fehlt/GEDENKOR.DAT"));
        QVERIFY_THROWS_EXCEPTION(FileError, WriteEntryLines(NativePath(elsewhere), {"A;B;;01;01;1960;3;1"}));
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("fehlt"))));
        // Even when handed the user rule's own path, EnsureDataFolder must make nothing in a build
        // with the other rule.
        if (BuiltDataLocation() != DataLocation::User) {
            EnsureDataFolder(DataFilePathFor(DataLocation::User));
            QVERIFY(!QFileInfo::exists(xdg));  // this build keeps the file beside the program
            return;
        }
        WriteEntryLines(DataFilePath(), {"A;B;;01;01;1960;3;1"});
        QCOMPARE(modeOf(xdg + QStringLiteral("/gedenkor")), 0700);
        QCOMPARE(modeOf(xdg), 0700);
        QFile saved(xdg + QStringLiteral("/gedenkor/GEDENKOR.DAT"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The line was passed without an ending; the file must hold it with CR LF, and opening
        // without text mode keeps those bytes visible.
        QCOMPARE(saved.readAll(), QByteArray("A;B;;01;01;1960;3;1\r\n"));
    }
};

// Supplies the QCoreApplication that applicationDirPath needs, without requiring a display.
QTEST_GUILESS_MAIN(TestDataLocation)
#include "test_datalocation.moc"
