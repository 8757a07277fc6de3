#include "support/TestEnvironment.h"

#include "core/DialogHost.h"
#include "core/Protocol.h"
#include "core/Tools.h"
#include "engine/ConversionRun.h"
#include "engine/WordAutomation.h"
#include "ghostscript/UGhostscript.h"
#include "platform/PrinterSystem.h"
#include "platform/office/LibreOfficeApplication.h"
#include "support/PdfCheck.h"
#include "support/ProcessCheck.h"
#include "support/RecordingDialogHost.h"
#include "support/RunHarness.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include <unistd.h>

// Runs with several workers against runs with one: the same outputs, the
// same counts and messages, each item's log lines together, every job ended
// by cancel and by the time limit. Real Ghostscript, the real office, real
// pictures and PostScript files.
using namespace RunHarness;

namespace {

// A PDF without what differs from one run to the next: the dates, the
// document's ID and the metadata's UUIDs (all of fixed length, so that the
// offsets stay as they are). Ghostscript writes the ID's two strings in hex
// or, when it chooses, as literal strings with escapes.
QByteArray WithoutStamps(QByteArray pdf)
{
    static const QRegularExpression stamps(
        QStringLiteral(R"(\(D:[0-9+\-Z']+\)|/ID\s*\[\s*(?:<[0-9A-Fa-f]+>|\((?:\\.|[^\\()])*\))\s*)"
                       R"((?:<[0-9A-Fa-f]+>|\((?:\\.|[^\\()])*\))\s*\]|uuid:[0-9a-fA-F\-]+|)"
                       R"(<(xmp:CreateDate|xmp:ModifyDate|xmp:MetadataDate)>[^<]*</\1>)"));
    QString text = QString::fromLatin1(pdf);
    text.replace(stamps, QStringLiteral("#"));
    return text.toLatin1();
}

// Every file of a folder by name, PDFs without their stamps.
QMap<QString, QByteArray> OutputsIn(const QString& folder)
{
    QMap<QString, QByteArray> outputs;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (info.suffix() == QLatin1String("pdf")) {
            outputs.insert(info.fileName(), WithoutStamps(bytes));
        } else {
            // A TIFF's DateTime tag: "YYYY:MM:DD HH:MM:SS".
            static const QRegularExpression dateTime(
                QStringLiteral("[0-9]{4}:[0-9]{2}:[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
            QString text = QString::fromLatin1(bytes);
            if (info.suffix() == QLatin1String("tif"))
                text.replace(dateTime, QStringLiteral("0000:00:00 00:00:00"));
            outputs.insert(info.fileName(), text.toLatin1());
        }
    }
    return outputs;
}

// The log without what names a job's private folder.
QStringList StableLines(const QStringList& lines)
{
    QStringList stable;
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("Param: ")) && !line.startsWith(QLatin1String("paramfile: ")))
            stable << line;
    }
    return stable;
}

// PostScript that keeps Ghostscript busy until it is ended.
const QByteArray kEndless = "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n{ 1 pop } loop\n";

}  // namespace

class TestParallelRun : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingDialogHost> m_dialogs;
    std::unique_ptr<ScopedDialogHost> m_dialogScope;

    QString Path(const QString& name) const { return m_dir->filePath(name); }

    QStringList PostScripts(const QStringList& names)
    {
        QStringList files;
        for (const QString& name : names) {
            files << Path(name);
            WritePostScript(files.last(), {name + QStringLiteral(" page one"), name + QStringLiteral(" page two")},
                            name);
        }
        return files;
    }

    QStringList Messages() const
    {
        QStringList texts;
        for (const auto& m : m_dialogs->messages)
            texts << QString::number(int(m.type)) + QStringLiteral(" | ") + m.title + QStringLiteral(" | ") + m.message;
        return texts;
    }

private slots:
    void initTestCase()
    {
        SetProtocolEnabled(true);
        QVERIFY2(TGhostscriptPool().Count() > 0, "Ghostscript is needed");
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/parallel run XXXXXX"));
        QVERIFY(m_dir->isValid());
        SetOfficeApplicationFactory({});
        m_dialogScope.reset();
        m_dialogs = std::make_unique<RecordingDialogHost>();
        m_dialogScope = std::make_unique<ScopedDialogHost>(m_dialogs.get());
        PrinterSystem::Instance().Reset();
        ClearLog();
    }

    void cleanup()
    {
        m_dialogScope.reset();
        m_dir.reset();
    }

    void severalWorkersMakeTheSameOutputs_data()
    {
        QTest::addColumn<bool>("combine");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("documents");
        QTest::newRow("PDF, one output per file") << false << int(ofPDF) << true;
        QTest::newRow("PDF, combined") << true << int(ofPDF) << true;
        QTest::newRow("JPEG, one output per page") << false << int(ofJPEG) << false;
        QTest::newRow("TIFF, combined") << true << int(ofTIFF) << false;
    }

    void severalWorkersMakeTheSameOutputs()
    {
        QFETCH(bool, combine);
        QFETCH(int, format);
        QFETCH(bool, documents);
        if (documents && !LibreOfficeApplication::Installed())
            QSKIP("LibreOffice is needed");
        // A mixed selection: documents, pictures and PostScript, the
        // selection's order mixing the kinds.
        QStringList files;
        if (documents) {
            for (const QString& name : {QStringLiteral("fixture.docx"), QStringLiteral("agenda.docx")}) {
                files << Path(name);
                QVERIFY(QFile::copy(TestEnvironment::FixturePath(QStringLiteral("office/") + name), files.last()));
            }
        }
        files << PostScripts({"first.ps", "second.ps", "third.ps"});
        for (const QString& name :
             {QStringLiteral("photo.jpg"), QStringLiteral("drawing.png"), QStringLiteral("wide.png")}) {
            files << Path(name);
            QVERIFY(WritePicture(files.last(), name == QLatin1String("wide.png") ? QSize(300, 100) : QSize(120, 160),
                                 QColor(20 * int(files.size()), 90, 160)));
        }
        std::rotate(files.begin(), files.begin() + 2, files.end());

        QMap<QString, QByteArray> outputs[2];
        ConversionReport reports[2];
        QStringList messages[2];
        const int workers[2] = {1, 4};
        for (int i = 0; i < 2; ++i) {
            const QString out = Path(QStringLiteral("out%1").arg(i));
            QVERIFY(QDir().mkpath(out));
            ProgramState s = StateFor(files);
            s.OutputDir = out;
            s.CombineOutput = combine;
            s.OutputFormat = uint8_t(format);
            s.DelPS = true;
            s.Jobs = workers[i];
            m_dialogs->messages.clear();
            TestRunWindow w;
            reports[i] = ButtonStartClick(s, w);
            QCOMPARE(w.position, 0);
            outputs[i] = OutputsIn(out);
            messages[i] = Messages();
            // Outputs are named after the output folder's own path: the same
            // name in either folder.
            for (QString& output : reports[i].Outputs)
                output = QFileInfo(output).fileName();
        }
        QVERIFY2(reports[0].Failures.isEmpty(), qPrintable(reports[0].Failures.join('\n')));
        QVERIFY(!outputs[0].isEmpty());
        QCOMPARE(outputs[1].keys(), outputs[0].keys());
        for (const QString& name : outputs[0].keys())
            QVERIFY2(outputs[1].value(name) == outputs[0].value(name), qPrintable(name + QStringLiteral(" differs")));
        QCOMPARE(reports[1].SuccessCount, reports[0].SuccessCount);
        QCOMPARE(reports[1].SuccessCount, int(files.size()));
        QCOMPARE(reports[1].Outputs, reports[0].Outputs);
        QCOMPARE(messages[1], messages[0]);
        // No work file is left beside the sources.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.ps")}, QDir::Files).size(), qsizetype(3));
    }

    void eachItemKeepsItsLinesTogether()
    {
        QStringList files = PostScripts({"a.ps", "b.ps", "c.ps", "d.ps", "e.ps"});
        for (const QString& name : {QStringLiteral("p.png"), QStringLiteral("q.png"), QStringLiteral("r.png")}) {
            files << Path(name);
            QVERIFY(WritePicture(files.last(), QSize(60, 40)));
        }
        QStringList logs[2];
        const int workers[2] = {1, 3};
        for (int i = 0; i < 2; ++i) {
            ProgramState s = StateFor(files);
            s.OutputDir = Path(QStringLiteral("out%1").arg(i));
            QVERIFY(QDir().mkpath(s.OutputDir));
            s.DelPS = true;
            s.Jobs = workers[i];
            PrinterSystem::Instance().Reset();
            ClearLog();
            TestRunWindow w;
            const ConversionReport r = ButtonStartClick(s, w);
            QCOMPARE(r.SuccessCount, int(files.size()));
            // The progress bar counted every finished item.
            QCOMPARE(w.highest, w.steps);
            logs[i] = TestFiles::LogMessages();
        }
        // The same lines, whatever their order.
        QStringList sorted[2] = {StableLines(logs[0]), StableLines(logs[1])};
        for (QStringList& lines : sorted) {
            for (QString& line : lines)
                line.replace(QRegularExpression(QStringLiteral("/out[01]/|/out[01]$|/links/run-[^/]+/")),
                             QStringLiteral("/out/"));
            lines.sort();
        }
        QCOMPARE(sorted[1], sorted[0]);

        // The run's opening lines first, its closing ones last, and in
        // between one group per item: every line that names one of the
        // selected files names the item the group started with.
        const QStringList lines = logs[1];
        QVERIFY(lines.size() > 10);
        QCOMPARE(lines[1], QStringLiteral("Start"));
        QVERIFY2(lines.last().startsWith(QStringLiteral("Löschen: "))
                     || lines.last().startsWith(QLatin1String("Rename to bak: ")),
                 qPrintable(lines.last()));
        QString item;
        QSet<QString> seen;
        for (const QString& line : lines) {
            QString named;
            for (const QString& file : files) {
                const QString base = QFileInfo(file).completeBaseName();
                if (line.contains(QStringLiteral("/") + base + QStringLiteral(".")))
                    named = base;
            }
            // A picture's item starts with its name, a PostScript file's with
            // its output path.
            const bool starts = line.startsWith(QLatin1String("Dokument: "))
                                || (line.startsWith(QLatin1String("CheckOutPath1: ")) && named != item);
            // The run's opening lines list every file; its closing ones
            // remove the work files.
            if (named.isEmpty() || (item.isEmpty() && !starts) || line.startsWith(QStringLiteral("Löschen: ")))
                continue;
            if (starts) {
                QVERIFY2(!seen.contains(named),
                         qPrintable(named + QStringLiteral(" starts twice:\n") + lines.join('\n')));
                seen.insert(named);
                item = named;
            }
            QVERIFY2(named == item,
                     qPrintable(QStringLiteral("line of %1 among those of %2: %3\n").arg(named, item, line)
                                + lines.join('\n')));
        }
        QCOMPARE(seen.size(), qsizetype(files.size()));
    }

    void failingItemIsReportedByName()
    {
        QStringList files = PostScripts({"one.ps", "two.ps", "three.ps", "four.ps", "five.ps"});
        // The third is broken PostScript: Ghostscript fails on it while the
        // others run beside it.
        QVERIFY(TestFiles::WriteFile(files[2],
                                     "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n1 2 3 notanoperator\nshowpage\n"));
        ProgramState s = StateFor(files);
        s.Jobs = 3;
        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);
        QCOMPARE(r.SuccessCount, 4);
        QCOMPARE(r.Failures.size(), qsizetype(1));
        QVERIFY2(r.Failures.first().startsWith(files[2] + QStringLiteral(": ")), qPrintable(r.Failures.first()));
        QVERIFY2(r.Failures.first().contains(QStringLiteral("notanoperator")), qPrintable(r.Failures.first()));
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(QFileInfo::exists(QString(files[i]).replace(QStringLiteral(".ps"), QStringLiteral(".pdf"))),
                     i != 2);
        QCOMPARE(r.Outputs.size(), qsizetype(4));
        const QStringList messages = Messages();
        QCOMPARE(messages.size(), qsizetype(2));
        QVERIFY(messages[0].contains(files[2]));
        QVERIFY(messages[1].endsWith(QStringLiteral("Es wurde(n) 4 Dokument(e) erfolgreich konvertiert.")));
    }

    void documentWhosePrintIsStoppedFailsAlone()
    {
        if (!LibreOfficeApplication::Installed())
            QSKIP("LibreOffice is needed");
        // The office hands each document over as PDF; a worker turns it into
        // the work file (pdftops) while the office opens the next. The first
        // of those conversions hangs: the time limit ends it, its document
        // fails by name, and the office goes on with the others.
        const QString realTool = QStandardPaths::findExecutable(QStringLiteral("pdftops"));
        QVERIFY(!realTool.isEmpty());
        const QString bin = Path(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString tool = bin + QStringLiteral("/pdftops");
        QVERIFY(TestFiles::WriteProgram(
            tool,
            QStringLiteral("#!/bin/sh\nif mkdir '%1/hung' 2>/dev/null; then exec sleep 60; fi\nexec '%2' \"$@\"\n")
                .arg(bin, realTool)
                .toUtf8()));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ':' + path);
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

        QStringList docs;
        for (const QString name : {"one.docx", "two.docx", "three.docx"}) {
            docs << Path(name);
            QVERIFY(QFile::copy(TestEnvironment::FixturePath(QStringLiteral("office/fixture.docx")), docs.last()));
        }
        ProgramState s = StateFor(docs);
        s.Jobs = 2;
        s.JobTimeout = 4;
        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QVERIFY(QFileInfo::exists(bin + QStringLiteral("/hung")));
        QCOMPARE(r.SuccessCount, 2);
        QCOMPARE(r.Failures, QStringList{docs[0] + QStringLiteral(": ") + JobStoppedMessage(docs[0], true, 4)});
        QVERIFY(!QFileInfo::exists(Path(QStringLiteral("one.pdf"))));
        QVERIFY(QFileInfo::exists(Path(QStringLiteral("two.pdf"))));
        QVERIFY(QFileInfo::exists(Path(QStringLiteral("three.pdf"))));
        // Neither the hung tool nor a work file or the office's PDF is left.
        for (const qint64 pid : ProcessCheck::DescendantsOf(::getpid())) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            QVERIFY(!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "sleep");
        }
        const QStringList left = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.filter(QRegularExpression(QStringLiteral("\\.ps$|^\\.kalvinora"))).isEmpty(),
                 qPrintable(left.join(' ')));
    }

    void outputOfTwoFilesGoesToTheFirstThatWritesIt_data()
    {
        QTest::addColumn<int>("workers");
        QTest::addColumn<bool>("firstFails");
        for (const int workers : {1, 3}) {
            QTest::addRow("%d worker(s), first converts", workers) << workers << false;
            QTest::addRow("%d worker(s), first fails", workers) << workers << true;
        }
    }

    void outputOfTwoFilesGoesToTheFirstThatWritesIt()
    {
        // Two files of the same name from two folders, one output folder:
        // the first one's job decides. When it writes the output, the
        // second is refused; when it fails, the second converts, also when
        // both jobs were started side by side.
        QFETCH(int, workers);
        QFETCH(bool, firstFails);
        QVERIFY(QDir().mkpath(Path(QStringLiteral("a"))) && QDir().mkpath(Path(QStringLiteral("b"))));
        const QStringList files{Path(QStringLiteral("a/same.ps")), Path(QStringLiteral("b/same.ps"))};
        WritePostScript(files[0], {QStringLiteral("first")}, QStringLiteral("first"));
        if (firstFails)
            QVERIFY(TestFiles::WriteFile(files[0],
                                         "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n1 2 3 notanoperator\nshowpage\n"));
        WritePostScript(files[1], {QStringLiteral("second")}, QStringLiteral("second"));
        const QString out = Path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        ProgramState s = StateFor(files);
        s.OutputDir = out;
        s.Jobs = workers;
        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QCOMPARE(r.SuccessCount, 1);
        QCOMPARE(r.Failures.size(), qsizetype(1));
        QVERIFY2(r.Failures.first().startsWith(files[firstFails ? 0 : 1] + QStringLiteral(": ")),
                 qPrintable(r.Failures.first()));
        QCOMPARE(PdfCheck::Words(out + QStringLiteral("/same.pdf")),
                 QStringList{firstFails ? QStringLiteral("second") : QStringLiteral("first")});
    }

    void cancelAndTimeLimitEndEveryJob_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("time limit") << false;
    }

    void cancelAndTimeLimitEndEveryJob()
    {
        QFETCH(bool, cancel);
        QStringList files;
        for (const QString name : {"w.ps", "x.ps", "y.ps", "z.ps"}) {
            files << Path(name);
            QVERIFY(TestFiles::WriteFile(files.last(), kEndless));
        }
        ProgramState s = StateFor(files);
        s.Jobs = 3;
        s.JobTimeout = cancel ? 0 : 2;
        const qint64 self = ::getpid();
        int mostRunning = 0;
        TestRunWindow w;
        w.onEvents = [&] {
            const int running = int(ProcessCheck::DescendantsOf(self).size());
            mostRunning = std::max(mostRunning, running);
            // Cancel once three jobs run at once.
            if (cancel && running >= 3)
                ButtonCancelClick(s);
        };
        QElapsedTimer clock;
        clock.start();
        const ConversionReport r = ButtonStartClick(s, w);
        QVERIFY2(mostRunning >= 3, qPrintable(QString::number(mostRunning)));
        QVERIFY(ProcessCheck::DescendantsOf(self).isEmpty());
        QCOMPARE(r.Cancelled, cancel);
        QCOMPARE(r.SuccessCount, 0);
        // Every file that started is reported by name as ended.
        const QStringList around =
            JobStoppedMessage(QStringLiteral("\x01"), !cancel, s.JobTimeout).split(QLatin1Char('\x01'));
        QVERIFY(r.Failures.size() >= 3);
        for (int i = 0; i < r.Failures.size(); ++i) {
            QVERIFY2(r.Failures[i].startsWith(files[i] + QStringLiteral(": ")), qPrintable(r.Failures[i]));
            QVERIFY2(r.Failures[i].contains(around.first()) && r.Failures[i].endsWith(around.last()),
                     qPrintable(r.Failures[i]));
        }
        if (!cancel) {
            QCOMPARE(r.Failures.size(), qsizetype(4));
            // Three side by side, then the fourth: two limits, not four.
            QVERIFY2(clock.elapsed() < 7000, qPrintable(QString::number(clock.elapsed())));
        }
        QVERIFY(QDir(m_dir->path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
    }
};

KALVINORA_TEST_MAIN(TestParallelRun)
#include "TestParallelRun.moc"
