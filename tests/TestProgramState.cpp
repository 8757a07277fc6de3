/*
 * Checks the initial values of a freshly built program state and how its file-list calls behave
 * with and without the browser hooks. The hooks are plain callable fields; when they are unset the
 * calls return an empty list or do nothing.
 */
#include "support/TestEnvironment.h"

#include "core/ProgramState.h"

#include <QApplication>

class TestProgramState : public QObject {
    Q_OBJECT
private slots:
    void freshStateHasItsInitialValues()
    {
        const ProgramState s;
        // -1 means no printer is selected.
        QCOMPARE(s.PrinterIndex, -1);
        QVERIFY(s.ChosenGhostscript == nullptr);
        QVERIFY(s.OutputDir.isEmpty());
        QVERIFY(s.OutputDirHistory.isEmpty());
        QVERIFY(s.SelectionOrder.isEmpty());
        QVERIFY(!s.CombineOutput);
        QVERIFY(!s.CancelRequested);
        QCOMPARE(s.TitleMode, uint8_t(0));
        // None, full, and the user-defined sets named "No Print", "No Edit"
        // and "No Copy", each denying what its name says.
        const std::array<uint8_t, 5> sets{0, 15, 1, 2, 4};
        // The whole five-entry array is compared, in this order.
        QVERIFY(s.ProhibitionSet == sets);
    }

    void fileListOperationsWithoutBrowser()
    {
        const ProgramState s;
        QVERIFY(s.SelectedFiles().isEmpty());
        // RefreshFileList is called on a const state with no hook, and must return without effect.
        s.RefreshFileList();  // no browser: nothing happens
    }

    void fileListOperationsGoToTheBrowser()
    {
        ProgramState s;
        int refreshed = 0;
        s.SelectedFilesHook = [] { return QStringList{QStringLiteral("/a/x.ps")}; };
        // The counter shows the refresh hook ran exactly once per call.
        s.RefreshFileListHook = [&] { ++refreshed; };
        QCOMPARE(s.SelectedFiles(), QStringList{QStringLiteral("/a/x.ps")});
        s.RefreshFileList();
        QCOMPARE(refreshed, 1);
    }
};

KALVINORA_TEST_MAIN(TestProgramState)
#include "TestProgramState.moc"
