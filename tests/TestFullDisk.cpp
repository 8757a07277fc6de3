#include "support/TestEnvironment.h"

#include "support/ProgramRun.h"
#include "support/RunHarness.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

#include <unistd.h>

// kalvinora-cli writing onto a disk that fills up during the conversion: a
// small tmpfs, mounted in a mount namespace of the program's own so that
// nothing of it is seen outside. Ghostscript's pdfwrite reports the I/O error
// and still exits with 0; the program must not call the cut-off file a PDF.
namespace {

// A page of coloured noise: its picture data cannot be compressed, so every
// output is larger than the disk.
QByteArray NoisePostScript()
{
    const int side = 400;
    QByteArray data(side * side * 3, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& c : data)
        c = char(generator.bounded(256));
    return "%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n%%Page: 1 1\ngsave 50 50 translate 400 400 scale\n"
           + QByteArray::number(side) + ' ' + QByteArray::number(side) + " 8 [" + QByteArray::number(side) + " 0 0 -"
           + QByteArray::number(side) + " 0 " + QByteArray::number(side)
           + "] currentfile /ASCIIHexDecode filter false 3 colorimage\n" + data.toHex() + ">\ngrestore showpage\n"
           + "%%Page: 2 2\n/Helvetica findfont 20 scalefont setfont 100 100 moveto (page two) show showpage\n%%EOF\n";
}

}  // namespace

class TestFullDisk : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString Path(const QString& name) const { return m_dir->filePath(name); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void damagedOutputIsDeletedAndReported_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("pdf") << "pdf"
                             << "noise.pdf" << QStringList{};
        QTest::newRow("jpeg") << "jpeg"
                              << "noise1.jpg" << QStringList{"--set", "DPIx=300", "--set", "DPIy=300"};
        QTest::newRow("tiff") << "tiff"
                              << "noise.tif" << QStringList{};
    }

    void damagedOutputIsDeletedAndReported()
    {
        QFETCH(QString, format);
        QFETCH(QString, output);
        QFETCH(QStringList, settings);
        QVERIFY(TestFiles::WriteFile(Path("noise.ps"), NoisePostScript()));
        QDir().mkpath(Path("disk"));
        QDir().mkpath(Path("after"));
        QDir().mkpath(Path("home"));

        // Inside the namespace: mount the small disk, put an older output of
        // the user's on it, convert onto it, and copy what is left on the
        // disk out before the namespace ends.
        const QString script =
            QStringLiteral("disk=$1; after=$2; shift 2\n"
                           "mount -t tmpfs -o size=160k tmpfs \"$disk\" 2>\"$after/../mount.err\" || exit 97\n"
                           "printf 'an older output' > \"$disk/%1\"\n"
                           "\"$@\"; status=$?\n"
                           "ls -A \"$disk\" > \"$after/../listing\"\n"
                           "cp -a \"$disk/.\" \"$after/\"\n"
                           "exit $status\n")
                .arg(output);
        QStringList unshare{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
        // Without root the namespace maps the user to root, where the system
        // allows it.
        if (::geteuid() != 0)
            unshare.prepend(QStringLiteral("--map-root-user"));
        ProgramRun::Options options;
        options.timeoutMs = 180000;
        const ProgramRun::Result r = ProgramRun::Run(
            QStringLiteral("unshare"),
            unshare
                + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), Path("disk"),
                              Path("after"), QStringLiteral(KALVINORA_CLI), QStringLiteral("--format"), format,
                              QStringLiteral("--output-dir"), Path("disk")}
                + settings + QStringList{Path("noise.ps")},
            Path("home"), m_dir->path(), options);
        QVERIFY(r.ended);
        const QString& out = r.out;
        const QString& err = r.err;
        if (r.exitCode == 97 || (r.exitCode != 0 && !QFileInfo::exists(Path("listing"))))
            QSKIP(qPrintable(
                QStringLiteral("a small tmpfs cannot be mounted here (unshare %1: %2%3)")
                    .arg(unshare.join(' '), err, QString::fromLocal8Bit(TestFiles::ReadFile(Path("mount.err"))))));

        const QString shown = ProgramRun::Show(r);
        QVERIFY2(r.exitCode == 1, qPrintable(shown));
        QVERIFY2(!out.contains(QLatin1String("erfolgreich")), qPrintable(shown));
        // The file is named, the one the user gave and the output.
        QVERIFY2(err.contains(Path("noise.ps")), qPrintable(shown));
        QVERIFY2(format != "pdf" || err.contains(Path("disk/") + output), qPrintable(shown));
        // Never the folder Ghostscript wrote into first.
        QVERIFY2(!err.contains(QLatin1String(".kalvinora-")), qPrintable(shown));
        // The older output is untouched and nothing else is left on the disk.
        QCOMPARE(TestFiles::ReadFile(Path("listing")).trimmed(), output.toUtf8());
        QCOMPARE(TestFiles::ReadFile(Path("after/") + output), QByteArray("an older output"));
    }
};

KALVINORA_TEST_MAIN(TestFullDisk)
#include "TestFullDisk.moc"
