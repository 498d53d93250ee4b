// The address list window through OpenAddressList: its modes and results, the
// buttons by the list's rows, sorting by a title with quick find, deleting from
// the window, and the by-ID mode.
#include "tests/addressbook/list/AddressListFixture.h"

#include "addressbook/ui/AddressListWindow.h"
#include "addressbook/ui/TfrmAdresar.h"
#include "printing/ui/TfrmExpXML.h"
#include "store/DatasetModel.h"
#include "store/WindowPlacements.h"
#include "store/ui/ListGrid.h"
#include "store/ui/TfrmNapoveda.h"
#include "tests/support/FocusOrder.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>
#include <climits>

namespace {

// Each test queues a script with whenShown and then calls OpenAddressList, which runs that script
// in place of a user. The expectations about the open window therefore sit inside the script, and
// the code after the call checks the result and what was remembered.
struct AddressListWindowTest : AddressListFixture {
    void TearDown() override
    {
        // A window left over from the test goes before the base class takes down what the window
        // may still use. Deleting a null pointer does nothing, so tests without a window pass
        // through here too.
        delete addressListWindow();
        AddressListFixture::TearDown();
    }

    // The names come back in the fixed order of the array below, so a test can compare the whole
    // list exactly. A hidden button counts as long as it is enabled.
    static QStringList enabledButtons(TfrmAdresar& w)
    {
        QStringList names;
        for (const char* name :
             {"btnAdrOk", "btnAdrStorno", "btnAdrPridat", "btnAdrOpravit", "btnAdrKopirovat",
              "btnAdrVyjmout", "btnObnovit", "btnAdrTisk", "btnOstatni", "btnNapoveda"})
            if (child<QToolButton>(w, name)->isEnabled())
                names << QLatin1String(name);
        return names;
    }
    // Runs `body` on the shown window instead of the user.
    void whenShown(const std::function<int(TfrmAdresar&)>& body)
    {
        // The body is copied into the queued function because that function runs after whenShown
        // has returned. What the body itself captures by reference must still live when
        // OpenAddressList is called.
        ui.dialogs.enqueue([body](QDialog& dialog) {
            auto* window = qobject_cast<TfrmAdresar*>(&dialog);
            // ASSERT_NE cannot stand here: it returns without a value, while this lambda must
            // return an int. The check is followed by an explicit return instead.
            EXPECT_NE(window, nullptr);
            if (!window)
                return int(QDialog::Rejected);
            // The window is shown, made active and given its pending events first, so that key
            // clicks and measurements in the body meet a window that is laid out.
            window->show();
            QApplication::setActiveWindow(window);
            QApplication::processEvents();
            return body(*window);
        });
    }
};

// A paint device that records the texts drawn on it.
class TextRecorder : public QPaintEngine {
public:
    // Texts are kept in drawing order. One cell may arrive in several pieces, so a reader has to
    // join them.
    QStringList texts;
    // Claiming all features keeps QPainter from emulating missing ones, which could turn text into
    // other drawing calls.
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    // Text is the one thing recorded; the other drawing calls are accepted and dropped.
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }
};

class RecordingDevice : public QPaintDevice {
public:
    // Mutable because paintEngine() is const in QPaintDevice and yet must hand out a pointer
    // through which the engine is changed.
    mutable TextRecorder engine;
    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    // QPainter asks the device for its size and resolution before it draws. The answers describe a
    // plain unscaled surface of 1000 x 100 pixels at 96 dpi.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 1000;
        case PdmHeight:
            return 100;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            // 32 bits give 2^32 colours, which does not fit an int, so the largest int stands for
            // them.
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this ratio as a fixed-point number, the ratio multiplied by
            // devicePixelRatioFScale(). For a ratio of 1 that is the scale itself.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

} // namespace

// A phone number wider than its column ends with "…" instead of being cut off
// silently; one that fits is drawn whole.
TEST_F(AddressListWindowTest, ATextWiderThanItsColumnEndsWithAnEllipsis)
{
    const qint64 id = address(QStringLiteral("Alfa"));
    const QString phone = QStringLiteral("+420 602 123 456, 541 987 654");
    // The number is written to the table before the window opens, so the list already reads it
    // when it is loaded.
    db().agenda.execute(QStringLiteral("UPDATE Adresar SET Telefon = :T WHERE ID = :ID"),
                        {{QStringLiteral("T"), phone}, {QStringLiteral("ID"), id}});
    whenShown([&](TfrmAdresar& w) {
        ListGrid* grid = w.grid();
        const int column = grid->datasetModel()->columnOfField(QStringLiteral("Telefon"));
        EXPECT_GE(column, 0);
        const QModelIndex cell = grid->datasetModel()->index(0, column);
        const QFontMetrics metrics(grid->font());
        // Half the width of the text forces the shortened form in the saved screenshot as well.
        grid->setColumnWidth(column, metrics.horizontalAdvance(phone) / 2);
        saveScreenshot(w, "address-list");
        // The first width is too narrow and must shorten the text. The second leaves 20 pixels
        // beyond the text, room for the cell's own margins, and must not.
        for (int width :
             {metrics.horizontalAdvance(phone) / 2, metrics.horizontalAdvance(phone) + 20}) {
            // A new device for each width, because the recorder keeps adding to its list.
            RecordingDevice device;
            QPainter painter(&device);
            // The delegate is called directly with a hand-made option, so the rectangle set here
            // decides the room for the text, not the column width set above.
            QStyleOptionViewItem option;
            option.initFrom(grid);
            option.rect = QRect(0, 0, width, metrics.height() + 4);
            option.font = grid->font();
            grid->itemDelegate()->paint(&painter, option, cell);
            painter.end();
            const QString drawn = device.engine.texts.join(QString());
            if (width < metrics.horizontalAdvance(phone)) {
                EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
                // Without its last character, the ellipsis, the drawn text must be an unchanged
                // beginning of the number: "+420 602…" would leave "+420 602".
                EXPECT_TRUE(phone.startsWith(drawn.chopped(1))) << drawn.toStdString();
                // The shortened text must also leave at least 6 pixels of the cell free; an
                // ellipsis that was itself cut off would not satisfy this.
                EXPECT_LE(metrics.horizontalAdvance(drawn), width - 6);
            } else {
                EXPECT_EQ(drawn, phone);
            }
        }
        w.reject();
        return w.result();
    });
    OpenAddressList(ListWindowMode::Browse, true, 0);
}

// Runs the window twice on the same data: first choosing a row with Enter, then browsing. The
// second run depends on the first, which leaves Beta as the remembered row.
TEST_F(AddressListWindowTest, SelectModeConfirmsTheRowTheCallerReads)
{
    address(QStringLiteral("Alfa"));
    const qint64 b = address(QStringLiteral("Beta"));
    whenShown([&](TfrmAdresar& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Adresář firem"));
        EXPECT_FALSE(child<QToolButton>(w, "btnAdrOk")->isHidden());
        EXPECT_EQ(child<QToolButton>(w, "btnAdrOk")->toolTip(),
                  QStringLiteral("Přenést adresu do nabídky (Enter)"));
        locate(b);
        // locate() moves the row in the query, and the grid is then brought to it, so that Enter
        // confirms Beta and not the row the window opened on.
        w.grid()->showCurrentRow();
        QTest::keyClick(w.grid(), Qt::Key_Return);
        return w.result();
    });
    // The second argument decides who closes the query. With false it stays open after the result
    // 1, so the caller can read the chosen row from it.
    EXPECT_EQ(OpenAddressList(ListWindowMode::Choose, false, 0), 1);
    EXPECT_TRUE(
        ui.workingTexts.contains(QStringLiteral("Načítám seznam Adresáře\rprosím čekejte...")));
    ASSERT_TRUE(list().isOpen()); // the caller closes it
    EXPECT_EQ(currentId(), b);
    EXPECT_EQ(firmProfile().addressId, b);

    // Browsing: no OK; closing gives 2 and, asked to, closes the query.
    whenShown([&](TfrmAdresar& w) {
        EXPECT_TRUE(child<QToolButton>(w, "btnAdrOk")->isHidden());
        EXPECT_EQ(currentId(), b); // reopened at the remembered row
        w.reject();
        return w.result();
    });
    EXPECT_EQ(OpenAddressList(ListWindowMode::Browse, true, 0), 2);
    EXPECT_FALSE(list().isOpen());
}

// Follows one window from one row to none and back to one, checking after each change which
// commands are available.
TEST_F(AddressListWindowTest, RowCommandsFollowTheRowsAndDeleteRunsFromTheWindow)
{
    const qint64 a = address(QStringLiteral("Alfa"));
    whenShown([&](TfrmAdresar& w) {
        // Ten is the whole list in enabledButtons: with a row present in choose mode, nothing is
        // disabled.
        EXPECT_EQ(enabledButtons(w).size(), 10);
        // The answer has to be queued first, because the question is asked while the key click
        // below is still running.
        ui.confirmAnswers.enqueue(true);
        QTest::keyClick(w.grid(), Qt::Key_V, Qt::AltModifier);
        EXPECT_EQ(rowsOf(a), 0);
        // Empty: only Zavřít, Přidat, Obnovit and help stay, and Enter does nothing.
        EXPECT_EQ(enabledButtons(w),
                  (QStringList{QStringLiteral("btnAdrStorno"), QStringLiteral("btnAdrPridat"),
                               QStringLiteral("btnObnovit"), QStringLiteral("btnNapoveda")}));
        QTest::keyClick(w.grid(), Qt::Key_Return);
        EXPECT_FALSE(w.result() == QDialog::Accepted);
        // Another workstation adds an address: F5 shows it and the commands return.
        address(QStringLiteral("Beta"));
        QTest::keyClick(w.grid(), Qt::Key_F5);
        // The grid's model is asked, not the query, so this also proves that the refresh reached
        // the view.
        EXPECT_EQ(w.grid()->model()->rowCount(), 1);
        EXPECT_TRUE(child<QToolButton>(w, "btnAdrVyjmout")->isEnabled());
        w.reject();
        return w.result();
    });
    EXPECT_EQ(OpenAddressList(ListWindowMode::Choose, true, 0), 2);
}

// Exports twice to the same file from one window: without marks both addresses are written, and
// with one marked just that one.
TEST_F(AddressListWindowTest, ExportToXmlWritesTheMarkedAddressesOrAll)
{
    address(QStringLiteral("Alfa"));
    address(QStringLiteral("Beta"));
    const QString file = tmp.file(QStringLiteral("adresy.xml"));
    const auto exportFrom = [&](TfrmAdresar& w) {
        // The export dialog opens inside trigger(), so its script must be queued before. It runs
        // while exportFrom is still active, which keeps the captured references valid.
        ui.dialogs.enqueue([&](QDialog& dialog) {
            auto* x = qobject_cast<TfrmExpXML*>(&dialog);
            EXPECT_NE(x, nullptr);
            if (!x)
                return int(QDialog::Rejected);
            child<QLineEdit>(*x, "edtSoubor")->setText(file);
            // The first export finds no file and is asked nothing. An answer queued regardless
            // would be left over for some later question.
            if (QFile::exists(file))
                ui.confirmAnswers.enqueue(true); // overwrite the file of the first export
            child<QPushButton>(*x, "btnOK")->click();
            return x->result();
        });
        child<QAction>(w, "acExportXML")->trigger();
        QFile f(file);
        // A file that cannot be opened gives an empty array, so the counts in the test come out as
        // 0 and fail there.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    whenShown([&](TfrmAdresar& w) {
        const QByteArray all = exportFrom(w);
        // The opening tag is counted; "</Adresa>" does not contain "<Adresa>", so each address
        // counts once.
        EXPECT_EQ(all.count("<Adresa>"), 2);
        EXPECT_TRUE(all.contains("<Nazev>Alfa</Nazev>"));
        // Rows count from 0, so this marks the second one, Beta.
        AddressList::query().setMarked(1, true);
        const QByteArray marked = exportFrom(w);
        EXPECT_EQ(marked.count("<Adresa>"), 1);
        EXPECT_TRUE(marked.contains("<Nazev>Beta</Nazev>"));
        EXPECT_TRUE(ui.texts(Ui::MessageKind::Information).isEmpty());
        w.reject();
        return w.result();
    });
    OpenAddressList(ListWindowMode::Browse, true, 0);
}

TEST_F(AddressListWindowTest, TitleClickSortsAndTypingFindsInThatColumn)
{
    address(QStringLiteral("Alfa"), QStringLiteral("60200"));
    const qint64 b = address(QStringLiteral("Beta"), QStringLiteral("11150"));
    address(QStringLiteral("Gama"), QStringLiteral("10000"));
    app().resFolder = builtProgramFolder() + QStringLiteral("Res/");
    whenShown([&](TfrmAdresar& w) {
        ListGrid* grid = w.grid();
        EXPECT_EQ(grid->firstColumnField(), QStringLiteral("Nazev"));
        const int psc = grid->datasetModel()->columnOfField(QStringLiteral("Psc"));
        EXPECT_GE(psc, 0);
        // Emitting the signal replaces a mouse click on the title, whose position would depend on
        // the layout. It also moves the sorted column to the front, as the next check shows.
        Q_EMIT grid->sortRequested(psc);
        EXPECT_EQ(grid->firstColumnField(), QStringLiteral("Psc"));
        EXPECT_EQ(firmProfile().addressSortField, QStringLiteral("PSC"));
        // By code the rows are 10000, 11150, 60200. One "1" already fits Gama's 10000; the second,
        // typed into the box that the first opened, makes "11" and leads to Beta's 11150.
        QTest::keyClick(grid, Qt::Key_1);
        EXPECT_NE(grid->findBox(), nullptr);
        QTest::keyClick(grid->findBox(), Qt::Key_1);
        EXPECT_TRUE(grid->isFindOpen());
        EXPECT_EQ(currentId(), b);

        ui.confirmAnswers.enqueue(true);
        QTest::keyClick(grid, Qt::Key_Q, Qt::ControlModifier); // the program-wide switch
        EXPECT_FALSE(app().purchasePricesShown);
        EXPECT_TRUE(
            ui.saw(QStringLiteral("Opravdu chcete vypnout zobrazování nákupních cen a zisku ?")));
        QTest::keyClick(grid, Qt::Key_F1);
        TfrmNapoveda* help = TfrmNapoveda::current();
        EXPECT_NE(help, nullptr);
        if (help) {
            EXPECT_EQ(help->topic(), QStringLiteral("pgSezAdr.htm"));
            // The help window is found through a static function and is separate from the list, so
            // it is removed here and does not stay open for later tests.
            delete help;
        }
        w.reject();
        return w.result();
    });
    OpenAddressList(ListWindowMode::Browse, true, 0);
    // The layout kept for the profile starts with the sorted column.
    EXPECT_EQ(firmProfile().addressList.saved().first().fieldName, QStringLiteral("Psc"));
}

TEST_F(AddressListWindowTest, TheWindowOpensWhereItWasLeft)
{
    WindowPlacement placement;
    placement.left = 40;
    placement.top = 30;
    placement.width = 780; // within the test screen (800x600): larger ones are fitted to it
    placement.height = 500;
    placement.maximised = false;
    // The window reads its place from this structure and writes back to it on closing, so the
    // variable must outlive the OpenAddressList call.
    setAddressListPlacement(&placement);
    whenShown([&](TfrmAdresar& w) {
        EXPECT_EQ(w.size(), QSize(780, 500));
        // A size different from the opening one, so the values checked at the end can only come
        // from the closing window.
        w.resize(776, 450);
        w.reject();
        return w.result();
    });
    OpenAddressList(ListWindowMode::Browse, true, 0);
    // The pointer refers to a local variable and must be withdrawn before the test returns. The
    // checks below read the variable itself.
    setAddressListPlacement(nullptr);
    EXPECT_EQ(placement.width, 776);
    EXPECT_EQ(placement.height, 450);
    EXPECT_FALSE(placement.maximised);
}

TEST_F(AddressListWindowTest, ByIdWarnsWhenTheAddressIsGone)
{
    const qint64 a = address(QStringLiteral("Alfa"));
    // One address exists, so the ID after it belongs to nobody. No script is queued, because the
    // call is expected to end with -1 after the warning, without a window to work in.
    EXPECT_EQ(OpenAddressList(ListWindowMode::Browse, true, int(a) + 1), -1);
    EXPECT_EQ(
        ui.texts(Ui::MessageKind::Warning),
        QStringList{QStringLiteral("Detail nelze zobrazit - adresa již byla smazána z adresáře.")});
    EXPECT_FALSE(list().isOpen());
}
