/*
 * Runs the main window: a file browser for picking input documents, an output-folder row, a column
 * of action buttons, menus for format, encryption, protection and combining, and a status bar with
 * progress and indicator images. The constructor builds widgets, then menus, then FormCreate,
 * which loads placement and settings, translates texts and adds access keys; much later code finds
 * entries by object name, so those names tie the menus, their popup twins and the settings
 * together. Handlers write choices into m_state, which runs and saving read. A run blocks reentry
 * and defers closing until it returns; FormDestroy saves once.
 */
#include "app/TFormMainPDF.h"

#include "app/Application.h"
#include "app/Artwork.h"
#include "app/FileBrowser.h"
#include "app/ImageButton.h"
#include "app/RunSummaryDialog.h"
#include "core/DesktopOpen.h"
#include "core/LanguageFile.h"
#include "dialogs/ElFormCaption.h"
#include "dialogs/LanguageMenu.h"
#include "support/AnleitungUnit.h"
#include "support/FAQUnit.h"
#include "core/MessageDlg.h"
#include "core/OutputFolders.h"
#include "core/Protocol.h"
#include "core/TMyIniFile.h"
#include "engine/ConversionRun.h"
#include "engine/ProgramStart.h"
#include "core/Tools.h"
#include "core/UniCodeException.h"
#include "dialogs/InfoUnitTovel.h"
#include "dialogs/Optionen.h"
#include "platform/SystemInfo.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace {

// Section of the settings file that holds the window's placement.
const QString kFormMain = QStringLiteral("FormMain");

// Drops only the first ampersand, the access-key mark, so S&ave reads Save; a doubled && loses one
// of its two.
QString WithoutFirstAmpersand(QString text)
{
    const qsizetype i = text.indexOf('&');
    if (i >= 0)
        text.remove(i, 1);
    return text;
}

// Adds a checkable entry with an object name for FindAction and a tag in data() that the handlers
// read: a format number, a key length or a protection index.
QAction* AddRadio(QMenu* menu, QActionGroup* group, const QString& name, const QString& caption, int tag)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(true);
    a->setData(tag);
    group->addAction(a);
    return a;
}

// The local files of a drag; empty when it carries none.
QStringList DraggedFiles(const QMimeData* data)
{
    QStringList files;
    // Only URL drags count, and of their URLs only local files; web links are skipped.
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

QLabel* StatusImage(QWidget* parent, const QString& name, const QPixmap& pixmap)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(pixmap);
    // The fixed width keeps the status bar from shifting when the paired images swap.
    label->setFixedWidth(20);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

TFormMainPDF::TFormMainPDF(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMainPDF"));
    setMinimumSize(350, 400);
    resize(437, 456);
    // Order matters: CreateMenus uses m_buttonStart, and FormCreate looks up widgets and entries
    // that both steps created.
    CreateWidgets();
    CreateMenus();
    // A failure ends the creation where it happened; what was set up so far
    // stays, and the window still opens.
    try {
        FormCreate();
    } catch (const std::exception& e) {
        ReportUncaughtFailure(&e);
    }
}

void TFormMainPDF::FormCreate()
{
    AdjustFormCaption(this);

    // Placement, then saving is allowed.
    LoadFormSettings();
    // FormDestroy saves settings only with this flag set; setting it after the placement was read
    // means an exception from LoadFormSettings leaves it as it was.
    m_state.SaveAllowed = true;

    // Caption with the program's version.
    SetFormCaption(this, LangString("Main", "Caption", "Worddateien zu PDF") + QStringLiteral(" - ")
                             + GetFileVersionText(QStringLiteral("%d.%d (build %3:d)")));

    // Texts.
    TranslateTexts();
    // After TranslateTexts, because access keys are chosen from the translated texts.
    AddKeyboardAccess();

    // A display that is not at 96 dpi gets taller buttons.
    if (GetScreenDPI() != 96) {
        // Adds 7 to the fixed height of 46 set in CreateWidgets, giving 53; the width stays 91.
        for (ImageButton* b : {m_buttonDelFile, m_buttonShowPDF, m_buttonCancel, m_buttonStart})
            b->setFixedHeight(b->height() + 7);
    }

    // The Ghostscript installations and the settings, loaded by the
    // start-up both front ends share; the window shows what was loaded.
    ApplyLoadedSettings(LoadProgramSettings(*this));
}

TFormMainPDF::~TFormMainPDF()
{
    // FormDestroy normally runs from closeEvent; this covers a window destroyed without a close,
    // and m_destroyed keeps it from running twice.
    if (!m_destroyed) {
        try {
            FormDestroy();
        } catch (const std::exception&) {
            // Reported by closeEvent when the window was closed normally.
        }
    }
    // The browser answers the program state's hooks and keeps its selection
    // order: it goes while the state is still there, not later with the
    // window's other children, when the state is gone.
    delete std::exchange(m_browser, nullptr);
}

void TFormMainPDF::CreateWidgets()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(4);

    m_browser = new FileBrowser(m_state, central);
    // Files dragged onto the tree or the list are selected, wherever they
    // are dropped; the views themselves take no drop.
    setAcceptDrops(true);
    // Item views get drag events on their viewports; eventFilter returns true for every drag event
    // there, so the views' own drop handling never runs.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_browser->TreeView()),
                                    static_cast<QAbstractItemView*>(m_browser->ListView())}) {
        view->viewport()->setAcceptDrops(true);
        view->viewport()->installEventFilter(this);
    }

    // Builds one framed caption-and-path row; the Ignored horizontal policy lets a long path be
    // cut instead of widening the window, and the layout is returned so a button can join it.
    auto row = [&](QLabel*& cap, QLabel* path, const QString& capName) {
        auto* frame = new QFrame(central);
        frame->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QHBoxLayout(frame);
        layout->setContentsMargins(4, 2, 4, 2);
        cap = new QLabel(frame);
        cap->setObjectName(capName);
        path->setMinimumWidth(20);
        path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(cap);
        layout->addWidget(path, 1);
        outer->addWidget(frame);
        return layout;
    };
    // The input path label belongs to the browser, which keeps it up to date; the window only
    // places it.
    m_labelPath = m_browser->LabelPath();
    row(m_labelInputCap, m_labelPath, QStringLiteral("LabelInputCap"));
    m_labelPathOutput = new QLabel(central);
    m_labelPathOutput->setObjectName(QStringLiteral("LabelPathOutput"));
    m_labelPathOutput->setTextFormat(Qt::PlainText);
    QHBoxLayout* outRow = row(m_labelOutputCap, m_labelPathOutput, QStringLiteral("LabelOutputCap"));
    m_speedButtonOutDirSelect = new QToolButton(central);
    m_speedButtonOutDirSelect->setObjectName(QStringLiteral("SpeedButtonOutDirSelect"));
    m_speedButtonOutDirSelect->setText(QStringLiteral("..."));
    // Clicking the button opens the folder dialog, the arrow opens the history menu attached in
    // CreateMenus.
    m_speedButtonOutDirSelect->setPopupMode(QToolButton::MenuButtonPopup);
    outRow->addWidget(m_speedButtonOutDirSelect);

    auto* body = new QHBoxLayout;
    m_panelBackground = new QWidget(central);
    m_panelBackground->setObjectName(QStringLiteral("PanelBackground"));
    auto* bg = new QHBoxLayout(m_panelBackground);
    bg->setContentsMargins(0, 0, 0, 0);
    // The browser is moved into the background panel, whose width BrowserAreaWidth reports.
    m_browser->setParent(m_panelBackground);
    bg->addWidget(m_browser);
    body->addWidget(m_panelBackground, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    auto make = [&](ImageButton*& b, const QString& name, const QIcon& icon) {
        b = new ImageButton(icon, central);
        b->setObjectName(name);
        // Every button is 91 by 46; BrowserAreaWidth counts on that width of 91.
        b->setFixedSize(91, 46);
        buttons->addWidget(b);
    };
    make(m_buttonDelFile, QStringLiteral("ButtonDelFile"), Artwork::DeleteFile());
    make(m_buttonShowPDF, QStringLiteral("ButtonShowPDF"), Artwork::ShowFile());
    buttons->addSpacing(10);
    make(m_buttonCancel, QStringLiteral("ButtonCancel"), Artwork::Cancel());
    make(m_buttonStart, QStringLiteral("ButtonStart"), Artwork::Start());
    // Delete, view and cancel start disabled; the browser's signals and SetRunning turn them on.
    m_buttonDelFile->setEnabled(false);
    m_buttonShowPDF->setEnabled(false);
    m_buttonCancel->setEnabled(false);
    body->addLayout(buttons);
    outer->addLayout(body, 1);
    setCentralWidget(central);

    connect(m_buttonStart, &QPushButton::clicked, this, &TFormMainPDF::ButtonStartClick);
    connect(m_buttonCancel, &QPushButton::clicked, this, &TFormMainPDF::ButtonCancelClick);
    connect(m_buttonDelFile, &QPushButton::clicked, m_browser, &FileBrowser::ButtonDelFileClick);
    connect(m_buttonShowPDF, &QPushButton::clicked, m_browser, &FileBrowser::ButtonShowPDFClick);
    // The browser announces when the current selection allows deleting or viewing.
    connect(m_browser, &FileBrowser::ButtonDelFileEnabledChanged, m_buttonDelFile, &QWidget::setEnabled);
    connect(m_browser, &FileBrowser::ButtonShowPDFEnabledChanged, m_buttonShowPDF, &QWidget::setEnabled);

    // Status bar: progress, encryption, combine, printer.
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("HTMLStatusBar"));
    bar->setSizeGripEnabled(true);
    m_progressBarStatus = new QProgressBar(bar);
    m_progressBarStatus->setObjectName(QStringLiteral("ProgressBarStatus"));
    m_progressBarStatus->setTextVisible(false);
    m_progressBarStatus->setValue(0);
    m_progressBarStatus->setMaximumHeight(14);
    m_imageSchluessel = StatusImage(bar, QStringLiteral("ImageSchluessel"), Artwork::Key(16, true));
    m_imageSchluesselDis = StatusImage(bar, QStringLiteral("ImageSchluesselDis"), Artwork::Key(16, false));
    m_imageConnect = StatusImage(bar, QStringLiteral("ImageConnect"), Artwork::Connect(16, true));
    m_imageConnectDis = StatusImage(bar, QStringLiteral("ImageConnectDis"), Artwork::Connect(16, false));
    m_printerPanel = new QLabel(bar);
    m_printerPanel->setObjectName(QStringLiteral("PrinterPanel"));
    m_printerPanel->setTextFormat(Qt::RichText);
    bar->addWidget(m_progressBarStatus, 2);
    bar->addWidget(m_imageSchluessel);
    bar->addWidget(m_imageSchluesselDis);
    bar->addWidget(m_imageConnect);
    bar->addWidget(m_imageConnectDis);
    bar->addWidget(m_printerPanel, 3);
    // Only the off image of each pair shows at first; UpdateEncryptionIndicator and
    // menuConnectClick swap them later.
    m_imageSchluessel->hide();
    m_imageConnect->hide();
    // Only the combine images are clickable; eventFilter turns a left-button release on either
    // into ImageConnectClick.
    for (QLabel* image : {m_imageConnect, m_imageConnectDis}) {
        image->installEventFilter(this);
        image->setCursor(Qt::PointingHandCursor);
    }
    // Right-clicks go to HTMLStatusBarContextPopup, which picks a menu by the widget under the
    // cursor.
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, this, &TFormMainPDF::HTMLStatusBarContextPopup);
    // At least 20 pixels, or the font height plus 4 when that is more.
    bar->setMinimumHeight(qMax(20, fontMetrics().height() + 4));
    connect(m_browser, &FileBrowser::ImageConnectHintChanged, m_imageConnect, &QWidget::setToolTip);

    // ShowRunSummary hands OpenOnDesktopHook to the summary as its opener, and
    // SpeedButtonOutDirSelectClick asks ChooseFolder for a folder, so replacing either changes
    // those actions.
    OpenOnDesktopHook = [](const QString& target) { OpenOnDesktop(target); };
    ChooseFolder = [this](const QString& start, const QString& title) {
        return QFileDialog::getExistingDirectory(this, title, start);
    };
}

void TFormMainPDF::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("ElMenuBarMain"));

    // Titles start in German and are replaced by TranslateTexts; object names stay fixed because
    // FindAction and AddKeyboardAccess rely on them.
    m_menuDatei = bar->addMenu(QStringLiteral("Datei"));
    m_menuDatei->setObjectName(QStringLiteral("menuDatei"));
    QAction* options =
        m_menuDatei->addAction(QStringLiteral("Einstellungen"), this, &TFormMainPDF::menuEinstellungenClick);
    options->setObjectName(QStringLiteral("menuEinstellungen"));
    m_menuDatei->addSeparator();
    QAction* quit = m_menuDatei->addAction(QStringLiteral("Beenden"), this, &TFormMainPDF::menuBeendenClick);
    quit->setObjectName(QStringLiteral("menuBeenden"));

    m_menuSprache = bar->addMenu(QStringLiteral("Sprache"));
    m_menuSprache->setObjectName(QStringLiteral("menuSprache"));

    m_menuExtras = bar->addMenu(QStringLiteral("Extras"));
    m_menuExtras->setObjectName(QStringLiteral("menuExtras"));
    m_menuAusgabeformat = m_menuExtras->addMenu(QStringLiteral("Ausgabeformat"));
    m_menuAusgabeformat->setObjectName(QStringLiteral("menuAusgabeformat"));
    // Format tags 0 to 3 here; TIFF joins with tag 4 in ApplyLoadedSettings, and
    // AusgabeformatClick takes tags from ofPDF to ofTIFF.
    m_formatGroup = new QActionGroup(this);
    AddRadio(m_menuAusgabeformat, m_formatGroup, QStringLiteral("menuPDF"), QStringLiteral("PDF"), 0)->setChecked(true);
    AddRadio(m_menuAusgabeformat, m_formatGroup, QStringLiteral("menuBMP"), QStringLiteral("BMP"), 1);
    AddRadio(m_menuAusgabeformat, m_formatGroup, QStringLiteral("menuJPEG"), QStringLiteral("JPEG"), 2);
    AddRadio(m_menuAusgabeformat, m_formatGroup, QStringLiteral("menuPCX"), QStringLiteral("PCX"), 3);
    connect(m_formatGroup, &QActionGroup::triggered, this, &TFormMainPDF::AusgabeformatClick);

    m_menuEncrypt = m_menuExtras->addMenu(QStringLiteral("PDF Verschlüsselung"));
    m_menuEncrypt->setObjectName(QStringLiteral("menuEncrypt"));
    m_encryptGroup = new QActionGroup(this);
    // Encryption entries get their texts in TranslateTexts and carry the key length as tag;
    // menuEncrypNoClick maps 0, 40, 128 and 256 to Bit 0 to 3.
    AddRadio(m_menuEncrypt, m_encryptGroup, QStringLiteral("menuEncrypNo"), QString(), 0)->setChecked(true);
    AddRadio(m_menuEncrypt, m_encryptGroup, QStringLiteral("menuEncryp40"), QString(), 40);
    AddRadio(m_menuEncrypt, m_encryptGroup, QStringLiteral("menuEncryp128"), QString(), 128);
    AddRadio(m_menuEncrypt, m_encryptGroup, QStringLiteral("menuEncryp256"), QString(), 256);
    connect(m_encryptGroup, &QActionGroup::triggered, this, &TFormMainPDF::menuEncrypNoClick);
    m_menuEncrypt->addSeparator();
    m_menuSchutzCap = m_menuEncrypt->addMenu(QString());
    m_menuSchutzCap->setObjectName(QStringLiteral("menuSchutzCap"));
    m_schutzGroup = new QActionGroup(this);
    // Protection tags run from -1 to 3; menuSchutzClick stores tag plus 1 in Type, so no
    // protection is Type 0 and the third user set is Type 4.
    AddRadio(m_menuSchutzCap, m_schutzGroup, QStringLiteral("menuSchutzNo"), QString(), -1)->setChecked(true);
    AddRadio(m_menuSchutzCap, m_schutzGroup, QStringLiteral("menuSchutzFull"), QString(), 0);
    AddRadio(m_menuSchutzCap, m_schutzGroup, QStringLiteral("menuSchutzUser1"), QString(), 1);
    AddRadio(m_menuSchutzCap, m_schutzGroup, QStringLiteral("menuSchutzUser2"), QString(), 2);
    AddRadio(m_menuSchutzCap, m_schutzGroup, QStringLiteral("menuSchutzUser3"), QString(), 3);
    connect(m_schutzGroup, &QActionGroup::triggered, this, &TFormMainPDF::menuSchutzClick);

    // Checkable but in no group: its check follows menuConnectClick's toggle, and
    // AddKeyboardAccess leaves its text alone.
    m_menuConnect = m_menuExtras->addAction(QString(), this, &TFormMainPDF::menuConnectClick);
    m_menuConnect->setObjectName(QStringLiteral("menuConnect"));
    m_menuConnect->setCheckable(true);

    m_menuHilfe = bar->addMenu(QStringLiteral("Hilfe"));
    m_menuHilfe->setObjectName(QStringLiteral("menuHilfe"));
    // A help page that cannot be written is reported; nothing escapes the menu.
    const auto guarded = [](void (*open)()) {
        return [open] {
            try {
                open();
            } catch (const std::exception& e) {
                MessageDlg(QString(), ExceptionText(e), mtError, MsgButtons({mbOK}));
            }
        };
    };
    QAction* faq = m_menuHilfe->addAction(QStringLiteral("FAQ"), this, guarded(&menuFAQClick));
    faq->setObjectName(QStringLiteral("menuFAQ"));
    QAction* manual = m_menuHilfe->addAction(QStringLiteral("Anleitung"), this, guarded(&menuAnleitungClick));
    manual->setObjectName(QStringLiteral("menuAnleitung"));
    QAction* pro = m_menuHilfe->addAction(QStringLiteral("Kalvinora Pro (Internet)"));
    pro->setObjectName(QStringLiteral("menuKalvinoraPro"));
    m_menuInternet = m_menuHilfe->addMenu(QStringLiteral("Internet"));
    m_menuInternet->setObjectName(QStringLiteral("menuInternet"));
    QAction* home = m_menuInternet->addAction(QStringLiteral("Homepage"));
    home->setObjectName(QStringLiteral("menuHomepage"));
    QAction* inetFaq = m_menuInternet->addAction(QStringLiteral("FAQ"));
    inetFaq->setObjectName(QStringLiteral("menuInetFAQ"));
    QAction* gs = m_menuInternet->addAction(QStringLiteral("Download Ghostscript"));
    gs->setObjectName(QStringLiteral("menuDownloadGs"));
    QAction* reader = m_menuInternet->addAction(QStringLiteral("Download Acrobat Reader"));
    reader->setObjectName(QStringLiteral("menuDownloadAcrobatReader"));
    QAction* compat = m_menuInternet->addAction(QStringLiteral("Download Office 2007 Compatibility Pack"));
    compat->setObjectName(QStringLiteral("menuDownloadCompa2007"));
    QAction* info = m_menuHilfe->addAction(QStringLiteral("Info"), this, &TFormMainPDF::ButtonInfoClick);
    info->setObjectName(QStringLiteral("menuInfo"));

    // Every web entry opens one address and does nothing else. The program
    // has no site of its own to send people to: its own entries open the
    // manual and the FAQ that come with it; the downloads lead to the
    // projects that provide Ghostscript, a PDF reader and LibreOffice (which
    // opens the newer Word formats).
    connect(pro, &QAction::triggered, this, guarded(&menuAnleitungClick));
    // Homepage opens the manual, like the entry above it; the Internet FAQ opens the FAQ that
    // comes with the program.
    connect(home, &QAction::triggered, this, guarded(&menuAnleitungClick));
    connect(inetFaq, &QAction::triggered, this, guarded(&menuFAQClick));
    // Each download entry opens its fixed address through OpenAddress.
    const struct {
        QAction* entry;
        const char* address;
    } web[] = {
        {gs, "https://www.ghostscript.com/releases/gsdnld.html"},
        {reader, "https://get.adobe.com/reader/"},
        {compat, "https://www.libreoffice.org/download/download-libreoffice/"},
    };
    for (const auto& w : web) {
        const QString address = QString::fromLatin1(w.address);
        // Each lambda captures its own copy of the address.
        connect(w.entry, &QAction::triggered, this, [this, address] { OpenAddress(address); });
    }

    // Popups.
    m_popupAusgabeformat = new QMenu(this);
    m_popupAusgabeformat->setObjectName(QStringLiteral("PopupMenuAusgabeformat"));
    connect(m_popupAusgabeformat, &QMenu::aboutToShow, this, &TFormMainPDF::PopupMenuAusgabeformatPopup);
    m_buttonStart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_buttonStart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_popupAusgabeformat->popup(m_buttonStart->mapToGlobal(p)); });

    m_popupEncrypt = new QMenu(this);
    m_popupEncrypt->setObjectName(QStringLiteral("ElPopupMenuEncrypt"));
    // Popup entries mirror main entries through the name pairs in kEncryptionPairs;
    // SyncEncryptionPopup copies texts and states over before each showing.
    for (const char* name : {"pMenuEncrypNo", "pMenuEncryp40", "pMenuEncrypNo128", "pMenuEncryp256"}) {
        QAction* a = m_popupEncrypt->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
    }
    m_popupEncrypt->addSeparator()->setObjectName(QStringLiteral("pMenuTrenner"));
    m_popupSchutzCap = m_popupEncrypt->addMenu(QString());
    m_popupSchutzCap->setObjectName(QStringLiteral("pMenuSchutzCap"));
    for (const char* name :
         {"pMenuSchutzNo", "pMenuSchutzFull", "pMenuSchutzUser1", "pMenuSchutzUser2", "pMenuSchutzUser3"}) {
        QAction* a = m_popupSchutzCap->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
    }
    // One handler for the popup; pMenuEncrypClick ignores any entry not named in kEncryptionPairs.
    connect(m_popupEncrypt, &QMenu::triggered, this, &TFormMainPDF::pMenuEncrypClick);

    m_popupPrinter = new QMenu(this);
    m_popupPrinter->setObjectName(QStringLiteral("PopupMenuPrinter"));

    m_popupOutputDirs = new QMenu(this);
    m_popupOutputDirs->setObjectName(QStringLiteral("PopupMenuOutputDirs"));
    m_outputDirGroup = new QActionGroup(this);
    // The input-folder entry stays first in the output menu; BuildOutputDirMenu rebuilds the
    // history entries after it.
    m_menuEingabeverzeichnis = m_popupOutputDirs->addAction(QString());
    m_menuEingabeverzeichnis->setObjectName(QStringLiteral("menuEingabeverzeichnis"));
    m_menuEingabeverzeichnis->setCheckable(true);
    m_menuEingabeverzeichnis->setChecked(true);
    m_outputDirGroup->addAction(m_menuEingabeverzeichnis);
    connect(m_menuEingabeverzeichnis, &QAction::triggered, this, &TFormMainPDF::menuEingabeverzeichnisClick);
    m_speedButtonOutDirSelect->setMenu(m_popupOutputDirs);
    connect(m_speedButtonOutDirSelect, &QToolButton::clicked, this, &TFormMainPDF::SpeedButtonOutDirSelectClick);
}

void TFormMainPDF::TranslateTexts()
{
    // Each name passed to FindAction here must match an object name set in CreateMenus.
    m_menuDatei->setTitle(LangString("Main", "menuFile", "Datei"));
    FindAction(QStringLiteral("menuEinstellungen"))->setText(LangString("Main", "menuOption", "Einstellungen"));
    FindAction(QStringLiteral("menuBeenden"))->setText(LangString("Main", "menuExit", "Beenden"));
    m_menuHilfe->setTitle(LangString("Main", "menuHelp", "Hilfe"));
    FindAction(QStringLiteral("menuFAQ"))->setText(LangString("Main", "menuFAQ", "FAQ"));
    FindAction(QStringLiteral("menuAnleitung"))->setText(LangString("Main", "menuAnleit", "Anleitung"));
    FindAction(QStringLiteral("menuInfo"))->setText(LangString("Main", "menuInfo", "Info"));
    m_menuInternet->setTitle(LangString("Main", "menuInet", "Internet"));
    FindAction(QStringLiteral("menuHomepage"))->setText(LangString("Main", "menuHomepage", "Homepage"));
    FindAction(QStringLiteral("menuInetFAQ"))->setText(LangString("Main", "menuFAQ", "FAQ"));
    m_menuSprache->setTitle(LangString("Main", "menuLg", "Sprache"));
    m_menuExtras->setTitle(LangString("Main", "menuExtras", "Extras"));
    m_menuAusgabeformat->setTitle(LangString("Main", "menuOutput", "Ausgabeformat"));
    m_labelPath->setToolTip(
        QStringLiteral("<html>")
        + LangString("Main", "PathHint",
                     "Zeigt den aktuell eingestellten Pfad<br>für die Auswahl der Worddokumente an.")
        + QStringLiteral("</html>"));
    m_buttonDelFile->SetHtmlCaption(LangString("Main", "ButtonDelCap", "Datei löschen"));
    m_buttonDelFile->setToolTip(LangString("Main", "ButtonDelHin", "Ausgewählte Datei(en) löschen."));
    m_buttonShowPDF->SetHtmlCaption(LangString("Main", "ButtonPDFCap", "Anschauen"));
    m_buttonShowPDF->setToolTip(
        QStringLiteral("<html>")
        + LangString(
            "Main", "ButtonPDFHin",
            "Aktuell gewähltes PDF anschauen.<br>Dafür wird im Allgemeinen der<br><b>Adobe Acrobat Reader</b> gestartet.")
        + QStringLiteral("</html>"));
    m_buttonCancel->SetHtmlCaption(LangString("Main", "ButtonCancelCap", "Abbrechen"));
    m_buttonCancel->setToolTip(LangString("Main", "ButtonCancelHin", "Konvertierungsvorgang abbrechen."));
    // The caption starts with PDF; AusgabeformatClick later refills %s with the chosen format's
    // text.
    m_buttonStart->SetHtmlCaption(
        FillPlaceholders(LangString("Main", "ButtonStartCap", "<B>%s</B> erzeugen"), {QStringLiteral("PDF")}));
    m_buttonStart->setToolTip(LangString("Main", "ButtonStartHin", "Konvertierungsvorgang starten."));
    m_menuEncrypt->setTitle(QStringLiteral("PDF ") + LangString("Option", "Encryption", "Verschlüsselung"));
    FindAction(QStringLiteral("menuEncrypNo"))->setText(LangString("Main", "NoEncrypt", "keine Verschlüsselung"));
    FindAction(QStringLiteral("menuEncryp40"))
        ->setText(LangString("Main", "Encryp40", "Verschlüsselung mit 40 Bit") + QStringLiteral(" (")
                  + LangString("Option", "Acro4NoGS814", "ab Acrobat 4, ab GS 8.15") + QStringLiteral(")"));
    FindAction(QStringLiteral("menuEncryp128"))
        ->setText(LangString("Main", "Encryp128", "Verschlüsselung mit 128 Bit") + QStringLiteral(" (")
                  + LangString("Option", "Acro5", "ab Acrobat 5, ab GS 8.14") + QStringLiteral(")"));
    FindAction(QStringLiteral("menuEncryp256"))
        ->setText(LangString("Main", "Encryp256", "Verschlüsselung mit 256 Bit (AES)") + QStringLiteral(" (")
                  + LangString("Option", "Acro10", "ab Acrobat X") + QStringLiteral(")"));
    // The user-defined protection entries get their names from the settings in
    // ApplyLoadedSettings, not here.
    m_menuSchutzCap->setTitle(LangString("Main", "PermCap", "Art des Schutzes (nur mit Verschlüsselung)"));
    FindAction(QStringLiteral("menuSchutzNo"))->setText(LangString("Main", "PermNo", "kein Schutz"));
    FindAction(QStringLiteral("menuSchutzFull"))->setText(LangString("Main", "PermFull", "voller Schutz"));
    m_menuEingabeverzeichnis->setText(QStringLiteral("[ ") + LangString("Main", "InputDir", "Eingabeverzeichnis")
                                      + QStringLiteral(" ]"));
    m_labelInputCap->setText(LangString("Main", "InputCap", "Eingabe:"));
    m_labelOutputCap->setText(LangString("Main", "OutputCap", "Ausgabe:"));
    // The combine text also becomes the indicator's tooltip and the browser's caption, so all
    // three match.
    m_menuConnect->setText(LangString("Main", "OutputConnect", "combine output document"));
    m_imageConnect->setToolTip(m_menuConnect->text());
    m_browser->SetConnectCaption(m_menuConnect->text());
    m_imageConnectDis->setToolTip(
        LangString("Main", "OutputNoConnect", "every source document creates a single output document (default)"));
}

void TFormMainPDF::AddKeyboardAccess()
{
    // Access keys for the menus and their plain entries, from the translated
    // texts: the first letter of each that no sibling uses yet. Entries whose
    // text the program reads back (formats, encryption, protection, combine)
    // keep their texts as they are.
    const auto mark = [](const QList<QAction*>& actions) {
        // Letters already used by access keys in this menu are reserved first, in lower case.
        QSet<QChar> used;
        for (QAction* a : actions) {
            const qsizetype amp = a->text().indexOf('&');
            if (amp >= 0 && amp + 1 < a->text().size())
                used.insert(a->text().at(amp + 1).toLower());
        }
        for (QAction* a : actions) {
            if (a->isSeparator() || a->text().isEmpty() || a->text().contains('&') || a->actionGroup()
                || a->isCheckable())
                continue;
            QString text = a->text();
            // Takes the first letter or digit not yet used: on the bar Datei, Sprache, Extras and
            // Hilfe become &Datei, &Sprache, &Extras and &Hilfe; a second entry starting with E
            // would take its next free letter.
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar c = text.at(i).toLower();
                if (c.isLetterOrNumber() && !used.contains(c)) {
                    used.insert(c);
                    text.insert(i, '&');
                    a->setText(text);
                    break;
                }
            }
        }
    };
    mark(menuBar()->actions());
    // The language menu is left out; ApplyLoadedSettings fills it only later.
    for (QMenu* menu : {m_menuDatei, m_menuExtras, m_menuHilfe, m_menuInternet})
        mark(menu->actions());

    // F10 reaches the menu bar as on other desktops; Alt with a letter opens
    // a menu through its access key.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // Highlights the first menu on the bar without opening it.
    connect(f10, &QShortcut::activated, this, [this] {
        const QList<QAction*> menus = menuBar()->actions();
        if (!menus.isEmpty()) {
            menuBar()->setFocus(Qt::MenuBarFocusReason);
            menuBar()->setActiveAction(menus.first());
        }
    });
    // Ctrl+Return starts, Delete deletes the selected files (after the
    // question), Escape cancels a run; each only while its button could be
    // clicked.
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        // Both Return keys start, and only while the start button is enabled, so no run starts
        // during another.
        auto* start = new QShortcut(key, this);
        connect(start, &QShortcut::activated, this, [this] {
            if (m_buttonStart->isEnabled())
                m_buttonStart->click();
        });
    }
    // Bound to the list view and its children only, so Delete pressed in the tree or any other
    // widget deletes nothing.
    auto* remove = new QShortcut(QKeySequence(Qt::Key_Delete), m_browser->ListView());
    remove->setContext(Qt::WidgetWithChildrenShortcut);
    connect(remove, &QShortcut::activated, this, [this] {
        if (m_buttonDelFile->isEnabled())
            m_buttonDelFile->click();
    });
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(cancel, &QShortcut::activated, this, [this] {
        if (m_buttonCancel->isEnabled())
            m_buttonCancel->click();
    });
    // The hints are appended after translation; another TranslateTexts call would overwrite them.
    m_buttonStart->setToolTip(m_buttonStart->toolTip() + QStringLiteral(" (Ctrl+Return)"));
    m_buttonCancel->setToolTip(m_buttonCancel->toolTip() + QStringLiteral(" (Esc)"));
    m_buttonDelFile->setToolTip(m_buttonDelFile->toolTip() + QStringLiteral(" (Del)"));
}

void TFormMainPDF::ApplyLoadedSettings(const LoadedSettings& loaded)
{
    FindAction(QStringLiteral("menuSchutzUser1"))->setText(m_state.User1);
    FindAction(QStringLiteral("menuSchutzUser2"))->setText(m_state.User2);
    FindAction(QStringLiteral("menuSchutzUser3"))->setText(m_state.User3);
    const char* protection[] = {"menuSchutzNo", "menuSchutzFull", "menuSchutzUser1", "menuSchutzUser2",
                                "menuSchutzUser3"};
    // Type indexes the protection names; an out-of-range stored value such as 7 falls back to no
    // protection.
    FindAction(QString::fromLatin1(protection[m_state.Type < std::size(protection) ? m_state.Type : 0]))
        ->setChecked(true);
    FindAction(EncryptionEntry(m_state.Bit))->setChecked(true);
    UpdateEncryptionIndicator();

    // -1 is also what PrinterItemClick sets when the printer name changes.
    m_state.PrinterIndex = -1;
    // With nothing stored the built-in PostScript printer has been taken,
    // which is all a new user needs: the request to choose a printer only
    // shows when there is none to take.
    ShowPrinter(loaded.printerKeyWasEmpty && m_state.Printer.isEmpty());

    // The TIFF entry joins the format menu at start.
    QAction* tif = AddRadio(m_menuAusgabeformat, m_formatGroup, QStringLiteral("menuTIF"), QStringLiteral("TIFF"), 4);
    Q_UNUSED(tif);
    // A stored format above 4 falls back to TIFF through qMin; AusgabeformatClick also sets the
    // caption and the check.
    const char* formats[] = {"menuPDF", "menuBMP", "menuJPEG", "menuPCX", "menuTIF"};
    AusgabeformatClick(FindAction(QString::fromLatin1(formats[qMin<int>(m_state.OutputFormat, 4)])));

    m_browser->SetLeftWindow(m_state.LeftWindow);

    // The history menu has to exist before one of its entries can be triggered below.
    BuildOutputDirMenu();
    // Triggering runs the same handlers as a click: the input-folder entry clears OutputDir, a
    // history entry sets it from its text.
    if (m_state.OutputToInput) {
        m_menuEingabeverzeichnis->trigger();
    } else if (m_popupOutputDirs->actions().size() > 1) {
        // Index 1 is the first history entry, right after the input-folder entry.
        m_popupOutputDirs->actions().at(1)->trigger();
    }

    // Every session starts with separate outputs.
    m_state.CombineOutput = false;
    BuildLanguageMenu(m_menuSprache, m_state);
}

// Searches every descendant by object name, so names must differ across the window's menus; a
// missing name gives null.
QAction* TFormMainPDF::FindAction(const QString& name) const { return findChild<QAction*>(name); }

void TFormMainPDF::ShowPrinter(bool chooseHint)
{
    // The red hint needs rich text, so the printer name in the other branch is escaped.
    if (chooseHint)
        m_printerPanel->setText(QStringLiteral("<font color=\"#FF0000\"><b>")
                                + LangString("Main", "ChoosePrinter", "Druckertreiber im Dialog Einstellungen wählen !")
                                + QStringLiteral("</b></font>"));
    else
        m_printerPanel->setText(m_state.Printer.toHtmlEscaped());
}

// ---- Settings host ----

void TFormMainPDF::RestoreViewState(const QByteArray& stream) { m_browser->RestoreViewState(stream); }

QByteArray TFormMainPDF::SnapshotViewState() { return m_browser->SnapshotViewState(); }

int TFormMainPDF::BrowserAreaWidth() const
{
    // Before the window is laid out the area is what the window's width
    // leaves beside the button column.
    if (m_panelBackground->isVisible())
        return m_panelBackground->width();
    // At the starting width: 437 − 91 − 16 = 330.
    return width() - 91 - 16;
}

int TFormMainPDF::CurrentLeftWindow() const { return m_browser->LeftWindow(); }

bool TFormMainPDF::OutputToInputChecked() const { return m_menuEingabeverzeichnis->isChecked(); }

// ---- Run window ----

void TFormMainPDF::SetRunning(bool running)
{
    m_buttonCancel->setEnabled(running);
    m_buttonStart->setEnabled(!running);
    // After a run the file list decides again what the selection allows.
    m_buttonShowPDF->setEnabled(!running && m_browser->ButtonShowPDFEnabled());
    m_buttonDelFile->setEnabled(!running && m_browser->ButtonDelFileEnabled());
}

void TFormMainPDF::SetBusyCursor(bool busy)
{
    // Busy pushes one wait cursor; not busy pops every override cursor, so nested busy calls and a
    // cursor left by an exception clear at once.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
}

void TFormMainPDF::SetProgressMaximum(int maximum) { m_progressBarStatus->setMaximum(maximum); }

void TFormMainPDF::SetProgressPosition(int position) { m_progressBarStatus->setValue(position); }

void TFormMainPDF::StepProgress()
{
    // Clamped at the maximum, so extra steps stay there; the repaint shows the value at once, even
    // while the event loop is not running.
    m_progressBarStatus->setValue(qMin(m_progressBarStatus->value() + 1, m_progressBarStatus->maximum()));
    statusBar()->repaint();
}

// Lets Qt handle clicks such as Cancel in the middle of a run; any handler, closeEvent included,
// can run inside this call.
void TFormMainPDF::ProcessPendingEvents() { QCoreApplication::processEvents(); }

void TFormMainPDF::ShowRunSummary(const ConversionReport& report)
{
    // An earlier summary still open is closed first; WA_DeleteOnClose makes each dialog delete
    // itself when closed.
    if (m_summary)
        m_summary->close();
    auto* summary = new RunSummaryDialog(report, m_state, this);
    summary->SetOpener(OpenOnDesktopHook);
    summary->setAttribute(Qt::WA_DeleteOnClose);
    m_summary = summary;
    summary->show();
    summary->raise();
    summary->activateWindow();
}

// ---- Output format, encryption, protection, combine ----

void TFormMainPDF::AusgabeformatClick(QAction* entry)
{
    // Called from the main group, from copies in the start button's popup and from
    // ApplyLoadedSettings, whose lookup may give null.
    if (!entry)
        return;
    // With the default text, TIFF gives <B>TIFF</B> erzeugen as the caption.
    const QString name = WithoutFirstAmpersand(entry->text());
    m_buttonStart->SetHtmlCaption(FillPlaceholders(LangString("Main", "ButtonStartCap", "<B>%s</B> erzeugen"), {name}));
    // Every format entry, in the menu and in the start button's menu, carries
    // its format; the menu's own entry is marked as chosen.
    const int format = entry->data().toInt();
    // Only tags from ofPDF to ofTIFF change the state and the check mark.
    if (format < ofPDF || format > ofTIFF)
        return;
    m_state.OutputFormat = uint8_t(format);
    // Checks by tag, so a click on a popup copy also moves the main menu's mark.
    for (QAction* main : m_formatGroup->actions()) {
        if (main->data().toInt() == format)
            main->setChecked(true);
    }
}

void TFormMainPDF::PopupMenuAusgabeformatPopup()
{
    // Rebuilt at each showing so it has TIFF and the current check; clear deletes the earlier
    // copies the menu owns.
    m_popupAusgabeformat->clear();
    auto* group = new QActionGroup(m_popupAusgabeformat);
    for (QAction* source : m_menuAusgabeformat->actions()) {
        QAction* copy = m_popupAusgabeformat->addAction(source->text());
        // The suffix keeps the copies' names apart from the main entries that FindAction looks up.
        copy->setObjectName(source->objectName() + QStringLiteral("2"));
        copy->setData(source->data());
        copy->setCheckable(true);
        copy->setChecked(source->isChecked());
        group->addAction(copy);
        connect(copy, &QAction::triggered, this, [this, copy] { AusgabeformatClick(copy); });
    }
}

void TFormMainPDF::menuEncrypNoClick(QAction* entry)
{
    entry->setChecked(true);
    // Handles every entry of the encryption group: 0, 40, 128 and 256 become Bit 0 to 3, and any
    // other tag leaves Bit unchanged.
    switch (entry->data().toInt()) {
    case 0: m_state.Bit = 0; break;
    case 40: m_state.Bit = 1; break;
    case 128: m_state.Bit = 2; break;
    case 256: m_state.Bit = 3; break;
    default: break;
    }
    UpdateEncryptionIndicator();
}

QString TFormMainPDF::EncryptionEntry(uint8_t bit)
{
    const char* entries[] = {"menuEncrypNo", "menuEncryp40", "menuEncryp128", "menuEncryp256"};
    // A Bit beyond 3, such as 5, gives the no-encryption name.
    return QString::fromLatin1(entries[bit < std::size(entries) ? bit : 0]);
}

// Shows exactly one key image, with the chosen entry's text as tooltip, and enables both
// protection submenus only while Bit is nonzero.
void TFormMainPDF::UpdateEncryptionIndicator()
{
    m_imageSchluessel->hide();
    m_imageSchluesselDis->hide();
    const bool on = m_state.Bit != 0;
    (on ? m_imageSchluessel : m_imageSchluesselDis)->show();
    const QString hint = FindAction(EncryptionEntry(m_state.Bit))->text();
    m_imageSchluessel->setToolTip(hint);
    m_imageSchluesselDis->setToolTip(hint);
    m_menuSchutzCap->setEnabled(on);
    m_popupSchutzCap->setEnabled(on);
}

void TFormMainPDF::menuSchutzClick(QAction* entry)
{
    entry->setChecked(true);
    const int tag = entry->data().toInt();
    // Tags outside -1 to 3 leave Type unchanged.
    if (tag >= -1 && tag <= 3)
        m_state.Type = uint8_t(tag + 1);
}

void TFormMainPDF::CopyMenuState(const QAction* from, QAction* to)
{
    to->setText(from->text());
    to->setVisible(from->isVisible());
    to->setChecked(from->isChecked());
    to->setEnabled(from->isEnabled());
}

namespace {
// Pairs each main entry with its status bar popup twin by object name; SyncEncryptionPopup and
// pMenuEncrypClick both walk this table, so a new entry needs a pair here.
const std::pair<const char*, const char*> kEncryptionPairs[] = {
    {"menuEncrypNo", "pMenuEncrypNo"},       {"menuEncryp40", "pMenuEncryp40"},
    {"menuEncryp128", "pMenuEncrypNo128"},   {"menuEncryp256", "pMenuEncryp256"},
    {"menuSchutzNo", "pMenuSchutzNo"},       {"menuSchutzFull", "pMenuSchutzFull"},
    {"menuSchutzUser1", "pMenuSchutzUser1"}, {"menuSchutzUser2", "pMenuSchutzUser2"},
    {"menuSchutzUser3", "pMenuSchutzUser3"},
};
}  // namespace

// Runs just before the popup shows, so it reflects the main menus' current texts, checks and
// enabled states.
void TFormMainPDF::SyncEncryptionPopup()
{
    for (const auto& [main, popup] : kEncryptionPairs)
        CopyMenuState(FindAction(QString::fromLatin1(main)), FindAction(QString::fromLatin1(popup)));
    m_popupSchutzCap->setTitle(m_menuSchutzCap->title());
    m_popupSchutzCap->setEnabled(m_menuSchutzCap->isEnabled());
}

void TFormMainPDF::pMenuEncrypClick(QAction* entry)
{
    // Forwards to the main entry's trigger, so the main handlers do the work and mark the main
    // menu; the popup's marks are refreshed by the next SyncEncryptionPopup.
    for (const auto& [main, popup] : kEncryptionPairs) {
        if (entry->objectName() == QLatin1String(popup)) {
            FindAction(QString::fromLatin1(main))->trigger();
            return;
        }
    }
}

void TFormMainPDF::menuConnectClick()
{
    // Toggles m_state and then sets the check from it, so state and menu agree however the entry
    // was triggered.
    m_state.CombineOutput = !m_state.CombineOutput;
    m_menuConnect->setChecked(m_state.CombineOutput);
    m_imageConnect->hide();
    m_imageConnectDis->hide();
    (m_state.CombineOutput ? m_imageConnect : m_imageConnectDis)->show();
}

// Goes through the menu entry so its check and the state change together.
void TFormMainPDF::ImageConnectClick() { m_menuConnect->trigger(); }

// ---- Output directory ----

void TFormMainPDF::SpeedButtonOutDirSelectClick()
{
    // Starts at the current output folder; a cancelled dialog gives empty text and changes
    // nothing.
    const QString chosen =
        ChooseFolder(m_state.OutputDir, LangString("Main", "DialogOutputDir", "Ausgabeverzeichnis auswählen"));
    if (chosen.isEmpty())
        return;
    // Conversions go to local folders only; a network location is refused.
    if (!IsLocalOutputFolder(chosen)) {
        MessageDlg(QString(),
                   LangString("Main", "NoNetwork", "Für die Konvertierung sind nur lokale Laufwerke zulässig."),
                   mtError, MsgButtons({mbOK}));
        return;
    }
    // BuildOutputDirMenu, reached through AddOutputDirHistory, checks the entry equal to
    // OutputDir, which in the exclusive group unchecks the input-folder entry.
    m_state.OutputDir = chosen;
    m_labelPathOutput->setText(chosen);
    m_labelPathOutput->setToolTip(chosen);
    AddOutputDirHistory(chosen);
}

void TFormMainPDF::menuEingabeverzeichnisClick()
{
    // An empty OutputDir means the input folder is the output folder; the label shows the entry's
    // caption instead of a path.
    m_state.OutputDir.clear();
    const QString caption = WithoutFirstAmpersand(m_menuEingabeverzeichnis->text());
    m_labelPathOutput->setText(caption);
    m_labelPathOutput->setToolTip(caption);
    m_menuEingabeverzeichnis->setChecked(true);
}

void TFormMainPDF::OutputDirItemClick(QAction* entry)
{
    // The folder is the entry's text without its first ampersand; adding it to the history again
    // rebuilds the menu.
    m_state.OutputDir = WithoutFirstAmpersand(entry->text());
    m_labelPathOutput->setText(m_state.OutputDir);
    m_labelPathOutput->setToolTip(m_state.OutputDir);
    AddOutputDirHistory(m_state.OutputDir);
}

void TFormMainPDF::AddOutputDirHistory(const QString& directory)
{
    RememberOutputFolder(m_state.OutputDirHistory, directory);
    BuildOutputDirMenu();
}

void TFormMainPDF::BuildOutputDirMenu()
{
    // Every entry but the input-folder one goes; deleteLater is needed because this runs from a
    // history entry's own triggered signal, and deleting it at once would destroy the sender
    // inside its handler.
    for (QAction* a : m_popupOutputDirs->actions()) {
        if (a != m_menuEingabeverzeichnis) {
            m_popupOutputDirs->removeAction(a);
            a->deleteLater();
        }
    }
    for (const QString& directory : std::as_const(m_state.OutputDirHistory)) {
        QAction* a = m_popupOutputDirs->addAction(directory);
        a->setCheckable(true);
        m_outputDirGroup->addAction(a);
        // An empty OutputDir checks nothing here, leaving the input-folder entry checked.
        if (directory == m_state.OutputDir && !m_state.OutputDir.isEmpty())
            a->setChecked(true);
        connect(a, &QAction::triggered, this, [this, a] { OutputDirItemClick(a); });
    }
}

// ---- Status bar and printers ----

void TFormMainPDF::HTMLStatusBarContextPopup(const QPoint& position)
{
    // Picks by the child under the click: the printer panel gets a fresh printer list, either key
    // image the encryption popup, and any other spot shows nothing.
    QWidget* under = statusBar()->childAt(position);
    const QPoint global = statusBar()->mapToGlobal(position);
    if (under == m_printerPanel) {
        BuildPrinterMenu();
        m_popupPrinter->popup(global);
    } else if (under == m_imageSchluessel || under == m_imageSchluesselDis) {
        SyncEncryptionPopup();
        m_popupEncrypt->popup(global);
    }
}

void TFormMainPDF::BuildPrinterMenu()
{
    // Rebuilt at each showing so printers added or removed since appear; the current printer is
    // checked by name.
    m_popupPrinter->clear();
    auto* group = new QActionGroup(m_popupPrinter);
    QStringList printers;
    GetPrinterlist(printers);
    for (const QString& name : std::as_const(printers)) {
        QAction* a = m_popupPrinter->addAction(name);
        a->setCheckable(true);
        a->setChecked(name == m_state.Printer);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { PrinterItemClick(a); });
    }
}

void TFormMainPDF::PrinterItemClick(QAction* entry)
{
    // A different name resets PrinterIndex; choosing the same printer keeps it.
    if (entry->text() != m_state.Printer)
        m_state.PrinterIndex = -1;
    m_state.Printer = entry->text();
    ShowPrinter(false);
}

// ---- Dialogs, exit ----

void TFormMainPDF::menuEinstellungenClick()
{
    // When ShowOptions returns false the window is left as it was.
    if (!ShowOptions(m_state, this))
        return;
    ShowPrinter(false);
    // The dialog may have renamed the user-defined sets and changed the key length.
    FindAction(QStringLiteral("menuSchutzUser1"))->setText(m_state.User1);
    FindAction(QStringLiteral("menuSchutzUser2"))->setText(m_state.User2);
    FindAction(QStringLiteral("menuSchutzUser3"))->setText(m_state.User3);
    FindAction(EncryptionEntry(m_state.Bit))->setChecked(true);
    UpdateEncryptionIndicator();
}

void TFormMainPDF::ButtonInfoClick() { ShowInfo(this, m_state.GhostscriptPool.get()); }

void TFormMainPDF::menuBeendenClick() { close(); }

void TFormMainPDF::OpenAddress(const QString& address) { OpenOnDesktop(address); }

void TFormMainPDF::ButtonStartClick()
{
    // The run keeps the window alive; a second click cannot start another
    // run because the start button is off while one goes on.
    if (!m_buttonStart->isEnabled() || m_runActive)
        return;
    // Set before the run so a click or close handled during the run's event processing sees it.
    m_runActive = true;
    // Timed so closeEvent can skip its question for short runs.
    m_runClock.start();
    // Whichever way the run ends, the window is usable again afterwards, and
    // a close that waited for the run happens now.
    struct RunEnd {
        TFormMainPDF* window;
        // Runs on every exit from this method; only while an exception unwinds does it reset
        // buttons, progress and cursor itself, and on a normal return they stay as the run left
        // them.
        ~RunEnd()
        {
            window->m_runActive = false;
            if (std::uncaught_exceptions() > 0) {
                window->SetRunning(false);
                window->SetProgressPosition(0);
                window->SetBusyCursor(false);
            }
            // A close that closeEvent deferred is replayed through the event loop, after
            // m_runActive is false, so closeEvent then goes on to FormDestroy.
            if (window->m_closeAfterRun)
                QTimer::singleShot(0, window, &QWidget::close);
        }
    } runEnd{this};
    ::ButtonStartClick(m_state, *this);
}

void TFormMainPDF::ButtonCancelClick()
{
    ::ButtonCancelClick(m_state);
    // Disabled at once so a second cancel cannot follow.
    m_buttonCancel->setEnabled(false);
}

// ---- Placement and destruction ----

void TFormMainPDF::LoadFormSettings()
{
    const TMyIniFile ini(SettingsFileName());
    QRect r = geometry();
    const int left = ini.ReadInteger(kFormMain, QStringLiteral("Left"), r.left());
    const int top = ini.ReadInteger(kFormMain, QStringLiteral("Top"), r.top());
    // Right and Bottom are stored one past the edge, left plus width, so the rectangle below
    // subtracts 1 for QRect's inclusive corners.
    int right = ini.ReadInteger(kFormMain, QStringLiteral("Right"), r.left() + r.width());
    int bottom = ini.ReadInteger(kFormMain, QStringLiteral("Bottom"), r.top() + r.height());
    const bool maximized = ini.ReadBool(kFormMain, QStringLiteral("Maximized"), isMaximized());
    // Without a stored Left nothing is applied, not even the maximized flag.
    if (!ini.ValueExists(kFormMain, QStringLiteral("Left")))
        return;  // placed by the desktop
    QRect rect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    const QSize screen = platform::ScreenSize();
    // With the screen size unknown the stored rectangle is used as it is.
    if (screen.isValid()) {
        // Shifts a window that hangs over the right or bottom edge back by the overhang: left 1500
        // and width 600 on a 1920 screen move to left 1320.
        if (rect.right() + 1 > screen.width())
            rect.moveLeft(rect.left() - (rect.right() + 1 - screen.width()));
        if (rect.bottom() + 1 > screen.height())
            rect.moveTop(rect.top() - (rect.bottom() + 1 - screen.height()));
        // The stored rectangle is the window's normal one. Taking the whole
        // screen for it (as older versions stored it) would leave a window
        // that, once un-maximized, still covers the screen with its title
        // bar out of reach: it is kept inside the screen instead, with room
        // around it when it would fill the screen.
        if (maximized && rect.width() >= screen.width() && rect.height() >= screen.height())
            rect = QRect(QPoint(screen.width() / 10, screen.height() / 10), screen * 8 / 10);
        // After the full-screen case above, which on 1920 by 1080 gives 1536 by 864 at 192, 108,
        // size and position are clamped into the screen.
        rect.setWidth(qMin(rect.width(), screen.width()));
        rect.setHeight(qMin(rect.height(), screen.height()));
        rect.moveLeft(qMax(rect.left(), 0));
        rect.moveTop(qMax(rect.top(), 0));
    }
    setGeometry(rect);
    // Maximized after setGeometry, so the stored rectangle is the normal geometry restored on
    // un-maximizing.
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TFormMainPDF::SaveFormSettings()
{
    try {
        TMyIniFile ini(SettingsFileName());
        // The normal geometry while maximized, so the stored rectangle is the one LoadFormSettings
        // expects.
        const QRect r = isMaximized() ? normalGeometry() : geometry();
        ini.WriteInteger(kFormMain, QStringLiteral("Left"), r.left());
        ini.WriteInteger(kFormMain, QStringLiteral("Top"), r.top());
        ini.WriteInteger(kFormMain, QStringLiteral("Right"), r.left() + r.width());
        ini.WriteInteger(kFormMain, QStringLiteral("Bottom"), r.top() + r.height());
        ini.WriteBool(kFormMain, QStringLiteral("Maximized"), isMaximized());
        ini.UpdateFile();
    } catch (const std::exception&) {
        // The placement is a convenience; losing it is not worth a message.
    }
}

void TFormMainPDF::FormDestroy()
{
    if (m_destroyed)
        return;
    // Set first, so an exception further down still keeps the destructor from running this again.
    m_destroyed = true;
    // Settings are saved only after FormCreate allowed it and when a settings file name exists.
    if (m_state.SaveAllowed && !SettingsFileName().isEmpty())
        SaveSettings(*this);
    m_state.OutputDirHistory.clear();
    m_state.SelectionOrder.clear();
    SaveFormSettings();
}

void TFormMainPDF::OpenGivenFiles(const QStringList& files)
{
    if (files.isEmpty())
        return;
    // The browser returns how many files it left out; that count shows in the status bar for 20
    // seconds.
    const int leftOut = m_browser->SelectGivenFiles(files);
    if (leftOut > 0)
        statusBar()->showMessage(
            FillPlaceholders(
                LangString(
                    "Main", "GivenFilesLeftOut",
                    "%d Datei(en) nicht ausgewählt: es werden nur Dateien aus dem Ordner der ersten Datei ausgewählt, die sich hier konvertieren lassen."),
                {QString::number(leftOut)}),
            20000);
    else
        statusBar()->clearMessage();
}

namespace {

// The action a drop of files is taken with: the files stay where they are,
// so the source must never take it as a move (it would delete its files).
// A link or a copy leaves them alone; a source that offers nothing else than
// a move is refused.
bool TakeFileDrop(QDropEvent* event)
{
    if (DraggedFiles(event->mimeData()).isEmpty())
        return false;
    const Qt::DropActions offered = event->possibleActions();
    if (offered & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else if (offered & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else {
        event->ignore();
        return false;
    }
    event->accept();
    return true;
}

}  // namespace

// Enter and move both decide, so the action is chosen again as the drag moves over the views.
void TFormMainPDF::dragEnterEvent(QDragEnterEvent* event) { TakeFileDrop(event); }

void TFormMainPDF::dragMoveEvent(QDragMoveEvent* event) { TakeFileDrop(event); }

void TFormMainPDF::dropEvent(QDropEvent* event)
{
    // The files are read from the drop's own data, then selected as given files.
    if (TakeFileDrop(event))
        OpenGivenFiles(DraggedFiles(event->mimeData()));
}

bool TFormMainPDF::eventFilter(QObject* watched, QEvent* event)
{
    // m_browser is null after the destructor's first step, so the views are not touched then.
    if (m_browser && (watched == m_browser->TreeView()->viewport() || watched == m_browser->ListView()->viewport())) {
        switch (event->type()) {
        case QEvent::DragEnter: dragEnterEvent(static_cast<QDragEnterEvent*>(event)); return true;
        case QEvent::DragMove: dragMoveEvent(static_cast<QDragMoveEvent*>(event)); return true;
        // DragLeave is swallowed too, so the views never see part of a drag.
        case QEvent::DragLeave: return true;
        case QEvent::Drop: dropEvent(static_cast<QDropEvent*>(event)); return true;
        default: break;
        }
    }
    // Only a left click switches. A right click there opens no menu, and a
    // mode the user cannot see change must not change.
    if ((watched == m_imageConnect || watched == m_imageConnectDis) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The release is consumed so the label does nothing more with it.
        ImageConnectClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMainPDF::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The panes get their real widths only once the window is laid out.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // A zero timer runs after the first showing's layout has given the panel its width; the
        // stored left pane width and that area width go through ClampLeftWindow.
        QTimer::singleShot(
            0, this, [this] { m_browser->SetLeftWindow(ClampLeftWindow(m_state.LeftWindow, BrowserAreaWidth())); });
    }
}

void TFormMainPDF::closeEvent(QCloseEvent* event)
{
    if (m_runActive) {
        // The run below still uses the settings and the Ghostscript list:
        // it ends first, the way the cancel button ends it, and the window
        // closes once it has returned.
        event->ignore();
        // A further close while already waiting does nothing more.
        if (m_closeAfterRun)
            return;
        // Runs shorter than LongRunMilliseconds are cancelled without asking; longer ones ask, and
        // No keeps both the run and the window.
        if (m_runClock.elapsed() >= LongRunMilliseconds
            && MessageDlg(
                   QString(),
                   LangString(
                       "Main", "CloseWhileRunning",
                       "Es läuft noch eine Konvertierung. Soll sie abgebrochen und das Programm beendet werden?"),
                   mtConfirmation, MsgButtons({mbYes, mbNo}))
                   != mrYes)
            return;
        // Set before cancelling so RunEnd closes the window once ButtonStartClick returns.
        m_closeAfterRun = true;
        ButtonCancelClick();
        return;
    }
    // A failure while saving is shown, but the window closes regardless.
    try {
        FormDestroy();
    } catch (const std::exception& e) {
        MessageDlg(QString(), ExceptionText(e), mtError, MsgButtons({mbOK}));
    }
    event->accept();
}
