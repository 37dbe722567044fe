// The alert sound's library is loaded at the first alert, not before; with no sound device here the
// alert passes quietly.
#include "platform/linux/desktop/NyroCanberraSound.h"
#include "ProcessMaps.h"

#include <QTest>

class TestCanberraSound : public QObject {
    Q_OBJECT
private slots:
    void loadedAtTheFirstAlert();
};

void TestCanberraSound::loadedAtTheFirstAlert()
{
    {
        NyroCanberraSound sound;
        QVERIFY(!sound.libraryLoaded());
        QVERIFY(!libraryMapped("libcanberra"));
        sound.playAlert();
        sound.playAlert(); // the context made for the first alert serves the next
        QVERIFY(sound.libraryLoaded());
        QVERIFY(libraryMapped("libcanberra"));
    }
    // A second sound after the first was destroyed still plays from the library kept loaded.
    NyroCanberraSound again;
    again.playAlert();
    QVERIFY(again.libraryLoaded());
}

QTEST_MAIN(TestCanberraSound)
#include "tst_canberrasound.moc"
