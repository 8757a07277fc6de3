// Takes the pictures of the manual (resources/png) and of the README from
// the real windows, drawn offscreen on a sample folder.

#include "app/FileBrowser.h"
#include "app/TFormMainPDF.h"
#include "core/DialogHost.h"
#include "core/Settings.h"
#include "core/StartupStep.h"
#include "dialogs/Optionen.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <cstdio>

namespace {

// Dialogs are answered without showing them.
class QuietDialogs : public DialogHost {
public:
    // Answers with the request's escape result, or 1 when that is 0.
    int ShowMessage(const MessageRequest& request) override
    {
        return request.EscapeResult() ? request.EscapeResult() : 1;
    }
    // Password prompts count as declined, and no language file is chosen.
    bool InputPassword(const QString&, QString&, bool&) override { return false; }
    bool RepeatPassword(const QString&, QString&) override { return false; }
    QString SelectLanguageFile() override { return {}; }
};

// Twenty rounds of events with 20 ms waits, at least about 400 ms, so the file model and views
// fill in before a grab.
void Settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

bool Save(const QPixmap& picture, const QString& path)
{
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The window with an opened menu (and one of its submenus) drawn over it.
QPixmap WithMenus(QWidget* window, QMenu* menu, QAction* menuAction, QMenu* submenu)
{
    // window->grab() leaves out popup menus, so each menu is grabbed on its own and painted over
    // the window.
    QPixmap canvas = window->grab();
    QMenuBar* bar = window->findChild<QMenuBar*>();
    const QRect titleRect = bar->actionGeometry(menuAction);
    const QPoint menuPos = bar->mapTo(window, titleRect.bottomLeft());
    menu->ensurePolished();
    menu->adjustSize();
    const QPixmap menuPicture = menu->grab();
    QPixmap subPicture;
    QPoint subPos;
    if (submenu) {
        submenu->ensurePolished();
        submenu->adjustSize();
        subPicture = submenu->grab();
        const QRect item = menu->actionGeometry(submenu->menuAction());
        // The submenu starts 2 pixels left of its item's right edge and level with that item.
        subPos = menuPos + QPoint(item.right() - 2, item.top());
    }
    // The picture grows when a menu hangs past the window; without a submenu, subPos is (0,0) and
    // subPicture is empty, so it adds nothing. The extra area is white.
    const int width = std::max({canvas.width(), menuPos.x() + menuPicture.width(), subPos.x() + subPicture.width()});
    const int height =
        std::max({canvas.height(), menuPos.y() + menuPicture.height(), subPos.y() + subPicture.height()});
    QPixmap result(width, height);
    result.fill(Qt::white);
    QPainter p(&result);
    p.drawPixmap(0, 0, canvas);
    p.drawPixmap(menuPos, menuPicture);
    if (submenu)
        p.drawPixmap(subPos, subPicture);
    p.setPen(QColor(0x80, 0x80, 0x80));
    // The -1 adjustment keeps the grey frame inside the menu picture.
    p.drawRect(QRect(menuPos, menuPicture.size()).adjusted(0, 0, -1, -1));
    if (submenu)
        p.drawRect(QRect(subPos, subPicture.size()).adjusted(0, 0, -1, -1));
    return result;
}

// Control-clicks add each name to the selection; match looks in column 0 for the first exact hit,
// and a name that is not found is skipped.
void SelectRows(QTreeView* list, const QStringList& names)
{
    list->clearSelection();
    for (const QString& name : names) {
        const QModelIndexList hits =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        if (!hits.isEmpty())
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualRect(hits.first()).center());
    }
}

// The window's path labels as on the user's own machine: the sample home
// lives in a scratch folder, but the pictures show /home/anna.
void ShowHomePaths(QWidget* window, const QString& scratchRoot)
{
    // For example "/tmp/kalvinora-ab12/home/anna/Dokumente" turns into "/home/anna/Dokumente".
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().contains(scratchRoot))
            label->setText(label->text().remove(scratchRoot));
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    // The platform and the folder variables are set before QApplication exists, so the program
    // finds its settings and data in the sample home.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A home of its own, with the program's folders hidden as on a desktop.
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/kalvinora-XXXXXX"));
    struct Home {
        QString p;
        QString path() const { return p; }
    } home{scratch.path() + QStringLiteral("/home/anna")};
    QDir().mkpath(home.path());
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: kalvinora-screenshots LANGUAGE-FILE MANUAL-PICTURE-FOLDER [README-PICTURE OPTIONS-PICTURE]\n");
        return 2;
    }
    const QString languageFile = QString::fromLocal8Bit(argv[1]);
    // Only the exact file name "deutsch.lng" gives German folder names, file names and locale; any
    // other file gives English ones.
    const bool german = languageFile == QLatin1String("deutsch.lng");
    const QString pictures = QString::fromLocal8Bit(argv[2]);
    const QString readme = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString optionsPicture = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    // The windows show the numbers and dates of the pictures' language.
    QLocale::setDefault(german ? QLocale(QLocale::German, QLocale::Germany)
                               : QLocale(QLocale::English, QLocale::UnitedKingdom));
    QDir().mkpath(pictures);

    // A home as a user has it: a few folders, and documents of every kind
    // the program converts in one of them.
    const auto name = [german](const char* de, const char* en) { return QString::fromUtf8(german ? de : en); };
    const QString folder = home.path() + '/' + name("Dokumente", "Documents");
    QDir().mkpath(folder + '/' + name("Archiv", "Archive"));
    for (const QString& other : {name("Bilder", "Pictures"), name("Downloads", "Downloads"), name("Musik", "Music")})
        QDir().mkpath(home.path() + '/' + other);
    const QString data = QStringLiteral(KALVINORA_SOURCE_DIR "/tests/data/");
    const QString offer = name("Angebot Müller.docx", "Quote Miller.docx");
    const QString photoName = name("Strand.jpg", "Beach.jpg");
    const QString prices = name("Preisliste.ps", "Price list.ps");
    QFile::copy(data + "office/fixture.docx", folder + '/' + offer);
    QFile::copy(data + "office/fixture.rtf", folder + '/' + name("Notizen.rtf", "Notes.rtf"));
    QFile::copy(data + "threepages.ps", folder + '/' + prices);
    // A plain gradient image serves both as the JPEG photo and as the PNG logo.
    QImage photo(640, 480, QImage::Format_RGB32);
    {
        QPainter p(&photo);
        QLinearGradient sky(0, 0, 0, 480);
        sky.setColorAt(0, QColor(80, 150, 230));
        sky.setColorAt(1, QColor(250, 220, 160));
        p.fillRect(photo.rect(), sky);
    }
    photo.save(folder + '/' + photoName, "JPEG");
    photo.save(folder + "/Logo.png", "PNG");

    // The language of the pictures, as if the user had chosen it.
    QDir().mkpath(home.path() + "/.local/share/Kalvinora");
    // The settings file is written before startup reads it, with CRLF line ends; if it cannot be
    // opened, the program starts with its default language.
    QFile settings(home.path() + "/.local/share/Kalvinora/settings.ini");
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[Allgemein]\r\nLgFile=" + languageFile.toUtf8() + "\r\n");
    settings.close();

    QuietDialogs dialogs;
    // While host lives, every dialog is answered by QuietDialogs.
    ScopedDialogHost host(&dialogs);
    ToolsStartup(QStringList{QStringLiteral("--screenshots")});

    bool ok = true;
    {
        // The window lives in its own block, so it is gone before app is destroyed.
        TFormMainPDF window;
        window.resize(860, 520);
        window.show();
        // The tree starts at the home folder: what lies above it is the
        // machine's, not the user's.
        QTreeView* tree = window.Browser()->TreeView();
        // The tree's root is the home folder, so the pictures show nothing above it.
        if (auto* model = qobject_cast<QFileSystemModel*>(tree->model()))
            tree->setRootIndex(model->index(home.path()));
        window.Browser()->BrowseTo(folder);
        Settle();
        // Runs after Settle, once the labels show their paths.
        ShowHomePaths(&window, scratch.path());
        // ok gathers every save, so all pictures are still tried after one fails, and the exit
        // code becomes 1.
        ok &= Save(window.grab(), pictures + "/1.png");

        SelectRows(window.Browser()->ListView(), {offer, photoName, prices});
        Settle();
        ok &= Save(window.grab(), pictures + "/2.png");
        if (!readme.isEmpty())
            ok &= Save(window.grab(), readme);

        // The folder chooser is replaced, so the button sets the Archive folder without opening a
        // dialog.
        window.ChooseFolder = [&](const QString&, const QString&) { return folder + '/' + name("Archiv", "Archive"); };
        window.SpeedButtonOutDirSelectClick();
        Settle();
        ShowHomePaths(&window, scratch.path());
        ok &= Save(window.grab(), pictures + "/5.png");

        auto* extras = window.findChild<QMenu*>(QStringLiteral("menuExtras"));
        auto* formats = window.findChild<QMenu*>(QStringLiteral("menuAusgabeformat"));
        auto* encryption = window.findChild<QMenu*>(QStringLiteral("menuEncrypt"));
        // Both menu pictures open the extras menu, one with the output format submenu and one with
        // the encryption submenu.
        ok &= Save(WithMenus(&window, extras, extras->menuAction(), formats), pictures + "/H.png");
        ok &= Save(WithMenus(&window, extras, extras->menuAction(), encryption), pictures + "/I.png");

        {
            // The options dialog works on the main window's state, and its tabs are chosen by
            // object name.
            TFormOption options(window.State(), &window);
            options.show();
            auto* pages = options.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            pages->setCurrentWidget(options.findChild<QWidget*>(QStringLiteral("TabSheetOutput")));
            Settle();
            ok &= Save(options.grab(), pictures + "/L.png");
            if (!optionsPicture.isEmpty())
                ok &= Save(options.grab(), optionsPicture);
            pages->setCurrentWidget(options.findChild<QWidget*>(QStringLiteral("TabSheetSettings")));
            Settle();
            ok &= Save(options.grab(), pictures + "/printerop2.png");
            // Rejecting closes the dialog without taking over any setting.
            options.reject();
        }
        window.close();
    }
    // Exit code 0 when every picture was saved, 1 otherwise, and 2 on too few arguments.
    return ok ? 0 : 1;
}
