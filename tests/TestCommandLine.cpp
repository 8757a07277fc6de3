/*
 * End-to-end tests that start the command-line program as a separate process and look only at what
 * a user would see: exit status, standard output and error, and the files in the working folder
 * and data folder. init gives every test function a fresh temporary home and working folder. Cli
 * runs the program there through ProgramRun, and the RunHarness and PdfCheck helpers write inputs
 * and inspect the PDFs produced. The cases cover output formats, combining, read-only settings,
 * encryption that cannot be made or must stay secret, the terminal password prompt, data folder
 * permissions, parallel and killed runs, exit codes, listing, version caching and language choice.
 */
#include "support/TestEnvironment.h"

#include "support/PdfCheck.h"
#include "support/ProgramRun.h"
#include "support/RunHarness.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <csignal>

// kalvinora-cli as a user runs it: a process with its own home, real files,
// real Ghostscript.
using namespace RunHarness;

class TestCommandLine : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // The working folder of a run; inputs are written and outputs expected here.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString Path(const QString& name) const { return m_dir->filePath(name); }
    // Where the tests expect the program's data folder inside the temporary home, so that
    // settings, logs and job files of each test stay apart.
    QString DataFolder() const { return m_home->filePath(QStringLiteral("share/Kalvinora")); }

    // locale: variables to set for this run ("LANG=..."); a name without a
    // value is removed.
    ProgramRun::Result Cli(const QStringList& arguments, const QStringList& locale = {})
    {
        // The locale list is passed as the run's environment changes, with the temporary home and
        // the working folder given by the fixture.
        ProgramRun::Options options;
        options.environment = locale;
        return ProgramRun::Run(QStringLiteral(KALVINORA_CLI), arguments, m_home->path(), m_dir->path(), options);
    }

private slots:
    void init()
    {
        // Runs before every test function: fresh folders mean no test sees another's settings,
        // caches or outputs.
        m_home = std::make_unique<QTemporaryDir>();
        // The working folder's name holds a blank, so every test also covers paths with spaces;
        // QTemporaryDir replaces XXXXXX with random characters.
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/cli files XXXXXX"));
        QVERIFY(m_home->isValid() && m_dir->isValid());
    }

    void convertsIntoEachFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("outputs");
        QTest::newRow("pdf") << "pdf" << QStringList{"report.pdf"};
        // Raster formats give one file per page, numbered from 1; PDF and TIFF keep both pages in
        // one file.
        QTest::newRow("bmp") << "bmp" << QStringList{"report1.bmp", "report2.bmp"};
        QTest::newRow("jpeg") << "jpeg" << QStringList{"report1.jpg", "report2.jpg"};
        QTest::newRow("pcx") << "pcx" << QStringList{"report1.pcx", "report2.pcx"};
        QTest::newRow("tiff") << "tiff" << QStringList{"report.tif"};
    }

    void convertsIntoEachFormat()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, outputs);
        // Two pages, so the page split of the raster formats is visible.
        WritePostScript(Path("report.ps"), {"One", "Two"});

        const ProgramRun::Result r = Cli({"--format", format, "report.ps"});

        QVERIFY2(r.exitCode == 0, qPrintable(ProgramRun::Show(r)));
        QCOMPARE(r.out.trimmed(), QStringLiteral("Es wurde(n) 1 Dokument(e) erfolgreich konvertiert."));
        QCOMPARE(r.err, QString());
        // Sorted by name with the input removed, the folder must hold exactly the expected outputs
        // and nothing else, no work files either.
        QStringList made = QDir(m_dir->path()).entryList(QDir::Files, QDir::Name);
        made.removeOne(QStringLiteral("report.ps"));
        QCOMPARE(made, outputs);
        if (format == "pdf")
            QCOMPARE(PdfCheck::PdfText(Path("report.pdf")), QStringLiteral("One Two"));
    }

    void combinesIntoTheOutputFolderInTheOrderGiven()
    {
        QDir().mkpath(Path("out folder"));
        WritePostScript(Path("b.ps"), {"Bee"});
        WritePicture(Path("a.png"), QSize(40, 30));
        WritePostScript(Path("c.prn"), {"Sea"});

        // The pages follow the order on the command line, not the names: b, then a, then c; the
        // combined PDF takes the first input's name.
        const ProgramRun::Result r = Cli({"--combine", "--output-dir", "out folder", "b.ps", "a.png", "c.prn"});

        QVERIFY2(r.exitCode == 0, qPrintable(ProgramRun::Show(r)));
        QCOMPARE(r.out.trimmed(), QStringLiteral("Es wurde(n) 3 Dokument(e) erfolgreich konvertiert."));
        // Only the combined PDF is written into the output folder.
        QCOMPARE(QDir(Path("out folder")).entryList(QDir::Files), QStringList{"b.pdf"});
        const QString pdf = Path("out folder/b.pdf");
        QCOMPARE(PdfCheck::PdfPages(pdf), 3);
        QCOMPARE(PdfCheck::PdfText(pdf, 1), QStringLiteral("Bee"));
        QCOMPARE(PdfCheck::PdfImagesOnPage(pdf, 2), 1);
        QCOMPARE(PdfCheck::PdfText(pdf, 3), QStringLiteral("Sea"));
        // Nothing next to the inputs: the picture's work file went.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name), QStringList({"a.png", "b.ps", "c.prn"}));
    }

    void settingsAreReadAndNeverWritten()
    {
        // The window program's settings: keep work files, PDF 1.3.
        QDir().mkpath(DataFolder());
        const QString settings = DataFolder() + QStringLiteral("/settings.ini");
        TestFiles::WriteFile(settings, "[Allgemein]\r\nDelPS=0\r\nAcroVer=1\r\n");
        QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The stamp taken here, compared after the run, shows whether the program touched the
        // file.
        const Stamp before = StampOf(settings);
        WritePicture(Path("photo.jpg"), QSize(40, 30));

        // --set overrides the file's values for this run only; the settings file stays unchanged,
        // as checked below.
        const ProgramRun::Result r = Cli({"--set", "Bit=128", "--set", "ProtP=owner-secret!", "photo.jpg"});

        QVERIFY2(r.exitCode == 0, qPrintable(ProgramRun::Show(r)));
        const QString encryption = PdfCheck::Encryption(Path("photo.pdf"));
        // R = 3 is the security handler revision of 128-bit encryption.
        QVERIFY2(encryption.contains(QLatin1String("R = 3")), qPrintable(encryption));
        QVERIFY(QFileInfo::exists(Path("photo.ps")));  // DelPS=0 from the settings file
        // The owner password opens it.
        QCOMPARE(
            PdfCheck::Run(QStringLiteral("qpdf"), {QStringLiteral("--password=owner-secret!"),
                                                   QStringLiteral("--decrypt"), Path("photo.pdf"), Path("plain.pdf")})
                .exitCode,
            0);

        QVERIFY(StampOf(settings) == before);
        // Nothing of the run's own is left in the data folder.
        QStringList left = QDir(DataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        left.removeOne(QStringLiteral("protokoll.txt"));
        // The versions of the Ghostscript programs found are kept for the
        // next start.
        left.removeOne(QStringLiteral("ghostscript-versions.json"));
        // The folder of the blank-free aliases may stay, empty.
        if (left.removeOne(QStringLiteral("links")))
            QVERIFY(QDir(DataFolder() + QStringLiteral("/links")).isEmpty());
        // Job folders, work files and a rewritten settings file would all show up here.
        QCOMPARE(left, QStringList{"settings.ini"});
    }

    void withoutSettingsNoneAreMade()
    {
        WritePostScript(Path("a.ps"), {"A"});
        const ProgramRun::Result r = Cli({"a.ps"});
        QVERIFY2(r.exitCode == 0, qPrintable(ProgramRun::Show(r)));
        // A run that needs no settings file must not create one.
        QVERIFY(!QFileInfo::exists(DataFolder() + QStringLiteral("/settings.ini")));
    }

    // Encryption chosen and no owner password to be had (no terminal to ask
    // on, a stored one that cannot be decoded), or a password the cipher
    // cannot hold: nothing is converted, never an unencrypted PDF.
    void encryptionThatCannotBeMadeConvertsNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("stderrHolds");
        // Bit=40 asks for encryption with no owner password given, and the run has no terminal to
        // ask for one.
        QTest::newRow("no terminal") << QStringList{"--set", "Bit=40"} << QByteArray()
                                     << "kein Passwort zum Abschalten vom Dokumentenschutz";
        // The stored owner password is not hex, so it cannot be decoded and the run must refuse
        // rather than convert unprotected.
        QTest::newRow("stored owner password that cannot be decoded")
            << QStringList{"--set", "Bit=128", "--set", "OpenP=open1"}
            << QByteArray("[Protection]\r\nProtP=not hex at all\r\n")
            << "kein Passwort zum Abschalten vom Dokumentenschutz";
        QTest::newRow("Cyrillic owner password in 128 bits")
            << QStringList{"--set", "Bit=128", "--set", QStringLiteral("ProtP=пароль")} << QByteArray()
            << "nicht speichern kann";
    }
    void encryptionThatCannotBeMadeConvertsNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, stored);
        QFETCH(QString, stderrHolds);
        if (!stored.isEmpty()) {
            QDir().mkpath(DataFolder());
            TestFiles::WriteFile(DataFolder() + QStringLiteral("/settings.ini"), stored);
        }
        WritePostScript(Path("a.ps"), {"A"});
        WritePicture(Path("b.png"), QSize(40, 30));
        const ProgramRun::Result r = Cli(arguments + QStringList{"a.ps", "b.png"});
        // Exit status 1 means inputs were not converted, as in the exit status test below.
        QVERIFY2(r.exitCode == 1, qPrintable(ProgramRun::Show(r)));
        QVERIFY2(r.err.contains(stderrHolds), qPrintable(ProgramRun::Show(r)));
        // The rejected password must not appear in the error text either.
        QVERIFY2(!r.err.contains(QStringLiteral("пароль")), qPrintable(ProgramRun::Show(r)));
        // Only the two inputs remain, hidden files included, so neither a PDF nor a work file was
        // left.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({"a.ps", "b.png"}));
    }

    // AES-256 from the command line, with a password of any language; no
    // password stands in clear text in any file the runs leave, single or
    // combined.
    void encryptedOutputsKeepTheirSecrets_data()
    {
        QTest::addColumn<QString>("bit");
        QTest::addColumn<bool>("combine");
        QTest::addColumn<QString>("R");
        for (const char* bit : {"40", "128", "256"}) {
            // Each key length maps to the revision of its security handler: 40 bits to 2, 128 to
            // 3, 256 to 6.
            const QString R = QString::fromLatin1(bit) == "40" ? "2" : QString::fromLatin1(bit) == "128" ? "3" : "6";
            QTest::addRow("%s bits, one file each", bit) << QString::fromLatin1(bit) << false << R;
            QTest::addRow("%s bits, combined", bit) << QString::fromLatin1(bit) << true << R;
        }
    }
    void encryptedOutputsKeepTheirSecrets()
    {
        QFETCH(QString, bit);
        QFETCH(bool, combine);
        QFETCH(QString, R);
        WritePostScript(Path("a.ps"), {"A"});
        WritePicture(Path("b.png"), QSize(40, 30));
        QStringList arguments{"--set", "Bit=" + bit,       "--set", "OpenP=Usr7Secret",
                              "--set", "ProtP=Own7Secret", "--set", "CreateProt=1"};
        if (combine)
            arguments << "--combine";
        const ProgramRun::Result r = Cli(arguments + QStringList{"a.ps", "b.png"});
        QVERIFY2(r.exitCode == 0, qPrintable(ProgramRun::Show(r)));
        const QStringList outputs = combine ? QStringList{"a.pdf"} : QStringList{"a.pdf", "b.pdf"};
        for (const QString& name : outputs) {
            // The owner password opens every output, and the handler revision must match the key
            // length.
            const QString shown = PdfCheck::Encryption(Path(name), {QStringLiteral("--password=Own7Secret")});
            QVERIFY2(shown.contains(QStringLiteral("R = ") + R + '\n'), qPrintable(shown));
            // Without a password qpdf cannot check the file, which shows the open password is
            // required.
            QVERIFY(PdfCheck::Run(QStringLiteral("qpdf"), {QStringLiteral("--check"), Path(name)}).exitCode != 0);
        }
        QStringList found;
        // Working folder, temporary home and system temp are searched to any depth, hidden and
        // system files included, for either password as plain bytes.
        for (const QString& folder : {m_dir->path(), m_home->path(), QDir::tempPath()}) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QByteArray bytes = TestFiles::ReadFile(path);
                if (bytes.contains("Usr7Secret") || bytes.contains("Own7Secret"))
                    found << path;
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // On a terminal the owner password is taken only when it is typed the
    // same twice and is not empty; after three tries nothing is converted.
    // The prompts are answered as they appear (each one flushes what was
    // typed before it).
    void terminalPromptTakesOnlyARepeatedPassword_data()
    {
        // Entries come in pairs, a password and its repetition; each pair is one try.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("typed the same twice") << QStringList{"Abc123", "Abc123"} << 0;
        QTest::newRow("wrong once, then the same") << QStringList{"Abc123", "Abc124", "Abc123", "Abc123"} << 0;
        // Three differing pairs use up all tries, so exit status 1 and no PDF.
        QTest::newRow("different three times") << QStringList{"a", "b", "c", "d", "e", "f"} << 1;
        // Empty entries match each other but are still refused.
        QTest::newRow("empty three times") << QStringList{"", "", "", "", "", ""} << 1;
    }
    void terminalPromptTakesOnlyARepeatedPassword()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, exitCode);
        WritePostScript(Path("a.ps"), {"A"});
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The temporary home and its XDG data and config folders, so the run does not touch the
        // real user's files.
        env.insert(QStringLiteral("HOME"), m_home->path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->filePath(QStringLiteral("share")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("config")));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_dir->path());
        // Both streams are merged, so prompts are found whichever stream carries them.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // script gives the program a terminal of its own.
        p.start(QStringLiteral("script"),
                {QStringLiteral("-qec"), QStringLiteral(KALVINORA_CLI) + QStringLiteral(" --set Bit=256 a.ps"),
                 QStringLiteral("/dev/null")});
        QVERIFY(p.waitForStarted());
        QByteArray shown;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // Entry i answers the (i / 2 + 1)-th prompt of its kind.
            const QByteArray prompt = i % 2 == 0 ? QByteArray("Dokumentenschutz ein.") : QByteArray("Wiederholung:");
            QDeadlineTimer deadline(60000);
            // For i = 3 this waits until "Wiederholung:" has appeared twice; it gives up when the
            // program ends or after 60 seconds.
            while (shown.count(prompt) < i / 2 + 1 && p.state() == QProcess::Running && !deadline.hasExpired()) {
                // Reads in short steps so a prompt is noticed soon after it appears.
                p.waitForReadyRead(200);
                shown += p.readAll();
            }
            // If the program ended before the prompt, everything it printed becomes the failure
            // message.
            QVERIFY2(p.state() == QProcess::Running, shown.constData());
            // A carriage return ends the line as the Enter key does on a terminal.
            p.write(entries[i].toUtf8() + '\r');
        }
        const bool finished = p.waitForFinished(60000);
        shown += p.readAll();
        QVERIFY2(finished, shown.constData());
        QVERIFY2(p.exitCode() == exitCode, shown.constData());
        QVERIFY2(!shown.contains("Abc123"), "the password is not echoed");
        if (exitCode != 0) {
            QVERIFY(!QFileInfo::exists(Path("a.pdf")));
            return;
        }
        const QString encryption = PdfCheck::Encryption(Path("a.pdf"), {QStringLiteral("--password=Abc123")});
        // R = 6 is AES-256, and qpdf must report the typed password as the owner password.
        QVERIFY2(encryption.contains(QLatin1String("R = 6"))
                     && encryption.contains(QLatin1String("Supplied password is owner password")),
                 qPrintable(encryption));
    }

    // A data folder that others may enter is made the user's alone before
    // the run puts anything into it.
    void dataFolderIsMadePrivate()
    {
        QDir().mkpath(DataFolder());
        // Before the run the folder is open to everyone, including write access for others.
        QVERIFY(QFile::setPermissions(DataFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                        | QFileDevice::WriteOther | QFileDevice::ExeOther));
        WritePostScript(Path("a.ps"), {"A"});
        const ProgramRun::Result r = Cli({"--set", "Bit=128", "--set", "ProtP=owner1", "a.ps"});
        QVERIFY2(r.exitCode == 0, qPrintable(ProgramRun::Show(r)));
        // Masking out owner and user bits must leave nothing: no group or other access survives.
        QCOMPARE(QFileInfo(DataFolder()).permissions()
                     & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                         | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::Permissions());
    }

    // Eight runs at once, each into a folder of its own: every one of them
    // converts its files.
    void parallelRunsAllSucceed()
    {
        // All runs share the temporary home and so one data folder; each works in its own folder
        // with its own output folder.
        QList<QProcess*> runs;
        for (int i = 0; i < 8; ++i) {
            const QString folder = Path(QStringLiteral("run%1").arg(i));
            QDir().mkpath(folder);
            WritePostScript(folder + QStringLiteral("/doc.ps"), {QStringLiteral("Run %1").arg(i)});
            WritePicture(folder + QStringLiteral("/pic.png"), QSize(40, 30));
            QDir().mkpath(folder + QStringLiteral("/out"));
            // Parented to the test object and deleted explicitly below once all have finished.
            auto* p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), m_home->path());
            env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->filePath(QStringLiteral("share")));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("config")));
            // No DISPLAY, so the runs work without a graphical session.
            env.remove(QStringLiteral("DISPLAY"));
            p->setProcessEnvironment(env);
            p->setWorkingDirectory(folder);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QStringLiteral(KALVINORA_CLI),
                     {"--set", "Bit=128", "--set", "ProtP=owner1", "--output-dir", "out", "doc.ps", "pic.png"});
            runs << p;
        }
        // Each run may take up to five minutes, waited for in the order started.
        for (int i = 0; i < runs.size(); ++i) {
            QProcess* p = runs[i];
            QVERIFY(p->waitForFinished(300000));
            const QString folder = Path(QStringLiteral("run%1/out").arg(i));
            // The merged output of a failed run becomes the failure message.
            QVERIFY2(p->exitCode() == 0, qPrintable(QString::fromLocal8Bit(p->readAll())));
            QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList({"doc.pdf", "pic.pdf"}));
            const QString shown = PdfCheck::Encryption(folder + QStringLiteral("/doc.pdf"));
            QVERIFY2(shown.contains(QLatin1String("R = 3")), qPrintable(shown));
        }
        qDeleteAll(runs);
        // Nothing of the jobs is left in the data folder.
        QCOMPARE(
            QDir(DataFolder())
                .entryList({QStringLiteral("gs-*"), QStringLiteral("paramgs.inf")}, QDir::AllEntries | QDir::Hidden),
            QStringList());
    }

    // A run that is killed cannot clean up: its job folder and its copy of
    // the settings stay in the data folder until the next run clears them.
    void whatAKilledRunLeftGoesWithTheNextRun()
    {
        // The PostScript loops forever, so the run is still busy when it is killed.
        QVERIFY(TestFiles::WriteFile(Path("endless.ps"), "%!PS\n{ } loop\n"));
        const QStringList kinds{QStringLiteral("gs-*"), QStringLiteral("cli-*")};
        // Lists the job folders and settings copies in the data folder, sorted by name.
        auto left = [&] { return QDir(DataFolder()).entryList(kinds, QDir::AllEntries | QDir::Hidden, QDir::Name); };
        ProgramRun::Options options;
        options.ownSession = true;
        QStringList leftByKilled;
        // Receives the process id of the started program; waits up to 60 seconds for both entries,
        // records them and kills the program outright.
        options.whileRunning = [&](qint64 program) {
            // Once the job runs, its folder and the settings copy are there.
            QDeadlineTimer deadline(60000);
            while (left().size() < 2 && !deadline.hasExpired())
                QThread::msleep(20);
            leftByKilled = left();
            ::kill(pid_t(program), SIGKILL);
        };
        const ProgramRun::Result killed =
            ProgramRun::Run(QStringLiteral(KALVINORA_CLI), {"endless.ps"}, m_home->path(), m_dir->path(), options);
        // A SIGKILL shows either as a crash or as a run that never ended normally.
        QVERIFY(killed.crashed || !killed.ended);
        QVERIFY2(leftByKilled.size() == 2, qPrintable(leftByKilled.join(", ") + " | " + ProgramRun::Show(killed)));
        // Nothing was cleaned up after the kill: the same two entries are still there.
        QCOMPARE(left(), leftByKilled);

        WritePostScript(Path("report.ps"), {"One"});
        const ProgramRun::Result r = Cli({"report.ps"});
        QVERIFY2(r.exitCode == 0, qPrintable(ProgramRun::Show(r)));
        QCOMPARE(left(), QStringList());
    }

    void exitStatusTellsWhetherEverythingWasConverted_data()
    {
        // Exit status 0 means everything was converted, 1 that some input failed while the others
        // were still converted, 2 a usage error before any conversion.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrHolds");
        QTest::addColumn<bool>("goodConverted");
        QTest::newRow("all converted") << QStringList{"good.ps"} << 0 << QString() << true;
        // A PDF input is refused with a message.
        QTest::newRow("a refused file") << QStringList{"good.ps", "scan.pdf"} << 1
                                        << "Eine ausgewählte Datei wird nicht konvertiert." << true;
        QTest::newRow("a missing file") << QStringList{"good.ps", "missing.ps"} << 1
                                        << "missing.ps: Datei nicht gefunden" << true;
        QTest::newRow("a file Ghostscript refuses")
            << QStringList{"good.ps", "letter.ps"} << 1 << "Ghostscript konnte die Datei" << true;
        QTest::newRow("a read-only PostScript file")
            << QStringList{"good.ps", "locked.ps"} << 1 << "locked.ps: nicht konvertiert" << true;
        QTest::newRow("nothing but missing files")
            << QStringList{"missing.ps"} << 1 << "missing.ps: Datei nicht gefunden" << false;
        QTest::newRow("unknown option") << QStringList{"--frobnicate", "good.ps"} << 2
                                        << "unbekannte Option 'frobnicate'" << false;
        QTest::newRow("unknown format") << QStringList{"--format", "gif", "good.ps"} << 2 << "gif" << false;
        // An unknown setting name is a usage error.
        QTest::newRow("unknown setting") << QStringList{"--set", "Colour=blue", "good.ps"} << 2 << "Colour" << false;
        // Bit=2 is none of the accepted key lengths and is refused before any conversion.
        QTest::newRow("key length that means no encryption")
            << QStringList{"--set", "Bit=2", "good.ps"} << 2 << "Bit muss 0, 40, 128 oder 256" << false;
        // A --set value without '=' is refused, naming the KEY=VALUE form.
        QTest::newRow("setting without value") << QStringList{"--set", "Bit", "good.ps"} << 2 << "KEY=VALUE" << false;
        QTest::newRow("no files") << QStringList{} << 2 << "keine Dateien angegeben" << false;
        QTest::newRow("output folder missing")
            << QStringList{"--output-dir", "nowhere", "good.ps"} << 2 << "nowhere" << false;
    }

    void exitStatusTellsWhetherEverythingWasConverted()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stderrHolds);
        QFETCH(bool, goodConverted);
        WritePostScript(Path("good.ps"), {"Good"});
        // Inputs for the failing rows: a PDF, a text file that is not PostScript, and a PostScript
        // file its owner may only read.
        TestFiles::WriteFile(Path("scan.pdf"), "%PDF-1.4\n");
        TestFiles::WriteFile(Path("letter.ps"), "Dear reader,\nno PostScript here.\n");
        WritePostScript(Path("locked.ps"), {"Locked"});
        // Only the owner may read it; the expected message says it is not converted.
        QFile::setPermissions(Path("locked.ps"), QFileDevice::ReadOwner);

        const ProgramRun::Result r = Cli(arguments);

        QVERIFY2(r.exitCode == exitCode, qPrintable(ProgramRun::Show(r)));
        QVERIFY2(r.err.contains(stderrHolds), qPrintable(ProgramRun::Show(r)));
        // In the rows with exit status 1 the good file is still converted, so one failure does not
        // stop the rest.
        QCOMPARE(QFileInfo::exists(Path("good.pdf")), goodConverted);
        // Refused inputs never leave a PDF, whatever else the row tests.
        QVERIFY(!QFileInfo::exists(Path("letter.pdf")));
        QVERIFY(!QFileInfo::exists(Path("locked.pdf")));
        if (exitCode == 2)
            QVERIFY(r.out.isEmpty());
        QFile::setPermissions(Path("locked.ps"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void listsPrintersAndGhostscript()
    {
        const ProgramRun::Result printers = Cli({"--list-printers"});
        QVERIFY2(printers.exitCode == 0, qPrintable(ProgramRun::Show(printers)));
        // One line of the printer list must be the program's own PostScript printer.
        QVERIFY2(printers.out.split('\n').contains(QStringLiteral("Kalvinora PostScript")),
                 qPrintable(ProgramRun::Show(printers)));

        const ProgramRun::Result gs = Cli({"--list-ghostscript"});
        QVERIFY2(gs.exitCode == 0, qPrintable(ProgramRun::Show(gs)));
        // Each installation is listed as its product name, a major.minor version, blanks and a
        // folder path that begins and ends with '/'.
        QVERIFY2(gs.out.contains(QRegularExpression(QStringLiteral("^(GPL|GNU|AFPL) Ghostscript \\d+\\.\\d+ +/\\S*/$"),
                                                    QRegularExpression::MultilineOption)),
                 qPrintable(ProgramRun::Show(gs)));
        // Listing needs no settings and makes none.
        QVERIFY(!QFileInfo::exists(DataFolder() + QStringLiteral("/settings.ini")));
    }

    // A start does not run every Ghostscript to ask its version: the answer
    // of each program is kept in the data folder until the program changes.
    void ghostscriptVersionsAreAskedOnce()
    {
        const QString bin = Path("fakegs");
        QVERIFY(QDir().mkpath(bin));
        // A shell script named gs that appends a line to starts on every launch and answers
        // --version and --help from the version file.
        QVERIFY(TestFiles::WriteProgram(bin + QStringLiteral("/gs"),
                                        "#!/bin/sh\n"
                                        "echo started >> \"$(dirname \"$0\")/starts\"\n"
                                        "case \"$1\" in\n"
                                        "--version) cat \"$(dirname \"$0\")/version\" ;;\n"
                                        "--help) echo \"AFPL Ghostscript $(cat \"$(dirname \"$0\")/version\")\" ;;\n"
                                        "esac\n"));
        QVERIFY(TestFiles::WriteFile(bin + QStringLiteral("/version"), "71.30.0\n"));
        // The script's folder comes first in PATH, so the program finds it before any installed
        // Ghostscript.
        const QString path = QStringLiteral("PATH=") + bin + ':' + qEnvironmentVariable("PATH");
        const auto starts = [&bin] { return TestFiles::ReadFile(bin + QStringLiteral("/starts")).count("started"); };
        // The listing shows only major and minor version: 71.30.0 appears as 71.30.
        const QString listed = QStringLiteral("AFPL Ghostscript %1   ") + bin + '/';

        ProgramRun::Result r = Cli({"--list-ghostscript"}, {path});
        QVERIFY2(r.out.contains(listed.arg(QStringLiteral("71.30"))), qPrintable(ProgramRun::Show(r)));
        // A first listing starts the script twice; a second one reuses the kept answer and starts
        // it no more, so the count stays 2.
        QCOMPARE(starts(), 2);
        r = Cli({"--list-ghostscript"}, {path});
        QVERIFY2(r.out.contains(listed.arg(QStringLiteral("71.30"))), qPrintable(ProgramRun::Show(r)));
        QCOMPARE(starts(), 2);

        // An updated program is asked again.
        QVERIFY(TestFiles::WriteFile(bin + QStringLiteral("/version"), "72.40.0\n"));
        QFile gs(bin + QStringLiteral("/gs"));
        QVERIFY(gs.open(QIODevice::ReadWrite));
        // Moving the modification time a day ahead marks the program as changed, so the next
        // listing asks again, two more starts.
        QVERIFY(gs.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
        gs.close();
        r = Cli({"--list-ghostscript"}, {path});
        QVERIFY2(r.out.contains(listed.arg(QStringLiteral("72.40"))), qPrintable(ProgramRun::Show(r)));
        QCOMPARE(starts(), 4);
    }

    // Until a language is chosen in the window, the locale decides; a stored
    // choice wins over the locale and --lang over both, for messages, help
    // and errors alike.
    void speaksTheLanguageOfLocaleSettingsAndOption_data()
    {
        QTest::addColumn<QStringList>("locale");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");

        // Names without a value are removed, so only LANG decides here.
        const QStringList english{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG=en_US.UTF-8"};
        const QStringList german{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG=de_DE.UTF-8"};
        const QString convertedEn = QStringLiteral("1 document(s) converted successfully.");
        const QString convertedDe = QStringLiteral("Es wurde(n) 1 Dokument(e) erfolgreich konvertiert.");
        QTest::newRow("English locale") << english << QString() << QStringList{"a.ps"} << 0 << convertedEn;
        QTest::newRow("German locale") << german << QString() << QStringList{"a.ps"} << 0 << convertedDe;
        // The C locale falls back to English.
        QTest::newRow("C locale") << QStringList{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG=C"} << QString()
                                  << QStringList{"a.ps"} << 0 << convertedEn;
        QTest::newRow("LC_MESSAGES before LANG")
            << QStringList{"LANGUAGE", "LC_ALL", "LC_MESSAGES=de_AT.UTF-8", "LANG=en_GB.UTF-8"} << QString()
            << QStringList{"a.ps"} << 0 << convertedDe;
        // A LANGUAGE list is taken first: its first entry en wins over a German LANG.
        QTest::newRow("LANGUAGE list first") << QStringList{"LANGUAGE=en:de", "LC_ALL", "LANG=de_DE.UTF-8"} << QString()
                                             << QStringList{"a.ps"} << 0 << convertedEn;
        // LgFile in the settings names the stored choice as a language file.
        QTest::newRow("stored choice wins over the locale")
            << german << "english.lng" << QStringList{"a.ps"} << 0 << convertedEn;
        QTest::newRow("--lang wins over the locale")
            << english << QString() << QStringList{"--lang", "de", "a.ps"} << 0 << convertedDe;
        QTest::newRow("--lang wins over the stored choice")
            << german << "deutsch.lng" << QStringList{"--lang=en", "a.ps"} << 0 << convertedEn;
        QTest::newRow("English help") << english << QString() << QStringList{"--help"} << 0 << "Usage: kalvinora-cli";
        QTest::newRow("German help") << german << QString() << QStringList{"--help"} << 0 << "Aufruf: kalvinora-cli";
        // Usage errors, help and missing-file messages follow the same choice as the success
        // message.
        QTest::newRow("English usage error")
            << english << QString() << QStringList{"--format", "gif", "a.ps"} << 2 << "unknown format 'gif'";
        // --lang before the bad option already changes the language of the usage error.
        QTest::newRow("German usage error")
            << english << QString() << QStringList{"--lang", "de", "--format", "gif", "a.ps"} << 2
            << "unbekanntes Ausgabeformat 'gif'";
        QTest::newRow("English missing file")
            << english << QString() << QStringList{"gone.ps"} << 1 << "gone.ps: no such file";
        // An unknown --lang value is a usage error, exit status 2.
        QTest::newRow("unknown language")
            << english << QString() << QStringList{"--lang", "fr", "a.ps"} << 2 << "unknown language 'fr'";
    }
    void speaksTheLanguageOfLocaleSettingsAndOption()
    {
        QFETCH(QStringList, locale);
        QFETCH(QString, stored);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        if (!stored.isEmpty()) {
            QVERIFY(QDir().mkpath(DataFolder()));
            // A settings file holding only the language choice.
            TestFiles::WriteFile(DataFolder() + QStringLiteral("/settings.ini"),
                                 "[Allgemein]\r\nLgFile=" + stored.toLatin1() + "\r\n");
        }
        WritePostScript(Path("a.ps"), {"A"});

        const ProgramRun::Result r = Cli(arguments, locale);

        QVERIFY2(r.exitCode == exitCode, qPrintable(ProgramRun::Show(r)));
        // The expected text may come on either stream, so both are searched.
        QVERIFY2((r.out + r.err).contains(says), qPrintable(ProgramRun::Show(r)));
        // A language that was only taken from the locale is not stored.
        if (stored.isEmpty())
            QVERIFY(!QFileInfo::exists(DataFolder() + QStringLiteral("/settings.ini")));
    }

    void helpAndVersion()
    {
        const ProgramRun::Result help = Cli({"--help"});
        QCOMPARE(help.exitCode, 0);
        // The help must name each of these options.
        for (const char* option :
             {"--format", "--output-dir", "--combine", "--set", "--lang", "--list-printers", "--list-ghostscript"})
            QVERIFY2(help.out.contains(QLatin1String(option)), option);
        const ProgramRun::Result version = Cli({"--version"});
        QCOMPARE(version.exitCode, 0);
        // The version line has four numeric parts, like the version line of the support info.
        QVERIFY2(version.out.contains(QRegularExpression(QStringLiteral("^kalvinora-cli \\d+\\.\\d+\\.\\d+\\.\\d+$"),
                                                         QRegularExpression::MultilineOption)),
                 qPrintable(version.out));
    }
};

KALVINORA_TEST_MAIN(TestCommandLine)
#include "TestCommandLine.moc"
