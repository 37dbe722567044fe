#pragma once

#include "core/NyroRecords.h"

#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QWidget>

class NyroStore;
class QMenu;
class QMimeData;

// One shelf entry in the grid: the file's icon over its name on a glass tile.
//
//     +-------------------+
//     |  padding 10       |
//     |      [icon]       |  37 × 37, the workspace's icon for the path
//     |      spacing 5    |
//     |    name.pdf       |  system 10, ivory, one line
//     |  padding 10       |
//     +-------------------+  nyroLiquidSurface(radius: 12)
//
// A click opens the file, a drag carries it out as a file URL (it stays on the shelf), and the
// context menu offers "Open" and "Remove from shelf". A file gone from disk is drawn faded; a click on
// it says it is missing and offers to remove it.
class NyroShelfTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 10;
    static constexpr int iconSize = 37;
    // The picture's slot: a type's icon sits in its middle at iconSize; a thumbnail of the contents
    // fills it across the tile's width.
    static constexpr int pictureHeight = 56;
    static constexpr double pictureRadius = 6;
    static constexpr int spacing = 5;
    static constexpr double nameSize = 10;
    static constexpr double radius = 12;
    static constexpr double missingOpacity = 0.35; // the icon of a file gone from disk

    NyroShelfTile(NyroStore *store, const NyroFile &file, QWidget *parent = nullptr);

    const NyroFile &file() const { return m_file; }
    // What a drag of this tile carries: the file's URL, which file managers take as a file.
    static QMimeData *mimeDataFor(const NyroFile &file);
    // The context menu, owned by the caller; its actions act on the store.
    QMenu *createContextMenu(QWidget *parent);
    // Whether the tile shows a picture of the contents rather than the type's icon.
    bool showsThumbnail() const { return !m_thumbnail.isNull(); }
    // Whether the file's icon has come (it is looked up off the main thread).
    bool hasIcon() const { return !m_iconImage.isNull() || !m_icon.isNull(); }
    // What a click on a missing file shows: the fact, and removal.
    QMenu *createMissingMenu(QWidget *parent);
    bool showsMissing() const { return m_missing; }
    // Looks at the disk again; the tile is redrawn when the answer changed.
    void recheck();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void startDrag();
    void open();
    QPixmap iconPixmap() const;
    QPixmap thumbnailPixmap(const QSize &box) const;
    QRect pictureBox() const;
    void askForIcon();

    NyroStore *m_store;
    NyroFile m_file;
    QIcon m_icon;      // the workspace's icon, where it could not be drawn off the main thread
    QImage m_iconImage; // the icon drawn off the main thread
    mutable QPixmap m_drawn; // the type's icon as drawn, at the screen's density
    mutable QPixmap m_drawnThumbnail; // the contents' picture as drawn, at its slot's size
    QImage m_thumbnail;
    QPoint m_pressPosition;
    bool m_pressed = false;
    bool m_missing = false;
};
