/*
 * Tests the path helpers of a run. ReplaceExtension swaps only the last extension of the file
 * name. DocumentOutputPath gives the source's name with .ps, placed next to the source or into
 * ProgramState::OutputDir. QtTest calls cleanup after every test function, so ReleaseShortPaths
 * runs after each one.
 */
#include "support/TestEnvironment.h"

#include "core/ProgramState.h"
#include "engine/RunPaths.h"
#include "engine/WorkPaths.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

// The paths a run derives for a document or picture: the work file's name
// and where Ghostscript writes the output.
class TestRunPaths : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { ReleaseShortPaths(); }

    void replaceExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("document") << "/home/u/report.docx"
                                  << "/home/u/report.ps";
        // Only the last dot of the file name counts: archive.tar.gz keeps .tar.
        QTest::newRow("only the last extension") << "/home/u/archive.tar.gz"
                                                 << "/home/u/archive.tar.ps";
        // A dot in a folder name is no extension, so a name without a dot simply gets .ps
        // appended.
        QTest::newRow("dot in a folder, none in the name") << "/home/u.v/README"
                                                           << "/home/u.v/README.ps";
        // The case of the old extension does not matter; the new one is written as given.
        QTest::newRow("upper case") << "/home/u/PHOTO.JPEG"
                                    << "/home/u/PHOTO.ps";
        // Blanks, "=" and "€" in the name are left as they are.
        QTest::newRow("blank and euro kept") << "/home/u/my re=port€.doc"
                                             << "/home/u/my re=port€.ps";
    }

    void replaceExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(ReplaceExtension(path, QStringLiteral(".ps")), expected);
    }

    void outputPathKeepsTheSourceName_data()
    {
        QTest::addColumn<bool>("outputDir");
        QTest::newRow("next to the source") << false;
        QTest::newRow("into the output folder") << true;
    }

    void outputPathKeepsTheSourceName()
    {
        QFETCH(bool, outputDir);
        // QTemporaryDir removes the folder and all in it when the test ends.
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        ProgramState s;
        if (outputDir)
            s.OutputDir = dir.filePath(QStringLiteral("out"));
        const QString source = dir.filePath(QStringLiteral("Re=port€,1.doc"));
        // Only the folder comes from the cleaned name: "=", "€" and "," stay.
        const QString folder = outputDir ? dir.filePath(QStringLiteral("out")) : dir.path();
        QCOMPARE(DocumentOutputPath(s, source), folder + QStringLiteral("/Re=port€,1.ps"));
    }

    void outputFolderWithABlankIsReachedWithoutOne()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("my output"));
        QDir().mkpath(out);
        ProgramState s;
        s.OutputDir = out;
        const QString path = DocumentOutputPath(s, dir.filePath(QStringLiteral("letter.docx")));
        const QFileInfo info(path);
        // The output folder has a blank, but the returned folder has none.
        QVERIFY2(!info.path().contains(' '), qPrintable(path));
        QCOMPARE(info.fileName(), QStringLiteral("letter.ps"));
        // canonicalFilePath resolves links, so this shows that the blank-free folder is the output
        // folder itself.
        QCOMPARE(QFileInfo(info.path()).canonicalFilePath(), QFileInfo(out).canonicalFilePath());
    }
};

KALVINORA_TEST_MAIN(TestRunPaths)
#include "TestRunPaths.moc"
