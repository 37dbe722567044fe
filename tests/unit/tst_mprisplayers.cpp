/*
 * Checks the bookkeeping that decides which player is followed. Players are known by their bus
 * owner, such as ":1.1", and gather names, Identity and status through addName() and the note
 * calls; choose() then weighs those against the pick and the ignore list. The calls in choice()
 * build on one another, so moving one changes what the later ones should return.
 */
#include "platform/linux/mpris/NyroMprisPlayers.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Which player is shown when several are on the bus, and which names an ignore list covers.
class TestMprisPlayers : public QObject {
    Q_OBJECT

    static NyroMprisPlayers three()
    {
        // Three paused players with known Identities, so that status gives none of them an
        // advantage until a test changes it.
        NyroMprisPlayers players;
        const QList<std::pair<QString, QString>> entries{
            {u":1.1"_s, u"Alpha"_s}, {u":1.2"_s, u"Beta"_s}, {u":1.3"_s, u"Gamma"_s}};
        for (const auto &[owner, identity] : entries) {
            players.addName(u"org.mpris.MediaPlayer2."_s + identity.toLower(), owner);
            players.noteIdentity(owner, identity);
            players.noteStatus(owner, u"Paused"_s);
        }
        return players;
    }

private slots:
    // An entry is trimmed and compared without case to the Identity, the name after
    // "org.mpris.MediaPlayer2." and that name without its instance part. So " Firefox " covers
    // "firefox.instance_1_23". Whole names must agree: "chrom" does not cover "chromium".
    void ignoreList_data()
    {
        QTest::addColumn<QString>("busName");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("ignored");
        QTest::newRow("identity, any case") << u"org.mpris.MediaPlayer2.ncspot"_s << u"Web Radio"_s << u"web radio"_s << true;
        QTest::newRow("suffix") << u"org.mpris.MediaPlayer2.spotify"_s << u"Music App"_s << u"SPOTIFY"_s << true;
        QTest::newRow("chromium instance") << u"org.mpris.MediaPlayer2.chromium.instance4242"_s << u"Chrome"_s << u"chromium"_s << true;
        QTest::newRow("firefox instance") << u"org.mpris.MediaPlayer2.firefox.instance_1_23"_s << u"Mozilla"_s << u" Firefox "_s << true;
        QTest::newRow("whole instance suffix") << u"org.mpris.MediaPlayer2.chromium.instance4242"_s << QString() << u"chromium.instance4242"_s << true;
        QTest::newRow("part of a name") << u"org.mpris.MediaPlayer2.chromium.instance4242"_s << u"Chromium"_s << u"chrom"_s << false;
        QTest::newRow("other player") << u"org.mpris.MediaPlayer2.vlc"_s << u"VLC media player"_s << u"mpv"_s << false;
        QTest::newRow("blank entry") << u"org.mpris.MediaPlayer2.vlc"_s << QString() << u"  "_s << false;
    }

    void ignoreList()
    {
        QFETCH(QString, busName);
        QFETCH(QString, identity);
        QFETCH(QString, entry);
        QFETCH(bool, ignored);
        // The unrelated first entry makes sure that the list is searched beyond its start.
        QCOMPARE(NyroMprisPlayers::matches({u"someone else"_s, entry}, {busName}, identity), ignored);
    }

    // A pick beats a playing player and holds until its player leaves; ignored players, and while some
    // names are ignored those whose Identity is still unknown, are never chosen, not even when picked.
    void choice()
    {
        NyroMprisPlayers players = three();
        players.noteStatus(u":1.3"_s, u"Playing"_s);
        QCOMPARE(players.choose(), u":1.3"_s);

        players.pin(u":1.1"_s);
        QCOMPARE(players.choose(), u":1.1"_s);
        // The argument leaves out owners for this one call; the pick itself stays in place.
        QCOMPARE(players.choose({u":1.1"_s}), u":1.3"_s);
        players.setIgnored({u"alpha"_s});
        QCOMPARE(players.choose(), u":1.3"_s);
        players.setIgnored({u"gamma"_s});
        // Alpha is no longer ignored, so the pick made earlier takes effect again: ignoring
        // suspends a pick without clearing it.
        QCOMPARE(players.choose(), u":1.1"_s);
        QVERIFY(players.removeName(u"org.mpris.MediaPlayer2.alpha"_s, u":1.1"_s));
        QCOMPARE(players.pinned(), QString());
        // The pick left with its player and Gamma is ignored though playing, which leaves the
        // paused Beta.
        QCOMPARE(players.choose(), u":1.2"_s);

        players.addName(u"org.mpris.MediaPlayer2.delta"_s, u":1.4"_s);
        players.noteStatus(u":1.4"_s, u"Playing"_s);
        players.noteChange(u":1.4"_s);
        // Delta is playing, but its Identity has not been noted and a list is in force, so Beta
        // remains the choice.
        QCOMPARE(players.choose(), u":1.2"_s);
        players.setIgnored({});
        // Without a list the unknown Identity no longer matters. Gamma is playing too, and Delta,
        // noted as changed last, is expected.
        QCOMPARE(players.choose(), u":1.4"_s);
        players.setIgnored({u"gamma"_s});
        // An empty Identity still counts as an answer: Delta is now known not to be on the list,
        // and its display name falls back to the bus name's suffix.
        players.noteIdentity(u":1.4"_s, QString());
        QCOMPARE(players.choose(), u":1.4"_s);
        QCOMPARE(players.displayName(u":1.4"_s), u"delta"_s);
    }
};

QTEST_MAIN(TestMprisPlayers)
#include "tst_mprisplayers.moc"
