/*
 * GUI tests, built on Qt Test, for the password form TFormInputPasswort. They cover its German
 * captions, which typed or pasted characters its two edits accept, when OK is enabled and how its
 * caption colour follows, the shorter repeat variant, and the entry points InputPassword and
 * RepeatPassword, both the static ones and the free ones reached through the dialog host. Slots
 * either build a form directly or, for the modal calls, hand WhenModal a callback that drives the
 * form once it is shown, then check the return value and the caller's variables. A QSignalSpy on
 * InputRefused counts how many inputs the form turned away.
 */
#include "support/GuiFixture.h"
#include "support/TestEnvironment.h"

#include "core/DialogHost.h"
#include "core/LanguageFile.h"
#include "dialogs/HtmlButton.h"
#include "dialogs/Passworteingabe.h"
#include "dialogs/QtDialogHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

namespace {

// A key as the keyboard delivers it, with its text.
void TypeKey(QWidget* w, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Press and release go out synchronously through sendEvent, with the key code and the text
    // given separately, so a test can pair a key with any text, such as Key_E with a euro sign,
    // and the filter is judged by the text it carries.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(w, &release);
}

QColor CaptionColour(const QPushButton* b)
{
    // Reads ButtonText from the palette group that matches the button's state, so a disabled
    // button is judged by its Disabled colour; okOnlyWhenEqual expects that colour to equal the
    // form's Dark colour.
    return b->palette().color(b->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
}

}  // namespace

class TestPasswordDialog : public GuiFixture {
    Q_OBJECT

private slots:
    // Runs without PrepareInput, so only fixed texts are checked; OK is an HtmlButton, so its bold
    // markup is compared through HtmlCaption rather than text(), and the repeat edit must carry
    // exactly the first edit's tooltip.
    void texts()
    {
        TFormInputPasswort form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Passworteingabe"));
        QCOMPARE(Named<HtmlButton>(form, "ButtonOK")->HtmlCaption(), QStringLiteral("<b>OK</b>"));
        QCOMPARE(Named<QPushButton>(form, "ButtonCancel")->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(Named<QCheckBox>(form, "CheckBoxSave")->text(), QStringLiteral("Passwort speichern"));
        QCOMPARE(Named<QLabel>(form, "LabelKennwortCap")->text(), QStringLiteral("Kennwort:"));
        QCOMPARE(Named<QLabel>(form, "LabelWdhlCap")->text(), QStringLiteral("Wiederholung:"));
        QVERIFY(Named<QLineEdit>(form, "EditPDFPasswordEncryp")
                    ->toolTip()
                    .startsWith(QStringLiteral("Dieses Kennwort wird für")));
        QCOMPARE(Named<QLineEdit>(form, "EditPDFPasswordEncryp2")->toolTip(),
                 Named<QLineEdit>(form, "EditPDFPasswordEncryp")->toolTip());
    }

    void freshInputPassword()
    {
        TFormInputPasswort form;
        // With true as second argument the save box is expected visible and already checked, both
        // edits empty and masked, and focus in the first edit.
        form.PrepareInput(QStringLiteral("Bitte eingeben."), true);
        form.show();
        // Waits for an active window, not just an exposed one, because the focus check below needs
        // the window to have keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(Named<QLabel>(form, "LabelBeschreibung")->text(), QStringLiteral("Bitte eingeben."));
        QVERIFY(Named<QLineEdit>(form, "EditPDFPasswordEncryp")->text().isEmpty());
        QVERIFY(Named<QLineEdit>(form, "EditPDFPasswordEncryp2")->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), Named<QLineEdit>(form, "EditPDFPasswordEncryp"));
        QVERIFY(Named<QCheckBox>(form, "CheckBoxSave")->isVisible());
        QVERIFY(Named<QCheckBox>(form, "CheckBoxSave")->isChecked());
        QCOMPARE(Named<QLineEdit>(form, "EditPDFPasswordEncryp")->echoMode(), QLineEdit::Password);
        QCOMPARE(Named<QLineEdit>(form, "EditPDFPasswordEncryp2")->echoMode(), QLineEdit::Password);
        // Two empty entries are equal, but protect nothing.
        QVERIFY(!Named<HtmlButton>(form, "ButtonOK")->isEnabled());
    }

    // Every row runs for both edits; only ASCII letters and digits get through, while blank,
    // umlaut, hyphen and sharp s are refused, and the euro row uses Key_E so that only its text
    // can cause the refusal.
    void keysAreFiltered_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        for (int edit : {1, 2}) {
            QTest::addRow("edit %d: lower letter", edit) << edit << int(Qt::Key_A) << "a" << true;
            QTest::addRow("edit %d: upper letter", edit) << edit << int(Qt::Key_Z) << "Z" << true;
            QTest::addRow("edit %d: digit", edit) << edit << int(Qt::Key_7) << "7" << true;
            QTest::addRow("edit %d: blank", edit) << edit << int(Qt::Key_Space) << " " << false;
            QTest::addRow("edit %d: umlaut", edit) << edit << int(Qt::Key_Adiaeresis) << "ä" << false;
            QTest::addRow("edit %d: hyphen", edit) << edit << int(Qt::Key_Minus) << "-" << false;
            QTest::addRow("edit %d: sharp s", edit) << edit << int(Qt::Key_ssharp) << "ß" << false;
            QTest::addRow("edit %d: euro", edit) << edit << int(Qt::Key_E) << "€" << false;
        }
    }
    void keysAreFiltered()
    {
        QFETCH(int, edit);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        TFormInputPasswort form;
        form.PrepareInput(QString(), false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QLineEdit* target = edit == 1 ? Named<QLineEdit>(form, "EditPDFPasswordEncryp")
                                      : Named<QLineEdit>(form, "EditPDFPasswordEncryp2");
        target->setFocus();
        QSignalSpy refused(&form, &TFormInputPasswort::InputRefused);
        TypeKey(target, Qt::Key(key), text);
        // Into an empty edit, an accepted key leaves exactly its text and no signal, and a refused
        // key leaves the edit empty and emits InputRefused once.
        QCOMPARE(target->text(), accepted ? text : QString());
        QCOMPARE(refused.count(), accepted ? 0 : 1);
    }

    void typingAndBackspace()
    {
        TFormInputPasswort form;
        form.PrepareInput(QString(), false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSignalSpy refused(&form, &TFormInputPasswort::InputRefused);
        // From "Ab1 x-y" the blank and the hyphen are refused, giving "Ab1xy" and two refusals;
        // Backspace then drops y, and Left plus Delete drops x, leaving "Ab1", and these editing
        // keys add no refusal.
        QTest::keyClicks(Named<QLineEdit>(form, "EditPDFPasswordEncryp"), QStringLiteral("Ab1 x-y"));
        QCOMPARE(Named<QLineEdit>(form, "EditPDFPasswordEncryp")->text(), QStringLiteral("Ab1xy"));
        QCOMPARE(refused.count(), 2);
        QTest::keyClick(Named<QLineEdit>(form, "EditPDFPasswordEncryp"), Qt::Key_Backspace);
        QCOMPARE(Named<QLineEdit>(form, "EditPDFPasswordEncryp")->text(), QStringLiteral("Ab1x"));
        QTest::keyClick(Named<QLineEdit>(form, "EditPDFPasswordEncryp"), Qt::Key_Left);
        QTest::keyClick(Named<QLineEdit>(form, "EditPDFPasswordEncryp"), Qt::Key_Delete);
        QCOMPARE(Named<QLineEdit>(form, "EditPDFPasswordEncryp")->text(), QStringLiteral("Ab1"));
        QCOMPARE(refused.count(), 2);
    }

    void pastingIsFiltered()
    {
        TFormInputPasswort form;
        form.PrepareInput(QString(), false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSignalSpy refused(&form, &TFormInputPasswort::InputRefused);
        QLineEdit* edit = Named<QLineEdit>(form, "EditPDFPasswordEncryp");
        edit->setFocus();

        // The paste keys are refused like any other control key.
        QApplication::clipboard()->setText(QStringLiteral("abc"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        QVERIFY(edit->text().isEmpty());
        QCOMPARE(refused.count(), 2);

        // What arrives otherwise (the context menu) passes the same filter.
        QApplication::clipboard()->setText(QStringLiteral("ab-cd"));
        // A paste that reaches the edit directly is judged as a whole: "ab-cd" is refused
        // entirely, not trimmed to "abcd", adding one refusal to make three, while "abcd" goes in
        // unchanged with no new refusal.
        edit->paste();
        QVERIFY(edit->text().isEmpty());
        QCOMPARE(refused.count(), 3);
        QApplication::clipboard()->setText(QStringLiteral("abcd"));
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("abcd"));
        QCOMPARE(refused.count(), 3);
    }

    void okOnlyWhenEqual()
    {
        TFormInputPasswort form;
        form.PrepareInput(QString(), false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The Dark palette colour stands for the disabled caption; every disabled state below must
        // show it, and the enabled state must differ from it.
        const QColor shadow = form.palette().color(QPalette::Dark);
        // Empty: nothing to confirm yet.
        QVERIFY(!Named<HtmlButton>(form, "ButtonOK")->isEnabled());
        QCOMPARE(CaptionColour(Named<HtmlButton>(form, "ButtonOK")), shadow);

        QTest::keyClicks(Named<QLineEdit>(form, "EditPDFPasswordEncryp"), QStringLiteral("abc"));
        QVERIFY(!Named<HtmlButton>(form, "ButtonOK")->isEnabled());
        QCOMPARE(CaptionColour(Named<HtmlButton>(form, "ButtonOK")), shadow);

        QTest::keyClicks(Named<QLineEdit>(form, "EditPDFPasswordEncryp2"), QStringLiteral("abc"));
        QVERIFY(Named<HtmlButton>(form, "ButtonOK")->isEnabled());
        const QColor normal = CaptionColour(Named<HtmlButton>(form, "ButtonOK"));
        QVERIFY(normal != shadow);

        // Backspace and C turn the repeat into "abC" against "abc", so the comparison is
        // case-sensitive and OK is disabled again.
        QTest::keyClick(Named<QLineEdit>(form, "EditPDFPasswordEncryp2"), Qt::Key_Backspace);
        QTest::keyClicks(Named<QLineEdit>(form, "EditPDFPasswordEncryp2"), QStringLiteral("C"));
        QVERIFY(!Named<HtmlButton>(form, "ButtonOK")->isEnabled());
        QCOMPARE(CaptionColour(Named<HtmlButton>(form, "ButtonOK")), shadow);

        // Return does nothing while OK is disabled.
        QTest::keyClick(Named<QLineEdit>(form, "EditPDFPasswordEncryp2"), Qt::Key_Return);
        QVERIFY(form.isVisible());
        QCOMPARE(form.result(), 0);
    }

    void repeatPasswordForm()
    {
        // The plain input form is prepared only to compare sizes: the repeat form, with its save
        // box hidden, must be 24 pixels shorter and exactly as wide.
        TFormInputPasswort input;
        input.PrepareInput(QString(), false);
        TFormInputPasswort repeat;
        repeat.PrepareRepeat(QStringLiteral("Bitte wiederholen."), QStringLiteral("Geheim7"));
        repeat.show();
        QVERIFY(QTest::qWaitForWindowActive(&repeat));
        // PrepareRepeat puts the given password into the first edit, so the seven characters of
        // "Geheim7" display as seven asterisks, while focus goes to the empty second edit.
        QCOMPARE(Named<QLineEdit>(repeat, "EditPDFPasswordEncryp")->displayText(), QStringLiteral("*******"));
        QVERIFY(Named<QLineEdit>(repeat, "EditPDFPasswordEncryp2")->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), Named<QLineEdit>(repeat, "EditPDFPasswordEncryp2"));
        QVERIFY(!Named<QCheckBox>(repeat, "CheckBoxSave")->isVisible());
        QVERIFY(!Named<HtmlButton>(repeat, "ButtonOK")->isEnabled());
        QCOMPARE(repeat.height(), input.height() - 24);
        QCOMPARE(repeat.width(), input.width());
        // Nothing is cut off in the lower form.
        QVERIFY(repeat.layout()->totalMinimumSize().height() <= repeat.height());
        QVERIFY(Named<HtmlButton>(repeat, "ButtonOK")->geometry().bottom() < repeat.height());

        // A prefix of the password is not enough; only the full "Geheim7" enables OK.
        QTest::keyClicks(Named<QLineEdit>(repeat, "EditPDFPasswordEncryp2"), QStringLiteral("Geheim"));
        QVERIFY(!Named<HtmlButton>(repeat, "ButtonOK")->isEnabled());
        QTest::keyClicks(Named<QLineEdit>(repeat, "EditPDFPasswordEncryp2"), QStringLiteral("7"));
        QVERIFY(Named<HtmlButton>(repeat, "ButtonOK")->isEnabled());
    }

    void inputPasswordConfirmed()
    {
        QString password = QStringLiteral("unchanged");
        bool save = false;
        // The callback drives the form while InputPassword's modal loop runs; starting from save
        // false, one click on the box must leave save true, and Return in the second edit
        // confirms.
        WhenModal<TFormInputPasswort>([](TFormInputPasswort* form) {
            QTest::keyClicks(Named<QLineEdit>(*form, "EditPDFPasswordEncryp"), QStringLiteral("Abc123"));
            QTest::keyClicks(Named<QLineEdit>(*form, "EditPDFPasswordEncryp2"), QStringLiteral("Abc123"));
            QTest::mouseClick(Named<QCheckBox>(*form, "CheckBoxSave"), Qt::LeftButton);
            QTest::keyClick(Named<QLineEdit>(*form, "EditPDFPasswordEncryp2"), Qt::Key_Return);
        });
        // With a null parent the static call returns true and writes both the typed password and
        // the save flag back into the caller's variables.
        QVERIFY(TFormInputPasswort::InputPassword(nullptr, QStringLiteral("x"), password, save));
        QCOMPARE(password, QStringLiteral("Abc123"));
        QVERIFY(save);
    }

    // Empty entries never pass for a password: OK stays disabled, Return
    // does nothing, and only Cancel ends the form.
    void inputPasswordEmptyIsNotAccepted()
    {
        QString password = QStringLiteral("old");
        bool save = true;
        bool okEnabled = true;
        // The OK state is stored in a captured flag and checked after the call returns; neither
        // the click on OK nor Return may close the form, so only Cancel ends it.
        WhenModal<TFormInputPasswort>([&okEnabled](TFormInputPasswort* form) {
            okEnabled = Named<HtmlButton>(*form, "ButtonOK")->isEnabled();
            QTest::mouseClick(Named<HtmlButton>(*form, "ButtonOK"), Qt::LeftButton);
            QTest::keyClick(Named<QLineEdit>(*form, "EditPDFPasswordEncryp2"), Qt::Key_Return);
            QVERIFY(form->isVisible());
            QTest::mouseClick(Named<QPushButton>(*form, "ButtonCancel"), Qt::LeftButton);
        });
        // Cancel makes the call return false and leaves password and save as they were.
        QVERIFY(!TFormInputPasswort::InputPassword(nullptr, QStringLiteral("x"), password, save));
        QVERIFY(!okEnabled);
        QCOMPARE(password, QStringLiteral("old"));
        QVERIFY(save);
    }

    void repeatPasswordConfirmed()
    {
        QString password = QStringLiteral("Geheim7");
        WhenModal<TFormInputPasswort>([](TFormInputPasswort* form) {
            QTest::keyClicks(Named<QLineEdit>(*form, "EditPDFPasswordEncryp2"), QStringLiteral("Geheim7"));
            QTest::keyClick(Named<QPushButton>(*form, "ButtonCancel"), Qt::Key_Return);  // Return anywhere means OK
        });
        // RepeatPassword gets the password to be matched in the same variable; on confirmation it
        // returns true and the variable still holds that password.
        QVERIFY(TFormInputPasswort::RepeatPassword(nullptr, QStringLiteral("x"), password));
        QCOMPARE(password, QStringLiteral("Geheim7"));
    }

    void escapeLeavesValuesUntouched_data()
    {
        // The same Escape scenario runs once through each static entry point.
        QTest::addColumn<bool>("repeat");
        QTest::newRow("InputPassword") << false;
        QTest::newRow("RepeatPassword") << true;
    }
    void escapeLeavesValuesUntouched()
    {
        QFETCH(bool, repeat);
        QString password = QStringLiteral("Vorher1");
        bool save = false;
        bool okWasEnabled = false;
        WhenModal<TFormInputPasswort>([&okWasEnabled](TFormInputPasswort* form) {
            // The entries change; the caller's values must not.
            Named<QLineEdit>(*form, "EditPDFPasswordEncryp")->clear();
            QTest::keyClicks(Named<QLineEdit>(*form, "EditPDFPasswordEncryp"), QStringLiteral("Neu"));
            QTest::keyClicks(Named<QLineEdit>(*form, "EditPDFPasswordEncryp2"), QStringLiteral("Neu"));
            // The save box is touched only where it is shown, that is in the InputPassword run.
            if (Named<QCheckBox>(*form, "CheckBoxSave")->isVisible())
                Named<QCheckBox>(*form, "CheckBoxSave")->setChecked(true);
            okWasEnabled = Named<HtmlButton>(*form, "ButtonOK")->isEnabled();
            QTest::keyClick(Named<QLineEdit>(*form, "EditPDFPasswordEncryp"), Qt::Key_Escape);
        });
        const bool ok = repeat ? TFormInputPasswort::RepeatPassword(nullptr, QStringLiteral("x"), password)
                               : TFormInputPasswort::InputPassword(nullptr, QStringLiteral("x"), password, save);
        // Escape makes both entry points return false, and neither the password nor save picks up
        // what was entered in the form.
        QVERIFY(!ok);
        QVERIFY(okWasEnabled);
        QCOMPARE(password, QStringLiteral("Vorher1"));
        QVERIFY(!save);
    }

    // The conversion run asks through the dialog host, in the window program
    // with this form.
    void reachedThroughTheHost()
    {
        // The scoped host installs the Qt host for this slot, so the free InputPassword shows this
        // form, with its message as the description label.
        QtDialogHost qt;
        ScopedDialogHost scoped(&qt);
        QString password;
        bool save = true;
        QString shown;
        WhenModal<TFormInputPasswort>([&shown](TFormInputPasswort* form) {
            shown = Named<QLabel>(*form, "LabelBeschreibung")->text();
            QTest::keyClicks(Named<QLineEdit>(*form, "EditPDFPasswordEncryp"), QStringLiteral("k1"));
            QTest::keyClicks(Named<QLineEdit>(*form, "EditPDFPasswordEncryp2"), QStringLiteral("k1"));
            QTest::mouseClick(Named<HtmlButton>(*form, "ButtonOK"), Qt::LeftButton);
        });
        // Confirming with OK returns true, writes "k1" back, and leaves save true.
        QVERIFY(InputPassword(QStringLiteral("Bitte geben Sie das Passwort ein."), password, save));
        QCOMPARE(shown, QStringLiteral("Bitte geben Sie das Passwort ein."));
        QCOMPARE(password, QStringLiteral("k1"));
        QVERIFY(save);
    }

    void withoutHostNothingIsAsked()
    {
        // With a null host, both free functions return false at once without showing a form, since
        // no modal callback is set up, and password and save stay unchanged.
        ScopedDialogHost none(nullptr);
        QString password = QStringLiteral("p");
        bool save = true;
        QVERIFY(!InputPassword(QStringLiteral("x"), password, save));
        QVERIFY(!RepeatPassword(QStringLiteral("x"), password));
        QCOMPARE(password, QStringLiteral("p"));
        QVERIFY(save);
    }
};

// The test class carries Q_OBJECT and is declared in this source file, so the moc output generated
// from this file is included at its end.
KALVINORA_TEST_MAIN(TestPasswordDialog)
#include "TestPasswordDialog.moc"
