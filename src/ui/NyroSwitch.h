#pragma once

#include "ui/NyroPalette.h"

#include <QAbstractButton>

// A labelled switch of the small control size: the label (a key, translated at each paint), then
// the track. On, the track takes the tint; off, a faint contrast fill. It shows `isChecked()`, which
// its owner keeps equal to the model; a click asks through `toggled` / `clicked`.
//
//     auto *capture = new NyroSwitch(QStringLiteral("Capture"), NyroPalette::Tone::ivory, parent);
//     connect(capture, &NyroSwitch::clicked, store, &NyroStore::setClipboardEnabled);
class NyroSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double labelSize = 11;
    static constexpr int labelSpacing = 6;
    static constexpr int trackWidth = 26;
    static constexpr int trackHeight = 15;
    static constexpr int knobInset = 2;

    NyroSwitch(const QString &labelKey, NyroPalette::Tone tint, QWidget *parent = nullptr);

    QString shownLabel() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_labelKey;
    NyroPalette::Tone m_tint;
};
