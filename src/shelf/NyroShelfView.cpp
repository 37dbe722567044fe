/*
 * Builds the two screens of the shelf tab once and from then on only switches and refills them.
 * The constructor assembles the contents screen (heading, buttons, and either the empty state or
 * the grid) and the drop screen, then ties them to the store: a change of the file list runs
 * syncTiles, a change of the receiving flag runs syncScreen. The two paths are independent, so the
 * grid can be rebuilt while the drop screen covers it. Edits never touch the tiles directly;
 * buttons act on the store, and the result comes back through its signal.
 */
#include "shelf/NyroShelfView.h"

#include "core/NyroStore.h"
#include "platform/NyroWorkspace.h"
#include "shelf/NyroShelfTile.h"
#include "ui/NyroDot.h"
#include "ui/NyroFonts.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroOutlinedSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroSectionHeading.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using Tone = NyroPalette::Tone;

namespace {
// The stacks add these labels without a layout alignment, so the centring has to come from the
// label's own text alignment.
NyroTextLabel *centredLabel(const QString &key, const QFont &font, Tone tone, double opacity, QWidget *parent)
{
    auto *label = new NyroTextLabel(parent);
    label->setKey(key);
    label->setFont(font);
    label->setTone(tone, opacity);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}
} // namespace

// The order matters: syncTiles dereferences m_grid, m_scroll and m_emptyState, which exist only
// once buildContents has run, and syncScreen needs both screens. The signals report later changes
// only, so both sync methods are called once by hand to take in what the store already holds.
NyroShelfView::NyroShelfView(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_contents = buildContents();
    m_receiving = buildReceiving();
    body->addWidget(m_contents);
    body->addWidget(m_receiving);

    connect(m_store, &NyroStore::filesChanged, this, &NyroShelfView::syncTiles);
    connect(m_store, &NyroStore::isReceivingFilesChanged, this, &NyroShelfView::syncScreen);
    syncTiles();
    syncScreen();
}

// Asks isHidden rather than isVisible, so the answer follows what syncScreen set even while the
// view or a parent of it is not on screen.
bool NyroShelfView::showsDropScreen() const { return !m_receiving->isHidden(); }

// Both tests are needed: with an empty shelf and a drag over the panel, m_emptyState keeps its own
// visible flag while its parent m_contents is hidden, and the answer must be false.
bool NyroShelfView::showsEmptyState() const { return !m_contents->isHidden() && !m_emptyState->isHidden(); }

// shelfContents:
//
//     File Shelf                                 [+] [folder]
//     Keep files close. ...
//     ------------------------------------------------------- spacing 11
//     [tile] [tile] [tile] [tile] [tile]     5 columns, 10 apart
//     [tile] ...                             (or the empty state)
QWidget *NyroShelfView::buildContents()
{
    auto *contents = new QWidget(this);
    auto *column = new QVBoxLayout(contents);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(contentsSpacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(headerSpacing);
    header->addWidget(new NyroSectionHeading(QStringLiteral("File Shelf"),
                                             QStringLiteral("Keep files close. Drag them here or back to Finder."),
                                             contents));
    header->addStretch(1);
    // The lambda holds the bare store pointer, so the store has to outlive the buttons, as it must
    // outlive the view itself.
    header->addWidget(new NyroIconButton(QStringLiteral("plus"), false, QStringLiteral("Add files"),
                                         [store = m_store] { store->addFilesWithPicker(); }, contents));
    header->addWidget(new NyroIconButton(QStringLiteral("folder"), false, QStringLiteral("Open Finder"),
                                         [this] { revealShelf(); }, contents));
    column->addLayout(header);

    // The empty state and the grid both get stretch 1, but syncTiles leaves just one of them
    // visible, and that one takes all the height below the header. Adding them to the column also
    // moves them from this view to `contents` as their parent, so hiding `contents` hides them
    // too.
    m_emptyState = buildEmptyState();
    column->addWidget(m_emptyState, 1);
    column->addWidget(buildGrid(), 1);
    return contents;
}

QWidget *NyroShelfView::buildEmptyState()
{
    auto *surface = new NyroOutlinedSurface(emptyRadius, false, NyroPalette::alpha(NyroPalette::gold(), 0.2), 0.9, this);
    auto *stack = new QVBoxLayout(surface);
    stack->setSpacing(emptySpacing);
    // This stretch and its twin at the end keep the symbol and both lines together in the middle
    // of the surface.
    stack->addStretch(1);
    stack->addWidget(new NyroSymbolView(QStringLiteral("tray.and.arrow.down"), 29, Tone::paleGold, 1.0, surface), 0,
                     Qt::AlignHCenter);
    stack->addWidget(centredLabel(QStringLiteral("Drop files here"), NyroFonts::system(13, QFont::DemiBold),
                                  Tone::ivory, 1.0, surface));
    stack->addWidget(centredLabel(QStringLiteral("Your personal shelf stays available from the notch."),
                                  NyroFonts::system(11), Tone::muted, 1.0, surface));
    stack->addStretch(1);
    return surface;
}

QWidget *NyroShelfView::buildGrid()
{
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The canvas follows the viewport's width, so the columns divide the width that is there and
    // only the height can call for scrolling.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);

    auto *canvas = new QWidget;
    auto *stack = new QVBoxLayout(canvas);
    stack->setContentsMargins(0, 0, 0, 0);
    m_grid = new QGridLayout;
    m_grid->setSpacing(gridSpacing);
    // Equal stretch and a minimum width are set for every column, used or not. Without them two
    // files would spread over the whole row instead of filling the first two fifths.
    for (int c = 0; c < columns; ++c) {
        m_grid->setColumnStretch(c, 1);
        m_grid->setColumnMinimumWidth(c, columnMinimumWidth);
    }
    stack->addLayout(m_grid);
    // Takes up the spare height, so a few rows stay at the top instead of being pulled apart.
    stack->addStretch(1);
    // The canvas was made without a parent; from here the scroll area owns it, and syncTiles
    // reaches it through widget() as the parent for new tiles.
    m_scroll->setWidget(canvas);
    canvas->setAutoFillBackground(false); // setWidget turns it on, which would paint over the glass
    return m_scroll;
}

// receivingFilesView:
//
//     (o) FILE SHELF                      READY FOR FILES     caption row, padded 4 left and right
//     +-----------------------------------------------------+
//     |                     [ tray ]                        |  68 × 68 on a selected surface
//     |               Release to add to Shelf               |
//     |       Your files stay in their original location    |
//     +-----------------------------------------------------+  selected surface, paleGold outline
QWidget *NyroShelfView::buildReceiving()
{
    auto *receiving = new QWidget(this);
    auto *column = new QVBoxLayout(receiving);
    column->setContentsMargins(0, receivingPadding, 0, receivingPadding);
    column->setSpacing(receivingSpacing);

    auto *caption = new QHBoxLayout;
    caption->setContentsMargins(captionPadding, 0, captionPadding, 0);
    caption->setSpacing(captionSpacing);
    caption->addWidget(new NyroDot(7, Tone::gold, receiving));
    auto *title = new NyroTextLabel(QString(), NyroFonts::rounded(10, QFont::Bold, 1.7), Tone::paleGold, 1.0, receiving);
    title->setKey(QStringLiteral("FILE SHELF"));
    caption->addWidget(title);
    caption->addStretch(1);
    auto *ready = new NyroTextLabel(QString(), NyroFonts::system(9, QFont::Medium, 1.3), Tone::muted, 1.0, receiving);
    ready->setKey(QStringLiteral("READY FOR FILES"));
    caption->addWidget(ready);
    column->addLayout(caption);

    // The zone is added last with stretch 1, so it fills whatever height the caption row leaves.
    auto *zone = new NyroOutlinedSurface(dropZoneRadius, true, NyroPalette::alpha(NyroPalette::paleGold(), 0.53), 1.15,
                                         receiving);
    auto *stack = new QVBoxLayout(zone);
    stack->setSpacing(receivingSpacing);
    stack->addStretch(1);
    auto *iconTile = new NyroLiquidSurface(dropIconRadius, true, zone);
    iconTile->setFixedSize(dropIconBox, dropIconBox);
    auto *iconLayout = new QVBoxLayout(iconTile);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(new NyroSymbolView(QStringLiteral("tray.and.arrow.down.fill"), 28, Tone::paleGold, 1.0,
                                             iconTile),
                          0, Qt::AlignCenter);
    stack->addWidget(iconTile, 0, Qt::AlignHCenter);
    stack->addWidget(centredLabel(QStringLiteral("Release to add to Shelf"), NyroFonts::rounded(17, QFont::DemiBold),
                                  Tone::ivory, 1.0, zone));
    stack->addWidget(centredLabel(QStringLiteral("Your files stay in their original location"),
                                  NyroFonts::system(11), Tone::muted, 1.0, zone));
    stack->addStretch(1);
    column->addWidget(zone, 1);
    return receiving;
}

void NyroShelfView::revealShelf()
{
    // Every entry in list order; an empty shelf still brings up the file manager.
    QStringList paths;
    for (const NyroFile &file : m_store->files())
        paths << file.path;
    // Without a workspace on this platform the button does nothing.
    if (const auto &workspace = m_store->platform().workspace)
        workspace->revealFiles(paths);
}

// Exactly one of the two screens is visible after this. The tiles are left alone, so they come
// back unchanged when a drag ends.
void NyroShelfView::syncScreen()
{
    const bool receiving = m_store->isReceivingFiles();
    m_contents->setVisible(!receiving);
    m_receiving->setVisible(receiving);
}

// Rebuilds the grid from the store's list while reusing tiles. Old tiles go into a pool by id,
// each file takes its tile back or gets a new one, and what remains in the pool is retired. If a
// and b are shelved and c is added in front, only c gets a new tile; a and b move from columns 0
// and 1 to 1 and 2.
void NyroShelfView::syncTiles()
{
    // Tiles are kept by entry identity, so an unchanged entry keeps its tile and its icon.
    QHash<QUuid, QList<NyroShelfTile *>> pool;
    for (NyroShelfTile *tile : std::as_const(m_order)) {
        // Takes the tile out of the layout only; the widget lives on and is placed again below, as
        // its cell may have changed.
        m_grid->removeWidget(tile);
        pool[tile->file().id].append(tile);
    }

    QList<NyroShelfTile *> order;
    const QList<NyroFile> &files = m_store->files();
    order.reserve(files.size());
    for (const NyroFile &file : files) {
        NyroShelfTile *tile = nullptr;
        // An id new to the shelf gets an empty list here, which the clean-up loop below passes
        // over. Lists rather than single tiles mean that two entries with one id would still get a
        // tile each.
        QList<NyroShelfTile *> &candidates = pool[file.id];
        // The same id is not enough: an entry whose record now compares unequal gets a fresh tile,
        // and the old one stays in the pool to be retired.
        if (!candidates.isEmpty() && candidates.first()->file() == file)
            tile = candidates.takeFirst();
        else
            tile = new NyroShelfTile(m_store, file, m_scroll->widget());
        // order.size() is the index of this tile, as it is appended only afterwards. With 5
        // columns, index 6 lands in row 1, column 1.
        m_grid->addWidget(tile, int(order.size()) / columns, int(order.size()) % columns);
        // A child created under a parent that is already visible starts out hidden.
        tile->show();
        order.append(tile);
    }

    // A removed entry's tile may be the one whose menu is still unwinding: retire it later.
    for (const QList<NyroShelfTile *> &leftovers : std::as_const(pool)) {
        for (NyroShelfTile *tile : leftovers) {
            // Deletion waits for the event loop, so the tile is hidden now to keep it from being
            // seen outside the grid until then.
            tile->hide();
            tile->deleteLater();
        }
    }
    // Retired tiles leave m_order here, so neither tiles() nor the next sync meets a pointer about
    // to be deleted.
    m_order = order;

    const bool empty = files.isEmpty();
    m_emptyState->setVisible(empty);
    m_scroll->setVisible(!empty);
}
