/*
 * Turns a symbol name into a centred, coloured glyph. paint looks the name up, converts its code
 * point to text and draws that in the icon font, mirrored or turned where the entry asks for it;
 * pixmap runs the same routine on a transparent image. The font is registered on first need and
 * the outcome is kept for the rest of the run. The table, that outcome and the set of unknown
 * names already reported are the shared state, each created on first use.
 */
#include "ui/NyroSymbols.h"

#include "ui/NyroFonts.h"

#include <QDebug>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QSet>

namespace NyroSymbols {

namespace {

// Material glyphs draw in about 20/24 of their em square; this brings the ink to the height of a
// symbol of the same point size.
constexpr double inkScale = 1.2;

const QString fontFile = QStringLiteral(
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
// Must match the family name inside the font file, because font() selects the registered font by
// this name alone.
const QString fontFamily = QStringLiteral("Material Icons");

// Built once, on the first call. Several names may share a glyph: pin and pin.fill use the same
// code point and differ only in the turn of 45 degrees. A key, however, should appear once, since
// a later duplicate replaces the earlier entry in the hash.
const QHash<QString, Glyph> &table()
{
    static const QHash<QString, Glyph> t = {
        // Tabs
        {QStringLiteral("music.note"), {QStringLiteral("music_note"), 0xe405}},
        {QStringLiteral("tray.full"), {QStringLiteral("all_inbox"), 0xe97f}},
        {QStringLiteral("doc.on.clipboard"), {QStringLiteral("content_paste"), 0xe14f}},
        {QStringLiteral("note.text"), {QStringLiteral("sticky_note_2"), 0xf1fc}},
        {QStringLiteral("checkmark.circle"), {QStringLiteral("check_circle_outline"), 0xe92d}},
        {QStringLiteral("timer"), {QStringLiteral("timer"), 0xe425}},
        {QStringLiteral("calendar"), {QStringLiteral("calendar_today"), 0xe935}},
        {QStringLiteral("bell.fill"), {QStringLiteral("notifications"), 0xe7f4}},
        {QStringLiteral("arrow.down.circle"), {QStringLiteral("arrow_circle_down"), 0xf181}},
        {QStringLiteral("camera"), {QStringLiteral("photo_camera"), 0xe412}},
        {QStringLiteral("gearshape"), {QStringLiteral("settings"), 0xe8b8}},
        // Panel chrome
        {QStringLiteral("pin"), {QStringLiteral("push_pin"), 0xf10d, 45}},
        {QStringLiteral("pin.fill"), {QStringLiteral("push_pin"), 0xf10d}},
        {QStringLiteral("chevron.up"), {QStringLiteral("expand_less"), 0xe5ce}},
        {QStringLiteral("chevron.down"), {QStringLiteral("expand_more"), 0xe5cf}},
        {QStringLiteral("magnifyingglass"), {QStringLiteral("search"), 0xe8b6}},
        {QStringLiteral("chevron.left"), {QStringLiteral("chevron_left"), 0xe5cb, 0, true}},
        {QStringLiteral("chevron.right"), {QStringLiteral("chevron_right"), 0xe5cc, 0, true}},
        {QStringLiteral("chevron.up.chevron.down"), {QStringLiteral("unfold_more"), 0xe5d7}},
        {QStringLiteral("circle.hexagongrid"), {QStringLiteral("hive"), 0xeaa6}},
        {QStringLiteral("waveform"), {QStringLiteral("graphic_eq"), 0xe1b8}},
        {QStringLiteral("circle.dotted"), {QStringLiteral("blur_circular"), 0xe3a2}},
        {QStringLiteral("square.grid.2x2"), {QStringLiteral("grid_view"), 0xe9b0}},
        {QStringLiteral("arrow.up.right"), {QStringLiteral("north_east"), 0xf1e1, 0, true}},
        {QStringLiteral("arrow.down"), {QStringLiteral("arrow_downward"), 0xe5db}},
        {QStringLiteral("tray"), {QStringLiteral("inbox"), 0xe156}},
        {QStringLiteral("tray.full.fill"), {QStringLiteral("all_inbox"), 0xe97f}},
        {QStringLiteral("tray.and.arrow.down"), {QStringLiteral("move_to_inbox"), 0xe168}},
        {QStringLiteral("tray.and.arrow.down.fill"), {QStringLiteral("move_to_inbox"), 0xe168}},
        // Transport
        {QStringLiteral("play.fill"), {QStringLiteral("play_arrow"), 0xe037}},
        {QStringLiteral("pause.fill"), {QStringLiteral("pause"), 0xe034}},
        {QStringLiteral("forward.end.fill"), {QStringLiteral("skip_next"), 0xe044}},
        {QStringLiteral("backward.end.fill"), {QStringLiteral("skip_previous"), 0xe045}},
        // Actions and states
        {QStringLiteral("plus"), {QStringLiteral("add"), 0xe145}},
        {QStringLiteral("xmark"), {QStringLiteral("close"), 0xe5cd}},
        {QStringLiteral("folder"), {QStringLiteral("folder"), 0xe2c7}},
        {QStringLiteral("trash"), {QStringLiteral("delete_outline"), 0xe92e}},
        {QStringLiteral("doc.on.doc"), {QStringLiteral("content_copy"), 0xe14d}},
        {QStringLiteral("arrow.clockwise"), {QStringLiteral("refresh"), 0xe5d5}},
        {QStringLiteral("arrow.counterclockwise"), {QStringLiteral("replay"), 0xe042}},
        {QStringLiteral("checkmark.circle.fill"), {QStringLiteral("check_circle"), 0xe86c}},
        {QStringLiteral("circle"), {QStringLiteral("radio_button_unchecked"), 0xe836}},
        {QStringLiteral("circle.dashed"), {QStringLiteral("panorama_fish_eye"), 0xe40c}},
        {QStringLiteral("info.circle"), {QStringLiteral("info_outline"), 0xe88f}},
        {QStringLiteral("hand.raised"), {QStringLiteral("back_hand"), 0xe764}},
        {QStringLiteral("moon.zzz.fill"), {QStringLiteral("bedtime"), 0xef44}},
        {QStringLiteral("calendar.badge.plus"), {QStringLiteral("edit_calendar"), 0xe742}},
        {QStringLiteral("calendar.badge.clock"), {QStringLiteral("event_repeat"), 0xeb7b}},
        {QStringLiteral("mappin"), {QStringLiteral("place"), 0xe55f}},
        {QStringLiteral("camera.slash"), {QStringLiteral("no_photography"), 0xf1a8}},
        {QStringLiteral("video.badge.waveform"), {QStringLiteral("video_camera_front"), 0xf080}},
    };
    return t;
}

// The lambda runs once, and a failure is remembered as well, so a font installed while the program
// runs is not picked up. It also keeps the warning to a single line in the log. QFontDatabase
// needs the GUI application object, so this must not be called before that exists.
bool registerFont()
{
    static const bool ok = [] {
        if (QFontDatabase::addApplicationFont(fontFile) >= 0)
            return true;
        // Not at the Debian path: fontconfig may still know it from elsewhere.
        const bool known = QFontDatabase::families().contains(fontFamily);
        if (!known)
            qWarning("NYRO: symbol font not found: %s", qPrintable(fontFile));
        return known;
    }();
    return ok;
}

} // namespace

// Hands back a copy, or nullopt for an unknown name, without logging; the report is left to paint.
std::optional<Glyph> glyph(const QString &name)
{
    const auto &t = table();
    const auto it = t.constFind(name);
    if (it == t.constEnd())
        return std::nullopt;
    return *it;
}

// The names come in the hash's arbitrary order, so sort them where the order matters.
QStringList names() { return table().keys(); }

// Asking also registers the font if nothing has done so yet.
bool fontAvailable() { return registerFont(); }

QFont font(double size)
{
    QFont f;
    if (registerFont())
        f.setFamily(fontFamily);
    // Size 14 gives 16.8, rounded to 17 pixels. The floor of 1 is needed because Qt refuses a
    // pixel size of 0 or less.
    f.setPixelSize(qMax(1, qRound(size * inkScale)));
    f.setHintingPreference(QFont::PreferNoHinting);
    // Stops Qt from borrowing a glyph from another font when the chosen one lacks the code point.
    f.setStyleStrategy(QFont::NoFontMerging);
    return NyroFonts::kept(f);
}

void paint(QPainter &painter, const QRectF &box, const QString &name, double size, const QColor &colour)
{
    const auto g = glyph(name);
    // Paint runs again and again, so the set limits an unknown name to one warning. Returning here
    // comes before save(), so no restore() is owed.
    if (!g) {
        static QSet<QString> reported;
        if (!reported.contains(name)) {
            reported.insert(name);
            qWarning("NYRO: unknown symbol %s", qPrintable(name));
        }
        return;
    }
    // Draws by code point, so the result does not depend on the font's ligatures being applied;
    // the ligature name in the entry is not used for drawing.
    const QString text = QString::fromUcs4(&g->codepoint, 1);
    // Font, pen, direction and transform all change below; the matching restore() gives the
    // caller's painter back as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(size));
    painter.setPen(colour);
    // Only the table decides what mirrors: the font's own right-to-left forms would flip some arrows and not others.
    const bool mirror = g->directional && painter.layoutDirection() == Qt::RightToLeft;
    // The direction had to be read for the mirror flag first; forced earlier, it would never
    // report right to left.
    painter.setLayoutDirection(Qt::LeftToRight);
    if (mirror) {
        // Flips about the box's centre line, so the glyph stays in its box: for a box from 10 to
        // 30, x = 12 lands on 40 - 12 = 28.
        painter.translate(box.center().x() * 2, 0);
        painter.scale(-1, 1);
    }
    if (g->rotation != 0) {
        // Painter transforms reach the glyph in reverse order: the centre moves to the origin, the
        // glyph turns there, then it moves back. A mirror set above applies after the turn.
        painter.translate(box.center());
        painter.rotate(g->rotation);
        painter.translate(-box.center());
    }
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

QPixmap pixmap(const QString &name, double size, const QColor &colour, double devicePixelRatio)
{
    // Size 14 gives a side of 17 logical units; at a device pixel ratio of 2 the image has 34
    // pixels a side.
    const int side = qCeil(size * inkScale);
    QPixmap pm(QSize(side, side) * devicePixelRatio);
    // Set before the painter opens, so that paint works in logical units and the box below still
    // spans the whole image.
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined until it is filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p, QRectF(0, 0, side, side), name, size, colour);
    return pm;
}

} // namespace NyroSymbols
