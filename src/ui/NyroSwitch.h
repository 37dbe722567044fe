#pragma once

#include "ui/NyroPalette.h"

#include <QAbstractButton>

// The one switch of the panel, the same in every tab: an optional label (a key, translated at each
// paint), then the track. On, the track is gold; off, a faint contrast fill; the knob is a light disc
// with a soft edge in both appearances and sits at the trailing end when on, so it reads the right way
// round in right-to-left layouts too. It shows `isChecked()`, which its owner keeps equal to the model;
// a click asks through `toggled` / `clicked`.
//
//     auto *capture = new NyroSwitch(QStringLiteral("Capture"), parent);
//     connect(capture, &NyroSwitch::clicked, store, &NyroStore::setClipboardEnabled);
//     auto *bare = new NyroSwitch({}, parent);
class NyroSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double labelSize = 11;
    static constexpr int labelSpacing = 6;
    static constexpr int knobInset = 2;
    static constexpr double disabledOpacity = 0.45;

    static constexpr int trackWidth = 30;
    static constexpr int trackHeight = 17;

    explicit NyroSwitch(const QString &labelKey, QWidget *parent = nullptr);

    QString shownLabel() const;
    // What a paint uses, for the state the switch is in now (hover included).
    QColor trackColour() const;
    QColor knobColour() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_labelKey;
    bool m_hovered = false;
};
