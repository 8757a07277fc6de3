/*
 * Produces the FAQ help page as HTML lines and writes it to the data folder. FAQPageLines fills
 * the fixed head with the stylesheet path and titles. It then asks the text lookup for numbered
 * question and answer keys of the FAQ section until a question comes back empty, giving a linked
 * list of questions, a rule and the answers. BuildFAQPage writes those lines with WriteHelpPage,
 * and menuFAQClick hands BuildFAQPage to OpenHelpPage so the page is rebuilt on every open.
 */
#include "support/FAQUnit.h"

#include "core/LanguageFile.h"
#include "core/Settings.h"
#include "platform/SystemPaths.h"

namespace {

// The head of the page. The page is written in UTF-8, the system's own
// encoding, and says so.
const char* const kHeadLines[] = {
    "<html>",
    "<head>",
    "<title>##HTMLTITLE##</title>",
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
    "<meta name=\"Author\" content=\"Kalvinora\">",
    "<meta name=\"Content-language\" content=\"DE\">",
    "\t<link rel=\"STYLESHEET\" type=\"text/css\" href=\"##PATH##style.css\">",
    "</head>",
    "<body bgcolor=\"#ffffcc\" text=\"#000080\" link=\"#0000CC\" vlink=\"#0000CC\" alink=\"#0000CC\">",
    "<p align=\"center\"><font face=\"Arial, Helvetica, sans-serif\" size=\"2\"><b><a name=\"Top\"></a>"
    "##HTMLHEADLINE##</b></font></p>",
};

// The first '#' of "###LINKZSFG##" is left as text, so for question 3 the href becomes "#F3", a
// jump to the anchor that kQuestionLine names "F3".
const char* const kContentsLine =
    "<p><font face=\"Arial, Helvetica, sans-serif\" size=\"2\"><a href=\"###LINKZSFG##\">##TITLEZSFG##</a></font></p>";

const char* const kQuestionLine =
    "<p><font face=\"Arial, Helvetica, sans-serif\" size=\"2\"><a name=\"##NAMELINK##\"></a><b>F</b>: ##FRAGE##<br>"
    "<b>A</b>: ##ANTWORT##</font></p>";

// The default is empty, so a missing key reads as the end of the questions.
QString Question(const HelpTextLookup& texts, int n)
{
    return texts(QStringLiteral("FAQ"), QStringLiteral("Frage") + QString::number(n), QString());
}

}  // namespace

QStringList FAQPageLines(const QString& programFolder, const HelpTextLookup& texts)
{
    const QString path = HelpPathPrefix(programFolder);
    QStringList lines;
    for (const char* head : kHeadLines) {
        HelpTemplateLine line(QString::fromUtf8(head));
        line.Replace(QStringLiteral("##PATH##"), path);
        line.Replace(QStringLiteral("##HTMLTITLE##"), QStringLiteral("tovel-werk  -  Kalvinora FAQ"));
        line.Replace(QStringLiteral("##HTMLHEADLINE##"), QStringLiteral("FAQ - Kalvinora"));
        lines << line.Text();
    }

    // Each question twice: in the list at the top, as a link, and below the
    // line with its answer.
    QStringList contents;
    QStringList answers;
    // Numbering must be contiguous: with Frage1, Frage2 and Frage4 only the first two appear,
    // since Frage3 comes back empty.
    for (int n = 1;; ++n) {
        const QString question = Question(texts, n);
        if (question.isEmpty())
            break;
        const QString link = QStringLiteral("F") + QString::number(n);
        HelpTemplateLine entry(QString::fromUtf8(kContentsLine));
        // Questions and answers are HTML-encoded and go in as inserted parts, so placeholder-like
        // text inside them is never replaced by a later Replace call.
        entry.Replace(QStringLiteral("##TITLEZSFG##"), HTMLEncode(question));
        entry.Replace(QStringLiteral("##LINKZSFG##"), link);
        contents << entry.Text();

        HelpTemplateLine answer(QString::fromUtf8(kQuestionLine));
        answer.Replace(QStringLiteral("##FRAGE##"), HTMLEncode(question));
        answer.Replace(QStringLiteral("##NAMELINK##"), link);
        answer.Replace(
            QStringLiteral("##ANTWORT##"),
            HTMLEncode(texts(QStringLiteral("FAQ"), QStringLiteral("Antwort") + QString::number(n), QString())));
        answers << answer.Text();
    }
    lines << contents << QStringLiteral("<hr>") << answers;

    lines << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines;
}

void BuildFAQPage()
{
    WriteHelpPage(GetDataFolder() + QStringLiteral("FAQ.htm"),
                  FAQPageLines(platform::ProgramDataFolder(), LanguageFileTexts()));
}

void menuFAQClick() { OpenHelpPage(GetDataFolder() + QStringLiteral("FAQ.htm"), BuildFAQPage); }
