// Which of Evolution Data Server's sources are calendars in use, read from the key-file text the registry
// hands over, the way EDS itself counts them.
#include "platform/linux/calendar/NyroEdsSources.h"

#include <QTest>

// The sources under test are built from key-file text passed to read(), so no registry has to be
// running. The first pair of slots checks the fields read from one text; the others check how
// enabledCalendars() picks and orders a whole list.
class TestEdsSources : public QObject {
    Q_OBJECT
private slots:
    void readsTheSourceText_data();
    void readsTheSourceText();
    void enabledThroughEveryAncestor_data();
    void enabledThroughEveryAncestor();
    void titleOrder();
};

void TestEdsSources::readsTheSourceText_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("calendar");
    QTest::addColumn<bool>("enabled");

    // The hex colour goes in lower case and is expected back in upper case, and the blank line
    // before the first group must not upset the reader.
    const QString team = QStringLiteral("\n[Data Source]\nDisplayName=Team\nEnabled=true\nParent=local-stub\n\n"
                                        "[Calendar]\nBackendName=local\nColor=#62a0ea\nSelected=true\n");
    QTest::newRow("a calendar") << team << QStringList() << "Team" << "#62A0EA" << true << true;
    // The entry for pt_BR wins although the plain DisplayName stands before it in the text. There
    // is no Enabled key here, and the source still counts as enabled.
    QTest::newRow("the person's language")
        << QStringLiteral("# comment\n[Data Source]\nDisplayName[de]=Persönlich\nDisplayName=Personal\n"
                          "DisplayName[pt_BR]=Pessoal\n[Calendar]\nColor=#becedd\n")
        << QStringList{"pt_BR", "pt"} << "Pessoal" << "#BECEDD" << true << true;
    // An empty [Calendar] group is enough to make a calendar. Neither fr_FR nor fr has a name, so
    // the plain one is taken and not the German one above it.
    QTest::newRow("a language it lacks falls back")
        << QStringLiteral("[Data Source]\nDisplayName[de]=Persönlich\nDisplayName=Personal\n[Calendar]\n")
        << QStringList{"fr_FR", "fr"} << "Personal" << QString() << true << true;
    // After C++ unescaping the text holds \sTeam\\Ops. The key-file escapes turn \s into a space
    // and the doubled backslash into one, and the leading space must survive. A colour name
    // instead of a hex value gives an empty colour.
    QTest::newRow("escaped text, a colour that is none")
        << QStringLiteral("[Data Source]\nDisplayName=\\sTeam\\\\Ops\nEnabled=false\n[Calendar]\nColor=blue\n")
        << QStringList() << " Team\\Ops" << QString() << true << false;
    QTest::newRow("a mail account") << QStringLiteral("[Data Source]\nDisplayName=Mail\n[Mail Account]\nBackendName=imapx\n")
                                    << QStringList() << "Mail" << QString() << false << true;
    // Text that cannot be parsed gives the defaults: no title, no colour, enabled, but not a
    // calendar.
    QTest::newRow("not a key file") << QStringLiteral("\x01\x02garbage=[\n[") << QStringList() << QString() << QString()
                                    << false << true;
}

void TestEdsSources::readsTheSourceText()
{
    QFETCH(QString, data);
    QFETCH(QStringList, languages);
    const NyroEdsSource source = NyroEdsSources::read(QStringLiteral("uid"), data, languages);
    QCOMPARE(source.uid, QStringLiteral("uid"));
    QTEST(source.title, "title");
    QTEST(source.colour, "colour");
    QTEST(source.calendar, "calendar");
    QTEST(source.enabled, "enabled");
}

void TestEdsSources::enabledThroughEveryAncestor_data()
{
    // Each row: the account's and its collection's Enabled keys above one enabled calendar.
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("inUse");
    QTest::newRow("all enabled") << "true" << "true" << true;
    QTest::newRow("parent disabled") << "true" << "false" << false;
    QTest::newRow("grandparent disabled") << "false" << "true" << false;
    QTest::newRow("parent not in the registry") << "" << "" << true;
}

void TestEdsSources::enabledThroughEveryAncestor()
{
    QFETCH(QString, collection);
    QFETCH(QString, account);
    QFETCH(bool, inUse);
    QList<NyroEdsSource> sources;
    // An empty value stands for ancestors that are left out of the list, while the calendar below
    // still names account as its parent.
    if (!collection.isEmpty()) {
        sources << NyroEdsSources::read(QStringLiteral("collection"),
                                        QStringLiteral("[Data Source]\nEnabled=%1\n").arg(collection), {});
        sources << NyroEdsSources::read(QStringLiteral("account"),
                                        QStringLiteral("[Data Source]\nEnabled=%1\nParent=collection\n").arg(account), {});
    }
    // The chain is work, account, collection. The calendar has no Enabled key of its own, so the
    // rows differ through its ancestors alone.
    sources << NyroEdsSources::read(QStringLiteral("work"),
                                    QStringLiteral("[Data Source]\nDisplayName=Work\nParent=account\n[Calendar]\n"), {});
    QCOMPARE(NyroEdsSources::enabledCalendars(sources).size(), inUse ? 1 : 0);
}

void TestEdsSources::titleOrder()
{
    QList<NyroEdsSource> sources;
    for (const char *name : {"Work", "Birthdays", "Personal"}) {
        sources << NyroEdsSources::read(QString::fromLatin1(name).toLower(),
                                        QStringLiteral("[Data Source]\nDisplayName=%1\n[Calendar]\n").arg(QLatin1String(name)), {});
    }
    // Two sources that name each other as parents are not in use.
    sources << NyroEdsSources::read(QStringLiteral("a"), QStringLiteral("[Data Source]\nParent=b\n[Calendar]\n"), {});
    // From a the parents lead to b and back to a, so a walk up the chain has to notice the loop to
    // come to an end.
    sources << NyroEdsSources::read(QStringLiteral("b"), QStringLiteral("[Data Source]\nParent=a\n[Calendar]\n"), {});
    QStringList titles;
    for (const NyroEdsSource &source : NyroEdsSources::enabledCalendars(sources))
        titles << source.title;
    // The sources went in as Work, Birthdays, Personal. Comparing the whole list checks the
    // sorting and also that neither a nor b got in.
    QCOMPARE(titles, QStringList({"Birthdays", "Personal", "Work"}));
}

QTEST_GUILESS_MAIN(TestEdsSources)
#include "tst_edssources.moc"
