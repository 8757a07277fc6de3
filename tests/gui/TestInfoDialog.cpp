/*
 * Exercises the information dialog TFormInfo through its real widgets: the HTML label's caption
 * and the lines it renders, the OK button, the window caption taken from a language file, the logo
 * drawn on the dialog background, the form size at several screen resolutions, and the two links.
 * Link tests click the label where ClickLink finds the link drawn, then ask DesktopStandIns which
 * desktop command was started and with which arguments. The resolution test starts this same test
 * binary again on a configured offscreen screen and reads its log, since the platform and screen
 * are picked from the environment when a process starts.
 */
#include "support/DesktopStandIns.h"
#include "support/GuiFixture.h"
#include "support/TestEnvironment.h"

#include "core/LanguageFile.h"
#include "core/Settings.h"
#include "core/Tools.h"
#include "dialogs/ElFormCaption.h"
#include "dialogs/HtmlButton.h"
#include "dialogs/HtmlLabel.h"
#include "dialogs/InfoUnitTovel.h"
#include "support/OfficeDetection.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

namespace {

// A language file with the given text, in UTF-16 (a Unicode file) or UTF-8.
QString WriteLanguageFile(const QTemporaryDir& dir, const QString& text, bool unicode)
{
    // The file name follows the encoding, so a Unicode and an 8-bit file can share one directory;
    // when the file cannot be opened the empty path is returned and the caller opens an empty
    // name.
    const QString path = dir.filePath(unicode ? QStringLiteral("unicode.lng") : QStringLiteral("ansi.lng"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    if (unicode) {
        // UTF-16 little-endian: the FF FE mark, then each code unit low byte first, so Ü (U+00DC)
        // becomes DC 00; QString already holds characters beyond U+FFFF as two surrogate units, so
        // they need no special case.
        QByteArray bytes("\xFF\xFE");
        for (QChar c : text) {
            bytes += char(c.unicode() & 0xFF);
            bytes += char(c.unicode() >> 8);
        }
        f.write(bytes);
    } else {
        // The 8-bit variant is UTF-8 with no byte order mark.
        f.write(text.toUtf8());
    }
    return path;
}

// Clicks the link whose target is href where the label draws it.
bool ClickLink(HtmlLabel* label, const QString& href)
{
    // Scans every fragment of every block for a character format whose anchor target equals href;
    // the first match is clicked, and false means the label has no such link.
    QTextDocument* doc = label->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(doc);
            // Puts the cursor in the middle of the fragment, e.g. position 40 and length 17 give
            // 48, so the click lands inside the link and not on its border with the text around
            // it.
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            label->ensureCursorVisible();
            label->setTextCursor(cursor);
            label->ensureCursorVisible();
            const QRect r = label->cursorRect(cursor);
            const QPoint at(r.center().x(), r.center().y());
            // The mouse is moved there first, then pressed and released at the same point, so the
            // label sees an ordinary hover and click on the link.
            QTest::mouseMove(label->viewport(), at);
            QTest::mousePress(label->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(label->viewport(), Qt::LeftButton, {}, at);
            return true;
        }
    }
    return false;
}

}  // namespace

// Each test builds its own TFormInfo on the stack, so no dialog state carries over from one test
// to the next.
class TestInfoDialog : public GuiFixture {
    Q_OBJECT

    void SetUp() override
    {
        // Forgets both desktop commands before every test; the link tests then require that one of
        // them was started and the other was not.
        DesktopStandIns::Forget(QStringLiteral("xdg-open"));
        DesktopStandIns::Forget(QStringLiteral("xdg-email"));
    }

private slots:
    void initTestCase() { DesktopStandIns::Install(); }

    void labelShowsLogoLinksNameAndVersionInOrder()
    {
        TFormInfo form;
        const QString caption = Named<HtmlLabel>(form, "ElHTMLLabel1")->Caption();
        const QString version = GetFileVersionText(QStringLiteral("%d.%d (build %3:d)"));
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        // The version must be readable for the name-and-version line below to be checked against
        // real numbers.
        QVERIFY(version != QStringLiteral("n.a."));

        // The raw caption opens with the logo image and two breaks; each later part is found by
        // position, and the strictly rising indexes prove the order web link, support link,
        // program line.
        QVERIFY(caption.startsWith(QStringLiteral("<html><img src=\"logo\"></html><BR><BR>")));
        const qsizetype web =
            caption.indexOf(QStringLiteral("Weitere Information und neuere Versionen dieses Programmes finden Sie auf: "
                                           "<a href=\"https://www.kalvinora.org\">www.kalvinora.org</a>.<br><br>"));
        const qsizetype support = caption.indexOf(QStringLiteral(
            "Anfragen richten Sie bitte direkt an: <a href=\"email\">support@kalvinora.org</a>.<br><br>"));
        const qsizetype program = caption.indexOf(name + " " + version + "<br><br>");
        QVERIFY(web > 0);
        QVERIFY(support > web);
        QVERIFY(program > support);

        // What the user reads, line by line.
        const QStringList lines =
            Named<HtmlLabel>(form, "ElHTMLLabel1")->document()->toPlainText().split(QLatin1Char('\n'));
        // The rendered text turns each break into a new line, so the parts sit on every second
        // line: 0 holds the logo, 2 the web text, 4 the support text, 6 name and version, 8 the
        // word information, with blank lines between.
        QVERIFY2(lines.size() >= 7, qPrintable(lines.join('|')));
        QCOMPARE(lines[2], QStringLiteral("Weitere Information und neuere Versionen dieses Programmes finden Sie auf: "
                                          "www.kalvinora.org."));
        QCOMPARE(lines[4], QStringLiteral("Anfragen richten Sie bitte direkt an: support@kalvinora.org."));
        QCOMPARE(lines[6], name + " " + version);
        QCOMPARE(lines[8], GetWordInfo());
        // The word information closes the caption, after a last pair of breaks.
        QVERIFY(caption.endsWith(QStringLiteral("<br><br>") + GetWordInfo()));
    }

    void captionAndButton()
    {
        TFormInfo form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Information"));
        QCOMPARE(Named<HtmlButton>(form, "ButtonOK")->HtmlCaption(), QStringLiteral("<b>OK</b>"));
        form.show();
        // Clicking OK accepts the dialog, which also hides it.
        QTest::mouseClick(Named<HtmlButton>(form, "ButtonOK"), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
    }

    void okCaptionLosesItsFirstAmpersand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        // Only the first ampersand is dropped and any later one is doubled: &O&K becomes
        // <b>O&&K</b>, which reads as O&K; text with no ampersand is only made bold.
        QTest::newRow("access key") << QStringLiteral("&OK") << QStringLiteral("<b>OK</b>") << QStringLiteral("OK");
        QTest::newRow("two ampersands") << QStringLiteral("&O&K") << QStringLiteral("<b>O&&K</b>")
                                        << QStringLiteral("O&K");
        QTest::newRow("none") << QStringLiteral("Schließen") << QStringLiteral("<b>Schließen</b>")
                              << QStringLiteral("Schließen");
    }

    void okCaptionLosesItsFirstAmpersand()
    {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        // Loads the ButtonOK text into the active language file straight from text, with no file
        // on disk; the form built afterwards reads it.
        ActiveLanguageFile().Parse(QStringLiteral("[InfoDialog]\r\nButtonOK=") + text + QStringLiteral("\r\n\r\n"));
        TFormInfo form;
        QCOMPARE(Named<HtmlButton>(form, "ButtonOK")->HtmlCaption(), caption);
        // What the button reads as: the text without its access-key marks.
        QTextDocument doc;
        // A doubled ampersand stands for one literal ampersand, so it becomes &amp; before the
        // HTML is rendered; rendering then drops the bold tags, e.g. <b>OK</b> reads as OK.
        doc.setHtml(QString(caption).replace(QStringLiteral("&&"), QStringLiteral("&amp;")));
        QCOMPARE(doc.toPlainText(), shown);
    }

    void captionGoesWhereTheLanguageFileAllows_data()
    {
        QTest::addColumn<bool>("unicode");
        // Both rows write the same caption with an umlaut, so only the file encoding differs.
        QTest::newRow("Unicode language file") << true;
        QTest::newRow("8-bit language file") << false;
    }

    void captionGoesWhereTheLanguageFileAllows()
    {
        QFETCH(bool, unicode);
        QTemporaryDir dir;
        OpenLanguageFile(
            WriteLanguageFile(dir, QStringLiteral("[InfoDialog]\r\nCaption=Über Kalvinora\r\n\r\n"), unicode));
        // Confirms the written file is detected with the intended encoding before the form is
        // judged on it.
        QCOMPARE(IsUnicodeFile(ActiveLanguageFile().FileName()), unicode);

        TFormInfo form;
        ElFormCaption* component = FindFormCaption(&form);
        // A form caption component exists only for the Unicode file; the window title carries the
        // caption in both cases.
        QCOMPARE(component != nullptr, unicode);
        if (component)
            QCOMPARE(component->Caption(), QStringLiteral("Über Kalvinora"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Über Kalvinora"));
    }

    void logoSitsOnTheDialogBackground()
    {
        TFormInfo form;
        form.show();
        // Called with an arbitrary name, the handler still returns the logo, now drawn on the
        // window colour; having no alpha channel shows the transparency was flattened.
        const QImage logo = form.ElHTMLLabel1ImageNeeded(QStringLiteral("anything"));
        const QImage resource(QStringLiteral(":/LOGO"));
        QVERIFY(!resource.isNull());
        QCOMPARE(logo.size(), resource.size());
        QVERIFY(!logo.hasAlphaChannel());
        // Where the logo is transparent the dialog's light yellow shows; where
        // it is opaque, the logo's own colour.
        QCOMPARE(resource.pixelColor(0, 0).alpha(), 0);
        // Pixel (0,0) is fully transparent in the resource, so the result there is exactly the
        // window colour FF FF CC, which the next line confirms as the palette's window colour.
        QCOMPARE(logo.pixelColor(0, 0), QColor(0xFF, 0xFF, 0xCC));
        QCOMPARE(form.palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xCC));
        // Pixel (4,18) is fully opaque in the resource, so drawing it on the background must leave
        // its RGB as it is.
        const QPoint opaque(4, 18);
        QCOMPARE(resource.pixelColor(opaque).alpha(), 255);
        QCOMPARE(logo.pixelColor(opaque).rgb(), resource.pixelColor(opaque).rgb());

        // The label shows it: the picture in the document is the one made.
        const QVariant shown =
            Named<HtmlLabel>(form, "ElHTMLLabel1")->document()->resource(QTextDocument::ImageResource, QUrl("logo"));
        // The label's document holds the image under the name logo, the src of the caption's img
        // tag, and it equals the image the handler made.
        QCOMPARE(shown.value<QImage>(), logo);
    }

    void sizeAtTheDesignedResolution()
    {
        // The form sizes are designed for 96 dpi; other resolutions change the height and are
        // covered by formIsTallerAtOtherResolutions.
        if (GetScreenDPI() != 96)
            QSKIP("the screen of this run is not at 96 dpi");
        TFormInfo form;
        form.show();
        QCOMPARE(form.width(), TFormInfo::kClientWidth);
        QCOMPARE(form.height(), TFormInfo::kClientHeight);
    }

    // Run in a second process of this test, on a screen of the given resolution.
    void formSizeOnThisScreen()
    {
        // The expected height comes from the parent test through the environment; in a normal run
        // it is absent and the test skips.
        const QByteArray expected = qgetenv("KALVINORA_EXPECTED_HEIGHT");
        if (expected.isEmpty())
            QSKIP("started by formIsTallerAtOtherResolutions");
        // The child first checks that the screen reports the requested dpi, so a wrong height
        // cannot come from an ignored screen configuration.
        QCOMPARE(GetScreenDPI(), qEnvironmentVariableIntValue("KALVINORA_EXPECTED_DPI"));
        TFormInfo form;
        form.show();
        QCOMPARE(form.width(), TFormInfo::kClientWidth);
        QCOMPARE(form.height(), expected.toInt());
    }

    void formIsTallerAtOtherResolutions_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("height");
        // Only 96 dpi keeps the designed height; both a higher (120) and a lower (72) resolution
        // expect 25 pixels more, while the width stays kClientWidth.
        QTest::newRow("96 dpi") << 96 << TFormInfo::kClientHeight;
        QTest::newRow("120 dpi") << 120 << TFormInfo::kClientHeight + 25;
        QTest::newRow("72 dpi") << 72 << TFormInfo::kClientHeight + 25;
    }

    void formIsTallerAtOtherResolutions()
    {
        QFETCH(int, dpi);
        QFETCH(int, height);

        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("screen.json"));
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An offscreen screen file with one 1600x1200 screen whose logical dpi is the row's value,
        // with base dpi 96 and device pixel ratio 1.
        f.write(QStringLiteral("{\"screens\":[{\"name\":\"test\",\"x\":0,\"y\":0,\"width\":1600,\"height\":1200,"
                               "\"logicalDpi\":%1,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                    .arg(dpi)
                    .toUtf8());
        f.close();

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child uses the offscreen platform with that screen file; the platform is chosen when
        // a process starts, which is why a second process is needed.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        // The resolution as the screen reports it, not scaled away by Qt.
        env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
        env.insert(QStringLiteral("KALVINORA_EXPECTED_DPI"), QString::number(dpi));
        env.insert(QStringLiteral("KALVINORA_EXPECTED_HEIGHT"), QString::number(height));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Runs this same test binary with only formSizeOnThisScreen selected; merged channels keep
        // the child's whole log in one stream for the failure message.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("formSizeOnThisScreen")});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // Exit code 0 alone would also follow a skip, so the PASS line of the child test is
        // required as well.
        QVERIFY2(output.contains("PASS   : TestInfoDialog::formSizeOnThisScreen()"), output.constData());
    }

    void supportLinkMailsAFreshArchive()
    {
        // Removes any earlier archive so that its presence afterwards proves this click created
        // it.
        QFile::remove(GetDataFolder() + QStringLiteral("SupportInfo.CAB"));
        TFormInfo form;
        form.show();
        // Waits until the window is exposed, so the label has been laid out before ClickLink
        // measures where the link is drawn.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(ClickLink(Named<HtmlLabel>(form, "ElHTMLLabel1"), QStringLiteral("email")));
        // QTRY_VERIFY polls, which allows the command to be started some time after the click
        // returns.
        QTRY_VERIFY(DesktopStandIns::Started(QStringLiteral("xdg-email")));

        const QString archive = GetDataFolder() + QStringLiteral("SupportInfo.CAB");
        QVERIFY(QFile::exists(archive));
        // The subject is the executable's file name, a dash and the version in the label's format;
        // the arguments are subject, attachment path and recipient, in that order.
        const QString subject = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + " - "
                                + GetFileVersionText(QStringLiteral("%d.%d (build %3:d)"));
        QCOMPARE(DesktopStandIns::Recorded(QStringLiteral("xdg-email")),
                 (QStringList{QStringLiteral("--subject"), subject, QStringLiteral("--attach"), archive,
                              QStringLiteral("support@kalvinora.org")}));

        // The attachment is a cabinet a cabinet tool can read.
        QProcess cab;
        // Lists the archive with an external cabinet tool; exit 0 and an entry named system.txt
        // show a readable cabinet that holds that file.
        cab.start(QStringLiteral("cabextract"), {QStringLiteral("-l"), archive});
        QVERIFY(cab.waitForFinished(30000));
        QCOMPARE(cab.exitCode(), 0);
        QVERIFY(cab.readAllStandardOutput().contains("system.txt"));
        // The support link must not also open the browser.
        QVERIFY(!DesktopStandIns::Started(QStringLiteral("xdg-open")));
    }

    void webLinkOpensTheBrowser()
    {
        TFormInfo form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The href is the full web address, the same one the caption's anchor carries.
        QVERIFY(ClickLink(Named<HtmlLabel>(form, "ElHTMLLabel1"), QStringLiteral("https://www.kalvinora.org")));
        QTRY_VERIFY(DesktopStandIns::Started(QStringLiteral("xdg-open")));
        QCOMPARE(DesktopStandIns::Recorded(QStringLiteral("xdg-open")),
                 QStringList{QStringLiteral("https://www.kalvinora.org")});
        // The web link must not start the mail command.
        QVERIFY(!DesktopStandIns::Started(QStringLiteral("xdg-email")));
    }
};

KALVINORA_TEST_MAIN(TestInfoDialog)
#include "TestInfoDialog.moc"
