/*
 * Checks when the Mirror tab's camera starts, stops and is released, how a refusal or a missing
 * device shows, and which part of a picture fills the preview. The lifecycle tests show and hide a
 * view, or drive the whole panel, and compare the calls that a fake camera logs. Permission checks
 * and camera work finish after the call that asked for them, so outcomes are polled, while
 * absences get a fixed wait. The last tests swap the fake for the real device class, given a
 * plugin path.
 */
#include "core/NyroStore.h"
#include "FakeCameraDevices.h"
#include "mirror/NyroCameraManager.h"
#include "mirror/NyroCameraPreview.h"
#include "mirror/NyroMirrorView.h"
#include "NyroTestPlatform.h"
#include "ProcessMaps.h"
#include "platform/linux/camera/NyroQtCameraDevices.h"
#include "shell/NyroRootView.h"
#include "ui/NyroPalette.h"

#include <QSignalSpy>
#include <QTest>

using Access = NyroCameraDevices::Access;
// Needed by the Access column in states_data(): QTest stores column values by meta-type, and this
// enum has to be declared to it.
Q_DECLARE_METATYPE(Access)

namespace {
// The Mirror tab over a stand-in camera, as the tab host makes it.
struct MirrorRig {
    NyroTestPlatform env;
    // Shared with the platform handed to the store, so a test can change the fake after
    // construction and still read its log once the view is gone.
    std::shared_ptr<FakeCameraDevices> cameras = std::make_shared<FakeCameraDevices>();
    std::unique_ptr<NyroStore> store;
    // Kept after the store: members are destroyed in reverse order, and the view holds a raw
    // pointer to the store.
    std::unique_ptr<NyroMirrorView> view;

    MirrorRig()
    {
        NyroPlatform platform = env.platform();
        platform.cameras = cameras;
        store = std::make_unique<NyroStore>(platform);
        view = std::make_unique<NyroMirrorView>(store.get());
        view->setPalette(NyroPalette::qtPalette(false));
        view->resize(640, 300);
    }
    QStringList log() const { return cameras->log.all(); }
};
} // namespace

class TestCamera : public QObject {
    Q_OBJECT
private slots:
    void quickTabSwitchesRunInOrderAndEndStopped();
    void leavingBeforeTheCameraIsCheckedStartsNothing();
    void permissionAnswer_data();
    void permissionAnswer();
    void states_data();
    void states();
    void newStartClearsTheFailures();
    void leavingTheTabReleasesTheCamera();
    void refusedDeviceIsTriedAgain();
    void cameraRunsOnlyWhileThePanelShowsTheTab();
    void filledPart_data();
    void filledPart();
    void previewIsMirroredAndNeverLetterBoxed();
    void realDevices();
    void withoutItsLibraryThereIsNoCamera_data();
    void withoutItsLibraryThereIsNoCamera();
};

void TestCamera::quickTabSwitchesRunInOrderAndEndStopped()
{
    // A camera that takes a while to wake: every stop still follows its start, none is lost or reordered.
    MirrorRig rig;
    // Each hide() below comes right after the start was queued, so the stop is asked for while a
    // 40 ms start may still be running.
    rig.cameras->startMilliseconds = 40;
    for (int i = 0; i < 4; ++i) {
        rig.view->show();
        QCoreApplication::processEvents(); // the permission check runs and queues the worker's start
        rig.view->hide();
    }
    // One make and one configure serve all four rounds: hiding only stops the session, and the
    // next show() starts the same one again.
    const QStringList expected{"make", "configure", "start", "stop", "start", "stop", "start", "stop", "start", "stop"};
    QTRY_COMPARE(rig.log(), expected);
    QVERIFY(!rig.view->camera()->wantsPreview());
}

void TestCamera::leavingBeforeTheCameraIsCheckedStartsNothing()
{
    MirrorRig rig;
    rig.view->show();
    rig.view->hide();
    rig.view->show();
    rig.view->hide();
    // An empty log would satisfy a polling check at once, so the test waits a fixed time for a
    // late start to appear. No events run between the calls above, so the permission check has had
    // no chance to run in between.
    QTest::qWait(100);
    QCOMPARE(rig.log(), QStringList());
}

void TestCamera::permissionAnswer_data()
{
    QTest::addColumn<bool>("leaveFirst");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("denied");
    QTest::newRow("granted") << false << true << true << false;
    QTest::newRow("refused") << false << false << false << true;
    // The prompt was still open when the user left the tab.
    QTest::newRow("granted after leaving") << true << true << false << false;
    // Once the tab is left, a late refusal is dropped just as a late grant is: the view must not
    // show a denial for a request nobody waits for.
    QTest::newRow("refused after leaving") << true << false << false << false;
}

void TestCamera::permissionAnswer()
{
    QFETCH(bool, leaveFirst);
    QFETCH(bool, granted);
    QFETCH(bool, started);
    QFETCH(bool, denied);
    MirrorRig rig;
    rig.cameras->accessState = Access::notDetermined;
    rig.view->show();
    // The request must be pending before the tab is left; hiding earlier would cancel the check
    // itself and leave nothing to answer.
    QTRY_COMPARE(rig.cameras->pendingAnswers.size(), 1);
    if (leaveFirst)
        rig.view->hide();
    rig.cameras->answer(granted);
    // A start can be polled for, but its absence can only be shown by waiting and then looking.
    if (started)
        QTRY_VERIFY(rig.log().contains("start"));
    else
        QTest::qWait(100);
    QCOMPARE(rig.log().contains("start"), started);
    QCOMPARE(rig.view->camera()->permissionDenied(), denied);
    QCOMPARE(rig.view->showsDenied(), denied);
}

void TestCamera::states_data()
{
    QTest::addColumn<Access>("access");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("denied");
    QTest::addColumn<bool>("missing");
    QTest::newRow("live") << Access::authorized << true << true << false << false;
    QTest::newRow("no camera") << Access::authorized << false << false << false << true;
    // A camera is present here, so the row shows that a refusal is reported as denied and not as
    // missing.
    QTest::newRow("denied") << Access::denied << true << false << true << false;
}

void TestCamera::states()
{
    QFETCH(Access, access);
    QFETCH(bool, present);
    QFETCH(bool, live);
    QFETCH(bool, denied);
    QFETCH(bool, missing);
    MirrorRig rig;
    rig.cameras->accessState = access;
    rig.cameras->present = present;
    QVERIFY(!rig.view->showsDenied() && !rig.view->showsMissing());
    rig.view->show();
    // Waits for whichever outcome comes first, so a wrong one fails in the comparisons below,
    // which name it, instead of as a time-out here.
    QTRY_COMPARE(rig.view->showsDenied() || rig.view->showsMissing() || rig.log().contains("start"), true);
    QCOMPARE(rig.log().contains("start"), live);
    QCOMPARE(rig.view->showsDenied(), denied);
    QCOMPARE(rig.view->showsMissing(), missing);
    QCOMPARE(rig.view->camera()->cameraMissing(), missing);
}

void TestCamera::newStartClearsTheFailures()
{
    // Access granted elsewhere, then back to the tab: the picture, not the old refusal.
    MirrorRig rig;
    rig.cameras->accessState = Access::denied;
    rig.view->show();
    QTRY_VERIFY(rig.view->showsDenied());
    rig.view->hide();
    QVERIFY(rig.view->showsDenied()); // kept until the next start
    rig.cameras->accessState = Access::authorized;
    rig.view->show();
    // Checked without polling: show() itself must clear the old refusal, before the new permission
    // check has answered.
    QVERIFY(!rig.view->showsDenied());
    QTRY_VERIFY(rig.log().contains("start"));
    QVERIFY(!rig.view->showsDenied());
}

void TestCamera::leavingTheTabReleasesTheCamera()
{
    MirrorRig rig;
    rig.view->show();
    QTRY_VERIFY(rig.log().contains("start"));
    // Destroying the view goes further than hiding it: the session is released as well as stopped.
    rig.view.reset(); // the tab host destroys the view of a tab it leaves
    QTRY_COMPARE(rig.log(), (QStringList{"make", "configure", "start", "stop", "release"}));
}

void TestCamera::refusedDeviceIsTriedAgain()
{
    MirrorRig rig;
    // Only the first configure fails. The second show() must configure the same session again,
    // which is why the final log has two configures but a single make.
    rig.cameras->configureFailures = 1;
    rig.view->show();
    QTRY_COMPARE(rig.log(), (QStringList{"make", "configure"}));
    QVERIFY(!rig.view->showsDenied() && !rig.view->showsMissing()); // just the black box
    rig.view->hide();
    rig.view->show();
    QTRY_COMPARE(rig.log(), (QStringList{"make", "configure", "configure", "start"}));
}

void TestCamera::cameraRunsOnlyWhileThePanelShowsTheTab()
{
    // Through the panel: another tab, and closing the panel, each end the camera.
    MirrorRig rig;
    // The root view makes its own Mirror view, so the rig's is dropped first. It was never shown
    // and has logged nothing, which lets the log start with the panel's own make.
    rig.view.reset();
    NyroRootView root(rig.store.get());
    root.resize(684, 435);
    root.show();
    rig.store->showTab(NyroTab::mirror);
    QTRY_COMPARE(rig.log(), (QStringList{"make", "configure", "start"}));
    rig.store->showTab(NyroTab::settings);
    QTRY_COMPARE(rig.log(), (QStringList{"make", "configure", "start", "stop", "release"}));

    rig.store->showTab(NyroTab::mirror);
    // The log already holds the first run, so the second is told by counts: two starts, then two
    // releases.
    QTRY_COMPARE(rig.log().count("start"), 2);
    rig.store->dismissPanel();
    QTRY_COMPARE(rig.log().count("release"), 2);
    QCOMPARE(rig.log().last(), QStringLiteral("release"));
}

void TestCamera::filledPart_data()
{
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<QRectF>("part");
    const QSizeF box(315, 207);
    // 640 × 480 scaled to 315 wide is 236 high: 29 of them cut at top and bottom, in picture pixels.
    const double shownHeight = 207 * 640.0 / 315;
    // shownHeight is about 420.6, so 59.4 of the 480 rows are cut, half of them (29.7) above the
    // part.
    QTest::newRow("landscape camera") << QSizeF(640, 480) << box
                                      << QRectF(0, (480 - shownHeight) / 2, 640, shownHeight);
    // Here the height decides: 300 rows fill 207, so about 456.5 of the 1280 columns show,
    // starting near column 411.7.
    const double shownWidth = 315 * 300.0 / 207;
    QTest::newRow("very wide camera") << QSizeF(1280, 300) << box
                                      << QRectF((1280 - shownWidth) / 2, 0, shownWidth, 300);
    // Exactly twice the box in both directions, so nothing is cut.
    QTest::newRow("same shape") << QSizeF(630, 414) << box << QRectF(0, 0, 630, 414);
    // A default QSizeF is invalid, with sides of -1; the expected answer is an empty part at the
    // origin.
    QTest::newRow("no picture") << QSizeF() << box << QRectF();
}

void TestCamera::filledPart()
{
    QFETCH(QSizeF, picture);
    QFETCH(QSizeF, box);
    QFETCH(QRectF, part);
    const QRectF got = NyroCameraPreview::filledPart(picture, box);
    // The expected values are computed by a different route, so they are compared within a
    // tolerance instead of bit for bit.
    QVERIFY2(qAbs(got.x() - part.x()) < 1e-9 && qAbs(got.y() - part.y()) < 1e-9
                 && qAbs(got.width() - part.width()) < 1e-9 && qAbs(got.height() - part.height()) < 1e-9,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
}

void TestCamera::previewIsMirroredAndNeverLetterBoxed()
{
    // A very wide picture, red on the camera's left, blue on its right.
    QImage picture(1280, 300, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = picture.width() / 2; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    NyroCameraPreview preview;
    preview.resize(315, 207);
    preview.showImage(picture);
    const QImage shown = preview.grab().toImage();
    // Loose limits, so slight blending from scaling does not matter.
    const auto isBlue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 50; };
    const auto isRed = [](QRgb c) { return qRed(c) > 200 && qBlue(c) < 50; };
    // As in a mirror: the camera's right is on the viewer's left; and the picture reaches top and bottom.
    QVERIFY(isBlue(shown.pixel(60, 103)));
    // The visible part runs from about column 412 to 868, with the colours meeting at 640.
    // Mirrored, x = 255 shows a column near 499, which is red, and x = 60 one near 781, which is
    // blue.
    QVERIFY(isRed(shown.pixel(255, 103)));
    // Fitted whole, the picture would be only about 74 rows high in the middle of the box, and
    // rows 1 and 205 would show background.
    QVERIFY(isBlue(shown.pixel(100, 1)));
    QVERIFY(isRed(shown.pixel(200, 205)));
}

void TestCamera::realDevices()
{
    // The real device path of this machine: the picture where a camera exists, else "No camera found".
    auto devices = std::make_shared<NyroQtCameraDevices>(QStringLiteral(NYRO_BINARY_DIR "/plugins/libnyro-camera.so"));
    NyroCameraManager manager(devices);
    // Qt Multimedia stays out of the process until a camera is asked for.
    QVERIFY(!devices->moduleLoaded());
    // Looks at the whole process, so no test that runs earlier may load Qt Multimedia.
    QVERIFY(!libraryMapped("libQt6Multimedia"));
    QSignalSpy frames(&manager, &NyroCameraManager::frameArrived);
    manager.start();
    if (!devices->hasDefaultDevice()) {
        QTRY_VERIFY(manager.cameraMissing());
        // Even the answer that there is no camera needs the module, so it must be loaded by now.
        QVERIFY(devices->moduleLoaded() && libraryMapped("libQt6Multimedia"));
        return;
    }
    QVERIFY(devices->moduleLoaded() && libraryMapped("libQt6Multimedia"));
    // Real hardware may need longer to deliver a frame than the default five seconds of
    // QTRY_VERIFY.
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 10000);
    QVERIFY(!frames.first().first().value<QImage>().isNull());
    QVERIFY(!manager.cameraMissing() && !manager.permissionDenied());
    manager.stop();
}

void TestCamera::withoutItsLibraryThereIsNoCamera_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("not installed") << QString();
    QTest::newRow("file gone") << QStringLiteral(NYRO_BINARY_DIR "/plugins/no-such-libnyro-camera.so");
    // This file exists but cannot be loaded as a library, unlike the row above, where the path
    // leads nowhere.
    QTest::newRow("not a library") << QStringLiteral(NYRO_SOURCE_DIR "/CMakeLists.txt");
}

void TestCamera::withoutItsLibraryThereIsNoCamera()
{
    QFETCH(QString, file);
    auto devices = std::make_shared<NyroQtCameraDevices>(file);
    NyroCameraManager manager(devices);
    manager.start();
    // A library that cannot be loaded is reported like an absent camera, never as a refusal, and
    // makeSession() returns nothing.
    QTRY_VERIFY(manager.cameraMissing());
    QVERIFY(!manager.permissionDenied());
    QVERIFY(!devices->makeSession());
}

QTEST_MAIN(TestCamera)
#include "tst_camera.moc"
