#pragma once

#include <QPointer>
#include <QWidget>

class MediaService;
class NyroSymbolView;
class NyroTextLabel;
class QMenu;

// The name of the player the Music tab follows, shown while more than one player is on the bus.
// A click opens a small menu of the players; the mouse wheel steps through them in place.
class NyroPlayerPicker : public QWidget {
    Q_OBJECT
public:
    static inline const QString automaticKey = QStringLiteral("Follow automatically");
    static inline const QString toolTipKey = QStringLiteral("Choose the player to follow. Scroll to switch.");

    explicit NyroPlayerPicker(MediaService *media, QWidget *parent = nullptr);

    QString shownName() const;
    // The menu a click opens; the caller owns it.
    QMenu *createMenu(QWidget *parent);
    // One wheel notch: +1 the next player, -1 the one before, wrapping around.
    void step(int direction);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void sync();

    QPointer<MediaService> m_media;
    NyroTextLabel *m_name = nullptr;
    NyroSymbolView *m_chevron = nullptr;
    int m_wheelAngle = 0;
};
