/*
 * Checks notch detection in two stages against made-up input. First a NotchMachine fixture lays
 * out device-tree and sysfs files, and NyroNotchProbe::read turns them into an optional
 * NyroBuiltInNotch, including when one file is damaged. Then NyroNotchProbe::apply writes such a
 * notch onto a hand-built NyroScreenInfo, and NyroPanelGeometry and NyroDesktopPlace are asked
 * what they make of that screen. The pro14 constant links the stages: it is the expected result of
 * the first and an input of the second.
 */
#include "NotchMachine.h"
#include "panel/NyroDesktopPlace.h"
#include "panel/NyroPanelGeometry.h"
#include "platform/linux/notch/NyroNotchProbe.h"

#include <QTest>

// QTest::addColumn and QFETCH pass these types through Qt's meta-type system. A cell must have
// exactly its column's type, which is why the tables wrap plain values in std::optional.
Q_DECLARE_METATYPE(NotchMachine::Model)
Q_DECLARE_METATYPE(std::optional<NyroBuiltInNotch>)
Q_DECLARE_METATYPE(std::optional<QSizeF>)

namespace {
// The defaults describe a visible notch under the "appledrm" module, so a row spells out only what
// differs. One row passes "Y" without the line break, so both spellings have to read as shown.
NotchMachine::Model model(const QByteArray &compatible, const QByteArray &text, int rows,
                          const QByteArray &showNotch = "Y\n", const QByteArray &module = "appledrm")
{
    return {compatible, text, rows, showNotch, module};
}

// Takes the text last although the struct holds it first. It always returns a filled optional, so
// the result can stand in an "expected" cell as it is, or be dereferenced at once.
std::optional<NyroBuiltInNotch> notch(QSize mode, int rows, int width, bool shown, const QString &text)
{
    return NyroBuiltInNotch{text, mode, rows, width, shown};
}

// Keep this above pro14, which reads it while being initialised; globals in one source file are
// built in the order they are written.
const QByteArray pro14Text = "Apple MacBook Pro (14-inch, M1 Pro, 2021)";
const NyroBuiltInNotch pro14{QString::fromLatin1(pro14Text), QSize(3024, 1964), 74, 370, true};
} // namespace

// The probe reads a machine from its device tree and sysfs; the measurement of the panel's screens
// then finds the notch on the built-in panel only.
class TestNotchProbe : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in _data first, then runs the slot it is named after once for
    // each row.
    void machine_data();
    void machine();
    void badFiles_data();
    void badFiles();
    void screens_data();
    void screens();
    void notchIsAtTheTop();
};

void TestNotchProbe::machine_data()
{
    QTest::addColumn<NotchMachine::Model>("machine");
    QTest::addColumn<std::optional<NyroBuiltInNotch>>("expected");

    const QByteArray air13 = "Apple MacBook Air (13-inch, M2, 2022)";
    QTest::newRow("14-inch Pro") << NotchMachine::pro14() << std::optional(pro14);
    // Hidden rows still give a notch with its full size; only the shown flag turns false. The
    // probe reports the hardware, and leaving the notch out is left to the screen stage.
    QTest::newRow("14-inch Pro, rows hidden")
        << NotchMachine::pro14("N\n") << notch(QSize(3024, 1964), 74, 370, false, QString::fromLatin1(pro14Text));
    // QByteArrayLiteral keeps the zero bytes that separate the compatible entries. Built from a
    // plain C string, the array would end at the first one and lose the second entry.
    QTest::newRow("14-inch Pro, older kernel")
        << model(QByteArrayLiteral("apple,j414c\0apple,t6021\0"), "Apple MacBook Pro (14-inch, M2 Max, 2023)", 74, "Y",
                 "apple_dcp")
        << notch(QSize(3024, 1964), 74, 370, true, QStringLiteral("Apple MacBook Pro (14-inch, M2 Max, 2023)"));
    QTest::newRow("16-inch Pro")
        << model(QByteArrayLiteral("apple,j316c\0apple,t6001\0apple,arm-platform\0"),
                 "Apple MacBook Pro (16-inch, M1 Max, 2021)", 74)
        << notch(QSize(3456, 2234), 74, 370, true, QStringLiteral("Apple MacBook Pro (16-inch, M1 Max, 2021)"));
    QTest::newRow("13.6-inch Air") << model(QByteArrayLiteral("apple,j413\0apple,t8112\0"), air13, 64)
                                   << notch(QSize(2560, 1664), 64, 326, true, QString::fromLatin1(air13));
    QTest::newRow("15-inch Air")
        << model(QByteArrayLiteral("apple,j415\0apple,t8112\0"), "Apple MacBook Air (15-inch, M2, 2023)", 64)
        << notch(QSize(2880, 1864), 64, 326, true, QStringLiteral("Apple MacBook Air (15-inch, M2, 2023)"));
    // A board we do not list yet is known by the model's name.
    QTest::newRow("a later Air by its name")
        << model(QByteArrayLiteral("apple,j999\0apple,t9999\0"), "Apple MacBook Air (13-inch, M9, 2031)", 64)
        << notch(QSize(2560, 1664), 64, 326, true, QStringLiteral("Apple MacBook Air (13-inch, M9, 2031)"));
    QTest::newRow("driver without show_notch")
        << NotchMachine::pro14("") << notch(QSize(3024, 1964), 74, 370, false, QString::fromLatin1(pro14Text));
    // The 13-inch Pro and the first Air have no notch, whatever a property says.
    QTest::newRow("13-inch Pro") << model(QByteArrayLiteral("apple,j293\0apple,t8103\0"),
                                          "Apple MacBook Pro (13-inch, M1, 2020)", 74)
                                 << std::optional<NyroBuiltInNotch>();
    QTest::newRow("Mac mini") << model(QByteArrayLiteral("apple,j274\0apple,t8103\0"), "Apple Mac mini (M1, 2020)", 0)
                              << std::optional<NyroBuiltInNotch>();
    QTest::newRow("a PC") << NotchMachine::pc() << std::optional<NyroBuiltInNotch>();
}

void TestNotchProbe::machine()
{
    QFETCH(NotchMachine::Model, machine);
    QFETCH(std::optional<NyroBuiltInNotch>, expected);
    const NotchMachine fixture(machine);
    QCOMPARE(NyroNotchProbe::read(fixture.deviceTree(), fixture.sysfs()), expected);
}

void TestNotchProbe::badFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content");
    const QString property = QStringLiteral("proc/device-tree/soc/dcp@38bc00000/apple,notch-height");
    // J is 0x4A, or 74, so these bytes end in the right height and only the missing fourth byte
    // makes them bad. The explicit length is needed because the data begins with zero bytes.
    QTest::newRow("height of three bytes") << property << QByteArray("\0\0J", 3);
    QTest::newRow("height of zero rows") << property << QByteArray(4, '\0');
    // Big-endian 0x03D6 is 982, exactly half of the 1964 rows: a well-formed number, but no
    // believable notch height.
    QTest::newRow("height of half the panel") << property << QByteArray("\0\0\x03\xd6", 4);
    QTest::newRow("alias out of the tree") << QStringLiteral("proc/device-tree/aliases/dcp") << QByteArray("/../../etc");
    QTest::newRow("alias not a path") << QStringLiteral("proc/device-tree/aliases/dcp") << QByteArray("dcp");
    QTest::newRow("compatible unreadable") << QStringLiteral("proc/device-tree/compatible/x") << QByteArray("a folder");
}

// Bad or missing files mean no notch, never a wrong one.
void TestNotchProbe::badFiles()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    const NotchMachine fixture(NotchMachine::pro14());
    // The untouched machine must have a notch first; otherwise the empty result below would prove
    // nothing about the bad file.
    QVERIFY(NyroNotchProbe::read(fixture.deviceTree(), fixture.sysfs()));
    // A file and a folder cannot share a name, so the real file goes first. Writing compatible/x
    // then leaves a folder where the probe expects a file.
    if (path.endsWith(QLatin1String("/compatible/x")))
        QVERIFY(QFile::remove(fixture.deviceTree() + QStringLiteral("/compatible")));
    QVERIFY(fixture.put(path, content));
    QCOMPARE(NyroNotchProbe::read(fixture.deviceTree(), fixture.sysfs()), std::optional<NyroBuiltInNotch>());
}

void TestNotchProbe::screens_data()
{
    QTest::addColumn<std::optional<NyroBuiltInNotch>>("machine");
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<std::optional<QSizeF>>("expected");

    const auto none = std::optional<QSizeF>();
    NyroBuiltInNotch hidden = pro14;
    hidden.shown = false;
    // The scale comes from the frame: 3024 / 1512 is 2, so 370 x 74 pixels become 185 x 37 points.
    QTest::newRow("14-inch at 2x") << std::optional(pro14) << QRectF(0, 0, 1512, 982) << std::optional(QSizeF(185, 37));
    QTest::newRow("14-inch at 1x") << std::optional(pro14) << QRectF(0, 0, 3024, 1964) << std::optional(QSizeF(370, 74));
    // sway at 1.5 gives XWayland 2016 x 1309 points; 370 / 1.5 and 74 / 1.5 round to 247 x 49.
    QTest::newRow("14-inch at 1.5") << std::optional(pro14) << QRectF(0, 0, 2016, 1309) << std::optional(QSizeF(247, 49));
    // The frame starts at x = 1920, so strips measured from zero instead of from the frame would
    // fail the edge checks in screens().
    QTest::newRow("beside another monitor") << std::optional(pro14) << QRectF(1920, 0, 1512, 982)
                                            << std::optional(QSizeF(185, 37));
    // 945 points at 2x are 1890 rows, which is 1964 less the 74 beside the notch. The width still
    // fits the panel, so the height has to rule this mode out. The 1.5 row, in contrast, must pass
    // although 1964 / 1.5 is 1309.33 and not 1309.
    QTest::newRow("16:10 mode") << std::optional(pro14) << QRectF(0, 0, 1512, 945) << none;
    QTest::newRow("rows hidden") << std::optional(hidden) << QRectF(0, 0, 1512, 982) << none;
    QTest::newRow("external monitor") << std::optional(pro14) << QRectF(1512, 0, 1920, 1080) << none;
    QTest::newRow("a PC") << std::optional<NyroBuiltInNotch>() << QRectF(0, 0, 1512, 982) << none;
    NyroBuiltInNotch air = *notch(QSize(2560, 1664), 64, 326, true, {});
    QTest::newRow("13.6-inch Air at 2x") << std::optional(air) << QRectF(0, 0, 1280, 832) << std::optional(QSizeF(163, 32));
}

// The measurement the panel already makes answers the probe's strips unchanged.
void TestNotchProbe::screens()
{
    QFETCH(std::optional<NyroBuiltInNotch>, machine);
    QFETCH(QRectF, frame);
    QFETCH(std::optional<QSizeF>, expected);
    NyroScreenInfo screen;
    screen.frame = frame;
    NyroNotchProbe::apply(machine, screen);
    QCOMPARE(NyroPanelGeometry::nativeNotchSize(screen), expected);
    // Without a notch the inset must stay at zero, and the test ends here because the checks below
    // dereference the optional strips.
    if (!expected) {
        QCOMPARE(screen.safeAreaTopInset, 0.0);
        return;
    }
    // The housing is centred, the strips reach the screen's edges.
    QCOMPARE(screen.auxiliaryTopLeftArea->left(), frame.left());
    QCOMPARE(screen.auxiliaryTopRightArea->right(), frame.right());
    // With both outer edges fixed, equal widths are what prove that the gap between the strips is
    // centred.
    QCOMPARE(screen.auxiliaryTopLeftArea->width(), screen.auxiliaryTopRightArea->width());
    QCOMPARE(screen.auxiliaryTopLeftArea->top(), frame.top());
}

// The bar of a notched screen sits in the rows beside the notch; the notch stays at the top edge.
void TestNotchProbe::notchIsAtTheTop()
{
    NyroScreenInfo screen;
    screen.frame = QRectF(0, 0, 1512, 982);
    screen.topBarHeight = 37;
    // The baseline: without a notch, the 37-point bar pushes the place down to 37. After apply()
    // the same bar no longer counts, whichever flag is passed.
    QCOMPARE(NyroDesktopPlace::belowTopBar(screen, false).top(), 37.0);
    NyroNotchProbe::apply(pro14, screen);
    QCOMPARE(NyroDesktopPlace::belowTopBar(screen, false).top(), 0.0);
    QCOMPARE(NyroDesktopPlace::belowTopBar(screen, true).top(), 0.0);
}

QTEST_GUILESS_MAIN(TestNotchProbe)
#include "tst_notchprobe.moc"
