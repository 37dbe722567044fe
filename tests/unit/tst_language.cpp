/*
 * Checks how the interface language is chosen and how its texts are found. A stored selection wins
 * if it is a supported code; otherwise the preferred languages are tried in order, with English as
 * the last resort. The stored selection is read through a defaults object shared by the whole
 * process, so the test that sets one takes it away again. Text lookup falls back to the key
 * itself, and the table parser is tested on its own with escapes, comments and broken lines.
 */
#include "core/NyroLanguage.h"
#include "platform/linux/config/NyroJsonDefaults.h"

#include <QTemporaryDir>
#include <QTest>

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void resolvedCode_data();
    void resolvedCode();
    void codesAndNames();
    void currentCodeReadsTheStoredSelectionEachTime();
    void textLooksUpTheTable();
    void stringsTableSyntax();
};

void TestLanguage::resolvedCode_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("expected");
    // A supported selection is taken as it stands, and the preferred list is not consulted.
    QTest::newRow("explicit code") << "fr" << QStringList{"da"} << "fr";
    QTest::newRow("explicit zh-Hans") << "zh-Hans" << QStringList{} << "zh-Hans";
    QTest::newRow("Brazilian Portuguese") << "Automatic" << QStringList{"pt-BR", "en-US"} << "pt";
    QTest::newRow("underscore form") << "Automatic" << QStringList{"pt_BR"} << "pt";
    // Entries without a match are passed over: there is no traditional Chinese and no Japanese, so
    // the third entry gives "fr".
    QTest::newRow("traditional skipped") << "Automatic" << QStringList{"zh-Hant-TW", "ja", "fr-CA"} << "fr";
    QTest::newRow("only traditional") << "Automatic" << QStringList{"zh-Hant"} << "en";
    QTest::newRow("Japanese alone") << "Automatic" << QStringList{"ja-JP"} << "en";
    QTest::newRow("simplified China") << "Automatic" << QStringList{"zh-Hans-CN"} << "zh-Hans";
    QTest::newRow("bare zh") << "Automatic" << QStringList{"zh"} << "zh-Hans";
    // Chinese matches as bare "zh" or with the Hans script, not by region alone, so the next entry
    // decides.
    QTest::newRow("zh-CN is not matched") << "Automatic" << QStringList{"zh-CN", "bn-IN"} << "bn";
    QTest::newRow("Danish first") << "Automatic" << QStringList{"da-DK", "en"} << "da";
    // A selection that is not a known code behaves like "Automatic". The next row shows that "EN"
    // is such a one, because codes are compared with case.
    QTest::newRow("unknown selection") << "xx" << QStringList{"ar-EG"} << "ar";
    QTest::newRow("case matters") << "EN" << QStringList{"id-ID"} << "id";
    QTest::newRow("nothing matches") << "Automatic" << QStringList{} << "en";
}

void TestLanguage::resolvedCode()
{
    QFETCH(QString, selection);
    QFETCH(QStringList, preferred);
    QFETCH(QString, expected);
    QCOMPARE(NyroLanguage::resolvedCode(selection, preferred), expected);
}

void TestLanguage::codesAndNames()
{
    // The order is part of the check, not just the set of codes.
    QCOMPARE(NyroLanguage::codes(),
             QStringList({"en", "da", "es", "fr", "pt", "zh-Hans", "hi", "bn", "ar", "ur", "id"}));
    QCOMPARE(NyroLanguage::displayName("zh-Hans"), QStringLiteral("简体中文"));
    QCOMPARE(NyroLanguage::displayName("id"), QStringLiteral("Bahasa Indonesia"));
    for (const QString &code : NyroLanguage::codes())
        QCOMPARE(NyroLanguage::isRightToLeft(code), code == "ar" || code == "ur");
}

void TestLanguage::currentCodeReadsTheStoredSelectionEachTime()
{
    QTemporaryDir dir;
    auto defaults = std::make_shared<NyroJsonDefaults>(dir.filePath("d.json"));
    NyroLanguage::setDefaults(defaults);
    defaults->setString(NyroLanguage::defaultsKey, "ur");
    QCOMPARE(NyroLanguage::currentCode(), QStringLiteral("ur"));
    QVERIFY(NyroLanguage::isRightToLeft());
    QCOMPARE(NyroLanguage::currentLocale().language(), QLocale::Urdu);
    // Written to the same defaults object after a first read, so a code cached from "ur" would be
    // caught by the checks that follow.
    defaults->setString(NyroLanguage::defaultsKey, "zh-Hans");
    // Chinese as a language would not tell the two scripts apart, so the script is what is
    // compared.
    QCOMPARE(NyroLanguage::currentLocale().script(), QLocale::SimplifiedHanScript);
    QVERIFY(!NyroLanguage::isRightToLeft());
    // Detaches the temporary file's defaults, so that later tests do not depend on them.
    NyroLanguage::setDefaults({});
}

void TestLanguage::textLooksUpTheTable()
{
    QCOMPARE(NyroLanguage::text("Open NYRO", "en"), QStringLiteral("Open NYRO"));
    QCOMPARE(NyroLanguage::text("A key no table has", "da"), QStringLiteral("A key no table has"));
    // Only a difference from the key is asked for, so the Danish wording can change without
    // breaking the test.
    QVERIFY(NyroLanguage::text("Quit Dalmerot Nyro", "da") != QStringLiteral("Quit Dalmerot Nyro"));
    QCOMPARE(NyroLanguage::text("Music", "missing-language"), QStringLiteral("Music"));
}

void TestLanguage::stringsTableSyntax()
{
    const auto table = NyroLanguage::parseStringsTable(QStringLiteral(
        "/* block\n comment */\n"
        "\"plain\" = \"value\";\n"
        "// line comment\n"
        "\"quote \\\"x\\\"\"=\"back\\\\slash\\nnew line\";\n"
        "\"unicode\" = \"\\U00e9t\\u00E9\";\n"
        "garbage line;\n"
        "\"no semicolon\" = \"last\"\n"));
    QCOMPARE(table.value("plain"), QStringLiteral("value"));
    QCOMPARE(table.value("quote \"x\""), QStringLiteral("back\\slash\nnew line"));
    QCOMPARE(table.value("unicode"), QStringLiteral("été"));
    QCOMPARE(table.value("no semicolon"), QStringLiteral("last"));
    // Four entries in all: neither the comments nor the garbage line leaves one, and the entry
    // after the garbage is still read.
    QCOMPARE(table.size(), 4);
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
