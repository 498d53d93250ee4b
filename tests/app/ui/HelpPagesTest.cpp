/*
 * Reads the listed pages from the built program's help folder, checks each for a title and looks
 * up its link targets as files in that folder. The links of the index page are collected on the
 * way and compared with the topic list at the end.
 */
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

// The help pages installed beside the program: every window's topic is there,
// and no link between the pages leads nowhere.
TEST(HelpPages, EveryTopicIsInstalledAndEveryLinkResolves)
{
    const QString folder = builtProgramFolder() + "Res/help/";
    const QStringList topics = {
        "index.htm",        "pgUvod.htm",          "pgSitovyProvoz.htm", "pgUzivatel.htm",
        "pgNastaveni.htm",  "pgZalohaVytvor.htm",  "pgZalohaObnov.htm",  "pgSezAdr.htm",
        "pgNovaAdr.htm",    "pgDokumenty.htm",     "pgSezNab.htm",       "pgNovaNab.htm",
        "pgNovaPol.htm",    "pgRozpisIdentif.htm", "pgSezCen.htm",       "pgNovaCenKarta.htm",
        "pgCenSkup.htm",    "pgImport.htm",        "pgXMLExport.htm",    "pgMailPriloha.htm",
        "pgTiskCeniku.htm",
    };
    // The target may hold neither "#" nor ":" before the closing quote, so web addresses, mail
    // links and links with an anchor are skipped whole: "pgUvod.htm" is checked, "pgUvod.htm#x" is
    // not.
    const QRegularExpression link(QStringLiteral(R"re(href="([^"#:]+)")re"));
    QStringList linkedFromIndex;
    for (const QString& topic : topics) {
        SCOPED_TRACE(topic.toStdString());
        QFile page(folder + topic);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        EXPECT_TRUE(html.contains("<title>")) << "untitled page";
        for (const QRegularExpressionMatch& m : link.globalMatch(html)) {
            EXPECT_TRUE(QFileInfo::exists(folder + m.captured(1)))
                << "broken link " << m.captured(1).toStdString();
            if (topic == "index.htm")
                linkedFromIndex << m.captured(1);
        }
    }
    // mid(1) leaves out the index itself, which must therefore stay first in topics.
    for (const QString& topic : topics.mid(1))
        EXPECT_TRUE(linkedFromIndex.contains(topic)) << topic.toStdString() << " not in the index";
}
