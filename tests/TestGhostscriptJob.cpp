/*
 * Tests how a PostScript job is turned into Ghostscript's parameter file and command line, and how
 * it runs. The parameter lines, command options, output names, number format and protection
 * settings are checked as pure functions of a ProgramState, which Apply fills from settings keys.
 * init resets that state and chooses the system's /usr/bin/gs. The job tests call PsToPdf through
 * RunJob. Some use a fake gs script that records its arguments, the parameter file and its modes,
 * and copies a ready PDF to the output. Others use the real Ghostscript and inspect the output
 * with outside tools. After every test, cleanup checks that the job removed its gs-* folder and
 * left no parameter file under the old fixed name.
 */
#include "support/PdfCheck.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/SettingsTable.h"
#include "core/UniCodeException.h"
#include "engine/WorkPaths.h"
#include "ghostscript/GhostscriptJob.h"
#include "ghostscript/PSFileTags.h"
#include "ghostscript/UGhostscript.h"
#include "platform/PdfDocument.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <clocale>
#include <pwd.h>
#include <unistd.h>
#include <functional>
#include <memory>

namespace {

using namespace TestFiles;

// Neither path has to exist for the line-building tests. kOut's .doc ending is replaced by the
// format's own, e.g. /out/report.pdf.
const QString kIn = QStringLiteral("/in/report.ps");
const QString kOut = QStringLiteral("/out/report.doc");

// Settings of a case, by their keys; everything else keeps its default.
void Apply(ProgramState& s, const QVariantMap& values)
{
    // Applied in the map's key order; each key sets its own field, so the order does not matter.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString& k = it.key();
        const QVariant& v = it.value();
        // "Set" is no settings key. It stores the denied-permission number in ProhibitionSet[2]
        // and sets Type to 2 along with it.
        if (k == "Set") {
            s.ProhibitionSet[2] = uint8_t(v.toInt());
            s.Type = 2;
        } else if (k == "TitleMode") {
            s.TitleMode = uint8_t(v.toInt());
        } else if (const SettingsKey* key = FindSetting(k); key && key->set) {
            key->set(s, v);
        } else {
            // An unknown key ends the whole run, so a misspelt key cannot quietly test the
            // defaults instead.
            qFatal("unknown setting %s", qPrintable(k));
        }
    }
}

// The lines the default image quality gives: 120 dpi for colour, grey and mono images, each with
// downsampling switched on.
const QStringList kDownsample120{"-dColorImageResolution#120",  "-dDownsampleColorImages#true",
                                 "-dDownsampleGrayImages#true", "-dGrayImageResolution#120",
                                 "-dDownsampleMonoImages#true", "-dMonoImageResolution#120"};

// The lines every job ends with, in this order. Options use # in place of =, and the output line
// is quoted as a whole.
QStringList Tail(const QString& device, const QString& outputName, const QString& input = kIn)
{
    return {"-q",          "-dNOPAUSE", "-dBATCH", "-sDEVICE#" + device, "\"-sOutputFile#" + outputName + "\"",
            "-c save pop", "-f",        input};
}

// The folders jobs make in the data folder for their parameter files.
QStringList JobFolders()
{
    // Hidden and system entries count too, so no leftover job folder escapes cleanup's check.
    return QDir(GetDataFolder()).entryList({QStringLiteral("gs-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Every file below folder whose bytes hold one of the texts.
QStringList FilesHolding(const QString& folder, const QList<QByteArray>& texts)
{
    QStringList found;
    // Walks every file below the folder, hidden ones and subfolders included. Each file is tested
    // against every text, and each match is reported as "path: text".
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = ReadFile(path);
        for (const QByteArray& t : texts) {
            if (bytes.contains(t))
                found << path + QStringLiteral(": ") + QString::fromUtf8(t);
        }
    }
    return found;
}

}  // namespace

class TestGhostscriptJob : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns the pool for the whole run, so m_gs, which points into it, stays valid across tests.
    std::shared_ptr<TGhostscriptPool> m_pool;
    // Found once in initTestCase; init puts it into every fresh state.
    TGhostscript* m_gs = nullptr;
    // The recording script, wrapped as a GPL 10.00 entry. Tests that must see the parameter file
    // or the arguments switch the state to it.
    std::unique_ptr<TGhostscript> m_fakeGs;
    // Reset before each test by init, so no setting leaks between test functions or rows.
    ProgramState m_state;
    // How much of the page's width groff's text takes on its own page.
    double m_groffShare = 0;

    // Every path of the tests lives under m_dir, which is removed along with the test object.
    QString Path(const QString& name) const { return m_dir.path() + '/' + name; }

    // A fresh copy of the three-page fixture.
    QString Fixture(const QString& folder, const QString& name)
    {
        QDir().mkpath(Path(folder));
        const QString path = Path(folder) + '/' + name;
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier row is
        // removed first.
        QFile::remove(path);
        // An empty path tells the caller that the copy failed.
        if (!QFile::copy(TestEnvironment::FixturePath(QStringLiteral("threepages.ps")), path))
            return QString();
        // Owner read and write are set because a tagged job writes a title line into the work
        // file's header, as pdfCarriesTheTaggedTitle checks.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }

    // Runs the job and returns the text of its failure, or an empty text.
    QString RunJob(bool tag, const QString& input, const QString& output, const QString& runOwner = QString())
    {
        // Failures come back as text so data-driven tests can compare them. ExceptionText turns
        // any std::exception into that text, and an empty result means success.
        try {
            PsToPdf(m_state, tag, input, output, runOwner);
        } catch (const std::exception& e) {
            return ExceptionText(e);
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        // The Ghostscript the system view finds, as the program would.
        Registry::SetCurrent(nullptr);
        // The pool has to outlive m_gs, so it is kept in a member instead of a local.
        m_pool = std::make_shared<TGhostscriptPool>();
        m_gs = m_pool->FindByPath(QStringLiteral("/usr/bin/gs"));
        QVERIFY2(m_gs, "Ghostscript (Debian package ghostscript) must be installed");

        // A console program that only records what it was given and writes
        // the output file named in the parameter file.
        const QString fakeDir = Path(QStringLiteral("fakegs/bin"));
        QDir().mkpath(fakeDir);
        // The script reads the argument starting with @ as the parameter file. It copies that file
        // and records the file's mode, its folder's mode and TMPDIR. The sed command pulls the
        // output path from the quoted -sOutputFile# line, which ends in a carriage return, and
        // made.pdf is copied there.
        QVERIFY(WriteProgram(fakeDir + QStringLiteral("/gs"),
                             "#!/bin/sh\n"
                             "dir=$(dirname \"$0\")\n"
                             "printf '%s\\n' \"$@\" > \"$dir/args\"\n"
                             "for a in \"$@\"; do case \"$a\" in @*) f=\"${a#@}\";;  esac; done\n"
                             "cp \"$f\" \"$dir/param.copy\"\n"
                             "stat -c %a \"$f\" > \"$dir/param.mode\"\n"
                             "stat -c %a \"$(dirname \"$f\")\" > \"$dir/folder.mode\"\n"
                             "printf '%s' \"$TMPDIR\" > \"$dir/tmpdir\"\n"
                             "out=$(sed -n 's/^\"-sOutputFile#\\(.*\\)\"\\r$/\\1/p' \"$f\")\n"
                             "cp \"$dir/made.pdf\" \"$out\"\n"));
        // What it writes is a PDF, as Ghostscript's would be.
        QCOMPARE(PdfCheck::PsToPdf(TestEnvironment::FixturePath(QStringLiteral("threepages.ps")),
                                   fakeDir + QStringLiteral("/made.pdf"))
                     .exitCode,
                 0);
        // Only the folder of this library path matters: the entry's ExePath is the script written
        // above.
        m_fakeGs = std::make_unique<TGhostscript>(fakeDir + QStringLiteral("/libgs.so"), 2, QStringLiteral("10.00"));
    }

    void init()
    {
        m_state = ProgramState();
        // Every test starts from default settings with the real Ghostscript chosen. Logging stays
        // off unless a test switches it on.
        m_state.ChosenGhostscript = m_gs;
        SetProtocolEnabled(false);
    }

    void cleanup()
    {
        // Short-path forms made during the test are released before the leftovers are checked.
        ReleaseShortPaths();
        // Every job must remove the gs-* folder it made for its parameter file, whether it
        // succeeded or not.
        QVERIFY2(JobFolders().isEmpty(), qPrintable(JobFolders().join(' ')));
        QVERIFY2(!QFileInfo::exists(GetDataFolder() + QStringLiteral("paramgs.inf")),
                 "no parameter file outlives the job");
    }

    // ---- The parameter file's lines ----

    void parameterLines_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("runOwner");
        QTest::addColumn<QStringList>("lines");

        // The defaults give level 1.3, the six 120 dpi lines, and then the common tail. The .doc
        // output name becomes .pdf.
        QTest::newRow("default PDF") << QVariantMap{} << QString()
                                     << QStringList{"-dCompatibilityLevel#1.3",
                                                    "-dColorImageResolution#120",
                                                    "-dDownsampleColorImages#true",
                                                    "-dDownsampleGrayImages#true",
                                                    "-dGrayImageResolution#120",
                                                    "-dDownsampleMonoImages#true",
                                                    "-dMonoImageResolution#120",
                                                    "-q",
                                                    "-dNOPAUSE",
                                                    "-dBATCH",
                                                    "-sDEVICE#pdfwrite",
                                                    "\"-sOutputFile#/out/report.pdf\"",
                                                    "-c save pop",
                                                    "-f",
                                                    "/in/report.ps"};
        // Passwords and permissions never reach Ghostscript; only the level
        // follows the key length.
        QTest::newRow("40 bits, full protection, user password")
            << QVariantMap{{"Bit", 1}, {"Type", 1}, {"OpenP", "user1"}, {"ProtP", "owner1"}} << QString()
            << QStringList{"-dCompatibilityLevel#1.3"} + kDownsample120 + Tail("pdfwrite", "/out/report.pdf");
        // Quality 0 turns all three downsamplings off and drops the three resolution lines.
        QTest::newRow("no downsampling") << QVariantMap{{"Grafikqu", 0}} << QString()
                                         << QStringList{"-dCompatibilityLevel#1.3", "-dDownsampleColorImages#false",
                                                        "-dDownsampleGrayImages#false", "-dDownsampleMonoImages#false"}
                                                + Tail("pdfwrite", "/out/report.pdf");
        // Quality 4 gives the same six lines as the default, at 600 dpi.
        QTest::newRow("600 dpi") << QVariantMap{{"Grafikqu", 4}} << QString()
                                 << QStringList{"-dCompatibilityLevel#1.3",     "-dColorImageResolution#600",
                                                "-dDownsampleColorImages#true", "-dDownsampleGrayImages#true",
                                                "-dGrayImageResolution#600",    "-dDownsampleMonoImages#true",
                                                "-dMonoImageResolution#600"}
                                        + Tail("pdfwrite", "/out/report.pdf");
        // AcroVer 0 without encryption lowers the level to 1.2.
        QTest::newRow("Acrobat 3") << QVariantMap{{"AcroVer", 0}, {"Grafikqu", 0}} << QString()
                                   << QStringList{"-dCompatibilityLevel#1.2", "-dDownsampleColorImages#false",
                                                  "-dDownsampleGrayImages#false", "-dDownsampleMonoImages#false"}
                                          + Tail("pdfwrite", "/out/report.pdf");
        // Values outside the known ranges add no lines at all: neither a level nor any image line,
        // only the tail.
        QTest::newRow("unknown Acrobat version, unknown quality")
            << QVariantMap{{"AcroVer", 3}, {"Grafikqu", 5}} << QString() << Tail("pdfwrite", "/out/report.pdf");
        // 40 bits with AcroVer 0 still gives 1.3, so the key length lifts the level above what
        // AcroVer 0 alone gives.
        QTest::newRow("40 bits without owner password")
            << QVariantMap{{"Bit", 1}, {"AcroVer", 0}, {"OpenP", "user1"}, {"Grafikqu", 0}} << QString()
            << QStringList{"-dCompatibilityLevel#1.3", "-dDownsampleColorImages#false", "-dDownsampleGrayImages#false",
                           "-dDownsampleMonoImages#false"}
                   + Tail("pdfwrite", "/out/report.pdf");
        // 128 bits gives 1.4. The run's owner password appears in no line.
        QTest::newRow("128 bits, owner only, asked for this run")
            << QVariantMap{{"Bit", 2}, {"AcroVer", 0}, {"Grafikqu", 0}} << QStringLiteral("run1")
            << QStringList{"-dCompatibilityLevel#1.4", "-dDownsampleColorImages#false", "-dDownsampleGrayImages#false",
                           "-dDownsampleMonoImages#false"}
                   + Tail("pdfwrite", "/out/report.pdf");
        // AES-256 with AcroVer 0 gets 1.2, the same as no encryption, even though a stored owner
        // and a user password are set.
        QTest::newRow("256 bits AES, the level of no encryption")
            << QVariantMap{{"Bit", 3}, {"AcroVer", 0}, {"Grafikqu", 0}, {"ProtP", "stored"}, {"OpenP", "user1"}}
            << QString()
            << QStringList{"-dCompatibilityLevel#1.2", "-dDownsampleColorImages#false", "-dDownsampleGrayImages#false",
                           "-dDownsampleMonoImages#false"}
                   + Tail("pdfwrite", "/out/report.pdf");
        // JPEG starts with the resolution, 72x72 when DPI is not set, and puts the quality as
        // -dJPEGQ= after -dBATCH. The name gets %d for the page number.
        QTest::newRow("JPEG grey") << QVariantMap{{"OutputFormat", ofJPEG},
                                                  {"JPEGRGB", false},
                                                  {"JPEGQual", 75},
                                                  {"BmpColor", 4}}
                                   << QString() << QStringList{"-r72x72",
                                                               "-q",
                                                               "-dNOPAUSE",
                                                               "-dBATCH",
                                                               "-dJPEGQ=75",
                                                               "-sDEVICE#jpeggray",
                                                               "\"-sOutputFile#/out/report%d.jpg\"",
                                                               "-c save pop",
                                                               "-f",
                                                               "/in/report.ps"};
        // TIFF takes a single resolution, -r200, and writes one file with no page number.
        // TiffFormat 1 gives tiff24nc.
        QTest::newRow("TIFF, one resolution, tif")
            << QVariantMap{{"OutputFormat", ofTIFF}, {"TiffFormat", 1}, {"TIFFQual", 200}} << QString()
            << QStringList{"-r200"} + Tail("tiff24nc", "/out/report.tif");
        // Raster formats drop every PDF line, encryption included. DPIx and DPIy differ here,
        // giving -r150x100, and the paper name comes before the tail. The device bmp256 is variant
        // 3 in devices_data.
        QTest::newRow("raster without PDF lines")
            << QVariantMap{{"OutputFormat", ofBMP}, {"Bit", 2},    {"ProtP", "o"},
                           {"DPIx", 150},           {"DPIy", 100}, {"PaperFormat", "a4"}}
            << QString() << QStringList{"-r150x100", "-sPAPERSIZE#a4"} + Tail("bmp256", "/out/report%d.bmp");
        // PaperMeasure 2 takes the sizes as points and writes them unchanged after the image
        // lines.
        QTest::newRow("paper size in points")
            << QVariantMap{{"PaperMeasure", 2}, {"PaperW", 595}, {"PaperH", 842}, {"Grafikqu", 0}} << QString()
            << QStringList{"-dCompatibilityLevel#1.3",     "-dDownsampleColorImages#false",
                           "-dDownsampleGrayImages#false", "-dDownsampleMonoImages#false",
                           "-dDEVICEWIDTHPOINTS#595",      "-dDEVICEHEIGHTPOINTS#842"}
                   + Tail("pdfwrite", "/out/report.pdf");
    }
    void parameterLines()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QString, runOwner);
        QFETCH(QStringList, lines);
        Apply(m_state, settings);
        QCOMPARE(GsParameterLines(m_state, kIn, kOut, runOwner), lines);
    }

    void permissionNumbers_data()
    {
        QTest::addColumn<int>("bit");
        QTest::addColumn<int>("denied");
        QTest::addColumn<int>("number");
        // The number depends on the key length as well as on the denied set. The full set gives
        // -64 at 40 bits but -3904 at 128 and 256 bits. Printing alone differs too: -8 against
        // -2056. An empty set gives -4 at every length.
        QTest::newRow("no protection, 40") << 1 << 0 << -4;
        QTest::newRow("no protection, 128") << 2 << 0 << -4;
        QTest::newRow("full, 40") << 1 << 15 << -64;
        QTest::newRow("full, 128") << 2 << 15 << -3904;
        QTest::newRow("full, 256") << 3 << 15 << -3904;
        QTest::newRow("printing, 40") << 1 << 1 << -8;
        QTest::newRow("printing, 128") << 2 << 1 << -2056;
        QTest::newRow("changes, 128") << 2 << 2 << -1292;
        QTest::newRow("copying, 128") << 2 << 4 << -532;
        QTest::newRow("annotations, 40") << 1 << 8 << -36;
        QTest::newRow("annotations, 128") << 2 << 8 << -36;
    }
    void permissionNumbers()
    {
        QFETCH(int, bit);
        QFETCH(int, denied);
        QFETCH(int, number);
        // An owner password is set so that protection is asked for at all. "Set" puts the denied
        // flags into ProhibitionSet[2].
        Apply(m_state, {{"Bit", bit}, {"ProtP", "o"}, {"Set", denied}});
        // The number used for Ghostscript and the number in the protection record must agree.
        QCOMPARE(GsPermissions(m_state), number);
        platform::PdfProtection p;
        QCOMPARE(PdfProtectionFor(m_state, QString(), &p), QString());
        QCOMPARE(p.permissions, number);
    }

    // The passwords as the cipher stores them, and the passwords it refuses,
    // named without being quoted.
    void protectionOfTheSettings_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("runOwner");
        QTest::addColumn<int>("cipher");
        QTest::addColumn<QByteArray>("owner");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QString>("problem");
        const int rc4_40 = int(platform::PdfCipher::Rc4_40), rc4_128 = int(platform::PdfCipher::Rc4_128),
                  aes = int(platform::PdfCipher::Aes256);
        // A stored owner password takes precedence over the one given for the run.
        QTest::newRow("stored owner password wins") << QVariantMap{{"Bit", 2}, {"ProtP", "stored"}} << "run1" << rc4_128
                                                    << QByteArray("stored") << QByteArray() << QString();
        // With no stored owner password, the run's owner password is used, and OpenP becomes the
        // user password.
        QTest::newRow("owner password of the run") << QVariantMap{{"Bit", 1}, {"OpenP", "u"}} << "run1" << rc4_40
                                                   << QByteArray("run1") << QByteArray("u") << QString();
        // RC4 stores each character as one Latin-1 byte. The literal is split before e because
        // \xdf followed by e would otherwise be read as one longer hex escape.
        QTest::newRow("umlauts in RC4: Latin-1 bytes")
            << QVariantMap{{"Bit", 2}, {"ProtP", QStringLiteral("Grüße")}} << "" << rc4_128
            << QByteArray("Gr\xfc\xdf"
                          "e")
            << QByteArray() << QString();
        // AES-256 takes UTF-8, so German and Cyrillic letters are both stored.
        QTest::newRow("umlauts in AES: UTF-8")
            << QVariantMap{{"Bit", 3}, {"ProtP", QStringLiteral("Grüße")}, {"OpenP", QStringLiteral("пароль")}} << ""
            << aes << QStringLiteral("Grüße").toUtf8() << QStringLiteral("пароль").toUtf8() << QString();
        // Encryption with neither a stored owner password nor one for the run is refused, even
        // when a user password is set.
        QTest::newRow("no owner password")
            << QVariantMap{{"Bit", 3}, {"OpenP", "u"}} << "" << aes << QByteArray() << QByteArray()
            << "Die PDF-Dateien sollen verschlüsselt werden, doch es gibt kein Passwort zum Abschalten vom Dokumentenschutz.";
        // Cyrillic letters have no Latin-1 byte, so RC4 refuses them. The message names which
        // password it is and the key length.
        QTest::newRow("Cyrillic open password in RC4")
            << QVariantMap{{"Bit", 1}, {"ProtP", "o"}, {"OpenP", QStringLiteral("пароль")}} << "" << rc4_40
            << QByteArray() << QByteArray()
            << "Das Passwort zum Öffnen des PDF-Dokuments enthält ein Zeichen, das die gewählte Verschlüsselung (40 Bit) nicht speichern kann.";
        QTest::newRow("Chinese owner password in RC4")
            << QVariantMap{{"Bit", 2}, {"ProtP", QStringLiteral("密码")}} << "" << rc4_128 << QByteArray()
            << QByteArray()
            << "Das Passwort zum Abschalten vom Dokumentenschutz enthält ein Zeichen, das die gewählte Verschlüsselung (128 Bit) nicht speichern kann.";
        // 33 one-byte characters are one more than the 32 bytes RC4 takes, as the message states.
        QTest::newRow("33 characters in RC4")
            << QVariantMap{{"Bit", 2}, {"ProtP", QString(33, 'x')}} << "" << rc4_128 << QByteArray() << QByteArray()
            << "Das Passwort zum Abschalten vom Dokumentenschutz ist für die gewählte Verschlüsselung (128 Bit) zu lang: sie nimmt höchstens 32 Byte an.";
    }
    void protectionOfTheSettings()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QString, runOwner);
        QFETCH(int, cipher);
        QFETCH(QByteArray, owner);
        QFETCH(QByteArray, user);
        QFETCH(QString, problem);
        Apply(m_state, settings);
        platform::PdfProtection p;
        const QString found = PdfProtectionFor(m_state, runOwner, &p);
        if (!problem.isEmpty()) {
            // Only the start of the message is compared; anything after it is free.
            QVERIFY2(found.startsWith(problem), qPrintable(found));
            // The message goes to the log too: no password is quoted.
            QVERIFY(!found.contains(QStringLiteral("пароль")) && !found.contains(QStringLiteral("密码")));
            return;
        }
        QCOMPARE(found, QString());
        QCOMPARE(int(p.cipher), cipher);
        QCOMPARE(p.ownerPassword, owner);
        QCOMPARE(p.userPassword, user);
    }

    void compatibilityLevel_data()
    {
        QTest::addColumn<int>("bit");
        QTest::addColumn<int>("acroVer");
        QTest::addColumn<QString>("level");
        // Without encryption, AcroVer 0 gives 1.2 and AcroVer 2 gives 1.4. 40 bits gives at least
        // 1.3 and 128 bits always 1.4, whatever AcroVer asks for.
        QTest::newRow("none, 3") << 0 << 0 << "1.2";
        QTest::newRow("none, 5") << 0 << 2 << "1.4";
        QTest::newRow("40, 3") << 1 << 0 << "1.3";
        QTest::newRow("40, 4") << 1 << 1 << "1.3";
        QTest::newRow("40, 5") << 1 << 2 << "1.4";
        QTest::newRow("128, 3") << 2 << 0 << "1.4";
        QTest::newRow("128, 4") << 2 << 1 << "1.4";
        QTest::newRow("128, 5") << 2 << 2 << "1.4";
    }
    void compatibilityLevel()
    {
        QFETCH(int, bit);
        QFETCH(int, acroVer);
        QFETCH(QString, level);
        // ProtP is set so the key length takes effect. The level is the first line in all of these
        // cases.
        Apply(m_state, {{"Bit", bit}, {"AcroVer", acroVer}, {"ProtP", "o"}});
        QCOMPARE(GsParameterLines(m_state, kIn, kOut, QString()).first(), "-dCompatibilityLevel#" + level);
    }

    void paperLines_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QStringList>("paper");
        // A paper name wins over a measured width.
        QTest::newRow("name wins") << QVariantMap{{"PaperFormat", "a4"}, {"PaperW", 10}}
                                   << QStringList{"-sPAPERSIZE#a4"};
        // Centimetres become points at about 28.3447 each: 21 gives 595.238095238095 and 29.7
        // gives 841.836734693878.
        QTest::newRow("A4 in cm") << QVariantMap{{"PaperMeasure", 1}, {"PaperW", 21}, {"PaperH", 29.7}}
                                  << QStringList{"-dDEVICEWIDTHPOINTS#595.238095238095",
                                                 "-dDEVICEHEIGHTPOINTS#841.836734693878"};
        // A zero width is still written, as 0, next to the height.
        QTest::newRow("height only") << QVariantMap{{"PaperMeasure", 1}, {"PaperW", 0}, {"PaperH", 29.7}}
                                     << QStringList{"-dDEVICEWIDTHPOINTS#0", "-dDEVICEHEIGHTPOINTS#841.836734693878"};
        // Inches become 72 points each: 8.5 by 11 gives 612 by 792.
        QTest::newRow("letter in inches") << QVariantMap{{"PaperMeasure", 0}, {"PaperW", 8.5}, {"PaperH", 11}}
                                          << QStringList{"-dDEVICEWIDTHPOINTS#612", "-dDEVICEHEIGHTPOINTS#792"};
        QTest::newRow("points") << QVariantMap{{"PaperMeasure", 2}, {"PaperW", 595}, {"PaperH", 842}}
                                << QStringList{"-dDEVICEWIDTHPOINTS#595", "-dDEVICEHEIGHTPOINTS#842"};
        // With neither a name nor sizes, no paper line appears.
        QTest::newRow("nothing set") << QVariantMap{} << QStringList{};
    }
    void paperLines()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QStringList, paper);
        Apply(m_state, settings);
        QStringList found;
        // Keeps only the paper lines, in the order the job wrote them.
        for (const QString& l : GsParameterLines(m_state, kIn, kOut, QString())) {
            if (l.contains(QLatin1String("PAPERSIZE")) || l.contains(QLatin1String("POINTS#")))
                found << l;
        }
        QCOMPARE(found, paper);
    }

    void paperNumbersIgnoreTheUserLocale()
    {
        const QLocale savedLocale;
        // Copied into a std::string because the text setlocale returns may change with the next
        // setlocale call.
        const std::string savedC = std::setlocale(LC_NUMERIC, nullptr);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Where the system has a German locale, the C library's one too.
        const bool cGerman = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;

        Apply(m_state, {{"PaperMeasure", 1}, {"PaperW", 21}, {"PaperH", 29.7}});
        const QStringList lines = GsParameterLines(m_state, kIn, kOut, QString());
        // Both read while German is still set. They show that building the lines changed neither
        // locale for the user.
        const QString after = QLocale().toString(1.5);
        const QString cAfter = QString::fromLatin1(std::localeconv()->decimal_point);

        // Both locales are restored before any check. A failing check returns at once and would
        // otherwise leave them German for the following tests.
        QLocale::setDefault(savedLocale);
        std::setlocale(LC_NUMERIC, savedC.c_str());
        QVERIFY(lines.contains(QStringLiteral("-dDEVICEWIDTHPOINTS#595.238095238095")));
        QVERIFY(lines.contains(QStringLiteral("-dDEVICEHEIGHTPOINTS#841.836734693878")));
        // The user's own separator is untouched.
        QCOMPARE(after, QStringLiteral("1,5"));
        // Checked only where the system offers the German C locale.
        if (cGerman)
            QCOMPARE(cAfter, QStringLiteral(","));
    }

    void devices_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("outputName");
        QTest::newRow("pdf") << int(ofPDF) << 0 << "pdfwrite"
                             << "/out/report.pdf";
        // Variants 4 and 5 both give the 24-bit device, for BMP as well as PCX.
        const char* bmp[] = {"mono", "gray", "16", "256", "16m", "16m"};
        const char* pcx[] = {"mono", "gray", "16", "256", "24b", "24b"};
        for (int c = 0; c < 6; ++c) {
            QTest::addRow("bmp %d", c) << int(ofBMP) << c << QStringLiteral("bmp") + bmp[c] << "/out/report%d.bmp";
            QTest::addRow("pcx %d", c) << int(ofPCX) << c << QStringLiteral("pcx") + pcx[c] << "/out/report%d.pcx";
        }
        // JPEGRGB true gives the colour device jpeg; false gives jpeggray.
        QTest::newRow("jpeg colour") << int(ofJPEG) << 1 << "jpeg"
                                     << "/out/report%d.jpg";
        QTest::newRow("jpeg grey") << int(ofJPEG) << 0 << "jpeggray"
                                   << "/out/report%d.jpg";
        // Ten TIFF variants; 8 and 9 give tiff24nc, the same as variant 1.
        const char* tiff[] = {"12nc", "24nc", "crle", "g3", "g32d", "g4", "lzw", "pack", "24nc", "24nc"};
        for (int t = 0; t < 10; ++t)
            QTest::addRow("tiff %d", t) << int(ofTIFF) << t << QStringLiteral("tiff") + tiff[t] << "/out/report.tif";
    }
    void devices()
    {
        QFETCH(int, format);
        QFETCH(int, variant);
        QFETCH(QString, device);
        QFETCH(QString, outputName);
        // All variant keys are set at once. As the rows show, each format's device follows only
        // its own key.
        Apply(m_state,
              {{"OutputFormat", format}, {"BmpColor", variant}, {"JPEGRGB", variant != 0}, {"TiffFormat", variant}});
        const QStringList lines = GsParameterLines(m_state, kIn, kOut, QString());
        QVERIFY2(lines.contains("-sDEVICE#" + device), qPrintable(lines.join(' ')));
        QVERIFY2(lines.contains("\"-sOutputFile#" + outputName + '"'), qPrintable(lines.join(' ')));
    }

    void outputNames_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("tiffExtension");
        QTest::addColumn<QString>("outputPath");
        QTest::addColumn<QString>("name");
        // Only the ending after the last dot of the file name is replaced.
        QTest::newRow("extension replaced") << int(ofPDF) << false << "/out/report.doc"
                                            << "/out/report.pdf";
        QTest::newRow("no extension") << int(ofPDF) << false << "/out/report"
                                      << "/out/report.pdf";
        // "a.b.doc" keeps "a.b" and only loses ".doc".
        QTest::newRow("two dots") << int(ofPDF) << false << "/out/a.b.doc"
                                  << "/out/a.b.pdf";
        // A dot in the folder name is no ending, so nothing is cut before ".pdf" is added.
        QTest::newRow("dot in the folder only") << int(ofPDF) << false << "/out.d/report"
                                                << "/out.d/report.pdf";
        QTest::newRow("blank kept") << int(ofPDF) << false << "/out dir/my report.doc"
                                    << "/out dir/my report.pdf";
        // A literal percent is doubled for Ghostscript, and the page number %d follows it:
        // 100%.doc becomes 100%%%d.bmp.
        QTest::newRow("percent kept") << int(ofBMP) << false << "/out/100%.doc"
                                      << "/out/100%%%d.bmp";
        // With TIFFExtension the ending is .tiff instead of .tif.
        QTest::newRow("tiff") << int(ofTIFF) << true << "/out/report.ps"
                              << "/out/report.tiff";
    }
    void outputNames()
    {
        QFETCH(int, format);
        QFETCH(bool, tiffExtension);
        QFETCH(QString, outputPath);
        QFETCH(QString, name);
        Apply(m_state, {{"OutputFormat", format}, {"TIFFExtension", tiffExtension}});
        QCOMPARE(GsOutputName(m_state, outputPath), name);
    }

    void severalInputsOnTheLastLine()
    {
        // Inputs joined by blanks are written as they stand on the last line, neither split nor
        // quoted.
        const QString inputs = QStringLiteral("/a/x.ps /a/y.ps");
        QCOMPARE(GsParameterLines(m_state, inputs, kOut, QString()).last(), inputs);
    }

    // With a chosen paper Ghostscript is told on its command line to keep
    // it; the parameter file's lines stay as they were.
    void commandLineOptions_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QStringList>("options");
        // -dSAFER is always there. -dFIXEDMEDIA and -dPSFitPage are added whenever a paper is
        // chosen, by name or by size, raster output included.
        const QStringList fixed{"-dSAFER", "-dFIXEDMEDIA", "-dPSFitPage"};
        QTest::newRow("Ghostscript's own") << QVariantMap{} << QStringList{"-dSAFER"};
        QTest::newRow("named paper") << QVariantMap{{"PaperFormat", "a5"}} << fixed;
        QTest::newRow("user-defined") << QVariantMap{{"PaperMeasure", 1}, {"PaperW", 10}, {"PaperH", 15}} << fixed;
        // A height alone already counts as a chosen paper.
        QTest::newRow("height only") << QVariantMap{{"PaperMeasure", 1}, {"PaperH", 15}} << fixed;
        QTest::newRow("raster output") << QVariantMap{{"OutputFormat", 4}, {"PaperFormat", "a5"}} << fixed;
    }
    void commandLineOptions()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QStringList, options);
        Apply(m_state, settings);
        QCOMPARE(GsCommandOptions(m_state), options);
        // These two options belong on the command line only and never appear among the parameter
        // lines.
        for (const QString& l : GsParameterLines(m_state, kIn, kOut, QString()))
            QVERIFY2(!l.contains(QLatin1String("FIXEDMEDIA")) && !l.contains(QLatin1String("PSFitPage")),
                     qPrintable(l));
    }

    // A combined PDF gets one more line, just before the inputs; every other
    // line stays. Raster formats and a list that does not match the inputs
    // get none.
    void bookmarkLine_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("added");
        QTest::newRow("pdf") << int(ofPDF) << QStringList{"x", "y"} << true;
        QTest::newRow("tiff") << int(ofTIFF) << QStringList{"x", "y"} << false;
        QTest::newRow("one title short") << int(ofPDF) << QStringList{"x"} << false;
    }
    void bookmarkLine()
    {
        QFETCH(int, format);
        QFETCH(QStringList, titles);
        QFETCH(bool, added);
        // Only the format is changed, so the plain and the marked lines come from the same state.
        m_state.OutputFormat = uint8_t(format);
        const QString inputs = QStringLiteral("/a/x.ps /a/y.ps");
        const QStringList plain = GsParameterLines(m_state, inputs, kOut, QString());
        // The same call once without and once with titles, so their only difference is the added
        // line.
        QStringList marked = GsParameterLines(m_state, inputs, kOut, QString(), titles);
        if (added) {
            QCOMPARE(marked.size(), plain.size() + 1);
            // The hook is the third line from the end: after "-c save pop" and before "-f" and the
            // inputs.
            const QString hook = marked.takeAt(marked.size() - 3);
            // Each title is written as a hex string of UTF-16 with a leading FEFF mark. So "x"
            // becomes <FEFF0078> and "y" becomes <FEFF0079>, both inside one quoted -c line.
            QVERIFY2(hook.startsWith(QLatin1String("-c \"")) && hook.endsWith('"')
                         && hook.contains(QLatin1String("[ <FEFF0078> <FEFF0079> ]")),
                     qPrintable(hook));
        }
        // With the hook taken out, the marked lines must equal the plain ones exactly.
        QCOMPARE(marked, plain);
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Whole numbers are written without a decimal point.
        QTest::newRow("integer") << 612.0 << "612";
        QTest::newRow("zero") << 0.0 << "0";
        // 21 * 28.34467120181406 is written with fifteen significant digits: 595.238095238095.
        QTest::newRow("fifteen digits") << 21 * 28.34467120181406 << "595.238095238095";
        QTest::newRow("trailing zeros dropped") << 283.5 << "283.5";
        // No thousands separator, whatever the locale.
        QTest::newRow("no thousands separator") << 12345.25 << "12345.25";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(GsNumber(value), text);
    }

    // ---- Names and settings that must not reach the parameter file ----

    void unsafeNamesAreRefused_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("named");
        // Control characters appear escaped in the message, e.g. \x0a for a line break. An output
        // is named without its extension.
        QTest::newRow("line break in the output") << kIn << "/out/re\nport.doc"
                                                  << "re\\x0aport";
        QTest::newRow("carriage return in the output") << kIn << "/out/re\rport.doc"
                                                       << "re\\x0dport";
        QTest::newRow("quote in the output") << kIn << "/out/re\"port.doc"
                                             << "re\"port";
        // Output names starting with a pipe, a percent sign or a dash are refused.
        QTest::newRow("pipe as output") << kIn << "|lpr.doc"
                                        << "|lpr";
        QTest::newRow("device as output") << kIn << "%pipe%cat.doc"
                                          << "pipe";
        QTest::newRow("option as output") << kIn << "-dNOSAFER.doc"
                                          << "-dNOSAFER";
        QTest::newRow("line break in the input") << "/in/a\n-dNOSAFER.ps" << kOut << "a\\x0a-dNOSAFER";
        QTest::newRow("quote in the input") << "/in/a\".ps" << kOut << "a\".ps";
        QTest::newRow("tab in the input") << "/in/a\tb.ps" << kOut << "a\\x09b";
        // The inputs are split at blanks, so an option hidden among them is refused.
        QTest::newRow("option among the inputs") << "/in/a.ps -sOutputFile=/etc/x" << kOut << "-sOutputFile=/etc/x";
        // An input starting with @ is refused, as are inputs starting with a percent sign or a
        // pipe.
        QTest::newRow("response file as input") << "@/tmp/evil" << kOut << "@/tmp/evil";
        QTest::newRow("pipe device as input") << "%pipe%cat" << kOut << "%pipe%cat";
        QTest::newRow("pipe as input") << "|cat" << kOut << "|cat";
        // A backslash at the end of an input is refused too.
        QTest::newRow("backslash at the end") << "/in/a\\" << kOut << "/in/a\\";
    }
    void unsafeNamesAreRefused()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QString, named);
        QString message;
        try {
            GsParameterLines(m_state, input, output, QString());
        } catch (const UniCodeException& e) {
            message = e.Message();
        }
        // If nothing is thrown, message stays empty and this check fails. Otherwise the message
        // has to start with "Die Datei" and name the offending part.
        QVERIFY2(message.startsWith(QLatin1String("Die Datei ")), qPrintable(message));
        QVERIFY2(message.contains(named), qPrintable(message));
    }

    // A setting that would break a line of the parameter file is refused;
    // passwords never reach the file, so any character of theirs is safe.
    void unsafeSettingsAreRefused_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("key");
        // The key column is the setting the message must name. An empty key means no refusal is
        // expected.
        QTest::newRow("blank in the user password") << QVariantMap{{"Bit", 1}, {"ProtP", "o"}, {"OpenP", "a b"}} << "";
        QTest::newRow("line break in the owner password") << QVariantMap{{"Bit", 2}, {"ProtP", "o\n-dNOSAFER"}} << "";
        QTest::newRow("quote in the paper name") << QVariantMap{{"PaperFormat", "a4\""}} << "PaperFormat";
    }
    void unsafeSettingsAreRefused()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QString, key);
        Apply(m_state, settings);
        QString message;
        QStringList lines;
        try {
            lines = GsParameterLines(m_state, kIn, kOut, QString());
        } catch (const UniCodeException& e) {
            message = e.Message();
        }
        // Passwords are never refused. Neither the blank-holding password nor the injected option
        // may appear among the lines.
        if (key.isEmpty()) {
            QCOMPARE(message, QString());
            QVERIFY2(!lines.join('\n').contains(QLatin1String("NOSAFER"))
                         && !lines.join('\n').contains(QLatin1String("a b")),
                     qPrintable(lines.join('\n')));
            return;
        }
        // A refusal names the setting by its key after "Die Einstellung".
        QVERIFY2(message.contains(QStringLiteral("Die Einstellung ") + key), qPrintable(message));
    }

    void refusedJobTouchesNothing()
    {
        const QString ps = Fixture(QStringLiteral("refused"), QStringLiteral("work.ps"));
        const QByteArray before = ReadFile(ps);
        m_state.ChosenGhostscript = m_fakeGs.get();
        const QString fakeArgs = QFileInfo(m_fakeGs->ExePath()).path() + QStringLiteral("/args");
        // Removed first, so its absence afterwards proves the script never ran.
        QFile::remove(fakeArgs);
        // Tagging is asked for, yet the refused name ends the job before the work file is touched.
        const QString error = RunJob(true, ps, Path(QStringLiteral("refused/re\nport.doc")));
        QVERIFY2(error.contains(QLatin1String("re\\x0aport")), qPrintable(error));
        QCOMPARE(ReadFile(ps), before);
        QVERIFY(!QFileInfo::exists(fakeArgs));
        QVERIFY(JobFolders().isEmpty());
    }

    // ---- The job around Ghostscript ----

    void parameterFileAsGhostscriptSeesIt()
    {
        // Logging is on for this job, and the log file is removed first.
        SetProtocolEnabled(true);
        QFile::remove(ProtocolFileName());
        m_state.ChosenGhostscript = m_fakeGs.get();
        const QString fakeDir = QFileInfo(m_fakeGs->ExePath()).path() + '/';
        QDir().mkpath(Path(QStringLiteral("fakeout")));
        const QString output = Path(QStringLiteral("fakeout/report.doc"));
        // kIn need not exist, since the script never reads the input.
        QCOMPARE(RunJob(false, kIn, output), QString());

        const QStringList expected = QStringList{"-dCompatibilityLevel#1.3"} + kDownsample120
                                     + Tail("pdfwrite", Path(QStringLiteral("fakeout/report.pdf")));
        // Ghostscript writes into a private folder beside the output first.
        QString written = QString::fromUtf8(ReadFile(fakeDir + QStringLiteral("param.copy")));
        // The temporary output lies in a hidden folder beside the real output, with a
        // six-character suffix, as out.pdf. The pattern maps it back to the final name for the
        // comparison.
        written.replace(QRegularExpression(QStringLiteral("/\\.kalvinora-[A-Za-z0-9]{6}/out\\.pdf")),
                        QStringLiteral("/report.pdf"));
        // Every line ends with CR LF, the last one included.
        QCOMPARE(written, expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        // Ghostscript's copy of its command line is blanked where it stands;
        // nothing else of the file changes.
        QByteArray made = ReadFile(fakeDir + QStringLiteral("made.pdf"));
        // Ghostscript's comment line is found in the ready PDF. It must lie past the first byte.
        const qsizetype comment = made.indexOf("%%Invocation:");
        QVERIFY(comment > 0);
        // From just after the percent sign up to the newline, every byte becomes a blank, so the
        // file keeps its length.
        for (qsizetype i = comment + 1; made[i] != '\n'; ++i)
            made[i] = ' ';
        // The delivered file is made.pdf with that one line blanked.
        QCOMPARE(ReadFile(Path(QStringLiteral("fakeout/report.pdf"))), made);
        // Only the delivered PDF remains; the temporary folder is gone.
        QCOMPARE(
            QDir(Path(QStringLiteral("fakeout"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"report.pdf"});
        // In a folder of the job's own that is also Ghostscript's temporary
        // folder, readable by the user alone, and Ghostscript in its safe mode.
        const QStringList args =
            QString::fromUtf8(ReadFile(fakeDir + QStringLiteral("args"))).split('\n', Qt::SkipEmptyParts);
        // Exactly two arguments reach the script: -dSAFER, then @ followed by the parameter file.
        QCOMPARE(args.size(), 2);
        QCOMPARE(args[0], QStringLiteral("-dSAFER"));
        const QString param = args[1].mid(1);
        // The parameter file lies in a folder gs-<digits>-<six characters> of the data folder,
        // under the name paramgs.inf.
        QVERIFY2(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(GetDataFolder())
                                    + QStringLiteral("gs-[0-9]+-[A-Za-z0-9]{6}/paramgs\\.inf$"))
                     .match(param)
                     .hasMatch(),
                 qPrintable(param));
        // TMPDIR is that same folder.
        QCOMPARE(QString::fromUtf8(ReadFile(fakeDir + QStringLiteral("tmpdir"))), QFileInfo(param).path());
        // Mode 600 for the file and 700 for its folder, while the program runs.
        QCOMPARE(ReadFile(fakeDir + QStringLiteral("param.mode")).trimmed(), QByteArray("600"));
        QCOMPARE(ReadFile(fakeDir + QStringLiteral("folder.mode")).trimmed(), QByteArray("700"));
        // The folder is removed once the job ends.
        QVERIFY(!QFileInfo::exists(QFileInfo(param).path()));

        // The log shows the job's steps in order: start, parameter file, output path, input,
        // program path, and success.
        QCOMPARE(LogMessages(),
                 (QStringList{QStringLiteral("Start PS to PDF"), QStringLiteral("Param: ") + param,
                              QStringLiteral("Create Outfile to: ") + Path(QStringLiteral("fakeout/report.pdf")),
                              QStringLiteral("Create PDF from ") + kIn, m_fakeGs->ExePath(),
                              QStringLiteral("paramfile: ") + param, QStringLiteral("Ghost OK")}));
    }

    // Ghostscript ends with 0 after an I/O error (a full disk) and leaves a
    // PDF cut off in the middle: it is never delivered, the older output
    // stays, and the message names the output file.
    void damagedOutputIsNotDelivered_data()
    {
        QTest::addColumn<int>("length");
        // The script copies whatever made.pdf holds, so each row cuts it before the job runs.
        QTest::newRow("nothing written") << 0;
        QTest::newRow("cut in the middle") << 2000;
        // -30 keeps everything but the last 30 bytes, so the end of the file is missing.
        QTest::newRow("trailer missing") << -30;
    }
    void damagedOutputIsNotDelivered()
    {
        QFETCH(int, length);
        m_state.ChosenGhostscript = m_fakeGs.get();
        const QString made = QFileInfo(m_fakeGs->ExePath()).path() + QStringLiteral("/made.pdf");
        const QByteArray whole = ReadFile(made);
        // A negative length counts from the end: whole.size() - 30.
        QVERIFY(WriteFile(made, whole.left(length < 0 ? whole.size() + length : length)));
        QDir().mkpath(Path(QStringLiteral("damaged")));
        const QString older = Path(QStringLiteral("damaged/report.pdf"));
        QVERIFY(WriteFile(older, "an older conversion"));
        const QString error = RunJob(false, kIn, Path(QStringLiteral("damaged/report.doc")));
        // made.pdf is restored before any check. A failing check returns at once and would
        // otherwise break later tests that copy it.
        QVERIFY(WriteFile(made, whole));
        // The message names the final output path, not the temporary one.
        QVERIFY2(error.startsWith(QStringLiteral("Ghostscript hat die Ausgabedatei ") + older
                                  + QStringLiteral(" nicht vollständig geschrieben (")),
                 qPrintable(error));
        QVERIFY2(!error.contains(QLatin1String(".kalvinora-")), qPrintable(error));
        // The older output is left exactly as it was, and no other file is left in the folder.
        QCOMPARE(ReadFile(older), QByteArray("an older conversion"));
        QCOMPARE(
            QDir(Path(QStringLiteral("damaged"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"report.pdf"});
    }

    // A data folder that others may enter is the user's alone before the
    // job puts anything into it; what lies under the old fixed name of the
    // parameter file (a link planted there) is never touched.
    void dataFolderIsMadePrivate()
    {
        // GetDataFolder ends with a slash, as the names appended to it show, so absolutePath gives
        // the data folder itself.
        const QString folder = QFileInfo(GetDataFolder()).absolutePath();
        const QString victim = Path(QStringLiteral("victim.txt"));
        QVERIFY(WriteFile(victim, "not to be touched"));
        const QString planted = GetDataFolder() + QStringLiteral("paramgs.inf");
        QFile::remove(planted);
        // A link at the old fixed name, pointing at the victim file.
        QVERIFY(QFile::link(victim, planted));
        // Before the job, others may read, write and enter the folder.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::WriteOther
                                                  | QFileDevice::ExeOther));
        m_state.ChosenGhostscript = m_fakeGs.get();
        QDir().mkpath(Path(QStringLiteral("fakeout")));
        const QString error = RunJob(false, kIn, Path(QStringLiteral("fakeout/private.doc")));
        const QFileDevice::Permissions mode = QFileInfo(folder).permissions();
        QFile::remove(planted);
        QCOMPARE(error, QString());
        // After the job, no group or other bit is left on the folder.
        QCOMPARE(mode
                     & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        // The link's target is unchanged, so nothing was written through the link.
        QCOMPARE(ReadFile(victim), QByteArray("not to be touched"));
    }

    // A data folder of someone else's is refused before anything is written
    // or run: the parameter file cannot be made.
    void parameterFileThatCannotBeCreated()
    {
        SetProtocolEnabled(true);
        QFile::remove(ProtocolFileName());
        const QString folder = QFileInfo(GetDataFolder()).absolutePath();
        // Only root can give a folder away.
        if (::geteuid() != 0)
            QSKIP("the data folder cannot be given to another user");
        const passwd* nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        // The folder now belongs to nobody, so the job can make neither its folder nor its file
        // there.
        QVERIFY(::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        m_state.ChosenGhostscript = m_fakeGs.get();
        const QString fakeArgs = QFileInfo(m_fakeGs->ExePath()).path() + QStringLiteral("/args");
        QFile::remove(fakeArgs);
        bool uniCode = false;
        QString text;
        try {
            // Called directly rather than through RunJob, so a UniCodeException can be told apart
            // from another std::exception.
            PsToPdf(m_state, false, kIn, Path(QStringLiteral("x.doc")), QString());
        } catch (const UniCodeException& e) {
            uniCode = true;
        } catch (const std::exception& e) {
            text = QString::fromStdString(e.what());
        }
        const QStringList log = LogMessages();
        // Ownership is given back before any check. A failure returns at once and would otherwise
        // leave the folder with nobody.
        QVERIFY(::chown(QFile::encodeName(folder).constData(), ::geteuid(), ::getegid()) == 0);
        // The failure must be a plain std::exception whose text names the folder, and the script
        // must never have run.
        QVERIFY(!uniCode);
        QVERIFY2(text.contains(folder), qPrintable(text));
        QVERIFY(!QFileInfo::exists(fakeArgs));
        QVERIFY(!log.isEmpty());
        // The last log line records the failure to open the parameter file.
        QVERIFY2(log.last().startsWith(QStringLiteral("Fehler beim Öffnen von ParamFile: ")), qPrintable(log.last()));
    }

    void ghostscriptThatCannotStart()
    {
        // No gs exists in nowhere/bin, so starting it fails. The message names the path that was
        // tried.
        const TGhostscript missing(Path(QStringLiteral("nowhere/bin/libgs.so")), 2, QStringLiteral("10.00"));
        m_state.ChosenGhostscript = const_cast<TGhostscript*>(&missing);
        const QString error = RunJob(false, kIn, Path(QStringLiteral("x.doc")));
        QVERIFY2(error.startsWith(QLatin1String("Der Zugriff auf Ghostscript schlug fehl (")), qPrintable(error));
        QVERIFY2(error.contains(missing.ExePath()), qPrintable(error));

        // With no installation chosen, the job fails with the same message start.
        m_state.ChosenGhostscript = nullptr;
        QVERIFY(RunJob(false, kIn, Path(QStringLiteral("x.doc")))
                    .startsWith(QLatin1String("Der Zugriff auf Ghostscript schlug fehl (")));
    }

    void versionWarning_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("required");
        QTest::addColumn<QString>("shown");
        // An older installation gets a warning naming the version required, e.g. 815 is shown as
        // 8.15. An equal or newer one, or none at all, gets none.
        QTest::newRow("8.14 for 8.15") << "8.14" << 815 << "8.15";
        QTest::newRow("7.04 for 8.15") << "7.04" << 815 << "8.15";
        QTest::newRow("8.15 for 8.15") << "8.15" << 815 << "";
        QTest::newRow("9.0 for 8.15") << "9" << 815 << "";
        QTest::newRow("8.13 for 8.14") << "8.13" << 814 << "8.14";
        QTest::newRow("8.14 for 8.14") << "8.14" << 814 << "";
        QTest::newRow("no installation") << "" << 815 << "";
    }
    void versionWarning()
    {
        QFETCH(QString, version);
        QFETCH(int, required);
        QFETCH(QString, shown);
        const TGhostscript gs(QStringLiteral("/x/libgs.so"), 2, version);
        // The empty version stands for no installation chosen.
        m_state.ChosenGhostscript = version.isEmpty() ? nullptr : const_cast<TGhostscript*>(&gs);
        const auto warning = GsVersionCheck(m_state, required);
        QCOMPARE(warning.has_value(), !shown.isEmpty());
        if (warning) {
            QCOMPARE(
                warning->title,
                QStringLiteral(
                    "Für diese PDF-Erstellung mit Verschlüsselung wird mindestens die Version %1 von Ghostscript benötigt.")
                    .arg(shown));
            QCOMPARE(
                warning->text,
                QStringLiteral(
                    "Die erstellten PDF enthalten entweder keine Verschlüsselung, oder sind fehlerhaft. Sie können die verwendete Ghostscript-Installation in den Optionen überprüfen."));
        }
        // Run for every row to show it does not throw.
        CheckGsVer(m_state, required);  // only warns
    }

    // ---- Real conversions ----

    void pdfCarriesTheTaggedTitle()
    {
        const QString ps = Fixture(QStringLiteral("pdf"), QStringLiteral("work.ps"));
        // TitleMode 1 puts dtPrefix before the output's base name: "Bericht " plus "report".
        Apply(m_state, {{"TitleMode", 1}, {"dtPrefix", "Bericht "}});
        QCOMPARE(RunJob(true, ps, Path(QStringLiteral("pdf/report.doc"))), QString());
        const QString pdf = Path(QStringLiteral("pdf/report.pdf"));
        QCOMPARE(PdfCheck::PdfInfoField(pdf, QStringLiteral("Title")), QStringLiteral("Bericht report"));
        QVERIFY(PdfCheck::PdfInfoField(pdf, QStringLiteral("Creator")).startsWith(QLatin1String("Kalvinora")));
        QCOMPARE(PdfCheck::PdfInfoField(pdf, QStringLiteral("Pages")), QStringLiteral("3"));
        // Tagging writes the title into the work file's header, ending in CR LF.
        QVERIFY(ReadFile(ps).contains("%%Title: Bericht report\r\n"));
        // Every page renders.
        QVERIFY(PdfCheck::Output(QStringLiteral("pdftoppm"),
                                 {QStringLiteral("-r"), QStringLiteral("10"), QStringLiteral("-png"), pdf,
                                  Path(QStringLiteral("pdf/page"))})
                    .isEmpty());
        // pdftoppm printed nothing and wrote the third page, so all three pages render.
        QVERIFY(QFileInfo::exists(Path(QStringLiteral("pdf/page-3.png"))));
    }

    // Letters of any script reach the PDF's title as the reader shows them.
    void titleInEveryScript_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // Prefix, then the base name without its extension, then the suffix.
        QTest::newRow("umlauts and euro") << QVariantMap{{"TitleMode", 1},
                                                         {"dtPrefix", QStringLiteral("Strandkörbe – ")},
                                                         {"dtSuffix", QStringLiteral(" 5 €")}}
                                          << QStringLiteral("Größe.doc") << QStringLiteral("Strandkörbe – Größe 5 €");
        // With no settings, the title is the output's base name.
        QTest::newRow("Cyrillic") << QVariantMap{} << QStringLiteral("Отчёт.png") << QStringLiteral("Отчёт");
        QTest::newRow("Chinese") << QVariantMap{} << QStringLiteral("報告.png") << QStringLiteral("報告");
        // TitleMode 2 takes dtFixCaption as it is, the quote and the right-to-left letters
        // included.
        QTest::newRow("Greek and Hebrew, fixed")
            << QVariantMap{{"TitleMode", 2}, {"dtFixCaption", QStringLiteral("Αναφορά דו\"ח")}}
            << QStringLiteral("report.png") << QStringLiteral("Αναφορά דו\"ח");
        // A character outside the basic plane, which takes two UTF-16 units.
        QTest::newRow("beyond the basic plane")
            << QVariantMap{} << QStringLiteral("Notiz 𝄞.png") << QStringLiteral("Notiz 𝄞");
    }
    void titleInEveryScript()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QString, name);
        QFETCH(QString, title);
        const QString ps = Fixture(QStringLiteral("titles"), QStringLiteral("work.ps"));
        Apply(m_state, settings);
        const QString output = Path(QStringLiteral("titles/") + name);
        QCOMPARE(RunJob(true, ps, output), QString());
        // The PDF lies beside the output with the extension replaced.
        const QString pdf = output.left(output.lastIndexOf('.')) + QStringLiteral(".pdf");
        // The field is read as UTF-8, so titles in any script compare as text.
        QCOMPARE(
            PdfCheck::PdfInfoField(pdf, QStringLiteral("Title"), {QStringLiteral("-enc"), QStringLiteral("UTF-8")}),
            title);
    }

    void untaggedInputKeepsItsHeader()
    {
        const QString ps = Fixture(QStringLiteral("untagged"), QStringLiteral("work.ps"));
        // Without tagging, the title is the one in the fixture's own header.
        QCOMPARE(RunJob(false, ps, Path(QStringLiteral("untagged/report.ps"))), QString());
        QCOMPARE(PdfCheck::PdfInfoField(Path(QStringLiteral("untagged/report.pdf")), QStringLiteral("Title")),
                 QStringLiteral("Microsoft Word - report.doc"));
    }

    void encryptedPdf_data()
    {
        QTest::addColumn<int>("bit");
        QTest::addColumn<int>("denied");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("R");
        QTest::addColumn<QString>("P");
        // R is the revision the reader reports: 2 for 40 bits and 3 for 128. P is the number from
        // permissionNumbers.
        QTest::newRow("40 bits, full protection") << 1 << 15 << "user1"
                                                  << "2"
                                                  << "-64";
        QTest::newRow("128 bits, full protection") << 2 << 15 << "user1"
                                                   << "3"
                                                   << "-3904";
        QTest::newRow("128 bits, no printing, no user password") << 2 << 1 << ""
                                                                 << "3"
                                                                 << "-2056";
        QTest::newRow("40 bits, no protection") << 1 << 0 << ""
                                                << "2"
                                                << "-4";
    }
    void encryptedPdf()
    {
        QFETCH(int, bit);
        QFETCH(int, denied);
        QFETCH(QString, user);
        QFETCH(QString, R);
        QFETCH(QString, P);
        const QString ps = Fixture(QStringLiteral("enc"), QStringLiteral("work.ps"));
        // Set puts the denied flags into the user-defined slot. OpenP may be empty, which means no
        // user password.
        Apply(m_state, {{"Bit", bit}, {"Set", denied}, {"OpenP", user}, {"ProtP", "owner1"}});
        const QString pdf = Path(QStringLiteral("enc/secret.pdf"));
        QFile::remove(pdf);
        QCOMPARE(RunJob(true, ps, Path(QStringLiteral("enc/secret.doc"))), QString());
        // Opened with the owner password, so the encryption details show whatever the user
        // password is.
        const QString shown = PdfCheck::Encryption(pdf, {QStringLiteral("--password=owner1")});
        QVERIFY2(shown.contains(QStringLiteral("R = ") + R + '\n'), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("P = ") + P + '\n'), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("User password = ") + user + '\n'), qPrintable(shown));
        QVERIFY2(shown.contains(QLatin1String("Supplied password is owner password")), qPrintable(shown));
        // With -upw and the user password, even an empty one, all three pages are there.
        QCOMPARE(PdfCheck::PdfInfoField(pdf, QStringLiteral("Pages"), {QStringLiteral("-upw"), user}),
                 QStringLiteral("3"));
        if (!user.isEmpty())
            QVERIFY(PdfCheck::PdfInfoField(pdf, QStringLiteral("Pages")).isEmpty());  // closed without it
    }

    // Each key length with each protection set, as a reader sees them: the
    // user-defined sets start with the prohibition their names promise.
    void everyProtectionChoice_data()
    {
        QTest::addColumn<int>("bit");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("R");
        QTest::addColumn<QString>("P");
        QTest::addColumn<QString>("denied");
        // Types 0 to 4 select the protection sets. Each single prohibition is checked by the line
        // a reader shows for it.
        const char* const names[] = {"none", "full", "no print", "no edit", "no copy"};
        const char* const denied[] = {"", "print high resolution", "print high resolution", "modify other",
                                      "extract for any purpose"};
        // P for each key length and set. At 256 bits the full set gives -3392 instead of 128 bits'
        // -3904, and "no copy" gives -20, as at 40 bits.
        const int P[3][5] = {{-4, -64, -8, -12, -20}, {-4, -3904, -2056, -1292, -532}, {-4, -3392, -2056, -1292, -20}};
        // R is 2, 3 or 6 for 40, 128 and 256 bits.
        for (int bit = 1; bit <= 3; ++bit) {
            for (int type = 0; type < 5; ++type)
                QTest::addRow("%d bits, %s",
                              bit == 1   ? 40
                              : bit == 2 ? 128
                                         : 256,
                              names[type])
                    << bit << type
                    << QString::number(bit == 1   ? 2
                                       : bit == 2 ? 3
                                                  : 6)
                    << QString::number(P[bit - 1][type]) << QString::fromLatin1(denied[type]);
        }
    }
    void everyProtectionChoice()
    {
        QFETCH(int, bit);
        QFETCH(int, type);
        QFETCH(QString, R);
        QFETCH(QString, P);
        QFETCH(QString, denied);
        const QString ps = Fixture(QStringLiteral("choice"), QStringLiteral("work.ps"));
        Apply(m_state, {{"Bit", bit}, {"Type", type}, {"OpenP", "open1"}, {"ProtP", "owner1"}});
        const QString pdf = Path(QStringLiteral("choice/secret.pdf"));
        QFile::remove(pdf);
        QCOMPARE(RunJob(true, ps, Path(QStringLiteral("choice/secret.doc"))), QString());
        const QString shown = PdfCheck::Encryption(pdf, {QStringLiteral("--password=owner1")});
        QVERIFY2(shown.contains(QStringLiteral("R = ") + R + '\n'), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("P = ") + P + '\n'), qPrintable(shown));
        QVERIFY2(shown.contains(QLatin1String("Supplied password is owner password")), qPrintable(shown));
        // Only the 256-bit rows use AESv3.
        QVERIFY2(shown.contains(QLatin1String("stream encryption method: AESv3")) == (bit == 3), qPrintable(shown));
        if (!denied.isEmpty())
            QVERIFY2(shown.contains(denied + QStringLiteral(": not allowed")), qPrintable(shown));
        // The open password is asked for, and opens it.
        QVERIFY(PdfCheck::PdfInfoField(pdf, QStringLiteral("Pages")).isEmpty());
        QCOMPARE(
            PdfCheck::PdfInfoField(pdf, QStringLiteral("Pages"), {QStringLiteral("-upw"), QStringLiteral("open1")}),
            QStringLiteral("3"));
        // Without a password qpdf cannot open the file, so its check ends with a non-zero code.
        QProcess check;
        check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        QVERIFY(check.waitForFinished(60000));
        QVERIFY(check.exitCode() != 0);
    }

    // A password with letters of any language opens the PDF with exactly the
    // bytes a reader derives: PDFDocEncoding (here Latin-1) for RC4, UTF-8
    // after SASLprep for AES-256. An RC4 file does not open with the UTF-8
    // bytes; qpdf's own guessing of other encodings is switched off.
    void passwordsInAnyLanguage_data()
    {
        QTest::addColumn<int>("bit");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("opens");
        QTest::addColumn<QByteArray>("refused");
        QTest::newRow("40 bits, umlauts")
            << 1 << QStringLiteral("Grüße") << QStringLiteral("Grüße").toLatin1() << QStringLiteral("Grüße").toUtf8();
        QTest::newRow("128 bits, umlauts")
            << 2 << QStringLiteral("Grüße") << QStringLiteral("Grüße").toLatin1() << QStringLiteral("Grüße").toUtf8();
        QTest::newRow("AES, umlauts") << 3 << QStringLiteral("Grüße") << QStringLiteral("Grüße").toUtf8()
                                      << QStringLiteral("Grüße").toLatin1();
        // "?" is what Qt's Latin-1 conversion makes of Cyrillic letters, so a lossy conversion of
        // the password must not open the file.
        QTest::newRow("AES, Cyrillic") << 3 << QStringLiteral("пароль") << QStringLiteral("пароль").toUtf8()
                                       << QByteArray("?");
        QTest::newRow("AES, Chinese") << 3 << QStringLiteral("密码") << QStringLiteral("密码").toUtf8()
                                      << QByteArray("??");
        // u plus a combining diaeresis is stored as the single ü. So the precomposed UTF-8 bytes
        // open the file and the decomposed ones do not.
        QTest::newRow("AES, u and a combining diaeresis")
            << 3 << QStringLiteral("Gru\u0308ße") << QStringLiteral("Grüße").toUtf8()
            << QStringLiteral("Gru\u0308ße").toUtf8();
    }
    void passwordsInAnyLanguage()
    {
        QFETCH(int, bit);
        QFETCH(QString, password);
        QFETCH(QByteArray, opens);
        QFETCH(QByteArray, refused);
        const QString ps = Fixture(QStringLiteral("language"), QStringLiteral("work.ps"));
        // The owner password is different and holds an umlaut as well, so only the user password
        // can match.
        Apply(m_state, {{"Bit", bit}, {"OpenP", password}, {"ProtP", QStringLiteral("Eigentümer")}});
        const QString pdf = Path(QStringLiteral("language/secret.pdf"));
        QFile::remove(pdf);
        QCOMPARE(RunJob(true, ps, Path(QStringLiteral("language/secret.doc"))), QString());
        // qpdf gets the password as hex bytes, so exactly these bytes are tried. Success means
        // exit code 0 and the password recognised as the user password.
        auto opensWith = [&pdf](const QByteArray& bytes) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QStringLiteral("qpdf"),
                    {QStringLiteral("--suppress-password-recovery"), QStringLiteral("--password-mode=hex-bytes"),
                     QStringLiteral("--password=") + QString::fromLatin1(bytes.toHex()),
                     QStringLiteral("--show-encryption"), pdf});
            p.waitForFinished(60000);
            const QString text = QString::fromUtf8(p.readAll());
            return p.exitCode() == 0 && text.contains(QLatin1String("Supplied password is user password"));
        };
        QVERIFY(opensWith(opens));
        QVERIFY(!opensWith(refused));
    }

    // A password the chosen cipher cannot hold ends the job before
    // Ghostscript starts, with a message that says so; nothing is written.
    void passwordTheCipherCannotHold()
    {
        const QString ps = Fixture(QStringLiteral("cannot"), QStringLiteral("work.ps"));
        // 128-bit RC4 with a Cyrillic open password, which Latin-1 cannot hold.
        Apply(m_state, {{"Bit", 2}, {"OpenP", QStringLiteral("пароль")}, {"ProtP", "owner1"}});
        const QString error = RunJob(true, ps, Path(QStringLiteral("cannot/secret.doc")));
        QVERIFY2(
            error.startsWith(QStringLiteral(
                "Das Passwort zum Öffnen des PDF-Dokuments enthält ein Zeichen, das die gewählte Verschlüsselung (128 Bit) nicht speichern kann.")),
            qPrintable(error));
        // Only the work file remains: no PDF and no temporary folder.
        QCOMPARE(QDir(Path(QStringLiteral("cannot"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"work.ps"});
    }

    // Ghostscript copies its options into a comment of the PDF; neither a
    // password nor the output's folder is readable in any file the job
    // leaves: the output, the log, the data folder, the temporary folder.
    void noSecretInAnyFile_data()
    {
        QTest::addColumn<int>("bit");
        QTest::addColumn<bool>("combined");
        for (int bit = 0; bit <= 3; ++bit) {
            QTest::addRow("%s, one input", bit == 0   ? "no encryption"
                                           : bit == 1 ? "40 bits"
                                           : bit == 2 ? "128 bits"
                                                      : "AES")
                << bit << false;
            QTest::addRow("%s, combined", bit == 0   ? "no encryption"
                                          : bit == 1 ? "40 bits"
                                          : bit == 2 ? "128 bits"
                                                     : "AES")
                << bit << true;
        }
    }
    void noSecretInAnyFile()
    {
        QFETCH(int, bit);
        QFETCH(bool, combined);
        SetProtocolEnabled(true);
        // One folder per row, named after key length and combining, so rows do not see each
        // other's files.
        const QString folder = QStringLiteral("leak%1%2").arg(bit).arg(combined);
        QString input = Fixture(folder, QStringLiteral("first.ps"));
        // Two inputs joined by a blank make up the combined case.
        if (combined)
            input += ' ' + Fixture(folder, QStringLiteral("second.ps"));
        // Type 1 is the full protection set. Both passwords are set even for bit 0, so no
        // encryption must still keep them out of every file.
        Apply(m_state, {{"Bit", bit}, {"Type", 1}, {"OpenP", "Usr7Secret"}, {"ProtP", "Own7Secret"}});
        QCOMPARE(RunJob(true, input, Path(folder + QStringLiteral("/secret.doc"))), QString());
        const QString pdf = Path(folder + QStringLiteral("/secret.pdf"));
        QVERIFY(QFileInfo::exists(pdf));

        // Both passwords as plain text and as the hex of their UTF-8 bytes.
        const QList<QByteArray> secrets{"Usr7Secret", "Own7Secret", QStringLiteral("Usr7Secret").toUtf8().toHex(),
                                        QStringLiteral("Own7Secret").toUtf8().toHex()};
        // Searches the output folder, the data folder and the system's temporary folder.
        QStringList found = FilesHolding(Path(folder), secrets) + FilesHolding(GetDataFolder(), secrets)
                            + FilesHolding(QDir::tempPath(), secrets);
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        const QByteArray bytes = ReadFile(pdf);
        QVERIFY2(!bytes.contains(QFile::encodeName(Path(folder))), "the output's folder is named in the PDF");
        QVERIFY(!bytes.contains("%%Invocation:"));
        if (bit != 0) {
            // Closed without the user password. With it, all pages are there: 3, or 6 for the
            // combined case.
            QVERIFY(PdfCheck::PdfInfoField(pdf, QStringLiteral("Pages")).isEmpty());
            QCOMPARE(PdfCheck::PdfInfoField(pdf, QStringLiteral("Pages"),
                                            {QStringLiteral("-upw"), QStringLiteral("Usr7Secret")}),
                     QString::number(combined ? 6 : 3));
        } else {
            QCOMPARE(PdfCheck::PdfInfoField(pdf, QStringLiteral("Pages")), QString::number(combined ? 6 : 3));
        }
    }

    // Safe mode lets Ghostscript reach its temporary folder: that folder is
    // the job's own, so a PostScript file reads, writes and deletes nothing
    // of the user's temporary folder.
    void postScriptCannotReachTheTemporaryFolder()
    {
        const QString temp = QDir::tempPath();
        const QString secret = temp + QStringLiteral("/kv-secret.txt");
        const QString victim = temp + QStringLiteral("/kv-victim.txt");
        const QString planted = temp + QStringLiteral("/kv-planted.txt");
        QVERIFY(WriteFile(secret, "TOPSECRET42"));
        QVERIFY(WriteFile(victim, "the user's own"));
        QFile::remove(planted);
        QDir().mkpath(Path(QStringLiteral("reach")));
        const QString ps = Path(QStringLiteral("reach/reach.ps"));
        // The PostScript reads the secret and shows it, or shows "nothing" when reading fails. It
        // then tries to delete the victim and to write the planted file. Each step runs inside
        // stopped, so an error only moves on.
        QVERIFY(
            WriteFile(ps, QStringLiteral("%!PS\n/Helvetica findfont 12 scalefont setfont 72 700 moveto\n"
                                         "{ (%1) (r) file 100 string readstring pop } stopped { (nothing) } if show\n"
                                         "{ (%2) deletefile } stopped pop\n"
                                         "{ (%3) (w) file dup (written) writestring closefile } stopped pop\n"
                                         "showpage\n")
                              .arg(secret, victim, planted)
                              .toUtf8()));
        // The output name ends in .ps; the PDF goes beside it as reach.pdf.
        QCOMPARE(RunJob(false, ps, Path(QStringLiteral("reach/reach.ps"))), QString());
        const QString text = PdfCheck::Output(QStringLiteral("pdftotext"),
                                              {Path(QStringLiteral("reach/reach.pdf")), QStringLiteral("-")});
        // Reading failed, so the page shows "nothing" and not the secret.
        QVERIFY2(text.contains(QLatin1String("nothing")) && !text.contains(QLatin1String("TOPSECRET42")),
                 qPrintable(text));
        QCOMPARE(ReadFile(victim), QByteArray("the user's own"));
        QVERIFY(!QFileInfo::exists(planted));
        QFile::remove(secret);
        QFile::remove(victim);
    }

    void rasterPages_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("ending");
        QTest::newRow("bmp") << int(ofBMP) << ".bmp";
        QTest::newRow("jpeg") << int(ofJPEG) << ".jpg";
        QTest::newRow("pcx") << int(ofPCX) << ".pcx";
    }
    void rasterPages()
    {
        QFETCH(int, format);
        QFETCH(QString, ending);
        const QString folder = QStringLiteral("raster") + ending;
        const QString ps = Fixture(folder, QStringLiteral("work.ps"));
        // At 36 dpi, A4's 595 by 842 points become half as many pixels: 297.5, which rounds to
        // 298, by 421.
        Apply(m_state, {{"OutputFormat", format}, {"DPIx", 36}, {"DPIy", 36}, {"BmpColor", 4}, {"PaperFormat", "a4"}});
        QCOMPARE(RunJob(true, ps, Path(folder + QStringLiteral("/report.doc"))), QString());
        // Each page gets its own file, numbered from 1.
        for (int page = 1; page <= 3; ++page) {
            const QString file = Path(folder + QStringLiteral("/report%1").arg(page) + ending);
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            const QString id = PdfCheck::Output(QStringLiteral("identify"), {file});
            QVERIFY2(id.contains(QLatin1String(" 298x421 ")), qPrintable(id));
        }
        // No fourth file, since the input has three pages.
        QVERIFY(!QFileInfo::exists(Path(folder + QStringLiteral("/report4") + ending)));
        // Raster output leaves the PostScript header as it was.
        QVERIFY(ReadFile(ps).contains("%%Title: Microsoft Word - report.doc"));
    }

    void jpegInGrey()
    {
        const QString ps = Fixture(QStringLiteral("grey"), QStringLiteral("work.ps"));
        Apply(m_state, {{"OutputFormat", ofJPEG}, {"JPEGRGB", false}, {"DPIx", 20}, {"DPIy", 20}});
        QCOMPARE(RunJob(false, ps, Path(QStringLiteral("grey/g.ps"))), QString());
        // The page number is appended to the base name: g becomes g1.jpg.
        const QImage image(Path(QStringLiteral("grey/g1.jpg")));
        QVERIFY(!image.isNull());
        QVERIFY(image.isGrayscale());
    }

    void multiPageTiff_data()
    {
        QTest::addColumn<bool>("tiffExtension");
        QTest::addColumn<QString>("name");
        QTest::newRow("tif") << false << "report.tif";
        QTest::newRow("tiff") << true << "report.tiff";
    }
    void multiPageTiff()
    {
        QFETCH(bool, tiffExtension);
        QFETCH(QString, name);
        const QString ps = Fixture(QStringLiteral("tiff"), QStringLiteral("work.ps"));
        // TiffFormat 5 is the tiffg4 device in devices_data, and 50 is the single resolution.
        Apply(m_state,
              {{"OutputFormat", ofTIFF}, {"TiffFormat", 5}, {"TIFFQual", 50}, {"TIFFExtension", tiffExtension}});
        QCOMPARE(RunJob(false, ps, Path(QStringLiteral("tiff/report.doc"))), QString());
        const QString id = PdfCheck::Output(QStringLiteral("identify"), {Path(QStringLiteral("tiff/") + name)});
        // identify lists one TIFF line per page, so all three pages are in one file.
        QCOMPARE(id.count(QLatin1String(" TIFF ")), 3);
        // No per-page files are written next to it.
        QVERIFY(!QFileInfo::exists(Path(QStringLiteral("tiff/report1.tif"))));
    }

    void paperSize_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("size");
        QTest::newRow("a4") << QVariantMap{{"PaperFormat", "a4"}} << "595 x 842";
        QTest::newRow("letter") << QVariantMap{{"PaperFormat", "letter"}} << "612 x 792";
        QTest::newRow("a5") << QVariantMap{{"PaperFormat", "a5"}} << "420 x 595";
        // 10 by 15 cm at about 28.3447 points per centimetre gives 283.45 by 425.17.
        QTest::newRow("10 x 15 cm") << QVariantMap{{"PaperMeasure", 1}, {"PaperW", 10}, {"PaperH", 15}}
                                    << "283.45 x 425.17";
    }
    void paperSize()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QString, size);
        const QString ps = Fixture(QStringLiteral("paper"), QStringLiteral("work.ps"));
        Apply(m_state, settings);
        QCOMPARE(RunJob(false, ps, Path(QStringLiteral("paper/p.doc"))), QString());
        QVERIFY2(PdfCheck::PdfInfoField(Path(QStringLiteral("paper/p.pdf")), QStringLiteral("Page size"))
                     .startsWith(size + QStringLiteral(" pts")),
                 qPrintable(PdfCheck::PdfInfoField(Path(QStringLiteral("paper/p.pdf")), QStringLiteral("Page size"))));
    }

    // groff sets its own page size; a chosen paper still applies, the page
    // scaled to fit it, and without one the file keeps its size.
    void chosenPaperAppliesToAGroffFile_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("size");
        QTest::newRow("Ghostscript") << QVariantMap{} << "595 x 842 pts (A4)";
        QTest::newRow("a5") << QVariantMap{{"PaperFormat", "a5"}} << "420 x 595 pts (A5)";
        QTest::newRow("10 x 15 cm") << QVariantMap{{"PaperMeasure", 1}, {"PaperW", 10}, {"PaperH", 15}}
                                    << "283.45 x 425.17 pts";
    }
    void chosenPaperAppliesToAGroffFile()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QString, size);
        QDir().mkpath(Path(QStringLiteral("groff")));
        const QString ps = Path(QStringLiteral("groff/license.ps"));
        // Made only once and kept in m_dir, so the other rows reuse it.
        if (!QFileInfo::exists(ps)) {
            // The GNU GPL as groff prints it on A4, as a manual page.
            PdfCheck::Output(QStringLiteral("sh"),
                             {"-c", QStringLiteral("(printf '.TH GPL 7\\n'; cat /usr/share/common-licenses/GPL-3) | "
                                                   "groff -man -dpaper=a4 -P-pa4 -Tps > '")
                                        + ps + '\''});
            // Confirms the file really comes from groff.
            QVERIFY(ReadFile(ps).contains("%%Creator: groff"));
        }
        Apply(m_state, settings);
        QCOMPARE(RunJob(false, ps, Path(QStringLiteral("groff/out.ps"))), QString());
        const QString pdf = Path(QStringLiteral("groff/out.pdf"));
        QCOMPARE(PdfCheck::PdfInfoField(pdf, QStringLiteral("Page size")), size);

        // The text spans as much of the page's width as on the A4 page:
        // scaled, neither cut off nor left at its size. (groff's A4 page is
        // a little wider for its height than the papers here, so the width
        // decides the scale.)
        const QImage page = PdfCheck::RenderPage(pdf, 72);
        const QRect ink = PdfCheck::InkBox(page);
        // The share of the page's width that the ink covers.
        const double share = double(ink.width()) / page.width();
        // Between 0.6 and 0.9: the text was scaled, neither running off the page nor shrunk to a
        // small patch.
        QVERIFY2(share > 0.6 && share < 0.9, qPrintable(QString::number(share)));
        // The first row records its share, and later rows must come within 0.02 of it.
        if (m_groffShare > 0)
            QVERIFY2(std::abs(share - m_groffShare) < 0.02,
                     qPrintable(QStringLiteral("%1 / %2").arg(share).arg(m_groffShare)));
        else
            m_groffShare = share;
        // The ink touches neither the top nor the bottom edge, so nothing is cut off there.
        QVERIFY(ink.top() > 0 && ink.bottom() < page.height() - 1);
    }

    // One outline entry per input, titled in any script, on the input's
    // first page: the inputs have three, one and three pages.
    void combinedPdfHasABookmarkPerInput()
    {
        const QString a = Fixture(QStringLiteral("marks"), QStringLiteral("a.ps"));
        const QString b = Path(QStringLiteral("marks/b.ps"));
        // A one-page input written by hand, between two three-page fixtures.
        QVERIFY(WriteFile(b, "%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 moveto (one) show showpage\n"));
        const QString c = Fixture(QStringLiteral("marks"), QStringLiteral("c.ps"));
        // The titles hold parentheses and a percent sign, Japanese, and an emoji outside the basic
        // plane.
        const QStringList titles{QStringLiteral("Bericht (Größe) 100%"), QStringLiteral("日本語の文書"),
                                 QStringLiteral("Ελληνικά \U0001F600")};
        try {
            GsJobFiles files;
            files.bookmarks = titles;
            // Bookmarks are passed through GsJobFiles, one title per input, in the order of the
            // inputs.
            PsToPdf(m_state, false, a + ' ' + b + ' ' + c, Path(QStringLiteral("marks/all.ps")), QString(), &files);
        } catch (const std::exception& e) {
            QFAIL(qPrintable(ExceptionText(e)));
        }
        const QString pdf = Path(QStringLiteral("marks/all.pdf"));
        QCOMPARE(PdfCheck::PdfInfoField(pdf, QStringLiteral("Pages")), QStringLiteral("7"));
        // Pages 1, 4 and 5: a starts at 1, b at 1 + 3, and c at 4 + 1.
        QCOMPARE(PdfCheck::Outlines(pdf), QStringList({titles[0] + "@1", titles[1] + "@4", titles[2] + "@5"}));
    }

    void foldersWithBlanks()
    {
        // A Word document's run: the work file and the output folder both
        // reached through their blank-free forms.
        const QString ps = Fixture(QStringLiteral("in put"), QStringLiteral("my report.ps"));
        QDir().mkpath(Path(QStringLiteral("out put")));
        // ShortPath gives a form of the path without blanks, which the next check confirms for the
        // input.
        const QString input = ShortPath(ps);
        // The output is the folder's short form plus a file name that keeps its blank.
        const QString output = ShortPath(Path(QStringLiteral("out put"))) + QStringLiteral("/my report.ps");
        QVERIFY(!input.contains(' '));
        QCOMPARE(RunJob(true, input, output), QString());
        // The title comes from the output's base name, blank included.
        QCOMPARE(PdfCheck::PdfInfoField(Path(QStringLiteral("out put/my report.pdf")), QStringLiteral("Title")),
                 QStringLiteral("my report"));

        // A selected PostScript file: its output path as it is, blanks and all.
        const QString ps2 = Fixture(QStringLiteral("in put"), QStringLiteral("second.ps"));
        // The output path is given in full, with its blanks.
        QCOMPARE(RunJob(false, ShortPath(ps2), Path(QStringLiteral("out put/second one.ps"))), QString());
        QCOMPARE(PdfCheck::PdfInfoField(Path(QStringLiteral("out put/second one.pdf")), QStringLiteral("Pages")),
                 QStringLiteral("3"));

        // Combined inputs, one of them with a blank in its own name.
        const QString ps3 = Fixture(QStringLiteral("in put"), QStringLiteral("third one.ps"));
        // Two short forms joined by a blank: 3 + 3 = 6 pages.
        QCOMPARE(RunJob(false, ShortPath(ps2) + ' ' + ShortPath(ps3), Path(QStringLiteral("out put/both.ps"))),
                 QString());
        QCOMPARE(PdfCheck::PdfInfoField(Path(QStringLiteral("out put/both.pdf")), QStringLiteral("Pages")),
                 QStringLiteral("6"));

        // Releasing the short forms leaves the real files and outputs in place.
        ReleaseShortPaths();
        QVERIFY(QFileInfo::exists(Path(QStringLiteral("out put/my report.pdf"))));
        QVERIFY(QFileInfo::exists(ps));
        QVERIFY(QFileInfo::exists(ps3));
    }

    void percentInTheName()
    {
        const QString ps = Fixture(QStringLiteral("percent"), QStringLiteral("100%.ps"));
        Apply(m_state, {{"OutputFormat", ofBMP}, {"DPIx", 10}, {"DPIy", 10}});
        // The output's own %d is kept literally and the page number follows: 100%d1.bmp up to
        // 100%d3.bmp.
        QCOMPARE(RunJob(false, ps, Path(QStringLiteral("percent/100%d.ps"))), QString());
        QVERIFY(QFileInfo::exists(Path(QStringLiteral("percent/100%d1.bmp"))));
        QVERIFY(QFileInfo::exists(Path(QStringLiteral("percent/100%d3.bmp"))));
    }

    void ghostscriptErrorIsReported()
    {
        QDir().mkpath(Path(QStringLiteral("bad")));
        const QString ps = Path(QStringLiteral("bad/broken.ps"));
        // An undefined operator makes Ghostscript fail.
        QVERIFY(WriteFile(ps, "%!PS\nnosuchoperator\nshowpage\n"));
        QVERIFY(WriteFile(Path(QStringLiteral("bad/broken.pdf")), "an older conversion"));
        const QString error = RunJob(false, ps, Path(QStringLiteral("bad/broken.ps")));
        // The older output is untouched, and nothing of the failed job is left.
        QCOMPARE(ReadFile(Path(QStringLiteral("bad/broken.pdf"))), QByteArray("an older conversion"));
        QCOMPARE(QDir(Path(QStringLiteral("bad"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"broken.pdf", "broken.ps"}));
        // The message names the input by its canonical path and quotes Ghostscript's error line.
        QVERIFY2(error.startsWith(QStringLiteral("Ghostscript konnte die Datei ") + QFileInfo(ps).canonicalFilePath()
                                  + QStringLiteral(" nicht umwandeln.")),
                 qPrintable(error));
        QVERIFY2(error.contains(QLatin1String("Error: /undefined in nosuchoperator")), qPrintable(error));
        // Stack dumps are left out.
        QVERIFY2(!error.contains(QLatin1String("Operand stack")), qPrintable(error));
    }

    void missingInputIsReported()
    {
        // The input does not exist, and Ghostscript's undefinedfilename error is passed on along
        // with the path.
        const QString error = RunJob(false, Path(QStringLiteral("nothing.ps")), Path(QStringLiteral("nothing.ps")));
        QVERIFY2(error.contains(Path(QStringLiteral("nothing.ps"))), qPrintable(error));
        QVERIFY2(error.contains(QLatin1String("undefinedfilename")), qPrintable(error));
    }

    void inputWithAliasIsNamedByItsRealPath()
    {
        QDir().mkpath(Path(QStringLiteral("bad dir")));
        const QString ps = Path(QStringLiteral("bad dir/broken.ps"));
        QVERIFY(WriteFile(ps, "%!PS\nnosuchoperator\n"));
        // The input is given through its short form, but the message must name the real path.
        const QString error = RunJob(false, ShortPath(ps), Path(QStringLiteral("bad dir/broken.ps")));
        QVERIFY2(error.contains(QFileInfo(ps).canonicalFilePath()), qPrintable(error));
    }

    void noPagesIsNoOutput_data()
    {
        QTest::addColumn<bool>("stale");
        QTest::newRow("nothing there") << false;
        QTest::newRow("older output there") << true;
    }
    void noPagesIsNoOutput()
    {
        QFETCH(bool, stale);
        QDir().mkpath(Path(QStringLiteral("empty")));
        const QString ps = Path(QStringLiteral("empty/blank.ps"));
        // With no showpage, the file produces no page at all.
        QVERIFY(WriteFile(ps, "%!PS\n% no page at all\n"));
        Apply(m_state, {{"OutputFormat", ofBMP}});
        const QString old = Path(QStringLiteral("empty/blank1.bmp"));
        // Removed first, so only the stale row has an older file.
        QFile::remove(old);
        if (stale)
            QVERIFY(WriteFile(old, "an older conversion"));
        const QString error = RunJob(false, ps, Path(QStringLiteral("empty/blank.ps")));
        QVERIFY2(error.startsWith(QStringLiteral("Ghostscript hat aus der Datei ") + QFileInfo(ps).canonicalFilePath()),
                 qPrintable(error));
        // The message names the first page file the job expected: blank1.bmp.
        QVERIFY2(error.contains(old), qPrintable(error));
        if (stale)
            QCOMPARE(ReadFile(old), QByteArray("an older conversion"));
    }

    void messageFromOutput_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("message");
        // When there are Error lines, the stack dumps are dropped. The error line and the closing
        // "Unrecoverable error" line are kept.
        QTest::newRow("error lines")
            << QByteArray("Error: /undefined in foo\nOperand stack:\n\nExecution stack:\n  %interp_exit\n"
                          "GPL Ghostscript 10.00.0: Unrecoverable error, exit code 1\n")
            << "Error: /undefined in foo\nGPL Ghostscript 10.00.0: Unrecoverable error, exit code 1";
        // Lines with **** notes are kept as they are.
        QTest::newRow("device notes")
            << QByteArray(
                   "GPL Ghostscript 10.00.0: **** Could not open the file /x/y.pdf .\n**** Unable to open the initial device, quitting.\n")
            << "GPL Ghostscript 10.00.0: **** Could not open the file /x/y.pdf .\n**** Unable to open the initial device, quitting.";
        // Otherwise the last five non-empty lines are kept, so "a" and the blank line drop out.
        QTest::newRow("anything else, last lines") << QByteArray("a\nb\n\nc\nd\ne\nf\n") << "b\nc\nd\ne\nf";
        // No output gives an empty message.
        QTest::newRow("nothing") << QByteArray() << "";
    }
    void messageFromOutput()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, message);
        QCOMPARE(GsMessageFromOutput(output), message);
    }
};

KALVINORA_TEST_MAIN(TestGhostscriptJob)
#include "TestGhostscriptJob.moc"
