// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The account file and the sync state as text: what is taken, what is refused with which
// line named, that writing and reading again gives the same accounts, and the rule of the
// failed days that the daily notification tells once.
#include <QTest>

#include "core/accounts.h"

// Feeds account files, account names and sync states to their parsers as text in memory and
// compares results and messages. The parse and name cases come from the matching _data functions;
// the other tests build accounts or records and send them through writer and reader, or through
// RecordSyncRun. Days are plain numbers given by the test, so nothing depends on the clock. A
// SyncRecord is changed in place through the reference SyncRecordOf gives, so the order of the
// calls is the history being tested.
class TestAccounts : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("accounts");  // -1: refused
        QTest::addColumn<QString>("why");
        const QByteArray one = "[erika]\nserver = https://cloud.example.org/\nuser = erika\n";
        QTest::newRow("empty") << QByteArray() << 0 << "";
        QTest::newRow("comments only") << QByteArray("# nichts\n\n   \n") << 0 << "";
        QTest::newRow("one") << one << 1 << "";
        // Mixes CR LF with plain LF, and blanks around keys and values with none; all of it must
        // read alike.
        QTest::newRow("two, CR LF, blanks")
            << QByteArray("[a]\r\n  server=https://a/ \r\nuser = x\r\n[b]\nserver = http://127.0.0.1:5232/\nuser = y\n")
            << 2 << "";
        QTest::newRow("byte order mark of an editor") << QByteArray("\xEF\xBB\xBF") + one << 1 << "";
        // "addressbook" may be repeated and collects addresses, whereas a second "server" is
        // refused further down.
        QTest::newRow("books and calendar")
            << one +
                   "addressbook = https://c/a/\naddressbook = https://c/b/\ncalendar = https://c/j/\npassword = netrc\n"
            << 1 << "";
        // An unknown key is an error and not skipped, so a typing mistake cannot quietly drop a
        // setting.
        QTest::newRow("misspelt key") << one + "sever = https://x/\n"
                                      << -1 << "Zeile 4: unbekannter Schlüssel \"sever\"";
        QTest::newRow("password itself") << one + "password = geheim\n"
                                         << -1 << "Zeile 4: \"password\" ist \"keyring\"";
        QTest::newRow("no user") << QByteArray("[a]\nserver = https://a/\n") << -1
                                 << "am Ende: dem Konto \"a\" fehlt \"user";
        QTest::newRow("no server before next")
            << QByteArray("[a]\nuser = x\n[b]\n") << -1 << "Zeile 3: dem Konto \"a\" fehlt \"server";
        QTest::newRow("pair before section") << QByteArray("user = x\n") << -1 << "Zeile 1: vor dem ersten [NAME]";
        QTest::newRow("nonsense line") << one + "hallo\n" << -1 << "Zeile 4: \"hallo\" ist weder";
        QTest::newRow("bad name") << QByteArray("[a b]\n") << -1 << "Zeile 1: \"a b\" ist kein Kontoname";
        QTest::newRow("twice") << one + one << -1 << "Zeile 4: das Konto \"erika\" steht zweimal";
        QTest::newRow("server twice") << one + "server = https://y/\n" << -1 << "Zeile 4: \"server\" steht zweimal";
        QTest::newRow("not an address") << one + "calendar = cloud/j\n"
                                        << -1 << "Zeile 4: \"cloud/j\" ist keine Adresse";
        // The literal is split because "\x01b" would be read as the single character 0x1B. "user2"
        // is no known key either, so the row also shows that control characters are looked for
        // first.
        QTest::newRow("control character") << one +
                                                  "user2 = a\x01"
                                                  "b\n"
                                           << -1 << "Zeile 4: enthält ein Steuerzeichen";
        QTest::newRow("open heading") << QByteArray("[erika\n") << -1 << "Zeile 1: \"[erika\" ist keine Überschrift";
    }
    void parse() {
        QFETCH(QByteArray, text);
        QFETCH(int, accounts);
        QFETCH(QString, why);
        // Starts with one account in it: a refused text must leave it there, and an accepted one
        // must replace it, so the empty text gives 0 accounts and not 1.
        std::vector<Account> out{Account{}};
        std::string reason;
        const bool ok =
            ParseAccounts(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), out, reason);
        QCOMPARE(ok, accounts >= 0);
        if (ok) {
            QCOMPARE(static_cast<int>(out.size()), accounts);
        } else {
            QCOMPARE(out.size(), std::size_t{1});  // untouched
            // Only the start of the message is compared, which lets the wanted texts stop in the
            // middle of a sentence.
            QVERIFY2(QString::fromStdString(reason).startsWith(why), reason.c_str());
        }
    }

    // A password typed into the file by mistake is refused without being shown: the message
    // goes to the terminal and, from the daily unit, to the journal.
    void aPasswordInTheFileIsNotRepeated() {
        const std::string text = "[erika]\nserver = https://cloud.example.org/\nuser = erika\npassword = Geh3im!\n";
        std::vector<Account> out;
        std::string reason;
        QVERIFY(!ParseAccounts(text, out, reason));
        QVERIFY2(QString::fromStdString(reason).startsWith("Zeile 4: \"password\" ist \"keyring\""), reason.c_str());
        QVERIFY2(reason.find("Geh3im") == std::string::npos, reason.c_str());
        // Written as in other files ("password: …", netrc's "password …"): the line is not shown.
        for (const char* line : {"password: Geh3im!", "Passwort Geh3im!"}) {
            // Emptied so that the message of the round before cannot satisfy the checks.
            reason.clear();
            QVERIFY(
                !ParseAccounts("[erika]\nserver = https://c/\nuser = erika\n" + std::string(line) + "\n", out, reason));
            // Other lines without "=" are quoted, as "hallo" is in parse_data; here "die Zeile"
            // stands in place of the text.
            QVERIFY2(QString::fromStdString(reason).startsWith("Zeile 4: die Zeile ist weder"), reason.c_str());
            QVERIFY2(reason.find("Geh3im") == std::string::npos, reason.c_str());
        }
    }
    void writtenAccountsReadBackTheSame() {
        Account a;
        a.name = "erika@cloud.example.org";
        a.server = "https://cloud.example.org/";
        a.user = "erika";
        a.addressBooks = {"https://cloud.example.org/dav/a/", "https://cloud.example.org/dav/b/"};
        a.calendar = "https://cloud.example.org/dav/j/";
        // The opposite of the first account in its optional parts: no address book, no calendar,
        // and netrc for the password.
        Account b;
        b.name = "radi";
        b.server = "http://127.0.0.1:5232/";
        b.user = "x";
        b.secret = SecretPlace::Netrc;
        const std::string text = FormatAccounts({a, b});
        std::vector<Account> back;
        std::string why;
        QVERIFY2(ParseAccounts(text, back, why), why.c_str());
        QCOMPARE(back.size(), std::size_t{2});
        QCOMPARE(back[0].name, a.name);
        QCOMPARE(back[0].addressBooks, a.addressBooks);
        QCOMPARE(back[0].calendar, a.calendar);
        // The test never set this field: Keyring is the default and must survive the writing and
        // reading.
        QVERIFY(back[0].secret == SecretPlace::Keyring);
        QVERIFY(back[1].secret == SecretPlace::Netrc);
        QVERIFY(back[1].calendar.empty());
    }

    void accountNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("address") << "erika@cloud.example.org" << true;
        QTest::newRow("plain") << "radi" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "a b" << false;
        // Dashes and dots are refused only at the start; the dots within the address above are
        // allowed.
        QTest::newRow("dash first") << "-x" << false;
        QTest::newRow("dot first") << ".x" << false;
        QTest::newRow("slash") << "a/b" << false;
        // 64 characters are the longest name allowed, and both sides of the limit are tried.
        QTest::newRow("65 characters") << QString(65, 'a') << false;
        QTest::newRow("64 characters") << QString(64, 'a') << true;
    }
    void accountNames() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(IsValidAccountName(name.toStdString()), valid);
    }

    void syncStateReadsBackAndRefusesOthers() {
        std::vector<SyncRecord> records;
        // The line break in the error text would split the entry in a format read line by line; it
        // comes back as a blank, "Zeile zwei".
        RecordSyncRun(SyncRecordOf(records, "a"), 100, "2027-01-02 09:00", false, "Zeile\nzwei");
        RecordSyncRun(SyncRecordOf(records, "b"), 100, "2027-01-02 09:00", true, {});
        std::vector<SyncRecord> back;
        std::string why;
        QVERIFY2(ParseSyncState(FormatSyncState(records), back, why), why.c_str());
        QCOMPARE(back.size(), std::size_t{2});
        QCOMPARE(back[0].lastError, std::string("Zeile zwei"));
        QCOMPARE(back[0].failedDays, std::int64_t{1});
        QVERIFY(!back[0].lastOk);
        QVERIFY(back[1].lastOk);
        // An empty state is refused, unlike an empty account file, which is valid and holds no
        // accounts.
        QVERIFY(!ParseSyncState("", back, why));
        QCOMPARE(why, std::string("ist leer"));
        QVERIFY(!ParseSyncState("gedenkor sync-state 1\n[a]\nok = vielleicht\n", back, why));
        QVERIFY2(why.rfind("Zeile 3: ", 0) == 0, why.c_str());
    }

    // Three days of failure in a row are told once; a second failure on one day counts that
    // day once; only a success starts the count again.
    void failedDaysAreToldOnceAfterThree() {
        std::vector<SyncRecord> records;
        // The reference points into the vector, so no other record may be added while it is in
        // use.
        SyncRecord& r = SyncRecordOf(records, "a");
        RecordSyncRun(r, 10, "t", false, "x");
        RecordSyncRun(r, 10, "t", false, "x");
        RecordSyncRun(r, 11, "t", false, "x");
        // Three failed runs but two days: the second run on day 10 adds nothing.
        QCOMPARE(r.failedDays, std::int64_t{2});
        QVERIFY(!SyncFailuresToTell(r));
        RecordSyncRun(r, 13, "t", false, "x");  // day 12 the machine was off
        // The failures of days 10, 11 and 13 count as three in a row: a day without a run neither
        // counts nor breaks the row.
        QCOMPARE(r.failedDays, std::int64_t{3});
        QVERIFY(SyncFailuresToTell(r));
        // Set by the test in place of whoever tells the user; the failure on day 14 must then stay
        // quiet.
        r.told = true;
        RecordSyncRun(r, 14, "t", false, "x");
        QVERIFY(!SyncFailuresToTell(r));
        // One success clears both the count and the mark, so a later series can be told again.
        RecordSyncRun(r, 15, "t", true, {});
        QCOMPARE(r.failedDays, std::int64_t{0});
        QVERIFY(!r.told);
        // Days 16, 17 and 18 make three new failures, enough for another message.
        for (std::int64_t d = 16; d < 19; ++d) RecordSyncRun(r, d, "t", false, "y");
        QVERIFY(SyncFailuresToTell(r));
    }
};

QTEST_GUILESS_MAIN(TestAccounts)
#include "test_accounts.moc"
