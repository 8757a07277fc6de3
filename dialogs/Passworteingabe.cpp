/*
 * A modal dialog that asks for a password in masked entries, built once in the constructor and
 * then set up for one of two modes. PrepareInput clears both entries and shows the save box;
 * PrepareRepeat fills the first entry and hides the box. The static routines create the form on
 * the stack, prepare it, run it with exec and read back Password and SaveChecked only on
 * acceptance. Every key passes eventFilter first: Return and Escape go to HandleFormKey, and keys
 * for the two entries pass IsAcceptedKey, while their validators catch text that arrives without a
 * key press. Each text change calls UpdateOKButton, and FixFormSize keeps one measured size for
 * both modes.
 */
#include "dialogs/Passworteingabe.h"

#include "core/LanguageFile.h"
#include "dialogs/ElFormCaption.h"
#include "dialogs/HtmlButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Untranslated on purpose: the same hint on both entries.
const char* const kPasswordHint =
    "Dieses Kennwort wird für den Schutz des Dokumentes verwendet. Damit kann der Schutz auch wieder aufgehoben "
    "werden. Geben Sie hier kein Kennwort ein, werden Sie vor jeder Konvertierung danach gefragt.";

constexpr int kDesignWidth = 276;
constexpr int kDesignHeight = 154;
// Without the save box the form is this much lower.
constexpr int kSaveBoxHeight = 24;

// Compares UTF-16 code units against plain ASCII ranges, so a letter such as 'ä' (U+00E4, above
// 'z') is refused like any symbol.
bool IsPasswordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// The edit is owned by parent and the validator by the edit, so both are freed with the form.
QLineEdit* MakePasswordEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    // Every character is shown as "*", whatever the style would pick.
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    edit->setToolTip(QString::fromUtf8(kPasswordHint));
    // Whatever reaches the text without a key press (pasting from the
    // context menu, dropping) passes the same filter as typing.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]*")), edit));
    return edit;
}

}  // namespace

TFormInputPasswort::TFormInputPasswort(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormInputPasswort"));
    // CustomizeWindowHint drops the default decorations, so only the title bar and the close
    // button remain; there is no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LabelBeschreibung = new QLabel(this);
    LabelBeschreibung->setObjectName(QStringLiteral("LabelBeschreibung"));
    LabelBeschreibung->setWordWrap(true);
    LabelBeschreibung->setTextFormat(Qt::PlainText);
    LabelBeschreibung->setMinimumSize(262, 28);
    LabelBeschreibung->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    LabelKennwortCap = new QLabel(this);
    LabelKennwortCap->setObjectName(QStringLiteral("LabelKennwortCap"));
    EditPDFPasswordEncryp = MakePasswordEdit(this);
    EditPDFPasswordEncryp->setObjectName(QStringLiteral("EditPDFPasswordEncryp"));
    LabelWdhlCap = new QLabel(this);
    LabelWdhlCap->setObjectName(QStringLiteral("LabelWdhlCap"));
    EditPDFPasswordEncryp2 = MakePasswordEdit(this);
    EditPDFPasswordEncryp2->setObjectName(QStringLiteral("EditPDFPasswordEncryp2"));
    // A shortcut in a caption's text, if it has one, moves the focus to the entry beside it.
    LabelKennwortCap->setBuddy(EditPDFPasswordEncryp);
    LabelWdhlCap->setBuddy(EditPDFPasswordEncryp2);

    CheckBoxSave = new QCheckBox(this);
    CheckBoxSave->setObjectName(QStringLiteral("CheckBoxSave"));

    ButtonOK = new HtmlButton(this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel = new QPushButton(this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Return and Escape are the form's own business (see HandleFormKey).
    ButtonOK->setAutoDefault(false);
    ButtonCancel->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(LabelKennwortCap, 0, 0);
    grid->addWidget(EditPDFPasswordEncryp, 0, 1);
    grid->addWidget(LabelWdhlCap, 1, 0);
    grid->addWidget(EditPDFPasswordEncryp2, 1, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);

    // Giving the layout this dialog as parent makes it the dialog's layout, which FixFormSize
    // reads through layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 6, 7, 7);
    layout->addWidget(LabelBeschreibung);
    layout->addLayout(grid);
    layout->addWidget(CheckBoxSave);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Any change in either entry re-checks OK, and text that a validator turns down is answered
    // like a refused key.
    for (QLineEdit* edit : {EditPDFPasswordEncryp, EditPDFPasswordEncryp2}) {
        connect(edit, &QLineEdit::textChanged, this, &TFormInputPasswort::UpdateOKButton);
        connect(edit, &QLineEdit::inputRejected, this, &TFormInputPasswort::Refuse);
    }
    // The form sees every key first, whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    // Must run after the widgets exist because it sets their texts.
    FormCreate();
}

void TFormInputPasswort::FormCreate()
{
    AdjustFormCaption(this);
    // The third argument of LangString is the German text used when the language file has no entry
    // for the section and key.
    SetFormCaption(this, LangString("PswDlg", "Caption", "Passworteingabe"));
    ButtonOK->SetHtmlCaption(QStringLiteral("<b>") + LangString("Dialogs", "ButtonOK", "OK") + QStringLiteral("</b>"));
    ButtonCancel->setText(LangString("Dialogs", "ButtonCancel", "Abbrechen"));
    CheckBoxSave->setText(LangString("PswDlg", "SavePsw", "Passwort speichern"));
    // The colon is added after translation, so a language file holds only the bare word.
    LabelKennwortCap->setText(LangString("PswDlg", "Password", "Kennwort") + QLatin1Char(':'));
    LabelWdhlCap->setText(LangString("PswDlg", "Wiederholung", "Wiederholung") + QLatin1Char(':'));
}

// The size is measured once and cached in m_inputSize, always with the save box present. The mode
// without the box then takes the fixed amount off. For example, a layout asking for 300×140 gives
// 300×154 (the design height wins), and the repeat mode becomes 300×130.
void TFormInputPasswort::FixFormSize(bool withSaveBox)
{
    CheckBoxSave->setVisible(withSaveBox);
    if (!m_inputSize.isValid()) {
        // The size with the save box, grown where the texts need more room
        // than the design gives them.
        const bool wasVisible = CheckBoxSave->isVisibleTo(this);
        // The box is shown just for the measurement so the cached size is the same whichever mode
        // runs first; its earlier visibility is restored below.
        CheckBoxSave->setVisible(true);
        // Activating the layout makes its size hints reflect the current texts before they are
        // read.
        layout()->activate();
        const int width = std::max(kDesignWidth, layout()->totalSizeHint().width());
        int height =
            layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
        height = std::max({kDesignHeight, height, layout()->totalMinimumSize().height()});
        m_inputSize = QSize(width, height);
        CheckBoxSave->setVisible(wasVisible);
    }
    setFixedSize(m_inputSize.width(), m_inputSize.height() - (withSaveBox ? 0 : kSaveBoxHeight));
}

void TFormInputPasswort::PrepareInput(const QString& description, bool save)
{
    LabelBeschreibung->setText(description);
    EditPDFPasswordEncryp->clear();
    EditPDFPasswordEncryp2->clear();
    CheckBoxSave->setChecked(save);
    FixFormSize(true);
    // Both entries are empty here, so OK starts disabled.
    UpdateOKButton();
    EditPDFPasswordEncryp->setFocus();
}

void TFormInputPasswort::PrepareRepeat(const QString& description, const QString& password)
{
    LabelBeschreibung->setText(description);
    // Only the second entry is left to type. With "abc" given, typing "ab" keeps OK off and "abc"
    // turns it on.
    EditPDFPasswordEncryp->setText(password);
    EditPDFPasswordEncryp2->clear();
    FixFormSize(false);
    UpdateOKButton();
    EditPDFPasswordEncryp2->setFocus();
}

// After acceptance this equals the second entry too, since OK can only be clicked while both
// match.
QString TFormInputPasswort::Password() const { return EditPDFPasswordEncryp->text(); }

bool TFormInputPasswort::SaveChecked() const { return CheckBoxSave->isChecked(); }

void TFormInputPasswort::UpdateOKButton()
{
    if (EditPDFPasswordEncryp2->isVisibleTo(this) && EditPDFPasswordEncryp2->isEnabled())
        // An empty password protects nothing: the PDF would be written
        // without encryption while the user asked for it.
        ButtonOK->setEnabled(!EditPDFPasswordEncryp->text().isEmpty()
                             && EditPDFPasswordEncryp->text() == EditPDFPasswordEncryp2->text());
    if (ButtonOK->isEnabled()) {
        // An empty QPalette resets the button to the normal look inherited from its parent.
        ButtonOK->setPalette(QPalette());
    } else {
        // The dialog's palette is copied and only ButtonText is changed to the Dark colour in all
        // three groups, so the caption looks shadowed whether or not the window is active.
        QPalette shadow = palette();
        const QColor colour = palette().color(QPalette::Active, QPalette::Dark);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            shadow.setColor(group, QPalette::ButtonText, colour);
        ButtonOK->setPalette(shadow);
    }
}

bool TFormInputPasswort::InputPassword(QWidget* owner, const QString& description, QString& password, bool& save)
{
    // The form lives only for this call; save is read as the box's starting state and written back
    // only on OK.
    TFormInputPasswort form(owner);
    form.PrepareInput(description, save);
    // Cancel, Escape and the close button all end exec with Rejected.
    if (form.exec() != QDialog::Accepted)
        return false;
    password = form.Password();
    save = form.SaveChecked();
    return true;
}

bool TFormInputPasswort::RepeatPassword(QWidget* owner, const QString& description, QString& password)
{
    TFormInputPasswort form(owner);
    form.PrepareRepeat(description, password);
    if (form.exec() != QDialog::Accepted)
        return false;
    password = form.Password();
    return true;
}

bool TFormInputPasswort::IsAcceptedKey(const QKeyEvent* event)
{
    // Keys that move through the form or the text, without a character.
    switch (event->key()) {
    // Tab, Backtab and the bare modifier keys insert nothing and must keep working for moving
    // between controls and for Shift.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock: return true;
    default: break;
    }
    // Clipboard and editing shortcuts are refused in the entries, so pasting is possible only
    // through the context menu, where the validator checks the text.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)
        || event->matches(QKeySequence::SelectAll))
        return false;
    // Any Ctrl, Alt or Meta bit marks a command key.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return !command;
    const QString text = event->text();
    if (text.isEmpty())
        return true;  // cursor movement and the like
    if (command)
        return false;
    // An event can carry several characters, for instance from an input method, and every one must
    // pass. Shift+a gives "A" and is accepted; a key that gives "@" is refused.
    for (QChar c : text) {
        if (!IsPasswordCharacter(c))
            return false;
    }
    return true;
}

void TFormInputPasswort::Refuse()
{
    // Reached both from the key filter and from a validator's inputRejected, so either way of
    // refusing sounds the same.
    QApplication::beep();
    emit InputRefused();
}

bool TFormInputPasswort::HandleFormKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ButtonOK->isVisible() && ButtonOK->isEnabled())
            ButtonOK->click();
        // The key counts as handled even when OK is disabled, so Return with mismatched entries
        // does nothing and never reaches the entry or QDialog's default handling.
        return true;
    case Qt::Key_Escape:
        if (ButtonCancel->isVisible() && ButtonCancel->isEnabled())
            ButtonCancel->click();
        return true;
    default: return false;
    }
}

bool TFormInputPasswort::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Form keys come first, so Return and Escape also work while an entry has the focus.
        if (HandleFormKey(key))
            return true;
        // Only the two entries are filtered; the check box and the buttons get their keys as
        // usual. Returning true swallows the key.
        if ((watched == EditPDFPasswordEncryp || watched == EditPDFPasswordEncryp2) && !IsAcceptedKey(key)) {
            Refuse();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormInputPasswort::keyPressEvent(QKeyEvent* event)
{
    // This handles keys that reach the dialog itself, when no filtered child took them, in the
    // same way as the filter does.
    if (HandleFormKey(event))
        return;
    QDialog::keyPressEvent(event);
}
