// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The packed list of lines: what it holds after every change, copies that share their bytes
// and still go their own ways, and the data file read into one and written from one.
#include <QTemporaryDir>
#include <QTest>

#include "core/datafilelock.h"
#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/entryupdate.h"
#include "core/packedlines.h"

using Lines = std::vector<std::string>;
Q_DECLARE_METATYPE(Lines)

namespace {

Lines held(const PackedLines& p) { return p.toVector(); }

std::string fileBytes(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    QVERIFY(f);
    QCOMPARE(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

}  // namespace

class TestPackedLines : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::string path(const char* name) const { return (dir_.path() + QLatin1Char('/') + name).toStdString(); }

private slots:
    void changesShowInTheList() {
        PackedLines p;
        QVERIFY(p.empty());
        p.push_back("eins");
        p.push_back("");
        p.push_back("zw", "ei");
        QCOMPARE(held(p), (Lines{"eins", "", "zwei"}));
        p.set(1, "neu");
        p.set(0, "");
        QCOMPARE(held(p), (Lines{"", "neu", "zwei"}));
        p.erase(0);
        QCOMPARE(held(p), (Lines{"neu", "zwei"}));
        QCOMPARE(p.at(1), std::string_view("zwei"));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, p.at(2));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, p.set(2, "x"));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, p.erase(2));
        QCOMPARE(held(p), (Lines{"neu", "zwei"}));
        p.clear();
        QVERIFY(p.empty());
        p.push_back("wieder");
        QCOMPARE(held(p), Lines{"wieder"});
    }

    void copiesShareTheBytesButNotTheChanges() {
        PackedLines mine(Lines{"a;1", "b;2", "c;3"});
        const PackedLines base = mine;
        PackedLines seen = base;
        mine.set(1, "B;2");
        mine.push_back("d;4");
        mine.erase(0);
        seen.push_back("x;9");
        QCOMPARE(held(mine), (Lines{"B;2", "c;3", "d;4"}));
        QCOMPARE(held(base), (Lines{"a;1", "b;2", "c;3"}));
        QCOMPARE(held(seen), (Lines{"a;1", "b;2", "c;3", "x;9"}));
        mine.clear();  // the copies keep the bytes they name
        QCOMPARE(held(base), (Lines{"a;1", "b;2", "c;3"}));
        QVERIFY(base == (Lines{"a;1", "b;2", "c;3"}));
        QVERIFY(base != seen);
        QVERIFY(base == PackedLines(Lines{"a;1", "b;2", "c;3"}));  // equal bytes, other blocks
    }

    void appendedStringsAreTheSameWhetherSharedOrCopied() {
        // From a list that shares the bytes only the place is taken; from another list the
        // bytes are copied. Either way the string is the same, and the source unchanged.
        const PackedLines read(Lines{"a;1", "b;2", "c;3"});
        PackedLines back = read.sharingBytes();
        QVERIFY(back.empty());
        back.append(read, 2);
        back.push_back("neu;4");
        back.append(read, 0);
        const PackedLines other(Lines{"x;9"});
        back.append(other, 0);
        QCOMPARE(held(back), (Lines{"c;3", "neu;4", "a;1", "x;9"}));
        QCOMPARE(held(read), (Lines{"a;1", "b;2", "c;3"}));
        PackedLines empty;
        empty.append(read, 1);
        QCOMPARE(held(empty), Lines{"b;2"});
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, back.append(read, 3));
    }

    void stringsOverTheBlocksStayWhole() {
        // Lines of every length up to the longest, well past one block: none is split or
        // overwritten where a block ends.
        PackedLines p;
        Lines expected;
        std::size_t total = 0;
        for (std::size_t i = 0; total < (std::size_t{3} << 20); ++i) {
            const std::size_t length = i % 7 == 0 ? (i * 7919) % PackedLines::MaxLength : i % 300;
            std::string line(length, static_cast<char>('a' + i % 26));
            if (!line.empty()) line.back() = static_cast<char>(0x80 + i % 100);
            p.push_back(line);
            expected.push_back(std::move(line));
            total += length;
        }
        p.push_back(std::string(PackedLines::MaxLength, 'x'));
        expected.emplace_back(PackedLines::MaxLength, 'x');
        QCOMPARE(p.size(), expected.size());
        QVERIFY(p == expected);
        // Too long: refused, and the list is as it was.
        QVERIFY_THROWS_EXCEPTION(std::length_error, p.push_back(std::string(PackedLines::MaxLength + 1, 'y')));
        QVERIFY_THROWS_EXCEPTION(std::length_error, p.set(0, std::string(PackedLines::MaxLength, 'y'), "y"));
        QVERIFY(p == expected);
    }

    void sortsInByteOrder_data() {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<Lines>("sorted");
        QTest::newRow("in order already") << Lines{"a", "b", "c"} << Lines{"a", "b", "c"};
        QTest::newRow("bytes past 0x7F after the letters, duplicates kept")
            << Lines{"\x81ller", "zeta", "M\x81", "Ma", "zeta", ""}
            << Lines{"", "Ma", "M\x81", "zeta", "zeta", "\x81ller"};
        QTest::newRow("a line before its longer self") << Lines{"ab;", "ab", "a"} << Lines{"a", "ab", "ab;"};
    }
    void sortsInByteOrder() {
        QFETCH(Lines, lines);
        PackedLines p(lines);
        SortEntryLines(p);
        QTEST(held(p), "sorted");
        SortEntryLines(lines);  // the same order as the data file's own sort
        QTEST(lines, "sorted");
    }

    void readsTheFileAsReadEntryLinesDoes() {
        const std::string file = path("GEDENKOR.DAT");
        std::string bytes = "Muster;Erika;;12;08;1964;7;2\r\nLF;only\nCR;only\r\r\n" + std::string(300, 'L') +
                            "\n\x1A" + "after;eof\r\nlast;without end";
        writeBytes(file, bytes);
        PackedLines p;
        QVERIFY(ReadEntryLines(file, p));
        QVERIFY(p == ReadEntryLines(file).lines);
        QCOMPARE(p.size(), ReadEntryLines(file).lines.size());
        QVERIFY(!ReadEntryLines(path("fehlt.DAT"), p));
        QVERIFY(p.empty());
    }

    void writesWhatTheVectorWriterWrites() {
        // Out of order, and more than one piece of the writer's.
        Lines lines;
        for (int i = 0; i < 5000; ++i)
            lines.push_back("Name" + std::to_string((i * 7919) % 5000) + ";Vor;;01;02;1960;3;1");
        lines.push_back(lines.front());
        const std::string packedFile = path("packed.DAT");
        const std::string vectorFile = path("vector.DAT");
        {
            const DataFileLock lock(packedFile);
            WriteEntryLines(lock, PackedLines(lines));
        }
        {
            const DataFileLock lock(vectorFile);
            WriteEntryLines(lock, lines);
        }
        QVERIFY(fileBytes(packedFile).size() > (std::size_t{1} << 17));
        QCOMPARE(fileBytes(packedFile), fileBytes(vectorFile));
    }
};

QTEST_APPLESS_MAIN(TestPackedLines)
#include "test_packedlines.moc"
