#include "shelf/NyroShelfTile.h"

#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "platform/NyroLocalFile.h"
#include "platform/NyroWorkspace.h"
#include "ui/NyroElidedText.h"
#include "ui/NyroFonts.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroMenus.h"
#include "ui/NyroPalette.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>

NyroShelfTile::NyroShelfTile(NyroStore *store, const NyroFile &file, QWidget *parent)
    : QWidget(parent), m_store(store), m_file(file)
{
    setFont(NyroFonts::system(nameSize));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(nyroVisibleName(m_file.name()));
    // Asked once, when the tile is built, and drawn when it comes (looking it up in the icon theme costs
    // more than a frame the first time); a file that vanishes later keeps the icon it had.
    if (const auto &workspace = m_store->platform().workspace) {
        workspace->requestIcon(m_file.path, qRound(iconSize * devicePixelRatioF()), this, [this](const QImage &icon) {
            if (icon.isNull())
                askForIcon();
            m_iconImage = icon;
            m_drawn = QPixmap();
            update();
        });
    } else {
        askForIcon();
    }
    // A picture of the contents, when the desktop has one or can make one, replaces the type's icon.
    if (const auto &workspace = m_store->platform().workspace) {
        workspace->requestThumbnail(m_file.path, this, [this](const QImage &thumbnail) {
            if (thumbnail.isNull())
                return;
            m_thumbnail = thumbnail;
            m_drawnThumbnail = QPixmap();
            update();
        });
    }
}

void NyroShelfTile::askForIcon()
{
    if (const auto &workspace = m_store->platform().workspace)
        m_icon = workspace->iconForFile(m_file.path);
    if (m_icon.isNull())
        m_icon = style()->standardIcon(NyroLocalFile::isDir(m_file.path) ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
}

QSize NyroShelfTile::sizeHint() const
{
    return {padding * 2 + iconSize, padding * 2 + pictureHeight + spacing + fontMetrics().height()};
}

QSize NyroShelfTile::minimumSizeHint() const { return {padding, sizeHint().height()}; }

QPixmap NyroShelfTile::iconPixmap() const
{
    // Scaled to fill the square: the aspect ratio is kept and the overflowing edges are cut.
    const double dpr = devicePixelRatioF();
    if (!m_drawn.isNull() && m_drawn.devicePixelRatio() == dpr)
        return m_drawn;
    const int side = qRound(iconSize * dpr);
    QPixmap source = !m_iconImage.isNull() ? QPixmap::fromImage(m_iconImage) : m_icon.pixmap(QSize(iconSize, iconSize), dpr);
    if (source.isNull())
        return {};
    source.setDevicePixelRatio(1.0);
    const QPixmap scaled = source.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap square = scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side);
    square.setDevicePixelRatio(dpr);
    m_drawn = square;
    return square;
}

QPixmap NyroShelfTile::thumbnailPixmap(const QSize &box) const
{
    // Filled across the slot, the aspect ratio kept and the overflow cut, with rounded corners.
    const double dpr = devicePixelRatioF();
    if (!m_drawnThumbnail.isNull() && m_drawnThumbnail.devicePixelRatio() == dpr && m_drawnThumbnail.deviceIndependentSize().toSize() == box)
        return m_drawnThumbnail;
    const QSize pixels = (QSizeF(box) * dpr).toSize();
    if (m_thumbnail.isNull() || pixels.isEmpty())
        return {};
    const QImage scaled = m_thumbnail.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QImage cut = scaled.copy((scaled.width() - pixels.width()) / 2, (scaled.height() - pixels.height()) / 2,
                                   pixels.width(), pixels.height());
    QPixmap rounded(pixels);
    rounded.fill(Qt::transparent);
    {
        QPainter p(&rounded);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), pictureRadius * dpr, pictureRadius * dpr);
        p.setClipPath(shape);
        p.drawImage(0, 0, cut);
    }
    rounded.setDevicePixelRatio(dpr);
    m_drawnThumbnail = rounded;
    return rounded;
}

QRect NyroShelfTile::pictureBox() const
{
    const QRect content = rect().adjusted(padding, padding, -padding, -padding);
    if (!m_thumbnail.isNull()) {
        // As wide as the tile, but no wider than a wide picture's shape asks for.
        const int w = qMin(content.width(), pictureHeight * 2);
        return QRect(content.center().x() - w / 2 + 1, content.top(), w, pictureHeight);
    }
    return QRect(content.center().x() - iconSize / 2, content.top() + (pictureHeight - iconSize) / 2, iconSize, iconSize);
}

void NyroShelfTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool light = NyroPalette::isLight(this);
    NyroLiquidSurface::paint(p, rect(), radius, false, light);

    // -- icon, centred in the column
    const QRect content = rect().adjusted(padding, padding, -padding, -padding);
    const QRect picture = pictureBox();
    p.save();
    p.setClipRect(content);
    if (m_missing)
        p.setOpacity(missingOpacity);
    if (!m_thumbnail.isNull())
        p.drawPixmap(picture, thumbnailPixmap(picture.size()));
    else
        p.drawPixmap(picture, iconPixmap());
    p.restore();

    // -- name, one line, shortened in the middle so the extension stays
    const QRect nameBox(content.left(), content.top() + pictureHeight + spacing, content.width(), fontMetrics().height());
    p.setFont(font());
    p.setPen(m_missing ? NyroPalette::muted(light) : NyroPalette::ivory(light));
    QFont nameFont = font();
    nameFont.setStrikeOut(m_missing);
    p.setFont(nameFont);
    NyroElidedText::draw(p, nameBox, Qt::AlignHCenter | Qt::AlignVCenter, nyroVisibleName(m_file.name()),
                         NyroElidedText::Cut::fileName);
}

void NyroShelfTile::recheck()
{
    const bool missing = NyroStore::isMissing(m_file);
    if (missing == m_missing)
        return;
    m_missing = missing;
    const QString name = nyroVisibleName(m_file.name());
    setToolTip(missing ? NyroLanguage::text(QStringLiteral("%@ is no longer there.")).replace(QStringLiteral("%@"), name) : name);
    update();
}

void NyroShelfTile::showEvent(QShowEvent *event)
{
    recheck();
    QWidget::showEvent(event);
}

void NyroShelfTile::open()
{
    if (m_store->openFile(m_file))
        return;
    recheck();
    QMenu *menu = createMissingMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(rect().bottomLeft()));
}

void NyroShelfTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressPosition = event->position().toPoint();
}

void NyroShelfTile::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    m_pressed = false;
    startDrag();
}

void NyroShelfTile::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        open();
}

void NyroShelfTile::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click of the two has opened the file already; Qt's default would take this second
    // press as a new click and open it again.
    event->accept();
}

QMimeData *NyroShelfTile::mimeDataFor(const NyroFile &file)
{
    auto *data = new QMimeData;
    data->setUrls({file.url()});
    return data;
}

void NyroShelfTile::startDrag()
{
    // The drag runs from the event loop and belongs to the store, not to this tile: whatever happens
    // to the views while it runs (a collapse, a new shelf list), the drag and its data stay alive.
    NyroStore *store = m_store;
    QMimeData *data = mimeDataFor(m_file);
    const QPixmap pixmap = iconPixmap();
    QMetaObject::invokeMethod(store, [store, data, pixmap] {
        // Released before the drag could start: there is nothing to carry.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            delete data;
            return;
        }
        auto *drag = new QDrag(store);
        drag->setMimeData(data);
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(iconSize / 2, iconSize / 2));
        store->setIsSendingFiles(true);
        // Copy or link only: a file manager must never move the user's file away from where the
        // shelf points.
        drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        store->setIsSendingFiles(false);
    }, Qt::QueuedConnection);
}

QMenu *NyroShelfTile::createContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    NyroMenus::dress(menu, this);
    // The actions hold the store and a copy of the entry, not the tile: removing the entry
    // retires this tile.
    NyroStore *store = m_store;
    const NyroFile file = m_file;
    menu->addAction(NyroLanguage::text(QStringLiteral("Open")), menu, [this, tile = QPointer<NyroShelfTile>(this)] {
        if (tile)
            open();
    });
    menu->addAction(NyroLanguage::text(QStringLiteral("Remove from shelf")), menu,
                    [store, file] { store->removeFile(file); });
    return menu;
}

QMenu *NyroShelfTile::createMissingMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    NyroMenus::dress(menu, this);
    NyroStore *store = m_store;
    const NyroFile file = m_file;
    QAction *fact = menu->addAction(
        NyroLanguage::text(QStringLiteral("%@ is no longer there.")).replace(QStringLiteral("%@"), nyroVisibleName(file.name())));
    fact->setEnabled(false);
    menu->addAction(NyroLanguage::text(QStringLiteral("Remove from shelf")), menu,
                    [store, file] { store->removeFile(file); });
    return menu;
}

void NyroShelfTile::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
