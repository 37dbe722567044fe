#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

class NyroShelfTile;
class NyroStore;
class QGridLayout;
class QScrollArea;

// The Shelf tab: the heading with "Add files" and "Open Finder", then the files as a grid of
// tiles (or the empty state); while a file drag is over the panel, the drop screen instead.
// It holds nothing but the store: the tiles follow `files`, the screens follow `isReceivingFiles`.
class NyroShelfView : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentsSpacing = 11;
    static constexpr int headerSpacing = 8;
    static constexpr int columns = 5;
    static constexpr int columnMinimumWidth = 10;
    static constexpr int gridSpacing = 10;
    static constexpr double emptyRadius = 17;
    static constexpr int emptySpacing = 11;

    static constexpr int receivingSpacing = 12;
    static constexpr int receivingPadding = 3;
    static constexpr int captionSpacing = 8;
    static constexpr int captionPadding = 4;
    static constexpr double dropZoneRadius = 22;
    static constexpr double dropIconRadius = 21;
    static constexpr int dropIconBox = 68;

    explicit NyroShelfView(NyroStore *store, QWidget *parent = nullptr);

    // The tiles in list order; the screen now shown.
    QList<NyroShelfTile *> tiles() const { return m_order; }
    bool showsDropScreen() const;
    bool showsEmptyState() const;

private:
    QWidget *buildContents();
    QWidget *buildEmptyState();
    QWidget *buildGrid();
    QWidget *buildReceiving();
    void revealShelf();
    void syncScreen();
    void syncTiles();

    NyroStore *m_store;
    QWidget *m_contents = nullptr;
    QWidget *m_receiving = nullptr;
    QWidget *m_emptyState = nullptr;
    QScrollArea *m_scroll = nullptr;
    QGridLayout *m_grid = nullptr;
    QHash<QUuid, NyroShelfTile *> m_tiles;
    QList<NyroShelfTile *> m_order;
};
