// The panel's glass asks for blur behind its outline on a real X server, in the property KWin reads,
// and learns whether the blur runs from the root window as KWin announces it.
#include "platform/NyroWindowSystem.h"
#include "platform/linux/x11/NyroXcbLiveArea.h"

#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

QList<uint32_t> cardinals(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    QList<uint32_t> values;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            values << data[i];
    }
    std::free(reply);
    return values;
}
} // namespace

class TestBlurBehind : public QObject {
    Q_OBJECT
private slots:
    void regionGoesToTheWindowAndTheAnswerToTheRoot();
};

void TestBlurBehind::regionGoesToTheWindowAndTheAnswerToTheRoot()
{
    xcb_connection_t *c = NyroXcbLiveArea::applicationConnection();
    QVERIFY(c);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t blur = atom(c, "_KDE_NET_WM_BLUR_BEHIND_REGION");
    // KWin's blur announces itself by a property of that name on the root window.
    const uint8_t one = 1;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, blur, blur, 8, 1, &one);
    xcb_flush(c);

    QWidget panel;
    panel.setWindowFlag(Qt::FramelessWindowHint);
    panel.resize(300, 100);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QRegion outline = QRegion(0, 0, 300, 80) + QRegion(10, 80, 280, 20);
    QVERIFY(NyroWindowSystem::setBlurRegion(&panel, outline));
    const auto xid = xcb_window_t(panel.winId());
    const qreal r = panel.devicePixelRatio();
    QList<uint32_t> expected;
    for (const QRect &rect : outline)
        expected << uint32_t(rect.x() * r) << uint32_t(rect.y() * r) << uint32_t(rect.width() * r) << uint32_t(rect.height() * r);
    QCOMPARE(cardinals(c, xid, blur), expected);

    // No outline, no blur asked for.
    QVERIFY(!NyroWindowSystem::setBlurRegion(&panel, QRegion()));
    QVERIFY(cardinals(c, xid, blur).isEmpty());
    xcb_delete_property(c, root, blur);
    xcb_flush(c);
}

QTEST_MAIN(TestBlurBehind)
#include "tst_blurbehind.moc"
