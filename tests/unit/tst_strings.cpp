// The shipped string tables: complete in every language, placeholders intact, worded for Linux,
// and counted texts in each language's plural forms.
#include "core/NyroLanguage.h"
#include "platform/linux/config/NyroJsonDefaults.h"
#include "shell/NyroCollapsedContent.h"
#include "shell/NyroPreviewView.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Reads the raw text of one language's table from the resources built into the test. A table that
// cannot be opened gives an empty string instead of an error.
QString tableSource(const QString &code)
{
    QFile file(QStringLiteral(":/resources/%1.lproj/Localizable.strings").arg(code));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QHash<QString, QString> table(const QString &code) { return NyroLanguage::parseStringsTable(tableSource(code)); }

// The placeholders of a text, sorted, so that order may change with the language but not the set.
QStringList placeholders(const QString &text)
{
    // The longer alternative comes first, so "%1$@" is captured whole and not cut down to "%1"; a
    // bare "%1" falls through to the second. The position is part of the captured text, so "%2$@
    // %1$@" matches "%1$@ %2$@" after sorting, but "%@ %@" does not.
    static const QRegularExpression pattern(QStringLiteral("%(?:\\d+\\$)?(?:lld|ld|d|@|s)|%\\d+"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    // Sorting keeps duplicates, so a placeholder used twice in one text must appear twice in the
    // other.
    found.sort();
    return found;
}

const QStringList categories{"zero", "one", "two", "few", "many", "other"};
} // namespace

// Qt Test runs a slot once for each row that its _data partner adds, and once in all where there
// is no partner.
class TestStrings : public QObject {
    Q_OBJECT
private slots:
    void tableIsComplete_data();
    void tableIsComplete();
    void noMacOnlyWording_data();
    void noMacOnlyWording();
    void countedTexts_data();
    void countedTexts();
    void countdownDigits_data();
    void countdownDigits();
    void pluralCategories();
    void wingsAndPreviewCountInTheChosenLanguage();
};

// Rows come from NyroLanguage::codes(), so a language added there is checked without a change
// here. The wording test borrows the same rows.
void TestStrings::tableIsComplete_data()
{
    QTest::addColumn<QString>("code");
    for (const QString &code : NyroLanguage::codes())
        QTest::newRow(qPrintable(code)) << code;
}

void TestStrings::tableIsComplete()
{
    QFETCH(QString, code);
    const auto english = table(QStringLiteral("en"));
    // The raw text is kept beside the parsed table because a hash holds one value per key and can
    // no longer show that a key was written twice.
    const QString source = tableSource(code);
    const auto translated = NyroLanguage::parseStringsTable(source);
    // With an empty English table the next loop would have nothing to look for and would find
    // nothing missing.
    QVERIFY(!english.isEmpty());

    // Missing keys are gathered before failing, so one run names them all; sorting steadies the
    // message, since a hash has no fixed order.
    QStringList missing;
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        // English plural forms are English grammar; each language brings its own.
        if (!it.key().contains(u'|') && !translated.contains(it.key()))
            missing << it.key();
    }
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("untranslated: ") + missing.join(QStringLiteral(" | "))));

    // Now the other direction: each translated entry must lead back to an English key.
    for (auto it = translated.cbegin(); it != translated.cend(); ++it) {
        // Plural forms are stored as the counted text, a bar and a category. "%lld days ago|two"
        // has its bar at index 13, giving the base "%lld days ago" and the category "two". The
        // last bar is the one that splits.
        const qsizetype bar = it.key().lastIndexOf(u'|');
        const QString base = bar < 0 ? it.key() : it.key().left(bar);
        QVERIFY2(english.contains(base), qPrintable(QStringLiteral("not an English key: ") + it.key()));
        // A blank text passes only where the key itself is blank.
        QVERIFY2(!it.value().trimmed().isEmpty() || it.key().trimmed().isEmpty(), qPrintable(it.key()));
        if (bar < 0) {
            // The key is the English text itself, so the translation's placeholders are compared
            // with the key and not with the English value.
            QVERIFY2(placeholders(it.value()) == placeholders(base),
                     qPrintable(QStringLiteral("placeholders differ: %1 -> %2").arg(base, it.value())));
            continue;
        }
        // A plural form belongs to a counted text and a category the language has; the forms for
        // exactly zero, one or two may spell the number out instead of showing it.
        const QString category = it.key().mid(bar + 1);
        QVERIFY2(base.contains(QStringLiteral("%lld")), qPrintable(it.key()));
        // There is no "|other" form: the entry under the bare key is the general text and serves
        // that category.
        QVERIFY2(categories.contains(category) && category != u"other", qPrintable(it.key()));
        bool used = false;
        // Counts 0 to 199 are tried until one lands in the category: Arabic "few" is found by 3
        // and "many" by 11, while English "two" runs through them all and stays unused. A category
        // reached only from 200 upwards would count as unused.
        for (int n = 0; n < 200 && !used; ++n)
            used = NyroLanguage::pluralCategory(code, n) == category;
        // A language without the category may still list the form, to keep every table's keys the same,
        // but only as its general text, since it is never shown.
        QVERIFY2(used || it.value() == translated.value(base),
                 qPrintable(QStringLiteral("%1 has no category %2").arg(code, category)));
        // Such a form must keep all the placeholders or drop them all; "few" and "many" cover
        // several numbers and so must show the count.
        const bool mayOmit = category == u"zero" || category == u"one" || category == u"two";
        QVERIFY2(placeholders(it.value()) == placeholders(base) || (mayOmit && placeholders(it.value()).isEmpty()),
                 qPrintable(it.key() + QStringLiteral(" -> ") + it.value()));
    }

    // Tables are merged line by line from several branches; a key written twice would hide one of them.
    static const QRegularExpression entry(QStringLiteral("^\"((?:[^\"\\\\]|\\\\.)*)\"\\s*="),
                                          QRegularExpression::MultilineOption);
    // The pattern takes a quoted key at the start of a line, and an escaped quote does not end it.
    // Keys are compared as written, escapes included.
    QSet<QString> seen;
    for (auto it = entry.globalMatch(source); it.hasNext();) {
        const QString key = it.next().captured(1);
        QVERIFY2(!seen.contains(key), qPrintable(QStringLiteral("written twice: ") + key));
        seen.insert(key);
    }
    // The line scan and the parser must agree on the number of entries, so an entry that only one
    // of them sees fails here.
    QCOMPARE(seen.size(), translated.size());
}

void TestStrings::noMacOnlyWording_data() { tableIsComplete_data(); }

void TestStrings::noMacOnlyWording()
{
    QFETCH(QString, code);
    // Keys keep the original names; what people read must be true on Linux.
    static const QRegularExpression macOnly(
        QStringLiteral("\\b(?:macOS|Mac|Finder|Apple|System Settings|Shortcuts app|Dock)\\b"));
    const auto strings = table(code);
    // Only values are searched. The match is case-sensitive and takes whole words, so "Mac" fails
    // while "Machine" passes.
    for (auto it = strings.cbegin(); it != strings.cend(); ++it)
        QVERIFY2(!macOnly.match(it.value()).hasMatch(), qPrintable(it.key() + QStringLiteral(" -> ") + it.value()));
}

void TestStrings::countedTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("shown");
    QTest::newRow("en one") << "en" << "%lld upcoming" << qint64(1) << "1 upcoming";
    QTest::newRow("en grouped digits") << "en" << "%lld min ago" << qint64(1500) << "1,500 min ago";
    QTest::newRow("da one") << "da" << "%lld hr ago" << qint64(1) << "for 1 time siden";
    QTest::newRow("da other") << "da" << "%lld hr ago" << qint64(5) << "for 5 t. siden";
    // French puts 0 in the same category as 1, unlike English, where 0 is "other".
    QTest::newRow("fr zero is singular") << "fr" << "%lld upcoming" << qint64(0) << "0 à venir";
    QTest::newRow("ar zero") << "ar" << "%lld upcoming" << qint64(0) << "لا أحداث قادمة";
    QTest::newRow("ar two") << "ar" << "%lld days ago" << qint64(2) << "قبل يومين";
    QTest::newRow("ar few") << "ar" << "%lld days ago" << qint64(3) << "قبل ٣ أيام";
    // 11 is "many" and 100 is "other", yet both rows expect the same wording; pluralCategories()
    // is what tells the two apart.
    QTest::newRow("ar many") << "ar" << "%lld min ago" << qint64(11) << "قبل ١١ دقيقة";
    QTest::newRow("ar other") << "ar" << "%lld min ago" << qint64(100) << "قبل ١٠٠ دقيقة";
    QTest::newRow("bn digits") << "bn" << "%lldm" << qint64(25) << "২৫ মি";
    // A key that no table has is used as the text itself, with the count filled in.
    QTest::newRow("missing key") << "da" << "%lld things no table has" << qint64(2) << "2 things no table has";
}

void TestStrings::countedTexts()
{
    QFETCH(QString, code);
    QFETCH(QString, key);
    QFETCH(qint64, count);
    QFETCH(QString, shown);
    QCOMPARE(NyroLanguage::counted(key, count, code), shown);
}

void TestStrings::countdownDigits_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("en") << "en" << "25:07";
    // Only the digits change; the colon and the order of the characters stay.
    QTest::newRow("ar") << "ar" << "٢٥:٠٧";
    QTest::newRow("bn") << "bn" << "২৫:০৭";
    QTest::newRow("zh-Hans") << "zh-Hans" << "25:07";
}

// A countdown built by hand reads in the same digits as the counted texts beside it.
void TestStrings::countdownDigits()
{
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QCOMPARE(NyroLanguage::localDigits(QStringLiteral("25:07"), code), shown);
}

void TestStrings::pluralCategories()
{
    // Each count pairs by position with the entry in a language's list below. The large ones show
    // that Arabic looks at the last two digits: 111 is "many" like 11, but 102 is "other" and not
    // "two".
    const QList<qint64> counts{0, 1, 2, 3, 10, 11, 99, 100, 102, 111};
    const QHash<QString, QStringList> expected{
        {"ar", {"zero", "one", "two", "few", "few", "many", "many", "other", "other", "many"}},
        {"en", {"other", "one", "other", "other", "other", "other", "other", "other", "other", "other"}},
        {"fr", {"one", "one", "other", "other", "other", "other", "other", "other", "other", "other"}},
        {"id", {"other", "other", "other", "other", "other", "other", "other", "other", "other", "other"}},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QStringList got;
        for (qint64 n : counts)
            got << NyroLanguage::pluralCategory(it.key(), n);
        QCOMPARE(got, it.value());
    }
}

// Unlike the tests above, these calls take no language code; the language comes from the defaults
// handed to NyroLanguage.
void TestStrings::wingsAndPreviewCountInTheChosenLanguage()
{
    // Declared before the defaults so that the directory is removed after this method has let go
    // of them.
    QTemporaryDir dir;
    auto defaults = std::make_shared<NyroJsonDefaults>(dir.filePath("d.json"));
    NyroLanguage::setDefaults(defaults);
    defaults->setString(NyroLanguage::defaultsKey, "en");
    QCOMPARE(NyroCollapsedContent::statusLabel(NotchActivity::shelf(1), false, 0), QStringLiteral("1 file"));
    QCOMPARE(NyroCollapsedContent::statusLabel(NotchActivity::tasks(3), false, 0), QStringLiteral("3 to-dos"));
    // Writing to the same defaults object is enough to switch language, as each label is worded
    // when it is asked for.
    defaults->setString(NyroLanguage::defaultsKey, "ar");
    QCOMPARE(NyroCollapsedContent::statusLabel(NotchActivity::shelf(2), false, 0), QStringLiteral("ملفان"));
    QCOMPARE(NyroCollapsedContent::statusLabel(NotchActivity::music(), true, 0), QStringLiteral("قيد التشغيل"));
    QCOMPARE(NyroPreviewView::upcomingCaption(0), QStringLiteral("لا أحداث قادمة"));
    // The defaults belong to NyroLanguage as a whole and not to this test, so they are cleared
    // before the temporary directory goes.
    NyroLanguage::setDefaults({});
}

// This main creates no GUI application, so the shell classes may be used here through their static
// functions, but no widget can be built.
QTEST_GUILESS_MAIN(TestStrings)
#include "tst_strings.moc"
