#include "support/GuiFixture.h"
#include "support/ProcessCheck.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "app/Application.h"
#include "app/FileBrowser.h"
#include "app/ImageButton.h"
#include "app/TFormMainPDF.h"
#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/TMyIniFile.h"
#include "core/UniCodeException.h"
#include "dialogs/Optionen.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <unistd.h>

#include <stdexcept>

// The window program keeps running whatever a handler raises: the failure is
// shown and logged by the event loop. Closing the window while a conversion
// runs ends the run first and only then saves and closes.

namespace {

// A folder where protokoll.txt belongs: the log exists but cannot be read,
// so every handler that writes a log line raises.
class UnreadableLog {
public:
    UnreadableLog()
    {
        QFile::remove(ProtocolFileName());
        QVERIFY(QDir().mkpath(ProtocolFileName() + QStringLiteral("/blocked")));
    }
    ~UnreadableLog() { Lift(); }
    void Lift() { QDir(ProtocolFileName()).removeRecursively(); }
};

// Clicks an entry of a menu of the window's menu bar, the way the mouse does.
void ClickMenuEntry(TFormMainPDF& window, const char* menuName, const char* entryName)
{
    auto* menu = window.findChild<QMenu*>(QString::fromLatin1(menuName));
    QAction* entry = window.findChild<QAction*>(QString::fromLatin1(entryName));
    QVERIFY(menu && entry);
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
}

QStringList MessagesOf(const RecordingDialogHost& dialogs)
{
    QStringList texts;
    for (const auto& m : dialogs.messages)
        texts << m.message;
    return texts;
}

}  // namespace

class TestWindowSurvivesErrors : public GuiFixture {
    Q_OBJECT

    void SetUp() override
    {
        QDir(ProtocolFileName()).removeRecursively();
        QFile::remove(ProtocolFileName());
        SetProtocolEnabled(true);
    }

private slots:
    // Whatever a handler raises, and however the event loop reached it, the
    // user is told, the log has the line, and the loop goes on.
    void failureInAHandlerIsShownAndLogged_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        QTest::newRow("program's own failure on a click") << "click" << QStringLiteral("Die Datei „ä.ps“ fehlt.");
        QTest::newRow("library failure in a timer") << "timer" << QStringLiteral("bad_alloc im Zeitgeber");
        QTest::newRow("something that is no exception class")
            << "queued" << QStringLiteral("Es ist ein unbekannter Fehler aufgetreten.");
    }

    void failureInAHandlerIsShownAndLogged()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        QPushButton button(QStringLiteral("Los"));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, &button, [&] {
            if (++clicks == 1 && how == QLatin1String("click"))
                throw UniCodeException(expected);
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        if (how == QLatin1String("click")) {
            QTest::mouseClick(&button, Qt::LeftButton);
        } else if (how == QLatin1String("timer")) {
            QTimer::singleShot(0, &button, [expected] { throw std::runtime_error(expected.toStdString()); });
        } else {
            QMetaObject::invokeMethod(
                &button, [] { throw 42; }, Qt::QueuedConnection);
        }
        QTRY_COMPARE(m_host.messages.size(), 1);
        QCOMPARE(m_host.messages.first().type, mtError);
        QCOMPARE(m_host.messages.first().message, expected);
        QCOMPARE(TestFiles::LogMessages().last(), QStringLiteral("Fehler: ") + expected);

        // The program goes on: the same button works, the loop still runs.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, how == QLatin1String("click") ? 2 : 1);
        QVERIFY(!button.isDown());
        bool later = false;
        QTimer::singleShot(0, &button, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(m_host.messages.size(), 1);
    }

    // With a log that cannot be read, every handler that logs raises: the
    // printer panel's menu, a start, the settings. Each is reported, the
    // window stays usable, and the settings are still saved at the end.
    void unreadableLogLeavesTheWindowWorking_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("right-click on the printer panel") << "printer";
        QTest::newRow("start") << "start";
        QTest::newRow("settings") << "settings";
    }

    void unreadableLogLeavesTheWindowWorking()
    {
        QFETCH(QString, action);
        QTemporaryDir work;
        QVERIFY(QFile::copy(TestEnvironment::FixturePath(QStringLiteral("threepages.ps")), work.filePath("a.ps")));
        auto window = std::make_unique<TFormMainPDF>();
        window->findChild<QAction*>(QStringLiteral("menuPDF"))->trigger();
        window->State().JPEGQual = 33;
        ShowWithFilesSelected(*window, work.path(), {"a.ps"});
        auto* start = window->findChild<ImageButton*>(QStringLiteral("ButtonStart"));
        auto* cancel = window->findChild<ImageButton*>(QStringLiteral("ButtonCancel"));
        auto* printer = window->findChild<QLabel*>(QStringLiteral("PrinterPanel"));

        bool optionsShown = false;
        const auto act = [&] {
            if (action == QLatin1String("printer")) {
                // The context menu request a right-click makes.
                QContextMenuEvent request(QContextMenuEvent::Mouse, printer->rect().center(),
                                          printer->mapToGlobal(printer->rect().center()));
                QApplication::sendEvent(printer, &request);
            } else if (action == QLatin1String("start")) {
                QTest::mouseClick(start, Qt::LeftButton);
            } else {
                WhenModal<QDialog>([&optionsShown](QDialog* dialog) {
                    optionsShown = true;
                    dialog->reject();
                });
                ClickMenuEntry(*window, "menuDatei", "menuEinstellungen");
            }
        };

        UnreadableLog log;
        act();
        QTRY_COMPARE(m_host.messages.size(), 1);
        QCOMPARE(m_host.messages.first().type, mtError);
        QVERIFY2(m_host.messages.first().message.contains(ProtocolFileName()),
                 qPrintable(m_host.messages.first().message));
        QVERIFY(window->isVisible());
        // A run that could not start gives the window back as it was.
        QVERIFY(start->isEnabled());
        QVERIFY(!cancel->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!optionsShown);
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();

        // Once the log can be read again, the same action does its work.
        log.Lift();
        m_host.messages.clear();
        act();
        if (action == QLatin1String("printer")) {
            QVERIFY(!window->PopupMenuPrinter()->actions().isEmpty());
            QTRY_VERIFY(window->PopupMenuPrinter()->isVisible());
            window->PopupMenuPrinter()->close();
            QVERIFY(m_host.messages.isEmpty());
        } else if (action == QLatin1String("start")) {
            // The run is summed up in the window's summary, not in a message.
            QVERIFY(m_host.messages.isEmpty());
            QVERIFY(window->Summary());
            QVERIFY(window->Summary()->Text()->text().contains(
                QLatin1String("Es wurde(n) 1 Dokument(e) erfolgreich konvertiert.")));
            QVERIFY(QFile::exists(work.filePath("a.pdf")));
        } else {
            QTRY_VERIFY(optionsShown);
            QVERIFY(m_host.messages.isEmpty());
        }

        window->close();
        window.reset();
        QCOMPARE(TMyIniFile(GuiFixture::SettingsFile()).ReadString("Allgemein", "JPEGQual", ""), QStringLiteral("33"));
    }

    // Closing the window during the first of three files ends the run the
    // way cancel does (asking first when the run has gone on for a while),
    // then saves and closes; no file after it fails for want of Ghostscript.
    void closingDuringARunEndsItFirst_data()
    {
        QTest::addColumn<bool>("longRun");
        QTest::addColumn<int>("answer");
        QTest::newRow("short run: no question") << false << 0;
        QTest::newRow("long run: the user agrees") << true << int(mrYes);
        QTest::newRow("long run: the user keeps it") << true << int(mrNo);
    }

    void closingDuringARunEndsItFirst()
    {
        QFETCH(bool, longRun);
        QFETCH(int, answer);
        QTemporaryDir work;
        for (const char* name : {"a.ps", "b.ps", "c.ps"})
            QVERIFY(QFile::copy(TestEnvironment::FixturePath(QStringLiteral("threepages.ps")), work.filePath(name)));
        if (longRun)
            m_host.messageAnswers << answer;
        TFormMainPDF window;
        window.LongRunMilliseconds = longRun ? 0 : 60 * 60 * 1000;
        window.findChild<QAction*>(QStringLiteral("menuPDF"))->trigger();
        window.State().JPEGQual = 33;
        ShowWithFilesSelected(window, work.path(), {"a.ps", "b.ps", "c.ps"});

        auto* start = window.findChild<ImageButton*>(QStringLiteral("ButtonStart"));
        bool closedDuringRun = false;
        QTimer::singleShot(0, &window, [&] {
            closedDuringRun = !start->isEnabled();
            window.close();
        });
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(closedDuringRun);

        const QStringList messages = MessagesOf(m_host);
        for (const QString& message : messages)
            QVERIFY2(!message.contains(QLatin1String("No such file")), qPrintable(message));
        const QString question =
            QStringLiteral("Es läuft noch eine Konvertierung. Soll sie abgebrochen und das Programm beendet werden?");
        QCOMPARE(messages.contains(question), longRun);
        QVERIFY(ProcessCheck::Unreaped(getpid()).isEmpty());

        if (answer == mrNo) {
            // The run went on to its end and the window stays.
            QCOMPARE(messages.last(), question);
            QVERIFY(window.Summary());
            QVERIFY(window.Summary()->Text()->text().contains(
                QLatin1String("Es wurde(n) 3 Dokument(e) erfolgreich konvertiert.")));
            for (const char* pdf : {"a.pdf", "b.pdf", "c.pdf"})
                QVERIFY2(QFile::exists(work.filePath(pdf)), pdf);
            QTest::qWait(50);
            QVERIFY(window.isVisible());
            QVERIFY(!QFile::exists(GuiFixture::SettingsFile()));
            window.close();  // no run now: closes at once
        } else {
            QVERIFY(!QFile::exists(work.filePath("b.pdf")));
            QVERIFY(!QFile::exists(work.filePath("c.pdf")));
        }
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(TMyIniFile(GuiFixture::SettingsFile()).ReadString("Allgemein", "JPEGQual", ""), QStringLiteral("33"));
        QVERIFY(!TMyIniFile(GuiFixture::SettingsFile()).ReadString("Allgemein", "GS", "").isEmpty());
    }
};

int main(int argc, char* argv[])
{
    TestEnvironment::Prepare();
    int status;
    {
        // The program's own application object, so that failures reach the
        // event loop's handling as they do in the program.
        KalvinoraApplication app(argc, argv);
        QTEST_DISABLE_KEYPAD_NAVIGATION
        TestWindowSurvivesErrors tc;
        QTEST_SET_MAIN_SOURCE_PATH
        status = QTest::qExec(&tc, argc, argv);
    }
    TestEnvironment::Cleanup();
    return status;
}

#include "TestWindowSurvivesErrors.moc"
