/*
 * Tests TCABFile by building cabinets from files in a temporary folder and checking them three
 * ways: CabinetDirectory parses the header and directory, and the cabextract and gcab tools test
 * and extract the archive. The cases cover contents and modification times coming back unchanged,
 * the fixed header settings, and names and attribute bits for various paths and permissions. They
 * also cover coded ECABFileError failures that leave an earlier archive in place, and the check
 * that no temporary file outlives a build.
 */
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "support/CabinetReader.h"
#include "support/CABFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Text that compresses well, different for every seed.
QByteArray TextData(qsizetype size, int seed)
{
    // Every line carries the seed and a running number, so files differ from each other yet repeat
    // enough to shrink; the last line is cut off at size.
    QByteArray out;
    int line = 0;
    while (out.size() < size)
        out += QStringLiteral("%1 - Zeile %2: Start GetPrinterlist, vor Ps To PDF\r\n").arg(seed).arg(++line).toUtf8();
    out.truncate(size);
    return out;
}

// Data that does not compress.
QByteArray RandomData(qsizetype size, quint32 seed)
{
    // A fixed seed gives the same bytes on every run, so a failing case can be repeated.
    QRandomGenerator random(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char(random.bounded(256));
    return out;
}

}  // namespace

class TestCABFile : public QObject {
    Q_OBJECT
private slots:
    void extractsToTheSameBytesAndTimes_data()
    {
        // Columns: file sizes in the order added, random or text content, compression type and the
        // number of folders the directory must show.
        QTest::addColumn<QList<qsizetype>>("sizes");
        QTest::addColumn<bool>("random");
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("folders");

        QTest::newRow("small text files") << QList<qsizetype>{120, 0, 3000} << false << int(typMSZIP) << 1;
        // MSZIP blocks hold at most 32768 bytes, so these sizes make blocks that start in one file
        // and end in the next, and include a file of exactly one block.
        QTest::newRow("blocks spanning files")
            << QList<qsizetype>{40000, 70000, 32768, 1} << false << int(typMSZIP) << 1;
        QTest::newRow("data that does not shrink") << QList<qsizetype>{100000, 5} << true << int(typMSZIP) << 1;
        // 1 MB that does not shrink fills more than one folder.
        QTest::newRow("beyond the folder threshold") << QList<qsizetype>{1000000, 20000} << true << int(typMSZIP) << 2;
        QTest::newRow("uncompressed") << QList<qsizetype>{50000, 17} << false << int(typNone) << 1;
    }

    void extractsToTheSameBytesAndTimes()
    {
        QFETCH(QList<qsizetype>, sizes);
        QFETCH(bool, random);
        QFETCH(int, compression);
        QFETCH(int, folders);

        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("in")));
        TCABFile cab;
        cab.CompressionType = TCompressionType(compression);
        QList<QByteArray> contents;
        QList<QDateTime> times;
        for (int i = 0; i < sizes.size(); ++i) {
            const QString path = dir.filePath(QStringLiteral("in/file%1.dat").arg(i));
            // Random data is seeded with i + 1, text with i, so no two files share contents.
            contents << (random ? RandomData(sizes[i], quint32(i + 1)) : TextData(sizes[i], i));
            // Odd seconds included: they come back as the even second before.
            times << QDateTime(QDate(2019 + i, 3 + i, 4), QTime(5, 6 + i, 7 + i));
            QVERIFY(TestFiles::WriteFile(path, contents.last(), times.last()));
            cab.Add(path);
        }
        cab.CABFile = dir.filePath(QStringLiteral("out.cab"));
        QVERIFY(cab.Build());

        const CabinetDirectory directory = CabinetDirectory::Read(cab.CABFile);
        QVERIFY(directory.valid);
        QCOMPARE(directory.folders.size(), folders);
        for (const auto& folder : directory.folders)
            QCOMPARE(int(folder.compression), compression == typNone ? 0 : 1);
        QCOMPARE(directory.files.size(), sizes.size());

        QByteArray output;
        // The -t option tests the archive without extracting it; exit status 0 means every file
        // passed.
        QCOMPARE(RunTool(QStringLiteral("cabextract"), {QStringLiteral("-t"), cab.CABFile}, &output), 0);
        const QString outDir = dir.filePath(QStringLiteral("out"));
        QCOMPARE(RunTool(QStringLiteral("cabextract"),
                         {QStringLiteral("-q"), QStringLiteral("-d"), outDir, cab.CABFile}, &output),
                 0);
        for (int i = 0; i < sizes.size(); ++i) {
            const QString extracted = outDir + QStringLiteral("/file%1.dat").arg(i);
            QVERIFY2(TestFiles::ReadFile(extracted) == contents[i], qPrintable(extracted));
            // For i = 0 the file written at 05:06:07 is compared with 05:06:06.
            QCOMPARE(QFileInfo(extracted).lastModified(), DosRounded(times[i]));
        }

        // gcab reads it too and gives the same bytes.
        QCOMPARE(RunTool(QStringLiteral("gcab"), {QStringLiteral("-t"), cab.CABFile}, &output), 0);
        for (int i = 0; i < sizes.size(); ++i)
            QVERIFY(output.contains(QStringLiteral("file%1.dat").arg(i).toUtf8()));
        const QString gcabDir = dir.filePath(QStringLiteral("gcab"));
        // gcab -C changes into the folder, which must exist beforehand.
        QVERIFY(QDir().mkpath(gcabDir));
        QCOMPARE(RunTool(QStringLiteral("gcab"), {QStringLiteral("-x"), QStringLiteral("-C"), gcabDir, cab.CABFile}),
                 0);
        for (int i = 0; i < sizes.size(); ++i)
            QVERIFY(TestFiles::ReadFile(gcabDir + QStringLiteral("/file%1.dat").arg(i)) == contents[i]);
    }

    void headerCarriesTheCabinetSettings()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("system.txt"));
        QVERIFY(TestFiles::WriteFile(file, TextData(500, 1), QDateTime::currentDateTime()));
        TCABFile cab;
        cab.Add(file);
        cab.CABFile = dir.filePath(QStringLiteral("SupportInfo.CAB"));
        QVERIFY(cab.Build());

        const QByteArray bytes = TestFiles::ReadFile(cab.CABFile);
        QVERIFY(bytes.startsWith("MSCF"));
        // The set identifier 12345 sits at offset 32, little-endian.
        QCOMPARE(quint8(bytes[32]), quint8(12345 & 0xff));
        QCOMPARE(quint8(bytes[33]), quint8(12345 >> 8));
        const CabinetDirectory directory = CabinetDirectory::Read(cab.CABFile);
        QCOMPARE(directory.setId, quint16(12345));
        QCOMPARE(directory.cabinetIndex, quint16(0));
        QCOMPARE(directory.flags, quint16(0));  // no neighbours, no reserved areas
        // The size field of the header must equal the whole file length.
        QCOMPARE(directory.cabinetSize, quint32(bytes.size()));
        QCOMPARE(directory.versionMajor, quint8(1));
        QCOMPARE(directory.versionMinor, quint8(3));
    }

    void namesAndAttributes_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("relPath");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<QByteArray>("nameInCabinet");
        QTest::addColumn<int>("attributes");
        QTest::addColumn<QString>("extractedAs");

        // Without WriteOwner a file counts as read-only and gets attribute bit 0x01 on top of the
        // archive bit 0x20, giving 0x21.
        const int rw = int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        const int ro = int(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        const int exe = rw | int(QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        QTest::newRow("bare name") << "settings.ini"
                                   << "" << rw << QByteArray("settings.ini") << 0x20 << "settings.ini";
        QTest::newRow("read-only") << "protokoll.txt"
                                   << "" << ro << QByteArray("protokoll.txt") << 0x21 << "protokoll.txt";
        // A leading dot makes the file hidden, bit 0x02.
        QTest::newRow("hidden") << ".versteckt"
                                << "" << rw << QByteArray(".versteckt") << 0x22 << ".versteckt";
        // Execute permissions must not set the executable bit 0x40.
        QTest::newRow("executable is not marked") << "run.sh"
                                                  << "" << exe << QByteArray("run.sh") << 0x20 << "run.sh";
        QTest::newRow("folder in the cabinet") << "a.txt"
                                               << "logs" << rw << QByteArray("logs\\a.txt") << 0x20 << "logs/a.txt";
        // A RelPath that already ends with a backslash gets no second one, and forward slashes
        // become backslashes, as "x/y" turns into "x\y\a.txt".
        QTest::newRow("folder with separator") << "a.txt"
                                               << "logs\\" << rw << QByteArray("logs\\a.txt") << 0x20 << "logs/a.txt";
        QTest::newRow("nested folder") << "a.txt"
                                       << "x/y" << rw << QByteArray("x\\y\\a.txt") << 0x20 << "x/y/a.txt";
        // A name outside ASCII is stored as UTF-8 and flagged with bit 0x80, hence 0xa0 together
        // with the archive bit.
        QTest::newRow("non-ASCII name") << QStringLiteral("Übersicht.txt") << "" << rw
                                        << QStringLiteral("Übersicht.txt").toUtf8() << 0xa0
                                        << QStringLiteral("Übersicht.txt");
    }

    void namesAndAttributes()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, relPath);
        QFETCH(int, permissions);
        QFETCH(QByteArray, nameInCabinet);
        QFETCH(int, attributes);
        QFETCH(QString, extractedAs);

        QTemporaryDir dir;
        // The file lies two folders deep, so the stored name shows that only the bare name and
        // RelPath go into the cabinet.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("deep/inside")));
        const QString path = dir.filePath(QStringLiteral("deep/inside/") + fileName);
        // An even second, so the DOS time stores it exactly and the comparison below needs no
        // rounding.
        QVERIFY(TestFiles::WriteFile(path, "inhalt\r\n", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 6))));
        QVERIFY(QFile::setPermissions(path, QFile::Permissions(permissions)));

        TCABFile cab;
        cab.Add(path, relPath);
        cab.CABFile = dir.filePath(QStringLiteral("out.cab"));
        QVERIFY(cab.Build());

        const CabinetDirectory directory = CabinetDirectory::Read(cab.CABFile);
        QCOMPARE(directory.files.size(), 1);
        QCOMPARE(directory.files[0].name, nameInCabinet);
        QCOMPARE(int(directory.files[0].attributes), attributes);
        QCOMPARE(directory.files[0].Modified(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 6)));

        const QString outDir = dir.filePath(QStringLiteral("out"));
        QCOMPARE(
            RunTool(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-d"), outDir, cab.CABFile}),
            0);
        // The extractor turns the stored backslashes into folders, so extractedAs uses '/'.
        QCOMPARE(TestFiles::ReadFile(outDir + '/' + extractedAs), QByteArray("inhalt\r\n"));
    }

    void failuresRaiseTheirMessage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        QTest::newRow("missing file") << "missing" << 1 << "Failure opening file to be stored in cabinet";
        QTest::newRow("unreadable file") << "directory" << 2 << "Failure reading file to be stored in cabinet";
        QTest::newRow("LZX") << "lzx" << 5 << "Unknown compression type";
        QTest::newRow("target not writable") << "target" << 6 << "Could not create cabinet file";
    }

    void failuresRaiseTheirMessage()
    {
        QFETCH(QString, fault);
        QFETCH(int, code);
        QFETCH(QString, message);

        QTemporaryDir dir;
        // The good file makes the cabinet valid on its own, so each case fails only through its
        // one fault.
        const QString good = dir.filePath(QStringLiteral("good.txt"));
        QVERIFY(TestFiles::WriteFile(good, "gut", QDateTime::currentDateTime()));
        // A regular file used as a folder below makes the target path impossible to create.
        const QString blocker = dir.filePath(QStringLiteral("blocker"));
        QVERIFY(TestFiles::WriteFile(blocker, "a file where a folder should be", QDateTime::currentDateTime()));

        TCABFile cab;
        cab.Add(good);
        cab.CABFile = dir.filePath(QStringLiteral("out.cab"));
        // An archive of an earlier call stays as it was when a new one fails.
        QVERIFY(TestFiles::WriteFile(cab.CABFile, "older archive", QDateTime::currentDateTime()));

        if (fault == QLatin1String("missing"))
            cab.Add(dir.filePath(QStringLiteral("not-there.txt")));
        else if (fault == QLatin1String("directory"))
            cab.Add(dir.path());
        else if (fault == QLatin1String("lzx"))
            cab.CompressionType = typLZX;
        else if (fault == QLatin1String("target"))
            cab.CABFile = blocker + QStringLiteral("/out.cab");

        bool raised = false;
        try {
            cab.Build();
        } catch (const ECABFileError& e) {
            raised = true;
            QCOMPARE(e.Code(), code);
            QCOMPARE(e.Message(), message);
            // ExceptionText must give the same text as Message for this exception type.
            QCOMPARE(ExceptionText(e), message);
        }
        QVERIFY(raised);
        QCOMPARE(TestFiles::ReadFile(dir.filePath(QStringLiteral("out.cab"))), QByteArray("older archive"));
    }

    void leavesNoTemporaryFilesBehind()
    {
        QTemporaryDir dir;
        const QString temp = dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        // TMPDIR points to a folder of the test's own, so any leftover temporary file of the
        // builds shows up there.
        qputenv("TMPDIR", temp.toLocal8Bit());

        const QString file = dir.filePath(QStringLiteral("a.txt"));
        // 70000 bytes need three MSZIP blocks.
        QVERIFY(TestFiles::WriteFile(file, TextData(70000, 3), QDateTime::currentDateTime()));
        TCABFile ok;
        ok.Add(file);
        ok.CABFile = dir.filePath(QStringLiteral("ok.cab"));
        ok.Build();
        TCABFile failing;
        failing.Add(file);
        failing.Add(dir.filePath(QStringLiteral("missing.txt")));
        failing.CABFile = dir.filePath(QStringLiteral("failing.cab"));
        QVERIFY_THROWS_EXCEPTION(ECABFileError, failing.Build());

        // Hidden files are listed too, so a dot-named leftover would also fail the test.
        QCOMPARE(QDir(temp).entryList(QDir::Files | QDir::Hidden), QStringList());
        // The failing build must not leave a half-written cabinet under its name.
        QVERIFY(!QFileInfo::exists(failing.CABFile));
    }
};

KALVINORA_TEST_MAIN(TestCABFile)
#include "TestCABFile.moc"
