#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/ProgramState.h"
#include "ghostscript/OutputCheck.h"
#include "support/PdfCheck.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// What Ghostscript writes is looked at before it counts: every device the
// program uses, as real Ghostscript writes it, passes whole and fails when
// it is cut off the way a full disk cuts it.
using namespace TestFiles;

class TestOutputCheck : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Renders the three-page fixture with a device; the first file written.
    QString Render(const QString& device, uint8_t format, const QStringList& extra = {})
    {
        const bool pageByPage = format == ofBMP || format == ofJPEG || format == ofPCX;
        const QString ending = format == ofPDF    ? ".pdf"
                               : format == ofBMP  ? ".bmp"
                               : format == ofJPEG ? ".jpg"
                               : format == ofPCX  ? ".pcx"
                                                  : ".tif";
        const QString name = m_dir.filePath(device + (pageByPage ? "-%d" : "") + ending);
        const PdfCheck::ToolResult r = PdfCheck::Run(
            QStringLiteral("gs"),
            QStringList{"-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-r40", "-sDEVICE=" + device, "-sOutputFile=" + name}
                + extra + QStringList{TestEnvironment::FixturePath(QStringLiteral("threepages.ps"))});
        if (r.exitCode != 0)
            qWarning("%s", r.output.constData());
        return pageByPage ? m_dir.filePath(device + "-1" + ending) : name;
    }

private slots:
    void wholeFilesPassAndCutFilesFail_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("format");
        QTest::newRow("pdfwrite") << "pdfwrite" << int(ofPDF);
        for (const char* d : {"bmpmono", "bmpgray", "bmp16", "bmp256", "bmp16m"})
            QTest::newRow(d) << d << int(ofBMP);
        for (const char* d : {"jpeg", "jpeggray"})
            QTest::newRow(d) << d << int(ofJPEG);
        for (const char* d : {"pcxmono", "pcxgray", "pcx16", "pcx256", "pcx24b"})
            QTest::newRow(d) << d << int(ofPCX);
        for (const char* d :
             {"tiff12nc", "tiff24nc", "tiffcrle", "tiffg3", "tiffg32d", "tiffg4", "tifflzw", "tiffpack"})
            QTest::newRow(d) << d << int(ofTIFF);
    }

    void wholeFilesPassAndCutFilesFail()
    {
        QFETCH(QString, device);
        QFETCH(int, format);
        const QString file = Render(device, uint8_t(format));
        const QByteArray whole = ReadFile(file);
        QVERIFY2(whole.size() > 100, qPrintable(file));
        QCOMPARE(OutputProblem(file, uint8_t(format)), QString());

        // Cut where a full disk leaves a file: in the middle, and near its
        // end (the last rows, the end marker, the PDF's trailer).
        const QString cut = m_dir.filePath(QStringLiteral("cut-") + QFileInfo(file).fileName());
        for (const qsizetype length : {qsizetype(0), whole.size() / 2, whole.size() - 16}) {
            QVERIFY(WriteFile(cut, whole.left(length)));
            QVERIFY2(!OutputProblem(cut, uint8_t(format)).isEmpty(),
                     qPrintable(QStringLiteral("%1 cut at %2").arg(device).arg(length)));
        }
    }

    void encryptedPdfOpensWithItsPassword()
    {
        const QString file =
            Render(QStringLiteral("pdfwrite"), ofPDF,
                   {"-sOwnerPassword=owner7", "-sUserPassword=user7", "-dEncryptionR=3", "-dKeyLength=128"});
        QCOMPARE(OutputProblem(file, ofPDF, "user7"), QString());
        QVERIFY(!OutputProblem(file, ofPDF, "wrong").isEmpty());
        QVERIFY(!OutputProblem(file, ofPDF).isEmpty());
    }
};

KALVINORA_TEST_MAIN(TestOutputCheck)
#include "TestOutputCheck.moc"
