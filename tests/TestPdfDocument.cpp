/*
 * Tests the platform functions that inspect PDFs, encrypt them and turn password text into bytes,
 * using files Ghostscript makes from a three-page PostScript fixture and qpdf's command line as a
 * second reader. initTestCase fills one temporary folder with plain, RC4-encrypted, truncated and
 * non-PDF files, and the other tests read them from there, so it has to run first. inspect checks
 * what InspectPdf reports for each of those files. encrypt writes encrypted.pdf from plain.pdf and
 * checks it through InspectPdf and qpdf. The last two tests cover refused sources and how
 * EncodePdfPassword encodes text for each cipher.
 */
#include "support/PdfCheck.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "platform/PdfDocument.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

using platform::PdfCipher;

namespace {

// qpdf run on a file opened with exactly these password bytes (none: the
// empty password); it tries no other encodings of them.
PdfCheck::ToolResult Qpdf(const QString& what, const QString& pdf, const QByteArray& password)
{
    // Hex-bytes mode passes the password as the hex of its raw bytes, so every byte value reaches
    // qpdf unchanged: "user" becomes 75736572.
    QStringList args{"--suppress-password-recovery", "--password-mode=hex-bytes"};
    // With no --password argument at all, qpdf tries only the empty password.
    if (!password.isEmpty())
        args << "--password=" + QString::fromLatin1(password.toHex());
    // The option to run, such as --check or --show-encryption, and the file come after the
    // password options.
    return PdfCheck::Run("qpdf", args << what << pdf);
}

}  // namespace

class TestPdfDocument : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void inspect_data();
    void inspect();
    void encrypt_data();
    void encrypt();
    void encryptRefusesWhatCannotBeRead();
    void passwordBytes_data();
    void passwordBytes();

private:
    QString File(const QString& name) const { return m_dir.filePath(name); }
    // A single folder for the whole test object, so the files initTestCase makes are there for
    // every test; each encrypt row overwrites encrypted.pdf.
    QTemporaryDir m_dir;
};

void TestPdfDocument::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString ps = TestEnvironment::FixturePath("threepages.ps");
    // plain.pdf is the source of truncated.pdf and of every encrypt row.
    QCOMPARE(PdfCheck::PsToPdf(ps, File("plain.pdf")).exitCode, 0);
    // Opens with "user" or "owner". -64 is -4 with the values 4, 8, 16 and 32 cleared, so every
    // flag that revision 2 knows is denied.
    QCOMPARE(PdfCheck::PsToPdf(ps, File("rc4-40.pdf"),
                               {"-sOwnerPassword=owner", "-sUserPassword=user", "-dEncryptionR=2", "-dKeyLength=40",
                                "-dPermissions=-64"})
                 .exitCode,
             0);
    // No user password: the file is encrypted but opens without one, and inspect expects
    // needsOpenPassword to be false.
    QCOMPARE(PdfCheck::PsToPdf(ps, File("rc4-128.pdf"),
                               {"-sOwnerPassword=owner", "-dEncryptionR=3", "-dKeyLength=128", "-dPermissions=-3904"})
                 .exitCode,
             0);
    // A file cut off where a full disk or a killed writer would leave it.
    const QByteArray plain = TestFiles::ReadFile(File("plain.pdf"));
    // The size check makes sure the two-thirds cut leaves a real fragment, for example 2000 of
    // 3000 bytes.
    QVERIFY(plain.size() > 1000);
    QVERIFY(TestFiles::WriteFile(File("truncated.pdf"), plain.left(plain.size() * 2 / 3)));
    // PostScript content under a .pdf name, so the check cannot rely on the suffix.
    QVERIFY(TestFiles::WriteFile(File("notpdf.pdf"), "%!PS-Adobe-3.0\nshowpage\n"));
}

void TestPdfDocument::inspect_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<int>("V");
    QTest::addColumn<int>("R");
    QTest::addColumn<bool>("needsOpenPassword");
    QTest::addColumn<int>("permissions");

    QTest::newRow("unencrypted") << "plain.pdf" << QByteArray() << true << 3 << false << 0 << 0 << false << 0;
    // Without the right password the file is still known to be encrypted and to need one, but V,
    // R, the page count and the permissions stay 0.
    QTest::newRow("40-bit, no password") << "rc4-40.pdf" << QByteArray() << false << 0 << true << 0 << 0 << true << 0;
    QTest::newRow("40-bit, wrong password")
        << "rc4-40.pdf" << QByteArray("usr") << false << 0 << true << 0 << 0 << true << 0;
    QTest::newRow("40-bit, open password")
        << "rc4-40.pdf" << QByteArray("user") << true << 3 << true << 1 << 2 << true << -64;
    QTest::newRow("40-bit, owner password")
        << "rc4-40.pdf" << QByteArray("owner") << true << 3 << true << 1 << 2 << true << -64;
    QTest::newRow("128-bit, no open password")
        << "rc4-128.pdf" << QByteArray() << true << 3 << true << 2 << 3 << false << -3904;
    QTest::newRow("truncated") << "truncated.pdf" << QByteArray() << false << 0 << false << 0 << 0 << false << 0;
    QTest::newRow("not a PDF") << "notpdf.pdf" << QByteArray() << false << 0 << false << 0 << 0 << false << 0;
    // No fixture is written under this name; InspectPdf must report a file that is not there as
    // not opening.
    QTest::newRow("missing") << "missing.pdf" << QByteArray() << false << 0 << false << 0 << 0 << false << 0;
}

void TestPdfDocument::inspect()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, password);
    const platform::PdfFacts f = platform::InspectPdf(File(file), password);
    QTEST(f.opens, "opens");
    // The problem text is empty exactly when the file opens, so every failing row has to give a
    // reason.
    QCOMPARE(f.problem.isEmpty(), f.opens);
    QTEST(f.pageCount, "pages");
    QTEST(f.encrypted, "encrypted");
    QTEST(f.V, "V");
    QTEST(f.R, "R");
    // None of the inspected fixtures uses AES.
    QVERIFY(!f.aes);
    QTEST(f.needsOpenPassword, "needsOpenPassword");
    QTEST(f.permissions, "permissions");
}

void TestPdfDocument::encrypt_data()
{
    QTest::addColumn<int>("cipher");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<int>("permissions");
    QTest::addColumn<int>("V");
    QTest::addColumn<int>("R");
    QTest::addColumn<QString>("qpdfMethod");
    // What qpdf reports for the permission number, flag by flag.
    QTest::addColumn<QStringList>("qpdfLines");

    // The cipher is stored as int for the data column and cast back to PdfCipher in encrypt.
    const int c40 = int(PdfCipher::Rc4_40), c128 = int(PdfCipher::Rc4_128), c256 = int(PdfCipher::Aes256);
    QTest::newRow("40-bit, all allowed") << c40 << QByteArray("user") << -4 << 1 << 2 << ""
                                         << QStringList{"print low resolution: allowed", "modify other: allowed"};
    QTest::newRow("40-bit, all denied") << c40 << QByteArray() << -64 << 1 << 2 << ""
                                        << QStringList{"print low resolution: not allowed", "modify other: not allowed",
                                                       "extract for any purpose: not allowed",
                                                       "modify annotations: not allowed"};
    // -2056 is -4 with 4 and 2048 cleared, which denies both printing flags; -3904 also clears
    // 256, 512 and 1024.
    QTest::newRow("128-bit, no print") << c128 << QByteArray("user") << -2056 << 2 << 3 << ""
                                       << QStringList{"print low resolution: not allowed",
                                                      "print high resolution: not allowed", "modify other: allowed"};
    QTest::newRow("128-bit, all denied") << c128 << QByteArray() << -3904 << 2 << 3 << ""
                                         << QStringList{"extract for accessibility: not allowed",
                                                        "modify document assembly: not allowed",
                                                        "modify forms: not allowed"};
    // The newest standard keeps extraction for accessibility always allowed.
    QTest::newRow("AES-256, no copy") << c256 << QByteArray("user") << -532 << 5 << 6 << "AESv3"
                                      << QStringList{"extract for any purpose: not allowed",
                                                     "extract for accessibility: allowed",
                                                     "print high resolution: allowed"};
    // With no user password the file opens freely, and encrypt inspects it with the owner
    // password.
    QTest::newRow("AES-256, all denied, no open password")
        << c256 << QByteArray() << -3904 << 5 << 6 << "AESv3"
        << QStringList{"print low resolution: not allowed", "modify annotations: not allowed"};
}

void TestPdfDocument::encrypt()
{
    QFETCH(int, cipher);
    QFETCH(QByteArray, user);
    QFETCH(int, permissions);
    const QString target = File("encrypted.pdf");
    platform::PdfProtection p;
    p.cipher = PdfCipher(cipher);
    p.userPassword = user;
    p.ownerPassword = "0wner";
    p.permissions = permissions;
    // An empty string from EncryptPdf means success.
    QCOMPARE(platform::EncryptPdf(File("plain.pdf"), target, p), QString());

    const platform::PdfFacts locked = platform::InspectPdf(target);
    // Without a password, the file needs one only when a user password was set, and it opens only
    // when none was.
    QCOMPARE(locked.needsOpenPassword, !user.isEmpty());
    QCOMPARE(locked.opens, user.isEmpty());
    // When there is no user password the owner password is used, so the full facts are always
    // read.
    const platform::PdfFacts f = platform::InspectPdf(target, user.isEmpty() ? p.ownerPassword : user);
    QVERIFY2(f.opens, qPrintable(f.problem));
    QCOMPARE(f.pageCount, 3);
    QVERIFY(f.encrypted);
    QTEST(f.V, "V");
    QTEST(f.R, "R");
    QCOMPARE(f.aes, PdfCipher(cipher) == PdfCipher::Aes256);
    QCOMPARE(f.permissions, platform::WrittenPermissions(PdfCipher(cipher), permissions));
    // For AES-256 the written value is the requested one with 512 set: -532 | 512 gives -20, so
    // accessibility extraction stays allowed.
    QCOMPARE(f.permissions, PdfCipher(cipher) == PdfCipher::Aes256 ? permissions | 512 : permissions);

    // The same facts as qpdf's command line sees them.
    const PdfCheck::ToolResult withoutPassword = Qpdf("--check", target, QByteArray());
    // 2 is qpdf's error status, returned when the empty password cannot open the file.
    QCOMPARE(withoutPassword.exitCode, user.isEmpty() ? 0 : 2);
    const PdfCheck::ToolResult shown = Qpdf("--show-encryption", target, user.isEmpty() ? p.ownerPassword : user);
    QCOMPARE(shown.exitCode, 0);
    const QString text = QString::fromUtf8(shown.output);
    QVERIFY2(!text.contains("Incorrect password"), qPrintable(text));
    QFETCH(int, R);
    QVERIFY2(text.contains(QStringLiteral("R = %1").arg(R)), qPrintable(text));
    // P must match the value InspectPdf reported, so the AES row expects -20 rather than -532.
    QVERIFY2(text.contains(QStringLiteral("P = %1").arg(f.permissions)), qPrintable(text));
    QFETCH(QString, qpdfMethod);
    // The RC4 rows leave the method empty, so only the AES rows check the stream method line.
    if (!qpdfMethod.isEmpty())
        QVERIFY2(text.contains("stream encryption method: " + qpdfMethod), qPrintable(text));
    QFETCH(QStringList, qpdfLines);
    for (const QString& line : qpdfLines)
        QVERIFY2(text.contains(line), qPrintable(line + "\n" + text));
}

void TestPdfDocument::encryptRefusesWhatCannotBeRead()
{
    platform::PdfProtection p;
    p.ownerPassword = "owner";
    // Each source is unreadable in its own way: cut off, not a PDF, or missing. EncryptPdf must
    // return a message and create no target.
    for (const QString& source : {File("truncated.pdf"), File("notpdf.pdf"), File("missing.pdf")}) {
        const QString target = File("never.pdf");
        QVERIFY(!platform::EncryptPdf(source, target, p).isEmpty());
        QVERIFY2(!QFile::exists(target), qPrintable(source));
    }
    // An empty owner password is refused even when the source is good.
    p.ownerPassword.clear();
    QVERIFY(!platform::EncryptPdf(File("plain.pdf"), File("never.pdf"), p).isEmpty());
    QVERIFY(!QFile::exists(File("never.pdf")));
}

void TestPdfDocument::passwordBytes_data()
{
    QTest::addColumn<int>("cipher");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("offending");

    const int rc4 = int(PdfCipher::Rc4_128), aes = int(PdfCipher::Aes256);
    const int none = platform::PdfPasswordBytes::None, character = platform::PdfPasswordBytes::Character,
              length = platform::PdfPasswordBytes::Length;
    QTest::newRow("RC4 ASCII") << rc4 << "Secret42" << QByteArray("Secret42") << none << "";
    // RC4 passwords are single bytes; ü and ß are taken as their Latin-1 values 0xFC and 0xDF.
    QTest::newRow("RC4 umlauts are Latin-1") << rc4 << "Grüße"
                                             << QByteArray("Gr\xFC\xDF"
                                                           "e")
                                             << none << "";
    QTest::newRow("RC4 euro sign is PDFDocEncoding's") << rc4 << "5€" << QByteArray("5\xA0") << none << "";
    // offending holds the character that cannot be encoded; the bytes are not compared when the
    // problem is a character.
    QTest::newRow("RC4 Cyrillic cannot be held") << rc4 << "Отчёт" << QByteArray() << character << "О";
    // Tab has a Latin-1 value but is still refused as a character.
    QTest::newRow("RC4 tab") << rc4 << "a\tb" << QByteArray() << character << "\t";
    QTest::newRow("RC4 32 characters") << rc4 << QString(32, 'x') << QByteArray(32, 'x') << none << "";
    // 33 characters go over the 32-byte RC4 limit. The problem is length, and all 33 bytes are
    // still returned and compared.
    QTest::newRow("RC4 33 characters") << rc4 << QString(33, 'x') << QByteArray(33, 'x') << length << "";
    QTest::newRow("AES umlauts are UTF-8") << aes << "Grüße" << QString("Grüße").toUtf8() << none << "";
    QTest::newRow("AES Cyrillic") << aes << "Отчёт" << QString("Отчёт").toUtf8() << none << "";
    // In AES passwords, u followed by a combining diaeresis becomes the single ü, encoded in
    // UTF-8.
    QTest::newRow("AES decomposed umlaut is composed")
        << aes << QString("u\u0308") << QString("ü").toUtf8() << none << "";
    // The fi ligature becomes "fi" and the no-break space becomes a plain space.
    QTest::newRow("AES ligature and no-break space")
        << aes << QString("\uFB01x\u00A0y") << QByteArray("fix y") << none << "";
    QTest::newRow("AES soft hyphen vanishes") << aes << QString("ab\u00ADc") << QByteArray("abc") << none << "";
    QTest::newRow("AES control character") << aes
                                           << "a\x07"
                                              "b"
                                           << QByteArray() << character << "\x07";
    QTest::newRow("AES private use") << aes << QString("a\uE000") << QByteArray() << character << QString("\uE000");
    // Latin and Hebrew mixed is refused, and offending is the whole password; Hebrew alone in the
    // next row passes.
    QTest::newRow("AES mixed directions")
        << aes << QString("a\u05D0") << QByteArray() << character << QString("a\u05D0");
    QTest::newRow("AES right to left") << aes << QString("\u05D0\u05D1") << QString("\u05D0\u05D1").toUtf8() << none
                                       << "";
    QTest::newRow("AES 127 bytes") << aes << QString(127, 'x') << QByteArray(127, 'x') << none << "";
    // 64 × ü is 128 UTF-8 bytes, one more than the 127 accepted in the row before.
    QTest::newRow("AES 64 umlauts are 128 bytes")
        << aes << QString(64, QChar(0xFC)) << QString(64, QChar(0xFC)).toUtf8() << length << "";
}

void TestPdfDocument::passwordBytes()
{
    QFETCH(int, cipher);
    QFETCH(QString, password);
    QFETCH(int, problem);
    const platform::PdfPasswordBytes b = platform::EncodePdfPassword(PdfCipher(cipher), password);
    QCOMPARE(int(b.problem), problem);
    // Character rows give empty bytes and are not compared; length rows still compare the bytes
    // that were produced.
    if (problem != platform::PdfPasswordBytes::Character)
        QTEST(b.bytes, "bytes");
    QTEST(b.offending, "offending");
}

KALVINORA_TEST_MAIN(TestPdfDocument)
#include "TestPdfDocument.moc"
