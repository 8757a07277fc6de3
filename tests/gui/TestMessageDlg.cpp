/*
 * Tests the message layer: MessageHtml, which turns a title and a message into the rich text
 * shown, MessageDlg and BuildMessageRequest, which choose captions, default and escape buttons for
 * a button set, and PromptDialog, the widget that shows a request. Most tests run against the
 * fixture's m_host, which records each message and answers from a queue or unattended without
 * waiting. Tests of the real widget install a QtDialogHost through ScopedDialogHost for the rest
 * of the test and act on the box from WhenModal handlers while MessageDlg waits for it.
 */
#include "support/GuiFixture.h"
#include "support/TestEnvironment.h"

#include "core/DialogHost.h"
#include "core/LanguageFile.h"
#include "core/MessageDlg.h"
#include "dialogs/PromptDialog.h"
#include "dialogs/QtDialogHost.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// QTest::addColumn and QFETCH need a registered metatype, which these declarations give the button
// set and button types so they can serve as data columns.
Q_DECLARE_METATYPE(TMsgDlgButtons)
Q_DECLARE_METATYPE(TMsgDlgBtn)

class TestMessageDlg : public GuiFixture {
    Q_OBJECT

private slots:
    // The rows give the rules: a title becomes bold and is followed by two <BR>; each ". ", "? "
    // or "! " becomes the mark and <BR> with the blank dropped, inside the title too; a line feed
    // becomes <BR>; blanks around it, carriage returns and markup stay as they are.
    void messageHtml_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("html");
        QTest::newRow("heading and two sentences")
            << QStringLiteral("Fehler") << QStringLiteral("Das ging schief. Bitte erneut versuchen!")
            << QStringLiteral("<B>Fehler</B><BR><BR>Das ging schief.<BR>Bitte erneut versuchen!");
        QTest::newRow("no heading") << QString() << QStringLiteral("Fertig. Weiter?")
                                    << QStringLiteral("Fertig.<BR>Weiter?");
        QTest::newRow("question and exclamation followed by blanks")
            << QString() << QStringLiteral("Sicher? Ja! Gut") << QStringLiteral("Sicher?<BR>Ja!<BR>Gut");
        QTest::newRow("file name between line feeds")
            << QString() << QStringLiteral("Die Datei \n\n/tmp/a b.htm\n\n wurde nicht gefunden.")
            << QStringLiteral("Die Datei <BR><BR>/tmp/a b.htm<BR><BR> wurde nicht gefunden.");
        // Abbreviations are not recognised: "z. B." is split after each point like any sentence
        // end.
        QTest::newRow("abbreviation") << QString() << QStringLiteral("z. B. hier")
                                      << QStringLiteral("z.<BR>B.<BR>hier");
        // Only the line feed of a CR LF pair becomes <BR>; the carriage return stays in the text.
        QTest::newRow("carriage return stays") << QString() << QStringLiteral("a\r\nb") << QStringLiteral("a\r<BR>b");
        QTest::newRow("markup stays") << QString() << QStringLiteral("Das ist <b>nicht</b> erlaubt.")
                                      << QStringLiteral("Das ist <b>nicht</b> erlaubt.");
        QTest::newRow("heading with a sentence end") << QStringLiteral("Achtung. Hier") << QStringLiteral("x")
                                                     << QStringLiteral("<B>Achtung.<BR>Hier</B><BR><BR>x");
    }
    void messageHtml()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, html);
        QCOMPARE(MessageHtml(title, message), html);
    }

    // The unattended column is what MessageDlg returns when nobody answers, and it follows the
    // escape column: 7 in both rows where Escape means No, 2 where it means Cancel, 1 where it is
    // OK.
    void buttons_data()
    {
        QTest::addColumn<TMsgDlgButtons>("buttons");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<TMsgDlgBtn>("defaultButton");
        QTest::addColumn<TMsgDlgBtn>("escapeButton");
        QTest::addColumn<int>("unattended");

        QTest::newRow("yes no") << MsgButtons({mbYes, mbNo}) << QStringList{"&Ja", "&Nein"} << mbYes << mbNo << 7;
        QTest::newRow("ok") << MsgButtons({mbOK}) << QStringList{"OK"} << mbOK << mbOK << 1;
        QTest::newRow("ok cancel") << MsgButtons({mbOK, mbCancel}) << QStringList{"OK", "&Abbrechen"} << mbOK
                                   << mbCancel << 2;
        QTest::newRow("yes no cancel") << MsgButtons({mbYes, mbNo, mbCancel})
                                       << QStringList{"&Ja", "&Nein", "&Abbrechen"} << mbYes << mbCancel << 2;
        // Captions follow a fixed button order, not the order passed in: Cancel's "&Abbrechen"
        // comes before Retry's here, and in the next row Abort shows that same caption.
        QTest::newRow("retry cancel") << MsgButtons({mbRetry, mbCancel}) << QStringList{"&Abbrechen", "&Wiederholen"}
                                      << mbRetry << mbCancel << 2;
        // Without No or Cancel the escape button is recorded as mbOK even where OK is not offered,
        // and in this row and the next the default is mbRetry, offered or not.
        QTest::newRow("abort retry ignore")
            << MsgButtons({mbAbort, mbRetry, mbIgnore}) << QStringList{"&Abbrechen", "&Wiederholen", "&Ignorieren"}
            << mbRetry << mbOK << 1;
        QTest::newRow("all the rest") << MsgButtons({mbAll, mbNoToAll, mbYesToAll, mbHelp})
                                      << QStringList{"Alle", "N&ein für Alle", "J&a für Alle", "&Hilfe"} << mbRetry
                                      << mbOK << 1;
        // With Yes, No and OK together, OK is the default and No the escape button.
        QTest::newRow("yes no ok") << MsgButtons({mbYes, mbNo, mbOK}) << QStringList{"&Ja", "&Nein", "OK"} << mbOK
                                   << mbNo << 7;
    }
    void buttons()
    {
        QFETCH(TMsgDlgButtons, buttons);
        QFETCH(QStringList, captions);
        QFETCH(TMsgDlgBtn, defaultButton);
        QFETCH(TMsgDlgBtn, escapeButton);
        QFETCH(int, unattended);

        // The recording host answers at once, so this returns the unattended result; the one
        // recorded message is then checked field by field.
        QCOMPARE(MessageDlg(QStringLiteral("Titel"), QStringLiteral("Text"), mtConfirmation, buttons), unattended);
        QCOMPARE(m_host.messages.size(), 1);
        const RecordingDialogHost::Message& m = m_host.messages.first();
        QCOMPARE(m.captions, captions);
        QCOMPARE(m.buttons, buttons);
        QCOMPARE(m.defaultButton, defaultButton);
        QCOMPARE(m.escapeButton, escapeButton);
        QCOMPARE(m.type, mtConfirmation);
        QCOMPARE(m.title, QStringLiteral("Titel"));
        QCOMPARE(m.html, QStringLiteral("<B>Titel</B><BR><BR>Text"));

        // Without any front end nothing waits, and the answer is Escape's.
        ScopedDialogHost none(nullptr);
        // An empty title leaves only the message in the HTML, and the result is still the
        // unattended one.
        QCOMPARE(MessageDlg(QString(), QStringLiteral("Text"), mtConfirmation, buttons), unattended);
    }

    void buttonSetValues()
    {
        // One bit per button: Yes and No give 1 + 2 = 3, OK alone 4, Help bit 10.
        QCOMPARE(MsgButtons({mbYes, mbNo}), TMsgDlgButtons(3));
        QCOMPARE(MsgButtons({mbOK}), TMsgDlgButtons(4));
        QCOMPARE(MsgButtons({mbHelp}), TMsgDlgButtons(1u << 10));
    }

    void hostAnswerIsTheResult()
    {
        // The host hands out its queued answers in order, one per MessageDlg call, and each
        // becomes that call's result.
        m_host.messageAnswers = {mrYes, mrNo};
        QCOMPARE(MessageDlg(QString(), QStringLiteral("a"), mtConfirmation, MsgButtons({mbYes, mbNo})), int(mrYes));
        QCOMPARE(MessageDlg(QString(), QStringLiteral("b"), mtConfirmation, MsgButtons({mbYes, mbNo})), int(mrNo));
    }

    void captionsComeFromTheLanguageFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("en.lng"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A Dialogs section with only two keys, written in CRLF lines, so every other caption has
        // to fall back to its default.
        f.write("[Dialogs]\r\nButtonYes=&Yes\r\nButtonCancel=&Cancel\r\n\r\n");
        f.close();
        OpenLanguageFile(path);
        const MessageRequest r =
            BuildMessageRequest(QString(), QStringLiteral("x"), mtWarning, MsgButtons({mbYes, mbNo, mbAbort}), 0);
        QStringList captions;
        for (const MessageButton& b : r.buttonList)
            captions << b.caption;
        // Abort shares the Cancel caption; missing keys keep their defaults.
        QCOMPARE(captions, (QStringList{"&Yes", "&Nein", "&Cancel"}));
    }

    // The real message box: its buttons, captions, icon and keys.
    void promptDialogShowsTheRequest()
    {
        // The request is built directly, without any host, and given to the real box.
        const MessageRequest r = BuildMessageRequest(QStringLiteral("Frage"), QStringLiteral("Wirklich? Ja."),
                                                     mtConfirmation, MsgButtons({mbYes, mbNo}), 0);
        PromptDialog box(r, nullptr);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The window title is the program's fixed name, not the message title, which goes into the
        // rich text instead.
        QCOMPARE(box.windowTitle(), QStringLiteral("Kalvinora"));
        // mtConfirmation is shown with the Question icon.
        QCOMPARE(box.icon(), QMessageBox::Question);
        QCOMPARE(box.textFormat(), Qt::RichText);
        QCOMPARE(box.text(), QStringLiteral("<B>Frage</B><BR><BR>Wirklich?<BR>Ja."));
        QCOMPARE(box.buttons().size(), 2);
        QVERIFY(box.ButtonOf(mbYes));
        QVERIFY(box.ButtonOf(mbNo));
        QCOMPARE(box.ButtonOf(mbYes)->text(), QStringLiteral("&Ja"));
        QCOMPARE(box.ButtonOf(mbNo)->text(), QStringLiteral("&Nein"));
        QCOMPARE(box.defaultButton(), box.ButtonOf(mbYes));
        // Escape on a Yes/No box gives No, the escape button the buttons table records for that
        // set.
        QTest::keyClick(&box, Qt::Key_Escape);
        QCOMPARE(box.ResultCode(), int(mrNo));
    }

    void promptDialogKeys_data()
    {
        QTest::addColumn<TMsgDlgButtons>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        // Escape picks Cancel where there is one, OK on an OK-only box and No before No to All;
        // Return presses the default, Yes or Retry.
        QTest::newRow("escape on ok cancel") << MsgButtons({mbOK, mbCancel}) << int(Qt::Key_Escape) << int(mrCancel);
        QTest::newRow("escape on ok") << MsgButtons({mbOK}) << int(Qt::Key_Escape) << int(mrOk);
        QTest::newRow("escape on abort cancel")
            << MsgButtons({mbCancel, mbAbort}) << int(Qt::Key_Escape) << int(mrCancel);
        QTest::newRow("escape on no and no to all")
            << MsgButtons({mbNo, mbNoToAll}) << int(Qt::Key_Escape) << int(mrNo);
        QTest::newRow("return on yes no") << MsgButtons({mbYes, mbNo}) << int(Qt::Key_Return) << int(mrYes);
        QTest::newRow("return on retry cancel")
            << MsgButtons({mbRetry, mbCancel}) << int(Qt::Key_Return) << int(mrRetry);
    }
    void promptDialogKeys()
    {
        QFETCH(TMsgDlgButtons, buttons);
        QFETCH(int, key);
        QFETCH(int, result);
        // The real host is installed for this test only; the WhenModal handler presses the key on
        // the box while MessageDlg waits for its answer.
        QtDialogHost qt;
        ScopedDialogHost scoped(&qt);
        WhenModal<PromptDialog>([key](PromptDialog* box) { QTest::keyClick(box, Qt::Key(key)); });
        QCOMPARE(MessageDlg(QString(), QStringLiteral("Text"), mtInformation, buttons), result);
    }

    // A question without a cancel button cannot be answered by Escape or
    // by closing the window.
    void escapeWithoutCancelButtonDoesNothing()
    {
        QtDialogHost qt;
        ScopedDialogHost scoped(&qt);
        bool stillOpen = false;
        // Escape and closing are tried first; the box must then still be visible with ResultCode
        // 0, no answer yet, and only the Ignore click ends it, so MessageDlg returns mrIgnore.
        WhenModal<PromptDialog>([&stillOpen](PromptDialog* box) {
            QTest::keyClick(box, Qt::Key_Escape);
            box->close();
            QApplication::processEvents();
            stillOpen = box->isVisible() && box->ResultCode() == 0;
            box->ButtonOf(mbIgnore)->click();
        });
        QCOMPARE(MessageDlg(QString(), QStringLiteral("Text"), mtWarning, MsgButtons({mbAbort, mbRetry, mbIgnore})),
                 int(mrIgnore));
        QVERIFY(stillOpen);
    }

    void helpButtonDoesNotClose()
    {
        QtDialogHost qt;
        ScopedDialogHost scoped(&qt);
        int shown = 0;
        // The inner handler is registered inside the outer one and runs only if a prompt is modal
        // again after Help; shown reaching 2 proves Help left the question open instead of
        // answering it.
        WhenModal<PromptDialog>([&shown](PromptDialog* box) {
            ++shown;
            box->ButtonOf(mbHelp)->click();
            WhenModal<PromptDialog>([&shown](PromptDialog* again) {
                ++shown;
                again->ButtonOf(mbOK)->click();
            });
        });
        QCOMPARE(MessageDlg(QString(), QStringLiteral("Text"), mtInformation, MsgButtons({mbOK, mbHelp})), int(mrOk));
        QCOMPARE(shown, 2);
    }

    void ownedByTheMainWindow()
    {
        QMainWindow window;
        // A 13-point serif font is set on the window so that the box's point size shows whether it
        // took its font from this parent.
        window.setFont(QFont(QStringLiteral("Serif"), 13));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QtDialogHost qt;
        // SetMainWindow gives the host the window its boxes are parented to.
        qt.SetMainWindow(&window);
        ScopedDialogHost scoped(&qt);
        QPointer<QWidget> parent;
        QFont font;
        WhenModal<PromptDialog>([&](PromptDialog* box) {
            parent = box->parentWidget();
            font = box->font();
            box->ButtonOf(mbOK)->click();
        });
        QCOMPARE(MessageDlg(QString(), QStringLiteral("Text"), mtError, MsgButtons({mbOK})), int(mrOk));
        // The box's parent is the main window, and the 13-point font came with it.
        QCOMPARE(parent.data(), &window);
        QCOMPARE(font.pointSize(), 13);
    }
};

KALVINORA_TEST_MAIN(TestMessageDlg)
#include "TestMessageDlg.moc"
