// The picture store of the item card: names cut to 30 characters, the folder
// made on demand, overwriting only after a Yes, and failures reported.
#include "pricelist/PictureStore.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Returns void because ASSERT_TRUE needs that. A failed open leaves only this helper, and the
// calling test goes on. The file is closed, and so written out, when f goes out of scope.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// A file that cannot be opened reads as empty, so a comparison with expected content fails instead
// of stopping the test.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The limit of 30 counts the dot and the extension. With .jpg 26 characters are left for the name,
// with .jpeg 25, and without an extension all 30. Only the last dot starts the extension, so
// a.b.c. stays part of the name.
TEST(PictureStore, StoredNameKeepsTheExtensionWithinThirtyCharacters)
{
    struct Case {
        const char* source;
        const char* stored;
    };
    const Case cases[] = {
        // 40 characters: the name part is cut, the extension stays.
        {"/x/Rozvadec_nastenny_plastovy_IP65_bila.jpg", "Rozvadec_nastenny_plastovy.jpg"},
        {"/x/abcdefghijklmnopqrstuvwxyz.jpg", "abcdefghijklmnopqrstuvwxyz.jpg"}, // exactly 30
        {"/x/a.b.c.dddddddddddddddddddddddddddddd.jpeg", "a.b.c.ddddddddddddddddddd.jpeg"},
        {"/x/bez_pripony_0123456789012345678901", "bez_pripony_012345678901234567"},
        {"/x/zasuvka.jpg", "zasuvka.jpg"},
    };
    for (const Case& c : cases) {
        const QString stored = PictureStore::storedName(QString::fromUtf8(c.source));
        // The source name is added to the failure text to tell which row of the table broke.
        EXPECT_EQ(stored, QString::fromUtf8(c.stored)) << c.source;
        EXPECT_LE(stored.size(), PictureStore::kNameLimit);
    }
}

TEST(PictureStore, CopiesIntoANewFolderAndWarnsAboutAShortenedName)
{
    TempFolder tmp;
    ScriptedUi ui;
    const QString source = tmp.file("Rozvadec_nastenny_plastovy_IP65_bila.jpg");
    writeFile(source, "JPEG-1");
    // The folder is given without a closing slash, yet folder() + name is used as a path below, so
    // the store has to supply the slash itself.
    PictureStore store(tmp.file("DATA/DOKUMENTY/DEMO/OBRAZKY"));

    // The result is the name in the store, not the source name; a caller that kept the long name
    // would not find the picture.
    const QString name = store.copyIn(source);

    EXPECT_EQ(name, QStringLiteral("Rozvadec_nastenny_plastovy.jpg"));
    EXPECT_EQ(readFile(store.folder() + name), QByteArray("JPEG-1"));
    EXPECT_TRUE(ui.saw(QStringLiteral(
        "Maximální délka názvu souboru včetně přípony je 30 znaků. Do interního úložiště "
        "obrázků bude soubor zkopírován s oříznutým názvem \"Rozvadec_nastenny_plastovy.jpg\".")));
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning).size(), 1);
    // Lookup ignores letter case, and an empty name never counts as stored.
    EXPECT_TRUE(store.contains(QStringLiteral("ROZVADEC_nastenny_plastovy.JPG")));
    EXPECT_FALSE(store.contains(QString()));
}

// The stored file and the new one differ only in letter case, which counts as the same name on
// every file system. An empty result means that nothing was copied.
TEST(PictureStore, OverwritesAnotherFileOfTheSameNameOnlyAfterYes)
{
    TempFolder tmp;
    ScriptedUi ui;
    PictureStore store(tmp.file("OBRAZKY/"));
    QDir().mkpath(store.folder());
    writeFile(store.folder() + "ZASUVKA.JPG", "old");
    QDir().mkpath(tmp.file("novy"));
    const QString source = tmp.file("novy/zasuvka.jpg");
    writeFile(source, "new");
    const QString question = QStringLiteral(
        "Soubor s názvem zasuvka.jpg již v úložišti obrázků existuje. Opravdu ho chcete přepsat?");

    ui.confirmAnswers.enqueue(false);
    EXPECT_TRUE(store.copyIn(source).isEmpty());
    EXPECT_TRUE(ui.saw(question));
    // filePath is asked for the lower-case name and still leads to ZASUVKA.JPG with its old
    // content.
    EXPECT_EQ(readFile(store.filePath("zasuvka.jpg")), QByteArray("old"));

    ui.clear();
    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(store.copyIn(source), QStringLiteral("zasuvka.jpg"));
    EXPECT_EQ(readFile(store.filePath("zasuvka.jpg")), QByteArray("new"));
    // One file proves that the old spelling was replaced; a plain copy on a case-sensitive file
    // system would leave two files side by side.
    EXPECT_EQ(QDir(store.folder()).entryList(QDir::Files).size(), 1);

    // Choosing the stored file itself asks nothing and copies nothing.
    ui.clear();
    // The spelling given here is not the stored one, and the answer is the name written by the
    // copy above.
    EXPECT_EQ(store.copyIn(store.folder() + "ZASUVKA.jpg"), QStringLiteral("zasuvka.jpg"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Two separate steps fail here: making the folder, and copying into a folder that can be made.
// Both return an empty name and report the full path concerned.
TEST(PictureStore, FailuresAreReportedAndNothingIsStored)
{
    TempFolder tmp;
    ScriptedUi ui;
    writeFile(tmp.file("soubor"), "x");
    // A folder below a plain file cannot be made.
    PictureStore blocked(tmp.file("soubor/OBRAZKY/"));
    writeFile(tmp.file("a.jpg"), "x");
    EXPECT_TRUE(blocked.copyIn(tmp.file("a.jpg")).isEmpty());
    EXPECT_TRUE(ui.saw(QStringLiteral("Nelze vytvořit adresář pro úložiště obrázků ") +
                       tmp.file("soubor/OBRAZKY/")));

    ui.clear();
    PictureStore store(tmp.file("OBRAZKY/"));
    // Only the path is built; the file is never written, so the copy has no source.
    const QString missing = tmp.file("zmizely.jpg");
    EXPECT_TRUE(store.copyIn(missing).isEmpty());
    EXPECT_TRUE(ui.saw(QStringLiteral("Při kopírování souboru ") + missing +
                       QStringLiteral(" na ") + store.folder() +
                       QStringLiteral("zmizely.jpg došlo k chybě.")));
    EXPECT_FALSE(store.contains(QStringLiteral("zmizely.jpg")));
}

TEST(PictureStore, OpeningAMissingPictureWarnsAndStartsNothing)
{
    TempFolder tmp;
    ScriptedUi ui;
    PictureStore store(tmp.file("OBRAZKY/"));
    // Not even the folder exists at this point, which must end in the same warning as a missing
    // file.
    store.openExternally(QStringLiteral("nic.jpg"));
    EXPECT_TRUE(ui.openedUrls.isEmpty());
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning).size(), 1);

    QDir().mkpath(store.folder());
    writeFile(store.folder() + "Foto.JPG", "x");
    ui.clear();
    store.openExternally(QStringLiteral("foto.jpg"));
    // The request was foto.jpg, but the path handed over carries the spelling on disk; a
    // case-sensitive system could not open the other one.
    EXPECT_EQ(ui.openedUrls, QStringList{store.folder() + "Foto.JPG"});
    EXPECT_TRUE(ui.messages.isEmpty());
}
