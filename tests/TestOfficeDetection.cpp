/*
 * Checks how GetOfficeVersion and GetWordInfo turn an application's CurVer registration into a
 * version class and a German status line. Each test installs a registry through
 * Registry::SetCurrent, usually a MemoryRegistry it fills itself. cleanup resets the current
 * registry to null after every test, so no registry carries over. The classes asserted are 0 for
 * 95, 1 to 5 for 97 through 2007, 6 for an unknown number and 7 for nothing found; a non-numeric
 * version raises UniCodeException.
 */
#include "support/TestEnvironment.h"

#include "core/UniCodeException.h"
#include "platform/Registry.h"
#include "platform/SystemRegistry.h"
#include "support/OfficeDetection.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Key under ClassesRoot whose value, stored under an empty value name, names the registered Word
// version, e.g. Word.Application.11.
const QString kWordKey = QStringLiteral("Word.Application\\CurVer");

std::shared_ptr<MemoryRegistry> RegistryWithWord(const QString& curVer)
{
    auto registry = std::make_shared<MemoryRegistry>();
    // A null curVer leaves the registry empty, while an empty string is stored as a value; the
    // data rows expect class 7 for both.
    if (!curVer.isNull())
        registry->SetString(RegistryRoot::ClassesRoot, kWordKey, QString(), curVer);
    return registry;
}

}  // namespace

class TestOfficeDetection : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Registry::SetCurrent(nullptr); }

    // Only the text after the last dot counts and is read as a decimal number. So 9.12 gives 12,
    // class 5, and 011 gives 11, class 4. Numbers without a known generation, such as 7, 14 or
    // -12, give 6; a value without a dot, or an empty one, gives 7.
    void classAndLine_data()
    {
        QTest::addColumn<QString>("curVer");
        QTest::addColumn<int>("versionClass");
        QTest::addColumn<QString>("line");

        QTest::newRow("95") << "Word.Application.6" << 0
                            << QStringLiteral("Winword 95 gefunden - <b>nicht</b> kompatibel");
        QTest::newRow("97") << "Word.Application.8" << 1 << "Winword 97 gefunden - kompatibel";
        QTest::newRow("2000") << "Word.Application.9" << 2 << "Winword 2000 gefunden - kompatibel";
        QTest::newRow("XP") << "Word.Application.10" << 3 << "Winword XP gefunden - kompatibel";
        QTest::newRow("2003") << "Word.Application.11" << 4 << "Winword 2003 gefunden - kompatibel";
        QTest::newRow("2007") << "Word.Application.12" << 5 << "Winword 2007 gefunden - kompatibel";
        QTest::newRow("7 is no Office version") << "Word.Application.7" << 6 << "unbekanntes Winword gefunden";
        QTest::newRow("newer version") << "Word.Application.14" << 6 << "unbekanntes Winword gefunden";
        QTest::newRow("negative number") << "Word.Application.-12" << 6 << "unbekanntes Winword gefunden";
        QTest::newRow("only the last dot counts")
            << "Word.Application.9.12" << 5 << "Winword 2007 gefunden - kompatibel";
        QTest::newRow("leading zero") << "Word.Application.011" << 4 << "Winword 2003 gefunden - kompatibel";
        QTest::newRow("no dot") << "Word" << 7 << "kein Winword gefunden";
        QTest::newRow("empty value") << "" << 7 << "kein Winword gefunden";
        QTest::newRow("nothing registered") << QString() << 7 << "kein Winword gefunden";
    }

    void classAndLine()
    {
        QFETCH(QString, curVer);
        QFETCH(int, versionClass);
        QFETCH(QString, line);

        Registry::SetCurrent(RegistryWithWord(curVer));
        QCOMPARE(GetOfficeVersion(QStringLiteral("Word")), versionClass);
        QCOMPARE(GetWordInfo(), line);
    }

    // An integer value, or a key with no value at all, counts as no registration: class 7.
    void keyWithoutTextValueCountsAsNothing()
    {
        auto registry = std::make_shared<MemoryRegistry>();
        registry->SetInteger(RegistryRoot::ClassesRoot, kWordKey, QString(), 12);
        Registry::SetCurrent(registry);
        QCOMPARE(GetOfficeVersion(QStringLiteral("Word")), 7);

        registry = std::make_shared<MemoryRegistry>();
        registry->AddKey(RegistryRoot::ClassesRoot, kWordKey);
        Registry::SetCurrent(registry);
        QCOMPARE(GetWordInfo(), QStringLiteral("kein Winword gefunden"));
    }

    // Only the ClassesRoot key of the named application is read: Excel's own entry gives 4, while
    // Word's text placed under LocalMachine leaves Word at 7.
    void looksUnderTheApplicationsOwnName()
    {
        auto registry = std::make_shared<MemoryRegistry>();
        registry->SetString(RegistryRoot::ClassesRoot, QStringLiteral("Excel.Application\\CurVer"), QString(),
                            QStringLiteral("Excel.Application.11"));
        // The same text under HKEY_LOCAL_MACHINE is not the registration.
        registry->SetString(RegistryRoot::LocalMachine, kWordKey, QString(), QStringLiteral("Word.Application.11"));
        Registry::SetCurrent(registry);
        QCOMPARE(GetOfficeVersion(QStringLiteral("Excel")), 4);
        QCOMPARE(GetOfficeVersion(QStringLiteral("Word")), 7);
    }

    // Each tail after the last dot fails as a plain decimal number. In "Word.Application" that
    // tail is "Application", and 99999999999 is larger than a 32-bit integer holds.
    void nonNumericVersionRaises_data()
    {
        QTest::addColumn<QString>("curVer");
        QTest::newRow("letters") << "Word.Application.abc";
        QTest::newRow("nothing after the dot") << "Word.Application.";
        QTest::newRow("the name itself") << "Word.Application";
        QTest::newRow("hexadecimal") << "Word.Application.0x0C";
        QTest::newRow("trailing blank") << "Word.Application.12 ";
        QTest::newRow("too large") << "Word.Application.99999999999";
    }

    void nonNumericVersionRaises()
    {
        QFETCH(QString, curVer);
        Registry::SetCurrent(RegistryWithWord(curVer));
        // Pass 0 calls GetOfficeVersion and pass 1 GetWordInfo on the same registry. QFAIL is
        // reached only when a call returns instead of raising.
        for (int pass = 0; pass < 2; ++pass) {
            try {
                if (pass == 0)
                    GetOfficeVersion(QStringLiteral("Word"));
                else
                    GetWordInfo();
                QFAIL("no error raised");
            } catch (const UniCodeException& e) {
                // The message names the registered value so the user can find it.
                QVERIFY2(e.Message().contains(QLatin1Char('"') + curVer + QLatin1Char('"')), qPrintable(e.Message()));
            }
        }
    }

    void theOfficeBackendCountsAsCompatible()
    {
        // The machine's own registry view: LibreOffice, when installed, is
        // registered as the newest Word generation the program knows.
        Registry::SetCurrent(SystemRegistry::Build());
        // The expected line depends on whether a soffice executable is found on the search path or
        // at the fixed LibreOffice program path.
        const bool office = !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()
                            || QFileInfo(QStringLiteral("/usr/lib/libreoffice/program/soffice")).isExecutable();
        QCOMPARE(GetWordInfo(), office ? QStringLiteral("Winword 2007 gefunden - kompatibel")
                                       : QStringLiteral("kein Winword gefunden"));
    }
};

KALVINORA_TEST_MAIN(TestOfficeDetection)
#include "TestOfficeDetection.moc"
